#version 330 core
// The occlusion, multiplied into the accumulated light by the pass's blending.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  float ao = texture(uTexture0, vTexCoord).r;
  outColor0 = vec4(ao, ao, ao, 1.0);
}
