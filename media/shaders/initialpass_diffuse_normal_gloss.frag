#version 330 core
// Colour, tangent-space normal map and specular map into the G-buffer. The normal map's red
// leans the normal towards +u (the tangent), green towards +v; the specular map gives the
// highlight strength (rgb) and the gloss (a).
uniform sampler2D uTexture0;  // colour
uniform sampler2D uTexture1;  // normal map
uniform sampler2D uTexture2;  // specular (rgb), gloss (a)
uniform float specmul;
uniform float glossmul;

in vec3 vNormal;
in vec3 vTangent;
in vec2 vTexCoord;

out vec4 outColor0;
out vec4 outColor1;

void main() {
  vec4 albedo = texture(uTexture0, vTexCoord);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 t = vTangent - n * dot(n, vTangent);
  t = dot(t, t) > 1e-8 ? normalize(t) : vec3(1.0, 0.0, 0.0);
  vec3 b = cross(n, t);
  vec3 m = texture(uTexture1, vTexCoord).rgb * 2.0 - 1.0;
  vec3 bent = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
  vec4 specular = texture(uTexture2, vTexCoord);
  outColor0 = vec4(albedo.rgb, clamp(specular.r * specmul, 0.0, 1.0));
  outColor1 = vec4(bent, clamp(specular.a * glossmul, 0.0, 1.0));
}
