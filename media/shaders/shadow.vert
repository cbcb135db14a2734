#version 330 core
// Shadow casters into a cascade of the sun's shadow map.
in vec3 inPosition;
in uvec4 inJoints;
in vec4 inWeights;

uniform mat4 uWorld;
uniform mat4 uViewProjection;
#ifdef SKINNED
#include "skinning.glsl"
#endif

void main() {
#ifdef SKINNED
  mat4 skin = SkinMatrix(inJoints, inWeights);
  vec4 local = skin * vec4(inPosition, 1.0);
#else
  vec4 local = vec4(inPosition, 1.0);
#endif
  gl_Position = uViewProjection * (uWorld * local);
}
