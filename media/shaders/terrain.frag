#version 330 core
// The floor tile into the G-buffer: colour with the highlight strength, and the surface normal
// bent by the tile's normal map with the highlight's gloss.
//
// The normal map holds a normal in the tile's own frame: red leans it towards the picture's
// right (+u), green towards the picture's top (the tile's high-y edge), blue is up. The sector's
// tangent runs against +u on flat ground, so the frame takes it reversed; a mirrored sector
// turns the axis it mirrors.
uniform sampler2D uTexture0;  // colour (rgb), highlight strength (a)
uniform sampler2D uTexture1;  // normal map
uniform float specexp;
uniform float specmul;

in vec3 vNormal;
in vec3 vTangent;
in vec2 vTexCoord;

out vec4 outColor0;
out vec4 outColor1;

void main() {
  vec4 albedo = texture(uTexture0, vTexCoord);
  vec3 n = normalize(vNormal);
  vec3 t = -vTangent;
  t = normalize(t - n * dot(n, t));
  vec3 b = cross(n, t);
#ifdef MIRROR_X
  t = -t;
#endif
#ifdef MIRROR_Y
  b = -b;
#endif
  vec3 m = texture(uTexture1, vTexCoord).rgb * 2.0 - 1.0;
  vec3 bent = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
  // Exponent 2^(1 + 9 gloss) in the lighting: the gloss that gives the asked exponent.
  float gloss = specexp > 0.0 ? clamp((log2(max(specexp, 2.0)) - 1.0) / 9.0, 0.0, 1.0) : 0.0;
  float specular = specexp > 0.0 ? clamp(albedo.a * specmul, 0.0, 1.0) : 0.0;
  outColor0 = vec4(albedo.rgb, specular);
  outColor1 = vec4(bent, gloss);
}
