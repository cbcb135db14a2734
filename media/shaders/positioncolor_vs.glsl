#version 330 core
// World positions with a colour each.
in vec3 inPosition;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec4 vColor;

void main() {
  vColor = inColor;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
