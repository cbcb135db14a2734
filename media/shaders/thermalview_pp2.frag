#version 330 core
// Second pass: the vertical blur, then the heat mapped to the camera's green-white scale.
uniform sampler2D uSource;

in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  vec2 texel = vec2(0.0, 1.0 / float(textureSize(uSource, 0).y));
  vec4 sum = texture(uSource, vTexCoord) * 0.4;
  sum += (texture(uSource, vTexCoord + texel) + texture(uSource, vTexCoord - texel)) * 0.2;
  sum += (texture(uSource, vTexCoord + 2.0 * texel) + texture(uSource, vTexCoord - 2.0 * texel)) * 0.1;
  float heat = clamp(sum.r, 0.0, 1.0);
  vec3 cold = vec3(0.02, 0.08, 0.04);
  vec3 warm = vec3(0.55, 0.95, 0.6);
  vec3 color = mix(cold, warm, heat) + vec3(max(heat - 0.6, 0.0));
  outColor0 = vec4(color, 1.0);
}
