#version 330 core
// Model vertices into the world and into the view's target.
in vec3 inPosition;
in vec3 inNormal;

uniform mat4 uWorld;
uniform mat4 uViewProjection;

out vec3 vNormal;

void main() {
  vNormal = mat3(uWorld) * inNormal;
  gl_Position = uViewProjection * (uWorld * vec4(inPosition, 1.0));
}
