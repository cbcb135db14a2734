#version 330 core
// Edge anti-aliasing of the deferred image: where the normals or the distances of neighbouring
// pixels differ (weighted, less the thresholds), the light is softened towards the average of
// the four neighbours by the strength.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform float uStrength;
uniform vec2 uWeights;     // normal, depth
uniform vec2 uThresholds;  // normal, depth
uniform vec2 uTexel;

float Distance(vec2 uv) {
  float depth = texture(uTexture2, uv).r;
  return depth >= 1.0 ? 1e6 : length(WorldPosition(uv, depth) - uCameraPosition);
}

void main() {
  vec3 c = texture(uTexture0, vTexCoord).rgb;
  vec3 n = texture(uTexture1, vTexCoord).xyz;
  bool surface = dot(n, n) > 0.01;
  float dist = Distance(vTexCoord);
  vec2 offsets[4] = vec2[4](vec2(uTexel.x, 0.0), vec2(-uTexel.x, 0.0), vec2(0.0, uTexel.y), vec2(0.0, -uTexel.y));
  vec3 sum = vec3(0.0);
  float edge = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 uv = vTexCoord + offsets[i];
    sum += texture(uTexture0, uv).rgb;
    vec3 m = texture(uTexture1, uv).xyz;
    bool other = dot(m, m) > 0.01;
    float normalEdge = surface && other ? 1.0 - dot(normalize(n), normalize(m)) : (surface != other ? 1.0 : 0.0);
    float depthEdge = abs(Distance(uv) - dist) / max(min(dist, 1e5), 1.0);
    edge = max(edge, max(uWeights.x * normalEdge - uThresholds.x, uWeights.y * depthEdge - uThresholds.y));
  }
  float amount = clamp(uStrength * 4.0 * edge, 0.0, 1.0);
  outColor0 = vec4(mix(c, sum * 0.25, amount), 1.0);
}
