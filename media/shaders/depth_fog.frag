#version 330 core
// Linear depth fog over the accumulated light: nothing before the start distance, all fog from
// the end distance on. Where nothing was drawn (the sky) the fog covers all, or nothing while it
// is a haze over the far ground only.
#include "common.glsl"

in vec2 vTexCoord;
out vec4 outColor0;

uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, end
uniform float uFogOverSky;

void main() {
  float depth = texture(uTexture2, vTexCoord).r;
  if (depth >= 1.0 && uFogOverSky < 0.5) discard;
  float distance = depth >= 1.0 ? uFogRange.y : length(WorldPosition(vTexCoord, depth) - uCameraPosition);
  float amount = clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  outColor0 = vec4(uFogColor, amount);
}
