// Skinning with any number of joints: the joint matrices lie in a buffer texture, four texels
// (the matrix's rows) per joint.
uniform samplerBuffer uJointMatrices;
uniform int uJointCount;

mat4 JointMatrix(uint joint) {
  int base = int(min(joint, uint(max(uJointCount - 1, 0)))) * 4;
  return transpose(mat4(texelFetch(uJointMatrices, base), texelFetch(uJointMatrices, base + 1),
                        texelFetch(uJointMatrices, base + 2), texelFetch(uJointMatrices, base + 3)));
}

mat4 SkinMatrix(uvec4 joints, vec4 weights) {
  return JointMatrix(joints.x) * weights.x + JointMatrix(joints.y) * weights.y + JointMatrix(joints.z) * weights.z +
         JointMatrix(joints.w) * weights.w;
}
