// The scene's batcher of light geometry: one vertex batch per texture name, refilled every
// frame from the visible lights registered under that name (coronas, fake lights and lit
// polygons), drawn with the effect the batch was made with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "baselib/blstring.h"

// One vertex of light geometry: position, texture coordinates and colour (red, green, blue,
// alpha), 24 bytes. Triangles are listed vertex by vertex.
struct LightVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(LightVertex) == 24, "light vertices are 24 bytes");

// Pieces of a light.
enum LightPieceKind : int {
  LPK_CORONA = 1,
  LPK_POLYGON = 2,
  LPK_FAKELIGHT = 4,
};

// Where the attributes of a light vertex sit (byte offsets, -1 when absent).
struct LightVertexDescriptor {
  int stride = 0;
  int positionOffset = -1;
  int colorOffset = -1;
  int normalOffset = -1;
  int secondaryColorOffset = -1;
  int texCoordOffset[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// What the batcher asks of a light.
class LightBatchClient {
 public:
  virtual ~LightBatchClient() = default;
  // Writes the piece's vertices at `destination` and answers their number; `primitives` gets
  // the triangle count.
  virtual int FillGeometry(LightVertex* destination, int kind, int index, int& primitives) = 0;
  virtual bool IsVisible() = 0;
  virtual void GetVertexDescriptor(LightVertexDescriptor& descriptor) const = 0;
  virtual int GetSortOrder() const = 0;
  virtual int GetSecondOrder() const = 0;
  virtual bool OnBatchBuilt() = 0;
  virtual const char* GetTechniqueParameter() const = 0;
  // At least the number of vertices FillGeometry writes for any piece of that kind.
  virtual int GetVertexCount(int kind) const = 0;
};

class LightBatcher {
 public:
  static constexpr int kInitialVertices = 16000;

  struct Entry {
    LightBatchClient* light;
    int kind;
    int index;
  };
  struct Batch {
    BLString texture;  // as registered first, e.g. "Lightmaps/lightmap0_nos3tc.tga"
    BLString effect;   // "fakelight", "fakelight_window" or "light_corona"
    int sortOrder = 0;
    std::vector<Entry> entries;
    std::vector<LightVertex> vertices;  // capacity: kInitialVertices, grown to twice the need
    int vertexCount = 0;                // filled by the last Build
    int primitiveCount = 0;
  };

  LightBatcher() = default;
  LightBatcher(const LightBatcher&) = delete;
  LightBatcher& operator=(const LightBatcher&) = delete;

  // Registers a piece under a texture name (compared without regard to case); a new name
  // makes a batch with the effect and the light's sort order.
  void Add(LightBatchClient* light, const char* texture, const char* effect, int kind, int index);
  // Removes the first registration of the light under that name; a batch left empty goes.
  void Remove(LightBatchClient* light, const char* texture);
  // Removes every registration of the light.
  void RemoveAll(LightBatchClient* light);

  // Refills every batch from its visible lights.
  void Build();

  int GetBatchCount() const { return static_cast<int>(mBatches.size()); }
  const Batch& GetBatch(int i) const { return mBatches[static_cast<std::size_t>(i)]; }
  // The batch of that texture name, or null.
  const Batch* FindBatch(const char* texture) const;
  // Number of registrations of the light under that name.
  int CountEntries(const LightBatchClient* light, const char* texture) const;

 private:
  void BuildBatch(Batch& batch);

  std::vector<Batch> mBatches;
};
