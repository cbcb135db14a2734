#version 330 core
// The scaled 3D image onto the window, with the display gamma.
uniform sampler2D uTexture0;
uniform float uInverseGamma;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  vec3 c = texture(uTexture0, vTexCoord).rgb;
  outColor0 = vec4(pow(c, vec3(uInverseGamma)), 1.0);
}
