#version 330 core
// Water surfaces: scrolling ripples from two layers of the normal map, the base picture drifting
// with the flow, and the sky panorama reflected off the rippled surface.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture0;  // base picture
uniform sampler2D uTexture1;  // normal map
uniform sampler2D uTexture2;  // sky panorama: longitude across, from the zenith (top) down
uniform vec3 gAttribs;        // flow speed, texture scale, sky reflection
uniform vec3 gAttribs2;       // flow direction x, y, lit (1) or full bright (0)
uniform float gTime;
uniform vec4 gCamWorldPos;

out vec4 outColor0;

const float kPi = 3.14159265;

void main() {
  float scale = max(gAttribs.y, 0.001);
  vec2 flow = gAttribs2.xy * gAttribs.x * gTime;
  vec2 uv = vTexCoord * scale;

  // Two ripple layers moving at different rates, in the surface's own frame.
  vec3 n1 = texture(uTexture1, uv * 3.0 + flow).xyz * 2.0 - 1.0;
  vec3 n2 = texture(uTexture1, uv * 5.3 - flow * 0.6 + vec2(0.37, 0.11)).xyz * 2.0 - 1.0;
  vec3 ripple = normalize(vec3((n1.xy + n2.xy) * 0.45, 1.0));
  vec3 up = normalize(vNormal);
  vec3 tangent = normalize(cross(up, vec3(0.0, 1.0, 0.0)) + vec3(1e-6, 0.0, 0.0));
  vec3 bitangent = cross(up, tangent);
  vec3 n = normalize(tangent * ripple.x + bitangent * ripple.y + up * ripple.z);

  vec3 view = normalize(vWorld - gCamWorldPos.xyz);
  vec3 r = reflect(view, n);
  r.z = max(r.z, 0.02);
  r = normalize(r);
  vec2 skyUv = vec2(atan(r.y, r.x) / (2.0 * kPi) + 0.5, acos(clamp(r.z, -1.0, 1.0)) / kPi);
  vec3 sky = pow(texture(uTexture2, skyUv).rgb, vec3(2.2));

  vec3 base = pow(texture(uTexture0, uv * 2.0 + flow * 0.5).rgb, vec3(2.2));
  float lit = mix(1.0, 0.7, clamp(gAttribs2.z, 0.0, 1.0));
  float facing = clamp(dot(-view, n), 0.0, 1.0);
  float fresnel = 0.15 + 0.85 * pow(1.0 - facing, 4.0);
  float reflection = clamp(gAttribs.z * (0.35 + 0.65 * fresnel) * 1.4, 0.0, 1.0);
  vec3 colour = mix(base * lit, sky, reflection);
  outColor0 = vec4(colour, vColor.a * mix(0.8, 1.0, fresnel));
}
