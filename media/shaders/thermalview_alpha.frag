#version 330 core
// Fire particles in the thermal picture: their texture's coverage at the pass's lightness.
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform vec4 uBaseColor;
uniform float lightness;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  float alpha = uUseTexture != 0 ? texture(uTexture, vTexCoord).a : uBaseColor.a;
  outColor0 = vec4(vec3(lightness * alpha), alpha);
}
