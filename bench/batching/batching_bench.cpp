// The mesh batcher's per-frame refill of 1,000 visible quads across 5 textures, against writing
// the same vertices into one plain array in the same run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/scene/mesh_batcher.h"
#include "game/objects/generic_object_markers.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace batching_bench {

namespace {

constexpr int kItems = 1000;
constexpr int kTextures = 5;
const char* const kTextureNames[kTextures] = {"marks/a.dds", "marks/b.dds", "marks/c.dds", "marks/d.dds", "marks/e.dds"};

// 24 bytes: position, colour, texture coordinates.
struct QuadVertex {
  float x, y, z;
  unsigned char r, g, b, a;
  float u, v;
};

// The six corners of quad `index`, as an item and the reference write them.
inline void WriteQuad(QuadVertex* out, int index) {
  static constexpr float kCorners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float cx = static_cast<float>(index % 40) * 100.0f, cy = static_cast<float>(index / 40) * 100.0f;
  for (int i = 0; i < 6; ++i) {
    const float u = kCorners[i][0], v = kCorners[i][1];
    out[i] = QuadVertex{cx + (u - 0.5f) * 40.0f, cy + (v - 0.5f) * 40.0f, 2.0f, 255, 255, 255, 200, u, v};
  }
}

class Quad final : public MeshBatchItem {
 public:
  explicit Quad(int index) : mIndex(index) {}
  int WriteVertices(std::uint8_t* destination, int room, void*, int32_t, int& primitiveCount) override {
    primitiveCount = 0;
    if (room < 6) return 0;
    WriteQuad(reinterpret_cast<QuadVertex*>(destination), mIndex);
    primitiveCount = 2;
    return 6;
  }
  bool IsVisible() override { return true; }
  void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const override {
    descriptor = eng::VertexDescriptor{};
    descriptor.stride = static_cast<int>(sizeof(QuadVertex));
    descriptor.positionOffset = static_cast<int>(offsetof(QuadVertex, x));
    descriptor.colorOffset = static_cast<int>(offsetof(QuadVertex, r));
    descriptor.texCoordOffset = static_cast<int>(offsetof(QuadVertex, u));
  }
  int32_t GetRenderOrder() const override { return 100; }
  int32_t GetSortKey() const override { return 0; }
  bool OnBatchUpdated() override { return true; }
  const char* GetTechniqueParameters() const override { return nullptr; }
  int GetVertexCount(void*) const override { return 6; }

 private:
  int mIndex;
};

// The items of texture t are the indices i with i % 5 == t; the batches refill in name order.
struct BatchedWorld {
  BatchedWorld() {
    batcher.SetEnabled(true);
    for (int i = 0; i < kItems; ++i) {
      items.push_back(std::make_unique<Quad>(i));
      batcher.Register({items.back().get(), kTextureNames[i % kTextures], "marks", nullptr, -1});
    }
  }
  ~BatchedWorld() { batcher.Clear(); }
  MeshBatcher batcher;
  std::vector<std::unique_ptr<Quad>> items;
};

// The reference: the same quads in the same order into one array.
void PlainWrite(std::vector<QuadVertex>& out) {
  QuadVertex* write = out.data();
  for (int t = 0; t < kTextures; ++t)
    for (int i = t; i < kItems; i += kTextures) {
      WriteQuad(write, i);
      write += 6;
    }
}

void BM_BatcherRefill(benchmark::State& state) {
  BatchedWorld world;
  for (auto _ : state) {
    world.batcher.Update();
    benchmark::DoNotOptimize(world.batcher.GetBatches().begin()->second->meshBuffer->GetVertexBytes());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BatcherRefill)->Unit(benchmark::kMicrosecond);

void BM_PlainQuadWrite(benchmark::State& state) {
  std::vector<QuadVertex> out(static_cast<std::size_t>(kItems) * 6);
  for (auto _ : state) {
    PlainWrite(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainQuadWrite)->Unit(benchmark::kMicrosecond);

// Both sides write the same bytes.
void CheckSameVertices() {
  BatchedWorld world;
  world.batcher.Update();
  std::vector<unsigned char> batched;
  for (const auto& [name, batch] : world.batcher.GetBatches()) {
    const auto bytes = static_cast<std::size_t>(batch->meshBuffer->GetPrimitiveCount()) * 3u * sizeof(QuadVertex);
    const unsigned char* data = batch->meshBuffer->GetVertexBytes();
    batched.insert(batched.end(), data, data + bytes);
  }
  std::vector<QuadVertex> plain(static_cast<std::size_t>(kItems) * 6);
  PlainWrite(plain);
  benchratio::Check(batched.size() == plain.size() * sizeof(QuadVertex) &&
                        std::memcmp(batched.data(), plain.data(), batched.size()) == 0,
                    "batched vertices");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameVertices();
  return benchratio::Run(argc, argv, {
      {"batcher refill / plain quad write", "BM_BatcherRefill", "BM_PlainQuadWrite", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace batching_bench
