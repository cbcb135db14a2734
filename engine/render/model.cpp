/*
 * Turns the bytes of a glTF binary into meshes, materials, a skeleton and clips in game axes, and
 * makes GPU copies of meshes and pictures on demand. LoadModel looks in a cache of weak
 * references, reads the file and calls LoadGltf, which builds its result in locals and replaces
 * the model's members only after the last check has passed. Numbers in the file's buffers are read
 * through AccessorReader, which checks the range before it touches a byte. Vertex buffers and
 * textures appear at the first request that finds a device and go with a reload, ReleaseGpu or the
 * model.
 */
#include "engine/render/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/render/report.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// Caps against hostile files: far above anything the game's models hold.
constexpr std::size_t kMaxVertices = 4u * 1024u * 1024u;
constexpr std::size_t kMaxIndices = 16u * 1024u * 1024u;
constexpr std::size_t kMaxJoints = 1024;
// Counts the key times of one channel. The reads of key values allow a multiple of it: 3 for joint
// channels, kMaxMorphTargets for morph weights.
constexpr std::size_t kMaxKeys = 1u * 1024u * 1024u;
constexpr std::size_t kMaxMorphTargets = 64;
// Also what ends the walk up a cyclic chain of parents, which would not reach a root by itself.
constexpr int kMaxNodeDepth = 64;

// ---- file access of the glTF reader: a model never reaches outside its own bytes ----

bool NoFile(const std::string&, void*) { return false; }
// Takes the place of the reader's path expansion, so no variable or home directory in a name is
// looked up.
std::string SameName(const std::string& name, void*) { return name; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& name, void*) {
  if (err) *err += "external file \"" + name + "\" refused\n";
  return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing refused\n";
  return false;
}

// Decodes an embedded picture with the engine's Image and describes it to the reader as four 8-bit
// components per pixel. The material step of LoadGltf takes only pictures of exactly this shape,
// so the two must change together.
bool DecodeImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
  Image decoded;
  std::string why;
  // The sign is tested first: a negative size would become a huge number in the cast.
  if (size <= 0 || !decoded.Decode(bytes, static_cast<std::size_t>(size), why)) {
    if (err) *err += "image: " + why + "\n";
    return false;
  }
  image->width = decoded.GetWidth();
  image->height = decoded.GetHeight();
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image.assign(decoded.GetPixels(),
                      decoded.GetPixels() + static_cast<std::size_t>(decoded.GetWidth()) * static_cast<std::size_t>(decoded.GetHeight()) * 4);
  return true;
}

// ---- checked accessor reads ----

class AccessorReader {
 public:
  // Holds references, so the model and the string must outlive the reader. What Fail writes lands
  // directly in the error that LoadGltf hands its caller.
  AccessorReader(const tinygltf::Model& model, std::string& error) : mModel(model), mError(error) {}

