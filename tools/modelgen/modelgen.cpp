// modelgen OUTDIR STAMP: writes the test scene's models as glTF 2.0 binaries into OUTDIR:
//   ground.glb  a 4000 x 4000 plane with a tiled checker texture
//   box.glb     a 100-unit cube standing on its base (terracotta)
//   block.glb   a 60 x 60 x 180 block standing on its base (slate blue)
//   figure.glb  a skinned figure of 13 joints, 96 units tall, with a looping "walk" clip
//   animfigure.glb  the same figure with an "idle" (a slow, slight sway) and a "walk" clip
//   morphbox.glb    a 60-unit box with one morph target (its top rises and widens), a morph-weight
//                   clip "pulse" (one second, 0 to 1 and back) and a zero-length clip "open"
//                   (weight 1)
// modelgen --equipment OUTDIR STAMP: writes the hose's equipment models:
//   firehose_connector01.glb  the connector piece at a hydrant or vehicle coupling (brass, 24 long)
//   firehose_connector02.glb  the coupling between two hose lengths (brass, 12 long)
//   and the equipment persons carry in their hands (fireextinguisher.glb ... barriertape_01.glb,
//   defib.glb): coloured boxes with one morph target and the clip "default" ("closed" for the
//   medical case tvkcase.glb)
// modelgen --prototypes OUTDIR STAMP: writes the models of the bundled prototypes below OUTDIR
//   (the media folder's "Models"), the empty stand-in "Objects/Misc/empty.glb", the medals
//   "Objects/Misc/medal_gold.glb", "medal_silver.glb" and "medal_bronze.glb", the swaying tree
//   "Objects/Trees/tree02.glb" (a morph target and the looping clip "sway"), the melting ice
//   "Objects/Misc/iceblock01.glb" (a morph target and the clip "melt"), the felled tree's log
//   "Objects/Trees/log01.glb", the gas fountain "Objects/Misc/gasfountain01.glb", the magma
//   fountain "Objects/Misc/magmafountain01.glb" and its lava "Objects/Misc/lavafountain01.glb" (a
//   morph target and the clips "idle" and "fountain"), the shrub "Objects/Bushes/bush01.glb" and its flattened state
//   "destroyedbush.glb", the unit preview's
//   floor "Misc/plane.glb", and the persons:
//   the default clip set "Persons/adult_anim.glb" (the humanoid skeleton of
//   tools/modelgen/person_clips.h with every clip of its table), the humanoid bodies (civilians,
//   squad units, a gangster) with the same bones, and the paramedic pair with its stretcher and
//   its own clips ("Persons/Squad/paramedics01.glb", "..._injured.glb" with a patient), and the
//   vehicle families ("Vehicles/<folder>/<name>.glb" with "_wheel", "_door", "_slidingdoor").
//   The tow truck's loaded model "Vehicles/TEC/asf2.glb" (a wreck on its bed). The vehicles'
//   charred wreck "Objects/Wrecks/wreck01.glb".
// modelgen --vehicle-prototypes OUTDIR: writes the vehicle families' prototypes below OUTDIR (the
//   media folder's "Prototypes"), the source of media/Prototypes/Vehicles/{Civil,Police,...}.
// Models are authored in glTF axes (+y up, the front towards +z, the model's left towards +x)
// and game units. The bytes depend only on this program; STAMP is written last.
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/objects/generic_object_flags.h"
#include "tools/modelgen/person_clips.h"

namespace {

using nlohmann::json;

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

struct V3 {
  float x, y, z;
};

// Collects the binary chunk and the JSON of one file.
class GltfWriter {
 public:
  GltfWriter() {
    mDoc["asset"] = {{"version", "2.0"}, {"generator", "zun modelgen"}};
    for (const char* key : {"buffers", "bufferViews", "accessors", "meshes", "nodes", "materials", "scenes"})
      mDoc[key] = json::array();
  }

  int AddView(const void* data, std::size_t size, int target) {
    while (mBin.size() % 4) mBin.push_back(0);
    json view = {{"buffer", 0}, {"byteOffset", mBin.size()}, {"byteLength", size}};
    if (target) view["target"] = target;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mBin.insert(mBin.end(), bytes, bytes + size);
    mDoc["bufferViews"].push_back(view);
    return static_cast<int>(mDoc["bufferViews"].size() - 1);
  }

  int AddAccessor(const void* data, std::size_t count, int componentType, const char* type, std::size_t elementSize,
                  int target, bool withBounds = false, int components = 3) {
    const int view = AddView(data, count * elementSize, target);
    json accessor = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
    if (withBounds) {
      const auto* f = static_cast<const float*>(data);
      std::vector<float> lo(f, f + components), hi(f, f + components);
      for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c) {
          lo[c] = std::min(lo[c], f[i * components + c]);
          hi[c] = std::max(hi[c], f[i * components + c]);
        }
      accessor["min"] = lo;
      accessor["max"] = hi;
    }
    mDoc["accessors"].push_back(accessor);
    return static_cast<int>(mDoc["accessors"].size() - 1);
  }

  json& Doc() { return mDoc; }

  bool Write(const std::string& path) {
    while (mBin.size() % 4) mBin.push_back(0);
    // A model without data (the empty stand-in) has no buffer and no binary chunk: readers
    // refuse a buffer of length 0.
    const bool hasBin = !mBin.empty();
    if (hasBin) mDoc["buffers"] = json::array({json{{"byteLength", mBin.size()}}});
    std::string text = mDoc.dump();
    while (text.size() % 4) text.push_back(' ');
    const std::uint32_t total =
        static_cast<std::uint32_t>(12 + 8 + text.size() + (hasBin ? 8 + mBin.size() : 0));
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(0x46546C67u);  // "glTF"
    u32(2);
    u32(total);
    u32(static_cast<std::uint32_t>(text.size()));
    u32(0x4E4F534Au);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (hasBin) {
      u32(static_cast<std::uint32_t>(mBin.size()));
      u32(0x004E4942u);  // "BIN"
      out.insert(out.end(), mBin.begin(), mBin.end());
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
  }

 private:
  json mDoc;
  std::vector<std::uint8_t> mBin;
};

struct MeshBuilder {
  std::vector<float> positions, normals, uvs, weights;
  std::vector<std::uint16_t> joints;
  std::vector<std::uint32_t> indices;

