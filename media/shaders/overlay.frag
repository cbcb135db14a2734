#version 330 core
// The 2D overlay: the vertex colour, times the texture when there is one.
uniform sampler2D uTexture;
uniform int uTextured;

in vec2 vTexCoord;
in vec4 vColor;

out vec4 outColor0;

void main() {
  vec4 color = vColor;
  if (uTextured != 0) color *= texture(uTexture, vTexCoord);
  outColor0 = color;
}
