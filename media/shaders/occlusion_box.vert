#version 330 core
// The unit cube stretched over a box that an occlusion query tests.
in vec3 inPosition;

uniform mat4 uViewProjection;
uniform vec3 uBoxMin;
uniform vec3 uBoxSize;

void main() { gl_Position = uViewProjection * vec4(uBoxMin + inPosition * uBoxSize, 1.0); }
