#version 330 core
// Ground spots: world positions, the vertex colour's alpha fades the spot.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec2 vTexCoord;
out vec4 vColor;
out float vLight;

void main() {
  vTexCoord = inTexCoord;
  vColor = inColor;
  // A soft light from above, so that a spot on a slope shades with it.
  vLight = 0.55 + 0.25 * clamp(normalize(inNormal + vec3(0.0, 0.0, 1e-4)).z, 0.0, 1.0);
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
