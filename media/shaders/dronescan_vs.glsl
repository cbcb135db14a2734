#version 330 core
// Fire drone scan: a mesh placed in the world by its object.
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
