#version 330 core
// The picture times the vertex colour, linearised and dimmed like the lit scene; its alpha
// blends it.
in vec2 vTexCoord;
in vec4 vColor;

uniform sampler2D uTexture0;

out vec4 outColor0;

void main() {
  vec4 picture = texture(uTexture0, vTexCoord) * vColor;
  outColor0 = vec4(pow(picture.rgb, vec3(2.2)) * 0.7, picture.a);
}
