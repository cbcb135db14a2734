/*
 * Turns a centre line with one half-width per segment into two edge lines, and reports changes to
 * the route finder. Half-widths are stored under the identifier of the point that starts the
 * segment, so a line of n points uses n - 1 of them. ComputeEdges derives both edges from these
 * two sources, and whatever changes points or widths has to run it before telling the route
 * finder. FillMissingWidths compares change counters to notice an edited centre line. Both stored
 * forms write the centre line first, because its point count tells the reader how many half-widths
 * follow.
 */
#include "game/actors/street.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/geometry.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/zone_prism.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/oriented_box.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// Used both as the class of a new street and for records too old to name one; GetCenterColor also
// looks it up to choose its grey.
constexpr const char* kStreetDefaultClass = "Freely accessible";
// Bends whose directions agree at least this much (about 11 degrees) keep plain offsets.
constexpr float kStraightDot = 0.98f;

// Compares addresses, not identifiers: a copy of a point from another polygon is not found and
// gives -1.
int IndexOf(const Polygon& line, const PolygonPoint* point) {
  const int count = line.GetPointCount();
  for (int i = 0; i < count; ++i)
    if (line.GetPoint(i) == point) return i;
  return -1;
}

using eng::Finite;

}  // namespace

Street::Street()
    : Actor(AK_STREET),
      mCenter(std::make_unique<Polygon>()),
      mLeft(std::make_unique<Polygon>()),
      mRight(std::make_unique<Polygon>()),
      mClass(BLString(kStreetDefaultClass)) {
  // All three are open lines; a closed one would join the street's end to its start.
  mCenter->mClosed = false;
  mLeft->mClosed = false;
  mRight->mClosed = false;
  // The edges are rebuilt from the centre line, so undo recording is switched off for them and
  // left alone for the centre line.
  mLeft->mRecordUndo = false;
  mRight->mRecordUndo = false;
}

// Defined where Polygon is complete, as the unique_ptr members require.
Street::~Street() = default;

void Street::RegisterClass() {
  RegisterActorClass(AK_STREET, []() -> Actor* { return new Street(); });
}

// ---------------------------------------------------------------------------------------------
// Type and half-widths

void Street::SetStreetType(int32_t type) {
  // An unchanged type returns early and spares the route finder an update.
  if (type == mStreetType) return;
  mStreetType = type;
  GetSceneRouteFinder().UpdateStreet(this, 1);
}

// Returns a pointer so that "no width stored" (null) stays distinct from a stored width of 0. The
// pointer leads into mHalfWidths and is invalid once that map is cleared.
const float* Street::OwnWidth(const PolygonPoint* point) const {
  if (point == nullptr) return nullptr;
  const auto it = mHalfWidths.find(point->mPointID);
  return it == mHalfWidths.end() ? nullptr : &it->second;
}

float Street::GetWidth(const PolygonPoint* point) const {
  // A point that is not on this centre line gives 0. With 200 stored at the first of three points
  // and 300 at the second, the third answers 300, even if it has a width of its own.
  const int index = IndexOf(*mCenter, point);
  if (index < 0) return 0.0f;
  const int count = mCenter->GetPointCount();
  // The last point has no segment of its own: it shares its predecessor's.
  const PolygonPoint* owner = (index == count - 1 && index > 0) ? mCenter->GetPoint(index - 1) : point;
  const float* width = OwnWidth(owner);
  return width != nullptr ? *width : 0.0f;
}

void Street::StoreWidth(const PolygonPoint* point, float halfWidth) {
  if (point != nullptr) mHalfWidths[point->mPointID] = halfWidth;
}

void Street::SetWidth(const PolygonPoint* point, float halfWidth, int rebuild) {
  // A null point stores nothing, yet the edges are still recomputed and the route finder still
  // told.
  StoreWidth(point, halfWidth);
  ComputeEdges();
  GetSceneRouteFinder().UpdateStreet(this, rebuild);
}

