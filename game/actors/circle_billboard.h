// CircleBillboardMesh: the editor's display of radii around a point, a flat disc with a soft
// ring around it that always faces the viewer (the fire objects' radius gizmo shows their inner
// and outer radius with it). It owns one mesh buffer ("<CircleBillboardMesh>": 16-byte vertices
// of position and colour, 16-bit indices, the technique "PositionColor", alpha-blended) and the
// render object that places it (CircleBillboardObject, render order 65536, visible to every
// render context). N segments give 2N + 1 vertices (the centre, then an inner and an outer
// point per segment) and 9N indices (a fan of N triangles, then a ring of 2N).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/position_color_mesh.h"

// One vertex of the billboard: position and colour bytes (red, green, blue, alpha).
using CircleBillboardVertex = PositionColorVertex;

// The render object: the placed mesh buffer with the disc's values and copies of what was
// written into the buffer.
class CircleBillboardObject : public eng::MeshBufferObject {
 public:
  CircleBillboardObject(std::shared_ptr<eng::VertexMeshBuffer> mesh, const eng::Vec4& center, float innerRadius,
                        float outerRadius, int segments, const eng::Vec4* viewPoint);

  eng::Vec4 mCenter;
  const eng::Vec4* mViewPoint = nullptr;  // not owned; null: the main camera's position
  float mInnerRadius = 0.0f;
  float mOuterRadius = 0.0f;
  int32_t mSegments = 0;
  eng::Vec4 mBoundsMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  eng::Vec4 mBoundsMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  std::vector<CircleBillboardVertex> mVertexCopy;  // 2N + 1
  std::vector<uint32_t> mIndexCopy;                // 9N
};

class CircleBillboardMesh {
 public:
  // Render order of the billboards (sort key 0).
  static constexpr int kRenderOrder = 65536;
  // Colours as ARGB: the inner disc blue with alpha 150, the outer edge cyan with alpha 50.
  static constexpr uint32_t kInnerColor = 0x960000FFu;
  static constexpr uint32_t kOuterColor = 0x3200FFFFu;
  // Most segments 16-bit indices address (2N + 1 vertices).
  static constexpr int kMaxSegments = 32767;

  // Builds the buffer and the object. Segments are kept within 1..kMaxSegments.
  CircleBillboardMesh(const eng::Vec4& center, float innerRadius, float outerRadius, int segments,
                      const eng::Vec4* viewPoint = nullptr);
  CircleBillboardMesh(const CircleBillboardMesh&) = delete;
  CircleBillboardMesh& operator=(const CircleBillboardMesh&) = delete;
  virtual ~CircleBillboardMesh();

  // Each stores the value and rebuilds the vertices and indices.
  void SetCenter(const eng::Vec4& center);
  void SetInnerRadius(float radius);
  void SetOuterRadius(float radius);

  const eng::Vec4& GetCenter() const { return mObject->mCenter; }
  float GetInnerRadius() const { return mObject->mInnerRadius; }
  float GetOuterRadius() const { return mObject->mOuterRadius; }
  int GetSegments() const { return mObject->mSegments; }
  const eng::Vec4* GetViewPoint() const { return mObject->mViewPoint; }
  const CircleBillboardObject& GetObject() const { return *mObject; }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetMeshBuffer() const { return mMesh; }
  // The outer points in order around the circle (the gizmo's outline).
  eng::Vec3 GetOuterPoint(int segment) const;

  // The point the billboards face when they are given none: the application sets the main
  // camera's position here (null: the origin).
  static void SetCameraPosition(const eng::Vec3* position);

 private:
  void Rebuild();
  void BuildVertices();
  void BuildIndices();

  std::shared_ptr<eng::VertexMeshBuffer> mMesh;
  std::unique_ptr<CircleBillboardObject> mObject;
};
