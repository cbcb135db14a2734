#version 330 core
// The accumulated light into the final colours: saturation, contrast, brightness and tint.
uniform sampler2D uTexture0;
uniform float uSaturation;
uniform float uContrast;
uniform float uBrightness;
uniform vec3 uTint;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  vec3 c = texture(uTexture0, vTexCoord).rgb;
  float luminance = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(luminance), c, uSaturation);
  c = (c - 0.5) * uContrast + 0.5 + uBrightness;
  outColor0 = vec4(clamp(c * uTint, 0.0, 1.0), 1.0);
}
