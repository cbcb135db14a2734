#version 330 core
// A video frame from its planes: luma on unit 0, the blue and red differences on units 1 and 2
// (each sampled in the red channel), studio range as the video encodes it, turned into RGB
// with the coefficients of ITU-R BT.601, tinted by the vertex colour, with the overlay's gamma.
uniform sampler2D uTexture;
uniform sampler2D uTexture1;
uniform sampler2D uTexture2;
uniform float uInverseGamma;

in vec2 vTexCoord;
in vec4 vColor;

out vec4 outColor0;

void main() {
  float y = (texture(uTexture, vTexCoord).r - 16.0 / 255.0) * (255.0 / 219.0);
  float u = (texture(uTexture1, vTexCoord).r - 128.0 / 255.0) * (255.0 / 224.0);
  float v = (texture(uTexture2, vTexCoord).r - 128.0 / 255.0) * (255.0 / 224.0);
  vec3 rgb = vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u);
  vec4 color = vec4(clamp(rgb, 0.0, 1.0), 1.0) * vColor;
  outColor0 = vec4(pow(max(color.rgb, vec3(0.0)), vec3(uInverseGamma)), color.a);
}
