#version 330 core
// The 2D overlay: positions in screen pixels with (0, 0) at the top-left corner.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;

uniform vec2 uScreenSize;

out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
  vTexCoord = aTexCoord;
  vColor = aColor;
}
