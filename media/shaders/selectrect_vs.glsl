#version 330 core
// The selection rectangle: its corners are already in clip space (the view projection does
// not apply), each with a colour.
in vec3 inPosition;
in vec4 inColor;

out vec4 vColor;

void main() {
  vColor = inColor;
  gl_Position = vec4(inPosition, 1.0);
}
