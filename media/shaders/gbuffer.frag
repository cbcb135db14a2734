#version 330 core
// Surface properties into the G-buffer: albedo with specular intensity, normal with gloss.
uniform sampler2D uTexture0;
uniform vec4 uBaseColor;
uniform float uSpecular;
uniform float uGloss;
uniform float uAlphaThreshold;  // pixels of lower alpha are cut

in vec3 vNormal;
in vec2 vTexCoord;

out vec4 outColor0;
out vec4 outColor1;

void main() {
  vec4 albedo = texture(uTexture0, vTexCoord) * uBaseColor;
  if (albedo.a < uAlphaThreshold) discard;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  outColor0 = vec4(albedo.rgb, uSpecular);
  outColor1 = vec4(n, uGloss);
}
