#version 330 core
// Mesh-buffer objects into the second G-buffer: positions already placed by uViewProjection.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;

uniform mat4 uViewProjection;

out vec3 vNormal;
out vec2 vTexCoord;

void main() {
  vNormal = inNormal;
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
