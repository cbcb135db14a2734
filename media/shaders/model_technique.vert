#version 330 core
// A game object's model for the techniques of its state: world position, normal and texture
// coordinate for the fragment. Built with SKINNED for skinned models (persons), which blend up
// to four joints as the G-buffer does.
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

out vec3 vWorldPosition;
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
  vWorldPosition = world.xyz;
  vNormal = mat3(uWorld) * normal;
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * world;
}
