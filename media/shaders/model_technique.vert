#version 330 core
// A game object's model for the techniques of its state: world position, normal and texture
// coordinate for the fragment.
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;

uniform mat4 uWorld;
uniform mat4 uViewProjection;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexCoord;

void main() {
  vec4 world = uWorld * vec4(inPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = mat3(uWorld) * inNormal;
  vTexCoord = inTexCoord;
  gl_Position = uViewProjection * world;
}
