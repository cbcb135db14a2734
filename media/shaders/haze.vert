#version 330 core
// A haze particle's quad: placed by uViewProjection, with its texture coordinates and colour.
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
