#version 330 core
// Sector vertices into the world. The sector's tangent travels in the weights attribute, which
// the terrain's meshes do not use for skinning.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in vec4 inWeights;

uniform mat4 uWorld;
uniform mat4 uViewProjection;

out vec3 vNormal;
out vec3 vTangent;
out vec2 vTexCoord;

void main() {
  vec4 world = uWorld * vec4(inPosition, 1.0);
  vNormal = mat3(uWorld) * inNormal;
  vTangent = mat3(uWorld) * inWeights.xyz;
  vec2 uv = inTexCoord;
#ifdef MIRROR_X
  uv.x = 1.0 - uv.x;
#endif
#ifdef MIRROR_Y
  uv.y = 1.0 - uv.y;
#endif
  vTexCoord = uv;
  gl_Position = uViewProjection * world;
}
