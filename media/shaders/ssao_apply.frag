#version 330 core
// The occlusion, multiplied into the accumulated light by the pass's blending. The occlusion
// target is as large as the screen: each pixel reads its own texel.
uniform sampler2D uTexture0;

in vec2 vTexCoord;
out vec4 outColor0;

void main() {
  float ao = texelFetch(uTexture0, ivec2(gl_FragCoord.xy), 0).r;
  outColor0 = vec4(ao, ao, ao, 1.0);
}
