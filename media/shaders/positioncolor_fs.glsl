#version 330 core
// The vertex colour, linearised.
in vec4 vColor;

out vec4 outColor0;

void main() {
  outColor0 = vec4(pow(vColor.rgb, vec3(2.2)), vColor.a);
}
