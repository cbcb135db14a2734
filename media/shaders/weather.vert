#version 330 core
// Weather vertices are already in the world. The dust layer's second texture coordinate travels
// in the normal.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec2 vTexCoord0;
out vec2 vTexCoord1;
out vec4 vColor;

void main() {
  vTexCoord0 = inTexCoord;
  vTexCoord1 = inNormal.xy;
  // Vertex colours are given sRGB; light is added linear.
  vColor = vec4(pow(inColor.rgb, vec3(2.2)), inColor.a);
  gl_Position = uViewProjection * vec4(inPosition, 1.0);
}
