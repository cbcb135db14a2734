#version 330 core
// Decal vertices into the world. The decal's tangent travels in the weights attribute, which
// its meshes do not use for skinning.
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
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * world;
}
