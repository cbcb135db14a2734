#version 330 core
// Lines in their own (sRGB) colour over the final picture.
in vec4 vColor;
out vec4 outColor0;

void main() { outColor0 = vColor; }
