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
uniform mat4 uJoints[48];
#endif

out vec3 vNormal;
out vec2 vTexCoord;

void main() {
#ifdef SKINNED
  uvec4 j = min(inJoints, uvec4(47u));
  mat4 skin = uJoints[j.x] * inWeights.x + uJoints[j.y] * inWeights.y + uJoints[j.z] * inWeights.z +
              uJoints[j.w] * inWeights.w;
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