  // A box from lo to hi; every vertex belongs fully to `joint`.
  void Box(V3 lo, V3 hi, int joint = 0, float uvScale = 0.01f) {
    struct Face {
      V3 n, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    const V3 c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const V3 h{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
    for (const Face& f : faces) {
      const auto base = static_cast<std::uint32_t>(positions.size() / 3);
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        const float px = c.x + h.x * (f.n.x + f.u.x * su[k] + f.v.x * sv[k]);
        const float py = c.y + h.y * (f.n.y + f.u.y * su[k] + f.v.y * sv[k]);
        const float pz = c.z + h.z * (f.n.z + f.u.z * su[k] + f.v.z * sv[k]);
        positions.insert(positions.end(), {px, py, pz});
        normals.insert(normals.end(), {f.n.x, f.n.y, f.n.z});
        const float du = std::fabs(f.u.x) * (hi.x - lo.x) + std::fabs(f.u.y) * (hi.y - lo.y) + std::fabs(f.u.z) * (hi.z - lo.z);
        const float dv = std::fabs(f.v.x) * (hi.x - lo.x) + std::fabs(f.v.y) * (hi.y - lo.y) + std::fabs(f.v.z) * (hi.z - lo.z);
        uvs.insert(uvs.end(), {(su[k] * 0.5f + 0.5f) * du * uvScale, (0.5f - sv[k] * 0.5f) * dv * uvScale});
        joints.insert(joints.end(), {static_cast<std::uint16_t>(joint), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }

  // A closed cylinder around the glTF z axis (the model's front) from z0 to z1.
  void Cylinder(float radius, float z0, float z1, int sides = 16) {
    const auto ring = [&](float z, bool cap, float nz) {
      const auto base = static_cast<std::uint32_t>(positions.size() / 3);
      for (int k = 0; k <= sides; ++k) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(sides);
        const float c = std::cos(a), s = std::sin(a);
        positions.insert(positions.end(), {radius * c, radius * s, z});
        if (cap) {
          normals.insert(normals.end(), {0.0f, 0.0f, nz});
        } else {
          normals.insert(normals.end(), {c, s, 0.0f});
        }
        uvs.insert(uvs.end(), {static_cast<float>(k) / static_cast<float>(sides), z * 0.05f});
        joints.insert(joints.end(), {0, 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      return base;
    };
    // The side: two rings joined.
    const std::uint32_t a = ring(z0, false, 0.0f), b = ring(z1, false, 0.0f);
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k)
      indices.insert(indices.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
    // The two caps as fans around their first vertex.
    const std::uint32_t back = ring(z0, true, -1.0f), front = ring(z1, true, 1.0f);
    for (std::uint32_t k = 1; k + 1 < static_cast<std::uint32_t>(sides); ++k) {
      indices.insert(indices.end(), {back, back + k + 1, back + k});
      indices.insert(indices.end(), {front, front + k, front + k + 1});
    }
  }

  // Writes the mesh's accessors and returns the primitive.
  json Primitive(GltfWriter& w, int material, bool skinned) const {
    const std::size_t count = positions.size() / 3;
    json attributes = {
        {"POSITION", w.AddAccessor(positions.data(), count, kFloat, "VEC3", 12, kArrayBuffer, true, 3)},
        {"NORMAL", w.AddAccessor(normals.data(), count, kFloat, "VEC3", 12, kArrayBuffer)},
        {"TEXCOORD_0", w.AddAccessor(uvs.data(), count, kFloat, "VEC2", 8, kArrayBuffer)}};
    if (skinned) {
      attributes["JOINTS_0"] = w.AddAccessor(joints.data(), count, kUnsignedShort, "VEC4", 8, kArrayBuffer);
      attributes["WEIGHTS_0"] = w.AddAccessor(weights.data(), count, kFloat, "VEC4", 16, kArrayBuffer);
    }
    const int index = w.AddAccessor(indices.data(), indices.size(), kUnsignedInt, "SCALAR", 4, kElementArrayBuffer);
    return json{{"attributes", attributes}, {"indices", index}, {"material", material}, {"mode", 4}};
  }
};

// A colour as it should look (sRGB, 0..1) as glTF's base colour factor, which is linear.
float Linear(float srgb) { return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f); }

// A material of the colour r, g, b as it should look (sRGB).
json Material(const char* name, float r, float g, float b, float roughness, int texture = -1) {
  json pbr = {{"baseColorFactor", {Linear(r), Linear(g), Linear(b), 1.0}}, {"metallicFactor", 0.0},
              {"roughnessFactor", roughness}};
  if (texture >= 0) pbr["baseColorTexture"] = {{"index", texture}};
  return json{{"name", name}, {"pbrMetallicRoughness", pbr}};
}

void AppendPng(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

bool WriteGround(const std::string& path) {
  GltfWriter w;
  // A 64 x 64 checker of two greys with darker seams: one tile is 100 units.
  const int size = 64;
  std::vector<std::uint8_t> pixels(size * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool dark = ((x / 32) + (y / 32)) % 2 == 1;
      std::uint8_t v = dark ? 176 : 214;
      if (x % 32 == 0 || y % 32 == 0) v = 150;
      std::uint8_t* p = &pixels[(y * size + x) * 4];
      p[0] = v;
      p[1] = v;
      p[2] = v;
      p[3] = 255;
    }
  std::vector<std::uint8_t> png;
  stbi_write_png_compression_level = 9;
  stbi_write_png_to_func(AppendPng, &png, size, size, 4, pixels.data(), size * 4);
  const int view = w.AddView(png.data(), png.size(), 0);
  w.Doc()["images"] = json::array({json{{"bufferView", view}, {"mimeType", "image/png"}}});
  w.Doc()["samplers"] = json::array({json{{"wrapS", 10497}, {"wrapT", 10497}}});
  w.Doc()["textures"] = json::array({json{{"source", 0}, {"sampler", 0}}});
  w.Doc()["materials"].push_back(Material("ground", 0.62f, 0.68f, 0.56f, 0.95f, 0));

  MeshBuilder mesh;
  // A grid keeps the plane's triangles small for the lights' falloff and the shadow cascades.
  const int cells = 8;
  const float half = 2000.0f;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = -half + 2 * half * i / cells, z = -half + 2 * half * j / cells;
      mesh.positions.insert(mesh.positions.end(), {x, 0.0f, z});
      mesh.normals.insert(mesh.normals.end(), {0.0f, 1.0f, 0.0f});
      mesh.uvs.insert(mesh.uvs.end(), {x / 200.0f, z / 200.0f});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const std::uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      // Counter-clockwise seen from above (+y).
      mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
  w.Doc()["meshes"].push_back({{"name", "ground"}, {"primitives", json::array({mesh.Primitive(w, 0, false)})}});
  w.Doc()["nodes"].push_back({{"name", "ground"}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

bool WriteBox(const std::string& path, const char* name, V3 size, float r, float g, float b) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material(name, r, g, b, 0.55f));
  MeshBuilder mesh;
  mesh.Box({-size.x / 2, 0, -size.z / 2}, {size.x / 2, size.y, size.z / 2});
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", json::array({mesh.Primitive(w, 0, false)})}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// A hose coupling: a brass body with a wider collar at each end, lying along the model's front.
bool WriteCoupling(const std::string& path, const char* name, float length, float radius) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material(name, 0.78f, 0.62f, 0.28f, 0.35f));
  MeshBuilder mesh;
  const float collar = length * 0.2f;
  mesh.Cylinder(radius, -length / 2, length / 2);
  mesh.Cylinder(radius * 1.3f, -length / 2, -length / 2 + collar);
  mesh.Cylinder(radius * 1.3f, length / 2 - collar, length / 2);
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", json::array({mesh.Primitive(w, 0, false)})}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The figure's joints: name, parent, position in the bind pose (model space).
struct JointDef {
  const char* name;
  int parent;
  V3 at;
};

const JointDef kJoints[] = {
    {"hips", -1, {0, 48, 0}},          {"spine", 0, {0, 56, 0}},           {"chest", 1, {0, 68, 0}},
    {"neck", 2, {0, 78, 0}},           {"head", 3, {0, 82, 0}},            {"upperarm.l", 2, {16, 75, 0}},
    {"forearm.l", 5, {16, 60, 0}},     {"upperarm.r", 2, {-16, 75, 0}},    {"forearm.r", 7, {-16, 60, 0}},
    {"thigh.l", 0, {6.5f, 46, 0}},     {"shin.l", 9, {6.5f, 25, 0}},       {"thigh.r", 0, {-6.5f, 46, 0}},
    {"shin.r", 11, {-6.5f, 25, 0}},
};
constexpr int kJointCount = sizeof(kJoints) / sizeof(kJoints[0]);

void QuatX(float degrees, float q[4]) {
  const float a = degrees * 3.14159265f / 180.0f * 0.5f;
  q[0] = std::sin(a);
  q[1] = 0;
  q[2] = 0;
  q[3] = std::cos(a);
}

// A clip of the figure: the walk's swing scaled by `swing` over `duration` seconds.
struct FigureClip {
  const char* name;
  float swing;
  float duration;
};

bool WriteFigure(const std::string& path, const std::vector<FigureClip>& clips) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("suit", 0.85f, 0.25f, 0.12f, 0.6f));
  w.Doc()["materials"].push_back(Material("skin", 0.92f, 0.74f, 0.6f, 0.7f));

  MeshBuilder suit, skin;
  suit.Box({-11, 46, -6}, {11, 58, 6}, 1);      // belly on the spine
  suit.Box({-13, 58, -7}, {13, 77, 7}, 2);      // chest
  skin.Box({-3, 77, -3}, {3, 82, 3}, 3);        // neck
  skin.Box({-6, 82, -6.5f}, {6, 96, 6.5f}, 4);  // head
  suit.Box({13, 60, -3.5f}, {19, 77, 3.5f}, 5);   // upper arm left
  skin.Box({13.5f, 44, -3}, {18.5f, 60, 3}, 6);   // forearm left
  suit.Box({-19, 60, -3.5f}, {-13, 77, 3.5f}, 7);
  skin.Box({-18.5f, 44, -3}, {-13.5f, 60, 3}, 8);
  suit.Box({2, 25, -4.5f}, {11, 47, 4.5f}, 9);    // thigh left
  suit.Box({2.5f, 0, -4}, {10.5f, 25, 4}, 10);    // shin left
  suit.Box({2.5f, 0, 4}, {10.5f, 4, 9}, 10);      // toe left (towards the front, +z)
  suit.Box({-11, 25, -4.5f}, {-2, 47, 4.5f}, 11);
  suit.Box({-10.5f, 0, -4}, {-2.5f, 25, 4}, 12);
  suit.Box({-10.5f, 0, 4}, {-2.5f, 4, 9}, 12);

  const json primitives = json::array({suit.Primitive(w, 0, true), skin.Primitive(w, 1, true)});
  w.Doc()["meshes"].push_back({{"name", "figure"}, {"primitives", primitives}});

  // Nodes: 0 the figure, 1 its mesh, 2.. the joints in order.
  w.Doc()["nodes"].push_back({{"name", "figure"}, {"children", {1, 2}}});
  w.Doc()["nodes"].push_back({{"name", "figure mesh"}, {"mesh", 0}, {"skin", 0}});
  std::vector<float> inverseBind;
  for (int j = 0; j < kJointCount; ++j) {
    const JointDef& joint = kJoints[j];
    const V3 parentAt = joint.parent >= 0 ? kJoints[joint.parent].at : V3{0, 0, 0};
    json node = {{"name", joint.name},
                 {"translation", {joint.at.x - parentAt.x, joint.at.y - parentAt.y, joint.at.z - parentAt.z}}};
    json children = json::array();
    for (int c = 0; c < kJointCount; ++c)
      if (kJoints[c].parent == j) children.push_back(2 + c);
    if (!children.empty()) node["children"] = children;
    w.Doc()["nodes"].push_back(node);
    // Column-major translation by -at.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -joint.at.x, -joint.at.y, -joint.at.z, 1};
    inverseBind.insert(inverseBind.end(), m, m + 16);
  }
  json jointNodes = json::array();
  for (int j = 0; j < kJointCount; ++j) jointNodes.push_back(2 + j);
  const int ibm = w.AddAccessor(inverseBind.data(), kJointCount, kFloat, "MAT4", 64, 0);
  w.Doc()["skins"] = json::array({json{{"name", "figure"}, {"joints", jointNodes}, {"inverseBindMatrices", ibm}, {"skeleton", 2}}});

  // "walk": one second; legs and arms swing about the left axis (+x), knees bend, hips bob. The
  // other clips scale the swing and the time.
  json animations = json::array();
  for (const FigureClip& clip : clips) {
    const float times[5] = {0.0f, 0.25f * clip.duration, 0.5f * clip.duration, 0.75f * clip.duration, clip.duration};
    const int timeAccessor = w.AddAccessor(times, 5, kFloat, "SCALAR", 4, 0, true, 1);
    json samplers = json::array(), channels = json::array();
    auto rotation = [&](int joint, const float degrees[5]) {
      std::vector<float> values;
      for (int k = 0; k < 5; ++k) {
        float q[4];
        QuatX(degrees[k] * clip.swing, q);
        values.insert(values.end(), q, q + 4);
      }
      const int out = w.AddAccessor(values.data(), 5, kFloat, "VEC4", 16, 0);
      samplers.push_back({{"input", timeAccessor}, {"output", out}, {"interpolation", "LINEAR"}});
      channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", 2 + joint}, {"path", "rotation"}}}});
    };
    // Positive turns about +x tip a limb's lower end towards -z (backwards); the front is +z.
    const float legL[5] = {-28, 0, 28, 0, -28}, legR[5] = {28, 0, -28, 0, 28};
    const float kneeL[5] = {10, 35, 5, 10, 10}, kneeR[5] = {5, 10, 10, 35, 5};
    const float armL[5] = {25, 0, -25, 0, 25}, armR[5] = {-25, 0, 25, 0, -25};
    const float elbow[5] = {-15, -20, -15, -20, -15};
    rotation(9, legL);
    rotation(11, legR);
    rotation(10, kneeL);
    rotation(12, kneeR);
    rotation(5, armL);
    rotation(7, armR);
    rotation(6, elbow);
    rotation(8, elbow);
    std::vector<float> bob;
    for (int k = 0; k < 5; ++k) bob.insert(bob.end(), {0.0f, (k % 2) ? 48.0f + 1.5f * clip.swing : 48.0f, 0.0f});
    const int bobOut = w.AddAccessor(bob.data(), 5, kFloat, "VEC3", 12, 0);
    samplers.push_back({{"input", timeAccessor}, {"output", bobOut}, {"interpolation", "LINEAR"}});
    channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", 2}, {"path", "translation"}}}});
    animations.push_back(json{{"name", clip.name}, {"samplers", samplers}, {"channels", channels}});
  }
  if (!animations.empty()) w.Doc()["animations"] = animations;

  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// A box whose one morph target lifts its top by 80 and widens it by half, with the morph-weight
// clips "pulse" (one second) and "open" (a single key: a fixed morph target).
bool WriteMorphBox(const std::string& path) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("morph", 0.35f, 0.7f, 0.3f, 0.5f));
  MeshBuilder mesh;
  mesh.Box({-30, 0, -30}, {30, 60, 30});
  std::vector<float> offsets;
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
    const bool top = mesh.positions[i + 1] > 30.0f;
    offsets.insert(offsets.end(), {top ? mesh.positions[i] * 0.5f : 0.0f, top ? 80.0f : 0.0f,
                                   top ? mesh.positions[i + 2] * 0.5f : 0.0f});
  }
  json primitive = mesh.Primitive(w, 0, false);
  const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
  primitive["targets"] = json::array({json{{"POSITION", target}}});
  w.Doc()["meshes"].push_back({{"name", "morphbox"}, {"primitives", json::array({primitive})}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", "morphbox"}, {"mesh", 0}});
  json animations = json::array();
  auto clip = [&](const char* name, const std::vector<float>& times, const std::vector<float>& weights) {
    const int input = w.AddAccessor(times.data(), times.size(), kFloat, "SCALAR", 4, 0, true, 1);
    const int output = w.AddAccessor(weights.data(), weights.size(), kFloat, "SCALAR", 4, 0);
    animations.push_back(json{{"name", name},
                              {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
                              {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
  };
  clip("pulse", {0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f});
  clip("open", {0.0f}, {1.0f});
  w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// ------------------------------------------------------------------------------------------
// Persons: the humanoid skeleton, the bodies, the default clip set and the paramedic pair
// ------------------------------------------------------------------------------------------

// Persons are authored in the figure's units and scaled to game units (about 180 tall).
constexpr float kPersonScale = 1.9f;
constexpr float kPi = 3.14159265f;

struct Quat {
  float x, y, z, w;
};

Quat QuatMul(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A turn about +x by rx, then about +z by rz (degrees): rz applied last.
Quat PoseQuat(float rx, float rz) {
  const float hx = rx * kPi / 360.0f, hz = rz * kPi / 360.0f;
  const Quat qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
  const Quat qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
  return QuatMul(qz, qx);
}

struct RigJoint {
  std::string name;
  int parent;
  V3 at;  // bind position in model space (game units)
};

// A box of a body bound to one joint, in one of the body's materials.
struct RigPart {
  V3 lo, hi;
  int joint;
  int material;
};

// One sampled clip: key times, a rotation per key and joint, and translations of some joints.
struct RigClip {
  std::string name;
  std::vector<float> times;
  std::vector<std::vector<Quat>> rotations;          // [key][joint]
  std::vector<std::pair<int, std::vector<V3>>> moves;  // joint, translation per key (local)
};

// Writes a skinned model: node 0 the model, node 1 the mesh, nodes 2.. the joints (one root,
// joint 0); every part fully bound to its joint.
bool WriteRig(const std::string& path, const char* name, const std::vector<RigJoint>& joints,
              const std::vector<RigPart>& parts, const std::vector<json>& materials, const std::vector<RigClip>& clips) {
  GltfWriter w;
  for (const json& material : materials) w.Doc()["materials"].push_back(material);
  json primitives = json::array();
  for (int m = 0; m < static_cast<int>(materials.size()); ++m) {
    MeshBuilder mesh;
    for (const RigPart& part : parts)
      if (part.material == m) mesh.Box(part.lo, part.hi, part.joint);
    if (!mesh.positions.empty()) primitives.push_back(mesh.Primitive(w, m, true));
  }
  if (!primitives.empty()) w.Doc()["meshes"].push_back({{"name", name}, {"primitives", primitives}});
  w.Doc()["nodes"].push_back({{"name", name}, {"children", {1, 2}}});
  json meshNode = {{"name", std::string(name) + " mesh"}};
  if (!primitives.empty()) {
    meshNode["mesh"] = 0;
    meshNode["skin"] = 0;
  }
  w.Doc()["nodes"].push_back(meshNode);
  std::vector<float> inverseBind;
  const int count = static_cast<int>(joints.size());
  for (int j = 0; j < count; ++j) {
    const RigJoint& joint = joints[j];
    const V3 parentAt = joint.parent >= 0 ? joints[joint.parent].at : V3{0, 0, 0};
    json node = {{"name", joint.name},
                 {"translation", {joint.at.x - parentAt.x, joint.at.y - parentAt.y, joint.at.z - parentAt.z}}};
    json children = json::array();
    for (int c = 0; c < count; ++c)
      if (joints[c].parent == j) children.push_back(2 + c);
    if (!children.empty()) node["children"] = children;
    w.Doc()["nodes"].push_back(node);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -joint.at.x, -joint.at.y, -joint.at.z, 1};
    inverseBind.insert(inverseBind.end(), m, m + 16);
  }
  json jointNodes = json::array();
  for (int j = 0; j < count; ++j) jointNodes.push_back(2 + j);
  const int ibm = w.AddAccessor(inverseBind.data(), joints.size(), kFloat, "MAT4", 64, 0);
  w.Doc()["skins"] =
      json::array({json{{"name", name}, {"joints", jointNodes}, {"inverseBindMatrices", ibm}, {"skeleton", 2}}});
  json animations = json::array();
  for (const RigClip& clip : clips) {
    const std::size_t keys = clip.times.size();
    const int input = w.AddAccessor(clip.times.data(), keys, kFloat, "SCALAR", 4, 0, true, 1);
    json samplers = json::array(), channels = json::array();
    for (int j = 0; j < count; ++j) {
      std::vector<float> values;
      for (std::size_t k = 0; k < keys; ++k) {
        const Quat& q = clip.rotations[k][j];
        values.insert(values.end(), {q.x, q.y, q.z, q.w});
      }
      const int output = w.AddAccessor(values.data(), keys, kFloat, "VEC4", 16, 0);
      samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
      channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", 2 + j}, {"path", "rotation"}}}});
    }
    for (const auto& [joint, moves] : clip.moves) {
      std::vector<float> values;
      for (const V3& v : moves) values.insert(values.end(), {v.x, v.y, v.z});
      const int output = w.AddAccessor(values.data(), keys, kFloat, "VEC3", 12, 0);
      samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
      channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", 2 + joint}, {"path", "translation"}}}});
    }
    animations.push_back(json{{"name", clip.name}, {"samplers", samplers}, {"channels", channels}});
  }
  if (!animations.empty()) w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The humanoid's bones in the figure's units: parent and bind position (glTF axes: +y up, the
// front +z, the left +x).
struct HumanBone {
  int parent;
  V3 at;
};
const HumanBone kHumanBones[personclips::kBoneCount] = {
    {-1, {0, 48, 0}},     {0, {0, 56, 0}},      {1, {0, 68, 0}},      {2, {0, 78, 0}},      {3, {0, 82, 0}},
    {2, {16, 75, 0}},     {5, {16, 60, 0}},     {6, {16, 46, 0}},     {2, {-16, 75, 0}},    {8, {-16, 60, 0}},
    {9, {-16, 46, 0}},    {0, {6.5f, 46, 0}},   {11, {6.5f, 25, 0}},  {12, {6.5f, 4, 0}},   {0, {-6.5f, 46, 0}},
    {14, {-6.5f, 25, 0}}, {15, {-6.5f, 4, 0}},
};
enum HumanBoneIndex {
  kHips, kSpine, kChest, kNeck, kHead, kUpperArmL, kForearmL, kHandL, kUpperArmR, kForearmR, kHandR,
  kThighL, kShinL, kFootL, kThighR, kShinR, kFootR,
};

V3 Scaled(V3 v) { return {v.x * kPersonScale, v.y * kPersonScale, v.z * kPersonScale}; }

// A pose of the humanoid: turns about x and z per bone (degrees) and the hips' place (figure
// units).
struct HumanPose {
  float rx[personclips::kBoneCount] = {};
  float rz[personclips::kBoneCount] = {};
  float hipsY = 48.0f;
  float hipsZ = 0.0f;
};

HumanPose Blend(const HumanPose& a, const HumanPose& b, float t) {
  const float s = t * t * (3.0f - 2.0f * t);
  HumanPose out;
  for (int i = 0; i < personclips::kBoneCount; ++i) {
    out.rx[i] = a.rx[i] + (b.rx[i] - a.rx[i]) * s;
    out.rz[i] = a.rz[i] + (b.rz[i] - a.rz[i]) * s;
  }
  out.hipsY = a.hipsY + (b.hipsY - a.hipsY) * s;
  out.hipsZ = a.hipsZ + (b.hipsZ - a.hipsZ) * s;
  return out;
}

// Arms hanging a little away from the body.
void RestArms(HumanPose& p) {
  p.rz[kUpperArmL] = 4.0f;
  p.rz[kUpperArmR] = -4.0f;
  p.rx[kForearmL] = p.rx[kForearmR] = -8.0f;
}

HumanPose Standing() {
  HumanPose p;
  RestArms(p);
  return p;
}

HumanPose Lying() {
  HumanPose p;
  p.rx[kHips] = -90.0f;  // on the back, the head towards the back
  p.hipsY = 7.0f;
  p.rz[kUpperArmL] = 18.0f;
  p.rz[kUpperArmR] = -18.0f;
  p.rx[kFootL] = p.rx[kFootR] = 60.0f;
  return p;
}

HumanPose Crouching() {
  HumanPose p = Standing();
  p.rx[kThighL] = p.rx[kThighR] = -55.0f;
  p.rx[kShinL] = p.rx[kShinR] = 95.0f;
  p.rx[kChest] = 18.0f;
  p.hipsY = 33.0f;
  return p;
}

HumanPose Seated() {
  HumanPose p;
  p.rx[kThighL] = p.rx[kThighR] = -90.0f;
  p.rx[kShinL] = p.rx[kShinR] = 90.0f;
  p.rx[kUpperArmL] = p.rx[kUpperArmR] = -25.0f;
  p.rx[kForearmL] = p.rx[kForearmR] = -45.0f;
  p.hipsY = 27.0f;
  return p;
}

HumanPose Kneeling(bool handsOnHead) {
  HumanPose p = Standing();
  p.rx[kShinL] = p.rx[kShinR] = 90.0f;
  p.rx[kFootL] = p.rx[kFootR] = -10.0f;
  p.hipsY = 25.0f;
  if (handsOnHead) {
    p.rz[kUpperArmL] = 150.0f;
    p.rz[kUpperArmR] = -150.0f;
    p.rz[kForearmL] = 60.0f;
    p.rz[kForearmR] = -60.0f;
  }
  return p;
}

// The legs and hips of the walking cycle at phase p (0 to 1), scaled by a.
void WalkLegs(HumanPose& pose, float p, float a) {
  const float c = std::cos(2.0f * kPi * p), s = std::sin(2.0f * kPi * p);
  pose.rx[kThighL] = -28.0f * a * c;
  pose.rx[kThighR] = 28.0f * a * c;
  pose.rx[kShinL] = 8.0f + 25.0f * a * std::max(0.0f, s);
  pose.rx[kShinR] = 8.0f + 25.0f * a * std::max(0.0f, -s);
  pose.hipsY = 48.0f + 1.5f * a * s * s;
}

void WalkArms(HumanPose& pose, float p, float a) {
  const float c = std::cos(2.0f * kPi * p), s = std::sin(2.0f * kPi * p);
  pose.rx[kUpperArmL] = 25.0f * a * c;
  pose.rx[kUpperArmR] = -25.0f * a * c;
  pose.rx[kForearmL] = pose.rx[kForearmR] = -15.0f - 5.0f * a * std::fabs(s);
}

void CarryArms(HumanPose& pose, float a) {
  pose.rx[kUpperArmL] = pose.rx[kUpperArmR] = -30.0f * a;
  pose.rx[kForearmL] = pose.rx[kForearmR] = -45.0f;
  pose.rz[kUpperArmL] = pose.rz[kUpperArmR] = 0.0f;
}

void AimArms(HumanPose& pose, float a) {
  pose.rx[kUpperArmR] = -85.0f;
  pose.rx[kForearmR] = 0.0f;
  pose.rx[kUpperArmL] = -60.0f * a;
  pose.rz[kUpperArmL] = -15.0f;
  pose.rx[kForearmL] = -30.0f;
}

void Breathing(HumanPose& pose, float p, float a) {
  const float s = std::sin(2.0f * kPi * p);
  pose.rx[kChest] += 2.0f * a * s;
  pose.rz[kUpperArmL] += 1.0f * a * s;
  pose.rz[kUpperArmR] -= 1.0f * a * s;
}

// The pose of a motion at phase p (0 to 1 over the clip).
HumanPose PoseOf(personclips::Motion motion, float p, float a) {
  using personclips::Motion;
  const float s = std::sin(2.0f * kPi * p);
  const float bump = std::sin(kPi * p);
  HumanPose pose = Standing();
  switch (motion) {
    case Motion::Breathe: Breathing(pose, p, a); break;
    case Motion::Fidget:
      Breathing(pose, p, 0.5f);
      pose.rx[kUpperArmR] = -40.0f * a * bump;
      pose.rx[kForearmR] = -8.0f - 60.0f * a * bump;
      pose.rx[kHead] = 8.0f * a * bump;
      break;
    case Motion::Gape:
      Breathing(pose, p, 0.5f);
      pose.rx[kHead] = -25.0f * a;
      pose.rx[kNeck] = -10.0f * a;
      break;
    case Motion::Sway:
      pose.rz[kHips] = 6.0f * a * s;
      pose.rz[kSpine] = -4.0f * a * s;
      pose.rz[kHead] = 3.0f * a * s;
      break;
    case Motion::Walk:
      WalkLegs(pose, p, a);
      WalkArms(pose, p, a);
      pose.rx[kChest] = 3.0f * a;
      break;
    case Motion::Limp:
      WalkLegs(pose, p, 0.6f);
      pose.rx[kThighR] *= 0.4f;
      pose.rx[kShinR] = 5.0f;
      pose.rx[kChest] = 15.0f * a;
      pose.rz[kSpine] = 5.0f * a * s;
      pose.hipsY -= 2.0f * a;
      break;
    case Motion::Shamble:
      WalkLegs(pose, p, 0.5f * a);
      pose.rx[kUpperArmL] = pose.rx[kUpperArmR] = -80.0f;
      pose.rx[kForearmL] = pose.rx[kForearmR] = -10.0f;
      pose.rx[kHead] = 12.0f;
      pose.rx[kChest] = 10.0f;
      pose.rz[kSpine] = 6.0f * s;
      break;
    case Motion::Carry:
      WalkLegs(pose, p, a);
      CarryArms(pose, 1.0f);
      break;
    case Motion::CarryStill:
      Breathing(pose, p, 0.5f);
      CarryArms(pose, a);
      break;
    case Motion::AimStill:
      Breathing(pose, p, 0.3f);
      AimArms(pose, a);
      break;
    case Motion::AimWalk:
      WalkLegs(pose, p, a);
      AimArms(pose, 1.0f);
      break;
    case Motion::Skate: {
      const float c = std::cos(2.0f * kPi * p);
      WalkLegs(pose, p, 0.5f * a);
      pose.rz[kThighL] = 15.0f * a * std::max(0.0f, c);
      pose.rz[kThighR] = -15.0f * a * std::max(0.0f, -c);
      pose.rz[kUpperArmL] = 40.0f + 10.0f * s;
      pose.rz[kUpperArmR] = -40.0f + 10.0f * s;
      pose.rx[kChest] = 15.0f;
      break;
    }
    case Motion::Swim: {
      const float c = std::cos(2.0f * kPi * p);
      pose.rx[kHips] = 80.0f;  // face down, the head forward
      pose.hipsY = 10.0f;
      pose.rx[kHead] = -35.0f;
      pose.rx[kThighL] = 20.0f * a * s;
      pose.rx[kThighR] = -20.0f * a * s;
      pose.rx[kUpperArmL] = -90.0f - 90.0f * a * c;
      pose.rx[kUpperArmR] = -90.0f + 90.0f * a * c;
      pose.rz[kUpperArmL] = pose.rz[kUpperArmR] = 0.0f;
      break;
    }
    case Motion::Tread:
      pose.hipsY = 30.0f;
      pose.rz[kUpperArmL] = 60.0f + 15.0f * a * s;
      pose.rz[kUpperArmR] = -60.0f - 15.0f * a * s;
      pose.rx[kThighL] = 15.0f * a * s;
      pose.rx[kThighR] = -15.0f * a * s;
      pose.rx[kShinL] = pose.rx[kShinR] = 20.0f;
      break;
    case Motion::Drown:
      pose.hipsY = 20.0f;
      pose.rz[kUpperArmL] = 150.0f + 20.0f * a * s;
      pose.rz[kUpperArmR] = -150.0f + 20.0f * a * s;
      pose.rx[kForearmL] = -30.0f * a * s;
      pose.rx[kForearmR] = 30.0f * a * s;
      pose.rx[kHead] = -30.0f;
      pose.rx[kThighL] = 20.0f * s;
      pose.rx[kThighR] = -20.0f * s;
      break;
    case Motion::Collapse:
      pose = p < 0.4f ? Blend(Standing(), Crouching(), p / 0.4f) : Blend(Crouching(), Lying(), (p - 0.4f) / 0.6f);
      break;
    case Motion::Lie:
      pose = Lying();
      pose.rx[kChest] += 3.0f * a * s;
      pose.rz[kHead] = 6.0f * a * s;
      break;
    case Motion::Sit: pose = Blend(Standing(), Seated(), p); break;
    case Motion::StandUp: pose = Blend(Seated(), Standing(), p); break;
    case Motion::Kneel: pose = Blend(Standing(), Kneeling(true), p); break;
    case Motion::KneelStill:
      pose = Kneeling(true);
      Breathing(pose, p, a);
      break;
    case Motion::HandsUp: {
      HumanPose up = Standing();
      up.rz[kUpperArmL] = 165.0f;
      up.rz[kUpperArmR] = -165.0f;
      up.rx[kForearmL] = up.rx[kForearmR] = 0.0f;
      pose = Blend(Standing(), up, std::min(1.0f, 2.0f * p));
      break;
    }
    case Motion::Hang: {
      // Hands held together above the head on the rope; the body swings a little under them.
      pose.rz[kUpperArmL] = 170.0f;
      pose.rz[kUpperArmR] = -170.0f;
      pose.rx[kForearmL] = pose.rx[kForearmR] = 0.0f;
      pose.rx[kThighL] = pose.rx[kThighR] = -10.0f + 5.0f * a * s;
      pose.rx[kShinL] = pose.rx[kShinR] = 15.0f;
      break;
    }
    case Motion::Punch: {
      // Each fist in turn shoots forward from the guard and comes back.
      const float left = std::max(0.0f, s), right = std::max(0.0f, -s);
      pose.rx[kChest] = 8.0f;
      pose.rz[kSpine] = 6.0f * a * s;
      pose.rx[kUpperArmL] = -50.0f - 35.0f * a * left;
      pose.rx[kForearmL] = -110.0f + 100.0f * a * left;
      pose.rx[kUpperArmR] = -50.0f - 35.0f * a * right;
      pose.rx[kForearmR] = -110.0f + 100.0f * a * right;
      pose.rz[kUpperArmL] = 10.0f;
      pose.rz[kUpperArmR] = -10.0f;
      break;
    }
    case Motion::HandsBehind: {
      HumanPose behind = Standing();
      behind.rx[kUpperArmL] = behind.rx[kUpperArmR] = 30.0f;
      behind.rz[kForearmL] = -60.0f;
      behind.rz[kForearmR] = 60.0f;
      behind.rx[kHead] = 10.0f * a;
      pose = Blend(Standing(), behind, std::min(1.0f, 2.0f * p));
      break;
    }
    case Motion::Wave:
      pose.rz[kUpperArmL] = 160.0f;
      pose.rz[kForearmL] = 25.0f * a * s;
      pose.rx[kForearmL] = 0.0f;
      break;
    case Motion::Cough:
      pose.rx[kChest] = 20.0f + 10.0f * a * std::max(0.0f, std::sin(4.0f * kPi * p));
      pose.rx[kHead] = 10.0f;
      pose.rx[kUpperArmR] = -50.0f;
      pose.rx[kForearmR] = -95.0f;
      break;
    case Motion::Hunch:
      Breathing(pose, p, 0.5f);
      pose.rx[kChest] = 25.0f * a;
      pose.rx[kSpine] = 10.0f * a;
      pose.rx[kUpperArmL] = -20.0f;
      pose.rx[kForearmL] = -70.0f;
      pose.hipsY = 46.0f;
      break;
  }
  return pose;
}

// Rotations of a pose into the key's joint list from `base`, and the hips' translation relative
// to the hips' parent at `parentAt` (game units).
void PutHumanPose(const HumanPose& pose, int base, std::vector<Quat>& rotations) {
  for (int i = 0; i < personclips::kBoneCount; ++i) rotations[base + i] = PoseQuat(pose.rx[i], pose.rz[i]);
}

// The number of keys a clip of that length gets (at least 5, about 12 a second).
std::size_t KeyCount(float duration) {
  return static_cast<std::size_t>(std::max(5.0f, std::ceil(duration * 12.0f)) + 1.0f);
}

std::vector<RigJoint> HumanJoints(const std::string& prefix, int parentOfHips, V3 offset) {
  std::vector<RigJoint> joints;
  for (int i = 0; i < personclips::kBoneCount; ++i) {
    const HumanBone& bone = kHumanBones[i];
    const V3 at = Scaled(bone.at);
    joints.push_back({prefix + personclips::kBoneNames[i], bone.parent < 0 ? parentOfHips : bone.parent,
                      {at.x + offset.x, at.y + offset.y, at.z + offset.z}});
  }
  return joints;
}

// The clips of the humanoid set.
std::vector<RigClip> HumanClips() {
  std::vector<RigClip> clips;
  for (const personclips::Clip& def : personclips::kClips) {
    RigClip clip;
    clip.name = def.name;
    const std::size_t keys = KeyCount(def.duration);
    std::vector<V3> hips;
    for (std::size_t k = 0; k < keys; ++k) {
      const float p = static_cast<float>(k) / static_cast<float>(keys - 1);
      clip.times.push_back(p * def.duration);
      const HumanPose pose = PoseOf(def.motion, p, def.amount);
      std::vector<Quat> rotations(personclips::kBoneCount);
      PutHumanPose(pose, 0, rotations);
      clip.rotations.push_back(rotations);
      hips.push_back(Scaled({0.0f, pose.hipsY, pose.hipsZ}));
    }
    clip.moves.emplace_back(kHips, hips);
    clips.push_back(std::move(clip));
  }
  return clips;
}

// How a body looks: the colours (sRGB) of its materials and what it wears.
struct Body {
  const char* file;  // under "Persons/"
  float suit[3], trousers[3], skin[3], hair[3], shoes[3], accent[3];
  bool female = false;
  bool kid = false;
  bool helmet = false;
  bool cap = false;
  bool coat = false;
  bool stripe = false;
};

enum BodyMaterial { kMatSuit, kMatTrousers, kMatSkin, kMatHair, kMatShoes, kMatAccent, kMatStretcher };

std::vector<json> BodyMaterials(const Body& body) {
  const auto mat = [](const char* name, const float* c, float roughness) {
    return Material(name, c[0], c[1], c[2], roughness);
  };
  return {mat("suit", body.suit, 0.7f),  mat("trousers", body.trousers, 0.8f), mat("skin", body.skin, 0.7f),
          mat("hair", body.hair, 0.9f),  mat("shoes", body.shoes, 0.6f),       mat("accent", body.accent, 0.4f)};
}

// The boxes of a body on the humanoid bones from `base`, moved by the offset (figure units in,
// game units out).
void BodyParts(const Body& body, int base, V3 offset, std::vector<RigPart>& parts) {
  const auto add = [&](V3 lo, V3 hi, int bone, int material) {
    const V3 a = Scaled(lo), b = Scaled(hi);
    parts.push_back({{a.x + offset.x, a.y + offset.y, a.z + offset.z}, {b.x + offset.x, b.y + offset.y, b.z + offset.z},
                     base + bone, material});
  };
  const float shoulder = body.female ? 12.0f : 13.0f;
  add({-11, 44, -6}, {11, 52, 6}, kHips, kMatTrousers);
  add({-11, 52, -6}, {11, 60, 6}, kSpine, kMatSuit);
  add({-shoulder, 60, -7}, {shoulder, 77, 7}, kChest, kMatSuit);
  if (body.stripe) add({-shoulder - 0.3f, 64, -7.3f}, {shoulder + 0.3f, 67, 7.3f}, kChest, kMatAccent);
  add({-3, 77, -3}, {3, 82, 3}, kNeck, kMatSkin);
  const float head = body.kid ? 7.0f : 6.0f;
  add({-head, 82, -head - 0.5f}, {head, 82 + 2.3f * head, head + 0.5f}, kHead, kMatSkin);
  const float top = 82 + 2.3f * head;
  if (body.helmet) {
    add({-head - 1.2f, top - 5, -head - 1.8f}, {head + 1.2f, top + 3, head + 2.5f}, kHead, kMatAccent);
  } else if (body.cap) {
    add({-head - 0.5f, top - 3, -head - 1}, {head + 0.5f, top + 2, head + 1}, kHead, kMatAccent);
    add({-head + 1, top - 3, head}, {head - 1, top - 2, head + 4}, kHead, kMatAccent);
  } else {
    add({-head - 0.5f, top - 5, -head - 1}, {head + 0.5f, top + 1, head - 1}, kHead, kMatHair);
    if (body.female) add({-head - 0.5f, top - 18, -head - 1.5f}, {head + 0.5f, top - 4, -head + 2.5f}, kHead, kMatHair);
  }
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 1.0f : -1.0f;
    const int upper = side == 0 ? kUpperArmL : kUpperArmR;
    const auto span = [&](float a, float b) { return std::pair<float, float>{std::min(a * x, b * x), std::max(a * x, b * x)}; };
    auto [u0, u1] = span(shoulder, shoulder + 6);
    add({u0, 60, -3.5f}, {u1, 77, 3.5f}, upper, kMatSuit);
    auto [f0, f1] = span(shoulder + 0.5f, shoulder + 5.5f);
    add({f0, 46, -3}, {f1, 60, 3}, upper + 1, kMatSuit);
    auto [h0, h1] = span(shoulder + 1, shoulder + 5);
    add({h0, 39, -2.5f}, {h1, 46, 2.5f}, upper + 2, kMatSkin);
    const int thigh = side == 0 ? kThighL : kThighR;
    auto [t0, t1] = span(2, 11);
    add({t0, 25, -4.5f}, {t1, 47, 4.5f}, thigh, kMatTrousers);
    auto [s0, s1] = span(2.5f, 10.5f);
    add({s0, 4, -4}, {s1, 25, 4}, thigh + 1, kMatTrousers);
    add({s0, 0, -4}, {s1, 4, 9}, thigh + 2, kMatShoes);
  }
  if (body.coat) add({-12.5f, 30, -7}, {12.5f, 52, 7}, kHips, kMatSuit);
  if (body.female && !body.coat) add({-12, 34, -7}, {12, 52, 7}, kHips, kMatTrousers);
}

// The bodies of the bundled persons.
const Body kBodies[] = {
    {"Civil/civilian01", {0.25f, 0.42f, 0.62f}, {0.3f, 0.3f, 0.34f}, {0.92f, 0.74f, 0.6f}, {0.3f, 0.2f, 0.12f},
     {0.15f, 0.12f, 0.1f}, {0.5f, 0.5f, 0.5f}},
    {"Civil/woman01", {0.7f, 0.2f, 0.35f}, {0.25f, 0.25f, 0.45f}, {0.95f, 0.78f, 0.66f}, {0.55f, 0.35f, 0.15f},
     {0.2f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.5f}, true},
    {"Civil/kid01", {0.95f, 0.75f, 0.15f}, {0.2f, 0.45f, 0.25f}, {0.95f, 0.8f, 0.68f}, {0.6f, 0.45f, 0.2f},
     {0.3f, 0.15f, 0.1f}, {0.5f, 0.5f, 0.5f}, false, true},
    {"Civil/deliveryman01", {0.85f, 0.55f, 0.15f}, {0.35f, 0.25f, 0.15f}, {0.85f, 0.66f, 0.52f},
     {0.15f, 0.12f, 0.1f}, {0.15f, 0.12f, 0.1f}, {0.85f, 0.55f, 0.15f}, false, false, false, true},
    {"Squad/firefighter01", {0.72f, 0.12f, 0.1f}, {0.18f, 0.18f, 0.22f}, {0.92f, 0.74f, 0.6f}, {0.2f, 0.15f, 0.1f},
     {0.1f, 0.1f, 0.1f}, {0.95f, 0.85f, 0.2f}, false, false, true, false, false, true},
    {"Squad/paramedic01", {0.95f, 0.95f, 0.95f}, {0.85f, 0.2f, 0.15f}, {0.92f, 0.74f, 0.6f}, {0.25f, 0.18f, 0.1f},
     {0.15f, 0.15f, 0.15f}, {0.95f, 0.35f, 0.1f}, false, false, false, false, false, true},
    {"Squad/doctor01", {0.97f, 0.97f, 0.97f}, {0.3f, 0.3f, 0.35f}, {0.9f, 0.72f, 0.58f}, {0.5f, 0.5f, 0.5f},
     {0.15f, 0.15f, 0.15f}, {0.85f, 0.15f, 0.15f}, false, false, false, false, true},
    {"Squad/police01", {0.2f, 0.3f, 0.6f}, {0.15f, 0.18f, 0.3f}, {0.92f, 0.74f, 0.6f}, {0.2f, 0.15f, 0.1f},
     {0.08f, 0.08f, 0.08f}, {0.2f, 0.55f, 0.3f}, false, false, false, true},
    {"Squad/sharpshooter01", {0.15f, 0.17f, 0.2f}, {0.12f, 0.13f, 0.15f}, {0.85f, 0.68f, 0.55f},
     {0.1f, 0.1f, 0.1f}, {0.05f, 0.05f, 0.05f}, {0.1f, 0.12f, 0.14f}, false, false, true},
    {"Squad/diver01", {0.08f, 0.08f, 0.1f}, {0.08f, 0.08f, 0.1f}, {0.9f, 0.72f, 0.58f}, {0.1f, 0.1f, 0.1f},
     {0.95f, 0.8f, 0.1f}, {0.95f, 0.8f, 0.1f}, false, false, true},
    {"Squad/engineer01", {0.15f, 0.3f, 0.7f}, {0.15f, 0.3f, 0.7f}, {0.9f, 0.72f, 0.58f}, {0.3f, 0.2f, 0.1f},
     {0.1f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}, false, false, true, false, false, true},
    {"Squad/doghandler01", {0.25f, 0.35f, 0.25f}, {0.2f, 0.22f, 0.2f}, {0.92f, 0.74f, 0.6f}, {0.3f, 0.2f, 0.1f},
     {0.1f, 0.1f, 0.1f}, {0.2f, 0.3f, 0.6f}, false, false, false, true},
    {"Gangsters/gangster01", {0.12f, 0.12f, 0.12f}, {0.2f, 0.25f, 0.4f}, {0.85f, 0.66f, 0.52f},
     {0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, {0.4f, 0.1f, 0.1f}, false, false, false, true},
    // --- Gangsters with gun and rifle, the hostage ---
    {"Gangsters/gangster02", {0.3f, 0.22f, 0.15f}, {0.12f, 0.12f, 0.14f}, {0.9f, 0.72f, 0.58f},
     {0.1f, 0.08f, 0.06f}, {0.05f, 0.05f, 0.05f}, {0.1f, 0.1f, 0.1f}, false, false, false, true},
    {"Gangsters/gangster03", {0.2f, 0.24f, 0.16f}, {0.15f, 0.16f, 0.12f}, {0.8f, 0.62f, 0.5f},
     {0.05f, 0.05f, 0.05f}, {0.08f, 0.08f, 0.08f}, {0.2f, 0.24f, 0.16f}, false, false, false, false, true},
    {"Civil/hostage01", {0.82f, 0.82f, 0.78f}, {0.35f, 0.3f, 0.25f}, {0.92f, 0.76f, 0.62f}, {0.4f, 0.28f, 0.15f},
     {0.2f, 0.15f, 0.1f}, {0.5f, 0.5f, 0.5f}},
};

bool WritePerson(const std::string& dir, const Body& body, const std::vector<RigClip>& clips) {
  std::vector<RigPart> parts;
  BodyParts(body, 0, {0, 0, 0}, parts);
  const std::string file = body.file;
  const std::string name = file.substr(file.rfind('/') + 1);
  return WriteRig(dir + "/" + file + ".glb", name.c_str(), HumanJoints("", -1, {0, 0, 0}), parts, BodyMaterials(body),
                  clips);
}

// The paramedic pair: the joint "pair" at the origin, the front carrier's bones ("a_"), the back
// carrier's ("b_") and the stretcher between their hands, with the pair's own clips; `patient`
// lays an injured person on the stretcher.
bool WriteParamedicPair(const std::string& path, const char* name, bool patient) {
  constexpr float kCarrierZ = 62.0f;   // figure units before and behind the centre
  constexpr float kPoleY = 44.0f;      // the stretcher's poles at hand height
  const float carrier = kCarrierZ * kPersonScale;
  std::vector<RigJoint> joints = {{"pair", -1, {0, 0, 0}}};
  const int a = 1;
  for (const RigJoint& joint : HumanJoints("a_", 0, {0, 0, carrier})) {
    RigJoint j = joint;
    if (j.parent != 0) j.parent += a;
    joints.push_back(j);
  }
  const int b = static_cast<int>(joints.size());
  for (const RigJoint& joint : HumanJoints("b_", 0, {0, 0, -carrier})) {
    RigJoint j = joint;
    if (j.parent != 0) j.parent += b;
    joints.push_back(j);
  }
  const int stretcher = static_cast<int>(joints.size());
  joints.push_back({"stretcher", 0, Scaled({0, kPoleY, 0})});

  const Body& medic = kBodies[5];
  std::vector<RigPart> parts;
  BodyParts(medic, a, {0, 0, carrier}, parts);
  BodyParts(medic, b, {0, 0, -carrier}, parts);
  const auto add = [&](V3 lo, V3 hi, int material) {
    parts.push_back({Scaled(lo), Scaled(hi), stretcher, material});
  };
  // Two poles from hand to hand and the canvas between them, on short legs.
  add({15, kPoleY - 1.5f, -kCarrierZ + 6}, {19, kPoleY + 1.5f, kCarrierZ - 6}, kMatStretcher);
  add({-19, kPoleY - 1.5f, -kCarrierZ + 6}, {-15, kPoleY + 1.5f, kCarrierZ - 6}, kMatStretcher);
  add({-15, kPoleY - 1.0f, -kCarrierZ + 16}, {15, kPoleY + 0.5f, kCarrierZ - 16}, kMatAccent);
  if (patient) {
    add({-8, kPoleY + 0.5f, -30}, {8, kPoleY + 9, 8}, kMatTrousers);   // legs
    add({-11, kPoleY + 0.5f, 8}, {11, kPoleY + 11, 34}, kMatSuit);     // body under a blanket
    add({-5.5f, kPoleY + 1, 35}, {5.5f, kPoleY + 12, 47}, kMatSkin);   // head
  }
  std::vector<json> materials = BodyMaterials(medic);
  materials.push_back(Material("stretcher", 0.75f, 0.75f, 0.78f, 0.4f));

  const int count = static_cast<int>(joints.size());
  std::vector<RigClip> clips;
  for (const char* clipName : personclips::kPairClips) {
    const std::string n = clipName;
    const bool walking = n == "walk", putting = n == "paramedicput", getting = n == "paramedicget";
    const float duration = walking ? 1.2f : (putting || getting) ? 1.5f : 2.0f;
    RigClip clip;
    clip.name = n;
    const std::size_t keys = KeyCount(duration);
    std::vector<V3> hipsA, hipsB, poles;
    for (std::size_t k = 0; k < keys; ++k) {
      const float p = static_cast<float>(k) / static_cast<float>(keys - 1);
      clip.times.push_back(p * duration);
      HumanPose front = Standing(), back = Standing();
      float lower = 0.0f;  // how far the stretcher is down (0 carried, 1 on the ground)
      if (walking) {
        WalkLegs(front, p, 0.8f);
        WalkLegs(back, p + 0.5f, 0.8f);
      } else if (putting || getting) {
        lower = putting ? p : 1.0f - p;
        front = Blend(Standing(), Crouching(), lower);
        back = front;
      } else {
        Breathing(front, p, 0.5f);
        Breathing(back, p + 0.3f, 0.5f);
      }
      std::vector<Quat> rotations(static_cast<std::size_t>(count), Quat{0, 0, 0, 1});
      PutHumanPose(front, a, rotations);
      PutHumanPose(back, b, rotations);
      clip.rotations.push_back(rotations);
      hipsA.push_back(Scaled({0, front.hipsY, kCarrierZ}));
      hipsB.push_back(Scaled({0, back.hipsY, -kCarrierZ}));
      const float smooth = lower * lower * (3.0f - 2.0f * lower);
      poles.push_back(Scaled({0, kPoleY - (kPoleY - 6.0f) * smooth + (walking ? 0.6f * std::sin(4.0f * kPi * p) : 0.0f), 0}));
    }
    clip.moves.emplace_back(a, hipsA);
    clip.moves.emplace_back(b, hipsB);
    clip.moves.emplace_back(stretcher, poles);
    clips.push_back(std::move(clip));
  }
  return WriteRig(path, name, joints, parts, materials, clips);
}

// --- The rescue dog ---
// A four-legged rig (body, head, four legs, tail; forward along +z) in brown fur with an orange
// rescue vest, and its clips: standing, walking, running, barking (the head nods), sniffing (the
// head low) and digging (the front legs paw; "findperson" digs at a buried person in snow).
bool WriteRescueDog(const std::string& path) {
  enum { kBody, kHeadJoint, kLegFL, kLegFR, kLegBL, kLegBR, kTail, kDogJoints };
  const std::vector<RigJoint> joints = {
      {"body", -1, Scaled({0, 18, 0})},      {"head", kBody, Scaled({0, 22, 17})},
      {"leg_fl", kBody, Scaled({4, 14, 13})}, {"leg_fr", kBody, Scaled({-4, 14, 13})},
      {"leg_bl", kBody, Scaled({4, 14, -13})}, {"leg_br", kBody, Scaled({-4, 14, -13})},
      {"tail", kBody, Scaled({0, 21, -18})},
  };
  enum { kFur, kDark, kVest };
  std::vector<RigPart> parts;
  const auto add = [&](V3 lo, V3 hi, int joint, int material) { parts.push_back({Scaled(lo), Scaled(hi), joint, material}); };
  add({-4.5f, 13, -18}, {4.5f, 22, 17}, kBody, kFur);
  add({-4.8f, 14.5f, -8}, {4.8f, 22.5f, 10}, kBody, kVest);
  add({-3.5f, 19, 15}, {3.5f, 27, 23}, kHeadJoint, kFur);
  add({-2, 19.5f, 23}, {2, 23, 28}, kHeadJoint, kFur);
  add({-1, 21.5f, 28}, {1, 23.5f, 29}, kHeadJoint, kDark);
  add({-3.5f, 26, 16}, {-1.5f, 30, 18}, kHeadJoint, kDark);
  add({1.5f, 26, 16}, {3.5f, 30, 18}, kHeadJoint, kDark);
  for (const auto& [joint, x, z] : {std::tuple{kLegFL, 4.0f, 13.0f}, std::tuple{kLegFR, -4.0f, 13.0f},
                                    std::tuple{kLegBL, 4.0f, -13.0f}, std::tuple{kLegBR, -4.0f, -13.0f}}) {
    add({x - 1.6f, 1, z - 1.6f}, {x + 1.6f, 15, z + 1.6f}, joint, kFur);
    add({x - 1.8f, 0, z - 1.8f}, {x + 1.8f, 1.5f, z + 2.5f}, joint, kDark);
  }
  add({-0.8f, 20, -27}, {0.8f, 22, -18}, kTail, kFur);
  const std::vector<json> materials = {Material("fur", 0.55f, 0.36f, 0.18f, 0.9f),
                                       Material("nose", 0.08f, 0.06f, 0.05f, 0.6f),
                                       Material("vest", 0.95f, 0.45f, 0.08f, 0.7f)};
  struct DogClip {
    const char* name;
    float duration;
    float legSwing;  // degrees, front and back pairs opposite
    float headPitch;
    float headNod;
    float paw;  // front legs only
  };
  const DogClip defs[] = {{"idle", 2.0f, 0, 0, 3, 0},    {"walk", 0.8f, 22, 0, 4, 0},
                          {"run", 0.5f, 38, -5, 5, 0},   {"bark", 1.0f, 0, -15, 12, 0},
                          {"snif", 1.5f, 8, 30, 6, 0},   {"dig", 0.6f, 0, 25, 4, 45},
                          {"findperson", 0.6f, 0, 28, 5, 50}};
  std::vector<RigClip> clips;
  for (const DogClip& def : defs) {
    RigClip clip;
    clip.name = def.name;
    const std::size_t keys = KeyCount(def.duration);
    for (std::size_t k = 0; k < keys; ++k) {
      const float p = static_cast<float>(k) / static_cast<float>(keys - 1);
      const float wave = std::sin(p * 2.0f * kPi);
      clip.times.push_back(p * def.duration);
      std::vector<Quat> rotations(kDogJoints, Quat{0, 0, 0, 1});
      rotations[kHeadJoint] = PoseQuat(def.headPitch + def.headNod * wave, 0);
      const float swing = def.legSwing * wave;
      const float paw = def.paw * std::fabs(wave);
      rotations[kLegFL] = PoseQuat(-swing - paw, 0);
      rotations[kLegFR] = PoseQuat(swing - paw, 0);
      rotations[kLegBL] = PoseQuat(swing, 0);
      rotations[kLegBR] = PoseQuat(-swing, 0);
      rotations[kTail] = PoseQuat(-20, 25 * wave);
      clip.rotations.push_back(rotations);
    }
    clips.push_back(std::move(clip));
  }
  return WriteRig(path, "rescuedog01", joints, parts, materials, clips);
}

// The street's animals ("Persons/Animals/..."): four-legged rigs (a dog, a cat, a deer) and a
// bird rig (a pigeon, a crow), in glTF axes (+y up, the front +z, the left +x) and game units,
// with the clips their animal kinds play: standing ("idle", "idle2", and the cat's "wait1" and
// "wait2"), walking and running ("walk", "run"), the birds' "flying" and "gliding", and "die"
// (once: the animal falls onto its side).
Quat TurnY(float degrees) {
  const float h = degrees * kPi / 360.0f;
  return {0.0f, std::sin(h), 0.0f, std::cos(h)};
}

// A clip of `duration` seconds whose pose at phase p (0 to 1) the function gives: a rotation
// per joint and the root joint's translation.
template <class PoseAt>
RigClip SampledClip(const char* name, float duration, int jointCount, PoseAt poseAt) {
  RigClip clip;
  clip.name = name;
  const std::size_t keys = KeyCount(duration);
  std::vector<V3> rootMoves;
  for (std::size_t k = 0; k < keys; ++k) {
    const float p = static_cast<float>(k) / static_cast<float>(keys - 1);
    clip.times.push_back(p * duration);
    std::vector<Quat> rotations(static_cast<std::size_t>(jointCount), Quat{0, 0, 0, 1});
    V3 root{0, 0, 0};
    poseAt(p, rotations, root);
    clip.rotations.push_back(rotations);
    rootMoves.push_back(root);
  }
  clip.moves.push_back({0, rootMoves});
  return clip;
}

// How a four-legged animal is built (game units).
struct Quadruped {
  const char* name;
  float length, width, height;  // the body
  float legLength, legThickness;
  V3 head;            // width, height, length
  float neckRise;     // the head's middle above the body's top
  float snout;        // the snout's length (0: none)
  float tailLength;
  float tailRise;     // degrees the tail is held up
  int ears;           // 0 none, 1 upright, 2 hanging
  bool antlers;
  V3 fur, belly, dark;
};

bool WriteQuadruped(const std::string& path, const Quadruped& q) {
  enum { kBody, kHeadJoint, kLegFL, kLegFR, kLegBL, kLegBR, kTail, kQuadJoints };
  const float bodyY = q.legLength + q.height / 2;
  const float top = q.legLength + q.height;
  const float lx = q.width / 2 - q.legThickness / 2, lz = q.length / 2 - q.legThickness * 0.8f;
  const std::vector<RigJoint> joints = {
      {"body", -1, {0, bodyY, 0}},
      {"head", kBody, {0, top - q.height * 0.15f, q.length / 2 - q.head.z * 0.1f}},
      {"leg_fl", kBody, {lx, q.legLength + q.height * 0.2f, lz}},
      {"leg_fr", kBody, {-lx, q.legLength + q.height * 0.2f, lz}},
      {"leg_bl", kBody, {lx, q.legLength + q.height * 0.2f, -lz}},
      {"leg_br", kBody, {-lx, q.legLength + q.height * 0.2f, -lz}},
      {"tail", kBody, {0, top - q.height * 0.15f, -q.length / 2}},
  };
  enum { kFur, kBelly, kDark };
  std::vector<RigPart> parts;
  const auto add = [&](V3 lo, V3 hi, int joint, int material) { parts.push_back({lo, hi, joint, material}); };
  // Body, with a lighter belly and chest.
  add({-q.width / 2, q.legLength + q.height * 0.12f, -q.length / 2}, {q.width / 2, top, q.length / 2}, kBody, kFur);
  add({-q.width / 2 + 1, q.legLength, -q.length / 2 + 4}, {q.width / 2 - 1, q.legLength + q.height * 0.14f, q.length / 2 - 2},
      kBody, kBelly);
  // Neck and head.
  const float headY = top + q.neckRise;
  const float headZ = q.length / 2 + q.head.z * 0.25f;
  const float neck = std::min(q.head.x, q.width) * 0.7f;
  add({-neck / 2, top - q.height * 0.5f, q.length / 2 - neck * 0.9f}, {neck / 2, headY, q.length / 2 + neck * 0.3f}, kHeadJoint, kFur);
  add({-q.head.x / 2, headY - q.head.y / 2, headZ - q.head.z / 2}, {q.head.x / 2, headY + q.head.y / 2, headZ + q.head.z / 2}, kHeadJoint,
      kFur);
  const float front = headZ + q.head.z / 2;
  if (q.snout > 0) {
    add({-q.head.x * 0.3f, headY - q.head.y / 2, front - 1}, {q.head.x * 0.3f, headY, front + q.snout}, kHeadJoint, kBelly);
    add({-q.head.x * 0.15f, headY - q.head.y * 0.1f, front + q.snout - 1}, {q.head.x * 0.15f, headY + q.head.y * 0.08f, front + q.snout + 1},
        kHeadJoint, kDark);
  }
  for (const float s : {-1.0f, 1.0f}) {
    // Eyes, then the ears.
    add({s * q.head.x / 2 - 0.8f, headY + q.head.y * 0.1f, front - q.head.z * 0.3f},
        {s * q.head.x / 2 + 0.8f, headY + q.head.y * 0.25f, front - q.head.z * 0.15f}, kHeadJoint, kDark);
    const float ex = s * q.head.x * 0.32f, ew = q.head.x * 0.14f;
    if (q.ears == 1)
      add({ex - ew, headY + q.head.y / 2 - 1, headZ - q.head.z * 0.3f}, {ex + ew, headY + q.head.y * 0.95f, headZ - q.head.z * 0.1f}, kHeadJoint,
          kFur);
    if (q.ears == 2)
      add({s * q.head.x / 2 - (s > 0 ? 0.0f : 2.5f), headY - q.head.y * 0.35f, headZ - q.head.z * 0.3f},
          {s * q.head.x / 2 + (s > 0 ? 2.5f : 0.0f), headY + q.head.y / 2, headZ - q.head.z * 0.05f}, kHeadJoint, kDark);
    if (q.antlers) {
      const float ax = s * q.head.x * 0.3f, ay = headY + q.head.y / 2, az = headZ - q.head.z * 0.2f;
      add({ax - 1.5f, ay, az - 1.5f}, {ax + 1.5f, ay + 34, az + 1.5f}, kHeadJoint, kBelly);
      add({ax - 1.2f + s * 2, ay + 14, az - 1.2f}, {ax + 1.2f + s * 16, ay + 17, az + 1.2f}, kHeadJoint, kBelly);
      add({ax - 1.2f, ay + 24, az}, {ax + 1.2f, ay + 27, az + 14}, kHeadJoint, kBelly);
      add({ax + s * 8 - 1.2f, ay + 17, az - 1.2f}, {ax + s * 8 + 1.2f, ay + 30, az + 1.2f}, kHeadJoint, kBelly);
    }
  }
  // Legs with dark paws or hooves.
  for (const auto& [joint, x, z] : {std::tuple{kLegFL, lx, lz}, std::tuple{kLegFR, -lx, lz}, std::tuple{kLegBL, lx, -lz},
                                    std::tuple{kLegBR, -lx, -lz}}) {
    const float t = q.legThickness / 2;
    add({x - t, q.legLength * 0.08f, z - t}, {x + t, q.legLength + q.height * 0.4f, z + t}, joint, kFur);
    add({x - t * 1.1f, 0, z - t * 1.1f}, {x + t * 1.1f, q.legLength * 0.1f, z + t * 1.6f}, joint, kDark);
  }
  // The tail, lying backwards from its joint.
  const float tt = std::max(1.5f, q.legThickness * 0.35f);
  add({-tt, joints[kTail].at.y - tt, -q.length / 2 - q.tailLength}, {tt, joints[kTail].at.y + tt, -q.length / 2 + 1}, kTail, kFur);
  const std::vector<json> materials = {Material("fur", q.fur.x, q.fur.y, q.fur.z, 0.9f),
                                       Material("light fur", q.belly.x, q.belly.y, q.belly.z, 0.9f),
                                       Material("dark", q.dark.x, q.dark.y, q.dark.z, 0.6f)};
  struct Gait {
    const char* name;
    float duration, legSwing, headPitch, headNod, headTurn, tailSwing;
  };
  const Gait gaits[] = {{"idle", 2.0f, 0, 0, 3, 0, 10},      {"idle2", 2.5f, 0, 35, 5, 0, 6},
                        {"wait1", 2.0f, 0, -5, 2, 30, 25},   {"wait2", 2.4f, 0, 10, 2, -30, 15},
                        {"walk", 0.9f, 24, 3, 4, 0, 10},     {"run", 0.5f, 40, -5, 6, 0, 15}};
  std::vector<RigClip> clips;
  for (const Gait& g : gaits) {
    clips.push_back(SampledClip(g.name, g.duration, kQuadJoints, [&](float p, std::vector<Quat>& r, V3& root) {
      const float wave = std::sin(p * 2.0f * kPi);
      const float bob = g.legSwing > 0 ? std::fabs(std::sin(p * 2.0f * kPi)) * q.legLength * 0.04f : 0.0f;
      root = {0, bodyY + bob, 0};
      r[kHeadJoint] = QuatMul(TurnY(g.headTurn * std::sin(p * kPi)), PoseQuat(g.headPitch + g.headNod * wave, 0));
      const float swing = g.legSwing * wave;
      r[kLegFL] = PoseQuat(-swing, 0);
      r[kLegFR] = PoseQuat(swing, 0);
      r[kLegBL] = PoseQuat(swing, 0);
      r[kLegBR] = PoseQuat(-swing, 0);
      r[kTail] = QuatMul(TurnY(g.tailSwing * wave), PoseQuat(-q.tailRise, 0));
    }));
  }
  clips.push_back(SampledClip("die", 1.2f, kQuadJoints, [&](float p, std::vector<Quat>& r, V3& root) {
    const float e = p * p * (3.0f - 2.0f * p);
    root = {0, bodyY + (q.width / 2 + 1 - bodyY) * e, 0};
    r[kBody] = PoseQuat(0, 88.0f * e);
    r[kHeadJoint] = PoseQuat(-20.0f * e, 0);
    for (int leg : {kLegFL, kLegBL}) r[leg] = PoseQuat(-15.0f * e, 0);
    for (int leg : {kLegFR, kLegBR}) r[leg] = PoseQuat(15.0f * e, 0);
    r[kTail] = PoseQuat(-q.tailRise * (1.0f - e), 0);
  }));
  return WriteRig(path, q.name, joints, parts, materials, clips);
}

// How a bird is built: its length and colours.
struct Bird {
  const char* name;
  float length;
  V3 feathers, neck, beak;
};

bool WriteBird(const std::string& path, const Bird& b) {
  enum { kBody, kHeadJoint, kWingL, kWingR, kTail, kLegL, kLegR, kBirdJoints };
  const float u = b.length / 35.0f;  // drawn 35 long, then scaled
  const auto S = [u](V3 v) { return V3{v.x * u, v.y * u, v.z * u}; };
  const std::vector<RigJoint> joints = {
      {"body", -1, S({0, 15, 0})},    {"head", kBody, S({0, 21, 8})},   {"wing_l", kBody, S({6, 20, 2})},
      {"wing_r", kBody, S({-6, 20, 2})}, {"tail", kBody, S({0, 15, -9})}, {"leg_l", kBody, S({2.5f, 9, 1})},
      {"leg_r", kBody, S({-2.5f, 9, 1})},
  };
  enum { kFeathers, kNeckColour, kBeak };
  std::vector<RigPart> parts;
  const auto add = [&](V3 lo, V3 hi, int joint, int material) { parts.push_back({S(lo), S(hi), joint, material}); };
  add({-6, 8, -10}, {6, 20, 9}, kBody, kFeathers);
  add({-5, 11, 6}, {5, 21, 12}, kHeadJoint, kNeckColour);
  add({-4.5f, 20, 8}, {4.5f, 28, 17}, kHeadJoint, kFeathers);
  add({-1.3f, 22, 17}, {1.3f, 24.5f, 22}, kHeadJoint, kBeak);
  add({-4.6f, 24, 14}, {-3.6f, 25.5f, 15.5f}, kHeadJoint, kBeak);
  add({3.6f, 24, 14}, {4.6f, 25.5f, 15.5f}, kHeadJoint, kBeak);
  // The wings hang folded at the sides from their joints; spread, they turn out level.
  add({6, 9, -10}, {7.5f, 20, 8}, kWingL, kFeathers);
  add({-7.5f, 9, -10}, {-6, 20, 8}, kWingR, kFeathers);
  add({-4, 13, -20}, {4, 15.5f, -8}, kTail, kFeathers);
  add({2, 0, 0}, {3, 9.5f, 2}, kLegL, kBeak);
  add({1, 0, 0}, {4, 0.8f, 5}, kLegL, kBeak);
  add({-3, 0, 0}, {-2, 9.5f, 2}, kLegR, kBeak);
  add({-4, 0, 0}, {-1, 0.8f, 5}, kLegR, kBeak);
  const std::vector<json> materials = {Material("feathers", b.feathers.x, b.feathers.y, b.feathers.z, 0.7f),
                                       Material("neck", b.neck.x, b.neck.y, b.neck.z, 0.5f),
                                       Material("beak", b.beak.x, b.beak.y, b.beak.z, 0.6f)};
  const float bodyY = 15 * u;
  struct Move {
    const char* name;
    float duration, legSwing, headPitch, headNod, spread, flap;
  };
  const Move moves[] = {{"idle", 2.0f, 0, 0, 8, 0, 0},         {"idle2", 1.2f, 0, 45, 20, 0, 0},
                        {"walk", 0.5f, 30, 5, 15, 0, 0},       {"run", 0.35f, 40, 0, 10, 15, 10},
                        {"flying", 0.4f, 0, -10, 3, 85, 45},   {"gliding", 1.5f, 0, -10, 2, 88, 4}};
  std::vector<RigClip> clips;
  for (const Move& m : moves) {
    clips.push_back(SampledClip(m.name, m.duration, kBirdJoints, [&](float p, std::vector<Quat>& r, V3& root) {
      const float wave = std::sin(p * 2.0f * kPi);
      root = {0, bodyY, 0};
      r[kHeadJoint] = PoseQuat(m.headPitch + m.headNod * wave, 0);
      const float wing = m.spread + m.flap * wave;
      r[kWingL] = PoseQuat(0, wing);
      r[kWingR] = PoseQuat(0, -wing);
      r[kLegL] = PoseQuat(m.legSwing * wave + (m.spread > 50 ? -70.0f : 0.0f), 0);
      r[kLegR] = PoseQuat(-m.legSwing * wave + (m.spread > 50 ? -70.0f : 0.0f), 0);
      r[kTail] = PoseQuat(m.spread > 50 ? 10.0f : -5.0f * wave, 0);
    }));
  }
  clips.push_back(SampledClip("die", 1.0f, kBirdJoints, [&](float p, std::vector<Quat>& r, V3& root) {
    const float e = p * p * (3.0f - 2.0f * p);
    root = {0, bodyY + (7 * u - bodyY) * e, 0};
    r[kBody] = PoseQuat(0, 85.0f * e);
    r[kWingL] = PoseQuat(0, 40.0f * e);
    r[kHeadJoint] = PoseQuat(-30.0f * e, 0);
  }));
  return WriteRig(path, b.name, joints, parts, materials, clips);
}

// The animals' models under `dir` ("Models/" of the media folder).
bool WriteAnimalModels(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir + "/Persons/Animals", error);
  const Quadruped dog{"dog01", 78, 24, 28, 36, 7, {20, 20, 22}, 14, 12, 30, 35, 2, false,
                      {0.62f, 0.42f, 0.22f}, {0.9f, 0.82f, 0.66f}, {0.1f, 0.08f, 0.07f}};
  const Quadruped cat{"cat01", 44, 14, 15, 15, 4.0f, {13, 12, 11}, 5, 2, 36, 55, 1, false,
                      {0.45f, 0.45f, 0.47f}, {0.95f, 0.93f, 0.88f}, {0.15f, 0.14f, 0.14f}};
  // The second campaign mission's cat in its tree: a ginger cat of a dog's size, so that it shows
  // from the game's camera up in the tree and in the turntable ladder's basket.
  const Quadruped treeCat{"cat02", 78, 24, 26, 28, 6.0f, {22, 20, 18}, 10, 3, 60, 55, 1, false,
                          {0.86f, 0.5f, 0.16f}, {0.96f, 0.88f, 0.72f}, {0.42f, 0.2f, 0.07f}};
  const Quadruped deer{"deer01", 115, 36, 46, 82, 9, {18, 22, 30}, 58, 14, 10, 60, 1, true,
                       {0.58f, 0.38f, 0.21f}, {0.9f, 0.84f, 0.72f}, {0.12f, 0.1f, 0.08f}};
  // The wolf: a dog's build (the same box, so that it takes the same room on the map) in grey fur
  // with a pale belly, upright ears and a tail carried low.
  const Quadruped wolf{"wolf01", 78, 24, 28, 36, 7, {20, 20, 24}, 14, 14, 34, 15, 1, false,
                       {0.5f, 0.5f, 0.52f}, {0.8f, 0.79f, 0.76f}, {0.16f, 0.16f, 0.18f}};
  const Bird pigeon{"pigeon01", 35, {0.56f, 0.58f, 0.64f}, {0.3f, 0.44f, 0.42f}, {0.75f, 0.35f, 0.35f}};
  const Bird crow{"crow01", 45, {0.08f, 0.08f, 0.1f}, {0.14f, 0.14f, 0.18f}, {0.2f, 0.2f, 0.2f}};
  return WriteQuadruped(dir + "/Persons/Animals/dog01.glb", dog) && WriteQuadruped(dir + "/Persons/Animals/cat01.glb", cat) &&
         WriteQuadruped(dir + "/Persons/Animals/cat02.glb", treeCat) &&
         WriteQuadruped(dir + "/Persons/Animals/deer01.glb", deer) &&
         WriteQuadruped(dir + "/Persons/Animals/wolf01.glb", wolf) && WriteBird(dir + "/Persons/Animals/pigeon01.glb", pigeon) &&
         WriteBird(dir + "/Persons/Animals/crow01.glb", crow);
}

// Every person model and the default clip set under `dir` ("Models/" of the media folder).
bool WritePersonModels(const std::string& dir) {
  std::error_code error;
  for (const char* folder : {"Persons/Civil", "Persons/Squad", "Persons/Gangsters"})
    std::filesystem::create_directories(dir + "/" + folder, error);
  // The clip set: a humanoid (the engine takes a skeleton from a skinned mesh) with every clip.
  std::vector<RigPart> parts;
  BodyParts(kBodies[0], 0, {0, 0, 0}, parts);
  bool ok = WriteRig(dir + "/Persons/adult_anim.glb", "adult_anim", HumanJoints("", -1, {0, 0, 0}), parts,
                     BodyMaterials(kBodies[0]), HumanClips());
  for (const Body& body : kBodies) ok = ok && WritePerson(dir + "/Persons", body, {});
  ok = ok && WriteParamedicPair(dir + "/Persons/Squad/paramedics01.glb", "paramedics01", false);
  ok = ok && WriteParamedicPair(dir + "/Persons/Squad/paramedics01_injured.glb", "paramedics01_injured", true);
  ok = ok && WriteRescueDog(dir + "/Persons/Squad/rescuedog01.glb");
  ok = ok && WriteAnimalModels(dir);
  return ok;
}

// The hose's equipment models into `dir`.
// --- Equipment in the hands ---
// A piece of equipment a person carries: a box of the size (along the hands, up, across) in one
// colour with one morph target (the box swells by a tenth) and the single-key morph-weight clip
// of the name ("default"; the medical case "closed").
bool WriteHandEquipment(const std::string& path, const char* name, V3 size, float r, float g, float b, const char* clip) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material(name, r, g, b, 0.5f));
  MeshBuilder mesh;
  mesh.Box({-size.x / 2, -size.y / 2, -size.z / 2}, {size.x / 2, size.y / 2, size.z / 2});
  std::vector<float> offsets;
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
    offsets.insert(offsets.end(), {mesh.positions[i] * 0.1f, mesh.positions[i + 1] * 0.1f, mesh.positions[i + 2] * 0.1f});
  json primitive = mesh.Primitive(w, 0, false);
  const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
  primitive["targets"] = json::array({json{{"POSITION", target}}});
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", json::array({primitive})}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  const std::vector<float> times = {0.0f};
  const std::vector<float> weights = {0.0f};
  const int input = w.AddAccessor(times.data(), times.size(), kFloat, "SCALAR", 4, 0, true, 1);
  const int output = w.AddAccessor(weights.data(), weights.size(), kFloat, "SCALAR", 4, 0);
  w.Doc()["animations"] = json::array(
      {json{{"name", clip},
            {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "STEP"}}})},
            {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The medical case ("tvkcase"): closed, an upright white case of a body and a lid with a red tray
// shut between them; its one morph target lays it open on its back, the lid flat beside it and
// the tray showing. Clips: "closed" and "open" hold a pose, "opening" and "closing" take half a
// second between them.
bool WriteMedicalCase(const std::string& path) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("tvkcase", 0.95f, 0.95f, 0.9f, 0.5f));
  w.Doc()["materials"].push_back(Material("tvkcase_tray", 0.85f, 0.1f, 0.1f, 0.6f));
  // Lying open: x stays, the opening faces up (y) and the case's height runs along z.
  const auto lay = [](float x, float y, float z, bool lid) {
    return lid ? V3{x, z - 17.5f, 35.0f - y} : V3{x, z - 10.0f, -y};
  };
  const auto turn = [](float x, float y, float z) { return V3{x, z, -y}; };
  json primitives = json::array();
  const auto part = [&](V3 lo, V3 hi, bool lid, int material) {
    MeshBuilder mesh;
    mesh.Box(lo, hi);
    std::vector<float> offsets, normalOffsets;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
      const float* p = &mesh.positions[i];
      const float* n = &mesh.normals[i];
      const V3 open = lay(p[0], p[1], p[2], lid);
      const V3 normal = turn(n[0], n[1], n[2]);
      offsets.insert(offsets.end(), {open.x - p[0], open.y - p[1], open.z - p[2]});
      normalOffsets.insert(normalOffsets.end(), {normal.x - n[0], normal.y - n[1], normal.z - n[2]});
    }
    json primitive = mesh.Primitive(w, material, false);
    const std::size_t count = offsets.size() / 3;
    const int position = w.AddAccessor(offsets.data(), count, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
    const int normal = w.AddAccessor(normalOffsets.data(), count, kFloat, "VEC3", 12, kArrayBuffer);
    primitive["targets"] = json::array({json{{"POSITION", position}, {"NORMAL", normal}}});
    primitives.push_back(primitive);
  };
  part({-22.5f, -17.5f, -7.5f}, {22.5f, 17.5f, 0.0f}, false, 0);  // the body
  part({-22.5f, -17.5f, 0.0f}, {22.5f, 17.5f, 7.5f}, true, 0);    // the lid
  part({-20.0f, -15.0f, -0.5f}, {20.0f, 15.0f, 0.2f}, false, 1);  // the tray, inside while shut
  w.Doc()["meshes"].push_back({{"name", "tvkcase"}, {"primitives", primitives}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", "tvkcase"}, {"mesh", 0}});
  json animations = json::array();
  const auto clip = [&](const char* name, std::vector<float> times, std::vector<float> weights) {
    const int input = w.AddAccessor(times.data(), times.size(), kFloat, "SCALAR", 4, 0, true, 1);
    const int output = w.AddAccessor(weights.data(), weights.size(), kFloat, "SCALAR", 4, 0);
    animations.push_back(
        json{{"name", name},
             {"samplers", json::array({json{{"input", input}, {"output", output},
                                            {"interpolation", times.size() > 1 ? "LINEAR" : "STEP"}}})},
             {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
  };
  clip("closed", {0.0f}, {0.0f});
  clip("opening", {0.0f, 0.5f}, {0.0f, 1.0f});
  clip("open", {0.0f}, {1.0f});
  clip("closing", {0.0f, 0.5f}, {1.0f, 0.0f});
  w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

struct HandEquipment {
  const char* name;
  V3 size;
  float r, g, b;
};

// The equipment a person carries in its hands, by model file name.
const HandEquipment kHandEquipment[] = {
    {"fireextinguisher", {14, 50, 14}, 0.85f, 0.1f, 0.08f},  {"jawsoflife", {70, 14, 24}, 0.9f, 0.75f, 0.1f},
    {"chainsaw", {60, 22, 16}, 0.95f, 0.45f, 0.05f},
    {"flashgrenade", {8, 12, 8}, 0.25f, 0.3f, 0.25f},
    {"gun", {24, 14, 5}, 0.5f, 0.5f, 0.55f},               {"rifle", {90, 12, 6}, 0.2f, 0.16f, 0.12f},
    {"firehose01", {30, 30, 30}, 0.75f, 0.7f, 0.55f},        {"firehose02", {60, 10, 10}, 0.75f, 0.7f, 0.55f},
    {"fireaxe", {70, 18, 4}, 0.8f, 0.1f, 0.1f},              {"tvkcase", {45, 35, 15}, 0.95f, 0.95f, 0.9f},
    {"starterflag", {6, 80, 30}, 0.1f, 0.6f, 0.2f},          {"scoop", {8, 90, 40}, 0.95f, 0.6f, 0.1f},
    {"thwbag", {40, 30, 20}, 0.1f, 0.2f, 0.7f},              {"megaphone", {35, 18, 18}, 0.9f, 0.9f, 0.9f},
    {"jackhammer", {20, 80, 20}, 0.35f, 0.35f, 0.38f},       {"bottle", {7, 25, 7}, 0.2f, 0.5f, 0.25f},
    {"scoutlaptop01", {35, 5, 25}, 0.7f, 0.72f, 0.75f},      {"dealerbag", {30, 25, 12}, 0.4f, 0.25f, 0.12f},
    {"tvcamera", {45, 25, 15}, 0.15f, 0.15f, 0.15f},         {"barriertape_01", {30, 30, 30}, 0.95f, 0.95f, 0.2f},
    {"defib", {30, 20, 12}, 0.95f, 0.85f, 0.1f},
    {"demonstr_brick01", {12, 8, 6}, 0.62f, 0.22f, 0.14f},
    // The demonstrators' sign: a board held high on a stick.
    {"demosign02", {4, 90, 50}, 0.95f, 0.93f, 0.8f},
};

// A model of coloured boxes (given in game units: x forward, y left, z up; the file's x is the
// game's y, its y the game's z, its z the game's x) with one morph target that moves every
// vertex by `morph` (game position in, game position out), and clips of morph weights.
struct PlacedBox {
  V3 lo, hi;
  int material;
};
struct PlacedClip {
  const char* name;
  std::vector<float> times, weights;
};
struct PlacedColour {
  const char* name;
  float r, g, b;
};
bool WritePlacedEquipment(const std::string& path, const char* name, const std::vector<PlacedColour>& colours,
                          const std::vector<PlacedBox>& boxes, const std::function<V3(V3)>& morph,
                          const std::vector<PlacedClip>& clips) {
  GltfWriter w;
  for (const PlacedColour& colour : colours)
    w.Doc()["materials"].push_back(Material(colour.name, colour.r, colour.g, colour.b, 0.6f));
  const auto toFile = [](V3 g) { return V3{g.y, g.z, g.x}; };
  const auto toGame = [](V3 f) { return V3{f.z, f.x, f.y}; };
  json primitives = json::array();
  for (const PlacedBox& box : boxes) {
    MeshBuilder mesh;
    const V3 a = toFile(box.lo), b = toFile(box.hi);
    mesh.Box({std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
             {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)});
    std::vector<float> offsets;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
      const V3 f{mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]};
      const V3 moved = toFile(morph(toGame(f)));
      offsets.insert(offsets.end(), {moved.x - f.x, moved.y - f.y, moved.z - f.z});
    }
    json primitive = mesh.Primitive(w, box.material, false);
    const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
    primitive["targets"] = json::array({json{{"POSITION", target}}});
    primitives.push_back(primitive);
  }
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", primitives}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  json animations = json::array();
  for (const PlacedClip& clip : clips) {
    const int input = w.AddAccessor(clip.times.data(), clip.times.size(), kFloat, "SCALAR", 4, 0, true, 1);
    const int output = w.AddAccessor(clip.weights.data(), clip.weights.size(), kFloat, "SCALAR", 4, 0);
    animations.push_back(
        json{{"name", clip.name},
             {"samplers", json::array({json{{"input", input}, {"output", output},
                                            {"interpolation", clip.times.size() > 1 ? "LINEAR" : "STEP"}}})},
             {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
  }
  w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The barrier tape's placement previews: the tape and its two posts in one colour (green where it
// fits, red where it would collide), at its full length.
bool WriteTapePreview(const std::string& path, const char* name, const PlacedColour& colour) {
  const auto keep = [](V3 p) { return p; };
  return WritePlacedEquipment(path, name, {colour},
                              {{{-3, -3, 0}, {3, 3, 100}, 0},
                               {{-3, 297, 0}, {3, 303, 100}, 0},
                               {{-1, 0, 80}, {1, 300, 90}, 0}},
                              keep, {{"default", {0.0f}, {0.0f}}});
}

// The railway crossing's gate ("railgate01"): a grey post with a red and white boom 600 long
// along the object's left (y), lowered across the road; the morph raises the boom upright about
// its pivot on the post. Clips: "Opened" and "Closed" hold the boom up and down, "Close" lowers
// it and "Open" raises it, each in three seconds.
bool WriteRailGate(const std::string& path, const PlacedColour& red, const PlacedColour& white,
                   const PlacedColour& grey) {
  constexpr float kPivotZ = 95.0f;
  const auto raise = [](V3 p) { return p.y > 8.0f ? V3{p.x, 8.0f - (p.z - kPivotZ), kPivotZ + (p.y - 8.0f)} : p; };
  std::vector<PlacedBox> boxes{{{-8, -8, 0}, {8, 8, 110}, 2}};
  for (int i = 0; i < 6; ++i)
    boxes.push_back({{-3, 8.0f + 100.0f * static_cast<float>(i), 90}, {3, 8.0f + 100.0f * static_cast<float>(i + 1), 100}, i % 2});
  return WritePlacedEquipment(path, "railgate01", {red, white, grey}, boxes, raise,
                              {{"Opened", {0.0f}, {1.0f}},
                               {"Closed", {0.0f}, {0.0f}},
                               {"Close", {0.0f, 3.0f}, {1.0f, 0.0f}},
                               {"Open", {0.0f, 3.0f}, {0.0f, 1.0f}}});
}

// The jump pad carried and set down ("jumppad01"): a folded red pack that "blowup" inflates into
// the cushion; the inflated cushion ("jumppad02"), red with a yellow landing top, that dips under
// a person landing on it ("fall"); the roadblock, a red and white board on two legs that
// "rollout" unfolds from the ground; the barrier tape, a red and white tape 300 long between two
// posts along the object's left, that "role_out" unrolls from its first post.
bool WritePlacedEquipmentModels(const std::string& dir) {
  const PlacedColour red{"pad_red", 0.85f, 0.12f, 0.1f};
  const PlacedColour yellow{"pad_yellow", 0.95f, 0.8f, 0.1f};
  const PlacedColour white{"white", 0.95f, 0.95f, 0.95f};
  const PlacedColour grey{"post_grey", 0.45f, 0.45f, 0.48f};
  const auto pack = [](V3 p) { return V3{p.x * 3.0f, p.y * 3.0f, p.z * 4.0f}; };
  const auto squash = [](V3 p) { return V3{p.x, p.y, p.z * 0.7f}; };
  const auto fold = [](V3 p) { return V3{p.x, p.y, p.z * 0.08f}; };
  const auto roll = [](V3 p) { return V3{p.x, 0.0f, p.z}; };
  return WritePlacedEquipment(dir + "/jumppad01.glb", "jumppad01", {red, yellow},
                              {{{-60, -60, 0}, {60, 60, 25}, 0}, {{-55, -55, 25}, {55, 55, 30}, 1}}, pack,
                              {{"default", {0.0f}, {0.0f}}, {"blowup", {0.0f, 2.0f}, {0.0f, 1.0f}}}) &&
         WritePlacedEquipment(dir + "/jumppad02.glb", "jumppad02", {red, yellow},
                              {{{-180, -180, 0}, {180, 180, 100}, 0}, {{-165, -165, 100}, {165, 165, 120}, 1}},
                              squash,
                              {{"none", {0.0f}, {0.0f}},
                               {"blownup", {0.0f}, {0.0f}},
                               {"fall", {0.0f, 0.3f, 0.8f}, {0.0f, 1.0f, 0.0f}}}) &&
         WritePlacedEquipment(dir + "/roadblock.glb", "roadblock", {red, white},
                              {{{-4, -100, 0}, {4, -90, 90}, 1},
                               {{-4, 90, 0}, {4, 100, 90}, 1},
                               {{-5, -100, 60}, {5, -33, 90}, 0},
                               {{-5, -33, 60}, {5, 33, 90}, 1},
                               {{-5, 33, 60}, {5, 100, 90}, 0}},
                              fold, {{"default", {0.0f}, {0.0f}}, {"rollout", {0.0f, 1.5f}, {1.0f, 0.0f}}}) &&
         WriteRailGate(dir + "/railgate01.glb", red, white, grey) &&
         WritePlacedEquipment(dir + "/barrier_tape2.glb", "barrier_tape2", {red, white, grey},
                              {{{-3, -3, 0}, {3, 3, 100}, 2},
                               {{-3, 297, 0}, {3, 303, 100}, 2},
                               {{-1, 0, 80}, {1, 100, 90}, 0},
                               {{-1, 100, 80}, {1, 200, 90}, 1},
                               {{-1, 200, 80}, {1, 300, 90}, 0}},
                              roll, {{"default", {0.0f}, {0.0f}}, {"role_out", {0.0f, 3.0f}, {1.0f, 0.0f}}}) &&
         WriteTapePreview(dir + "/barrier_tape2_green.glb", "barrier_tape2_green",
                          PlacedColour{"preview_green", 0.1f, 0.85f, 0.15f}) &&
         WriteTapePreview(dir + "/barrier_tape2_red.glb", "barrier_tape2_red",
                          PlacedColour{"preview_red", 0.95f, 0.08f, 0.05f});
}

int WriteEquipment(const std::string& dir, const char* stampPath) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "modelgen: cannot create %s\n", dir.c_str());
    return 1;
  }
  if (!WriteCoupling(dir + "/firehose_connector01.glb", "firehose_connector01", 24.0f, 4.5f) ||
      !WriteCoupling(dir + "/firehose_connector02.glb", "firehose_connector02", 12.0f, 4.0f)) {
    std::fprintf(stderr, "modelgen: cannot write the equipment models\n");
    return 1;
  }
  for (const HandEquipment& piece : kHandEquipment) {
    const std::string file = dir + "/" + piece.name + ".glb";
    if (std::string(piece.name) == "tvkcase" ? !WriteMedicalCase(file)
                                              : !WriteHandEquipment(file, piece.name, piece.size, piece.r, piece.g,
                                                                    piece.b, "default")) {
      std::fprintf(stderr, "modelgen: cannot write the equipment model %s\n", piece.name);
      return 1;
    }
  }
  if (!WritePlacedEquipmentModels(dir)) {
    std::fprintf(stderr, "modelgen: cannot write the placed equipment models\n");
    return 1;
  }
  std::ofstream stamp(stampPath, std::ios::trunc);
  stamp << "firehose_connector01 firehose_connector02 jumppad01 jumppad02 roadblock railgate01 barrier_tape2 barrier_tape2_green "
           "barrier_tape2_red";
  for (const HandEquipment& piece : kHandEquipment) stamp << " " << piece.name;
  stamp << "\n";
  return stamp ? 0 : 1;
}

// A model without meshes: the stand-in of models that cannot be loaded.
bool WriteEmpty(const std::string& path) {
  GltfWriter w;
  w.Doc()["nodes"].push_back({{"name", "empty"}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The enterable shop (prototypes "OpenHouses/Shop/shop01_*"), boxes given in game units (x
// forward, y left, z up; the file's x is the game's y, its y the game's z, its z the game's x).
// The floor model is the shell: slab, side walls and the back wall with its doorway; the front
// wall is a part with the entrance doorway; the ceiling is a part on top of the sales room. The
// upper storey stands on the ceiling as a model child of the house (its origin at the ceiling's
// top): four walls with windows and the roof. A door panel has its origin on its hinge edge and
// reaches 100 units along the door's -y, so that turning the part about its origin swings the
// door.
struct GameBox {
  V3 lo, hi;
};

// Boxes of one colour.
struct BoxGroup {
  std::vector<GameBox> boxes;
  float r, g, b;
};

bool WriteBoxGroups(const std::string& path, const char* name, const std::vector<BoxGroup>& groups) {
  GltfWriter w;
  json primitives = json::array();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const BoxGroup& group = groups[i];
    const std::string material = std::string(name) + (i == 0 ? "" : "_" + std::to_string(i));
    w.Doc()["materials"].push_back(Material(material.c_str(), group.r, group.g, group.b, 0.6f));
    MeshBuilder mesh;
    for (const GameBox& box : group.boxes) mesh.Box({box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x});
    primitives.push_back(mesh.Primitive(w, static_cast<int>(i), false));
  }
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", primitives}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

bool WriteGameBoxes(const std::string& path, const char* name, const std::vector<GameBox>& boxes, float r, float g,
                    float b) {
  return WriteBoxGroups(path, name, {{boxes, r, g, b}});
}

// The shop's upper storey (its own writer, with the town house's roof builder below).
bool WriteShopUpperStorey(const std::string& path);

// Shelves standing on the floor from x0 to x1 and y0 to y1, 220 high: two uprights, four boards
// and goods on each board in the colours of `goods`, taking turns.
void AddShopShelf(std::vector<BoxGroup>& groups, int wood, const std::vector<int>& goods, float x0, float x1, float y0,
                  float y1) {
  const bool alongX = x1 - x0 > y1 - y0;
  const auto span = [&](float a0, float a1, float z0, float z1, float inset) {
    return alongX ? GameBox{{a0, y0 + inset, z0}, {a1, y1 - inset, z1}} : GameBox{{x0 + inset, a0, z0}, {x1 - inset, a1, z1}};
  };
  const float a0 = alongX ? x0 : y0, a1 = alongX ? x1 : y1;
  groups[wood].boxes.push_back(span(a0, a0 + 8, 0, 220, 0));
  groups[wood].boxes.push_back(span(a1 - 8, a1, 0, 220, 0));
  int turn = 0;
  for (const float z : {10.0f, 70.0f, 130.0f, 190.0f}) {
    groups[wood].boxes.push_back(span(a0, a1, z, z + 4, 0));
    for (float a = a0 + 16; a + 30 < a1 - 8; a += 42, ++turn)
      groups[goods[turn % goods.size()]].boxes.push_back(span(a, a + 30, z + 4, z + 30 + 8 * (turn % 3), 8));
  }
}

// The enterable shop (prototypes "OpenHouses/Shop/shop01_*"): a shop on the ground floor with a
// flat above it under a slate gable roof. The cut-away hides the front wall, the ceiling and the
// upper storey, and shows the sales room: its counter and the shelves of goods along the back
// and the left wall. The front has two shop windows beside the entrance and the shop's sign
// above them.
bool WriteShop(const std::string& dir) {
  constexpr float kHalfX = 500.0f, kHalfY = 500.0f, kHeight = 300.0f, kWall = 10.0f;
  constexpr float kDoorHalf = 50.0f, kDoorHeight = 225.0f;
  // The floor model: the shell (slab, side walls, the back wall with its doorway) and the room.
  std::vector<BoxGroup> floor = {
      {{{{-kHalfX, -kHalfY, -10.0f}, {kHalfX, kHalfY, 0.0f}},                                // slab
        {{-kHalfX, -kHalfY, 0.0f}, {-kHalfX + 2 * kWall, kHalfY, kHeight}},                  // side
        {{kHalfX - 2 * kWall, -kHalfY, 0.0f}, {kHalfX, kHalfY, kHeight}},                    // side
        {{-kHalfX, kHalfY - kWall, 0.0f}, {-kDoorHalf, kHalfY + kWall, kHeight}},            // back
        {{kDoorHalf, kHalfY - kWall, 0.0f}, {kHalfX, kHalfY + kWall, kHeight}},              // back
        {{-kDoorHalf, kHalfY - kWall, kDoorHeight}, {kDoorHalf, kHalfY + kWall, kHeight}}},  // lintel
       0.62f, 0.6f, 0.56f},
      {{{{-kHalfX + 2 * kWall, -kHalfY, 0.0f}, {kHalfX - 2 * kWall, kHalfY - kWall, 1.0f}}}, 0.78f, 0.74f, 0.66f},  // tiles
      {{}, 0.5f, 0.42f, 0.3f},    // wood
      {{}, 0.86f, 0.84f, 0.78f},  // counter top
      {{}, 0.92f, 0.8f, 0.25f},   // goods: yellow, green, white
      {{}, 0.3f, 0.58f, 0.3f},
      {{}, 0.92f, 0.92f, 0.88f},
  };
  constexpr int kWood = 2, kTop = 3;
  const std::vector<int> goods = {4, 5, 6};
  floor[kWood].boxes.push_back({{-330.0f, -210.0f, 0.0f}, {-80.0f, -140.0f, 100.0f}});
  floor[kTop].boxes.push_back({{-336.0f, -216.0f, 100.0f}, {-74.0f, -134.0f, 106.0f}});
  AddShopShelf(floor, kWood, goods, -kHalfX + 2 * kWall, -kDoorHalf - 30, kHalfY - kWall - 50, kHalfY - kWall);
  AddShopShelf(floor, kWood, goods, kDoorHalf + 30, kHalfX - 2 * kWall, kHalfY - kWall - 50, kHalfY - kWall);
  AddShopShelf(floor, kWood, goods, -kHalfX + 2 * kWall, -kHalfX + 2 * kWall + 50, -280.0f, 380.0f);
  // The front wall part (its origin in the middle of the wall, the street at -y): piers, the
  // plinth under the two shop windows, the fascia over them with the sign, the entrance.
  constexpr float kSill = 50.0f, kTopOfGlass = 220.0f, kInner = 110.0f, kOuter = 440.0f;
  std::vector<BoxGroup> front = {
      {{{{-kHalfX, -kWall, 0.0f}, {-kOuter, kWall, kHeight}},
        {{kOuter, -kWall, 0.0f}, {kHalfX, kWall, kHeight}},
        {{-kInner, -kWall, 0.0f}, {-kDoorHalf, kWall, kHeight}},
        {{kDoorHalf, -kWall, 0.0f}, {kInner, kWall, kHeight}},
        {{-kOuter, -kWall, kTopOfGlass}, {-kInner, kWall, kHeight}},
        {{kInner, -kWall, kTopOfGlass}, {kOuter, kWall, kHeight}},
        {{-kDoorHalf, -kWall, kDoorHeight}, {kDoorHalf, kWall, kHeight}}},
       0.86f, 0.8f, 0.68f},
      {{{{-kOuter, -kWall - 3, 0.0f}, {-kInner, kWall, kSill}}, {{kInner, -kWall - 3, 0.0f}, {kOuter, kWall, kSill}}},
       0.5f, 0.48f, 0.46f},
      {{{{-kOuter, -3.0f, kSill}, {-kInner, 3.0f, kTopOfGlass}}, {{kInner, -3.0f, kSill}, {kOuter, 3.0f, kTopOfGlass}}},
       0.2f, 0.27f, 0.36f},
      {{}, 0.93f, 0.92f, 0.88f},  // window frames
      {{{{-320.0f, -kWall - 8, 236.0f}, {320.0f, -kWall, 292.0f}}}, 0.1f, 0.34f, 0.2f},  // the sign
      {{}, 0.95f, 0.9f, 0.7f},    // its letters
  };
  for (const float side : {-1.0f, 1.0f}) {
    const float x0 = side < 0 ? -kOuter : kInner, x1 = side < 0 ? -kInner : kOuter;
    front[3].boxes.push_back({{x0, -kWall - 2, kSill}, {x1, -3.0f, kSill + 6}});
    front[3].boxes.push_back({{x0, -kWall - 2, kTopOfGlass - 6}, {x1, -3.0f, kTopOfGlass}});
    front[3].boxes.push_back({{(x0 + x1) / 2 - 3, -kWall - 2, kSill}, {(x0 + x1) / 2 + 3, -3.0f, kTopOfGlass}});
  }
  for (float x = -280.0f; x < 280.0f; x += 48.0f)
    front[5].boxes.push_back({{x, -kWall - 10, 250.0f}, {x + 30, -kWall - 8, 278.0f}});
  const std::vector<GameBox> ceiling = {{{-kHalfX, -kHalfY - kWall, kHeight}, {kHalfX, kHalfY + kWall, kHeight + 20}}};
  // The panel, and a handle on both faces near the free edge.
  const std::vector<GameBox> door = {
      {{-4.0f, -2 * kDoorHalf + 2, 0.0f}, {4.0f, -1.0f, kDoorHeight - 3}},
      {{-9.0f, -2 * kDoorHalf + 8, 100.0f}, {9.0f, -2 * kDoorHalf + 22, 108.0f}},
  };
  return WriteBoxGroups(dir + "/shop01_floor.glb", "shop01_floor", floor) &&
         WriteBoxGroups(dir + "/shop01_wall1.glb", "shop01_wall1", front) &&
         WriteGameBoxes(dir + "/shop01_ceiling.glb", "shop01_ceiling", ceiling, 0.5f, 0.26f, 0.2f) &&
         WriteShopUpperStorey(dir + "/shop01_upper.glb") &&
         WriteGameBoxes(dir + "/shop01_door1.glb", "shop01_door1", door, 0.3f, 0.45f, 0.75f);
}

// The small office building (prototypes "OpenHouses/Town/office01_*"), 600 square on the ground
// floor, for sites where a shop does not fit: the floor model is the shell (slab, side walls and a
// closed back wall) with a desk inside; the front wall is a part with the entrance doorway in its
// middle, whose panel is the shop's door.
bool WriteOffice(const std::string& dir) {
  constexpr float kHalf = 300.0f, kHeight = 300.0f, kWall = 10.0f, kDoorHalf = 50.0f, kDoorHeight = 225.0f;
  std::vector<BoxGroup> floor = {
      {{{{-kHalf, -kHalf, -10.0f}, {kHalf, kHalf, 0.0f}},                        // slab
        {{-kHalf, -kHalf, 0.0f}, {-kHalf + 2 * kWall, kHalf, kHeight}},          // side
        {{kHalf - 2 * kWall, -kHalf, 0.0f}, {kHalf, kHalf, kHeight}},            // side
        {{-kHalf, kHalf - 2 * kWall, 0.0f}, {kHalf, kHalf, kHeight}}},           // back
       0.7f, 0.68f, 0.62f},
      {{{{-kHalf + 2 * kWall, -kHalf, 0.0f}, {kHalf - 2 * kWall, kHalf - 2 * kWall, 1.0f}}}, 0.55f, 0.58f, 0.62f},  // carpet
      {{{{100.0f, 120.0f, 0.0f}, {240.0f, 190.0f, 90.0f}}}, 0.45f, 0.36f, 0.26f},  // desk
  };
  std::vector<BoxGroup> front = {
      {{{{-kHalf, -kWall, 0.0f}, {-kDoorHalf, kWall, kHeight}},
        {{kDoorHalf, -kWall, 0.0f}, {kHalf, kWall, kHeight}},
        {{-kDoorHalf, -kWall, kDoorHeight}, {kDoorHalf, kWall, kHeight}}},
       0.82f, 0.8f, 0.74f},
      {{{{-200.0f, -kWall - 8, 240.0f}, {200.0f, -kWall, 290.0f}}}, 0.16f, 0.24f, 0.42f},  // the sign
  };
  return WriteBoxGroups(dir + "/office01_floor.glb", "office01_floor", floor) &&
         WriteBoxGroups(dir + "/office01_wall1.glb", "office01_wall1", front);
}

// A traffic light: a grey pole with a dark housing at its top whose front (the game's +x)
// carries three lamp lenses, red above yellow above green, at the heights the traffic lights'
// lamps are placed (310, 275 and 240 units, 32 units in front of the pole).
bool WriteTrafficLight(const std::string& path) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("trafficlight_body", 0.16f, 0.17f, 0.18f, 0.7f));
  w.Doc()["materials"].push_back(Material("trafficlight_lens", 0.32f, 0.3f, 0.26f, 0.2f));
  const auto add = [](MeshBuilder& mesh, const GameBox& box) {
    mesh.Box({box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x});
  };
  MeshBuilder body, lenses;
  add(body, {{-6.0f, -6.0f, 0.0f}, {6.0f, 6.0f, 335.0f}});     // pole
  add(body, {{6.0f, -18.0f, 220.0f}, {30.0f, 18.0f, 330.0f}});  // housing
  for (float z : {310.0f, 275.0f, 240.0f}) add(lenses, {{30.0f, -12.0f, z - 12.0f}, {32.0f, 12.0f, z + 12.0f}});
  w.Doc()["meshes"].push_back(
      {{"name", "trafficlight"},
       {"primitives", json::array({body.Primitive(w, 0, false), lenses.Primitive(w, 1, false)})}});
  w.Doc()["nodes"].push_back({{"name", "trafficlight"}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The generated vehicle families ("Vehicles/<folder>/<name>..."), in game units (x forward, y
// left, z up): a lower body with an upper part (cabin or box body) in two colours, a wheel part
// model (a tyre around its lateral axis), a revolving door panel (hinge at its origin, reaching
// backwards), for some families one sliding door (a skinned panel with the clips "open", "close"
// and "closed") and for the LFKF a body with a mast and the clips "up", "idle" and "down". The
// same table writes the families' prototypes (--vehicle-prototypes), so that every part a
// prototype names is a model this program writes.
struct VehicleLight {
  int type;  // 1 brake, 2 blue, 3 head, 4 special, 8 and 9 blinkers
  V3 at;
  const char* colour;  // "aarrggbb"
  float flash;
};

struct VehicleFamily {
  const char* folder;
  const char* name;
  const char* label;
  int taskType;
  float length, width, height;
  float bodyTop;               // the top of the lower body
  float upperFrom, upperTo;    // the upper part's x range
  V3 bodyColour, upperColour;
  float wheelRadius;           // 0: no wheels (a boat)
  std::vector<float> axles;    // x of each axle
  std::vector<float> doors;    // x of each revolving door's hinge (front edge), a door on both sides
  float slidingDoor;           // x of the sliding door's front edge on the right side; 0: none
  int passengers, transports;
  bool squad;                  // blue lights on the roof
  bool special;                // a special light: the taxi sign, a helicopter's search light
  bool mast;                   // the LFKF's raising mast
  float cannonAt = 0;          // x of the roof monitor (the "cannon" child); 0: none
};

const std::vector<VehicleFamily>& VehicleFamilies() {
  static const std::vector<VehicleFamily> families = {
      {"Civil", "civilcar01", "Civil car", 0, 420, 180, 150, 95, -120, 80, {0.2f, 0.42f, 0.7f}, {0.55f, 0.7f, 0.8f},
       32, {-130, 130}, {60}, 0, 3, 0, false, false, false},
      {"Civil", "taxi01", "Taxi", 25, 440, 180, 150, 95, -120, 90, {0.92f, 0.78f, 0.15f}, {0.6f, 0.7f, 0.78f},
       32, {-140, 140}, {70, -40}, 0, 3, 0, false, true, false},
      {"Civil", "bus01", "Bus", 26, 1100, 250, 300, 120, -540, 540, {0.85f, 0.85f, 0.82f}, {0.3f, 0.55f, 0.3f},
       45, {-350, 380}, {}, 460, 20, 0, false, false, false},
      {"Civil", "deliverycar01", "Delivery car", 27, 520, 200, 230, 110, -250, 120, {0.9f, 0.9f, 0.88f},
       {0.75f, 0.45f, 0.15f}, 36, {-170, 170}, {230}, 100, 1, 0, false, false, false},
      {"Police", "police01", "Police car", 14, 460, 185, 155, 95, -130, 90, {0.2f, 0.45f, 0.3f},
       {0.88f, 0.88f, 0.86f}, 33, {-145, 145}, {70, -40}, 0, 4, 2, true, false, false},
      {"Ambulance", "ambulance01", "Ambulance", 24, 600, 210, 260, 115, -300, 130, {0.95f, 0.95f, 0.93f},
       {0.85f, 0.2f, 0.15f}, 38, {-200, 200}, {270}, 120, 3, 1, true, false, false},
      // The fire engine is the fire brigade's equipment truck (type 7), as the catalogue's LF:
      // type 4 is the tow truck's.
      {"Fire", "fireengine01", "Fire engine", 7, 800, 250, 300, 130, -400, 260, {0.8f, 0.1f, 0.08f},
       {0.85f, 0.82f, 0.78f}, 50, {-250, 280}, {380, 290}, 0, 6, 0, true, false, false},
      {"Fire", "fireboat01", "Fire boat", 12, 700, 240, 200, 80, -150, 150, {0.8f, 0.12f, 0.1f},
       {0.92f, 0.92f, 0.9f}, 0, {}, {}, 0, 4, 2, true, false, false},
      {"Fire", "lfkf01", "LFKF", 201, 620, 240, 220, 120, -300, 60, {0.75f, 0.1f, 0.08f}, {0.25f, 0.25f, 0.27f},
       42, {-200, 200}, {200}, 0, 2, 0, true, false, true},
      // A train (a locomotive that tows two wagons) and a truck that tows a trailer.
      {"Towing", "locomotive01", "Locomotive", 0, 1400, 280, 380, 160, -250, 650, {0.15f, 0.3f, 0.55f},
       {0.2f, 0.2f, 0.22f}, 40, {-450, -250, 250, 450}, {560}, 0, 2, 0, false, false, false},
      {"Towing", "wagon01", "Passenger wagon", 0, 1500, 280, 360, 150, -700, 700, {0.7f, 0.15f, 0.12f},
       {0.85f, 0.85f, 0.8f}, 40, {-550, -350, 350, 550}, {}, 0, 0, 0, false, false, false},
      {"Towing", "wagon02", "Freight wagon", 0, 1500, 280, 320, 300, -700, 700, {0.35f, 0.25f, 0.18f},
       {0.3f, 0.22f, 0.16f}, 40, {-550, -350, 350, 550}, {}, 0, 0, 0, false, false, false},
      {"Towing", "truck01", "Trailer truck", 0, 600, 250, 320, 130, 50, 300, {0.9f, 0.55f, 0.1f}, {0.3f, 0.3f, 0.32f},
       48, {-180, 200}, {260}, 0, 2, 0, false, false, false},
      {"Towing", "trailer01", "Trailer", 0, 1200, 250, 380, 140, -600, 600, {0.8f, 0.8f, 0.82f},
       {0.55f, 0.6f, 0.7f}, 48, {-480, -330}, {}, 0, 0, 0, false, false, false},
      // Cannon vehicles and the police water cannon: a monitor on the roof.
      {"Fire", "tlf01", "TLF", 8, 760, 250, 300, 130, -380, 240, {0.8f, 0.1f, 0.08f}, {0.85f, 0.82f, 0.78f}, 48,
       {-240, 260}, {360}, 0, 3, 0, true, false, false, -100},
      {"Fire", "flb01", "FLB", 10, 900, 280, 220, 90, -200, 200, {0.8f, 0.12f, 0.1f}, {0.92f, 0.92f, 0.9f}, 0, {},
       {}, 0, 4, 0, true, false, false, 300},
      {"Fire", "lpf01", "LPF", 11, 820, 250, 300, 130, -400, 260, {0.78f, 0.12f, 0.08f}, {0.9f, 0.9f, 0.88f}, 50,
       {-260, 290}, {390}, 0, 3, 0, true, false, false, -120},
      {"Police", "waw01", "Water cannon", 18, 800, 250, 300, 130, -380, 260, {0.2f, 0.45f, 0.3f},
       {0.88f, 0.88f, 0.86f}, 50, {-250, 280}, {380}, 0, 2, 0, true, false, false, 150},
      // The turntable ladder (its ladder parts below).
      {"Fire", "dlk01", "DLK", 6, 900, 250, 280, 130, 250, 450, {0.8f, 0.1f, 0.08f}, {0.85f, 0.82f, 0.78f},
       50, {-300, 300}, {400}, 0, 3, 0, true, false, false},
      // The fire-fighting aircraft (a long fuselage under a broad wing-like upper part), the
      // police drone and its carrier van, the fire drone and its carrier van.
      {"Fire", "firefighterplane01", "Fire-fighting aircraft", 9, 1400, 320, 260, 200, -250, 250,
       {0.85f, 0.15f, 0.1f}, {0.92f, 0.85f, 0.2f}, 0, {}, {}, 0, 2, 0, false, false, false},
      {"Police", "sekdf", "SEKDF", 302, 560, 210, 250, 115, -260, 150, {0.2f, 0.45f, 0.3f}, {0.88f, 0.88f, 0.86f},
       36, {-180, 180}, {200}, 0, 2, 0, true, false, false},
      {"Police", "sekd", "SEKD", 303, 90, 90, 40, 25, -30, 30, {0.15f, 0.15f, 0.17f}, {0.2f, 0.45f, 0.3f}, 0, {},
       {}, 0, 0, 0, false, false, false},
      {"Fire Department", "FWDF", "FWDF", 410, 560, 210, 250, 115, -260, 150, {0.8f, 0.1f, 0.08f},
       {0.85f, 0.82f, 0.78f}, 36, {-180, 180}, {200}, 0, 2, 0, true, false, false},
      {"Fire Department", "FWD", "FWD", 411, 110, 110, 45, 28, -35, 35, {0.8f, 0.1f, 0.08f}, {0.9f, 0.9f, 0.9f}, 0,
       {}, {}, 0, 0, 0, false, false, false},
      // The crane (its boom parts and the supports' body below).
      {"TEC", "bkf01", "BKF", 1, 1000, 260, 300, 130, 300, 480, {0.12f, 0.25f, 0.62f}, {0.9f, 0.9f, 0.88f},
       50, {-380, -180, 180, 380}, {420}, 0, 2, 0, true, false, false},
      // --- Decontamination, evacuation transport, hose-connector tanker ---
      // The decontamination vehicle (persons ride in its transport seats while it works), the
      // large evacuation transport with a turbine on its roof and a dummy door at its bow, and
      // the tanker with four hose connectors on its flanks (their parts below).
      {"Fire", "dekon01", "DeKon-P", 5, 760, 250, 300, 130, -380, 240, {0.8f, 0.1f, 0.08f}, {0.9f, 0.9f, 0.2f}, 48,
       {-240, 260}, {360}, 0, 2, 4, true, false, false},
      {"Ambulance", "transevac01", "TransEvac", 400, 1600, 420, 420, 200, -600, 500, {0.95f, 0.95f, 0.93f},
       {0.85f, 0.2f, 0.15f}, 60, {-550, -350, 450}, {600}, 0, 2, 0, true, false, false},
      {"Fire", "gtf01", "GTF", 200, 900, 250, 300, 130, 200, 430, {0.8f, 0.1f, 0.08f}, {0.85f, 0.82f, 0.78f}, 50,
       {-300, 320}, {420}, 0, 2, 0, true, false, false},
      // --- Helicopters, bridge layer, floodlight ---
      // The police helicopter with its searchlight under the nose, the ambulance helicopter with
      // its rope and stretcher, the rope-rescue helicopter with its lift arm (each a cabin, a tail
      // boom, skids and a rotor; the parts below), the bridge layer with its loading crane, boat
      // and supports, and the floodlight vehicle with its mast.
      {"Police", "phc01", "PHC", 16, 1100, 250, 330, 190, -260, 200, {0.2f, 0.45f, 0.3f}, {0.88f, 0.88f, 0.86f}, 0,
       {}, {}, 0, 2, 0, true, true, false},
      {"Ambulance", "rhc01", "RHC", 22, 1100, 250, 330, 190, -260, 200, {0.95f, 0.95f, 0.93f},
       {0.85f, 0.2f, 0.15f}, 0, {}, {}, 0, 2, 1, true, true, false},
      {"TEC", "bh01", "BH", 102, 1500, 300, 400, 230, -400, 300, {0.12f, 0.25f, 0.62f}, {0.9f, 0.9f, 0.88f}, 0, {},
       {}, 0, 4, 2, true, true, false},
      {"TEC", "blf01", "BLF", 2, 1000, 260, 300, 130, 300, 480, {0.12f, 0.25f, 0.62f}, {0.9f, 0.9f, 0.88f}, 50,
       {-380, -180, 180, 380}, {420}, 0, 2, 0, true, false, false},
      {"Fire", "rw01", "RW", 7, 760, 250, 290, 130, 150, 380, {0.8f, 0.1f, 0.08f}, {0.85f, 0.82f, 0.78f}, 48,
       {-240, 260}, {330}, 0, 3, 0, true, true, false},
      // --- Getaway car ---
      // The gangsters' getaway car: a dark saloon with a rifle that comes out of its right rear
      // window (the "rifle" part below).
      {"Civil", "getawaycar01", "Getaway car", 28, 450, 185, 145, 92, -125, 85, {0.12f, 0.12f, 0.14f},
       {0.35f, 0.38f, 0.42f}, 32, {-145, 145}, {70, -40}, 0, 3, 0, false, false, false},
      // --- Boat transporter, low loader, wheel loader ---
      // The boat transporter and the low loader (a cabin ahead of a flat bed with a ramp at the
      // back), the boat and the wheel loader they carry (models only: no module of their own)
      // and the wheel loader that drives off the low loader.
      {"Fire Department", "tfmb01", "TFMB", 13, 1100, 250, 300, 110, 330, 550, {0.8f, 0.1f, 0.08f},
       {0.85f, 0.82f, 0.78f}, 45, {-400, -250, 350}, {450}, 0, 2, 0, true, false, false},
      {"Fire Department", "fmb_anim", "Boat on trailer", 0, 650, 220, 170, 70, -200, 40, {0.85f, 0.12f, 0.1f},
       {0.92f, 0.92f, 0.9f}, 0, {}, {}, 0, 0, 0, false, false, false},
      {"TEC", "trl01", "TRL", 101, 1300, 260, 300, 100, 420, 650, {0.12f, 0.25f, 0.62f}, {0.9f, 0.9f, 0.88f}, 45,
       {-520, -370, -220, 450}, {550}, 0, 2, 0, true, false, false},
      {"TEC", "fgr_rb_dozer", "Wheel loader on trailer", 0, 560, 240, 300, 120, -200, 40, {0.95f, 0.75f, 0.1f},
       {0.3f, 0.3f, 0.32f}, 60, {-170, 150}, {}, 0, 0, 0, false, false, false},
      {"TEC", "rl01", "RL", 100, 560, 240, 300, 120, -200, 40, {0.95f, 0.75f, 0.1f}, {0.3f, 0.3f, 0.32f}, 60,
       {-170, 150}, {-40}, 0, 1, 0, true, false, false},
      // --- Tow truck ---
      // The tow truck: a cabin ahead of a flat bed with a lifting frame at its back end; its
      // loaded model ("asf2") carries a wreck on the bed.
      {"TEC", "asf", "ASF", 4, 760, 250, 300, 110, 180, 380, {0.95f, 0.62f, 0.1f}, {0.9f, 0.9f, 0.88f}, 45,
       {-230, 260}, {330}, 0, 2, 0, false, false, false},
      // --- TV helicopter, police rope helicopter ---
      // The television crew's helicopter (civil, no blue lights) and the police helicopter that
      // lets officers down on its rope (the rope-rescue helicopter's lift arm and strap).
      {"Civil", "tvheli01", "TV Heli", 29, 1000, 240, 320, 185, -240, 190, {0.95f, 0.95f, 0.93f},
       {0.15f, 0.3f, 0.7f}, 0, {}, {}, 0, 2, 0, false, false, false},
      {"Police", "sekhc01", "SEKHC", 301, 1300, 280, 380, 215, -340, 260, {0.2f, 0.45f, 0.3f},
       {0.88f, 0.88f, 0.86f}, 0, {}, {}, 0, 4, 0, true, false, false},
      // --- Emergency doctor's car ---
      // The emergency doctor's car: an estate car in the ambulance's colours that brings the
      // doctor (and a driver) to a patient; it carries no patients.
      {"Ambulance", "nef01", "NEF", 21, 470, 190, 160, 100, -130, 100, {0.95f, 0.95f, 0.93f},
       {0.85f, 0.2f, 0.15f}, 33, {-150, 150}, {70, -40}, 0, 2, 0, true, false, false},
      // --- Crash at a crossing ---
      // The car that crashes into a crossing, and the crushed wreck it leaves: shorter, its cabin
      // pressed flat, in dull dented grey and soot; a person trapped in the wreck is cut free
      // with the jaws of life.
      {"Civil", "crashcar01", "Crash car", 0, 430, 185, 150, 95, -120, 85, {0.62f, 0.62f, 0.6f},
       {0.5f, 0.62f, 0.7f}, 32, {-135, 135}, {60}, 0, 3, 0, false, false, false},
      {"Civil", "crashwreck01", "Crushed car", 0, 360, 195, 105, 80, -90, 40, {0.38f, 0.37f, 0.35f},
       {0.2f, 0.21f, 0.23f}, 30, {-110, 110}, {50}, 0, 2, 0, false, false, false},
      // The civil helicopter that crashes in a storm: the TV helicopter's shape in its own
      // colours, its main rotor on a joint that spins on "fly" and runs down on "stop".
      {"Civil Air", "stormheli01", "Crash Heli", 29, 1000, 240, 320, 185, -240, 190,
       {0.85f, 0.25f, 0.12f}, {0.9f, 0.9f, 0.88f}, 0, {}, {}, 0, 2, 0, false, false, false},
  };
  return families;
}

// Parts that vehicle modules make from named prototype children: the transport's "turbine" and
// "dummydoor", the tanker's "connector0" to "connector3" (each turned so that its x axis points
// away from the flank a hose comes from).
struct ServicePart {
  int taskType;
  const char* name;
  V3 at;
  float degrees;
  std::vector<GameBox> boxes;
  V3 colour;
  // A part that slides this far along the game's y on its clip "out" and back on "in" (the
  // bridge layer's supports); 0: a plain part without clips.
  float slide = 0;
};
const std::vector<ServicePart>& ServiceParts() {
  static const std::vector<ServicePart> parts = {
      {400, "turbine", {-300, 0, 420}, 0, {{{-90, -90, 0}, {90, 90, 30}}, {{-15, -150, 30}, {15, 150, 40}}},
       {0.3f, 0.3f, 0.32f}},
      {400, "dummydoor", {800, 0, 60}, 0, {{{-6, -120, 0}, {6, 120, 220}}}, {0.7f, 0.7f, 0.72f}},
      {200, "connector0", {-380, 125, 70}, 90, {{{0, -12, -12}, {30, 12, 12}}}, {0.75f, 0.72f, 0.6f}},
      {200, "connector1", {-380, -125, 70}, -90, {{{0, -12, -12}, {30, 12, 12}}}, {0.75f, 0.72f, 0.6f}},
      {200, "connector2", {-250, 125, 70}, 90, {{{0, -12, -12}, {30, 12, 12}}}, {0.75f, 0.72f, 0.6f}},
      {200, "connector3", {-250, -125, 70}, -90, {{{0, -12, -12}, {30, 12, 12}}}, {0.75f, 0.72f, 0.6f}},
      // The rope-rescue helicopter's lift arm over its right-hand door (a post and a beam
      // reaching out sideways); the bridge layer's work boat on its loading bed (its x extent
      // is the boat length the launch takes) and its two supports under the back, which slide
      // out sideways.
      {102, "liftarm", {150, -150, 300}, 0, {{{-10, -10, -60}, {10, 10, 0}}, {{-10, -120, -10}, {10, 0, 0}}},
       {0.85f, 0.7f, 0.1f}},
      {2, "boat", {-150, 0, 135}, 0, {{{-200, -80, 0}, {200, 80, 45}}, {{-140, -50, 45}, {-50, 50, 110}}},
       {0.92f, 0.45f, 0.1f}},
      {2, "support1", {-420, 110, 30}, 0, {{{-15, -60, 15}, {15, 10, 35}}, {{-25, 0, 0}, {25, 30, 15}}},
       {0.85f, 0.7f, 0.1f}, 80},
      {2, "support2", {-420, -110, 30}, 0, {{{-15, -10, 15}, {15, 60, 35}}, {{-25, -30, 0}, {25, 0, 15}}},
       {0.85f, 0.7f, 0.1f}, -80},
      // The police rope helicopter's lift arm over its right-hand door.
      {301, "liftarm", {120, -140, 280}, 0, {{{-10, -10, -60}, {10, 10, 0}}, {{-10, -110, -10}, {10, 0, 0}}},
       {0.85f, 0.7f, 0.1f}},
  };
  return parts;
}

// The box of the lower body and of the upper part (game units, z from the ground).
void VehicleBodyBoxes(const VehicleFamily& v, GameBox& lower, GameBox& upper) {
  const float bottom = v.wheelRadius > 0 ? v.wheelRadius * 0.6f : 0.0f;
  lower = {{-v.length / 2, -v.width / 2, bottom}, {v.length / 2, v.width / 2, v.bodyTop}};
  upper = {{v.upperFrom, -v.width / 2 + 8, v.bodyTop}, {v.upperTo, v.width / 2 - 8, v.height}};
}

void AddGameBox(MeshBuilder& mesh, const GameBox& box, int joint = 0) {
  mesh.Box({box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint);
}

bool WriteVehicleBody(const std::string& path, const VehicleFamily& v) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f));
  w.Doc()["materials"].push_back(Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f));
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  MeshBuilder body, top;
  AddGameBox(body, lower);
  AddGameBox(top, upper);
  w.Doc()["meshes"].push_back(
      {{"name", v.name}, {"primitives", json::array({body.Primitive(w, 0, false), top.Primitive(w, 1, false)})}});
  w.Doc()["nodes"].push_back({{"name", v.name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// A clip of five keys over `seconds` that moves joint 1 of a two-joint rig from `from` to `to`
// (glTF axes) and turns nothing.
RigClip MoveClip(const char* name, V3 from, V3 to, float seconds) {
  RigClip clip;
  clip.name = name;
  constexpr int kKeys = 5;
  std::vector<V3> moves;
  for (int k = 0; k < kKeys; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kKeys - 1);
    clip.times.push_back(t * seconds);
    clip.rotations.push_back({Quat{0, 0, 0, 1}, Quat{0, 0, 0, 1}});
    moves.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t});
  }
  clip.moves.push_back({1, moves});
  return clip;
}

// The LFKF's body: the lower body and cabin bound to the root, a mast on the back bound to the
// joint "mast", which rises on "up", stays up on "idle" and comes down on "down".
bool WriteVehicleMastBody(const std::string& path, const VehicleFamily& v) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const V3 mastFoot{-v.length / 2 + 60, 0, v.bodyTop};
  // glTF axes: x the game's y, y the game's z, z the game's x.
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"mast", 0, {mastFoot.y, mastFoot.z, mastFoot.x}}};
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  const GameBox mast{{mastFoot.x - 25, -25, mastFoot.z}, {mastFoot.x + 25, 25, mastFoot.z + 260}};
  const GameBox head{{mastFoot.x - 45, -45, mastFoot.z + 260}, {mastFoot.x + 45, 45, mastFoot.z + 300}};
  const std::vector<RigPart> parts = {part(lower, 0, 0), part(upper, 0, 1), part(mast, 1, 2), part(head, 1, 1)};
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("mast", 0.7f, 0.7f, 0.72f, 0.3f)};
  // The mast lies 200 units low (sunk into the body) and rises to its full height.
  const V3 down{mastFoot.y, mastFoot.z - 200, mastFoot.x}, up{mastFoot.y, mastFoot.z, mastFoot.x};
  const std::vector<RigClip> clips = {MoveClip("up", down, up, 2.0f), MoveClip("idle", up, up, 1.0f),
                                      MoveClip("down", up, down, 2.0f)};
  return WriteRig(path, v.name, joints, parts, materials, clips);
}

// A tyre with a hub, its axis along the game's y (the glTF x axis).
bool WriteVehicleWheel(const std::string& path, const char* name, float radius) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("tyre", 0.08f, 0.08f, 0.09f, 0.9f));
  w.Doc()["materials"].push_back(Material("hub", 0.7f, 0.7f, 0.72f, 0.3f));
  MeshBuilder tyre, hub;
  tyre.Cylinder(radius, -12, 12, 20);
  hub.Cylinder(radius * 0.5f, -13, 13, 12);
  // The cylinders lie along the glTF z axis: turn them a quarter about y onto the x axis.
  for (MeshBuilder* mesh : {&tyre, &hub}) {
    for (std::size_t i = 0; i + 2 < mesh->positions.size(); i += 3) {
      const float x = mesh->positions[i], z = mesh->positions[i + 2];
      mesh->positions[i] = z;
      mesh->positions[i + 2] = -x;
      const float nx = mesh->normals[i], nz = mesh->normals[i + 2];
      mesh->normals[i] = nz;
      mesh->normals[i + 2] = -nx;
    }
  }
  w.Doc()["meshes"].push_back(
      {{"name", name}, {"primitives", json::array({tyre.Primitive(w, 0, false), hub.Primitive(w, 1, false)})}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

constexpr float kDoorLength = 95.0f;
constexpr float kDoorThickness = 4.0f;
constexpr float kLockerLength = 110.0f;
// The floor of a helicopter's cabin over the ground (its doors start above it).
constexpr float kHeliFloor = 45.0f;

bool IsHeliFamily(const VehicleFamily& v);

// The lower edge of the doors over the ground.
float DoorSill(const VehicleFamily& v) { return IsHeliFamily(v) ? kHeliFloor + 5 : v.wheelRadius * 0.6f + 10; }

float DoorHeight(const VehicleFamily& v) {
  return IsHeliFamily(v) ? v.bodyTop - kHeliFloor - 15 : v.height - (v.wheelRadius * 0.6f) - 25.0f;
}

// A door panel: its hinge edge at the origin, reaching backwards (local -x), `length` long and
// `height` high, in `colour`, with a window over its upper part or a handle bar without one.
struct DoorPanel {
  float length, height;
  V3 colour;
  bool window;
};
bool WriteDoorPanel(const std::string& path, const char* name, const DoorPanel& door) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("door", door.colour.x, door.colour.y, door.colour.z, 0.45f));
  w.Doc()["materials"].push_back(door.window ? Material("window", 0.35f, 0.45f, 0.55f, 0.15f)
                                             : Material("handle", 0.2f, 0.2f, 0.22f, 0.3f));
  MeshBuilder panel, extra;
  if (door.window) {
    AddGameBox(panel, {{-door.length, -kDoorThickness / 2, 0}, {0, kDoorThickness / 2, door.height * 0.55f}});
    AddGameBox(extra, {{-door.length + 8, -kDoorThickness / 2 - 1, door.height * 0.55f},
                       {-8, kDoorThickness / 2 + 1, door.height - 8}});
  } else {
    AddGameBox(panel, {{-door.length, -kDoorThickness / 2, 0}, {0, kDoorThickness / 2, door.height}});
    AddGameBox(extra, {{-door.length + 6, -kDoorThickness / 2 - 2, door.height * 0.45f},
                       {-door.length + 14, kDoorThickness / 2 + 2, door.height * 0.6f}});
  }
  w.Doc()["meshes"].push_back(
      {{"name", name}, {"primitives", json::array({panel.Primitive(w, 0, false), extra.Primitive(w, 1, false)})}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The crew's door: a panel with a window in the body colour.
bool WriteVehicleDoor(const std::string& path, const char* name, const VehicleFamily& v) {
  return WriteDoorPanel(path, name, {kDoorLength, DoorHeight(v), v.bodyColour, true});
}

// The sliding door: a panel on the joint "door" that slides backwards and out on "open", back on
// "close", and stands shut on "closed".
bool WriteVehicleSlidingDoor(const std::string& path, const char* name, const VehicleFamily& v) {
  const float height = DoorHeight(v);
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"door", 0, {0, 0, 0}}};
  const GameBox panel{{-kDoorLength * 1.2f, -kDoorThickness / 2, 0}, {0, kDoorThickness / 2, height}};
  const std::vector<RigPart> parts = {
      {{panel.lo.y, panel.lo.z, panel.lo.x}, {panel.hi.y, panel.hi.z, panel.hi.x}, 1, 0}};
  const std::vector<json> materials = {Material("door", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.45f)};
  // glTF translation of the joint: x the game's y (out is -y on the right side), z the game's x.
  const V3 shut{0, 0, 0}, open{-8.0f, 0, -kDoorLength * 1.1f};
  const std::vector<RigClip> clips = {MoveClip("open", shut, open, 1.0f), MoveClip("close", open, shut, 1.0f),
                                      MoveClip("closed", shut, shut, 0.5f)};
  return WriteRig(path, name, joints, parts, materials, clips);
}

std::string VehicleBase(const VehicleFamily& v) { return std::string("Vehicles/") + v.folder + "/" + v.name; }

// The roof monitor of a cannon vehicle: a turntable, a body and a barrel along +x (the nozzle at the
// barrel's end), grey, with its origin at the centre of its foot.
bool WriteVehicleCannon(const std::string& path, const char* name) {
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("monitor", 0.62f, 0.63f, 0.66f, 0.3f));
  MeshBuilder mesh;
  AddGameBox(mesh, {{-30, -30, 0}, {30, 30, 14}});
  AddGameBox(mesh, {{-22, -18, 14}, {26, 18, 44}});
  AddGameBox(mesh, {{20, -7, 24}, {110, 7, 38}});
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", json::array({mesh.Primitive(w, 0, false)})}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// --- Turntable ladder ---
// The ladder of the turntable ladder family (task type 6): the turntable ("base"), four
// telescopic sections ("l1" to "l4", each lying along +x from its hinge), the rescue basket
// ("basket", its floor 110 below its origin where the person stands) and the monitor
// ("cannon", hanging 110 below its pivot), at these rest positions on the vehicle.
bool IsLadderFamily(const VehicleFamily& v) { return v.taskType == 6; }

struct LadderPart {
  const char* name;
  V3 at;  // rest position on the vehicle
};
const LadderPart kLadderParts[] = {
    {"basket", {240, 0, 300}}, {"l1", {-300, 0, 170}}, {"l2", {-290, 0, 174}}, {"l3", {-280, 0, 178}},
    {"l4", {-270, 0, 182}},    {"base", {-260, 0, 130}}, {"cannon", {330, 40, 380}}};
const float kLadderSectionLength[4] = {520, 500, 480, 460};
const float kLadderSectionHalfWidth[4] = {45, 38, 31, 24};

// The basket's and monitor's two clips: "dlk_basket_down" lowers the part's joint by 110 from
// its folded height, "dlk_basket_up" raises it back.
std::vector<RigClip> LadderBasketClips() {
  const V3 folded{0, 110, 0}, lowered{0, 0, 0};
  return {MoveClip("dlk_basket_up", lowered, folded, 2.0f), MoveClip("dlk_basket_down", folded, lowered, 2.0f)};
}

bool WriteLadderParts(const std::string& base) {
  const auto gameBox = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  bool ok = WriteBoxGroups(base + "_base.glb", "dlk01_base", {{{{{-80, -80, 0}, {80, 80, 40}}}, 0.3f, 0.3f, 0.32f}});
  for (int i = 0; i < 4; ++i) {
    const float w = kLadderSectionHalfWidth[i];
    const float grey = 0.62f + 0.08f * static_cast<float>(i);
    // Two rails and the rungs' plate between them.
    const std::vector<GameBox> rails = {{{0, -w, 0}, {kLadderSectionLength[i], -w + 8, 24}},
                                        {{0, w - 8, 0}, {kLadderSectionLength[i], w, 24}}};
    const std::vector<GameBox> plate = {{{0, -w + 8, 4}, {kLadderSectionLength[i], w - 8, 8}}};
    const std::string name = "dlk01_l" + std::to_string(i + 1);
    ok = ok && WriteBoxGroups(base + "_l" + std::to_string(i + 1) + ".glb", name.c_str(),
                              {{rails, grey, grey, grey + 0.02f}, {plate, 0.8f, 0.12f, 0.1f}});
  }
  const std::vector<RigJoint> basketJoints = {{"root", -1, {0, 0, 0}}, {"basket", 0, {0, 0, 0}}};
  const std::vector<RigPart> basket = {gameBox({{0, -60, -120}, {100, 60, -110}}, 1, 0),
                                       gameBox({{0, -60, -110}, {100, -54, -20}}, 1, 1),
                                       gameBox({{0, 54, -110}, {100, 60, -20}}, 1, 1),
                                       gameBox({{94, -60, -110}, {100, 60, -20}}, 1, 1)};
  ok = ok && WriteRig(base + "_basket.glb", "dlk01_basket", basketJoints, basket,
                      {Material("floor", 0.3f, 0.3f, 0.32f, 0.6f), Material("rail", 0.8f, 0.12f, 0.1f, 0.4f)},
                      LadderBasketClips());
  const std::vector<RigJoint> cannonJoints = {{"root", -1, {0, 0, 0}}, {"cannon", 0, {0, 0, 0}}};
  const std::vector<RigPart> cannon = {gameBox({{-12, -12, -130}, {12, 12, -102}}, 1, 0),
                                       gameBox({{0, -8, -118}, {70, 8, -102}}, 1, 1)};
  ok = ok && WriteRig(base + "_cannon.glb", "dlk01_cannon", cannonJoints, cannon,
                      {Material("mount", 0.3f, 0.3f, 0.32f, 0.5f), Material("nozzle", 0.75f, 0.72f, 0.6f, 0.3f)},
                      LadderBasketClips());
  return ok;
}

// --- Crane ---
// The crane family (task type 1): the turntable ("base"), the boom's four sections ("arm" the
// outer one, "arm2" the tip that moves first, "arm3", "arm4"; each lying along +x from its hinge,
// its length the x extent of its box), and the hook ("hook", hanging below its origin), at these
// rest positions on the vehicle. The body carries four supports that slide out sideways on the
// clip "supports_out".
bool IsCraneFamily(const VehicleFamily& v) { return v.taskType == 1; }

struct CranePart {
  const char* name;
  V3 at;  // rest position on the vehicle
  GameBox box;
  V3 colour;
};
const CranePart kCraneParts[] = {
    {"arm", {-300, 0, 200}, {{0, -30, 0}, {600, 30, 50}}, {0.95f, 0.75f, 0.1f}},
    {"arm2", {-280, 0, 209}, {{0, -18, 0}, {540, 18, 32}}, {0.95f, 0.8f, 0.2f}},
    {"arm3", {-290, 0, 206}, {{0, -22, 0}, {560, 22, 38}}, {0.92f, 0.78f, 0.15f}},
    {"arm4", {-295, 0, 203}, {{0, -26, 0}, {580, 26, 44}}, {0.9f, 0.76f, 0.12f}},
    {"base", {-250, 0, 130}, {{-90, -90, 0}, {90, 90, 70}}, {0.3f, 0.3f, 0.32f}},
    {"hook", {250, 0, 190}, {{-15, -15, -60}, {15, 15, 0}}, {0.2f, 0.2f, 0.2f}},
};

// The body with the supports: the lower body and cabin bound to the root, two pairs of supports
// bound to the joints "supports_l" and "supports_r", which slide 90 out to either side on the clip
// of the name (the crane's "supports_out", the turntable ladder's "dlk_support_out").
bool WriteSupportsBody(const std::string& path, const VehicleFamily& v, const char* clipName) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  // glTF axes: x the game's y, y the game's z, z the game's x.
  const std::vector<RigJoint> joints = {
      {"root", -1, {0, 0, 0}}, {"supports_l", 0, {0, 0, 0}}, {"supports_r", 0, {0, 0, 0}}};
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  std::vector<RigPart> parts = {part(lower, 0, 0), part(upper, 0, 1)};
  const float half = v.width / 2;
  for (float x : {-v.length / 2 + 60, v.length / 2 - 260}) {
    // A beam under the body and its foot at the outer end.
    parts.push_back(part({{x - 15, half - 100, 20}, {x + 15, half, 45}}, 1, 2));
    parts.push_back(part({{x - 25, half - 30, 0}, {x + 25, half + 10, 20}}, 1, 2));
    parts.push_back(part({{x - 15, -half, 20}, {x + 15, -half + 100, 45}}, 2, 2));
    parts.push_back(part({{x - 25, -half - 10, 0}, {x + 25, -half + 30, 20}}, 2, 2));
  }
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("supports", 0.85f, 0.7f, 0.1f, 0.4f)};
  RigClip clip;
  clip.name = clipName;
  constexpr int kKeys = 5;
  std::vector<V3> left, right;
  for (int k = 0; k < kKeys; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kKeys - 1);
    clip.times.push_back(t * 2.0f);
    clip.rotations.push_back({Quat{0, 0, 0, 1}, Quat{0, 0, 0, 1}, Quat{0, 0, 0, 1}});
    left.push_back({90 * t, 0, 0});
    right.push_back({-90 * t, 0, 0});
  }
  clip.moves.push_back({1, left});
  clip.moves.push_back({2, right});
  return WriteRig(path, v.name, joints, parts, materials, {clip});
}

bool WriteCraneParts(const std::string& base) {
  bool ok = true;
  for (const CranePart& part : kCraneParts) {
    const std::string name = std::string("bkf01_") + part.name;
    std::vector<GameBox> boxes = {part.box};
    if (std::strcmp(part.name, "hook") == 0) {
      // The block and the hook's bend below it.
      boxes = {{{-15, -15, -30}, {15, 15, 0}}, {{-4, -4, -55}, {4, 4, -30}}, {{-4, -4, -60}, {15, 4, -55}}};
    }
    ok = ok && WriteBoxGroups(base + "_" + part.name + ".glb", name.c_str(),
                              {{boxes, part.colour.x, part.colour.y, part.colour.z}});
  }
  return ok;
}

// --- Helicopters, bridge layer, floodlight ---
bool IsHeliFamily(const VehicleFamily& v) {
  return v.taskType == 16 || v.taskType == 22 || v.taskType == 29 || v.taskType == 102 || v.taskType == 301;
}
bool IsBridgeLayerFamily(const VehicleFamily& v) { return v.taskType == 2; }
// The lighting vehicle RW carries the floodlight mast; the fire engine shares its type 7 (the
// fire brigade's equipment truck) without one.
bool IsFloodlightFamily(const VehicleFamily& v) { return std::string(v.name) == "rw01"; }

// A helicopter standing on its skids (z 0): the cabin in the body colour with a nose, a roof
// band in the upper colour and the windscreen, the tail boom with its fin and the tail rotor,
// the skids on four struts, and the main rotor's mast with two crossed blades on the roof.
bool WriteHelicopterBody(const std::string& path, const VehicleFamily& v) {
  const float half = v.width / 2, front = v.length / 2, back = -v.length / 2;
  constexpr float kFloor = 45;  // the cabin's floor over the ground
  const float blade = v.length * 0.45f;
  const float rotor = v.height;
  const std::vector<GameBox> body = {{{v.upperFrom, -half, kFloor}, {front - 70, half, v.bodyTop}},
                                     {{front - 70, -half + 30, kFloor + 25}, {front, half - 30, v.bodyTop - 30}},
                                     {{back + 60, -22, v.bodyTop - 40}, {v.upperFrom, 22, v.bodyTop + 10}},
                                     {{back, -8, v.bodyTop - 40}, {back + 90, 8, v.bodyTop + 150}}};
  const std::vector<GameBox> upper = {{{v.upperFrom, -half + 10, v.bodyTop}, {v.upperTo, half - 10, v.height - 40}}};
  const std::vector<GameBox> windows = {
      {{v.upperTo, -half + 22, v.bodyTop}, {front - 90, half - 22, v.height - 70}},
      {{front - 70, -half + 40, v.bodyTop - 30}, {front - 20, half - 40, v.bodyTop + 20}}};
  std::vector<GameBox> metal = {{{v.upperFrom - 40, -half - 25, 0}, {front - 110, -half - 10, 10}},
                                {{v.upperFrom - 40, half + 10, 0}, {front - 110, half + 25, 10}},
                                {{-25, -25, v.height - 40}, {25, 25, rotor}},
                                {{-blade, -18, rotor}, {blade, 18, rotor + 6}},
                                {{-18, -blade, rotor}, {18, blade, rotor + 6}},
                                {{back + 20, 9, v.bodyTop + 20}, {back + 50, 13, v.bodyTop + 180}},
                                {{back - 35, 9, v.bodyTop + 85}, {back + 105, 13, v.bodyTop + 115}}};
  for (float x : {v.upperFrom + 60, front - 200})
    for (float side : {-1.0f, 1.0f}) {
      const float y = side * (half + 2);
      metal.push_back({{x - 8, std::min(y, side * (half - 20)), 5}, {x + 8, std::max(y, side * (half - 20)), kFloor}});
    }
  return WriteBoxGroups(path, v.name,
                        {{body, v.bodyColour.x, v.bodyColour.y, v.bodyColour.z},
                         {upper, v.upperColour.x, v.upperColour.y, v.upperColour.z},
                         {windows, 0.25f, 0.33f, 0.42f},
                         {metal, 0.2f, 0.2f, 0.22f}});
}

// The crash helicopter: the helicopter's boxes with the main rotor's blades on the joint "rotor"
// over the mast. "fly" turns the rotor once around in half a second (looped); "stop" turns it a
// last half turn over two seconds, slowing down.
bool IsCrashHeliFamily(const VehicleFamily& v) { return std::strcmp(v.name, "stormheli01") == 0; }

bool WriteCrashHelicopterBody(const std::string& path, const VehicleFamily& v) {
  const float half = v.width / 2, front = v.length / 2, back = -v.length / 2;
  constexpr float kFloor = 45;
  const float blade = v.length * 0.45f;
  const float rotor = v.height;
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  std::vector<RigPart> parts;
  for (const GameBox& box : std::vector<GameBox>{{{v.upperFrom, -half, kFloor}, {front - 70, half, v.bodyTop}},
                                                 {{front - 70, -half + 30, kFloor + 25}, {front, half - 30, v.bodyTop - 30}},
                                                 {{back + 60, -22, v.bodyTop - 40}, {v.upperFrom, 22, v.bodyTop + 10}},
                                                 {{back, -8, v.bodyTop - 40}, {back + 90, 8, v.bodyTop + 150}}})
    parts.push_back(part(box, 0, 0));
  parts.push_back(part({{v.upperFrom, -half + 10, v.bodyTop}, {v.upperTo, half - 10, v.height - 40}}, 0, 1));
  parts.push_back(part({{v.upperTo, -half + 22, v.bodyTop}, {front - 90, half - 22, v.height - 70}}, 0, 2));
  for (const GameBox& box : std::vector<GameBox>{{{v.upperFrom - 40, -half - 25, 0}, {front - 110, -half - 10, 10}},
                                                 {{v.upperFrom - 40, half + 10, 0}, {front - 110, half + 25, 10}},
                                                 {{-25, -25, v.height - 40}, {25, 25, rotor}}})
    parts.push_back(part(box, 0, 3));
  parts.push_back(part({{-blade, -18, rotor}, {blade, 18, rotor + 6}}, 1, 3));
  parts.push_back(part({{-18, -blade, rotor}, {18, blade, rotor + 6}}, 1, 3));
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("windows", 0.25f, 0.33f, 0.42f, 0.2f), Material("metal", 0.2f, 0.2f, 0.22f, 0.5f)};
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"rotor", 0, {0, rotor, 0}}};
  const auto spin = [](const char* name, float seconds, float turn, bool slowing) {
    RigClip clip;
    clip.name = name;
    constexpr int kKeys = 9;
    for (int k = 0; k < kKeys; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(kKeys - 1);
      const float done = slowing ? 1.0f - (1.0f - t) * (1.0f - t) : t;
      clip.times.push_back(t * seconds);
      clip.rotations.push_back({Quat{0, 0, 0, 1}, TurnY(turn * done)});
    }
    return clip;
  };
  return WriteRig(path, v.name, joints, parts, materials,
                  {spin("fly", 0.5f, 360.0f, false), spin("stop", 2.0f, 180.0f, true)});
}

// What hangs from the helicopters' ropes and the strap of the rope-rescue helicopter
// ("Objects/ObjectChildren"): the ambulance helicopter's stretcher, empty and with a patient, the
// rope-rescue helicopter's rescue stretcher in both states and its strap.
bool WriteRescueParts(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir + "/Objects/ObjectChildren", error);
  const std::vector<GameBox> cot = {{{-100, -32, 0}, {100, 32, 12}}};
  const std::vector<GameBox> rails = {{{-100, -36, 8}, {100, -30, 24}}, {{-100, 30, 8}, {100, 36, 24}}};
  const std::vector<GameBox> patient = {{{-85, -20, 12}, {70, 20, 38}}, {{70, -14, 12}, {98, 14, 40}}};
  const std::string folder = dir + "/Objects/ObjectChildren/";
  bool ok = WriteBoxGroups(folder + "rhc_stretcher_empty.glb", "rhc_stretcher_empty",
                           {{cot, 0.92f, 0.92f, 0.9f}, {rails, 0.6f, 0.6f, 0.62f}});
  ok = ok && WriteBoxGroups(folder + "rhc_stretcher_full.glb", "rhc_stretcher_full",
                            {{cot, 0.92f, 0.92f, 0.9f}, {rails, 0.6f, 0.6f, 0.62f}, {patient, 0.3f, 0.45f, 0.75f}});
  ok = ok && WriteBoxGroups(folder + "fgr_t_stretcher01.glb", "fgr_t_stretcher01",
                            {{cot, 0.95f, 0.5f, 0.1f}, {rails, 0.3f, 0.3f, 0.32f}});
  ok = ok && WriteBoxGroups(folder + "fgr_t_stretcher02.glb", "fgr_t_stretcher02",
                            {{cot, 0.95f, 0.5f, 0.1f}, {rails, 0.3f, 0.3f, 0.32f}, {patient, 0.3f, 0.45f, 0.75f}});
  ok = ok && WriteBoxGroups(folder + "fgr_t_strap01.glb", "fgr_t_strap01",
                            {{{{{-20, -20, -5}, {20, 20, 5}}, {{-4, -4, 5}, {4, 4, 40}}}, 0.85f, 0.15f, 0.1f}});
  return ok;
}

// The bridge layer's body: the truck (lower body and cabin on the root) with its loading crane on
// the back: the column on the root and the arm on the joint "bone05", whose hook hangs 110 ahead
// of the joint. "out" raises the arm, "put" swings it back over the stern (where the boat and the
// segments go down), "reset" brings it back over the bed and "in" lowers it to rest.
bool WriteBridgeLayerBody(const std::string& path, const VehicleFamily& v) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const V3 rest{-260, 0, v.height + 20};  // the joint at rest (game axes)
  const auto gl = [](V3 at) { return V3{at.y, at.z, at.x}; };
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"bone05", 0, gl(rest)}};
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  const float foot = -v.length / 2 + 70;
  const std::vector<RigPart> parts = {
      part(lower, 0, 0), part(upper, 0, 1),
      part({{foot - 30, -30, v.bodyTop}, {foot + 30, 30, v.height + 60}}, 0, 2),
      part({{foot - 20, -16, rest.z}, {rest.x + 130, 16, rest.z + 28}}, 1, 2),
      part({{rest.x + 100, -12, rest.z - 30}, {rest.x + 120, 12, rest.z}}, 1, 2)};
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("crane", 0.95f, 0.75f, 0.1f, 0.4f)};
  const V3 raised = gl({rest.x, 0, rest.z + 60});
  const V3 over = gl({-v.length / 2 - 160, 0, rest.z + 60});
  const std::vector<RigClip> clips = {MoveClip("out", gl(rest), raised, 2.0f), MoveClip("put", raised, over, 2.0f),
                                      MoveClip("reset", over, raised, 2.0f), MoveClip("in", raised, gl(rest), 2.0f)};
  return WriteRig(path, v.name, joints, parts, materials, clips);
}

// A sliding part: its boxes on the joint of its name, which moves `slide` along the game's y on
// "out" and back on "in".
bool WriteSlidingPart(const std::string& path, const std::string& name, const ServicePart& part) {
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {part.name, 0, {0, 0, 0}}};
  std::vector<RigPart> parts;
  for (const GameBox& box : part.boxes)
    parts.push_back({{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, 1, 0});
  const V3 in{0, 0, 0}, out{part.slide, 0, 0};
  return WriteRig(path, name.c_str(), joints, parts,
                  {Material(name.c_str(), part.colour.x, part.colour.y, part.colour.z, 0.45f)},
                  {MoveClip("out", in, out, 1.5f), MoveClip("in", out, in, 1.5f)});
}

// The bridge segment the bridge layer lays ("Vehicles/TEC/fgrb_ponton_super"): a pontoon whose x
// extent (500) is the length a segment adds to the bridge, with a deck and two kerbs.
bool WriteBridgeSegment(const std::string& path) {
  return WriteBoxGroups(path, "fgrb_ponton_super",
                        {{{{{-250, -150, 0}, {250, 150, 30}}}, 0.35f, 0.4f, 0.3f},
                         {{{{-250, -130, 30}, {250, 130, 38}}}, 0.45f, 0.45f, 0.42f},
                         {{{{-250, -150, 30}, {250, -130, 50}}, {{-250, 130, 30}, {250, 150, 50}}}, 0.85f, 0.7f, 0.1f}});
}

// The floodlight vehicle's mast ("spotlight", a superstructure): a foot on the root and, on the
// joint "mast", a column with a bar of lamps, lowered into the body in the bind pose; "Light_on"
// raises it by kMastRise and "Light_off" lowers it again.
constexpr float kMastRise = 280;
bool WriteFloodlightMast(const std::string& path, const char* name) {
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"mast", 0, {0, 0, 0}}};
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  const std::vector<RigPart> parts = {part({{-45, -45, 0}, {45, 45, 30}}, 0, 0),
                                      part({{-14, -14, -230}, {14, 14, 60}}, 1, 0),
                                      part({{-20, -90, 60}, {20, 90, 80}}, 1, 0),
                                      part({{-10, -90, 80}, {30, -30, 120}}, 1, 1),
                                      part({{-10, 30, 80}, {30, 90, 120}}, 1, 1)};
  const V3 down{0, 0, 0}, up{0, kMastRise, 0};
  return WriteRig(path, name, joints, parts,
                  {Material("mast", 0.7f, 0.7f, 0.72f, 0.3f), Material("lamps", 0.95f, 0.93f, 0.75f, 0.2f)},
                  {MoveClip("Light_on", down, up, 3.0f), MoveClip("Light_off", up, down, 3.0f)});
}
// The mast's place on the vehicle (behind the cabin) and its lamps once raised, in the part's
// own space: two special lights (type 4) ahead of the lamp bar.
const V3 kSpotlightAt{-150, 0, 130};
const V3 kSpotlightLamps[] = {{40, -60, 80 + kMastRise + 20}, {40, 60, 80 + kMastRise + 20}};

// --- Getaway car ---
// The getaway car's rifle ("Vehicles/Civil/getawaycar01_rifle"): a barrel bound to the joint
// "rifle", which lies inside the car on "none", comes out sideways on "take out", kicks back on
// "shoot" and goes in again on "take in".
bool IsGetawayFamily(const VehicleFamily& v) { return v.taskType == 28; }

const V3 kGetawayRifleAt{-40, -60, 110};  // the rifle's mount in the car (game axes)

bool WriteGetawayRifle(const std::string& path, const char* name) {
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"rifle", 0, {0, 0, 0}}};
  // The barrel points along the car's right (game −y, glTF −x).
  const std::vector<RigPart> parts = {{{-90, -4, -3}, {0, 4, 3}, 1, 0}, {{-20, -12, -4}, {0, 0, 4}, 1, 0}};
  const V3 in{60, 0, 0}, out{0, 0, 0}, kick{8, 0, 0};
  const std::vector<RigClip> clips = {MoveClip("take out", in, out, 0.8f), MoveClip("shoot", kick, out, 0.3f),
                                      MoveClip("take in", out, in, 0.8f), MoveClip("none", in, in, 0.1f)};
  return WriteRig(path, name, joints, parts, {Material(name, 0.2f, 0.16f, 0.12f, 0.5f)}, clips);
}
// --- Boat transporter, low loader, wheel loader ---
// The carriers' three place children: where the carried model rides on the bed, the end of the
// lowered ramp and the ground behind it (the glide's two way points). Each names the carried
// model's prototype. The ramp ("ramp", a revolving door of "ActionType" 3) stands upright on
// the back edge of the bed and folds down behind the carrier onto the ground.
bool IsCarrierFamily(const VehicleFamily& v) { return v.taskType == 13 || v.taskType == 101; }