void Street::FillMissingWidths() {
  // Nothing to do when the centre line's counter has not moved since the last fill or map read.
  if (mCenter->mChangeCount == mCenterChangeSeen) return;
  const int count = mCenter->GetPointCount();
  if (count >= 2) {
    // Runs from start to end, so a width filled in one pass serves as the predecessor in the next.
    // With three segments holding none, none and 300, the first finds no neighbour and gets 200,
    // the second copies that 200, and the third keeps 300.
    for (int i = 0; i + 1 < count; ++i) {
      const PolygonPoint* point = mCenter->GetPoint(i);
      if (OwnWidth(point) != nullptr) continue;
      const float* before = i > 0 ? OwnWidth(mCenter->GetPoint(i - 1)) : nullptr;
      const float* after = OwnWidth(mCenter->GetPoint(i + 1));
      const float width = before != nullptr ? *before : after != nullptr ? *after : kDefaultHalfWidth;
      // Passes 0 for each filled segment; the single call with 1 follows at the end, when all
      // widths are in place.
      SetWidth(point, width, 0);
    }
  }
  mCenterChangeSeen = mCenter->mChangeCount;
  // Needed even when no width was missing, because the points themselves may have moved.
  ComputeEdges();
  GetSceneRouteFinder().UpdateStreet(this, 1);
}

// ---------------------------------------------------------------------------------------------
// Edges

