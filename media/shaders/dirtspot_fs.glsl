#version 330 core
// Ground spots: the picture, linearised, dimmed like the lit ground and faded by the vertex
// alpha.
in vec2 vTexCoord;
in vec4 vColor;
in float vLight;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  vec4 picture = texture(uTexture0, vTexCoord);
  vec3 linear = pow(picture.rgb, vec3(2.2));
  outColor0 = vec4(linear * vColor.rgb * vLight, picture.a * vColor.a);
}
