#version 330 core
// A lit particle into the second G-buffer, which adds what its quads write: the albedo is the
// picture times the vertex colour in linear light, premultiplied by its opacity (no specular),
// and the facing, weighted alike, goes into the normals wherever the particle shows.
uniform sampler2D uTexture0;

in vec3 vNormal;
in vec2 vTexCoord;
in vec4 vColor;

out vec4 outColor0;
out vec4 outColor1;

vec3 ToLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
  vec4 texel = texture(uTexture0, vTexCoord) * vColor;
  if (texel.a < 0.01) discard;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  outColor0 = vec4(ToLinear(texel.rgb) * texel.a, 0.0);
  outColor1 = vec4(n * texel.a, 0.0);
}
