#version 330 core
// Crosshair: the quad's corners are already in clip space (the screen pass's view projection
// does not apply).
in vec3 inPosition;
in vec2 inTexCoord;

out vec2 vTexCoord;

void main() {
  vTexCoord = inTexCoord;
  gl_Position = vec4(inPosition.xy, 0.0, 1.0);
}
