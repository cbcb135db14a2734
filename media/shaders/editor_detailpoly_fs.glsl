#version 330 core
// Detail polygons: the picture, linearised and dimmed like the lit ground, faded by the vertex
// alpha.
in vec2 vTexCoord;
in vec4 vColor;
in float vLight;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  // The picture repeats whatever the sampler's addressing.
  vec4 picture = textureGrad(uTexture0, fract(vTexCoord), dFdx(vTexCoord), dFdy(vTexCoord));
  outColor0 = vec4(pow(picture.rgb, vec3(2.2)) * vLight, vColor.a);
}
