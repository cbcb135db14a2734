#version 330 core
// The 2D overlay: the vertex colour, times the texture when there is one, with the display
// gamma that the 3D image gets too.
uniform sampler2D uTexture;
uniform int uTextured;
uniform float uInverseGamma;

in vec2 vTexCoord;
in vec4 vColor;

out vec4 outColor0;

void main() {
  vec4 color = vColor;
  if (uTextured != 0) color *= texture(uTexture, vTexCoord);
  outColor0 = vec4(pow(max(color.rgb, vec3(0.0)), vec3(uInverseGamma)), color.a);
}
