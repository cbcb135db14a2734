#version 330 core
// Smut patch: the picture, linearised, its alpha times the vertex alpha.
in vec2 vTexCoord;
in float vAlpha;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  vec4 picture = texture(uTexture0, vTexCoord);
  outColor0 = vec4(pow(picture.rgb, vec3(2.2)), picture.a * vAlpha);
}