  // Reads `count` elements of `width` numbers each as floats (normalised integers scaled to
  // 0..1 or -1..1). False for a bad accessor.
  bool ReadFloats(int index, int width, std::vector<float>& out, std::size_t maxCount) {
    // Locate has already checked the range of all elements and written the error, so a null
    // pointer is the one failure to test here.
    const Span span = Locate(index, width, maxCount);
    if (!span.data) return false;
    out.resize(span.count * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < span.count; ++i) {
      const unsigned char* element = span.data + i * span.stride;
      for (int c = 0; c < width; ++c) {
        float value = 0.0f;
        switch (span.componentType) {
          // Copied rather than read through a float pointer, because nothing requires the offsets
          // or the stride to be aligned.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&value, element + c * 4, 4); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = element[c] / (span.normalized ? 255.0f : 1.0f); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, element + c * 2, 2);
            value = v / (span.normalized ? 65535.0f : 1.0f);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(element[c]);
            // A signed byte reaches -128, and -128 / 127 is about -1.008; the clamp brings it to
            // -1, the same as -127.
            value = span.normalized ? std::max(v / 127.0f, -1.0f) : v;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, element + c * 2, 2);
            value = span.normalized ? std::max(v / 32767.0f, -1.0f) : v;
            break;
          }
          // Locate only asks for a component type of known size, so 32-bit integers get this far
          // and are refused here.
          default: return Fail(index, "component type");
        }
        // A NaN would make later comparisons false, among them the order test on key times and the
        // minimum and maximum of the bounds.
        if (!std::isfinite(value)) return Fail(index, "number that is not finite");
        out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = value;
      }
    }
    return true;
  }

  // Reads unsigned integers (indices, joint numbers).
  bool ReadUints(int index, int width, std::vector<std::uint32_t>& out, std::size_t maxCount) {
    const Span span = Locate(index, width, maxCount);
    if (!span.data) return false;
    out.resize(span.count * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < span.count; ++i) {
      const unsigned char* element = span.data + i * span.stride;
      for (int c = 0; c < width; ++c) {
        std::uint32_t value = 0;
        switch (span.componentType) {
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = element[c]; break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, element + c * 2, 2);
            value = v;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&value, element + c * 4, 4); break;
          default: return Fail(index, "integer type");
        }
        out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = value;
      }
    }
    return true;
  }

  std::size_t Count(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mModel.accessors.size()
               ? mModel.accessors[static_cast<std::size_t>(index)].count
               : 0;
  }

 private:
  // A checked view into one of the model's buffers, not a copy. `data` stays null when a check
  // fails, which both readers take as the sign to stop.
  struct Span {
    const unsigned char* data = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
    int componentType = 0;
    bool normalized = false;
  };

  // Replaces the error text instead of adding to it, and returns false so that a reader can return
  // the call itself.
  bool Fail(int index, const char* what) {
    mError = "accessor " + std::to_string(index) + ": bad " + what;
    return false;
  }

  // Follows accessor, buffer view and buffer, checking each index before it is used, and gives the
  // place of the first element. The readers then run over `count` elements without further range
  // tests.
  Span Locate(int index, int width, std::size_t maxCount) {
    Span span;
    if (index < 0 || static_cast<std::size_t>(index) >= mModel.accessors.size()) {
      Fail(index, "index");
      return span;
    }
    const tinygltf::Accessor& accessor = mModel.accessors[static_cast<std::size_t>(index)];
    // A sparse accessor keeps replacement values in separate arrays; reading its base data alone
    // would give wrong numbers without any error.
    if (accessor.sparse.isSparse) {
      Fail(index, "layout (sparse accessors are not read)");
      return span;
    }
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != width) {
      Fail(index, "element type");
      return span;
    }
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    if (componentSize <= 0) {
      Fail(index, "component type");
      return span;
    }
    // An empty accessor is an error too, so a read that succeeded has at least one element.
    // LoadGltf relies on this when it takes the last key time with back().
    if (accessor.count == 0 || accessor.count > maxCount) {
      Fail(index, "count");
      return span;
    }
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= mModel.bufferViews.size()) {
      Fail(index, "buffer view");
      return span;
    }
    const tinygltf::BufferView& view = mModel.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= mModel.buffers.size()) {
      Fail(index, "buffer");
      return span;
    }
    const std::vector<unsigned char>& buffer = mModel.buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::size_t elementSize = static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(width);
    // A stride of 0 in the view means that the elements are packed without gaps.
    const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
    // The length is compared with what is left after the offset, because offset plus length could
    // wrap around. The order of the tests matters: each subtraction comes after the test that
    // keeps it from going below zero.
    if (stride < elementSize || view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset ||
        accessor.byteOffset > view.byteLength) {
      Fail(index, "range");
      return span;
    }
    const std::size_t available = view.byteLength - accessor.byteOffset;
    // The last element needs only its own bytes, not a full stride. With 100 bytes available,
    // elements of 12 and a stride of 32, (100 - 12) / 32 is 2, so up to 3 elements fit, the last
    // at bytes 64 to 75. The min keeps the subtraction from wrapping when less than one element is
    // available, which the second test then refuses.
    if ((accessor.count - 1) > (available - std::min(available, elementSize)) / stride || available < elementSize) {
      Fail(index, "range");
      return span;
    }
    span.data = buffer.data() + view.byteOffset + accessor.byteOffset;
    span.count = accessor.count;
    span.stride = stride;
    span.componentType = accessor.componentType;
    span.normalized = accessor.normalized;
    return span;
  }

  const tinygltf::Model& mModel;
  std::string& mError;
};

// ---- node transforms ----

