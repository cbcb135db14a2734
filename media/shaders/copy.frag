#version 330 core
// The accumulated light as it is.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() { outColor0 = vec4(clamp(texture(uTexture0, vTexCoord).rgb, 0.0, 1.0), 1.0); }