// The civil cars a tow truck can load up once they broke down (object flag 0x10, transportable).
bool IsTowableFamily(const VehicleFamily& v) {
  const std::string name = v.name;
  return name == "civilcar01" || name == "taxi01" || name == "deliverycar01";
}
bool IsWheelLoaderShape(const VehicleFamily& v) {
  return std::strcmp(v.name, "rl01") == 0 || std::strcmp(v.name, "fgr_rb_dozer") == 0;
}
struct CarrierPlaces {
  int taskType;
  const char* names[3];
  V3 at[3];
  const char* model;  // the carried model's prototype below "Prototypes/"
};
const CarrierPlaces kCarrierPlaces[] = {
    {13, {"FMB", "FMB1", "FMB2"}, {{-120, 0, 110}, {-700, 0, 40}, {-1000, 0, 0}}, "Vehicles/Fire Department/fmb_anim"},
    {101, {"RL", "RL1", "RL2"}, {{-220, 0, 100}, {-780, 0, 40}, {-1050, 0, 0}}, "Vehicles/TEC/fgr_rb_dozer"},
};
// The first identifier of a carrier's places, counted from the family's first child identifier.
constexpr int kCarrierPlaceIds = 20000;
const CarrierPlaces* FindCarrierPlaces(const VehicleFamily& v) {
  for (const CarrierPlaces& places : kCarrierPlaces)
    if (places.taskType == v.taskType) return &places;
  return nullptr;
}
constexpr float kRampLength = 160;
// Standing up, the ramp's top is kRampLength over the hinge; opened it turns by this angle about
// the vehicle's lateral axis so that its far edge rests on the ground behind the bed.
float RampOpenAngle(const VehicleFamily& v) {
  return -(90.0f + std::asin(std::min(1.0f, v.bodyTop / kRampLength)) * 180.0f / kPi);
}