JointPose NodePose(const tinygltf::Node& node) {
  // A node gives either a whole matrix or separate parts. Parts that are absent have empty vectors
  // in the reader's node and keep the values JointPose starts with.
  JointPose pose;
  if (node.matrix.size() == 16) {
    // Column-major; split into translation, rotation and scale (no shear expected).
    Vec3 c0{float(node.matrix[0]), float(node.matrix[1]), float(node.matrix[2])};
    Vec3 c1{float(node.matrix[4]), float(node.matrix[5]), float(node.matrix[6])};
    Vec3 c2{float(node.matrix[8]), float(node.matrix[9]), float(node.matrix[10])};
    pose.translation = {float(node.matrix[12]), float(node.matrix[13]), float(node.matrix[14])};
    // The lengths of the three columns are the scale; dividing them out leaves the columns of a
    // rotation.
    pose.scale = {c0.Length(), c1.Length(), c2.Length()};
    // A column of length zero is left alone, as dividing it would give NaN.
    if (pose.scale.x > 0) c0 = c0 / pose.scale.x;
    if (pose.scale.y > 0) c1 = c1 / pose.scale.y;
    if (pose.scale.z > 0) c2 = c2 / pose.scale.z;
    const Mat3 r = Mat3::FromColumns(c0, c1, c2);
    // Turns the matrix into a quaternion. The branches pick a component that is surely not small,
    // read it from the diagonal and divide the others by it. The identity has a trace of 3, so s
    // is 4, w is 1 and x, y, z are 0.
    const float trace = r(0, 0) + r(1, 1) + r(2, 2);
    Quaternion q;
    if (trace > 0.0f) {
      const float s = std::sqrt(trace + 1.0f) * 2.0f;
      q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25f * s};
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
      const float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
      q = {0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    } else if (r(1, 1) > r(2, 2)) {
      const float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
      q = {(r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    } else {
      const float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
      q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s, (r(1, 0) - r(0, 1)) / s};
    }
    // Takes out the rounding left by the square root and the divisions.
    pose.rotation = q.Normalized();
    return pose;
  }
  if (node.translation.size() == 3)
    pose.translation = {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
  if (node.rotation.size() == 4)
    pose.rotation = Quaternion{float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
                               float(node.rotation[3])}.Normalized();
  if (node.scale.size() == 3) pose.scale = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
  return pose;
}

// Finite numbers in the file can still overflow when narrowed to float or multiplied along the
// node chain, so LoadGltf tests the finished product.
bool IsFinite(const Mat4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// The numbers are listed row by row: the file's point (1, 2, 3) becomes (3, 1, 2). This is a pure
// turn without mirroring, so triangles keep their winding.
Mat4 GltfToGameAxes() {
  // game x = file z (front), game y = file x (the model's left), game z = file y (up).
  return Mat4{{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
}

Model::Model() = default;
Model::~Model() { ReleaseGpu(); }

// The first clip wins when names repeat, and the match is exact. The pointer leads into
// mAnimations, so a later successful LoadGltf makes it invalid.
const AnimationClip* Model::FindAnimation(const std::string& name) const {
  for (const AnimationClip& clip : mAnimations)
    if (clip.name == name) return &clip;
  return nullptr;
}

// Meshes hold triangle lists, hence three indices to a triangle; submeshes need no separate count
// because they are ranges of the same indices.
int Model::GetTriangleCount() const {
  std::size_t count = 0;
  for (const MeshData& mesh : mMeshes) count += mesh.indices.size() / 3;
  return static_cast<int>(count);
}

// Joins the boxes of all meshes that have vertices. For a skinned mesh only the local copy `box`
// is posed and widened; mesh.bounds keeps what ComputeBounds gave it.
void Model::UpdateBounds() {
  bool first = true;
  for (MeshData& mesh : mMeshes) {
    mesh.ComputeBounds();
    // An empty mesh has no place of its own, and its box must not stretch that of the model.
    if (mesh.vertices.empty()) continue;
    BoundingBox box = mesh.bounds;
    if (mesh.skinned && !mSkeleton.joints.empty()) {
      // The bind pose: every vertex through its joints' rest matrices.
      std::vector<JointPose> pose;
      std::vector<Mat4> skin;
      mSkeleton.GetRestPose(pose);
      mSkeleton.ComputeSkinningMatrices(pose, skin);
      bool any = false;
      for (const Vertex& v : mesh.vertices) {
        Vec3 p;
        float total = 0.0f;
        for (int i = 0; i < 4; ++i) {
          // Unused influences are passed over, and so is a joint number beyond the skeleton, which
          // would read past the matrices.
          if (v.weights[i] <= 0.0f || v.joints[i] >= skin.size()) continue;
          p += skin[v.joints[i]].TransformPoint(v.position) * v.weights[i];
          total += v.weights[i];
        }
        // A vertex without any usable influence would otherwise stay at the origin; it gets the
        // skeleton's root transform alone.
        if (total <= 0.0f) p = mSkeleton.root.TransformPoint(v.position);
        // The first posed point replaces the box taken from mesh.bounds. Growing that box instead
        // would mix positions from before and after skinning.
        if (!any) {
          box.min = box.max = p;
          any = true;
        }
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
      }
      // Limbs swing beyond the bind pose; a quarter of the size on every side covers the clips.
      const Vec3 margin = (box.max - box.min) * kSkinnedBoundsMargin;
      // The margin is fixed before either corner moves, so both sides get the same amount. A box 2
      // units high with a margin of a quarter grows by 0.5 at each end to 3.
      box.min -= margin;
      box.max += margin;
    }
    if (first) {
      mBounds = box;
      first = false;
    } else {
      mBounds.min = {std::min(mBounds.min.x, box.min.x), std::min(mBounds.min.y, box.min.y), std::min(mBounds.min.z, box.min.z)};
      mBounds.max = {std::max(mBounds.max.x, box.max.x), std::max(mBounds.max.y, box.max.y), std::max(mBounds.max.z, box.max.z)};
    }
  }
  // Without any vertices the model gets the default box rather than one left from an earlier load.
  if (first) mBounds = BoundingBox{};
}

// On failure it returns false with `error` set and leaves the model's members as they were. The
// order of the steps matters: the skin needs the parents and world matrices, and meshes and clips
// need the joint tables that the skin step fills.
bool Model::LoadGltf(const std::uint8_t* data, std::size_t size, const std::string& name, std::string& error) {
  // 12 bytes is the length of the header that starts a glTF binary.
  if (!data || size < 12 || size > kMaxEngineFileSize) {
    error = "not a glTF binary";
    return false;
  }
  tinygltf::TinyGLTF reader;
  // Both hooks must be in place before the load call, which uses them while it parses.
  reader.SetFsCallbacks(tinygltf::FsCallbacks{NoFile, SameName, NoRead, NoWrite, nullptr});
  reader.SetImageLoader(DecodeImage, nullptr);
  tinygltf::Model file;
  std::string err, warn;
  if (!reader.LoadBinaryFromMemory(&file, &err, &warn, data, static_cast<unsigned int>(size))) {
    // The reader ends its messages with a newline, which is taken off below so that the text fits
    // into one report line.
    error = err.empty() ? "not a glTF binary" : err;
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
  }

  std::vector<MeshData> meshes;
  std::vector<Material> materials;
  Skeleton skeleton;
  std::vector<AnimationClip> animations;
  AccessorReader accessors(file, error);
  const Mat4 axes = GltfToGameAxes();

  // Materials.
  for (const tinygltf::Material& source : file.materials) {
    Material material;
    material.name = source.name;
    const auto& pbr = source.pbrMetallicRoughness;
    for (std::size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
      material.baseColor[i] = std::clamp(static_cast<float>(pbr.baseColorFactor[i]), 0.0f, 1.0f);
    const float roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
    // Gloss is the reverse of roughness: a roughness of 0.3 gives a gloss of 0.7.
    material.gloss = 1.0f - roughness;
    // Smooth and metallic surfaces shine more. A roughness of 0.5 gives 0.04 + 0.5 * 0.5 * 0.5 =
    // 0.165 without metal and 0.29 with full metal; a fully rough surface stays at 0.04.
    material.specular = 0.04f + 0.5f * (1.0f - roughness) * (0.5f + 0.5f * std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f));
    material.doubleSided = source.doubleSided;
    // A missing or bad texture reference is no error: the material goes without a picture and its
    // base colour remains.
    const int texture = pbr.baseColorTexture.index;
    if (texture >= 0 && static_cast<std::size_t>(texture) < file.textures.size()) {
      const int imageIndex = file.textures[static_cast<std::size_t>(texture)].source;
      if (imageIndex >= 0 && static_cast<std::size_t>(imageIndex) < file.images.size()) {
        const tinygltf::Image& image = file.images[static_cast<std::size_t>(imageIndex)];
        // The byte count must match exactly, since the copy below takes its length from the source
        // and its room from width and height.
        if (image.width > 0 && image.height > 0 && image.component == 4 && image.bits == 8 &&
            image.image.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
          auto picture = std::make_shared<Image>(image.width, image.height);
          std::memcpy(picture->GetPixels(), image.image.data(), image.image.size());
          material.baseColorImage = std::move(picture);
        }
      }
    }
    // One material is added for each in the file, in the same order, so that the material numbers
    // of the primitives need no translation.
    materials.push_back(std::move(material));
  }

  // The node tree of the scene: parents and model-space matrices.
  const std::size_t nodeCount = file.nodes.size();
  // -1 marks a node without a parent. The loop refuses a child that already has one, so there is a
  // single way up from each node.
  std::vector<int> parent(nodeCount, -1);
  for (std::size_t n = 0; n < nodeCount; ++n) {
    for (int child : file.nodes[n].children) {
      if (child < 0 || static_cast<std::size_t>(child) >= nodeCount || parent[static_cast<std::size_t>(child)] != -1 ||
          static_cast<std::size_t>(child) == n) {
        error = "broken node tree";
        return false;
      }
      parent[static_cast<std::size_t>(child)] = static_cast<int>(n);
    }
  }
  std::vector<Mat4> world(nodeCount);
  for (std::size_t n = 0; n < nodeCount; ++n) {
    // Starts with the node's own transform and multiplies each ancestor's on the left, so that the
    // child's is applied first.
    Mat4 m = NodePose(file.nodes[n]).ToMatrix();
    int depth = 0;
    for (int p = parent[n]; p >= 0; p = parent[static_cast<std::size_t>(p)]) {
      // 64 ancestors pass and the 65th fails. Two nodes that are each other's child have one
      // parent each and get through the test above; this count stops them.
      if (++depth > kMaxNodeDepth) {
        error = "node tree too deep or cyclic";
        return false;
      }
      m = NodePose(file.nodes[static_cast<std::size_t>(p)]).ToMatrix() * m;
    }
    if (!IsFinite(m)) {
      error = "node transform that is not finite";
      return false;
    }
    // The change of axes comes last and once per node, so world matrices lead straight from a
    // node's space to game space.
    world[n] = axes * m;
  }

  // The first skin that a mesh node uses becomes the skeleton.
  std::vector<int> skinJointOf;  // the file's joint slot -> our joint index
  // Only one skeleton is kept. Mesh nodes that use another skin are treated as unskinned further
  // down.
  int skinIndex = -1;
  for (const tinygltf::Node& node : file.nodes)
    if (node.mesh >= 0 && node.skin >= 0 && static_cast<std::size_t>(node.skin) < file.skins.size()) {
      skinIndex = node.skin;
      break;
    }
  // Node number to joint number, -1 for a node that is not a joint. While the joints are being
  // ordered, -1 also means not placed yet; later the clips use it to find their joints.
  std::vector<int> jointOfNode(nodeCount, -1);
  if (skinIndex >= 0) {
    const tinygltf::Skin& skin = file.skins[static_cast<std::size_t>(skinIndex)];
    if (skin.joints.empty() || skin.joints.size() > kMaxJoints) {
      error = "skin with a bad joint count";
      return false;
    }
    std::vector<char> isJoint(nodeCount, 0);
    for (int node : skin.joints) {
      // A node listed twice is refused, as jointOfNode has room for one joint number per node.
      if (node < 0 || static_cast<std::size_t>(node) >= nodeCount || isJoint[static_cast<std::size_t>(node)]) {
        error = "skin with a bad joint";
        return false;
      }
      isJoint[static_cast<std::size_t>(node)] = 1;
    }
    // Finds the nearest ancestor that is a joint, stepping over plain nodes in between. The walk
    // ends because the depth check above has already ruled out cycles.
    auto jointParent = [&](int node) {
      for (int p = parent[static_cast<std::size_t>(node)]; p >= 0; p = parent[static_cast<std::size_t>(p)])
        if (isJoint[static_cast<std::size_t>(p)]) return p;
      return -1;
    };
    // Parents before children: repeatedly take the joints whose joint parent is placed.
    std::vector<Mat4> inverseBind(skin.joints.size());
    if (skin.inverseBindMatrices >= 0) {
      std::vector<float> numbers;
      if (!accessors.ReadFloats(skin.inverseBindMatrices, 16, numbers, kMaxJoints)) return false;
      // A mismatch would make the loop below read past the numbers or leave joints without their
      // matrix.
      if (numbers.size() != skin.joints.size() * 16) {
        error = "inverse bind matrices do not match the joints";
        return false;
      }
      // The file stores columns and Mat4 rows, so this transposes: the translation in numbers 12
      // to 14 ends up in m[3], m[7] and m[11].
      for (std::size_t j = 0; j < skin.joints.size(); ++j)
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) inverseBind[j].m[r * 4 + c] = numbers[j * 16 + static_cast<std::size_t>(c) * 4 + static_cast<std::size_t>(r)];
    }
    skinJointOf.assign(skin.joints.size(), -1);
    // If the skin lists a child in slot 0 and its parent in slot 1, the first pass skips the child
    // and places the parent as joint 0, and the second places the child as joint 1. skinJointOf is
    // then {1, 0}, which is why vertex joints must be translated through it.
    while (skeleton.joints.size() < skin.joints.size()) {
      bool progress = false;
      for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        if (skinJointOf[j] >= 0) continue;
        const int node = skin.joints[j];
        const int p = jointParent(node);
        // The parent has no number yet, so this joint waits for a later pass.
        if (p >= 0 && jointOfNode[static_cast<std::size_t>(p)] < 0) continue;
        Joint joint;
        joint.name = file.nodes[static_cast<std::size_t>(node)].name;
        joint.parent = p >= 0 ? jointOfNode[static_cast<std::size_t>(p)] : -1;
        joint.rest = NodePose(file.nodes[static_cast<std::size_t>(node)]);
        joint.inverseBind = inverseBind[j];
        // The size before the push is the new joint's index, so both tables must be filled before
        // push_back.
        jointOfNode[static_cast<std::size_t>(node)] = static_cast<int>(skeleton.joints.size());
        skinJointOf[j] = static_cast<int>(skeleton.joints.size());
        skeleton.joints.push_back(std::move(joint));
        progress = true;
      }
      // A pass that places nothing would repeat forever.
      if (!progress) {
        error = "skin joints do not form a tree";
        return false;
      }
    }
    // What lies above the top joints (and the change of axes) is the skeleton's root.
    const int top = skin.joints[0];
    // Climbs from the first listed joint past its joint ancestors to the first plain node. The top
    // joint's own transform is left out because its rest pose already holds it. The world matrix
    // found here includes the change of axes; with no node above, the axes alone are the root.
    int above = parent[static_cast<std::size_t>(top)];
    while (above >= 0 && isJoint[static_cast<std::size_t>(above)]) above = parent[static_cast<std::size_t>(above)];
    skeleton.root = above >= 0 ? world[static_cast<std::size_t>(above)] : axes;
  }

  // Meshes, one per mesh node.
  for (std::size_t n = 0; n < nodeCount; ++n) {
    const tinygltf::Node& node = file.nodes[n];
    if (node.mesh < 0) continue;
    if (static_cast<std::size_t>(node.mesh) >= file.meshes.size()) {
      error = "node with a bad mesh";
      return false;
    }
    // Skinned vertices stay in the space the inverse bind matrices expect; the others are moved by
    // the node's world matrix below.
    const bool skinned = skinIndex >= 0 && node.skin == skinIndex;
    const Mat4& transform = world[n];
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the x part of a normal before it is normalised.
    const Mat3 normalMatrix = Inverse(transform).Rotation().Transposed();
    MeshData mesh;
    mesh.skinned = skinned;
    for (const tinygltf::Primitive& primitive : file.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      // Points, lines, strips and fans are passed over without an error.
      if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) continue;
      const auto position = primitive.attributes.find("POSITION");
      if (position == primitive.attributes.end()) {
        error = "primitive without positions";
        return false;
      }
      std::vector<float> positions, normals, uvs, weights;
      std::vector<std::uint32_t> joints, indices;
      if (!accessors.ReadFloats(position->second, 3, positions, kMaxVertices)) return false;
      // The number of positions sets the length that every other attribute of the primitive must
      // match.
      const std::size_t count = positions.size() / 3;
      // An absent attribute counts as success and leaves `out` empty, which the vertex loop tests
      // for; one that is present must have an element for each position.
      auto optional = [&](const char* attribute, int width, std::vector<float>& out) {
        const auto it = primitive.attributes.find(attribute);
        if (it == primitive.attributes.end()) return true;
        if (!accessors.ReadFloats(it->second, width, out, kMaxVertices)) return false;
        if (out.size() != count * static_cast<std::size_t>(width)) {
          error = std::string(attribute) + " does not match the positions";
          return false;
        }
        return true;
      };
      if (!optional("NORMAL", 3, normals) || !optional("TEXCOORD_0", 2, uvs)) return false;
      if (skinned) {
        const auto j = primitive.attributes.find("JOINTS_0");
        if (j != primitive.attributes.end()) {
          if (!accessors.ReadUints(j->second, 4, joints, kMaxVertices)) return false;
          if (!optional("WEIGHTS_0", 4, weights)) return false;
          // Catches joints that come without weights too: optional returns true for a missing
          // attribute, but the empty array fails the length test.
          if (joints.size() != count * 4 || weights.size() != count * 4) {
            error = "joints and weights do not match the positions";
            return false;
          }
        }
      }
      if (primitive.indices >= 0) {
        if (!accessors.ReadUints(primitive.indices, 1, indices, kMaxIndices)) return false;
      } else {
        // Without indices the vertices are taken in order, so the rest of the code handles only
        // indexed triangles.
        indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
      }
      if (mesh.vertices.size() + count > kMaxVertices || mesh.indices.size() + indices.size() > kMaxIndices) {
        error = "mesh too large";
        return false;
      }
      // A primitive numbers its vertices from 0, while the mesh joins all its primitives in one
      // array. With 100 vertices already there, index 5 becomes 105.
      const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
      for (std::size_t i = 0; i < count; ++i) {
        Vertex v;
        v.position = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
        if (!normals.empty()) v.normal = {normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]};
        if (!uvs.empty()) v.texCoord = {uvs[i * 2], uvs[i * 2 + 1]};
        if (skinned && !joints.empty()) {
          for (int k = 0; k < 4; ++k) {
            const std::uint32_t slot = joints[i * 4 + static_cast<std::size_t>(k)];
            v.weights[k] = weights[i * 4 + static_cast<std::size_t>(k)];
            // A slot beyond the skin matters only when it carries weight; with zero weight it is
            // replaced by joint 0 below, so the stored index still exists.
            if (v.weights[k] > 0.0f && slot >= skinJointOf.size()) {
              error = "vertex joint beyond the skin";
              return false;
            }
            // The skeleton has at most kMaxJoints joints, so the number fits into 16 bits.
            v.joints[k] = static_cast<std::uint16_t>(slot < skinJointOf.size() ? skinJointOf[slot] : 0);
          }
        } else {
          // Unskinned meshes are baked into model space.
          v.position = transform.TransformPoint(v.position);
          v.normal = (normalMatrix * v.normal).Normalized();
        }
        mesh.vertices.push_back(v);
      }
      for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
          // Compared with this primitive's own count, since the base is not added yet. One or two
          // indices left over at the end are not looked at, nor are they copied later.
          if (indices[i + static_cast<std::size_t>(k)] >= count) {
            error = "index beyond the vertices";
            return false;
          }
        }
      }
      // Morph targets: the offsets of this primitive's vertices, turned like the vertices.
      if (!primitive.targets.empty()) {
        if (primitive.targets.size() > kMaxMorphTargets) {
          error = "too many morph targets";
          return false;
        }
        // Only while the mesh has no vertices may a primitive set the number of targets; after
        // that each primitive with targets must bring the same number.
        if (mesh.morphTargets.empty() && base == 0) mesh.morphTargets.resize(primitive.targets.size());
        if (mesh.morphTargets.size() != primitive.targets.size()) {
          error = "primitives with different morph targets";
          return false;
        }
        // Offsets are differences between positions, so the node's translation must not be added
        // to them. For skinned meshes they stay unturned, like the vertices.
        const Mat3 turn = skinned ? Mat3::Identity() : transform.Rotation();
        for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
          MorphTarget& target = mesh.morphTargets[t];
          std::vector<float> offsets, normalOffsets;
          const auto positionsAt = primitive.targets[t].find("POSITION");
          if (positionsAt != primitive.targets[t].end() && !accessors.ReadFloats(positionsAt->second, 3, offsets, kMaxVertices)) return false;
          const auto normalsAt = primitive.targets[t].find("NORMAL");
          if (normalsAt != primitive.targets[t].end() && !accessors.ReadFloats(normalsAt->second, 3, normalOffsets, kMaxVertices))
            return false;
          if ((!offsets.empty() && offsets.size() != count * 3) || (!normalOffsets.empty() && normalOffsets.size() != count * 3)) {
            error = "morph target does not match the positions";
            return false;
          }
          // Target arrays run parallel to the mesh's vertices. Where this primitive has no
          // offsets, the grown part simply keeps its initial values.
          target.positions.resize(base + count);
          // Normal offsets are optional per primitive. Once one has brought them the array exists,
          // is filled up for the vertices before it, and must grow with every later primitive.
          if (!normalOffsets.empty() || !target.normals.empty()) target.normals.resize(base + count);
          for (std::size_t i = 0; i < count; ++i) {
            if (!offsets.empty())
              target.positions[base + i] = turn * Vec3{offsets[i * 3], offsets[i * 3 + 1], offsets[i * 3 + 2]};
            if (!normalOffsets.empty())
              target.normals[base + i] = turn * Vec3{normalOffsets[i * 3], normalOffsets[i * 3 + 1], normalOffsets[i * 3 + 2]};
          }
        }
      } else if (!mesh.morphTargets.empty()) {
        // A primitive without targets still lengthens the arrays, or the offsets of the next one
        // would land on the wrong vertices.
        for (MorphTarget& target : mesh.morphTargets) {
          target.positions.resize(base + count);
          if (!target.normals.empty()) target.normals.resize(base + count);
        }
      }
      SubMesh sub;
      sub.firstIndex = static_cast<int>(mesh.indices.size());
      // Rounded down to whole triangles: 8 indices give 6.
      sub.indexCount = static_cast<int>(indices.size() / 3 * 3);
      // A bad material number becomes -1 instead of failing the load.
      sub.material = primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < materials.size()
                         ? primitive.material
                         : -1;
      for (int i = 0; i < sub.indexCount; ++i) mesh.indices.push_back(base + indices[static_cast<std::size_t>(i)]);
      mesh.subMeshes.push_back(sub);
    }
    // Nodes whose mesh gave no vertices are dropped, so positions in mMeshes need not match the
    // file's mesh or node numbers.
    if (!mesh.vertices.empty()) meshes.push_back(std::move(mesh));
  }

  // Animation clips over the skeleton's joints.
  for (const tinygltf::Animation& source : file.animations) {
    AnimationClip clip;
    clip.name = source.name;
    for (const tinygltf::AnimationChannel& channel : source.channels) {
      if (channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= nodeCount) continue;
      if (channel.target_path == "weights") {
        // Morph weights of a mesh node: one value per morph target and key.
        const tinygltf::Node& target = file.nodes[static_cast<std::size_t>(channel.target_node)];
        if (target.mesh < 0 || static_cast<std::size_t>(target.mesh) >= file.meshes.size() ||
            file.meshes[static_cast<std::size_t>(target.mesh)].primitives.empty())
          continue;
        const std::size_t targets = file.meshes[static_cast<std::size_t>(target.mesh)].primitives[0].targets.size();
        // A clip holds one set of morph weights. The first channel that has them wins, and later
        // ones are skipped.
        if (targets == 0 || targets > kMaxMorphTargets || clip.HasWeights()) continue;
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= source.samplers.size()) {
          error = "animation channel without a sampler";
          return false;
        }
        const tinygltf::AnimationSampler& sampler = source.samplers[static_cast<std::size_t>(channel.sampler)];
        std::vector<float> times, values;
        if (!accessors.ReadFloats(sampler.input, 1, times, kMaxKeys)) return false;
        if (!accessors.ReadFloats(sampler.output, 1, values, kMaxKeys * kMaxMorphTargets)) return false;
        // The values lie key by key: 3 keys with 2 targets make 6 numbers. Equal neighbouring
        // times are accepted, falling ones are not.
        if (times.empty() || values.size() != times.size() * targets || !std::is_sorted(times.begin(), times.end())) {
          error = "morph weights do not match the times";
          return false;
        }
        clip.weightCount = static_cast<int>(targets);
        clip.weightTimes = std::move(times);
        clip.weightValues = std::move(values);
        // Reads the clip's array, because `times` has just been moved from.
        clip.duration = std::max(clip.duration, clip.weightTimes.back());
        continue;
      }
      const int joint = jointOfNode[static_cast<std::size_t>(channel.target_node)];
      if (joint < 0) continue;  // only joints move
      if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= source.samplers.size()) {
        error = "animation channel without a sampler";
        return false;
      }
      const tinygltf::AnimationSampler& sampler = source.samplers[static_cast<std::size_t>(channel.sampler)];
      AnimationChannel out;
      out.joint = joint;
      // Numbers per key: three for translation and scale, four for a rotation quaternion.
      int width = 3;
      if (channel.target_path == "translation") {
        out.path = AnimationChannel::Path::Translation;
      } else if (channel.target_path == "rotation") {
        out.path = AnimationChannel::Path::Rotation;
        width = 4;
      } else if (channel.target_path == "scale") {
        out.path = AnimationChannel::Path::Scale;
      } else {
        continue;
      }
      if (!accessors.ReadFloats(sampler.input, 1, out.times, kMaxKeys)) return false;
      // The cap is three times that of the times, because a cubic spline stores three elements for
      // each key.
      if (!accessors.ReadFloats(sampler.output, width, out.values, kMaxKeys * 3)) return false;
      for (std::size_t i = 1; i < out.times.size(); ++i)
        if (out.times[i] < out.times[i - 1]) {
          error = "animation times out of order";
          return false;
        }
      const std::size_t keys = out.times.size();
      if (sampler.interpolation == "CUBICSPLINE") {
        // In-tangent, value, out-tangent per key: the values alone give a linear curve.
        if (out.values.size() != keys * 3 * static_cast<std::size_t>(width)) {
          error = "animation values do not match the times";
          return false;
        }
        // With 2 keys of width 3 there are 18 numbers, and the value of key 1 starts at (1 * 3 +
        // 1) * 3 = 12, after its in-tangent at 9.
        std::vector<float> values(keys * static_cast<std::size_t>(width));
        for (std::size_t k = 0; k < keys; ++k)
          for (int c = 0; c < width; ++c)
            values[k * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                out.values[(k * 3 + 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)];
        out.values = std::move(values);
      } else if (out.values.size() != keys * static_cast<std::size_t>(width)) {
        error = "animation values do not match the times";
        return false;
      }
      // Cubic curves end up as Linear here, which fits the values picked out above.
      out.interpolation = sampler.interpolation == "STEP" ? AnimationChannel::Interpolation::Step
                                                          : AnimationChannel::Interpolation::Linear;
      // The longest channel sets the clip's length; the last time is the largest because the order
      // was checked.
      clip.duration = std::max(clip.duration, out.times.back());
      clip.channels.push_back(std::move(out));
    }
    // A clip that moves nothing this model has is left out, so FindAnimation gives null for its
    // name.
    if (!clip.channels.empty() || clip.HasWeights()) animations.push_back(std::move(clip));
  }

  // No check follows from here on. The old GPU copies go first: they are found by mesh and
  // material number and would otherwise be handed out for the new data.
  ReleaseGpu();
  mName = name;
  mMeshes = std::move(meshes);
  mMaterials = std::move(materials);
  mSkeleton = std::move(skeleton);
  mAnimations = std::move(animations);
  mBuffers.clear();
  mTextures.clear();
  // Must come after the moves, as it reads the new meshes and skeleton.
  UpdateBounds();
  return true;
}

