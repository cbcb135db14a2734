#version 330 core
// One triangle that covers the viewport; texture coordinates run 0 to 1 across it.
out vec2 vTexCoord;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vTexCoord = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