void Street::ComputeEdges() {
  // The edges are emptied first, so a line with fewer than two points ends with no edges instead
  // of outdated ones.
  mLeft->Clear();
  mRight->Clear();
  const int count = mCenter->GetPointCount();
  if (count < 2) return;
  std::vector<eng::Vec3> points(static_cast<size_t>(count));
  std::vector<float> widths(static_cast<size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i) {
    const PolygonPoint* point = mCenter->GetPoint(i);
    points[static_cast<size_t>(i)] = point->Position();
    const float* own = OwnWidth(point);
    widths[static_cast<size_t>(i)] = own != nullptr ? *own : 0.0f;
  }
  for (int i = 0; i < count; ++i) {
    const eng::Vec3& p = points[static_cast<size_t>(i)];
    const bool first = i == 0, last = i == count - 1;
    const eng::Vec3& prev = first ? p : points[static_cast<size_t>(i - 1)];
    const eng::Vec3& next = last ? p : points[static_cast<size_t>(i + 1)];
    // d1 is the direction arriving at the point and d2 the one leaving it. An end point has only
    // one segment, so both take its direction and the corner branch is not entered.
    const eng::Vec3 d1 = (first ? next - p : p - prev).Normalized();
    const eng::Vec3 d2 = (last ? p - prev : next - p).Normalized();
    // The arriving segment's width is stored at the previous point, the leaving segment's at this
    // one. The last point uses its predecessor's for both.
    const float w1 = first ? widths[0] : widths[static_cast<size_t>(i - 1)];
    const float w2 = last ? widths[static_cast<size_t>(i - 1)] : widths[static_cast<size_t>(i)];
    // The direction turned a quarter to the left in the ground plane and scaled by the width.
    // Heading along +X with width 200 gives (0, 200, 0), so adding it leads to the left edge and
    // subtracting it to the right.
    const eng::Vec3 o1{-d1.y * w1, d1.x * w1, 0.0f};
    const eng::Vec3 o2{-d2.y * w2, d2.x * w2, 0.0f};
    // Straight on, and at both ends: the plain offsets. A corner starts from them too, so that a
    // U-turn, whose offset lines run parallel and never meet, keeps them.
    eng::Vec3 right = p - o2;
    eng::Vec3 left = p + o2;
    // Equal directions keep the plain offsets whatever their dot product is; two zero vectors, for
    // example, have a dot product of 0 and would otherwise pass for a corner.
    const bool identical = d1.x == d2.x && d1.y == d2.y && d1.z == d2.z;
    if (d1.Dot(d2) < kStraightDot && !identical) {
      double x = 0.0, y = 0.0;
      // The mitre is where the two offset lines cross. For (0, 0), (1000, 0), (1000, 1000) with
      // width 200 on both segments, the right edge lines y = -200 and x = 1200 meet at (1200,
      // -200), and the left ones at (800, 200). The finite test comes after narrowing to float,
      // since a very distant crossing can overflow there; the plain offset then stays.
      if (IntersectLines2D(prev.x - o1.x, prev.y - o1.y, p.x - o1.x, p.y - o1.y, p.x - o2.x, p.y - o2.y,
                           next.x - o2.x, next.y - o2.y, x, y) &&
          Finite(static_cast<float>(x)) && Finite(static_cast<float>(y))) {
        right = {static_cast<float>(x), static_cast<float>(y), p.z};
      }
      // Solved separately from the right side, so one edge can be mitred while the other falls
      // back.
      if (IntersectLines2D(prev.x + o1.x, prev.y + o1.y, p.x + o1.x, p.y + o1.y, p.x + o2.x, p.y + o2.y,
                           next.x + o2.x, next.y + o2.y, x, y) &&
          Finite(static_cast<float>(x)) && Finite(static_cast<float>(y))) {
        left = {static_cast<float>(x), static_cast<float>(y), p.z};
      }
    }
    // Each centre point yields exactly one point on either edge, at the centre's height, so an
    // index means the same place on all three lines.
    mRight->AddPoint(right.x, right.y, p.z, false);
    mLeft->AddPoint(left.x, left.y, p.z, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

eng::Color Street::GetCenterColor(bool highlighted) const {
  // Reds mark a street whose type has no usable graph. Otherwise grey stands for the default class
  // and green for any other, including an unknown one.
  if (GetSceneRouteFinder().IsStreetGraphUsable(mStreetType)) {
    if (highlighted) return {255, 255, 255, 255};
    const TerrainClassRegistry* registry = TerrainClassRegistry::Get();
    const TerrainClass* freely = registry != nullptr ? registry->Find(kStreetDefaultClass) : nullptr;
    const TerrainClass* own = mClass.Get();
    // The null test keeps an unknown class from matching a default class that is missing as well,
    // which would show grey.
    return own != nullptr && own == freely ? eng::Color{160, 160, 160, 255} : eng::Color{80, 160, 80, 255};
  }
  return highlighted ? eng::Color{255, 0, 0, 255} : eng::Color{160, 0, 0, 255};
}

eng::Color Street::GetEdgeColor(bool highlighted) {
  return highlighted ? eng::Color{160, 255, 255, 255} : eng::Color{60, 160, 160, 255};
}

void Street::Draw(bool highlighted) {
  const eng::Color centre = GetCenterColor(highlighted);
  // The centre polygon draws itself in its own colour, so that colour is set before each drawing;
  // this is why Draw is not const.
  mCenter->mColor = {centre.r, centre.g, centre.b, centre.a};
  mCenter->DebugDraw(highlighted);
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Color edge = GetEdgeColor(highlighted);
  const eng::Vec3 box{10.0f, 10.0f, 10.0f};
  for (int i = 0; i + 1 < mRight->GetPointCount(); ++i) {
    const eng::Vec3 a = mRight->GetPoint(i)->Position();
    lines.Add(a, mRight->GetPoint(i + 1)->Position(), edge, 1.0f);
    // A box marks the start of each right-hand segment, so the last point gets none.
    if (highlighted) DrawAxisBox(a - box, a + box, GetEdgeBoxColor(), 1.0f);
  }
  for (int i = 0; i + 1 < mLeft->GetPointCount(); ++i)
    lines.Add(mLeft->GetPoint(i)->Position(), mLeft->GetPoint(i + 1)->Position(), edge, 1.0f);
}

void DrawSceneStreets() {
  EScene* scene = EScene::Get();
  if (scene == nullptr || IsGameRunning()) return;
  // The list holds actors in general form, so entries that are not streets are skipped.
  for (auto* node = scene->mStreets.First(); node != nullptr; node = scene->mStreets.Next(node))
    if (auto* street = dynamic_cast<Street*>(node->mValue)) street->Draw(false);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool Street::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  if (!WriteStreamUInt32(file, RecordVersion::kStreet)) return false;
  if (!mCenter->WriteToStream(file)) return false;
  const int count = mCenter->GetPointCount();
  // No count is written: a centre line of four points is followed by three floats, 12 bytes. A
  // missing width must still go out as 0 to keep that count, and after reading it is a stored 0,
  // which FillMissingWidths no longer treats as missing.
  for (int i = 0; i + 1 < count; ++i) {
    const float* own = OwnWidth(mCenter->GetPoint(i));
    const float width = own != nullptr ? *own : 0.0f;
    if (!WriteStreamBytes(file, &width, 4)) return false;
  }
  if (!WriteStreamUInt32(file, static_cast<uint32_t>(mStreetType))) return false;
  return WriteStreamString(file, mClass.GetName());
}

bool Street::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Street");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Street %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kStreet) {
    BLConsolePrintf("?Street %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // Read aside, so that a refused record leaves the live centre line, widths and edges as they
  // were.
  Polygon centre;
  centre.mRecordUndo = false;
  if (!centre.ReadFromStream(file)) {
    BLConsolePrintf("?Street %d: the centre line is cut short or damaged", mID);
    return false;
  }
  const int count = centre.GetPointCount();
  // A line of no or one point has no segment; the test keeps count - 1 from becoming a huge size.
  std::vector<float> widths(static_cast<size_t>(count > 1 ? count - 1 : 0));
  bool ok = ReadStreamBytes(file, widths.data(), static_cast<int64_t>(widths.size()) * 4);
  uint32_t type = ST_CARSTREET;
  BLString className(kStreetDefaultClass);
  // Each version appends one field: 256 ends after the widths, 257 adds the type and 258 the class
  // name. Absent fields keep the defaults set above.
  if (ok && version >= 257) ok = ReadStreamUInt32(file, type);
  if (ok && version >= 258) ok = ReadStreamString(file, className);
  if (!ok) {
    BLConsolePrintf("?Street %d: the record is cut short", mID);
    return false;
  }
  // Checked before anything is taken over, because one infinite or NaN width would spoil the edge
  // points computed from it.
  for (float w : widths) {
    if (!Finite(w)) {
      BLConsolePrintf("?Street %d: a half-width is no number", mID);
      return false;
    }
  }
  mCenter->CopyFrom(centre);
  mCenter->mClosed = false;
  // Old widths are dropped, as their identifiers belong to the replaced points. The new ones are
  // stored under the live line's points, so the copy has to come first.
  mHalfWidths.clear();
  for (int i = 0; i + 1 < count; ++i) StoreWidth(mCenter->GetPoint(i), widths[static_cast<size_t>(i)]);
  mStreetType = static_cast<int32_t>(type);
  mClass.SetName(className);
  // Marks the line just read as already handled, so the next FillMissingWidths returns at once
  // unless the line is edited.
  mCenterChangeSeen = mCenter->mChangeCount;
  ComputeEdges();
  GetSceneRouteFinder().UpdateStreet(this, 0);
  return true;
}

bool Street::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive) || !mCenter->SerializeTo(archive)) return false;
  const int count = mCenter->GetPointCount();
  // As in the map record, the number of widths follows from the centre line, and a missing one is
  // written as 0.
  for (int i = 0; i + 1 < count; ++i) {
    const float* own = OwnWidth(mCenter->GetPoint(i));
    archive.WriteFloat(own != nullptr ? *own : 0.0f);
  }
  archive.WriteInt32(mStreetType);
  archive.WriteString(mClass.GetName());
  return true;
}