bool WriteCarrierRamp(const std::string& path, const VehicleFamily& v) {
  const float half = v.width / 2 - 15;
  const std::vector<GameBox> plate = {{{-8, -half, 0}, {0, half, kRampLength}}};
  std::vector<GameBox> ribs;
  for (float y : {-half + 20, -10.0f, half - 40}) ribs.push_back({{-12, y, 10}, {-8, y + 20, kRampLength - 10}});
  return WriteBoxGroups(path, (std::string(v.name) + "_ramp").c_str(),
                        {{plate, 0.55f, 0.56f, 0.58f}, {ribs, 0.35f, 0.36f, 0.38f}});
}

// The wheel loader: the body with its cabin at the back and the bucket on two arms ahead.
bool WriteWheelLoaderBody(const std::string& path, const VehicleFamily& v) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const float front = v.length / 2;
  const std::vector<GameBox> arms = {{{front - 120, -v.width / 2 + 20, 60}, {front + 40, -v.width / 2 + 40, 90}},
                                     {{front - 120, v.width / 2 - 40, 60}, {front + 40, v.width / 2 - 20, 90}}};
  const std::vector<GameBox> bucket = {{{front + 30, -v.width / 2 - 10, 5}, {front + 100, v.width / 2 + 10, 20}},
                                       {{front + 30, -v.width / 2 - 10, 20}, {front + 45, v.width / 2 + 10, 110}}};
  return WriteBoxGroups(path, v.name,
                        {{{lower}, v.bodyColour.x, v.bodyColour.y, v.bodyColour.z},
                         {{upper}, v.upperColour.x, v.upperColour.y, v.upperColour.z},
                         {arms, 0.3f, 0.3f, 0.32f},
                         {bucket, 0.45f, 0.45f, 0.47f}});
}

