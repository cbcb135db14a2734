#version 330 core
// The lit scene as it is (linear light), into the haze's copy.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() { outColor0 = texture(uTexture0, vTexCoord); }
