// The editing operations of Polygon (remove, move, rotate, move a point, subdivide, optimise,
// put on the floor, flatten) and the undo step they record.
#include <cmath>
#include <memory>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Changes a polygon's points in place and makes each edit reversible. An operation first lets
// RecordUndo hand the editor a step holding a full copy of the points and box, then alters the
// points, brings the box along where the edit calls for it, and raises mChangeCount so that owners
// rebuild what they derived. The copy must come before the first change, or undo would restore the
// edited state. Steps reach the live polygon through a shared link, which lets them outlast it.
BLString StepName(const char* operation) {
  return operation != nullptr ? BLString::FromFormat("Edit Polygon%s%s", ": ", operation) : BLString("Edit Polygon");
}

// The turn at a corner for smoothing: (v × u) / (|u| |v|); left out (zero) next to an edge of
// no length.
eng::Vec3 Turn(const eng::Vec3& u, const eng::Vec3& v) {
  // The quotient's length is the sine of the angle between the edges, so the size of a bend counts
  // and the lengths of its edges do not.
  const float lengths = u.Length() * v.Length();
  if (!(lengths > 0.0f)) return {};
  return v.Cross(u) / lengths;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Undo step

PolygonUndoStep::PolygonUndoStep(Polygon& polygon, const char* operation)
    : UndoStep(StepName(operation)), mSaved(std::make_unique<Polygon>()) {
  // The link is made with the first step and shared by later ones, so clearing that one pointer
  // disables them all.
  if (!polygon.mUndoLink) polygon.mUndoLink = std::make_shared<Polygon*>(&polygon);
  mPolygon = polygon.mUndoLink;
  mSaved->CopyFrom(polygon);
}

PolygonUndoStep::~PolygonUndoStep() = default;

bool PolygonUndoStep::Undo() {
  Polygon* live = *mPolygon;
  if (live == nullptr) return false;
  // The live state is saved before it is overwritten and then becomes the stored copy, which is
  // why Redo can be the same swap.
  auto current = std::make_unique<Polygon>();
  current->CopyFrom(*live);
  live->CopyFrom(*mSaved);
  mSaved = std::move(current);
  return true;
}

bool PolygonUndoStep::Redo() { return Undo(); }

// A saved square counts as 20 * 4 + 96 = 176 bytes; the figure can change after a swap, since the
// other state may have another point count.
int PolygonUndoStep::GetSize() const { return 20 * mSaved->GetPointCount() + 96; }

void Polygon::RecordUndo(const char* name) {
  // Tested before the editor is touched, so polygons that never record stay independent of it and
  // may live on another thread.
  if (!mRecordUndo) return;
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists()) return;
  editor.AddUndoStep(std::make_unique<PolygonUndoStep>(*this, name), true);
}

// ---------------------------------------------------------------------------------------------
// Operations

void Polygon::RemovePoint(PolygonPoint* point) {
  // A pointer that is not in the list records no step, yet the counter below still rises.
  if (PointNode* node = point != nullptr ? mPoints.Find(point) : nullptr) {
    RecordUndo("Remove point");
    FreePoint(node);
  }
  ++mChangeCount;
}

void Polygon::RemoveNearestPoint(float x, float y, float z) { RemoveNearestPoint(eng::Vec3{x, y, z}); }

void Polygon::RemoveNearestPoint(const eng::Vec3& position) {
  PointNode* candidate = nullptr;
  float best = 1e30f;
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const float d = (node->mValue->Position() - position).LengthSquared();
    if (d < best) {
      best = d;
      candidate = node;
    }
  }
  // The limit is a squared distance: a point exactly 20 units away stays, and then neither a step
  // nor a counter change results.
  if (candidate == nullptr || !(best < 400.0f)) return;
  RecordUndo("Remove point");
  FreePoint(candidate);
  ++mChangeCount;
}

void Polygon::Move(const eng::Vec3& delta) {
  RecordUndo("Move");
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    node->mValue->x += delta.x;
    node->mValue->y += delta.y;
    node->mValue->z += delta.z;
  }
  // A shift keeps the box's shape, so moving its corners replaces a recomputation.
  mBoundsMin += delta;
  mBoundsMax += delta;
  ++mChangeCount;
}

void Polygon::Rotate(float degrees) {
  RecordUndo("Rotate");
  const eng::Vec3 c = GetCenter();
  const float a = degrees * 3.1415927f / 180.0f;
  const float cs = std::cos(a), sn = std::sin(a);
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    PolygonPoint& p = *node->mValue;
    // Both offsets are taken before p.x is overwritten, because the new y needs the old x. At 90
    // degrees an offset of (10, 0) becomes (0, 10).
    const float dx = p.x - c.x, dy = p.y - c.y;
    p.x = c.x + cs * dx - sn * dy;
    p.y = c.y + sn * dx + cs * dy;
  }
  UpdateBounds();
  ++mChangeCount;
}

