#version 330 core
// Unlit: the surface's texture, or its material colour without one.
uniform sampler2D uTexture;
uniform vec4 uBaseColor;
uniform int uUseTexture;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  vec4 color = uUseTexture != 0 ? texture(uTexture, vTexCoord) * uBaseColor : uBaseColor;
  outColor0 = vec4(color.rgb, 1.0);
}
