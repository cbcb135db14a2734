#version 330 core
// The selection rectangle's frame: the vertex colour as it is. The frame is drawn over the
// finished picture, so its colour is written without the linearising the scene's surfaces get.
in vec4 vColor;

out vec4 outColor0;

void main() { outColor0 = vColor; }
