// Pieces of the batching tests: an item that writes quads of a plain layout and logs what the
// batcher asks of it, a library with two techniques, and a draw of the engine's mesh objects
// through the recording back end.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/scene/mesh_batcher.h"

namespace batchtest {

// One vertex of the test items: x, y, z and a tag (the item's number).
struct TagVertex {
  float x, y, z;
  float tag;
};

// The batcher's questions in order, as "name:call" lines.
struct CallLog {
  std::vector<std::string> calls;
};

class QuadItem : public MeshBatchItem {
 public:
  QuadItem(std::string itemName, CallLog* callLog = nullptr, float itemTag = 0.0f)
      : name(std::move(itemName)), log(callLog), tag(itemTag) {}

  int WriteVertices(std::uint8_t* destination, int room, void* reference, int32_t dataValue,
                    int& primitiveCount) override {
    Note("write");
    rooms.push_back(room);
    references.push_back(reference);
    dataValues.push_back(dataValue);
    primitiveCount = 0;
    if (room < writes) return 0;
    auto* out = reinterpret_cast<TagVertex*>(destination);
    for (int i = 0; i < writes; ++i) out[i] = TagVertex{static_cast<float>(i), 0.0f, 0.0f, tag};
    primitiveCount = writes / 3;
    return answers >= 0 ? answers : writes;
  }
  bool IsVisible() override { return visible; }
  void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const override {
    descriptor = eng::VertexDescriptor{};
    descriptor.stride = static_cast<int>(sizeof(TagVertex));
    descriptor.positionOffset = 0;
  }
  int32_t GetRenderOrder() const override { return order; }
  int32_t GetSortKey() const override { return sortKey; }
  bool OnBatchUpdated() override {
    Note("updated");
    ++batchUpdates;
    return false;
  }
  const char* GetTechniqueParameters() const override { return nullptr; }
  int GetVertexCount(void* reference) const override {
    (void)reference;
    return announced;
  }

  std::string name;
  CallLog* log;
  float tag;
  bool visible = true;
  int announced = 6;  // what GetVertexCount answers
  int writes = 6;     // what WriteVertices writes
  int answers = -1;   // what it answers (-1: what it wrote)
  int32_t order = 100;
  int32_t sortKey = 0;
  int batchUpdates = 0;
  std::vector<int> rooms;
  std::vector<void*> references;
  std::vector<int32_t> dataValues;

 private:
  void Note(const char* call) {
    if (log != nullptr) log->calls.push_back(name + ":" + call);
  }
};

// Two techniques without shaders ("batch_a", "batch_b"): made without the device, which is
// all the batcher needs of them.
inline void AddTestTechniques() {
  if (eng::Techniques().FindLibrary("shaders/batching_test") != nullptr) return;
  auto library = std::make_unique<eng::ShaderLibrary>();
  std::string error;
  const bool parsed = library->Parse("shaders/batching_test", "shaders/",
                                     "technique batch_a\n  pass\n    vertex a.vert\n    fragment a.frag\n"
                                     "technique batch_b\n  pass\n    vertex b.vert\n    fragment b.frag\n",
                                     error);
  ASSERT_TRUE(parsed) << error;
  eng::Techniques().AddLibrary(std::move(library));
}

inline MeshBatchEntry Entry(MeshBatchItem* item, const char* texture, const char* effect = "batch_a",
                            void* reference = nullptr, int32_t value = -1) {
  return MeshBatchEntry{item, texture, effect, reference, value};
}

// What the renderer would draw now, through the recording back end.
inline std::vector<eng::RecordingMeshDrawer::Record> Draw() {
  eng::RecordingMeshDrawer drawer;
  std::vector<const eng::MeshBufferObject*> scratch;
  eng::DrawMeshObjects(eng::GetMeshObjects(), drawer, 1u, INT_MIN, INT_MAX, scratch);
  return drawer.draws;
}

// The tags of the drawn vertices, one per vertex.
inline std::vector<float> Tags(const eng::RecordingMeshDrawer::Record& record) {
  std::vector<float> tags;
  for (std::size_t at = 0; at + sizeof(TagVertex) <= record.vertices.size(); at += sizeof(TagVertex)) {
    TagVertex vertex{};
    std::memcpy(&vertex, record.vertices.data() + at, sizeof(vertex));
    tags.push_back(vertex.tag);
  }
  return tags;
}

}  // namespace batchtest