// --- Tow truck ---
bool IsTowTruckFamily(const VehicleFamily& v) { return v.taskType == 4 && std::strcmp(v.name, "asf") == 0; }

// The tow truck's body: the lower body and the cabin, the lifting frame standing at the back end
// of the bed; loaded, a wreck (dark hull, burnt cabin frame, bare rims) rides on the bed.
bool WriteTowTruckBody(const std::string& path, const VehicleFamily& v, bool loaded) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const float back = -v.length / 2;
  const float halfWidth = v.width / 2;
  const std::vector<GameBox> frame = {{{back + 10, -halfWidth + 15, v.bodyTop}, {back + 35, -halfWidth + 35, 260}},
                                      {{back + 10, halfWidth - 35, v.bodyTop}, {back + 35, halfWidth - 15, 260}},
                                      {{back + 10, -halfWidth + 15, 240}, {back + 35, halfWidth - 15, 260}}};
  std::vector<BoxGroup> groups = {{{lower}, v.bodyColour.x, v.bodyColour.y, v.bodyColour.z},
                                  {{upper}, v.upperColour.x, v.upperColour.y, v.upperColour.z},
                                  {frame, 0.3f, 0.3f, 0.32f}};
  if (loaded) {
    // The wreck's middle over the bed's, between the cabin and the frame.
    const float mid = (back + 35 + v.upperFrom) / 2;
    const float bed = v.bodyTop;
    const std::vector<GameBox> hull = {{{mid - 200, -85, bed + 18}, {mid + 200, 85, bed + 68}},
                                       {{mid - 80, -75, bed + 68}, {mid + 100, 75, bed + 135}}};
    const std::vector<GameBox> rims = {{{mid - 150, -90, bed}, {mid - 95, -78, bed + 42}},
                                       {{mid - 150, 78, bed}, {mid - 95, 90, bed + 42}},
                                       {{mid + 95, -90, bed}, {mid + 150, -78, bed + 42}},
                                       {{mid + 95, 78, bed}, {mid + 150, 90, bed + 42}}};
    groups.push_back({hull, 0.09f, 0.08f, 0.075f});
    groups.push_back({rims, 0.3f, 0.28f, 0.26f});
  }
  return WriteBoxGroups(path, loaded ? "asf2" : v.name, groups);
}

// The fire drone carrier's body: a roof hatch on the joint "hatch" over the drone's place,
// which slides aside on "x_start" and stays open on "x_idle". The drones' bodies: the four
// rotor arms on the joint "rotors", folded low on "start" rising to their flying height and
// held there on "fly".
bool IsDroneCarrierFamily(const VehicleFamily& v) { return v.taskType == 410; }
bool IsDroneFamily(const VehicleFamily& v) { return v.taskType == 411 || v.taskType == 303; }
// The police van that carries the search drone (type 302): its body stays a van's; only the drone
// model rides on its roof.
bool IsSearchDroneVan(const VehicleFamily& v) { return v.taskType == 302; }

// Vehicles the route finder plans ground or water moves for carry its collision box.
bool HasRouteBox(const VehicleFamily& v) {
  if (std::string(v.folder) == "Civil") return true;
  const bool flies = v.taskType == 9 || IsHeliFamily(v) || IsDroneFamily(v);
  return v.taskType != 0 && !flies;
}
const V3 kDronePlace{-150, 0, 250};  // the drone's place on the carrier's roof

bool WriteDroneCarrierBody(const std::string& path, const VehicleFamily& v) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  // The box body behind the cabin reaches the roof; the hatch lies on it around the drone.
  const GameBox box{{-v.length / 2, -v.width / 2 + 8, v.bodyTop}, {v.upperFrom, v.width / 2 - 8, v.height - 50}};
  const GameBox hatch{{kDronePlace.x - 80, -80, v.height - 50}, {kDronePlace.x + 80, 80, v.height - 44}};
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"hatch", 0, {0, 0, 0}}};
  const std::vector<RigPart> parts = {part(lower, 0, 0), part(upper, 0, 1), part(box, 0, 1), part(hatch, 1, 2)};
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("hatch", 0.3f, 0.3f, 0.32f, 0.5f)};
  // glTF axes: x the game's y. The hatch slides 170 to the left.
  const V3 shut{0, 0, 0}, open{170, 0, 0};
  return WriteRig(path, v.name, joints, parts, materials,
                  {MoveClip("x_start", shut, open, 1.5f), MoveClip("x_idle", open, open, 1.0f)});
}

bool WriteDroneBody(const std::string& path, const VehicleFamily& v) {
  GameBox lower, upper;
  VehicleBodyBoxes(v, lower, upper);
  const auto part = [](const GameBox& box, int joint, int material) {
    return RigPart{{box.lo.y, box.lo.z, box.lo.x}, {box.hi.y, box.hi.z, box.hi.x}, joint, material};
  };
  const float reach = v.length * 0.6f, top = v.height;
  std::vector<RigPart> parts = {part(lower, 0, 0), part(upper, 0, 1)};
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      const float x = sx * reach / 2, y = sy * reach / 2;
      parts.push_back(part({{std::min(0.0f, x), std::min(0.0f, y) - 3, top - 8}, {std::max(0.0f, x), std::max(0.0f, y) + 3, top - 4}}, 1, 2));
      parts.push_back(part({{x - 22, y - 22, top - 4}, {x + 22, y + 22, top - 2}}, 1, 2));
    }
  const std::vector<json> materials = {
      Material("body", v.bodyColour.x, v.bodyColour.y, v.bodyColour.z, 0.45f),
      Material("upper", v.upperColour.x, v.upperColour.y, v.upperColour.z, 0.4f),
      Material("rotors", 0.15f, 0.15f, 0.17f, 0.5f)};
  const std::vector<RigJoint> joints = {{"root", -1, {0, 0, 0}}, {"rotors", 0, {0, 0, 0}}};
  // glTF y is the game's z: the folded rotors sit 12 lower.
  const V3 folded{0, -12, 0}, up{0, 0, 0};
  return WriteRig(path, v.name, joints, parts, materials,
                  {MoveClip("start", folded, up, 1.0f), MoveClip("fly", up, up, 1.0f)});
}

// --- Doors by use ---
// The actions open a vehicle's doors by their use ("ActionType"): 1 the equipment lockers the
// crew fetches equipment from, 2 the crew's doors (getting in and out), 3 the door persons are
// loaded in and unloaded through (patients, prisoners, the paramedics' and the dogs' door, the
// carriers' ramp). Every squad vehicle has crew doors; one with transport seats or a helicopter
// also has a loading door (the ambulance's sliding door, the helicopters' sliding door, else a
// pair of rear doors that open together); the squad trucks have an equipment locker on each
// flank behind the crew doors.
std::vector<float> CrewDoorHinges(const VehicleFamily& v) {
  if (!v.doors.empty() || !v.squad) return v.doors;
  // A helicopter's cockpit door at the front of its cabin; a boat's at the front of its cabin.
  return {IsHeliFamily(v) ? v.length / 2 - 90 : v.upperTo};
}

// The x of the sliding door's front edge on the right side; 0: none.
float SlidingDoorAt(const VehicleFamily& v) {
  if (v.slidingDoor != 0 || !v.squad || !IsHeliFamily(v)) return v.slidingDoor;
  // Under the rope helicopters' lift arm, else behind the cockpit door.
  for (const ServicePart& part : ServiceParts())
    if (part.taskType == v.taskType && std::strcmp(part.name, "liftarm") == 0) return part.at.x + kDoorLength * 0.6f;
  return v.length / 2 - 200;
}

// The families whose crew loads through the back without transport seats of their own: the
// evacuation transport's paramedics carry their patients through it, the drone carrier's drone
// goes out and in through it.
bool LoadsThroughTheBack(const VehicleFamily& v) {
  return std::strcmp(v.name, "transevac01") == 0 || std::strcmp(v.name, "sekdf") == 0;
}

bool HasRearDoors(const VehicleFamily& v) {
  return v.squad && !IsCarrierFamily(v) && SlidingDoorAt(v) == 0 && (v.transports > 0 || LoadsThroughTheBack(v));
}

bool HasLockers(const VehicleFamily& v) {
  return v.squad && v.wheelRadius > 0 && v.length >= 600 && v.taskType != 14 && v.taskType != 15 &&
         SlidingDoorAt(v) == 0 && !CrewDoorHinges(v).empty();
}

// The rear doors: each half of the back, up to the roof where the upper part reaches the back.
float RearDoorLength(const VehicleFamily& v) { return v.width / 2 - 6; }
float RearDoorHeight(const VehicleFamily& v) {
  const float top = v.upperFrom <= -v.length / 2 + 10 ? v.height - 12 : v.bodyTop - 8;
  return top - DoorSill(v);
}
// The lockers' hinge: behind the rearmost crew door.
float LockerHinge(const VehicleFamily& v) {
  const std::vector<float> hinges = CrewDoorHinges(v);
  return *std::min_element(hinges.begin(), hinges.end()) - kDoorLength - 25;
}
float LockerHeight(const VehicleFamily& v) { return v.bodyTop - DoorSill(v) - 12; }

bool WriteVehicleModels(const std::string& dir) {
  std::error_code error;
  bool ok = true;
  for (const VehicleFamily& v : VehicleFamilies()) {
    const std::string base = dir + "/" + VehicleBase(v);
    std::filesystem::create_directories(dir + "/Vehicles/" + v.folder, error);
    if (IsCraneFamily(v)) {
      // Crane: the body with its supports, then the boom parts.
      ok = ok && WriteSupportsBody(base + ".glb", v, "supports_out") && WriteCraneParts(base);
    } else if (IsLadderFamily(v)) {
      // Turntable ladder: the body with its supports (its ladder parts follow below).
      ok = ok && WriteSupportsBody(base + ".glb", v, "dlk_support_out");
    } else if (IsCrashHeliFamily(v)) {
      ok = ok && WriteCrashHelicopterBody(base + ".glb", v);
    } else if (IsHeliFamily(v)) {
      // Helicopters, bridge layer (with the segment it lays), floodlight.
      ok = ok && WriteHelicopterBody(base + ".glb", v);
    } else if (IsBridgeLayerFamily(v)) {
      ok = ok && WriteBridgeLayerBody(base + ".glb", v) &&
           WriteBridgeSegment(dir + "/Vehicles/" + v.folder + "/fgrb_ponton_super.glb");
    } else if (IsWheelLoaderShape(v)) {
      // Boat transporter, low loader, wheel loader: the loader with its bucket.
      ok = ok && WriteWheelLoaderBody(base + ".glb", v);
    } else if (IsDroneCarrierFamily(v)) {
      // Drone carrier and drones: the bodies with their clips.
      ok = ok && WriteDroneCarrierBody(base + ".glb", v);
    } else if (IsDroneFamily(v)) {
      ok = ok && WriteDroneBody(base + ".glb", v);
    } else if (IsTowTruckFamily(v)) {
      // Tow truck: empty, and loaded ("asf2").
      ok = ok && WriteTowTruckBody(base + ".glb", v, false) && WriteTowTruckBody(base + "2.glb", v, true);
    } else {
      ok = ok && (v.mast ? WriteVehicleMastBody(base + ".glb", v) : WriteVehicleBody(base + ".glb", v));
    }
    // Boat transporter, low loader: the ramp.
    if (IsCarrierFamily(v)) ok = ok && WriteCarrierRamp(base + "_ramp.glb", v);
    if (v.wheelRadius > 0) ok = ok && WriteVehicleWheel(base + "_wheel.glb", (std::string(v.name) + "_wheel").c_str(), v.wheelRadius);
    if (!CrewDoorHinges(v).empty())
      ok = ok && WriteVehicleDoor(base + "_door.glb", (std::string(v.name) + "_door").c_str(), v);
    if (HasRearDoors(v))
      ok = ok && WriteDoorPanel(base + "_reardoor.glb", (std::string(v.name) + "_reardoor").c_str(),
                                {RearDoorLength(v), RearDoorHeight(v), v.bodyColour, RearDoorHeight(v) > 150});
    if (HasLockers(v))
      ok = ok && WriteDoorPanel(base + "_locker.glb", (std::string(v.name) + "_locker").c_str(),
                                {kLockerLength, LockerHeight(v), {0.72f, 0.73f, 0.75f}, false});
    if (SlidingDoorAt(v) != 0)
      ok = ok && WriteVehicleSlidingDoor(base + "_slidingdoor.glb", (std::string(v.name) + "_slidingdoor").c_str(), v);
    if (v.cannonAt != 0) ok = ok && WriteVehicleCannon(base + "_cannon.glb", (std::string(v.name) + "_cannon").c_str());
    // Turntable ladder.
    if (IsLadderFamily(v)) ok = ok && WriteLadderParts(base);
    // Decontamination, evacuation transport, hose-connector tanker.
    for (const ServicePart& part : ServiceParts())
      if (part.taskType == v.taskType && part.slide == 0)
        ok = ok && WriteBoxGroups(base + "_" + part.name + ".glb", (std::string(v.name) + "_" + part.name).c_str(),
                                  {{part.boxes, part.colour.x, part.colour.y, part.colour.z}});
    // Helicopters, bridge layer, floodlight: the sliding supports and the mast.
    for (const ServicePart& part : ServiceParts())
      if (part.taskType == v.taskType && part.slide != 0)
        ok = ok && WriteSlidingPart(base + "_" + part.name + ".glb", std::string(v.name) + "_" + part.name, part);
    if (IsFloodlightFamily(v))
      ok = ok && WriteFloodlightMast(base + "_spotlight.glb", (std::string(v.name) + "_spotlight").c_str());
    // Getaway car: the rifle.
    if (IsGetawayFamily(v)) ok = ok && WriteGetawayRifle(base + "_rifle.glb", (std::string(v.name) + "_rifle").c_str());
  }
  return ok;
}

// ---- The families' prototypes ----

std::string Fixed(float value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
  return text;
}