// Uploads a mesh at the first request. The pointer belongs to the model and holds until
// ReleaseGpu, a reload or the model's end; null means a bad number, no device or a failed upload.
const MeshBuffer* Model::GetMeshBuffer(int mesh) {
  if (mesh < 0 || static_cast<std::size_t>(mesh) >= mMeshes.size() || !RenderDevice::IsAvailable()) return nullptr;
  if (mBuffers.size() != mMeshes.size()) mBuffers.resize(mMeshes.size());
  auto& buffer = mBuffers[static_cast<std::size_t>(mesh)];
  // A buffer whose creation failed stays in its slot, so the warning comes once and the upload is
  // not tried again until ReleaseGpu empties the slots.
  if (!buffer) {
    buffer = std::make_unique<MeshBuffer>();
    if (!buffer->Create(mMeshes[static_cast<std::size_t>(mesh)], BufferUsage::Static))
      Report(kReportWarning, "model %s: mesh %d cannot be uploaded", mName.c_str(), mesh);
  }
  return buffer->IsCreated() ? buffer.get() : nullptr;
}

// Works like GetMeshBuffer, by material number, and also gives null for a material without a
// picture.
const Texture* Model::GetBaseColorTexture(int material) {
  if (material < 0 || static_cast<std::size_t>(material) >= mMaterials.size() || !RenderDevice::IsAvailable())
    return nullptr;
  const Material& m = mMaterials[static_cast<std::size_t>(material)];
  if (!m.baseColorImage) return nullptr;
  if (mTextures.size() != mMaterials.size()) mTextures.resize(mMaterials.size());
  auto& texture = mTextures[static_cast<std::size_t>(material)];
  if (!texture) {
    texture = std::make_unique<Texture>(mName + ":" + m.name);
    texture->CreateFromImage(*m.baseColorImage, true);  // colours: sampled as linear light
  }
  // A texture without a handle counts as failed; it keeps its slot, so later calls do not create
  // it again.
  return texture->GetHandle() ? texture.get() : nullptr;
}

