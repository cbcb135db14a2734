#version 330 core
// The colour lit by one light from above and in front, never darker than a third.
uniform vec4 uColor;

in vec3 vNormal;

out vec4 outColor0;

void main() {
  vec3 toLight = normalize(vec3(-0.4, -0.5, 0.8));
  float light = max(dot(normalize(vNormal), toLight), 0.0);
  outColor0 = vec4(uColor.rgb * (0.35 + 0.65 * light), 1.0);
}
