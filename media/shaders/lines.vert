#version 330 core
// Bands of 3D lines, already in clip space.
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inColor;

out vec4 vColor;

void main() {
  vColor = inColor;
  gl_Position = inPosition;
}
