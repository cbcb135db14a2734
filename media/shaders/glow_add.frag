#version 330 core
// The blurred glow, added onto the light by the pass's blending.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() { outColor0 = vec4(texture(uTexture0, vTexCoord).rgb, 0.0); }
