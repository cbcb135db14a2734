#version 330 core
// Water surfaces: world positions; the vertex alpha carries the level and the fading border.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vWorld = inPosition;
  vNormal = normalize(inNormal + vec3(0.0, 0.0, 1e-5));
  vTexCoord = inTexCoord;
  vColor = inColor;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
