#version 330 core
// Ambient occlusion of each pixel: the kernel's sample vectors around the surface point (turned
// into the hemisphere over its normal, with a random turn per pixel) are projected into the
// view; a sample behind the scene's depth by more than the depth offset is occluded, weighted
// down with the distance to the surface that hides it.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform mat4 uViewProjection;
uniform float uKernel[192];  // 64 sample vectors, x y z each
uniform int uSampleCount;
uniform int uHemisphere;
uniform float uDepthOffset;
uniform float uRangeFactor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
  float depth = texture(uTexture2, vTexCoord).r;
  vec3 n = texture(uTexture1, vTexCoord).xyz;
  if (depth >= 1.0 || dot(n, n) < 0.01) {
    outColor0 = vec4(1.0);
    return;
  }
  n = normalize(n);
  vec3 p = WorldPosition(vTexCoord, depth);
  float angle = Hash(gl_FragCoord.xy) * 6.2831853;
  vec3 r = vec3(cos(angle), sin(angle), 0.0);
  vec3 t = r - n * dot(r, n);
  if (dot(t, t) < 1e-4) t = vec3(0.0, cos(angle), sin(angle)) - n * dot(vec3(0.0, cos(angle), sin(angle)), n);
  t = normalize(t);
  mat3 tbn = mat3(t, cross(n, t), n);
  float occlusion = 0.0;
  for (int i = 0; i < uSampleCount; ++i) {
    vec3 k = vec3(uKernel[i * 3], uKernel[i * 3 + 1], uKernel[i * 3 + 2]);
    if (uHemisphere == 0 && (i & 1) == 1) k.z = -k.z;
    vec3 s = p + tbn * k;
    vec4 clip = uViewProjection * vec4(s, 1.0);
    if (clip.w <= 0.0) continue;
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) continue;
    float sceneDepth = texture(uTexture2, uv).r;
    if (sceneDepth >= 1.0) continue;
    vec3 q = WorldPosition(uv, sceneDepth);
    if (length(q - uCameraPosition) < length(s - uCameraPosition) - uDepthOffset) {
      float d = length(q - p);
      occlusion += 1.0 / (1.0 + uRangeFactor * d * d);
    }
  }
  float ao = 1.0 - occlusion / float(max(uSampleCount, 1));
  outColor0 = vec4(ao, ao, ao, 1.0);
}
