#version 330 core
// Particles: the texture tinted by the vertex colour. Additive layers add their colour weighted
// by alpha; the others blend by alpha. Soft particles fade out where they come close to the
// scene's depth behind them.
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture;
uniform sampler2D uDepth;
uniform int uAdditive;
uniform int uSoft;
uniform vec2 uScreenSize;

out vec4 outColor0;

void main() {
  vec4 texel = texture(uTexture, vTexCoord) * vColor;
  if (uSoft != 0) {
    float scene = texture(uDepth, gl_FragCoord.xy / uScreenSize).r;
    texel.a *= clamp((scene - gl_FragCoord.z) * 400.0, 0.0, 1.0);
  }
  if (uAdditive != 0) outColor0 = vec4(texel.rgb * texel.a, 0.0);
  else outColor0 = texel;
}
