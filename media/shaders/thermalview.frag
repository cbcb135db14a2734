#version 330 core
// A warm body in the thermal picture: its lightness, brightest where it faces the camera above.
uniform float lightness;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  // The camera looks straight down: surfaces facing up or down show the most heat.
  float facing = abs(normalize(vNormal).z);
  float heat = lightness * (0.6 + 0.4 * facing);
  outColor0 = vec4(vec3(heat), 1.0);
}
