#version 330 core
// Selection highlight icons: the positions are clip-space already.
in vec3 inPosition;
in vec2 inTexCoord;
in vec4 inColor;

out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vTexCoord = inTexCoord;
  vColor = inColor;
  gl_Position = vec4(inPosition.xy, 0.0, 1.0);
}
