#version 330 core
// One flat colour.
uniform vec4 uColor;

out vec4 outColor0;

void main() { outColor0 = uColor; }