void Polygon::MovePoint(PolygonPoint* point, const eng::Vec3& delta) {
  if (point == nullptr) return;
  RecordUndo("Move point");
  point->x += delta.x;
  point->y += delta.y;
  point->z += delta.z;
  // Recomputed in full because the moved point may have held a side of the box that now shrinks.
  UpdateBounds();
  ++mChangeCount;
}

void Polygon::Subdivide(bool smooth) {
  const int n = mPoints.GetCount();
  if (n < 2) return;
  RecordUndo("Subdivide");
  // The edges and their neighbours are those of the points before any was added.
  std::vector<PointNode*> original;
  original.reserve(static_cast<size_t>(n));
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) original.push_back(node);
  // A closed polygon also splits the edge from last to first; that middle lands at the end of the
  // list. Three closed points become 0, m0, 1, m1, 2, m2.
  const int edges = mClosed ? n : n - 1;
  for (int i = 0; i < edges; ++i) {
    PointNode* a = original[static_cast<size_t>(i)];
    const eng::Vec3 pa = a->mValue->Position();
    const eng::Vec3 pb = original[static_cast<size_t>((i + 1) % n)]->mValue->Position();
    eng::Vec3 m = (pa + pb) * 0.5f;
    if (smooth) {
      // The neighbours wrap round, for an open line too.
      const eng::Vec3 pp = original[static_cast<size_t>((i + n - 1) % n)]->mValue->Position();
      const eng::Vec3 pq = original[static_cast<size_t>((i + 2) % n)]->mValue->Position();
      const eng::Vec3 u = pa - pp;
      const eng::Vec3 v = pb - pa;
      const eng::Vec3 w = pq - pb;
      // Counter-clockwise square of side 10, edge (0,0) to (10,0): both turns are (0,0,-1), their
      // sum crossed with v is (0,-20,0), and an eighth of it moves the middle (5,0) out to
      // (5,-2.5).
      m += (Turn(u, v) + Turn(v, w)).Cross(v) * 0.125f;
    }
    mPoints.InsertAfter(a, NewPoint(m));
  }
  ++mChangeCount;
}

void Polygon::Optimize() {
  if (mPoints.GetCount() < 3) return;
  RecordUndo("Optimize");
  // The head is never a candidate for removal, so at least one point remains; an open line keeps
  // its last point too.
  PointNode* a = mPoints.GetHead();
  for (;;) {
    PointNode* m = a->GetNext();
    if (m == nullptr) break;
    PointNode* b = m->GetNext();
    const bool lastPass = b == nullptr;
    if (lastPass) {
      if (!mClosed) break;
      b = mPoints.GetHead();
    }
    const eng::Vec3 pa = a->mValue->Position();
    const eng::Vec3 pm = m->mValue->Position();
    const eng::Vec3 pb = b->mValue->Position();
    const eng::Vec3 e = pb - pa;
    const eng::Vec3 w = pm - pa;
    const float we = w.Dot(e);
    const float ee = e.Dot(e);
    float s;
    // Squared distance from m to the segment a-b, clamped to its ends. This branch also takes a
    // and b coinciding (ee is 0), which keeps the division below from zero. For a (0,0), m (10,3),
    // b (20,0), we / ee is 200 / 400 and s is 9, so m goes.
    if (we <= 0.0f) s = w.LengthSquared();
    else if (we >= ee) s = (pm - pb).LengthSquared();
    else s = (w - e * (we / ee)).LengthSquared();
    if (s < 30.0f) FreePoint(m);  // a is tested against its new successor next
    else a = m;
    if (lastPass) break;
  }
  ++mChangeCount;
}

void Polygon::ToFloor(float offset) {
  RecordUndo("To Floor");
  // Without a scene grid there is no ground to go to, and the points keep their height.
  if (SceneGrid* grid = Actor::GetSceneGrid()) {
    for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
      PolygonPoint& p = *node->mValue;
      // The query height is fixed, so the point's old height plays no part and a repeated call
      // does not add the offset twice.
      p.z = grid->GetGroundHeight(eng::Vec3{p.x, p.y, 32000.0f}) + offset;
      GrowBoundsZ(p.z);
    }
  }
  ++mChangeCount;
}

void Polygon::ToFloorByTrace(float offset) {
  RecordUndo("To Floor");
  SceneWorld& world = GetSceneWorld();
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    PolygonPoint& p = *node->mValue;
    eng::Vec3 hit;
    // The searched span is centred on the point's own height, so it moves with the point, unlike
    // the fixed height in ToFloor.
    if (world.TraceLine(eng::Vec3{p.x, p.y, p.z + 32000.0f}, eng::Vec3{p.x, p.y, p.z - 32000.0f}, hit)) {
      p.z = hit.z + offset;
      GrowBoundsZ(p.z);
    }
  }
  ++mChangeCount;
}

void Polygon::Flatten() {
  RecordUndo("Flatten");
  // Taken once before the loop, as the mean would shift while points change: heights 10, 20 and 60
  // all become 30.
  const float z = GetCenter().z;
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->z = z;
  mBoundsMin.z = z;
  mBoundsMax.z = z;
  ++mChangeCount;
}
