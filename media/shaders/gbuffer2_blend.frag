#version 330 core
// The second G-buffer's lit surfaces over the accumulated light: the relit dynamic lights plus
// the ambient light and the sun on their albedo. Pixels without a surface are left alone. With
// PARTICLES (a G-buffer of particles alone, blended by adding) the sun is scattered.
uniform sampler2D uTexture0;  // the pass's light
uniform sampler2D uTexture1;  // the pass's albedo
uniform sampler2D uTexture3;  // the pass's normals
uniform vec2 gScreenResolution;
uniform vec3 uAmbientColor;
uniform vec3 uSunColor;
uniform vec3 uSunDirection;

out vec4 outColor0;

void main() {
  vec2 uv = gl_FragCoord.xy / gScreenResolution;
  vec3 n = texture(uTexture3, uv).xyz;
  if (dot(n, n) < 0.01) discard;
  n = normalize(n);
  vec3 albedo = texture(uTexture1, uv).rgb;
#ifdef PARTICLES
  // Particles scatter the sun whichever way they face, a little more when it is high (as the
  // particle pass lights its layers).
  float skyward = clamp(-uSunDirection.z, 0.0, 1.0);
  vec3 light = texture(uTexture0, uv).rgb + albedo * (uAmbientColor + uSunColor * (0.55 + 0.25 * skyward));
#else
  vec3 light = texture(uTexture0, uv).rgb + albedo * (uAmbientColor + uSunColor * max(dot(n, -uSunDirection), 0.0));
#endif
  outColor0 = vec4(light, 1.0);
}
