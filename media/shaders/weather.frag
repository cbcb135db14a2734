#version 330 core
// The texture tinted by the vertex colour; its alpha times the vertex alpha gives the cover. The
// sand storm mixes its two dust layers; meteors glow (added, weighted by alpha).
in vec2 vTexCoord0;
in vec2 vTexCoord1;
in vec4 vColor;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;

out vec4 outColor0;

void main() {
  vec4 texel = texture(uTexture0, vTexCoord0);
#ifdef DUST
  vec4 second = texture(uTexture1, vTexCoord1);
  texel = vec4(texel.rgb * second.rgb, clamp(texel.a * 0.6 + second.a * 0.6, 0.0, 1.0));
#endif
  vec4 color = texel * vColor;
#ifdef GLOW
  outColor0 = vec4(color.rgb * color.a * 4.0, 0.0);
#else
  outColor0 = color;
#endif
}
