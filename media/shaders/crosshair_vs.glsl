#version 330 core
// Crosshair: the quad's corners are already in clip space.
in vec3 inPosition;
in vec2 inTexCoord;

uniform mat4 uViewProjection;

out vec2 vTexCoord;

void main() {
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
