#version 330 core
// Crosshair: the picture's marks; with the scene texture, in the opposite colour of the scene
// under each mark (a white mark over the dark rim of the picture).
in vec2 vTexCoord;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;

out vec4 outColor0;

void main() {
  vec4 marks = texture(uTexture1, vTexCoord);
#ifdef SIMPLE
  outColor0 = marks;
#else
  vec2 screen = gl_FragCoord.xy / vec2(textureSize(uTexture0, 0));
  vec3 scene = texture(uTexture0, screen).rgb;
  vec3 opposite = mix(vec3(1.0) - scene, vec3(1.0), 0.25);
  outColor0 = vec4(mix(vec3(0.0), opposite, marks.r), marks.a);
#endif
}
