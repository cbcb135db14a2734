#version 330 core
// The techniques of a game object's state (model_techniques.shaderlib picks one by its define).
// Colours are linear light: they add to, blend over or multiply the accumulated light.
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;
uniform vec4 uBaseColor;
uniform int uUseTexture;
uniform sampler2D uTexture0;  // the surface's base colour
uniform sampler2D uTexture1;  // the charred picture of the darkening

uniform vec4 glowcolor;
uniform vec4 GlowColor;
uniform float darken;
uniform float uAlpha;
uniform float uFadeNear;
uniform float uFadeFar;
uniform float uMinAlpha;
uniform vec4 gFadeAlpha;

out vec4 outColor0;

vec3 Normal() {
  vec3 n = normalize(vNormal);
  return gl_FrontFacing ? n : -n;
}

// 0 where the surface faces the camera, towards 1 at the outline.
float Rim() {
  vec3 toCamera = normalize(uCameraPosition - vWorldPosition);
  float facing = clamp(abs(dot(Normal(), toCamera)), 0.0, 1.0);
  return (1.0 - facing) * (1.0 - facing);
}

// The surface lit by the sun and the ambient light, as a forward pass sees it.
vec4 LitSurface() {
  vec4 albedo = uBaseColor;
  if (uUseTexture != 0) albedo *= texture(uTexture0, vTexCoord);
  vec3 n = Normal();
  vec3 light = uAmbientColor * (0.75 + 0.25 * n.z) + uSunColor * max(dot(n, -uSunDirection), 0.0);
  return vec4(albedo.rgb * light, albedo.a);
}

void main() {
#if defined(FADE2CAM)
  vec4 lit = LitSurface();
  float distance = length(uCameraPosition - vWorldPosition);
  float fade = clamp((distance - uFadeNear) / max(uFadeFar - uFadeNear, 1.0), 0.0, 1.0);
  outColor0 = vec4(lit.rgb, lit.a * max(fade, uMinAlpha));
#elif defined(ALPHABLEND)
  vec4 lit = LitSurface();
  outColor0 = vec4(lit.rgb, lit.a * uAlpha);
#elif defined(ALPHAFADE)
  vec4 lit = LitSurface();
  outColor0 = vec4(lit.rgb, lit.a * clamp(gFadeAlpha.a, 0.0, 1.0));
#elif defined(MOUSEOVER)
  outColor0 = vec4(vec3(0.30, 0.30, 0.26) * (0.35 + 0.65 * Rim()), 1.0);
#elif defined(FWDRONE)
  outColor0 = vec4(GlowColor.rgb * GlowColor.a * (0.25 + 0.75 * Rim()) * 0.6, 1.0);
#elif defined(TUTORIAL)
  outColor0 = vec4(glowcolor.rgb * glowcolor.a * (0.6 + 1.4 * Rim()), 1.0);
#elif defined(DARKEN)
  // The charred picture laid over the model from the side and from above.
  vec2 side = vec2(vWorldPosition.x + vWorldPosition.y, vWorldPosition.z) / 256.0;
  vec2 top = vWorldPosition.xy / 256.0;
  vec3 n = abs(Normal());
  vec3 charred = mix(texture(uTexture1, side).rgb, texture(uTexture1, top).rgb, step(0.7, n.z));
  outColor0 = vec4(mix(vec3(1.0), charred, clamp(darken, 0.0, 1.0)), 1.0);
#elif defined(OCCLUDED)
  outColor0 = vec4(glowcolor.rgb, glowcolor.a * (0.6 + 0.4 * Rim()));
#else
  outColor0 = vec4(0.0);
#endif
}
