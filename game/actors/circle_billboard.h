// CircleBillboardMesh: the editor's display of radii around a point (a disc with a soft ring that
// faces the viewer). For now it holds only the values its owners set: centre, inner and outer
// radius and the number of segments. The mesh buffer and the render object come with the
// editing of fire objects, which completes this class.
#pragma once

#include "engine/math.h"

class CircleBillboardMesh {
 public:
  CircleBillboardMesh(const eng::Vec4& center, float innerRadius, float outerRadius, int segments,
                      const eng::Vec4* viewPoint = nullptr)
      : mCenter(center), mViewPoint(viewPoint), mInnerRadius(innerRadius), mOuterRadius(outerRadius),
        mSegments(segments) {}
  CircleBillboardMesh(const CircleBillboardMesh&) = delete;
  CircleBillboardMesh& operator=(const CircleBillboardMesh&) = delete;
  virtual ~CircleBillboardMesh() = default;

  void SetCenter(const eng::Vec4& center) { mCenter = center; }
  void SetInnerRadius(float radius) { mInnerRadius = radius; }
  void SetOuterRadius(float radius) { mOuterRadius = radius; }

  const eng::Vec4& GetCenter() const { return mCenter; }
  float GetInnerRadius() const { return mInnerRadius; }
  float GetOuterRadius() const { return mOuterRadius; }
  int GetSegments() const { return mSegments; }
  const eng::Vec4* GetViewPoint() const { return mViewPoint; }

 private:
  eng::Vec4 mCenter;
  const eng::Vec4* mViewPoint = nullptr;  // the point the disc faces; null: the main camera
  float mInnerRadius = 0.0f;
  float mOuterRadius = 0.0f;
  int mSegments = 0;
};
