#version 330 core
// The accumulated linear light as it is, clamped and sRGB-encoded.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  vec3 c = clamp(texture(uTexture0, vTexCoord).rgb, 0.0, 1.0);
  c = mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
  outColor0 = vec4(c, 1.0);
}
