#version 330 core
// A lit particle layer's quads into the second G-buffer: placed by uViewProjection, with their
// facing, texture coordinates and colour.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec3 vNormal;
out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vNormal = inNormal;
  vTexCoord = inTexCoord;
  vColor = inColor;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
