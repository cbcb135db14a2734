// Hardware occlusion queries: boxes drawn against the depth of the scene without touching it,
// each asking whether any of its pixels would have been seen. Results arrive later; they are
// polled, never waited for.
#pragma once

#include <memory>
#include <vector>

#include "engine/math.h"

namespace eng {

class OcclusionQueryDevice {
 public:
  virtual ~OcclusionQueryDevice() = default;
  // Brackets a batch of queries of one view.
  virtual void BeginBatch() = 0;
  virtual void EndBatch() = 0;
  // Starts one query with the box; answers its handle (0 when none could be made).
  virtual unsigned IssueBoxQuery(const BoundingBox& box) = 0;
  // True when the query has finished; `anySamples` then tells whether a pixel passed.
  virtual bool PollResult(unsigned handle, bool& anySamples) = 0;
  // Gives the handle back (finished or not).
  virtual void ReleaseQuery(unsigned handle) = 0;
};

class Technique;

// Queries of the OpenGL device, drawn with the "OcclusionBox" technique in the view given to
// SetViewProjection.
class GpuOcclusionQueries final : public OcclusionQueryDevice {
 public:
  GpuOcclusionQueries();
  ~GpuOcclusionQueries() override;

  void SetViewProjection(const Mat4& viewProjection) { mViewProjection = viewProjection; }
  void SetTechnique(Technique* technique) { mTechnique = technique; }

  void BeginBatch() override;
  void EndBatch() override;
  unsigned IssueBoxQuery(const BoundingBox& box) override;
  bool PollResult(unsigned handle, bool& anySamples) override;
  void ReleaseQuery(unsigned handle) override;

 private:
  Mat4 mViewProjection;
  Technique* mTechnique = nullptr;
  std::vector<unsigned> mFree;
  unsigned mVertexArray = 0;
  unsigned mVertexBuffer = 0;
  unsigned mIndexBuffer = 0;
  bool mInBatch = false;
};

}  // namespace eng
