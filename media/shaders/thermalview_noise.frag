#version 330 core
// No picture: the noise texture at a random offset, as grey snow.
uniform sampler2D uSource;
uniform vec4 offset;

in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  // The specks lie in the texture's alpha (its colour is white).
  float grey = texture(uSource, vTexCoord * 2.0 + offset.xy).a * 0.8;
  outColor0 = vec4(vec3(grey), 1.0);
}
