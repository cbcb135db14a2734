#version 330 core
// Heat haze: the scene behind the particle, read from the copy with an offset taken from the
// scrolling distortion map (red and green, 0.5 no shift), scaled by the distortion factor and the
// particle's alpha and faded towards the quad's edges.
uniform sampler2D uTexture0;  // the copy of the lit scene
uniform sampler2D uTexture1;  // the distortion map
uniform vec2 screenResolution;
uniform vec2 hazeFactorSpeed;  // distortion, speed
uniform float uTime;

in vec2 vTexCoord;
in vec4 vColor;
out vec4 outColor0;

void main() {
  vec2 screen = gl_FragCoord.xy / screenResolution;
  float t = uTime * hazeFactorSpeed.y * 0.05;
  vec2 a = texture(uTexture1, vTexCoord + vec2(0.0, t)).rg - 0.5;
  vec2 b = texture(uTexture1, vTexCoord * 1.7 - vec2(t * 0.6, t * 0.3)).rg - 0.5;
  vec2 edge = min(vTexCoord, 1.0 - vTexCoord) * 2.0;
  float fade = clamp(min(edge.x, edge.y) * 2.0, 0.0, 1.0) * vColor.a;
  vec2 offset = (a + b) * hazeFactorSpeed.x * 2.0 * fade;
  outColor0 = vec4(texture(uTexture0, clamp(screen + offset, vec2(0.0), vec2(1.0))).rgb, 1.0);
}
