#version 330 core
// Selection ring: the ring picture tinted and faded by the vertex colour.
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  outColor0 = texture(uTexture0, vTexCoord) * vColor;
}
