#version 330 core
// One direction of the glow's blur: nine gaussian taps along uStep.
uniform sampler2D uTexture0;
uniform vec2 uStep;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  const float kWeights[9] = float[9](0.028, 0.066, 0.124, 0.179, 0.206, 0.179, 0.124, 0.066, 0.028);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 9; ++i) sum += texture(uTexture0, vTexCoord + uStep * float(i - 4)).rgb * kWeights[i];
  outColor0 = vec4(sum, 1.0);
}
