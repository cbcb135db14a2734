#version 330 core
// Particle quads and water streams: world positions onto the screen, texture coordinates, the
// vertex colour and the world position (for the lights) passed on.
in vec3 inPosition;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec2 vTexCoord;
out vec4 vColor;
out vec3 vWorld;

void main() {
  vTexCoord = inTexCoord;
  vColor = inColor;
  vWorld = inPosition;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
