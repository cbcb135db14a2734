#version 330 core
// Ambient light and the sun over the whole G-buffer, with the sun's cascaded shadows; pixels
// where nothing was drawn show the sky.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform vec3 uCameraForward;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;
uniform vec3 uSkyColor;

#ifdef SHADOWS
uniform sampler2DArrayShadow uShadowMap;
uniform sampler2DArray uShadowDepth;
uniform mat4 uShadowMatrices[3];
uniform float uCascadeSplits[3];
uniform float uShadowBias[3];
uniform float uTexelWorldSize[3];
uniform float uCascadeDepthRange[3];
uniform float uCascadeEmpty[3];
uniform float uShadowTexel;
uniform float uSampleRadius;
uniform float uSunSize;

const vec2 kPoisson[16] = vec2[16](
    vec2(-0.9465, -0.1484), vec2(-0.7431, 0.5353), vec2(-0.5863, -0.5705), vec2(-0.3935, 0.1082),
    vec2(-0.2428, 0.8897), vec2(-0.1741, -0.3461), vec2(-0.0399, -0.9427), vec2(0.0405, 0.4351),
    vec2(0.1634, -0.1156), vec2(0.2718, 0.8284), vec2(0.3576, -0.6026), vec2(0.4712, 0.2144),
    vec2(0.6104, -0.2171), vec2(0.6849, 0.6201), vec2(0.8364, -0.5199), vec2(0.9392, 0.1373));

float Compare(vec2 uv, float layer, float reference) {
  return texture(uShadowMap, vec4(uv, layer, reference));
}

float Filter(vec2 uv, float layer, float reference, float radius, int taps) {
  float lit = 0.0;
  for (int i = 0; i < taps; ++i) lit += Compare(uv + kPoisson[i * (16 / taps)] * radius, layer, reference);
  return lit / float(taps);
}

float ShadowTerm(vec3 world, vec3 n, float viewDepth) {
  if (viewDepth > uCascadeSplits[2]) return 1.0;
  int c = 0;
  if (viewDepth > uCascadeSplits[0]) c = 1;
  if (viewDepth > uCascadeSplits[1]) c = 2;
  // Nothing casts a shadow into an empty cascade (its map was not drawn this frame).
  if (uCascadeEmpty[c] > 0.5) return 1.0;
  // A texel and a half along the normal keeps flat ground from shadowing itself.
  vec3 p = world + n * uTexelWorldSize[c] * 1.5;
  vec4 s = uShadowMatrices[c] * vec4(p, 1.0);
  vec3 coord = s.xyz / s.w * 0.5 + 0.5;
  if (any(lessThan(coord.xy, vec2(0.0))) || any(greaterThan(coord.xy, vec2(1.0)))) return 1.0;
  float reference = coord.z - uShadowBias[c];
  float layer = float(c);
  float lit;
#if defined(FILTER_PCF4)
  vec2 h = vec2(0.5 * uShadowTexel);
  lit = 0.25 * (Compare(coord.xy + vec2(-h.x, -h.y), layer, reference) + Compare(coord.xy + vec2(h.x, -h.y), layer, reference) +
                Compare(coord.xy + vec2(-h.x, h.y), layer, reference) + Compare(coord.xy + vec2(h.x, h.y), layer, reference));
#elif defined(FILTER_PCF8)
  lit = Filter(coord.xy, layer, reference, uSampleRadius * uShadowTexel, 8);
#elif defined(FILTER_PCF16)
  lit = Filter(coord.xy, layer, reference, uSampleRadius * uShadowTexel, 16);
#else
  // PCSS16: the average depth of the blockers around the point sets the width of the penumbra.
  float search = uSunSize * 3.0 * uShadowTexel;
  float blockerSum = 0.0;
  float blockers = 0.0;
  for (int i = 0; i < 16; ++i) {
    float d = texture(uShadowDepth, vec3(coord.xy + kPoisson[i] * search, layer)).r;
    if (d < reference) {
      blockerSum += d;
      blockers += 1.0;
    }
  }
  if (blockers < 0.5) return 1.0;
  float gap = (reference - blockerSum / blockers) * uCascadeDepthRange[c];
  float penumbra = clamp(gap * uSunSize * 0.01 / max(uTexelWorldSize[c], 1e-3), 1.0, 10.0);
  lit = Filter(coord.xy, layer, reference, penumbra * uSampleRadius * 0.5 * uShadowTexel, 16);
#endif
  // The last cascade fades out instead of ending in a hard line.
  float fade = smoothstep(0.85 * uCascadeSplits[2], uCascadeSplits[2], viewDepth);
  return mix(lit, 1.0, fade);
}
#endif

void main() {
  float depth = texture(uTexture2, vTexCoord).r;
  vec4 normal = texture(uTexture1, vTexCoord);
  vec3 world = WorldPosition(vTexCoord, depth);
  if (depth >= 1.0 || dot(normal.xyz, normal.xyz) < 0.25) {
    vec3 view = normalize(world - uCameraPosition);
    outColor0 = vec4(mix(uSkyColor * 1.15, uSkyColor * 0.7, clamp(view.z, 0.0, 1.0)), 1.0);
    return;
  }
  vec4 albedo = texture(uTexture0, vTexCoord);
  vec3 n = normalize(normal.xyz);
  vec3 l = -uSunDirection;
  float lambert = max(dot(n, l), 0.0);
  float shadow = 1.0;
#ifdef SHADOWS
  if (lambert > 0.0) shadow = ShadowTerm(world, n, dot(world - uCameraPosition, uCameraForward));
#endif
  float highlight = lambert > 0.0 ? Highlight(n, l, world, albedo.a, normal.w) : 0.0;
  vec3 ambient = uAmbientColor * (0.75 + 0.25 * n.z);
  vec3 color = albedo.rgb * (ambient + uSunColor * lambert * shadow) + uSunColor * highlight * shadow;
  outColor0 = vec4(color, 1.0);
}
