#version 330 core
// Fire drone scan: the picture tinted and faded by the vertex colour. The disc's coordinates run
// from -1 to 1 over the disc: the picture is mirrored into each quarter.
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  outColor0 = texture(uTexture0, abs(vTexCoord)) * vColor;
}
