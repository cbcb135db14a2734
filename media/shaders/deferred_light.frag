#version 330 core
// One point, spot or directional light added to the accumulated light (point and spot lights
// are scissored to their box on the screen).
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform vec3 uLightPosition;
uniform vec3 uLightColor;
uniform vec3 uLightDirection;
uniform float uLightRadius;
uniform float uConeCos;
// 1 for the sharper fall of a flame's light (eng::LightFalloff::Quadratic), 0 for the smooth one.
uniform float uQuadraticFalloff;

void main() {
  float depth = texture(uTexture2, vTexCoord).r;
  vec4 normal = texture(uTexture1, vTexCoord);
  if (depth >= 1.0 || dot(normal.xyz, normal.xyz) < 0.25) discard;
  vec3 world = WorldPosition(vTexCoord, depth);
  vec3 n = normalize(normal.xyz);
#ifdef DIRECTIONAL
  // Parallel light along its direction, the same everywhere.
  vec3 l = -uLightDirection;
  float falloff = 1.0;
#else
  vec3 toLight = uLightPosition - world;
  float distance = length(toLight);
  if (distance >= uLightRadius) discard;
  vec3 l = toLight / max(distance, 1e-4);
  float reach = (distance * distance) / (uLightRadius * uLightRadius);
  float falloff = (1.0 - reach) * (1.0 - reach);
  if (uQuadraticFalloff > 0.5) falloff /= 1.0 + 64.0 * reach;
#endif
#ifdef SPOT
  float along = dot(-l, uLightDirection);
  falloff *= smoothstep(uConeCos, mix(uConeCos, 1.0, 0.25), along);
#endif
  float lambert = max(dot(n, l), 0.0);
  vec4 albedo = texture(uTexture0, vTexCoord);
  float highlight = lambert > 0.0 ? Highlight(n, l, world, albedo.a, normal.w) : 0.0;
  outColor0 = vec4((albedo.rgb * lambert + highlight) * uLightColor * falloff, 1.0);
}
