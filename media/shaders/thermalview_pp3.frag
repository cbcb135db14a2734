#version 330 core
// Third pass: moving noise over the picture, faded in by the visibility, with the flicker and
// the camera's scan lines. offset: x, y scroll the noise; z, w jitter it. visibility: x the
// picture's share, y the flicker.
uniform sampler2D uSource;
uniform sampler2D uNoise;
uniform vec4 offset;
uniform vec4 visibility;

in vec2 vTexCoord;

out vec4 outColor0;

void main() {
  vec3 picture = texture(uSource, vTexCoord).rgb;
  float noise = texture(uNoise, vTexCoord * 3.0 + offset.xy + offset.zw).r;
  float snow = texture(uNoise, vTexCoord * 7.0 + offset.zw).r;
  float v = clamp(visibility.x, 0.0, 1.0);
  vec3 color = mix(vec3(snow * 0.8), picture * (0.85 + 0.3 * noise), v);
  color += vec3(visibility.y * 4.0);
  float line = 0.92 + 0.08 * step(0.5, fract(gl_FragCoord.y * 0.5));
  outColor0 = vec4(color * line, 1.0);
}
