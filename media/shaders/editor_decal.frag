#version 330 core
// A decal into the G-buffer: its colour over the albedo and its bent normal over the normal,
// both by the picture's alpha. The normal picture leans the normal towards the tangent (red)
// and the bitangent (green); blue is up.
uniform sampler2D uTexture0;  // colour (rgb), coverage (a)
uniform sampler2D uTexture1;  // normal map

in vec3 vNormal;
in vec3 vTangent;
in vec2 vTexCoord;

out vec4 outColor0;
out vec4 outColor1;

void main() {
  vec4 albedo = texture(uTexture0, vTexCoord);
  if (albedo.a < 0.004) discard;
  vec3 n = normalize(vNormal);
  vec3 t = vTangent - n * dot(n, vTangent);
  t = dot(t, t) > 1e-8 ? normalize(t) : vec3(1.0, 0.0, 0.0);
  vec3 b = cross(n, t);
  vec3 m = texture(uTexture1, vTexCoord).rgb * 2.0 - 1.0;
  vec3 bent = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
  outColor0 = vec4(albedo.rgb, albedo.a);
  outColor1 = vec4(bent, albedo.a);
}
