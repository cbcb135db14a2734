#version 330 core
// The part of the light that glows: max(light - bias, 0) ^ exponent x scale.
uniform sampler2D uTexture0;
uniform vec3 uGlow;  // bias, exponent, scale

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  vec3 c = texture(uTexture0, vTexCoord).rgb;
  outColor0 = vec4(pow(max(c - vec3(uGlow.x), vec3(0.0)), vec3(uGlow.y)) * uGlow.z, 1.0);
}
