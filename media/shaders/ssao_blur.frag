#version 330 core
// One direction of the occlusion's blur: five gaussian taps along uStep. ADAPTIVE keeps the
// blur to surfaces of like distance, so occlusion does not bleed over silhouettes.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform vec2 uStep;

float Distance(vec2 uv) {
  float depth = texture(uTexture2, uv).r;
  return depth >= 1.0 ? 1e6 : length(WorldPosition(uv, depth) - uCameraPosition);
}

void main() {
  const float kWeights[5] = float[5](0.06, 0.24, 0.4, 0.24, 0.06);
#ifdef ADAPTIVE
  float centre = Distance(vTexCoord);
#endif
  float sum = 0.0, total = 0.0;
  for (int i = 0; i < 5; ++i) {
    vec2 uv = vTexCoord + uStep * float(i - 2);
    float w = kWeights[i];
#ifdef ADAPTIVE
    w *= 1.0 / (1.0 + abs(Distance(uv) - centre) / max(centre * 0.02, 1.0));
#endif
    sum += texture(uTexture0, uv).r * w;
    total += w;
  }
  float ao = sum / max(total, 1e-4);
  outColor0 = vec4(ao, ao, ao, 1.0);
}
