// Shared by the full-screen passes of the deferred renderer: the G-buffer's textures and the
// way back from a pixel's depth to its position in the world.
uniform sampler2D uTexture0;  // albedo (rgb) and specular intensity (a)
uniform sampler2D uTexture1;  // world normal (xyz, zero where nothing was drawn) and gloss (w)
uniform sampler2D uTexture2;  // depth
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;

vec3 WorldPosition(vec2 uv, float depth) {
  vec4 clip = vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  vec4 world = uInverseViewProjection * clip;
  return world.xyz / world.w;
}

// Blinn-Phong highlight of a light from direction l (towards the light).
float Highlight(vec3 n, vec3 l, vec3 world, float specular, float gloss) {
  vec3 v = normalize(uCameraPosition - world);
  vec3 h = normalize(l + v);
  float power = exp2(1.0 + gloss * 9.0);
  return specular * pow(max(dot(n, h), 0.0), power);
}
