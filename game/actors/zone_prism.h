// The editor's display of a zone (virtual object or trigger): the polygon raised into a closed
// prism, drawn translucent with the technique "editor_vobject", and its edges as thin bands with
// "editor_line", both at render order 512. Also the zones' shared geometry: the prism's
// triangles and the test of an object's box against a zone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

class Actor;
class Polygon;
namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

// The closed prism over the polygon from each point's z to z + height as a triangle list: the
// triangulation at the top and at the bottom, then two triangles per side wall. Empty for fewer
// than 3 points.
std::vector<eng::Vec3> BuildPrismTriangles(const Polygon& polygon, float height);

// Makes `into` the polygon read from an archive: its points, closed flag, colour, bounds and
// point numbering. The zone readers read into a local polygon first, so that a damaged record
// leaves the zone as it was.
void AdoptReadPolygon(Polygon& into, const Polygon& read);

// Sets the actor's box to the polygon's points and the same points raised by the height.
void SetBoxFromPrism(Actor& actor, const Polygon& polygon, float height);

// How a zone decides that an edge of the polygon crosses an edge of the object's rectangle.
enum class ZoneEdgeTest {
  Lines,     // the lines meet within both segments, ends included
  Segments,  // the segments cross strictly
};

// Whether the object's box lies in the zone: the heights overlap, and an edge of the polygon
// crosses an edge of the box's 2D rectangle, or the rectangle's first corner (min x, min y) lies
// inside the polygon, or the polygon's first point lies inside the rectangle (the object encloses
// the whole zone). Virtual objects, triggers and force volumes all decide by this one rule.
bool ZoneTouchesBox(const Polygon& polygon, const eng::Vec3& zoneMin, const eng::Vec3& zoneMax,
                    const eng::Vec3& boxMin, const eng::Vec3& boxMax, ZoneEdgeTest test);

class ZonePrism {
 public:
  static constexpr int kRenderOrder = 512;

  // `rgba` in memory order.
  explicit ZonePrism(const std::uint8_t rgba[4]);
  ~ZonePrism();
  ZonePrism(const ZonePrism&) = delete;
  ZonePrism& operator=(const ZonePrism&) = delete;

  // Writes the prism of the polygon; fewer than 3 points leave the meshes empty.
  void Rebuild(const Polygon& polygon, float height);
  void SetVisible(bool visible);
  bool IsVisible() const { return mVisible; }
  int GetTriangleVertexCount() const { return mFillVertices; }
  const eng::MeshBufferObject& GetFill() const { return *mFillObject; }
  const eng::MeshBufferObject& GetOutline() const { return *mLineObject; }

 private:
  std::uint8_t mColor[4];
  std::shared_ptr<eng::VertexMeshBuffer> mFill;
  std::shared_ptr<eng::VertexMeshBuffer> mLine;
  std::unique_ptr<eng::MeshBufferObject> mFillObject;
  std::unique_ptr<eng::MeshBufferObject> mLineObject;
  int mFillVertices = 0;
  bool mVisible = true;
};
