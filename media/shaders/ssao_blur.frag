#version 330 core
// One direction of the occlusion's blur: five gaussian taps along uStep. ADAPTIVE keeps the
// blur to surfaces of like distance, so occlusion does not bleed over silhouettes.
//
// The occlusion target is as large as the screen, so each tap lies on a texel's centre: its
// texel is read directly (clamped to the edge, as the target's sampler clamps), which gives the
// value the filtered read gave there at a fraction of the software rasterizer's cost.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform vec2 uStep;
uniform int uAcross;  // 1: the taps run across (x), 0: down (y)

float Distance(vec2 uv) {
  float depth = texture(uTexture2, uv).r;
  return depth >= 1.0 ? 1e6 : length(WorldPosition(uv, depth) - uCameraPosition);
}

void main() {
  const float kWeights[5] = float[5](0.06, 0.24, 0.4, 0.24, 0.06);
#ifdef ADAPTIVE
  float centre = Distance(vTexCoord);
#endif
  ivec2 texel = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uTexture0, 0) - 1;
  ivec2 axis = uAcross != 0 ? ivec2(1, 0) : ivec2(0, 1);
  float sum = 0.0, total = 0.0;
  for (int i = 0; i < 5; ++i) {
    float w = kWeights[i];
#ifdef ADAPTIVE
    w *= 1.0 / (1.0 + abs(Distance(vTexCoord + uStep * float(i - 2)) - centre) / max(centre * 0.02, 1.0));
#endif
    sum += texelFetch(uTexture0, clamp(texel + axis * (i - 2), ivec2(0), last), 0).r * w;
    total += w;
  }
  float ao = sum / max(total, 1e-4);
  outColor0 = vec4(ao, ao, ao, 1.0);
}