bool Street::SerializeFrom(BLArchive& archive) {
  // The centre line is read aside and taken over only once the widths, type and class have been
  // read and checked.
  Polygon centre;
  centre.mRecordUndo = false;
  if (!Actor::SerializeFrom(archive) || !centre.SerializeFrom(archive)) return false;
  const int count = centre.GetPointCount();
  std::vector<float> widths(static_cast<size_t>(count > 1 ? count - 1 : 0));
  // Single reads are not checked here; the HasFailed test below covers the widths, type and class
  // together.
  for (float& w : widths) archive.ReadFloat(w);
  int32_t type = ST_CARSTREET;
  BLString className;
  archive.ReadInt32(type);
  archive.ReadString(className);
  if (archive.HasFailed()) return false;
  for (float w : widths) {
    if (!Finite(w)) {
      // The bytes were readable but the value is unusable, so the archive is marked failed for its
      // caller as well.
      archive.SetFailed();
      return false;
    }
  }
  AdoptReadPolygon(*mCenter, centre);
  mCenter->mClosed = false;
  mHalfWidths.clear();
  // The identifiers are taken from mCenter after the takeover, since OwnWidth looks widths up by
  // the live points.
  for (int i = 0; i + 1 < count; ++i) StoreWidth(mCenter->GetPoint(i), widths[static_cast<size_t>(i)]);
  mStreetType = type;
  mClass.SetName(className);
  // Has to follow the widths and precede the route finder's update, so that it meets edges
  // matching the new centre line.
  ComputeEdges();
  GetSceneRouteFinder().UpdateStreet(this, 1);
  return true;
}