// Drops only the device copies. The meshes and pictures in memory remain, so the next request
// uploads them again, but pointers given out earlier are dead.
void Model::ReleaseGpu() {
  mBuffers.clear();
  mTextures.clear();
}

namespace {
// A static inside the function is built at the first call, so a loader can be set even while other
// globals are still being constructed.
std::function<std::shared_ptr<Model>(const std::string&)>& SequenceSetLoader() {
  static std::function<std::shared_ptr<Model>(const std::string&)> loader;
  return loader;
}
}  // namespace

// An installed loader replaces LoadModel entirely: a null result from it is returned as it is,
// without a second try.
std::shared_ptr<Model> LoadSequenceSet(const std::string& name) {
  if (SequenceSetLoader()) return SequenceSetLoader()(name);
  return LoadModel(name);
}

// Passing an empty function brings LoadModel back.
void SetSequenceSetLoader(std::function<std::shared_ptr<Model>(const std::string&)> loader) {
  SequenceSetLoader() = std::move(loader);
}

float Material::EffectiveSpecular() const { return std::clamp(specular * specMultiplier, 0.0f, 1.0f); }

float Material::EffectiveGloss() const {
  // The lighting raises the highlight to the power 2^(1 + 9 gloss).
  if (specExponent <= 0.0f) return gloss;
  // Solves that formula for gloss: an exponent of 32 gives (5 - 1) / 9, about 0.44. Exponents up
  // to 2 give 0, and from 1024 on the result is 1.
  return std::clamp((std::log2(std::max(specExponent, 2.0f)) - 1.0f) / 9.0f, 0.0f, 1.0f);
}

