#version 330 core
// Light geometry: the texture tinted by the vertex colour, its alpha weighting the glow that is
// added to the lit scene.
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture;
uniform float uBrightness;

out vec4 outColor0;

void main() {
  vec4 texel = texture(uTexture, vTexCoord);
  vec3 glow = texel.rgb * vColor.rgb * (texel.a * vColor.a) * uBrightness;
  outColor0 = vec4(glow, 0.0);
}
