#version 330 core
// Particles and water streams: the texture tinted by the vertex colour, then shaded by the
// scene's light. Unshaded layers (flames, sparks, glows) keep their colour; shaded ones take the
// ambient light and the sun, which a cloud of particles scatters whatever way it faces, and the
// nearby point and spot lights by their distance. Additive layers add their colour weighted by
// alpha; the others blend by alpha. Soft particles fade out where they come within uSoftRange
// world units of the scene behind them, measured as distances from the eye, so that they fade
// alike near the camera and far from it.
in vec2 vTexCoord;
in vec4 vColor;
in vec3 vWorld;

const int kMaxLights = 8;

uniform sampler2D uTexture;
uniform sampler2D uDepth;
uniform int uAdditive;
uniform int uSoft;
uniform vec2 uScreenSize;
// The projection's near and far clip distances, and the distance over which soft particles fade.
uniform vec2 uClipPlanes;
uniform float uSoftRange;

// 0: unshaded; 1: ambient and sun; 2: ambient, sun and the lights below.
uniform int uShading;
uniform vec3 uAmbientColor;
uniform vec3 uSunColor;
uniform vec3 uSunDirection;
uniform int uLightCount;
uniform vec3 uLightPosition[kMaxLights];
uniform vec3 uLightColor[kMaxLights];
uniform float uLightRadius[kMaxLights];
// Water (uWater set): a tint and an opacity the stream's colour is multiplied by, and how much
// of the sun glints off it.
uniform int uWater;
uniform vec4 uTint;
uniform float uGlint;

out vec4 outColor0;

// Textures and vertex colours are display (sRGB) values; the scene is lit and
// blended in linear light before the tone map, so they are decoded first.
// A depth-buffer value (0..1) of the perspective projection as the distance from the eye.
float EyeDistance(float depth) {
  float n = uClipPlanes.x;
  float f = uClipPlanes.y;
  return 2.0 * n * f / (f + n - (2.0 * depth - 1.0) * (f - n));
}

vec3 ToLinear(vec3 c) {
  c = max(c, vec3(0.0));
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
  vec4 texel = texture(uTexture, vTexCoord) * vColor;
  texel.rgb = ToLinear(texel.rgb);
  if (uWater != 0) texel *= uTint;
  if (uShading != 0) {
    // Light scattered through the cloud: most of the sun whatever the sprite's facing, a little
    // more from above.
    float skyward = clamp(-uSunDirection.z, 0.0, 1.0);
    vec3 light = uAmbientColor + uSunColor * (0.55 + 0.25 * skyward);
    if (uShading == 2) {
      for (int i = 0; i < uLightCount; ++i) {
        float d = length(uLightPosition[i] - vWorld);
        float f = clamp(1.0 - d / max(uLightRadius[i], 1.0), 0.0, 1.0);
        light += uLightColor[i] * f * f;
      }
    }
    texel.rgb *= light;
    if (uWater != 0) texel.rgb += uSunColor * uGlint * texel.a;
  }
  if (uSoft != 0) {
    float scene = texture(uDepth, gl_FragCoord.xy / uScreenSize).r;
    texel.a *= clamp((EyeDistance(scene) - EyeDistance(gl_FragCoord.z)) / max(uSoftRange, 1.0), 0.0, 1.0);
  }
  if (uAdditive != 0) outColor0 = vec4(texel.rgb * texel.a, 0.0);
  else outColor0 = texel;
}