std::string PartPrototype(const char* label, const std::string& model, const char* collision) {
  return std::string("<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"") + label + "\" ModelName=\"mod:Models/" +
         model +
         ".model\" HalfBurnedModelName=\"\" FullBurnedModelName=\"\" Placement=\"0\" CastShadow=\"1\" "
         "ReceiveShadow=\"1\" Lit=\"1\" Ambient=\"0\" PureAmbient=\"0\" Collision=\"" +
         collision +
         "\" ShadowCull=\"0\" Flags=\"0\" EditingNotes=\"0\" TerrainClass=\"1\" TerrainNameN=\"Barricade\" "
         "TerrainNameHB=\"Barricade\" TerrainNameFB=\"Barricade\" FakeShadow=\"0\" Reflection=\"0\" DirtSpot=\"0\" "
         "AlphaReflection=\"0\" SpecExp=\"10.0000\" SpecMul=\"1.0000\" UseCustomThreshold=\"0\" "
         "CustomThreshold=\"0.0000\">\n    <Children />\n    <animations />\n    <defanim name=\"none\" />\n"
         "    <commands />\n    <lights />\n</Prototype>\n";
}

std::string RotationText(float degrees) {
  const float a = degrees * kPi / 180.0f;
  const float c = std::round(std::cos(a) * 1000.0f) / 1000.0f, s = std::round(std::sin(a) * 1000.0f) / 1000.0f;
  return Fixed(c, 3) + " " + Fixed(0.0f - s + 0.0f, 3) + " 0.000 " + Fixed(s, 3) + " " + Fixed(c, 3) + " 0.000 0.000 0.000 1.000";
}

std::vector<VehicleLight> VehicleLights(const VehicleFamily& v) {
  const float front = v.length / 2, back = -v.length / 2, side = v.width / 2 - 20;
  const float lamp = v.wheelRadius > 0 ? v.bodyTop - 25 : v.bodyTop;
  std::vector<VehicleLight> lights = {
      {3, {front, side, lamp}, "fffff4d8", 0},   {3, {front, -side, lamp}, "fffff4d8", 0},
      {1, {back, side, lamp}, "ffff2010", 0},    {1, {back, -side, lamp}, "ffff2010", 0},
      {8, {front, side + 10, lamp}, "ffffa020", 1.5f}, {9, {front, -side - 10, lamp}, "ffffa020", 1.5f}};
  const float roof = v.height + 10;
  const float bar = v.upperTo - 30;
  if (v.squad) {
    lights.push_back({2, {bar, 35, roof}, "ff2040ff", 2.0f});
    lights.push_back({2, {bar, -35, roof}, "ff2040ff", 2.0f});
  }
  if (v.special && IsHeliFamily(v)) {
    // A helicopter's searchlight sits under its nose.
    lights.push_back({4, {front - 90, 0, 35}, "fffff060", 0});
  } else if (v.special) {
    lights.push_back({4, {(v.upperFrom + v.upperTo) / 2, 0, roof + 10}, "fffff060", 0});
  }
  return lights;
}

// The entry commands a squad vehicle offers besides MoveTo: EmptyCar on the vehicles that carry a
// crew or patients (the special forces' drone van its two officers), Evacuate on the police car and
// the police helicopter. Civil traffic, the towing family, drones, the fire plane and the special
// forces' helicopter (which lets its officers down by rope) offer none.
std::vector<const char*> VehicleEntryCommands(const VehicleFamily& v) {
  static const std::set<std::string> kEmptyCar = {
      "ambulance01", "rhc01", "rtw", "nef01", "transevac01", "FWDF", "tfmb01", "dekon01", "dlk01",
      "fireboat01", "fireengine01", "fireengine02", "flb01", "gtf01", "lf01", "lfkf01", "lpf01", "rw01", "tlf01",
      "phc01", "police01", "waw01", "sekdf", "asf", "bh01", "bkf01", "blf01", "rl01", "trl01"};
  static const std::set<std::string> kEvacuate = {"phc01", "police01"};
  std::vector<const char*> commands;
  if (kEmptyCar.count(v.name) != 0) commands.push_back("EmptyCar");
  if (kEvacuate.count(v.name) != 0) commands.push_back("Evacuate");
  return commands;
}

// The drone and ladder commands a squad vehicle offers after its entry commands: the search
// drone's van sends and calls its drone, the fire drone's carrier and the fire drone call each
// other, the turntable ladder saves persons from upper floors.
std::vector<const char*> VehicleUnitCommands(const VehicleFamily& v) {
  if (v.taskType == 302) return {"SendDrone", "CallDrone"};
  if (v.taskType == 410) return {"SendDroneFW", "CallDroneFW"};
  if (v.taskType == 411) return {"CallDroneFW"};
  if (v.taskType == 6) return {"Save"};
  return {};
}
// The flight and homeward commands a squad vehicle offers after its unit commands: the
// helicopters fly where they are sent and land there, but for the winch and the special forces
// helicopters (kinds 102 and 301), which the landing refuses and which let their crews down by
// rope; the ambulances drive their patients home, the patrol car the persons it has arrested and
// the tow truck the wreck it loaded up; the vehicles whose parts the homeward order takes in
// first (the crane, the turntable ladder, the fire boat, the wheel loader, the hose-connector
// tanker), the lighting vehicle that switches its mast off, the decontamination unit and the
// helicopters that carry a rope go home too.
std::vector<const char*> VehicleTravelCommands(const VehicleFamily& v) {
  static const std::set<std::string> kHomeward = {"ambulance01", "rhc01",  "rtw",   "transevac01", "police01",
                                                  "asf",         "bkf01",  "dlk01", "fireboat01",  "rl01",
                                                  "gtf01",       "rw01",   "dekon01", "bh01",      "phc01"};
  std::vector<const char*> commands;
  if (IsHeliFamily(v) && std::string(v.folder).rfind("Civil", 0) != 0) {
    commands.push_back("FlyTo");
    if (v.taskType != 102 && v.taskType != 301) commands.push_back("FlyToLanding");
  }
  if (kHomeward.count(v.name) != 0) {
    commands.push_back("GoHome");
    commands.push_back("GoHomeButton");
  }
  return commands;
}
// The technical commands a vehicle offers: the turntable ladder and the bridge layer install,
// the crane lifts and sets down, the wheel loader and its low loader load each other, the tow
// truck loads and unloads, the helicopters switch their search light, the lighting vehicle its
// mast, and the fire boat picks up, puts down and anchors.
std::vector<const char*> VehicleTechCommands(const VehicleFamily& v) {
  const std::string name = v.name;
  if (name == "dlk01") return {"Install", "Deinstall"};
  if (name == "blf01") return {"Install"};
  if (name == "bkf01") return {"LiftWithCrane", "DropWithCrane"};
  if (name == "rl01") return {"UploadVehicle", "PickUp", "Planate", "Drop"};
  if (name == "trl01") return {"UploadVehicle", "UnloadVehicle"};
  if (name == "asf") return {"LoadUp", "Unload"};
  if (name == "phc01" || name == "rhc01" || name == "bh01") return {"SearchLightOn", "SearchLightOff"};
  if (name == "rw01") return {"LightOn", "LightOff"};
  if (name == "fireboat01") return {"PickUp", "Drop", "ShipAnchor"};
  return {};
}

// The commands a squad vehicle offers for its own equipment, after its technical commands: the
// water cannon truck switches its jet, the fire boats take up and drop water, the vehicles with a
// roof monitor or a ladder cannon extinguish and cool (the ladder's basket goes down and up too),
// the fire-plane vehicle calls the plane to a picked point, the technical relief helicopter
// winches persons up, lifts them on its rope, sets them down and unfastens them, and lets its
// engineer down (the rope and winch actions work on its kind alone: the ambulance helicopter
// takes its patients aboard on the ground, from its doctor and the paramedics), the police
// helicopters follow, the special forces' lets its officers down, and the drones fly where they
// are sent.
std::vector<const char*> VehicleEquipmentCommands(const VehicleFamily& v) {
  const std::string name = v.name;
  if (name == "waw01") return {"WaterOn", "WaterOff"};
  if (name == "tfmb01") return {"ShipDropWater", "ShipUpWater"};
  if (name == "fireboat01") return {"ShipUpWater"};
  if (name == "dlk01") return {"BasketDown", "BasketUp", "Extinguish", "Cool"};
  if (name == "tlf01" || name == "flb01" || name == "lpf01") return {"Extinguish", "Cool"};
  if (name == "lfkf01") return {"SendFirePlane", "PickSendFirePlanePosition"};
  if (name == "bh01")
    return {"LiftWithRope", "EvacuatePerson", "UnfastenPerson", "LetDownEngineer", "LetDownOnRope",
            "PickLetDownOnRopePosition"};
  if (name == "phc01") return {"Follow"};
  if (name == "sekhc01") return {"Follow", "LetDownPolice", "PickLetDownPolicePosition"};
  if (name == "FWD" || name == "sekd") return {"DroneFlyTo"};
  return {};
}

// The object flags of a vehicle family: a towable vehicle can be loaded up, and a squad vehicle
// carries the equipment its crew fetches from it (the bits the equipment commands test): the fire
// engines extinguishers and hoses, the turntable ladder a jump pad, the rescue vehicle shears, a
// chainsaw and a jump pad, the hose tanker hoses, the decontamination vehicle and the fire boats
// extinguishers, the patrol car roadblocks and flash grenades, the tow truck shears and a
// chainsaw; the crushed car of a crash can be cut open.
uint32_t VehicleFlags(const VehicleFamily& v) {
  constexpr uint32_t kTransportable = OF_TRANSPORTABLE;
  constexpr uint32_t kExtinguisher = OF_WITH_FIREEXTINGUISHER;
  constexpr uint32_t kShears = OF_WITH_SHEARS;
  constexpr uint32_t kChainsaw = OF_WITH_CHAINSAW;
  constexpr uint32_t kHose = OF_WITH_HOSE;
  constexpr uint32_t kJumppad = OF_WITH_JUMPPAD;
  constexpr uint32_t kRoadblock = OF_WITH_ROADBLOCK;
  constexpr uint32_t kFlashGrenade = OF_WITH_FLASHGRENADE;
  static const std::map<std::string, uint32_t> kEquipment = {
      {"fireengine01", kExtinguisher | kHose}, {"tlf01", kExtinguisher | kHose},
      {"flb01", kExtinguisher | kHose},        {"lpf01", kExtinguisher | kHose},
      {"dlk01", kJumppad},                     {"rw01", kShears | kChainsaw | kJumppad},
      {"gtf01", kHose},                        {"dekon01", kExtinguisher},
      {"fireboat01", kExtinguisher},           {"tfmb01", kExtinguisher},
      {"police01", kRoadblock | kFlashGrenade}, {"asf", kShears | kChainsaw}};
  uint32_t flags = IsTowableFamily(v) ? kTransportable : 0;
  if (const auto found = kEquipment.find(v.name); found != kEquipment.end()) flags |= found->second;
  // The crushed car is cut open to free the person trapped in it.
  if (std::strcmp(v.name, "crashwreck01") == 0) flags |= OF_CUTABLE;
  return flags;
}

std::string VehiclePrototypeXml(const VehicleFamily& v, int firstChildId) {
  const std::string base = VehicleBase(v);
  const std::string protoBase = std::string("mod:Prototypes/") + base;
  std::string xml = "<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"";
  xml += v.label;
  xml += "\" ModelName=\"mod:Models/" + base +
         ".model\" HalfBurnedModelName=\"\" FullBurnedModelName=\"\" Placement=\"3\" CastShadow=\"1\" "
         "ReceiveShadow=\"1\" Lit=\"1\" Ambient=\"0\" PureAmbient=\"0\" Collision=\"1\" ShadowCull=\"0\" Flags=\"" +
         std::to_string(VehicleFlags(v)) +
         "\" EditingNotes=\"0\" TerrainClass=\"" +
         std::string(v.wheelRadius > 0 ? "2" : "3") +
         "\" TerrainNameN=\"Barricade\" TerrainNameHB=\"Barricade\" TerrainNameFB=\"Barricade\" FakeShadow=\"1\" "
         "Reflection=\"1\" DirtSpot=\"0\" AlphaReflection=\"0\" SpecExp=\"10.0000\" SpecMul=\"1.0000\" "
         "UseCustomThreshold=\"0\" CustomThreshold=\"0.0000\" Sound=\"1\" Gender=\"0\" TaskType=\"" +
         std::to_string(v.taskType) + "\" Material=\"Car\" Driver=\"mod:Prototypes/Persons/" +
         (v.squad ? "Squad/ff01" : "Civil/man01") + ".zqp\" ResistanceShot=\"" + Fixed(v.squad ? 0.5f : 0.0f, 2) +
         "\" NumPassengers=\"" + std::to_string(v.passengers) + "\" NumTransports=\"" + std::to_string(v.transports) +
         "\" SmokeLevelDuration=\"" + Fixed(v.squad ? 2.0f : 1.5f, 2) + "\">\n";
  if (v.cannonAt != 0) {
    // The roof monitor, made a part by the cannon modules.
    xml += "    <Children>\n        <Child Type=\"0\" ID=\"" + std::to_string(firstChildId + 19) +
           "\" Name=\"cannon\" Filename=\"" + protoBase + "_cannon.zqp\" PosX=\"" + Fixed(v.cannonAt, 1) +
           "\" PosY=\"0.0\" PosZ=\"" + Fixed(v.height, 1) + "\" Rotation=\"" + RotationText(0) +
           "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n    </Children>\n";
  } else if (IsLadderFamily(v)) {
    // Turntable ladder: its seven parts.
    xml += "    <Children>\n";
    int partId = firstChildId + 10;
    for (const LadderPart& part : kLadderParts)
      xml += "        <Child Type=\"0\" ID=\"" + std::to_string(partId++) + "\" Name=\"" + part.name + "\" Filename=\"" +
             protoBase + "_" + part.name + ".zqp\" PosX=\"" + Fixed(part.at.x, 1) + "\" PosY=\"" + Fixed(part.at.y, 1) +
             "\" PosZ=\"" + Fixed(part.at.z, 1) + "\" Rotation=\"" + RotationText(0) +
             "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n";
    xml += "    </Children>\n";
  } else if (IsCraneFamily(v)) {
    // Crane: its six parts.
    xml += "    <Children>\n";
    int partId = firstChildId + 10;
    for (const CranePart& part : kCraneParts)
      xml += "        <Child Type=\"0\" ID=\"" + std::to_string(partId++) + "\" Name=\"" + part.name + "\" Filename=\"" +
             protoBase + "_" + part.name + ".zqp\" PosX=\"" + Fixed(part.at.x, 1) + "\" PosY=\"" + Fixed(part.at.y, 1) +
             "\" PosZ=\"" + Fixed(part.at.z, 1) + "\" Rotation=\"" + RotationText(0) +
             "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n";
    xml += "    </Children>\n";
  } else if (std::any_of(ServiceParts().begin(), ServiceParts().end(),
                         [&](const ServicePart& part) { return part.taskType == v.taskType; })) {
    // Decontamination, evacuation transport, hose-connector tanker: the modules' parts.
    xml += "    <Children>\n";
    int partId = firstChildId + 10;
    for (const ServicePart& part : ServiceParts())
      if (part.taskType == v.taskType)
        xml += "        <Child Type=\"0\" ID=\"" + std::to_string(partId++) + "\" Name=\"" + part.name +
               "\" Filename=\"" + protoBase + "_" + part.name + ".zqp\" PosX=\"" + Fixed(part.at.x, 1) + "\" PosY=\"" +
               Fixed(part.at.y, 1) + "\" PosZ=\"" + Fixed(part.at.z, 1) + "\" Rotation=\"" + RotationText(part.degrees) +
               "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n";
    xml += "    </Children>\n";
  } else if (IsGetawayFamily(v)) {
    // Getaway car: the rifle the getaway module takes out of the window.
    xml += "    <Children>\n        <Child Type=\"0\" ID=\"" + std::to_string(firstChildId + 10) +
           "\" Name=\"rifle\" Filename=\"" + protoBase + "_rifle.zqp\" PosX=\"" + Fixed(kGetawayRifleAt.x, 1) +
           "\" PosY=\"" + Fixed(kGetawayRifleAt.y, 1) + "\" PosZ=\"" + Fixed(kGetawayRifleAt.z, 1) + "\" Rotation=\"" +
           RotationText(0) + "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n    </Children>\n";
  } else if (const CarrierPlaces* places = FindCarrierPlaces(v)) {
    // Boat transporter, low loader: the three places, in this order. They take identifiers of
    // their own range: the low loader's eight wheels and two doors reach the family's tenth one,
    // which its ramp, a door whose part and state the vehicle keeps by identifier, would share
    // with the first place.
    xml += "    <Children>\n";
    int partId = firstChildId + kCarrierPlaceIds;
    for (int i = 0; i < 3; ++i)
      xml += "        <Child Type=\"0\" ID=\"" + std::to_string(partId++) + "\" Name=\"" + places->names[i] +
             "\" Filename=\"mod:Prototypes/" + places->model + ".zqp\" PosX=\"" + Fixed(places->at[i].x, 1) +
             "\" PosY=\"" + Fixed(places->at[i].y, 1) + "\" PosZ=\"" + Fixed(places->at[i].z, 1) + "\" Rotation=\"" +
             RotationText(0) + "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n";
    xml += "    </Children>\n";
  } else if (IsDroneCarrierFamily(v) || IsSearchDroneVan(v)) {
    // Drone carrier and the search drone's van: the drone on the roof, launched from there.
    const std::string drone = IsSearchDroneVan(v) ? "sekd.zqp" : "FWD.zqp";
    xml += "    <Children>\n        <Child Type=\"0\" ID=\"" + std::to_string(firstChildId + 10) +
           "\" Name=\"drone\" Filename=\"mod:Prototypes/Vehicles/" + v.folder + "/" + drone + "\" PosX=\"" +
           Fixed(kDronePlace.x, 1) + "\" PosY=\"" + Fixed(kDronePlace.y, 1) + "\" PosZ=\"" + Fixed(kDronePlace.z, 1) +
           "\" Rotation=\"" + RotationText(0) + "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\" />\n"
           "    </Children>\n";
  } else {
    xml += "    <Children />\n";
  }
  if (IsDroneCarrierFamily(v) || IsDroneFamily(v)) {
    // Drone carrier and drones: the launch once, then its idle loop. The carrier's launch and the
    // drone's climb wait for the launch clip's end, so it plays on also while out of view.
    const bool carrier = IsDroneCarrierFamily(v);
    xml += std::string("    <animations>\n        <animation name=\"") + (carrier ? "x_start" : "start") +
           "\" mode=\"0\" speed=\"1.0000\" animatealways=\"1\" />\n        <animation name=\"" +
           (carrier ? "x_idle" : "fly") +
           "\" mode=\"1\" speed=\"1.0000\" />\n    </animations>\n    <defanim name=\"none\" />\n";
  } else if (v.mast) {
    xml += "    <animations>\n";
    for (const char* clip : {"up", "idle", "down"})
      xml += std::string("        <animation name=\"") + clip + "\" mode=\"" + (std::strcmp(clip, "idle") == 0 ? "1" : "0") +
             "\" speed=\"1.0000\" />\n";
    xml += "    </animations>\n    <defanim name=\"up\" />\n";
  } else if (IsCrashHeliFamily(v)) {
    // The crash helicopter: its rotor turns while it flies and runs down once as it falls.
    xml += "    <animations>\n        <animation name=\"fly\" mode=\"1\" speed=\"1.0000\" />\n"
           "        <animation name=\"stop\" mode=\"0\" speed=\"1.0000\" />\n"
           "    </animations>\n    <defanim name=\"fly\" />\n";
  } else if (IsLadderFamily(v)) {
    // Turntable ladder: the supports go out once before the ladder is raised. The install waits
    // for the clip's end, so it plays on also while the vehicle is out of view.
    xml += "    <animations>\n        <animation name=\"dlk_support_out\" mode=\"0\" speed=\"1.0000\" "
           "animatealways=\"1\" />\n"
           "    </animations>\n    <defanim name=\"none\" />\n";
  } else if (IsCraneFamily(v)) {
    // Crane: the supports go out once; like the turntable ladder's, the install waits for the
    // clip's end, so it plays on out of view.
    xml += "    <animations>\n        <animation name=\"supports_out\" mode=\"0\" speed=\"1.0000\" "
           "animatealways=\"1\" />\n"
           "    </animations>\n    <defanim name=\"none\" />\n";
  } else if (IsBridgeLayerFamily(v)) {
    // Bridge layer: the loading crane's four movements, each once.
    xml += "    <animations>\n";
    for (const char* clip : {"out", "put", "reset", "in"})
      xml += std::string("        <animation name=\"") + clip + "\" mode=\"0\" speed=\"1.0000\" />\n";
    xml += "    </animations>\n    <defanim name=\"none\" />\n";
  } else {
    xml += "    <animations />\n    <defanim name=\"none\" />\n";
  }
  xml += "    <commands>\n        <command name=\"MoveTo\" />\n";
  for (const char* command : VehicleEntryCommands(v)) xml += std::string("        <command name=\"") + command + "\" />\n";
  for (const char* command : VehicleUnitCommands(v)) xml += std::string("        <command name=\"") + command + "\" />\n";
  for (const char* command : VehicleTravelCommands(v)) xml += std::string("        <command name=\"") + command + "\" />\n";
  for (const char* command : VehicleTechCommands(v)) xml += std::string("        <command name=\"") + command + "\" />\n";
  for (const char* command : VehicleEquipmentCommands(v))
    xml += std::string("        <command name=\"") + command + "\" />\n";
  xml += "    </commands>\n";
  xml += "    <lights>\n";
  int lightId = 1;
  for (const VehicleLight& light : VehicleLights(v)) {
    xml += "        <light id=\"" + std::to_string(lightId++) + "\" radiate=\"1\" corona=\"1\" billboard=\"1\" offset=\"" +
           std::to_string(static_cast<int>(light.at.x)) + ", " + std::to_string(static_cast<int>(light.at.y)) + ", " +
           std::to_string(static_cast<int>(light.at.z)) + "\" flashfreq=\"" + Fixed(light.flash, 2) +
           "\" flashoffs=\"0.00\" coronasize=\"" + Fixed(light.type == 2 ? 96.0f : 48.0f, 2) + "\" color=\"" +
           light.colour +
           "\" lightmap=\"lightmap0_nos3tc.tga\" coronatex=\"corona0.tga\" capintensity=\"0\" ilimit=\"0.00\" "
           "lighttype=\"" +
           std::to_string(light.type) + "\" lightvis=\"0\" burnstatus=\"3\" brightlight=\"0\" darklight=\"0\">\n" +
           "            <polydata polygon=\"0\" />\n        </light>\n";
  }
  xml += "    </lights>\n    <Explosion Emitter=\"explosioncar01\" />\n";
  int id = firstChildId;
  const auto child = [&](int type, const char* name, const std::string& file, V3 at, float degrees, const std::string& inner) {
    std::string text = "        <Child Type=\"" + std::to_string(type) + "\" ID=\"" + std::to_string(id++) + "\" Name=\"" +
                       name + "\" Filename=\"" + file + "\" PosX=\"" + Fixed(at.x, 1) + "\" PosY=\"" + Fixed(at.y, 1) +
                       "\" PosZ=\"" + Fixed(at.z, 1) + "\" Rotation=\"" + RotationText(degrees) +
                       "\" Instantiate=\"0\" WithCollisionBox=\"0\" BurnStatus=\"7\">\n";
    return text + "            " + inner + "\n        </Child>\n";
  };
  if (v.wheelRadius > 0) {
    xml += "    <Wheels>\n";
    int n = 1;
    for (std::size_t axle = 0; axle < v.axles.size(); ++axle)
      for (float side : {1.0f, -1.0f}) {
        const std::string name = "Wheel " + std::to_string(n++);
        xml += child(2, name.c_str(), protoBase + "_wheel.zqp", {v.axles[axle], side * (v.width / 2 - 4), v.wheelRadius}, 0,
                     std::string("<VehicleWheel Steering=\"") + (axle + 1 == v.axles.size() ? "1" : "0") + "\" />");
      }
    xml += "    </Wheels>\n";
  }
  const std::vector<float> crewHinges = CrewDoorHinges(v);
  const float slidingAt = SlidingDoorAt(v);
  if (!crewHinges.empty() || slidingAt != 0 || IsCarrierFamily(v)) {
    xml += "    <Doors>\n";
    const float sill = DoorSill(v);
    const auto door = [](float x, float y, float z, float angle, int type, int use, int group, bool entrance) {
      return "<Door AxisX=\"" + Fixed(x, 4) + "\" AxisY=\"" + Fixed(y, 4) + "\" AxisZ=\"" + Fixed(z, 4) +
             "\" OpenAngle=\"" + Fixed(angle, 3) + "\" Type=\"" + std::to_string(type) + "\" ActionType=\"" +
             std::to_string(use) + "\" OpenSound=\"\" CloseSound=\"\" GroupId=\"" + std::to_string(group) +
             "\" Entrance=\"" + (entrance ? "1" : "0") + "\" />";
    };
    int group = 0;
    for (float hinge : crewHinges) {
      for (float side : {1.0f, -1.0f}) {
        const std::string name = std::string(side > 0 ? "Left door " : "Right door ") + std::to_string(group + 1);
        // The panel swings outwards about its hinge: the left side's door turns clockwise.
        xml += child(3, name.c_str(), protoBase + "_door.zqp", {hinge, side * (v.width / 2 + kDoorThickness / 2), sill}, 0,
                     door(0, 0, 1, side > 0 ? -70.0f : 70.0f, 0, 2, group, true));
      }
      ++group;
    }
    if (IsCarrierFamily(v))
      // Boat transporter, low loader: the ramp at the back of the bed.
      xml += child(3, "Ramp", protoBase + "_ramp.zqp", {-v.length / 2, 0, v.bodyTop}, 0,
                   door(0, 1, 0, RampOpenAngle(v), 0, 3, 0, false));
    if (slidingAt != 0)
      xml += child(3, "Sliding door", protoBase + "_slidingdoor.zqp",
                   {slidingAt, -(v.width / 2 + kDoorThickness / 2), IsHeliFamily(v) ? sill : v.wheelRadius * 0.6f + 5}, 0,
                   door(0, 0, 1, 0, 1, 3, group, true));
    // The lockers and the rear doors take identifiers of their own range, after every family's
    // first ones, so that the identifiers of the doors above stay as they were.
    const int savedId = id;
    id = firstChildId + 10000;
    if (HasLockers(v)) {
      const float hinge = LockerHinge(v);
      for (float side : {1.0f, -1.0f})
        xml += child(3, side > 0 ? "Left locker" : "Right locker", protoBase + "_locker.zqp",
                     {hinge, side * (v.width / 2 + kDoorThickness / 2), sill}, 0,
                     door(0, 0, 1, side > 0 ? -100.0f : 100.0f, 0, 1, 0, false));
    }
    if (HasRearDoors(v)) {
      // Two halves hinged at the back corners, each reaching to the middle, that open together
      // outwards and fold back along the flanks.
      constexpr int kRearGroup = 8;
      for (float side : {1.0f, -1.0f})
        xml += child(3, side > 0 ? "Rear door left" : "Rear door right", protoBase + "_reardoor.zqp",
                     {-v.length / 2 - kDoorThickness / 2, side * (v.width / 2 - 2), sill}, side > 0 ? 90.0f : -90.0f,
                     door(0, 0, 1, side > 0 ? -100.0f : 100.0f, 0, 3, kRearGroup, true));
    }
    id = savedId;
    xml += "    </Doors>\n";
  }
  if (IsFloodlightFamily(v)) {
    // Floodlight: the mast, a superstructure.
    xml += "    <Superstructures>\n";
    xml += child(4, "spotlight", protoBase + "_spotlight.zqp", kSpotlightAt, 0, "<VehicleSuperstructure />");
    xml += "    </Superstructures>\n";
  }
  // The collision box the route finder plans the vehicle's moves with (a vehicle without one gets
  // no route): one box over the whole vehicle, standing on the ground, its sizes along the
  // vehicle's x, y and z. The physics stays off (not enabled, static) and the box has no mass, so
  // the vehicle is neither simulated nor pushed by it and follows its paths as before. The civil
  // traffic and every unit that drives or sails have it; what flies (aircraft, helicopters,
  // drones), the models the carriers hold and the rail and towing sets have none.
  if (HasRouteBox(v))
    xml += "    <PhysicsObject Enabled=\"0\" UseAlwayPhysicsGeometry=\"1\" name=\"" + std::string(v.name) +
         "\" collMode=\"0\" noMulti=\"1\" freezed=\"0\" static=\"1\" refBody=\"0\" x=\"0\" y=\"0\" z=\"0\" "
         "modelTransX=\"0\" modelTransY=\"0\" modelTransZ=\"0\">\n"
         "        <RigidBody name=\"\" collMode=\"0\" x=\"0\" y=\"0\" z=\"0\" R0=\"1\" R1=\"0\" R2=\"0\" R3=\"0\" "
         "R4=\"1\" R5=\"0\" R6=\"0\" R7=\"0\" R8=\"1\">\n"
         "            <Geom class=\"1\" mass=\"0\" x=\"0\" y=\"0\" z=\"" + Fixed(v.height / 2, 1) +
         "\" R0=\"1\" R1=\"0\" R2=\"0\" R3=\"0\" R4=\"1\" R5=\"0\" R6=\"0\" R7=\"0\" R8=\"1\" width=\"" +
         Fixed(v.length, 1) + "\" height=\"" + Fixed(v.width, 1) + "\" length=\"" + Fixed(v.height, 1) + "\" />\n"
         "        </RigidBody>\n    </PhysicsObject>\n";
  xml += "</Prototype>\n";
  return xml;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

// A part prototype with the clips of its model (each played once).
// With `always` the clips play on while the part is out of view ("animatealways").
std::string PartPrototypeWithClips(const char* label, const std::string& model, const char* collision,
                                   const std::vector<const char*>& clips, const std::string& lights = "",
                                   bool always = false) {
  std::string xml = PartPrototype(label, model, collision);
  std::string list = "    <animations>\n";
  for (const char* clip : clips)
    list += std::string("        <animation name=\"") + clip + "\" mode=\"0\" speed=\"1.0000\"" +
            (always ? " animatealways=\"1\"" : "") + " />\n";
  list += "    </animations>\n";
  const std::string none = "    <animations />\n";
  xml.replace(xml.find(none), none.size(), list);
  if (!lights.empty()) {
    const std::string noLights = "    <lights />\n";
    xml.replace(xml.find(noLights), noLights.size(), lights);
  }
  return xml;
}

// The prototypes the helicopters, the bridge layer and the floodlight name beside their own: the
// rope-rescue helicopter's strap, the bridge layer's sliding supports and the segment it lays,
// and the floodlight's mast with its two special lights.
bool WriteRescuePrototypes(const std::string& dir, const VehicleFamily& v, const std::string& base,
                           const std::string& model) {
  std::error_code error;
  bool ok = true;
  const std::string label = v.label;
  if (v.taskType == 102) {
    std::filesystem::create_directories(dir + "/Objects/ObjectChildren", error);
    ok = ok && WriteText(dir + "/Objects/ObjectChildren/fgr_t_strap01.zqp",
                         PartPrototype("Rescue strap", "Objects/ObjectChildren/fgr_t_strap01", "0"));
  }
  for (const ServicePart& part : ServiceParts())
    if (part.taskType == v.taskType && part.slide != 0)
      ok = ok && WriteText(base + "_" + part.name + ".zqp",
                           PartPrototypeWithClips((label + " " + part.name).c_str(), model + "_" + part.name, "0",
                                                  {"out", "in"}));
  if (IsBridgeLayerFamily(v))
    ok = ok && WriteText(dir + "/Vehicles/" + v.folder + "/fgrb_ponton_super.zqp",
                         PartPrototype("Bridge segment", std::string("Vehicles/") + v.folder + "/fgrb_ponton_super", "1"));
  if (IsFloodlightFamily(v)) {
    std::string lights = "    <lights>\n";
    int id = 1;
    for (const V3& lamp : kSpotlightLamps)
      lights += "        <light id=\"" + std::to_string(id++) + "\" radiate=\"1\" corona=\"1\" billboard=\"1\" offset=\"" +
                std::to_string(static_cast<int>(lamp.x)) + ", " + std::to_string(static_cast<int>(lamp.y)) + ", " +
                std::to_string(static_cast<int>(lamp.z)) +
                "\" flashfreq=\"0.00\" flashoffs=\"0.00\" coronasize=\"96.00\" color=\"fffff4d8\" "
                "lightmap=\"lightmap0_nos3tc.tga\" coronatex=\"corona0.tga\" capintensity=\"0\" ilimit=\"0.00\" "
                "lighttype=\"4\" lightvis=\"0\" burnstatus=\"3\" brightlight=\"0\" darklight=\"0\">\n"
                "            <polydata polygon=\"0\" />\n        </light>\n";
    lights += "    </lights>\n";
    ok = ok && WriteText(base + "_spotlight.zqp", PartPrototypeWithClips((label + " spotlight").c_str(),
                                                                          model + "_spotlight", "0",
                                                                          {"Light_on", "Light_off"}, lights));
  }
  return ok;
}

// The prototypes of the families below `dir` ("Prototypes" of the media folder).
int WriteVehiclePrototypes(const std::string& dir) {
  std::error_code error;
  bool ok = true;
  int firstChildId = 5000;
  for (const VehicleFamily& v : VehicleFamilies()) {
    const std::string base = dir + "/" + VehicleBase(v);
    const std::string model = VehicleBase(v);
    std::filesystem::create_directories(dir + "/Vehicles/" + v.folder, error);
    ok = ok && WriteText(base + ".zqp", VehiclePrototypeXml(v, firstChildId));
    // The ambulance once more as "rtw": the route finder's timing commands make their test
    // vehicle from it.
    if (std::string(v.name) == "ambulance01") {
      VehicleFamily rtw = v;
      rtw.label = "RTW";
      ok = ok && WriteText(dir + "/Vehicles/" + v.folder + "/rtw.zqp", VehiclePrototypeXml(rtw, firstChildId));
    }
    firstChildId += 20;
    const std::string label = v.label;
    if (v.wheelRadius > 0) ok = ok && WriteText(base + "_wheel.zqp", PartPrototype((label + " wheel").c_str(), model + "_wheel", "0"));
    if (!CrewDoorHinges(v).empty())
      ok = ok && WriteText(base + "_door.zqp", PartPrototype((label + " door").c_str(), model + "_door", "0"));
    if (HasRearDoors(v))
      ok = ok && WriteText(base + "_reardoor.zqp", PartPrototype((label + " rear door").c_str(), model + "_reardoor", "0"));
    if (HasLockers(v))
      ok = ok && WriteText(base + "_locker.zqp", PartPrototype((label + " locker").c_str(), model + "_locker", "0"));
    if (SlidingDoorAt(v) != 0)
      ok = ok && WriteText(base + "_slidingdoor.zqp", PartPrototype((label + " sliding door").c_str(), model + "_slidingdoor", "0"));
    if (v.cannonAt != 0) ok = ok && WriteText(base + "_cannon.zqp", PartPrototype((label + " cannon").c_str(), model + "_cannon", "0"));
    // Boat transporter, low loader: the ramp.
    if (IsCarrierFamily(v)) ok = ok && WriteText(base + "_ramp.zqp", PartPrototype((label + " ramp").c_str(), model + "_ramp", "0"));
    // Crane: the part prototypes.
    if (IsCraneFamily(v)) {
      for (const CranePart& part : kCraneParts)
        ok = ok && WriteText(base + "_" + part.name + ".zqp",
                             PartPrototype((label + " " + part.name).c_str(), model + "_" + part.name, "0"));
    }
    // Turntable ladder: the part prototypes, the basket and the monitor with their two clips. The
    // ladder's setting up and its basket's rides wait for a clip's end, so they play on also while
    // out of view.
    if (IsLadderFamily(v)) {
      for (const LadderPart& part : kLadderParts) {
        std::string xml = PartPrototype((label + " " + part.name).c_str(), model + "_" + part.name, "0");
        if (std::strcmp(part.name, "basket") == 0 || std::strcmp(part.name, "cannon") == 0) {
          const std::string none = "    <animations />\n";
          xml.replace(xml.find(none), none.size(),
                      "    <animations>\n        <animation name=\"dlk_basket_up\" mode=\"0\" speed=\"1.0000\" "
                      "animatealways=\"1\" />\n        <animation name=\"dlk_basket_down\" mode=\"0\" "
                      "speed=\"1.0000\" animatealways=\"1\" />\n    </animations>\n");
        }
        ok = ok && WriteText(base + "_" + part.name + ".zqp", xml);
      }
    }
    // Decontamination, evacuation transport, hose-connector tanker.
    for (const ServicePart& part : ServiceParts())
      if (part.taskType == v.taskType && part.slide == 0)
        ok = ok && WriteText(base + "_" + part.name + ".zqp",
                             PartPrototype((label + " " + part.name).c_str(), model + "_" + part.name, "0"));
    // Helicopters, bridge layer, floodlight.
    ok = ok && WriteRescuePrototypes(dir, v, base, model);
    // Getaway car: the rifle with its four clips. The getaway module waits for each clip's end
    // before the next step of a shot, so they play on out of view: a car rammed away from the
    // camera held its rifle half out for ever and never fired.
    if (IsGetawayFamily(v))
      ok = ok && WriteText(base + "_rifle.zqp", PartPrototypeWithClips((label + " rifle").c_str(), model + "_rifle", "0",
                                                                       {"take out", "shoot", "take in", "none"}, "",
                                                                       true));
  }
  if (!ok) std::fprintf(stderr, "modelgen: cannot write the vehicle prototypes\n");
  return ok ? 0 : 1;
}

// The wreck every exploded or burned-out vehicle becomes ("Objects/Wrecks/wreck01"): a charred,
// sagging hull of a car's size (game units, x forward) with the burnt frame of its cabin and four
// bare rims.
bool WriteWreck(const std::string& path) {
  const std::vector<GameBox> hull = {{{-210, -88, 18}, {210, 88, 70}},     // the floor pan, sagging low
                                     {{-200, -80, 70}, {-90, 80, 95}},     // the bonnet
                                     {{110, -80, 70}, {205, 80, 92}}};     // the boot
  const std::vector<GameBox> frame = {{{-90, -78, 70}, {-80, -68, 140}},   // the pillars of the cabin
                                      {{-90, 68, 70}, {-80, 78, 140}},
                                      {{100, -78, 70}, {110, -68, 135}},
                                      {{100, 68, 70}, {110, 78, 135}},
                                      {{-90, -78, 135}, {110, 78, 142}}};  // the burnt roof
  const std::vector<GameBox> rims = {{{-160, -92, 0}, {-100, -80, 45}},
                                     {{-160, 80, 0}, {-100, 92, 45}},
                                     {{100, -92, 0}, {160, -80, 45}},
                                     {{100, 80, 0}, {160, 92, 45}}};
  return WriteBoxGroups(path, "wreck01",
                        {{hull, 0.09f, 0.08f, 0.075f}, {frame, 0.16f, 0.12f, 0.1f}, {rims, 0.3f, 0.28f, 0.26f}});
}

// ------------------------------------------------------------------------------------------
// Scenery: the town house, the trees, the hydrant and the street lamp
// ------------------------------------------------------------------------------------------

// A point of the game's axes (x forward, y left, z up) in the file's (glTF) axes. The two differ
// by a turn, so faces keep their winding.
V3 ToGltf(V3 v) { return {v.y, v.z, v.x}; }

// A model of several materials built in game axes, written as one mesh with a primitive per
// material. Faces are flat shaded; a face's corners run counter-clockwise seen from outside.
class GameModel {
 public:
  // Adds a material of the colour (sRGB) and returns its index.
  int Paint(const char* name, float r, float g, float b, float roughness = 0.75f) {
    mMaterials.push_back(Material(name, r, g, b, roughness));
    mMeshes.emplace_back();
    return static_cast<int>(mMeshes.size() - 1);
  }

  void Box(int m, V3 lo, V3 hi) { mMeshes[m].Box(ToGltf(lo), ToGltf(hi)); }
  const MeshBuilder& Mesh(int m) const { return mMeshes[m]; }

  // A flat convex polygon; its normal by Newell's rule, so that a corner given twice (a pole of a
  // ball) does no harm.
  void Polygon(int m, const std::vector<V3>& points) {
    V3 n{0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
      const V3& a = points[i];
      const V3& b = points[(i + 1) % points.size()];
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length <= 0.0f) return;
    const V3 normal = ToGltf({n.x / length, n.y / length, n.z / length});
    MeshBuilder& mesh = mMeshes[m];
    const auto base = static_cast<std::uint32_t>(mesh.positions.size() / 3);
    for (const V3& p : points) {
      const V3 g = ToGltf(p);
      mesh.positions.insert(mesh.positions.end(), {g.x, g.y, g.z});
      mesh.normals.insert(mesh.normals.end(), {normal.x, normal.y, normal.z});
      mesh.uvs.insert(mesh.uvs.end(), {(p.x + p.y) * 0.01f, p.z * 0.01f});
      mesh.joints.insert(mesh.joints.end(), {0, 0, 0, 0});
      mesh.weights.insert(mesh.weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
    for (std::uint32_t k = 1; k + 1 < points.size(); ++k) mesh.indices.insert(mesh.indices.end(), {base, base + k, base + k + 1});
  }

  // An upright frustum around the vertical through (x, y): radius r0 at z0, r1 at z1 (0: a
  // cone), with its caps.
  void Upright(int m, float x, float y, float z0, float z1, float r0, float r1, int sides = 12) {
    const auto at = [&](int k, float r, float z) {
      const float a = 2.0f * kPi * static_cast<float>(k % sides) / static_cast<float>(sides);
      return V3{x + r * std::cos(a), y + r * std::sin(a), z};
    };
    std::vector<V3> bottom, top;
    for (int k = 0; k < sides; ++k) {
      if (r1 > 0.0f) {
        Polygon(m, {at(k, r0, z0), at(k + 1, r0, z0), at(k + 1, r1, z1), at(k, r1, z1)});
      } else {
        Polygon(m, {at(k, r0, z0), at(k + 1, r0, z0), V3{x, y, z1}});
      }
      bottom.push_back(at(sides - k, r0, z0));
      top.push_back(at(k, r1, z1));
    }
    Polygon(m, bottom);
    if (r1 > 0.0f) Polygon(m, top);
  }

  // A lumpy ball: an ellipsoid of the radii around `centre` whose surface points stand out or
  // in by up to `lumps` (a fraction) by a hash of the point, the same for the faces that share it.
  void Ball(int m, V3 centre, V3 radii, float lumps = 0.0f, int slices = 10, int stacks = 7) {
    const auto at = [&](int i, int j) {
      const float lat = kPi * (static_cast<float>(i) / static_cast<float>(stacks) - 0.5f);
      const float lon = 2.0f * kPi * static_cast<float>(j % slices) / static_cast<float>(slices);
      float s = 1.0f;
      if (i > 0 && i < stacks) {
        std::uint32_t h = static_cast<std::uint32_t>(i * 73856093) ^ static_cast<std::uint32_t>((j % slices) * 19349663) ^
                          static_cast<std::uint32_t>(static_cast<std::int32_t>(centre.z * 7.0f + centre.x * 3.0f));
        h = (h ^ (h >> 13)) * 1274126177u;
        s += lumps * (static_cast<float>((h >> 8) & 0xFF) / 127.5f - 1.0f);
      }
      return V3{centre.x + radii.x * s * std::cos(lat) * std::cos(lon), centre.y + radii.y * s * std::cos(lat) * std::sin(lon),
                centre.z + radii.z * s * std::sin(lat)};
    };
    for (int i = 0; i < stacks; ++i)
      for (int j = 0; j < slices; ++j) Polygon(m, {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
  }

  bool Write(const std::string& path, const char* name) const {
    GltfWriter w;
    json primitives = json::array();
    for (std::size_t m = 0; m < mMeshes.size(); ++m) {
      w.Doc()["materials"].push_back(mMaterials[m]);
      if (!mMeshes[m].positions.empty()) primitives.push_back(mMeshes[m].Primitive(w, static_cast<int>(m), false));
    }
    w.Doc()["meshes"].push_back({{"name", name}, {"primitives", primitives}});
    w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
    w.Doc()["scenes"].push_back({{"nodes", {0}}});
    w.Doc()["scene"] = 0;
    return w.Write(path);
  }

 private:
  std::vector<json> mMaterials;
  std::vector<MeshBuilder> mMeshes;
};

// --- The town house ---
// "Houses/Town/house01": 800 along the street (x) and 1000 deep (y), its front (y = -500) to the
// street. Walls kHouseEaves high on a plinth under a tiled gable roof whose ridge runs along the
// street at kHouseRidge, with a chimney. The front has a door and a window on the ground floor
// and two windows upstairs, at the places where the map's lit window panes go (x = +-200,
// 330 to 450 high); the back and the sides have windows too. The middle of the front's ground
// floor is bare wall, where the prototype's fire leaves its soot. The half burned house is
// charred with its windows broken, the burned out one a blackened shell without its roof.
constexpr float kHouseHalfX = 400.0f, kHouseHalfY = 500.0f, kHouseEaves = 600.0f, kHouseRidge = 860.0f;

enum class Burn { Intact, Half, Full };

// A window (or, with `door`, a door) in the face of the house whose outward normal is the game
// axis `axis` (0: x, 1: y) in the direction `side` (+1 or -1): centred at `along` on the face,
// from z0 to z1, `width` wide: a frame, the pane (or the door leaf) and a sill.
// The face lies `face` out from the house's middle.
void HouseOpeningAt(GameModel& model, int frame, int pane, int sill, int axis, float side, float face, float along,
                    float z0, float z1, float width, bool door) {
  // A box on the face: `u0..u1` along it, `d0..d1` out of it, `h0..h1` high.
  const auto put = [&](int material, float u0, float u1, float d0, float d1, float h0, float h1) {
    const float a = side * (face + d0), b = side * (face + d1);
    V3 lo{0, 0, h0}, hi{0, 0, h1};
    if (axis == 0) {
      lo.x = std::min(a, b), hi.x = std::max(a, b), lo.y = u0, hi.y = u1;
    } else {
      lo.y = std::min(a, b), hi.y = std::max(a, b), lo.x = u0, hi.x = u1;
    }
    model.Box(material, lo, hi);
  };
  const float u0 = along - width / 2, u1 = along + width / 2;
  put(frame, u0 - 9, u1 + 9, -2, 3, door ? z0 : z0 - 9, z1 + 9);
  put(pane, u0, u1, -2, 5, z0, z1);
  if (door) {
    put(sill, u0 - 20, u1 + 20, 0, 40, 0, 16);                 // the step
    put(frame, u1 - 22, u1 - 12, 5, 9, z0 + 100, z0 + 112);   // the handle
    return;
  }
  // Glazing bars and the sill.
  put(frame, along - 3, along + 3, -2, 7, z0, z1);
  put(frame, u0, u1, -2, 7, (z0 + z1) / 2 + 10, (z0 + z1) / 2 + 16);
  put(sill, u0 - 12, u1 + 12, -2, 14, z0 - 14, z0 - 6);
}

void HouseOpening(GameModel& model, int frame, int pane, int sill, int axis, float side, float along, float z0,
                  float z1, float width, bool door) {
  HouseOpeningAt(model, frame, pane, sill, axis, side, axis == 0 ? kHouseHalfX : kHouseHalfY, along, z0, z1, width,
                 door);
}

bool WriteTownHouse(const std::string& path, const char* name, Burn burn) {
  GameModel model;
  const bool intact = burn == Burn::Intact;
  const float soot = burn == Burn::Intact ? 1.0f : burn == Burn::Half ? 0.55f : 0.18f;
  const int wall = model.Paint("wall", 0.82f * soot, 0.74f * soot, 0.6f * soot, 0.9f);
  const int plinth = model.Paint("plinth", 0.5f * soot, 0.48f * soot, 0.46f * soot, 0.9f);
  const int frame = model.Paint("frame", 0.93f * soot, 0.92f * soot, 0.88f * soot, 0.6f);
  const int glass = intact ? model.Paint("glass", 0.2f, 0.27f, 0.36f, 0.15f) : model.Paint("hole", 0.05f, 0.04f, 0.04f, 1.0f);
  const int door = model.Paint("door", 0.4f * soot, 0.22f * soot, 0.13f * soot, 0.7f);
  const int roof = model.Paint("roof", 0.6f * soot, 0.26f * soot, 0.17f * soot, 0.8f);
  const int brick = model.Paint("brick", 0.52f * soot, 0.27f * soot, 0.2f * soot, 0.9f);
  const float eaves = burn == Burn::Full ? kHouseEaves * 0.7f : kHouseEaves;
  model.Box(wall, {-kHouseHalfX, -kHouseHalfY, 0}, {kHouseHalfX, kHouseHalfY, eaves});
  model.Box(plinth, {-kHouseHalfX - 5, -kHouseHalfY - 5, 0}, {kHouseHalfX + 5, kHouseHalfY + 5, 45});
  // Front (-y): door, ground floor window, two windows upstairs; back (+y) and sides.
  HouseOpening(model, frame, door, plinth, 1, -1, 230, 0, 230, 110, true);
  HouseOpening(model, frame, glass, plinth, 1, -1, -230, 110, 230, 140, false);
  for (const float x : {-200.0f, 200.0f}) {
    if (eaves > 450.0f) HouseOpening(model, frame, glass, plinth, 1, -1, x, 330, 450, 140, false);
    HouseOpening(model, frame, glass, plinth, 1, 1, x, 110, 230, 140, false);
    if (eaves > 450.0f) HouseOpening(model, frame, glass, plinth, 1, 1, x, 330, 450, 140, false);
  }
  for (const float side : {-1.0f, 1.0f}) {
    HouseOpening(model, frame, glass, plinth, 0, side, 200, 110, 230, 120, false);
    if (eaves > 450.0f) HouseOpening(model, frame, glass, plinth, 0, side, -200, 330, 450, 120, false);
  }
  if (burn == Burn::Full) {
    // The charred beams that stand above the walls.
    for (const float x : {-250.0f, 60.0f, 300.0f}) model.Box(roof, {x - 12, -kHouseHalfY, eaves}, {x + 12, kHouseHalfY, eaves + 24});
    return model.Write(path, name);
  }
  // The gables on the sides, the two roof faces with their undersides, the eaves boards and the
  // ridge. The roof reaches 40 beyond the walls on every side.
  constexpr float kOver = 40.0f;
  const float slope = (kHouseRidge - kHouseEaves) / kHouseHalfY;
  const float low = kHouseEaves - kOver * slope;
  const float xo = kHouseHalfX + kOver, yo = kHouseHalfY + kOver;
  model.Polygon(wall, {{kHouseHalfX, -kHouseHalfY, kHouseEaves}, {kHouseHalfX, kHouseHalfY, kHouseEaves}, {kHouseHalfX, 0, kHouseRidge}});
  model.Polygon(wall, {{-kHouseHalfX, kHouseHalfY, kHouseEaves}, {-kHouseHalfX, -kHouseHalfY, kHouseEaves}, {-kHouseHalfX, 0, kHouseRidge}});
  constexpr float kThick = 14.0f;
  for (const float s : {-1.0f, 1.0f}) {
    // Corners from the eaves (y = s * yo) to the ridge, counter-clockwise seen from above.
    const std::vector<V3> top = {{s * xo, s * yo, low}, {-s * xo, s * yo, low}, {-s * xo, 0, kHouseRidge}, {s * xo, 0, kHouseRidge}};
    if (burn == Burn::Half && s < 0) {
      // The front face burned open over the fire: only its lower half and the rafters stay.
      const float midZ = (low + kHouseRidge) / 2, midY = -yo / 2;
      model.Polygon(roof, {{-xo, -yo, low}, {xo, -yo, low}, {xo, midY, midZ}, {-xo, midY, midZ}});
      for (const float x : {-300.0f, -100.0f, 100.0f, 300.0f}) model.Box(roof, {x - 10, midY, midZ}, {x + 10, 0, kHouseRidge});
    } else {
      model.Polygon(roof, top);
    }
    std::vector<V3> under;
    for (auto it = top.rbegin(); it != top.rend(); ++it) under.push_back({it->x, it->y, it->z - kThick});
    model.Polygon(roof, under);
    model.Box(roof, {-xo, s > 0 ? yo - 6 : -yo, low - kThick - 8}, {xo, s > 0 ? yo : -yo + 6, low + 2});
  }
  model.Box(roof, {-xo - 4, -14, kHouseRidge - 10}, {xo + 4, 14, kHouseRidge + 14});
  // The chimney through the back face of the roof.
  model.Box(brick, {160, 120, kHouseEaves + 60}, {240, 200, kHouseRidge + 120});
  model.Box(plinth, {150, 110, kHouseRidge + 120}, {250, 210, kHouseRidge + 135});
  return model.Write(path, name);
}

// "OpenHouses/Town/house02", the enterable small house: 420 along its front (x) and 500 deep
// (y), its front (y = -250) to the street. Two storeys under a tiled gable roof, the eaves at 540
// and the ridge along the front at 720 (the prototype's chimney part stands on its front face).
// The front has the door and a window on the ground floor and two windows upstairs; the right one
// (x = 45 to 135) is open: a recess 45 deep behind a parapet 70 high, its floor 240 above the
// ground, where a person (180 tall, a waving hand higher) stands at the window and shows from the
// waist up, well below the eaves (the map's window marker "person_suicide_window" stands there). The back and the sides have windows too.
constexpr float kSmallHalfX = 210.0f, kSmallHalfY = 250.0f, kSmallEaves = 540.0f, kSmallRidge = 720.0f;
constexpr float kSmallNicheX0 = 45.0f, kSmallNicheX1 = 135.0f, kSmallNicheDepth = 45.0f;
constexpr float kSmallNicheFloor = 240.0f, kSmallParapet = 310.0f, kSmallNicheTop = 490.0f;

// The materials every house model shares; the walls and the roof in the house's own colours.
struct HousePaints {
  int wall, plinth, frame, glass, roof, room;
};

HousePaints PaintHouse(GameModel& model, const char* wallName, V3 wall, V3 roof) {
  HousePaints paint{};
  paint.wall = model.Paint(wallName, wall.x, wall.y, wall.z, 0.9f);
  paint.plinth = model.Paint("plinth", 0.5f, 0.48f, 0.46f, 0.9f);
  paint.frame = model.Paint("frame", 0.93f, 0.92f, 0.88f, 0.6f);
  paint.glass = model.Paint("glass", 0.2f, 0.27f, 0.36f, 0.15f);
  paint.roof = model.Paint("roof", roof.x, roof.y, roof.z, 0.8f);
  paint.room = model.Paint("room", 0.16f, 0.13f, 0.11f, 1.0f);
  return paint;
}

// An opening in a house's front (y = -hy) from x0 to x1 and from floor to top, set `depth` into
// the wall, with the dark room behind it and a frame from `frameFrom` up.
struct Recess {
  float x0, x1, depth, floor, frameFrom, top;
};

// The walls of a house `hx` by `hy` from the middle up to `eaves` around the recess in its front
// (the house behind it, the front's slab beside, below and above it), the room and the frame.
void FrontRecess(GameModel& model, const HousePaints& paint, float hx, float hy, float eaves, const Recess& r) {
  const float back = -hy + r.depth;
  model.Box(paint.wall, {-hx, back, 0}, {hx, hy, eaves});
  model.Box(paint.wall, {-hx, -hy, 0}, {r.x0, back, eaves});
  model.Box(paint.wall, {r.x1, -hy, 0}, {hx, back, eaves});
  model.Box(paint.wall, {r.x0, -hy, 0}, {r.x1, back, r.floor});
  model.Box(paint.wall, {r.x0, -hy, r.top}, {r.x1, back, eaves});
  model.Box(paint.room, {r.x0, back - 1, r.floor}, {r.x1, back, r.top});
  model.Box(paint.frame, {r.x0 - 9, -hy - 3, r.frameFrom}, {r.x0, -hy + 2, r.top + 9});
  model.Box(paint.frame, {r.x1, -hy - 3, r.frameFrom}, {r.x1 + 9, -hy + 2, r.top + 9});
  model.Box(paint.frame, {r.x0, -hy - 3, r.top}, {r.x1, -hy + 2, r.top + 9});
}

// A gable roof over walls `hx` by `hy` from the middle, the eaves at `eaves` and the ridge along
// the front at `ridge`: the gables on the sides, the two roof faces with their undersides, the
// eaves boards and the ridge; the roof reaches 25 beyond the walls on every side.
void SmallGableRoof(GameModel& model, int wall, int roof, float hx, float hy, float eaves, float ridge) {
  constexpr float kOver = 25.0f, kThick = 12.0f;
  const float slope = (ridge - eaves) / hy;
  const float low = eaves - kOver * slope;
  const float xo = hx + kOver, yo = hy + kOver;
  model.Polygon(wall, {{hx, -hy, eaves}, {hx, hy, eaves}, {hx, 0, ridge}});
  model.Polygon(wall, {{-hx, hy, eaves}, {-hx, -hy, eaves}, {-hx, 0, ridge}});
  for (const float s : {-1.0f, 1.0f}) {
    const std::vector<V3> top = {{s * xo, s * yo, low}, {-s * xo, s * yo, low}, {-s * xo, 0, ridge}, {s * xo, 0, ridge}};
    model.Polygon(roof, top);
    std::vector<V3> under;
    for (auto it = top.rbegin(); it != top.rend(); ++it) under.push_back({it->x, it->y, it->z - kThick});
    model.Polygon(roof, under);
    model.Box(roof, {-xo, s > 0 ? yo - 6 : -yo, low - kThick - 6}, {xo, s > 0 ? yo : -yo + 6, low + 2});
  }
  model.Box(roof, {-xo - 4, -12, ridge - 8}, {xo + 4, 12, ridge + 12});
}

bool WriteSmallHouse(const std::string& path, const char* name) {
  GameModel model;
  const HousePaints paint = PaintHouse(model, "house02 wall", {0.86f, 0.79f, 0.66f}, {0.62f, 0.25f, 0.16f});
  const int wall = paint.wall, plinth = paint.plinth, frame = paint.frame, glass = paint.glass, roof = paint.roof;
  const int door = model.Paint("door", 0.35f, 0.2f, 0.12f, 0.7f);
  const float hx = kSmallHalfX, hy = kSmallHalfY;
  // The walls around the open window's recess, with the parapet in front of the recess's floor.
  FrontRecess(model, paint, hx, hy, kSmallEaves, {kSmallNicheX0, kSmallNicheX1, kSmallNicheDepth, kSmallNicheFloor,
                                                  kSmallParapet, kSmallNicheTop});
  model.Box(wall, {kSmallNicheX0, -hy, kSmallNicheFloor}, {kSmallNicheX1, -hy + 10, kSmallParapet});
  model.Box(plinth, {kSmallNicheX0 - 12, -hy - 14, kSmallParapet - 8}, {kSmallNicheX1 + 12, -hy + 10, kSmallParapet});
  model.Box(plinth, {-hx - 5, -hy - 5, 0}, {hx + 5, hy + 5, 25});
  // Front (-y): the door and a window below, the closed window upstairs beside the open one;
  // back (+y) and sides (x) with a window on each floor.
  HouseOpeningAt(model, frame, door, plinth, 1, -1, hy, -110, 0, 200, 80, true);
  HouseOpeningAt(model, frame, glass, plinth, 1, -1, hy, 90, 90, 190, 90, false);
  HouseOpeningAt(model, frame, glass, plinth, 1, -1, hy, -100, 340, 450, 90, false);
  for (const float x : {-100.0f, 100.0f}) {
    HouseOpeningAt(model, frame, glass, plinth, 1, 1, hy, x, 90, 190, 90, false);
    HouseOpeningAt(model, frame, glass, plinth, 1, 1, hy, x, 340, 450, 90, false);
  }
  for (const float side : {-1.0f, 1.0f}) {
    HouseOpeningAt(model, frame, glass, plinth, 0, side, hx, 0, 90, 190, 90, false);
    HouseOpeningAt(model, frame, glass, plinth, 0, side, hx, 0, 340, 450, 90, false);
  }
  SmallGableRoof(model, wall, roof, hx, hy, kSmallEaves, kSmallRidge);
  return model.Write(path, name);
}

// "OpenHouses/Town/house03", the enterable house with a balcony: 600 along its front (x) and 500
// deep (y), its front (y = -250) to the street. Two storeys under a tiled gable roof (eaves 600,
// ridge 800). The ground floor has windows only; the house is entered upstairs through the
// balcony door in the middle of the front (100 wide, 225 high, its sill at the balcony's floor,
// 300 above the ground), which opens onto a balcony 300 wide reaching 160 out over the street
// side, with a railing 100 high on its three open sides; a turntable ladder's basket or a
// helicopter's rope fetches persons from there. The door leaf is the prototype's door part.
constexpr float kBalconyHalfX = 300.0f, kBalconyHalfY = 250.0f, kBalconyEaves = 600.0f, kBalconyRidge = 800.0f;
constexpr float kBalconyFloor = 300.0f, kBalconyOut = 160.0f, kBalconyHalfWidth = 150.0f, kBalconyRail = 100.0f;
constexpr float kBalconyDoorHalf = 50.0f, kBalconyDoorTop = kBalconyFloor + 225.0f;

bool WriteBalconyHouse(const std::string& path, const char* name) {
  GameModel model;
  const HousePaints paint = PaintHouse(model, "house03 wall", {0.8f, 0.84f, 0.78f}, {0.55f, 0.22f, 0.15f});
  const int plinth = paint.plinth, frame = paint.frame, glass = paint.glass;
  const int slab = model.Paint("balcony", 0.62f, 0.6f, 0.56f, 0.9f);
  const int rail = model.Paint("railing", 0.18f, 0.2f, 0.22f, 0.5f);
  const float hx = kBalconyHalfX, hy = kBalconyHalfY, d = kBalconyDoorHalf;
  // The walls around the balcony doorway, and the dark room seen through it.
  FrontRecess(model, paint, hx, hy, kBalconyEaves, {-d, d, 20.0f, kBalconyFloor, kBalconyFloor, kBalconyDoorTop});
  model.Box(plinth, {-hx - 5, -hy - 5, 0}, {hx + 5, hy + 5, 25});
  // The balcony: its slab, the posts and the top rail on its three open sides, and bars between.
  const float bx = kBalconyHalfWidth, front = -hy - kBalconyOut, top = kBalconyFloor + kBalconyRail;
  model.Box(slab, {-bx, front, kBalconyFloor - 20}, {bx, -hy, kBalconyFloor});
  model.Box(rail, {-bx, front, top - 6}, {bx, front + 6, top});
  for (const float s : {-1.0f, 1.0f}) {
    const float x0 = s < 0 ? -bx : bx - 6, x1 = x0 + 6;
    model.Box(rail, {x0, front, top - 6}, {x1, -hy, top});
    for (float y = front; y < -hy; y += 40.0f) model.Box(rail, {x0, y, kBalconyFloor}, {x1, y + 4, top});
  }
  for (float x = -bx; x < bx; x += 40.0f) model.Box(rail, {x, front, kBalconyFloor}, {x + 4, front + 6, top});
  // Windows: two on the ground floor's front, one each side of the balcony upstairs, two on the
  // back on each floor and one on each side on each floor.
  for (const float x : {-180.0f, 180.0f}) {
    HouseOpeningAt(model, frame, glass, plinth, 1, -1, hy, x, 90, 200, 100, false);
    HouseOpeningAt(model, frame, glass, plinth, 1, -1, hy, x * 1.2f, 370, 480, 80, false);
    HouseOpeningAt(model, frame, glass, plinth, 1, 1, hy, x, 90, 200, 100, false);
    HouseOpeningAt(model, frame, glass, plinth, 1, 1, hy, x, 370, 480, 100, false);
  }
  for (const float side : {-1.0f, 1.0f}) {
    HouseOpeningAt(model, frame, glass, plinth, 0, side, hx, 0, 90, 200, 90, false);
    HouseOpeningAt(model, frame, glass, plinth, 0, side, hx, 0, 370, 480, 90, false);
  }
  SmallGableRoof(model, paint.wall, paint.roof, hx, hy, kBalconyEaves, kBalconyRidge);
  return model.Write(path, name);
}

// "Objects/Misc/snowfield01", a field of snow lying on the ground where a rescue dog searches for
// the buried: a white sheet 600 by 400, a few centimetres thick, with low drifts and mounds on it.
bool WriteSnowField(const std::string& path) {
  GameModel model;
  const int snow = model.Paint("snow", 0.94f, 0.96f, 0.99f, 0.45f);
  const int shade = model.Paint("snow shade", 0.82f, 0.86f, 0.92f, 0.5f);
  model.Box(snow, {-300, -200, 0}, {300, 200, 4});
  model.Box(shade, {-290, -190, 4}, {290, 190, 6});
  const V3 mounds[] = {{-180, -60, 0}, {-40, 90, 0}, {120, -40, 0}, {220, 110, 0}, {20, -130, 0}};
  for (std::size_t i = 0; i < std::size(mounds); ++i) {
    const float r = 50.0f + 15.0f * static_cast<float>(i % 3);
    model.Ball(snow, mounds[i], {r * 1.4f, r, r * 0.35f}, 0.15f);
  }
  return model.Write(path, "snowfield01");
}

// "Objects/Misc/snowheap01", a heap of snow a snowstorm piled up across a street, which a wheel
// loader clears: a long white mound 360 by 200, 90 high, with a few lumps on its back.
bool WriteSnowHeap(const std::string& path) {
  GameModel model;
  const int snow = model.Paint("snow", 0.94f, 0.96f, 0.99f, 0.45f);
  const int shade = model.Paint("snow shade", 0.82f, 0.86f, 0.92f, 0.5f);
  model.Ball(snow, {0, 0, 0}, {180, 100, 90}, 0.15f);
  const V3 lumps[] = {{-110, -30, 40}, {60, 40, 50}, {120, -20, 30}};
  for (const V3& lump : lumps) model.Ball(shade, lump, {60, 45, 40}, 0.15f);
  return model.Write(path, "snowheap01");
}

// The shop's upper storey (a model child standing on the shop's ceiling, its origin there): walls
// 260 high around the ceiling's 1000 x 1000 with two windows in each long wall, under a slate
// gable roof whose ridge runs along the street at 460, and a chimney.
bool WriteShopUpperStorey(const std::string& path) {
  constexpr float kHalf = 500.0f, kWall = 20.0f, kEaves = 260.0f, kRidge = 460.0f, kOver = 30.0f;
  GameModel model;
  const int wall = model.Paint("shop01_upper", 0.86f, 0.8f, 0.68f, 0.9f);
  const int frame = model.Paint("frame", 0.93f, 0.92f, 0.88f, 0.6f);
  const int glass = model.Paint("glass", 0.2f, 0.27f, 0.36f, 0.15f);
  const int roof = model.Paint("slate", 0.42f, 0.24f, 0.52f, 0.8f);
  const int brick = model.Paint("brick", 0.52f, 0.27f, 0.2f, 0.9f);
  model.Box(wall, {-kHalf, -kHalf, 0}, {-kHalf + kWall, kHalf, kEaves});
  model.Box(wall, {kHalf - kWall, -kHalf, 0}, {kHalf, kHalf, kEaves});
  for (const float s : {-1.0f, 1.0f}) {
    const float y0 = s < 0 ? -kHalf : kHalf - kWall, y1 = y0 + kWall;
    model.Box(wall, {-kHalf, y0, 0}, {kHalf, y1, 90});
    model.Box(wall, {-kHalf, y0, 200}, {kHalf, y1, kEaves});
    for (const auto& [x0, x1] : {std::pair{-kHalf, -300.0f}, std::pair{-100.0f, 100.0f}, std::pair{300.0f, kHalf}})
      model.Box(wall, {x0, y0, 90}, {x1, y1, 200});
    // The two windows: a pane in the opening, its frame and a glazing bar.
    const float face = s * kHalf;
    for (const float x : {-200.0f, 200.0f}) {
      model.Box(glass, {x - 100, std::min(face, face - s * 8), 90}, {x + 100, std::max(face, face - s * 8), 200});
      model.Box(frame, {x - 3, std::min(face, face + s * 4), 90}, {x + 3, std::max(face, face + s * 4), 200});
      model.Box(frame, {x - 110, std::min(face, face + s * 12), 80}, {x + 110, std::max(face, face + s * 12), 90});
    }
  }
  // The gables, the two roof faces over the eaves and the ridge.
  const float slope = (kRidge - kEaves) / kHalf;
  const float low = kEaves - kOver * slope;
  const float xo = kHalf + kOver, yo = kHalf + kOver;
  model.Polygon(wall, {{kHalf, -kHalf, kEaves}, {kHalf, kHalf, kEaves}, {kHalf, 0, kRidge}});
  model.Polygon(wall, {{-kHalf, kHalf, kEaves}, {-kHalf, -kHalf, kEaves}, {-kHalf, 0, kRidge}});
  for (const float s : {-1.0f, 1.0f}) {
    const std::vector<V3> top = {{s * xo, s * yo, low}, {-s * xo, s * yo, low}, {-s * xo, 0, kRidge}, {s * xo, 0, kRidge}};
    model.Polygon(roof, top);
    std::vector<V3> under;
    for (auto it = top.rbegin(); it != top.rend(); ++it) under.push_back({it->x, it->y, it->z - 12});
    model.Polygon(roof, under);
  }
  model.Box(roof, {-xo - 4, -12, kRidge - 10}, {xo + 4, 12, kRidge + 12});
  model.Box(brick, {260, 180, kEaves}, {340, 260, kRidge + 90});
  return model.Write(path, "shop01_upper");
}

// --- Trees ---
// "Objects/Trees/tree01": a trunk that widens at the foot and a lumpy crown of five balls in two
// greens, about 550 high and 400 across; half burned its crown is thin and brown, burned out a black trunk with
// bare branches.
bool WriteTree(const std::string& path, const char* name, Burn burn) {
  GameModel model;
  const int bark = burn == Burn::Full ? model.Paint("bark", 0.1f, 0.09f, 0.08f, 1.0f) : model.Paint("bark", 0.36f, 0.25f, 0.16f, 1.0f);
  model.Upright(bark, 0, 0, 0, 30, 30, 20, 10);
  model.Upright(bark, 0, 0, 30, 280, 20, 13, 10);
  if (burn == Burn::Full) {
    model.Box(bark, {-6, -6, 200}, {90, 6, 212});
    model.Box(bark, {-80, -5, 240}, {6, 5, 250});
    model.Box(bark, {-5, -6, 150}, {5, 70, 160});
    return model.Write(path, name);
  }
  const bool half = burn == Burn::Half;
  const int leaves = half ? model.Paint("leaves", 0.38f, 0.3f, 0.14f, 0.9f) : model.Paint("leaves", 0.25f, 0.48f, 0.17f, 0.9f);
  const int shade = half ? model.Paint("leaves dark", 0.24f, 0.18f, 0.1f, 0.9f) : model.Paint("leaves dark", 0.17f, 0.37f, 0.13f, 0.9f);
  const float s = half ? 0.75f : 1.0f;
  model.Ball(leaves, {0, 0, 360}, {190 * s, 190 * s, 160 * s}, 0.12f);
  model.Ball(shade, {70, 55, 450}, {130 * s, 125 * s, 110 * s}, 0.12f);
  model.Ball(shade, {-95, -45, 300}, {135 * s, 130 * s, 100 * s}, 0.12f);
  model.Ball(leaves, {35, -105, 390}, {120 * s, 115 * s, 105 * s}, 0.12f);
  model.Ball(shade, {-40, 110, 340}, {115 * s, 110 * s, 95 * s}, 0.12f);
  return model.Write(path, name);
}

// "Objects/Bushes/bush01": a low, round shrub of lumpy leaf balls on the ground, which the wheel
// loader flattens into "Objects/Bushes/destroyedbush": the same leaves squashed flat, broken
// twigs standing out.
bool WriteBush(const std::string& path, bool flattened) {
  GameModel model;
  const int leaves = model.Paint("bush leaves", flattened ? 0.3f : 0.22f, flattened ? 0.36f : 0.46f, 0.14f, 0.9f);
  const int shade = model.Paint("bush leaves dark", flattened ? 0.22f : 0.15f, flattened ? 0.26f : 0.35f, 0.11f, 0.9f);
  const float h = flattened ? 0.18f : 1.0f;
  model.Ball(leaves, {0, 0, 70 * h}, {95, 90, 75 * h}, 0.15f);
  model.Ball(shade, {45, 40, 95 * h}, {60, 55, 50 * h}, 0.15f);
  model.Ball(shade, {20, -60, 60 * h}, {65, 60, 50 * h}, 0.15f);
  if (flattened) {
    const int twig = model.Paint("bush twigs", 0.35f, 0.26f, 0.16f, 1.0f);
    model.Box(twig, {-80, -4, 10}, {70, 4, 18});
    model.Box(twig, {-4, -70, 8}, {4, 60, 16});
  }
  return model.Write(path, flattened ? "destroyedbush" : "bush01");
}

// "Objects/Trees/log01": the trunk a felled tree leaves lying on the ground, its sawn ends pale.
bool WriteLog(const std::string& path) {
  GameModel model;
  const int bark = model.Paint("log bark", 0.36f, 0.25f, 0.16f, 1.0f);
  const int cut = model.Paint("log cut", 0.78f, 0.64f, 0.42f, 0.8f);
  model.Box(bark, {-170, -18, 0}, {170, 18, 36});
  model.Box(cut, {-174, -15, 3}, {-170, 15, 33});
  model.Box(cut, {170, -15, 3}, {174, 15, 33});
  return model.Write(path, "log01");
}

// "Objects/Trees/tree02", a tree whose crown sways: a trunk and a rounded crown, each a primitive
// with one morph target that leans it sideways (more the higher), and the looping morph-weight
// clip "sway" (two seconds).
bool WriteSwayingTree(const std::string& path) {
  GameModel trunk, crown;
  const int bark = trunk.Paint("tree02 bark", 0.34f, 0.24f, 0.16f, 1.0f);
  trunk.Upright(bark, 0, 0, 0, 260, 17, 11, 10);
  const int leaves = crown.Paint("tree02", 0.22f, 0.5f, 0.2f, 0.8f);
  crown.Ball(leaves, {0, 0, 330}, {110, 110, 150}, 0.1f);
  crown.Ball(leaves, {0, 0, 450}, {75, 75, 80}, 0.1f);
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("tree02", 0.22f, 0.5f, 0.2f, 0.8f));
  w.Doc()["materials"].push_back(Material("tree02 bark", 0.34f, 0.24f, 0.16f, 1.0f));
  json primitives = json::array();
  for (const auto& [part, material] : {std::pair{&crown, 0}, std::pair{&trunk, 1}}) {
    const MeshBuilder& mesh = part->Mesh(0);
    std::vector<float> offsets;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
      const float height = mesh.positions[i + 1];
      const float lean = height > 100.0f ? (height - 100.0f) * 0.18f : 0.0f;
      offsets.insert(offsets.end(), {lean, 0.0f, lean * 0.4f});
    }
    json primitive = mesh.Primitive(w, material, false);
    const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
    primitive["targets"] = json::array({json{{"POSITION", target}}});
    primitives.push_back(primitive);
  }
  w.Doc()["meshes"].push_back({{"name", "tree02"}, {"primitives", primitives}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", "tree02"}, {"mesh", 0}});
  const std::vector<float> times = {0.0f, 1.0f, 2.0f};
  const std::vector<float> weights = {0.0f, 1.0f, 0.0f};
  const int input = w.AddAccessor(times.data(), times.size(), kFloat, "SCALAR", 4, 0, true, 1);
  const int output = w.AddAccessor(weights.data(), weights.size(), kFloat, "SCALAR", 4, 0);
  w.Doc()["animations"] = json::array(
      {json{{"name", "sway"},
            {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
            {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The cable car over the lake ("Vehicles/Civil/m03d_tram01b", and "m03d_tram_01d" with its door
// cut open): a red cabin 420 long hanging 900 above its place from a hanger and its wheel, with
// one morph target that drops it into the water, tipped over to its side. Its clips "dooropensway" and
// "doorclosedsway" swing it a little (2 s), "dooropenfall" and "doorclosedfall" drop it (1.5 s)
// and end in the water.
bool WriteCableCar(const std::string& path, const char* name, bool doorOpen) {
  GameModel cabin;
  const int red = cabin.Paint(name, 0.72f, 0.12f, 0.1f, 0.55f);
  const int steel = cabin.Paint("m03d_tram steel", 0.35f, 0.36f, 0.38f, 0.4f);
  const int glass = cabin.Paint("m03d_tram glass", 0.55f, 0.7f, 0.8f, 0.2f);
  cabin.Box(red, {-210, -120, 900}, {210, 120, 1150});
  cabin.Box(glass, {-200, -122, 1030}, {200, 122, 1120});
  if (doorOpen)
    cabin.Box(steel, {-40, -124, 900}, {40, -121, 1100});
  else
    cabin.Box(red, {-40, -124, 910}, {40, -121, 1100});
  cabin.Box(steel, {-10, -10, 1150}, {10, 10, 1400});
  cabin.Box(steel, {-40, -15, 1400}, {40, 15, 1440});
  GltfWriter w;
  w.Doc()["materials"].push_back(Material(name, 0.72f, 0.12f, 0.1f, 0.55f));
  w.Doc()["materials"].push_back(Material("m03d_tram steel", 0.35f, 0.36f, 0.38f, 0.4f));
  w.Doc()["materials"].push_back(Material("m03d_tram glass", 0.55f, 0.7f, 0.8f, 0.2f));
  json primitives = json::array();
  for (int material = 0; material < 3; ++material) {
    const MeshBuilder& mesh = cabin.Mesh(material);
    if (mesh.positions.empty()) continue;
    std::vector<float> offsets;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
      // Dropped by 1020, so that its floor sinks below the water, and tipped over to its side
      // (+x, across the view from the lake's shore): the higher a point, the further it leans
      // and the less it rises. The mesh is in glTF axes (x is the game's y, y its height, z its
      // x).
      const float height = mesh.positions[i + 1] - 900.0f;
      offsets.insert(offsets.end(), {0.0f, -1020.0f - height * 0.25f, height * 0.6f});
    }
    json primitive = mesh.Primitive(w, material, false);
    const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
    primitive["targets"] = json::array({json{{"POSITION", target}}});
    primitives.push_back(primitive);
  }
  w.Doc()["meshes"].push_back({{"name", name}, {"primitives", primitives}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", name}, {"mesh", 0}});
  const std::vector<float> swayTimes = {0.0f, 1.0f, 2.0f};
  const std::vector<float> swayWeights = {0.0f, 0.04f, 0.0f};
  const std::vector<float> fallTimes = {0.0f, 1.5f};
  const std::vector<float> fallWeights = {0.0f, 1.0f};
  const int swayIn = w.AddAccessor(swayTimes.data(), swayTimes.size(), kFloat, "SCALAR", 4, 0, true, 1);
  const int swayOut = w.AddAccessor(swayWeights.data(), swayWeights.size(), kFloat, "SCALAR", 4, 0);
  const int fallIn = w.AddAccessor(fallTimes.data(), fallTimes.size(), kFloat, "SCALAR", 4, 0, true, 1);
  const int fallOut = w.AddAccessor(fallWeights.data(), fallWeights.size(), kFloat, "SCALAR", 4, 0);
  json animations = json::array();
  for (const auto& [clip, input, output] : {std::tuple{"dooropensway", swayIn, swayOut},
                                            std::tuple{"doorclosedsway", swayIn, swayOut},
                                            std::tuple{"dooropenfall", fallIn, fallOut},
                                            std::tuple{"doorclosedfall", fallIn, fallOut}})
    animations.push_back(
        json{{"name", clip},
             {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
             {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
  w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// "Objects/Misc/iceblock01", a sheet of ice lying on a tower or a bridge: a flat pale-blue slab
// with one morph target that sinks its top to the ground, and the clip "melt" (three seconds,
// weight 0 to 1) that the heat of a fire beside it plays.
bool WriteMeltingIce(const std::string& path) {
  GameModel slab;
  const int ice = slab.Paint("iceblock01", 0.75f, 0.88f, 0.95f, 0.15f);
  slab.Box(ice, {-60, -40, 0}, {60, 40, 24});
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("iceblock01", 0.75f, 0.88f, 0.95f, 0.15f));
  const MeshBuilder& mesh = slab.Mesh(0);
  std::vector<float> offsets;
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
    const float height = mesh.positions[i + 1];
    offsets.insert(offsets.end(), {0.0f, -height * 0.9f, 0.0f});
  }
  json primitive = mesh.Primitive(w, 0, false);
  const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
  primitive["targets"] = json::array({json{{"POSITION", target}}});
  w.Doc()["meshes"].push_back({{"name", "iceblock01"}, {"primitives", json::array({primitive})}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", "iceblock01"}, {"mesh", 0}});
  const std::vector<float> times = {0.0f, 3.0f};
  const std::vector<float> weights = {0.0f, 1.0f};
  const int input = w.AddAccessor(times.data(), times.size(), kFloat, "SCALAR", 4, 0, true, 1);
  const int output = w.AddAccessor(weights.data(), weights.size(), kFloat, "SCALAR", 4, 0);
  w.Doc()["animations"] = json::array(
      {json{{"name", "melt"},
            {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
            {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}}});
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// "Objects/Street/hydrant": a red pillar hydrant 70 high: a foot, the barrel, a domed cap with a
// nut, and two outlets with caps on its sides.
bool WriteHydrant(const std::string& path) {
  GameModel model;
  const int red = model.Paint("hydrant", 0.8f, 0.12f, 0.1f, 0.45f);
  const int metal = model.Paint("hydrant metal", 0.62f, 0.6f, 0.56f, 0.35f);
  model.Upright(red, 0, 0, 0, 8, 17, 17, 12);
  model.Upright(red, 0, 0, 8, 52, 12, 11, 12);
  model.Upright(red, 0, 0, 52, 57, 15, 15, 12);
  model.Upright(red, 0, 0, 57, 66, 13, 6, 12);
  model.Upright(metal, 0, 0, 66, 72, 4, 4, 6);
  model.Box(red, {-5, -20, 30}, {5, 20, 42});
  model.Box(metal, {-7, -23, 28}, {7, -19, 44});
  model.Box(metal, {-7, 19, 28}, {7, 23, 44});
  return model.Write(path, "hydrant");
}

// "Objects/Misc/bomb01": a time bomb as a person leaves it on the ground: three red sticks
// lying side by side, strapped by two black bands, with a black timer on top whose green display
// faces the street (-y) and a red and a blue wire running from it to the sticks' ends.
bool WriteBomb(const std::string& path) {
  GameModel model;
  const int stick = model.Paint("bomb01", 0.78f, 0.12f, 0.08f, 0.6f);
  const int band = model.Paint("bomb01 band", 0.06f, 0.06f, 0.06f, 0.8f);
  const int timer = model.Paint("bomb01 timer", 0.1f, 0.1f, 0.11f, 0.4f);
  const int display = model.Paint("bomb01 display", 0.2f, 0.9f, 0.3f, 0.2f);
  const int red = model.Paint("bomb01 red wire", 0.9f, 0.1f, 0.1f, 0.5f);
  const int blue = model.Paint("bomb01 blue wire", 0.1f, 0.2f, 0.85f, 0.5f);
  for (const float y : {-9.0f, 0.0f, 9.0f}) model.Box(stick, {-25, y - 4.5f, 0}, {25, y + 4.5f, 9});
  for (const float x : {-14.0f, 14.0f}) model.Box(band, {x - 2.5f, -14, -0.5f}, {x + 2.5f, 14, 9.5f});
  model.Box(timer, {-8, -10, 9}, {8, 10, 17});
  model.Box(display, {-6, -10.6f, 11}, {6, -10, 15.5f});
  model.Box(red, {8, -4, 13}, {27, -2, 15});
  model.Box(red, {25, -4, 4}, {27, -2, 15});
  model.Box(blue, {-27, 2, 13}, {-8, 4, 15});
  model.Box(blue, {-27, 2, 4}, {-25, 4, 15});
  return model.Write(path, "bomb01");
}

// "Objects/Street/streetlamp01": a dark green post 520 high on a wider foot, under a lantern
// whose lit glass sits where the prototype's lamp is (540 above the ground) and a cap above it.
bool WriteStreetLamp(const std::string& path) {
  GameModel model;
  const int post = model.Paint("streetlamp01", 0.18f, 0.26f, 0.22f, 0.5f);
  const int lamp = model.Paint("streetlamp01 glass", 0.98f, 0.94f, 0.78f, 0.2f);
  model.Upright(post, 0, 0, 0, 60, 16, 12, 10);
  model.Upright(post, 0, 0, 60, 515, 8, 6, 10);
  model.Upright(post, 0, 0, 515, 522, 14, 14, 10);
  model.Upright(lamp, 0, 0, 522, 560, 16, 26, 8);
  model.Upright(post, 0, 0, 560, 574, 34, 18, 8);
  model.Upright(post, 0, 0, 574, 590, 8, 0, 8);
  return model.Write(path, "streetlamp01");
}
// "Objects/Street/street01": a straight street 8000 long along x, its centre line at the origin:
// asphalt 500 wide with a dashed centre line, edge lines and a zebra crossing in its middle,
// kerbs, and paved pavements 150 wide on both sides. Low enough for persons and vehicles to stand
// on the ground through it (the asphalt 3 high, the pavements 5, the kerbs 8).
bool WriteStreet(const std::string& path) {
  GameModel model;
  constexpr float kHalfLength = 4000.0f, kHalf = 250.0f, kKerb = 20.0f, kPavement = 150.0f;
  const int asphalt = model.Paint("street01 asphalt", 0.27f, 0.28f, 0.3f, 0.95f);
  const int paint = model.Paint("street01 markings", 0.9f, 0.9f, 0.86f, 0.8f);
  const int kerb = model.Paint("street01 kerb", 0.66f, 0.66f, 0.64f, 0.9f);
  const int paving = model.Paint("street01 paving", 0.62f, 0.59f, 0.54f, 0.9f);
  const int joint = model.Paint("street01 joints", 0.48f, 0.46f, 0.43f, 0.9f);
  model.Box(asphalt, {-kHalfLength, -kHalf, 0}, {kHalfLength, kHalf, 3});
  // The centre line's dashes, 140 long every 240, and the solid edge lines.
  for (float x = -kHalfLength + 50; x + 140 < kHalfLength; x += 240)
    if (std::fabs(x + 70) > 150) model.Box(paint, {x, -6, 3}, {x + 140, 6, 4.5f});
  for (const float s : {-1.0f, 1.0f}) {
    const float inner = s * (kHalf - 26), outer = s * (kHalf - 18);
    model.Box(paint, {-kHalfLength, std::min(inner, outer), 3}, {kHalfLength, std::max(inner, outer), 4.5f});
  }
  // The zebra crossing: stripes 40 wide along the street, 40 apart, 160 long.
  for (float y = -kHalf + 30; y + 40 <= kHalf - 30; y += 80) model.Box(paint, {-80, y, 3}, {80, y + 40, 4.5f});
  for (const float s : {-1.0f, 1.0f}) {
    const float k0 = s * kHalf, k1 = s * (kHalf + kKerb), p1 = s * (kHalf + kKerb + kPavement);
    model.Box(kerb, {-kHalfLength, std::min(k0, k1), 0}, {kHalfLength, std::max(k0, k1), 8});
    model.Box(paving, {-kHalfLength, std::min(k1, p1), 0}, {kHalfLength, std::max(k1, p1), 5});
    // The joints between the paving slabs, every 100 along the street.
    for (float x = -kHalfLength + 100; x < kHalfLength; x += 100)
      model.Box(joint, {x - 2, std::min(k1, p1), 5}, {x + 2, std::max(k1, p1), 5.8f});
  }
  return model.Write(path, "street01");
}

// "Objects/Street/footpath01": a paved path 140 wide and 280 long along y from the origin, from
// a pavement to a door.
bool WriteFootpath(const std::string& path) {
  GameModel model;
  const int paving = model.Paint("footpath01", 0.62f, 0.59f, 0.54f, 0.9f);
  const int joint = model.Paint("footpath01 joints", 0.48f, 0.46f, 0.43f, 0.9f);
  model.Box(paving, {-70, 0, 0}, {70, 280, 5});
  for (float y = 70; y < 280; y += 70) model.Box(joint, {-70, y - 2, 5}, {70, y + 2, 5.8f});
  return model.Write(path, "footpath01");
}
// "Objects/Street/trafficlight01", the default map's traffic light: the same pole and housing,
// a white-edged back plate, and the three lenses tinted red, amber and green so that they read
// as a traffic light in daylight too (the prototype's lamps glow in front of them).
bool WriteStreetTrafficLight(const std::string& path) {
  GameModel model;
  const int body = model.Paint("trafficlight01", 0.16f, 0.17f, 0.18f, 0.7f);
  const int plate = model.Paint("trafficlight01 plate", 0.9f, 0.9f, 0.88f, 0.6f);
  model.Upright(body, 0, 0, 0, 335, 6, 6, 8);
  model.Box(plate, {4, -26, 212}, {8, 26, 338});
  model.Box(body, {6, -18, 220}, {30, 18, 330});
  const struct {
    float z, r, g, b;
  } lenses[] = {{310, 0.75f, 0.12f, 0.08f}, {275, 0.85f, 0.55f, 0.08f}, {240, 0.12f, 0.65f, 0.25f}};
  for (const auto& lens : lenses) {
    const int m = model.Paint("trafficlight01 lens", lens.r, lens.g, lens.b, 0.2f);
    model.Box(m, {30, -12, lens.z - 12}, {33, 12, lens.z + 12});
    model.Box(body, {30, -15, lens.z + 16}, {42, 15, lens.z + 19});  // the visor
  }
  return model.Write(path, "trafficlight01");
}

// "Objects/Misc/magmapool01": a pool of molten rock 1000 across: a rim of dark, cooled rock
// around a glowing orange surface whose middle burns yellow, with black crusts drifting on it.
bool WriteMagmaPool(const std::string& path) {
  GameModel model;
  const int rock = model.Paint("magmapool01 rock", 0.13f, 0.11f, 0.1f, 0.95f);
  const int lava = model.Paint("magmapool01 lava", 1.0f, 0.38f, 0.04f, 0.3f);
  const int core = model.Paint("magmapool01 core", 1.0f, 0.82f, 0.28f, 0.2f);
  const int crust = model.Paint("magmapool01 crust", 0.08f, 0.06f, 0.05f, 0.9f);
  model.Upright(rock, 0, 0, 0, 40, 560, 510, 24);
  model.Upright(lava, 0, 0, 0, 46, 480, 480, 24);
  model.Upright(core, 30, -20, 0, 50, 230, 200, 18);
  const struct {
    float x, y, rx, ry;
  } crusts[] = {{-260, 140, 70, 45}, {220, 250, 55, 35}, {310, -180, 80, 50}, {-150, -300, 60, 40}, {-350, -60, 40, 30}};
  for (const auto& c : crusts) model.Ball(crust, {c.x, c.y, 48}, {c.rx, c.ry, 8}, 0.25f);
  // Rocks thrown up on the rim.
  for (int k = 0; k < 10; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 10.0f + 0.3f;
    model.Ball(rock, {545 * std::cos(a), 545 * std::sin(a), 30}, {45, 35, 30}, 0.3f);
  }
  return model.Write(path, "magmapool01");
}

// "Objects/Misc/magmarock01": a lump of molten rock 140 across thrown up from the pool, black
// crust with glowing cracks.
bool WriteMagmaRock(const std::string& path) {
  GameModel model;
  const int crust = model.Paint("magmarock01 crust", 0.1f, 0.08f, 0.07f, 0.9f);
  const int glow = model.Paint("magmarock01 glow", 1.0f, 0.4f, 0.05f, 0.3f);
  model.Ball(crust, {0, 0, 40}, {70, 60, 42}, 0.3f);
  model.Ball(glow, {10, -5, 12}, {62, 52, 14}, 0.1f);
  return model.Write(path, "magmarock01");
}

// "Objects/Misc/earthcrack01": the ground torn open, 1200 long along x: two dark ridges of
// thrown-up earth beside a jagged glowing rift.
bool WriteEarthCrack(const std::string& path) {
  GameModel model;
  const int earth = model.Paint("earthcrack01 earth", 0.24f, 0.18f, 0.13f, 0.95f);
  const int glow = model.Paint("earthcrack01 glow", 1.0f, 0.42f, 0.06f, 0.3f);
  const float zig[] = {0, 30, -25, 40, -10, 35, -30, 20, 0};
  const int parts = static_cast<int>(sizeof(zig) / sizeof(zig[0])) - 1;
  for (int i = 0; i < parts; ++i) {
    const float x0 = -600.0f + 1200.0f * static_cast<float>(i) / static_cast<float>(parts);
    const float x1 = -600.0f + 1200.0f * static_cast<float>(i + 1) / static_cast<float>(parts);
    const float y = 0.5f * (zig[i] + zig[i + 1]);
    const float width = 22.0f + 8.0f * static_cast<float>(i % 3);
    model.Box(glow, {x0, y - width, 0}, {x1, y + width, 4});
    model.Box(earth, {x0, y - width - 70, 0}, {x1, y - width, 28 + 6.0f * static_cast<float>(i % 2)});
    model.Box(earth, {x0, y + width, 0}, {x1, y + width + 70, 24 + 8.0f * static_cast<float>((i + 1) % 2)});
  }
  return model.Write(path, "earthcrack01");
}

// "Objects/Misc/gasfountain01": where gas blows out of the ground at a drilling site: a low mound
// of grey-brown earth 840 across torn open around a dark mouth, crusted yellow with sulphur, the
// broken well pipe sticking out beside it and planks of the wrecked rig lying about. The gas
// itself is its effect.
bool WriteGasFountain(const std::string& path) {
  GameModel model;
  const int earth = model.Paint("gasfountain01 earth", 0.15f, 0.12f, 0.09f, 0.95f);
  const int sulphur = model.Paint("gasfountain01 sulphur", 0.86f, 0.8f, 0.22f, 0.8f);
  const int mouth = model.Paint("gasfountain01 mouth", 0.06f, 0.06f, 0.05f, 0.95f);
  const int steel = model.Paint("gasfountain01 steel", 0.4f, 0.4f, 0.42f, 0.4f);
  const int plank = model.Paint("gasfountain01 plank", 0.45f, 0.32f, 0.18f, 0.9f);
  model.Upright(earth, 0, 0, 0, 60, 420, 200, 18);
  model.Upright(sulphur, 0, 0, 55, 66, 210, 140, 18);
  model.Upright(mouth, 0, 0, 60, 68, 125, 125, 18);
  for (int k = 0; k < 8; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 8.0f + 0.2f;
    model.Ball(k % 2 ? sulphur : earth, {300 * std::cos(a), 300 * std::sin(a), 35}, {60, 45, 35}, 0.3f);
  }
  // The well pipe with its flange, bent over where the blow-out tore it.
  model.Upright(steel, 150, 90, 30, 230, 22, 22, 10);
  model.Upright(steel, 150, 90, 225, 240, 38, 38, 10);
  model.Box(plank, {-380, -160, 40}, {-120, -130, 52});
  model.Box(plank, {180, -300, 30}, {420, -270, 42});
  model.Box(plank, {-250, 250, 45}, {-60, 280, 57});
  return model.Write(path, "gasfountain01");
}

// "Objects/Misc/magmafountain01": a cone of black rock 660 across and 170 high that the magma
// breaks through: a glowing rim round its crater, rocks thrown up about its foot and four clumps
// of dry scrub on its flanks, where its fire points are. The lava is a model of its own.
bool WriteMagmaFountain(const std::string& path) {
  GameModel model;
  const int rock = model.Paint("magmafountain01 rock", 0.04f, 0.035f, 0.03f, 0.95f);
  const int rim = model.Paint("magmafountain01 rim", 1.0f, 0.36f, 0.04f, 0.3f);
  const int vent = model.Paint("magmafountain01 vent", 0.5f, 0.1f, 0.03f, 0.6f);
  const int scrub = model.Paint("magmafountain01 scrub", 0.52f, 0.44f, 0.2f, 0.95f);
  model.Upright(rock, 0, 0, 0, 170, 330, 110, 18);
  model.Upright(rim, 0, 0, 160, 174, 114, 100, 18);
  model.Upright(vent, 0, 0, 150, 168, 100, 100, 18);
  for (int k = 0; k < 9; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 9.0f + 0.5f;
    model.Ball(rock, {350 * std::cos(a), 350 * std::sin(a), 25}, {50, 40, 30}, 0.3f);
  }
  for (int k = 0; k < 4; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 4.0f + kPi / 4.0f;
    model.Ball(scrub, {250 * std::cos(a), 250 * std::sin(a), 60}, {60, 60, 45}, 0.35f);
  }
  return model.Write(path, "magmafountain01");
}

// "Objects/Misc/lavafountain01": the lava in a magma fountain's crater (its top 170 high): a pool
// of yellow-hot lava and the glowing orange column over it, 1000 high, thinning upwards into a
// splashing crown with drops falling off it. Its one morph target lifts the column out of the
// crater: at weight 0 it is squashed into a dome bubbling over the pool. The clips loop: "idle"
// (three seconds) lets the dome bubble, "fountain" (two seconds) holds the column high, pulsing.
bool WriteLavaFountain(const std::string& path) {
  constexpr float kCrater = 180.0f;
  GameModel model;
  const int lava = model.Paint("lavafountain01", 1.0f, 0.45f, 0.06f, 0.3f);
  const int core = model.Paint("lavafountain01 core", 1.0f, 0.86f, 0.32f, 0.2f);
  model.Upright(core, 0, 0, 150, 176, 100, 100, 18);
  model.Upright(lava, 0, 0, 170, 450, 72, 52, 12);
  model.Upright(lava, 0, 0, 450, 780, 52, 40, 12);
  model.Ball(lava, {0, 0, 850}, {130, 130, 90}, 0.15f, 16, 9);
  model.Ball(core, {0, 0, 620}, {46, 46, 170}, 0.1f);
  for (const V3& drop : {V3{150, 40, 700}, V3{-120, 110, 620}, V3{30, -160, 560}, V3{-90, -100, 760}})
    model.Ball(lava, drop, {34, 34, 40}, 0.2f);
  GltfWriter w;
  w.Doc()["materials"].push_back(Material("lavafountain01", 1.0f, 0.45f, 0.06f, 0.3f));
  w.Doc()["materials"].push_back(Material("lavafountain01 core", 1.0f, 0.86f, 0.32f, 0.2f));
  json primitives = json::array();
  for (const int material : {lava, core}) {
    MeshBuilder mesh = model.Mesh(material);
    std::vector<float> offsets;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
      float& height = mesh.positions[i + 1];
      const float above = height > kCrater ? height - kCrater : 0.0f;
      height -= 0.94f * above;
      offsets.insert(offsets.end(), {0.0f, 0.94f * above, 0.0f});
    }
    json primitive = mesh.Primitive(w, material, false);
    const int target = w.AddAccessor(offsets.data(), offsets.size() / 3, kFloat, "VEC3", 12, kArrayBuffer, true, 3);
    primitive["targets"] = json::array({json{{"POSITION", target}}});
    primitives.push_back(primitive);
  }
  w.Doc()["meshes"].push_back({{"name", "lavafountain01"}, {"primitives", primitives}, {"weights", {0.0f}}});
  w.Doc()["nodes"].push_back({{"name", "lavafountain01"}, {"mesh", 0}});
  json animations = json::array();
  const std::vector<float> idleTimes = {0.0f, 0.8f, 1.5f, 2.2f, 3.0f};
  const std::vector<float> idleWeights = {0.0f, 0.05f, 0.01f, 0.04f, 0.0f};
  const std::vector<float> fountainTimes = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
  const std::vector<float> fountainWeights = {0.85f, 1.0f, 0.88f, 0.98f, 0.85f};
  for (const auto& [clip, times, weights] :
       {std::tuple{"idle", &idleTimes, &idleWeights}, std::tuple{"fountain", &fountainTimes, &fountainWeights}}) {
    const int input = w.AddAccessor(times->data(), times->size(), kFloat, "SCALAR", 4, 0, true, 1);
    const int output = w.AddAccessor(weights->data(), weights->size(), kFloat, "SCALAR", 4, 0);
    animations.push_back(
        json{{"name", clip},
             {"samplers", json::array({json{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
             {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
  }
  w.Doc()["animations"] = animations;
  w.Doc()["scenes"].push_back({{"nodes", {0}}});
  w.Doc()["scene"] = 0;
  return w.Write(path);
}

// The models of the bundled prototypes, under `dir` ("Models/" of the media folder), in the
// folders their prototypes name: the intact, half burned ("_hbrnd") and fully burned
// ("_fbrnd") states, the empty stand-in, the persons' default animation set (the figure's
// skeleton with "idle", "walk" and "run") and a person skinned with the same bones.
int WritePrototypeModels(const std::string& dir, const char* stampPath) {
  struct BoxModel {
    const char* file;
    V3 size;
    float r, g, b;
  };
  const BoxModel boxes[] = {
      {"Objects/Street/bench_seat", {150, 45, 50}, 0.55f, 0.36f, 0.2f},
      {"Objects/Street/trashcan", {36, 70, 36}, 0.35f, 0.5f, 0.3f},
      {"Objects/Street/trashcan_fbrnd", {36, 50, 36}, 0.12f, 0.12f, 0.11f},
      {"Objects/Street/gastank", {60, 120, 60}, 0.85f, 0.85f, 0.82f},
      {"Objects/Street/gastank_fbrnd", {60, 110, 60}, 0.15f, 0.14f, 0.13f},
      {"Vehicles/Fire/lf01", {250, 300, 800}, 0.78f, 0.1f, 0.08f},
      {"Vehicles/Fire/lf01_wheel1", {30, 100, 100}, 0.1f, 0.1f, 0.1f},
      {"Vehicles/Fire/lf01_door1", {10, 150, 100}, 0.7f, 0.1f, 0.08f},
      {"Vehicles/Civil/car01", {180, 140, 420}, 0.25f, 0.35f, 0.6f},
      // The wooden crate that burns down through its three models, and the small house's chimney
      // part.
      {"Objects/Misc/crate", {90, 90, 90}, 0.66f, 0.47f, 0.25f},
      {"Objects/Misc/crate_hbrnd", {90, 70, 90}, 0.36f, 0.26f, 0.16f},
      {"Objects/Misc/crate_fbrnd", {80, 30, 80}, 0.09f, 0.08f, 0.07f},
      // The building site's stone block a crane lifts from stack to stack: grey, cut square.
      {"Objects/Misc/stoneblock01", {120, 70, 90}, 0.56f, 0.55f, 0.52f},
      // The signal buoy a diver leaves above a sunken wreck: a red float.
      {"Objects/Misc/buoy01", {50, 80, 50}, 0.85f, 0.2f, 0.1f},
      // A laboratory's control terminal, a grey console that burns down through its three models.
      {"Objects/Misc/terminal01", {80, 130, 50}, 0.55f, 0.6f, 0.66f},
      {"Objects/Misc/terminal01_hbrnd", {80, 100, 50}, 0.3f, 0.3f, 0.32f},
      {"Objects/Misc/terminal01_fbrnd", {70, 40, 45}, 0.09f, 0.08f, 0.08f},
      // The three medals the medal reward screen turns in its preview: upright plates.
      {"Objects/Misc/medal_gold", {60, 60, 6}, 0.9f, 0.72f, 0.16f},
      {"Objects/Misc/medal_silver", {60, 60, 6}, 0.75f, 0.76f, 0.8f},
      {"Objects/Misc/medal_bronze", {60, 60, 6}, 0.68f, 0.4f, 0.16f},
      {"OpenHouses/Town/house02_chimney", {50, 140, 50}, 0.6f, 0.24f, 0.18f},
      // The stretcher a paramedic pair leaves behind when it is split: a low white cot.
      {"Objects/Equipment/stretcher", {200, 25, 60}, 0.9f, 0.9f, 0.88f},
      // The floor the unit preview stands a still model on ("base:models/misc/plane.MODEL").
      {"Misc/plane", {1600, 2, 1600}, 0.3f, 0.33f, 0.36f},
      // The stand-in of a prototype a map names and the data lacks: a magenta box that shows.
      {"Objects/Dummy/missing", {100, 100, 100}, 1.0f, 0.0f, 1.0f},
      // The spiked strip the police lays across a road: a getaway car that drives over it bursts
      // its tyres.
      {"Objects/Street/tyreburst01", {400, 6, 40}, 0.25f, 0.25f, 0.27f},
      // A length of the prison yard's wall: grey concrete, higher than a person.
      {"Objects/Street/yardwall01", {500, 260, 24}, 0.55f, 0.55f, 0.53f},
      // The rocks of a meteor shower, dark and burnt, and the scorched heap of a strike on open
      // ground.
      {"Objects/Misc/meteor01", {110, 90, 110}, 0.22f, 0.17f, 0.14f},
      {"Objects/Misc/meteor02", {80, 65, 80}, 0.26f, 0.19f, 0.15f},
      {"Objects/Misc/meteorburn01", {180, 45, 180}, 0.12f, 0.1f, 0.09f},
      // The cargo ship that sinks in the harbour: a dark hull its crew stands on.
      {"Objects/Misc/cargoship01", {800, 260, 800}, 0.2f, 0.22f, 0.26f},
      // The rocket a terrorist fires from his launcher at a convoy: a long body painted yellow,
      // so that it shows in its flight against the ground and the vehicles.
      {"Objects/Misc/rocket01", {160, 36, 36}, 0.95f, 0.8f, 0.08f},
  };
  std::error_code error;
  bool ok = true;
  for (const char* folder : {"Objects/Street", "Objects/Trees", "Objects/Bushes", "Objects/Misc", "Houses/Town", "Persons/Civil",
                             "Vehicles/Fire", "Vehicles/Civil", "OpenHouses/Shop",
                             "OpenHouses/Town", "Objects/Dummy", "Objects/Equipment", "Misc"})
    std::filesystem::create_directories(dir + "/" + folder, error);
  for (const BoxModel& box : boxes) {
    const std::string file = box.file;
    const std::string name = file.substr(file.rfind('/') + 1);
    ok = ok && WriteBox(dir + "/" + file + ".glb", name.c_str(), box.size, box.r, box.g, box.b);
  }
  ok = ok && WriteEmpty(dir + "/Objects/Misc/empty.glb");
  // A house window: a pane 140 wide and 120 high, its lower edge 330 above the ground, thin
  // towards the street (-y); its light comes on in the evening.
  ok = ok && WriteBoxGroups(dir + "/Objects/Misc/window01.glb", "window01",
                            {{{{{-70.0f, -4.0f, 330.0f}, {70.0f, 4.0f, 450.0f}}}, 0.55f, 0.5f, 0.38f}});
  // The town house, the trees, the hydrant and the street lamp.
  ok = ok && WriteSmallHouse(dir + "/OpenHouses/Town/house02.glb", "house02") &&
       WriteBalconyHouse(dir + "/OpenHouses/Town/house03.glb", "house03");
  ok = ok && WriteTownHouse(dir + "/Houses/Town/house01.glb", "house01", Burn::Intact) &&
       WriteTownHouse(dir + "/Houses/Town/house01_hbrnd.glb", "house01_hbrnd", Burn::Half) &&
       WriteTownHouse(dir + "/Houses/Town/house01_fbrnd.glb", "house01_fbrnd", Burn::Full);
  ok = ok && WriteTree(dir + "/Objects/Trees/tree01.glb", "tree01", Burn::Intact) &&
       WriteTree(dir + "/Objects/Trees/tree01_hbrnd.glb", "tree01_hbrnd", Burn::Half) &&
       WriteTree(dir + "/Objects/Trees/tree01_fbrnd.glb", "tree01_fbrnd", Burn::Full);
  ok = ok && WriteSwayingTree(dir + "/Objects/Trees/tree02.glb") && WriteLog(dir + "/Objects/Trees/log01.glb");
  ok = ok && WriteCableCar(dir + "/Vehicles/Civil/m03d_tram01b.glb", "m03d_tram01b", false) &&
       WriteCableCar(dir + "/Vehicles/Civil/m03d_tram_01d.glb", "m03d_tram_01d", true);
  ok = ok && WriteMeltingIce(dir + "/Objects/Misc/iceblock01.glb");
  ok = ok && WriteBush(dir + "/Objects/Bushes/bush01.glb", false) &&
       WriteBush(dir + "/Objects/Bushes/destroyedbush.glb", true);
  ok = ok && WriteHydrant(dir + "/Objects/Street/hydrant.glb") && WriteStreetLamp(dir + "/Objects/Street/streetlamp01.glb");
  // The time bomb a bomber plants.
  ok = ok && WriteBomb(dir + "/Objects/Misc/bomb01.glb") && WriteSnowField(dir + "/Objects/Misc/snowfield01.glb");
  ok = ok && WriteSnowHeap(dir + "/Objects/Misc/snowheap01.glb");
  // The traffic light of the default map's crossing.
  ok = ok && WriteStreetTrafficLight(dir + "/Objects/Street/trafficlight01.glb");
  // The power line of a site of the broken power line: two wooden poles 500 high, 600 apart,
  // with the wire between their tops; broken, the wire hangs from the west pole to the ground and
  // lies along it, where its sparks fly; the grey junction box at which an engineer repairs it.
  const BoxGroup powerPoles{{{{-304, -4, 0}, {-296, 4, 500}}, {{296, -4, 0}, {304, 4, 500}}}, 0.42f, 0.3f, 0.18f};
  ok = ok && WriteBoxGroups(dir + "/Objects/Street/powerline01.glb", "powerline01",
                            {powerPoles, {{{{-300, -1.5f, 476}, {300, 1.5f, 480}}}, 0.05f, 0.05f, 0.05f}});
  ok = ok && WriteBoxGroups(dir + "/Objects/Street/powerline01_broken.glb", "powerline01_broken",
                            {powerPoles,
                             {{{{-300, -1.5f, 476}, {-40, 1.5f, 480}}, {{-44, -1.5f, 0}, {-40, 1.5f, 480}},
                               {{-44, -1.5f, 0}, {160, 1.5f, 3}}, {{250, -1.5f, 476}, {300, 1.5f, 480}}},
                              0.05f, 0.05f, 0.05f}});
  ok = ok && WriteBoxGroups(dir + "/Objects/Street/junctionbox01.glb", "junctionbox01",
                            {{{{{-30, -20, 0}, {30, 20, 110}}}, 0.55f, 0.57f, 0.6f},
                             {{{{-10, -21, 70}, {10, -20, 90}}}, 0.9f, 0.8f, 0.1f}});
  ok = ok && WriteStreet(dir + "/Objects/Street/street01.glb") && WriteFootpath(dir + "/Objects/Street/footpath01.glb");
  ok = ok && WriteShop(dir + "/OpenHouses/Shop");
  ok = ok && WriteOffice(dir + "/OpenHouses/Town");
  // Persons: the humanoid bodies, the paramedic pair and the default clip set.
  ok = ok && WritePersonModels(dir);
  // Vehicles: the families' bodies, wheels and doors.
  ok = ok && WriteVehicleModels(dir);
  // What hangs from the helicopters' ropes.
  ok = ok && WriteRescueParts(dir);
  // The drilling site's magma pool and the crack that opens before it erupts.
  ok = ok && WriteMagmaPool(dir + "/Objects/Misc/magmapool01.glb") && WriteEarthCrack(dir + "/Objects/Misc/earthcrack01.glb") &&
       WriteMagmaRock(dir + "/Objects/Misc/magmarock01.glb");
  // The valley's gas fountain, the magma fountains and their lava.
  ok = ok && WriteGasFountain(dir + "/Objects/Misc/gasfountain01.glb") &&
       WriteMagmaFountain(dir + "/Objects/Misc/magmafountain01.glb") &&
       WriteLavaFountain(dir + "/Objects/Misc/lavafountain01.glb");
  // The vehicles' wreck.
  std::filesystem::create_directories(dir + "/Objects/Wrecks", error);
  ok = ok && WriteWreck(dir + "/Objects/Wrecks/wreck01.glb");
  if (!ok) {
    std::fprintf(stderr, "modelgen: cannot write the prototype models\n");
    return 1;
  }
  std::ofstream stamp(stampPath, std::ios::trunc);
  stamp << "prototype models\n";
  return stamp ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--equipment") return WriteEquipment(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--prototypes") return WritePrototypeModels(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "--vehicle-prototypes") return WriteVehiclePrototypes(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: modelgen OUTDIR STAMP | modelgen --equipment OUTDIR STAMP | modelgen --prototypes OUTDIR STAMP | modelgen --vehicle-prototypes OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "modelgen: cannot create %s\n", dir.c_str());
    return 1;
  }
  const bool ok = WriteGround(dir + "/ground.glb") && WriteBox(dir + "/box.glb", "box", {100, 100, 100}, 0.78f, 0.38f, 0.22f) &&
                  WriteBox(dir + "/block.glb", "block", {60, 180, 60}, 0.3f, 0.42f, 0.62f) && WriteFigure(dir + "/figure.glb", {{"walk", 1.0f, 1.0f}}) &&
                  WriteFigure(dir + "/animfigure.glb", {{"idle", 0.12f, 2.0f}, {"walk", 1.0f, 1.0f}}) &&
                  WriteMorphBox(dir + "/morphbox.glb") && WriteTrafficLight(dir + "/trafficlight.glb");
  if (!ok) {
    std::fprintf(stderr, "modelgen: cannot write the models\n");
    return 1;
  }
  std::ofstream stamp(argv[2], std::ios::trunc);
  stamp << "ground box block figure animfigure morphbox trafficlight\n";
  return stamp ? 0 : 1;
}
