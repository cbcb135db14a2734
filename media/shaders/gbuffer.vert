#version 330 core
// Model vertices into the world and onto the screen; skinned models blend up to four joints.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
in uvec4 inJoints;
in vec4 inWeights;

uniform mat4 uWorld;
uniform mat4 uViewProjection;
#ifdef SKINNED
#include "skinning.glsl"
#endif

out vec3 vNormal;
out vec2 vTexCoord;

void main() {
#ifdef SKINNED
  mat4 skin = SkinMatrix(inJoints, inWeights);
  vec4 local = skin * vec4(inPosition, 1.0);
  vec3 normal = mat3(skin) * inNormal;
#else
  vec4 local = vec4(inPosition, 1.0);
  vec3 normal = inNormal;
#endif
  vec4 world = uWorld * local;
  vNormal = mat3(uWorld) * normal;
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * world;
}
