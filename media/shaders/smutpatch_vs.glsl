#version 330 core
// Smut patch: grid points in the mesh's frame, placed and turned by the mesh object. Each point
// is lifted a little off its surface along its normal, so that the soot is not lost in the
// surface's own depth.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inColor;

uniform mat4 uViewProjection;

out vec2 vTexCoord;
out float vAlpha;

void main() {
  vTexCoord = inTexCoord;
  vAlpha = inColor.a;
  vec3 lifted = inPosition + normalize(inNormal + vec3(0.0, 0.0, 1e-6)) * 1.5;
  gl_Position = uViewProjection * vec4(lifted, 1.0);
}
