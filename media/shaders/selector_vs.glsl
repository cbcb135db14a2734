#version 330 core
// Selection ring: a flat quad in the object's frame, placed and turned by the object.
in vec3 inPosition;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vTexCoord = inTexCoord;
  vColor = inColor;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
