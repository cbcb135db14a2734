#version 330 core
// Empties the second G-buffer: no surface anywhere (a zero normal marks it).
out vec4 outColor0;
out vec4 outColor1;

void main() {
  outColor0 = vec4(0.0);
  outColor1 = vec4(0.0);
}
