#version 330 core
// Shadow casters into a cascade of the sun's shadow map.
in vec3 inPosition;
in uvec4 inJoints;
in vec4 inWeights;

uniform mat4 uWorld;
uniform mat4 uViewProjection;
#ifdef SKINNED
uniform mat4 uJoints[48];
#endif

void main() {
#ifdef SKINNED
  uvec4 j = min(inJoints, uvec4(47u));
  mat4 skin = uJoints[j.x] * inWeights.x + uJoints[j.y] * inWeights.y + uJoints[j.z] * inWeights.z +
              uJoints[j.w] * inWeights.w;
  vec4 local = skin * vec4(inPosition, 1.0);
#else
  vec4 local = vec4(inPosition, 1.0);
#endif
  gl_Position = uViewProjection * (uWorld * local);
}