float Material::EffectiveAlphaThreshold() const {
  // 0.5 is used when the material is not alpha tested or its threshold is negative; a threshold of
  // exactly 0 is kept.
  return transparencyMode == kAlphaTest && alphaThreshold >= 0.0f ? alphaThreshold : 0.5f;
}

namespace {

// The loaded models by the name they were asked for, while anything holds them.
std::map<std::string, std::weak_ptr<Model>>& ModelCache() {
  static std::map<std::string, std::weak_ptr<Model>> cache;
  return cache;
}

}  // namespace

// Takes a strong reference to each cached model that is still alive. While this object exists
// those models cannot expire, so LoadModel finds them without reading their files again.
ModelKeep::ModelKeep() {
  for (const auto& [name, entry] : ModelCache())
    if (std::shared_ptr<Model> model = entry.lock()) mKept.push_back(std::move(model));
}

// Letting go of the references frees those models that nothing else holds.
ModelKeep::~ModelKeep() = default;

// Returns the model already in use under this name, or loads it anew. The cache alone keeps
// nothing alive, so a model whose last holder has gone is read from its file again.
std::shared_ptr<Model> LoadModel(const std::string& name) {
  std::map<std::string, std::weak_ptr<Model>>& cache = ModelCache();
  if (auto it = cache.find(name); it != cache.end())
    if (auto held = it->second.lock()) return held;
  // The cache is keyed by the name as asked for, not by this file name, so two names that differ
  // only in extension are loaded separately.
  const std::string file = ReplaceExtension(name, ".glb");
  std::vector<std::uint8_t> bytes;
  std::string error;
  auto model = std::make_shared<Model>();
  // The bytes are parsed only if the read succeeded; either step leaves its reason in the same
  // string.
  if (!ReadEngineFile(file, bytes, error) || !model->LoadGltf(bytes.data(), bytes.size(), name, error)) {
    Report(kReportWarning, "cannot load model %s: %s", name.c_str(), error.c_str());
    // Failures are not remembered: the next request for the name reads the file and reports again.
    return nullptr;
  }
  // Sweeps out the names of models that are gone, so the map does not grow with every name ever
  // loaded. erase gives the next position, because the erased iterator can no longer be advanced.
  for (auto at = cache.begin(); at != cache.end();) at = at->second.expired() ? cache.erase(at) : std::next(at);
  cache[name] = model;
  return model;
}

}  // namespace eng
