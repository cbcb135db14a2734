#version 330 core
// The accumulated linear light into the final sRGB colours: the exposure, a filmic curve that
// rolls bright light off towards white without ever clipping it, the sRGB encoding, then the
// scene's grade on the encoded colours as the maps' values were chosen for: saturation, contrast
// as an S-curve around the middle (0 and 1 stay where they are) and the tint.
uniform sampler2D uTexture0;
uniform float uExposure;
uniform float uSaturation;
uniform float uContrast;
uniform vec3 uTint;

in vec2 vTexCoord;
out vec4 outColor0;

// The fitted ACES film curve, divided by its limit (2.51 / 2.43) so that it approaches 1.
vec3 Filmic(vec3 x) {
  vec3 y = (x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14);
  return y * (2.43 / 2.51);
}

vec3 LinearToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 Contrast(vec3 e, float k) {
  vec3 a = pow(e, vec3(k));
  vec3 b = pow(vec3(1.0) - e, vec3(k));
  return a / max(a + b, vec3(1e-6));
}

void main() {
  vec3 c = max(texture(uTexture0, vTexCoord).rgb, vec3(0.0)) * uExposure;
  vec3 e = LinearToSrgb(Filmic(c));
  float luminance = dot(e, vec3(0.299, 0.587, 0.114));
  e = clamp(mix(vec3(luminance), e, uSaturation), 0.0, 1.0);
  e = Contrast(e, max(uContrast, 0.0));
  outColor0 = vec4(clamp(e * uTint, 0.0, 1.0), 1.0);
}
