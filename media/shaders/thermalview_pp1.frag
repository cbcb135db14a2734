#version 330 core
// First pass: a horizontal blur of the heat picture (the camera's soft focus).
uniform sampler2D uSource;

in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  vec2 texel = vec2(1.0 / float(textureSize(uSource, 0).x), 0.0);
  vec4 sum = texture(uSource, vTexCoord) * 0.4;
  sum += (texture(uSource, vTexCoord + texel) + texture(uSource, vTexCoord - texel)) * 0.2;
  sum += (texture(uSource, vTexCoord + 2.0 * texel) + texture(uSource, vTexCoord - 2.0 * texel)) * 0.1;
  outColor0 = vec4(sum.rgb, 1.0);
}
