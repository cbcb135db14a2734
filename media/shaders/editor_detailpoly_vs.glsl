#version 330 core
// Detail polygon vertices: world positions; the texture repeats over the ground in world units.
in vec3 inPosition;
in vec3 inNormal;
in vec4 inColor;

uniform mat4 uViewProjection;
uniform vec4 gParams;

out vec2 vTexCoord;
out vec4 vColor;
out float vLight;

void main() {
  float unitsPerRepeat = max(gParams.x, 0.01) * 256.0;
  vTexCoord = inPosition.xy / unitsPerRepeat;
  vColor = inColor;
  vLight = 0.55 + 0.25 * clamp(normalize(inNormal + vec3(0.0, 0.0, 1e-4)).z, 0.0, 1.0);
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
