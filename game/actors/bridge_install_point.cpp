/*
 * Manages a place where a bridge can be installed: an oriented box from which two end points and
 * the actor's bounding box are derived. The derived values are stored, so each change of the box
 * has to renew them, and the editor operations do so through Edit, which also takes the point out
 * of the scene grid meanwhile. In a running game the point sets up two barricade objects that the
 * scene holds, and it keeps plain pointers to them. A ground marker around end A is built as a
 * mesh when its flags change. The map record recomputes the ends after reading, while the archive
 * stores them along with the game state.
 */
#include "game/actors/bridge_install_point.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/overlay/texture_loader.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The record versions that added the marker radius and the area ids.
constexpr uint32_t kRadiusVersion = 257;
constexpr uint32_t kAreaIdVersion = 258;
// The marker's area tests: a full marker shows the whole circle, a plain one the places inside
// virtual objects.
bool EverywhereTest(void*, float, float) { return true; }
// The context pointer must be a SceneGrid and not null; UpdateMarker passes this test only when it
// has a grid.
bool VirtualAreaTest(void* grid, float x, float y) {
  return static_cast<SceneGrid*>(grid)->IsInVirtualObjectArea(x, y, 0.0f, true);
}
// The marker's squares look for the ground from this height.
constexpr float kProbeHeight = 32000.0f;
// The clearance without an approaching object in the editor.
constexpr float kEditorClearance = 200.0f;
constexpr float kClearanceFactor = 1.05f;
constexpr const char* kBarricadeClass = "Barricade";

struct BridgeMarkerVertex {
  float x, y, z;
  float u, v;
  uint8_t color[4];
};
// BuildMarkerMesh gives the offsets 0, 12 and 20 by hand: three floats, then two floats, then four
// colour bytes. Padding or a new field would break that layout.
static_assert(sizeof(BridgeMarkerVertex) == 24, "a marker vertex is 24 bytes");

}  // namespace

BridgeInstallPoint::BridgeInstallPoint() : Actor(AK_BRIDGE_INSTALL_POINT) {}

BridgeInstallPoint::~BridgeInstallPoint() {
  // The grid must not keep a pointer to a destroyed object. The barricades are not touched here,
  // as they are actors of the scene.
  ReleaseMarker();
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
}

void BridgeInstallPoint::RegisterClass() {
  RegisterActorClass(AK_BRIDGE_INSTALL_POINT, []() -> Actor* { return new BridgeInstallPoint(); });
}

// ---------------------------------------------------------------------------------------------
// Ends, approach points and the area test

void BridgeInstallPoint::UpdateEndPoints() {
  // Both ends lie beyond the box on its local x axis and are shifted to the same side by kEndSide.
  // They are stored world positions and go stale when mArea changes without a new call.
  const float along = mArea.GetExtents().x + kEndBeyond;
  mEndA = Point(mArea.ToWorld({along, kEndSide, 0.0f}));
  mEndB = Point(mArea.ToWorld({-along, kEndSide, 0.0f}));
}

void BridgeInstallPoint::UpdateBox() {
  // The world bounds have to be renewed from the box before they are passed on.
  mArea.UpdateBounds();
  SetBox(mArea.GetBoundsMin(), mArea.GetBoundsMax());
}

eng::Vec4 BridgeInstallPoint::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType,
                                               eng::Vec4* direction) const {
  // Only these three approach types are answered from the ends; the others go to the base class.
  if (actionType != kApproachEndA && actionType != kApproachBeyondA && actionType != kApproachBeyondB)
    return Actor::GetApproachPoint(out, other, actionType, direction);
  const eng::Mat3& r = mArea.GetRotation();
  const eng::Vec3 axis = r * eng::Vec3{1.0f, 0.0f, 0.0f};
  // The direction is the local x axis for both ends, although the clearance at end B is added the
  // opposite way.
  if (direction != nullptr) *direction = {axis.x, axis.y, axis.z, 0.0f};
  float b = 0.0f;
  // The clearance grows with whoever approaches: a radius of 100 gives 105. Without another actor
  // it is 200 in the editor and 0 elsewhere.
  if (other != nullptr) {
    b = other->GetRadius2D() * kClearanceFactor;
  } else if (GetSceneEditor().Exists()) {
    b = kEditorClearance;
  }
  eng::Vec3 at;
  if (actionType == kApproachEndA) {
    at = Xyz(mEndA) + r * eng::Vec3{b, 0.0f, 0.0f};
  } else if (actionType == kApproachBeyondA) {
    // The -kEndSide cancels the sideways shift built into the end point, so the points beyond A
    // and B lie on the centre line of the area, while the one at end A keeps the shift.
    at = Xyz(mEndA) + r * eng::Vec3{b, -kEndSide, 0.0f};
  } else {
    at = Xyz(mEndB) + r * eng::Vec3{-b, -kEndSide, 0.0f};
  }
  out = Point(at);
  return out;
}

OrientedBox BridgeInstallPoint::GetAreaTestBox() const {
  const eng::Vec3& e = mArea.GetExtents();
  const float h = kBarricadeWidening * e.y;
  // The mean of the outer corners (±hx, −h, −hz) and (±hx, h + 650, −hz).
  const eng::Vec3 centre = mArea.ToWorld({0.0f, kApproachDepth * 0.5f, -e.z});
  // Along y the box runs from -h to h + 650, so its centre is at 325 and its half size is h + 325;
  // with h = 300 that is -300 to 950, half size 625. Its centre lies at the area's bottom and its
  // half height is 2 * hz, so it reaches from -3 * hz up to the area's top at hz.
  return OrientedBox({e.x, h + kApproachDepth * 0.5f, 2.0f * e.z}, centre, mArea.GetRotation());
}

bool BridgeInstallPoint::IsAreaFree() const {
  const OrientedBox box = GetAreaTestBox();
  return !GetSceneRouteFinder().HasBoxCollision(box.GetExtents(), box.GetCentre(), box.GetRotation(),
                                                 kAreaTestColumn, kAreaTestFlags);
}

// ---------------------------------------------------------------------------------------------
// Barricades

void BridgeInstallPoint::CreateBarricades() {
  EScene* scene = EScene::Get();
  // Barricades exist for the running game only, and not once the bridge stands.
  if (scene == nullptr || !IsGameRunning() || mInstalled) return;
  const eng::Vec3& e = mArea.GetExtents();
  const float h = kBarricadeWidening * e.y;
  const eng::Vec3 floor = mArea.GetCentre() - eng::Vec3{0.0f, 0.0f, kBarricadeDrop};
  const eng::Mat3& r = mArea.GetRotation();
  auto corner = [&](float x, float y) { return floor + r * eng::Vec3{x, y, -e.z}; };
  const eng::Vec3 strip = r * eng::Vec3{0.0f, kApproachDepth, 0.0f};
  // The two outlines share the edge at y = h: the first covers the widened area, the second the
  // approach strip of kApproachDepth next to it. Together they have the same footprint as
  // GetAreaTestBox.
  const std::vector<eng::Vec3> area = {corner(-e.x, -h), corner(e.x, -h), corner(e.x, h), corner(-e.x, h)};
  const std::vector<eng::Vec3> approach = {corner(e.x, h), corner(-e.x, h), corner(-e.x, h) + strip,
                                           corner(e.x, h) + strip};
  auto make = [scene](const std::vector<eng::Vec3>& outline) {
    auto* barricade = new VirtualObject();
    Polygon polygon;
    polygon.mRecordUndo = false;
    for (const eng::Vec3& p : outline) polygon.AddPoint(p, false);
    barricade->SetPolygon(polygon);
    barricade->AddTerrainClass(BLString(kBarricadeClass));
    // The outline and the terrain class are set before the scene gets the object. The pointer kept
    // is the one AddActor returns, which may be null, and not the one created above.
    auto* added = static_cast<VirtualObject*>(scene->AddActor(barricade, false));
    if (added != nullptr) added->Refresh();
    return added;
  };
  mAreaBarricade = make(area);
  mApproachBarricade = make(approach);
}

void BridgeInstallPoint::SetBarricadesActive(bool active) {
  // The wish is recorded even when CreateBarricades declines, and it is stored in the archive.
  mBarricadesActive = active;
  if (active) {
    CreateBarricades();
    return;
  }
  // Switching off takes away the approach strip only; the barricade on the area itself stays.
  if (mApproachBarricade == nullptr) return;
  if (EScene* scene = EScene::Get()) scene->RemoveActor(mApproachBarricade);
  mApproachBarricade = nullptr;
}

void BridgeInstallPoint::MarkBridgeInstalled() {
  // From now on CreateBarricades does nothing. The area barricade's pointer is only dropped here,
  // without asking the scene to remove the object.
  mInstalled = true;
  mAreaBarricade = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The ground marker

void BridgeInstallPoint::ReleaseMarker() {
  mMarkerObject.reset();
  mMarkerMesh.reset();
  mMarkerPoints.clear();
}

void BridgeInstallPoint::UpdateMarker(bool show, bool full) {
  // Repeated calls with the same flags do no work, which lets UpdateSceneBridgeInstallPoints ask
  // for the marker again and again.
  if (show == mMarkerShown && full == mMarkerFull) return;
  mMarkerShown = show;
  mMarkerFull = full;
  if (!show) {
    ReleaseMarker();
    return;
  }
  // The waiting points' circle-with-chord marker, with the bridge's own area test: every place
  // of the circle when the marker is full, else the places inside virtual objects.
  SceneGrid* grid = Actor::GetSceneGrid();
  std::vector<eng::Vec3> points;
  if (full)
    points = WaitingPoint::ComputeMarkerPlaces(mEndA.x, mEndA.y, mMarkerRadius, true, &EverywhereTest, nullptr);
  else if (grid != nullptr)
    points = WaitingPoint::ComputeMarkerPlaces(mEndA.x, mEndA.y, mMarkerRadius, true, &VirtualAreaTest, grid);
  // Also reached when a plain marker is wanted but there is no grid to test the places with. An
  // older mesh must not stay visible then.
  if (points.empty()) {
    ReleaseMarker();
    return;
  }
  mMarkerPoints = std::move(points);
  BuildMarkerMesh();
}

void BridgeInstallPoint::BuildMarkerMesh() {
  // Each place becomes a square of two triangles without shared vertices, so 10 places need 60
  // vertices.
  const int vertexCount = static_cast<int>(mMarkerPoints.size()) * 6;
  if (mMarkerMesh == nullptr) {
    mMarkerMesh = std::make_shared<eng::VertexMeshBuffer>("<BridgeInstallMarker>");
    mMarkerMesh->SetChannelTexture(0, eng::LoadTexture2D(kMarkerTexture));
    mMarkerMesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kMarkerTechnique));
  }
  eng::VertexDescriptor layout;
  layout.stride = sizeof(BridgeMarkerVertex);
  layout.positionOffset = 0;
  layout.texCoordOffset = 12;
  layout.colorOffset = 20;
  // The buffer is kept when the number of places is unchanged, and only its contents are written
  // again.
  if (mMarkerMesh->GetVertexCount() != vertexCount) mMarkerMesh->AllocateVertices(layout, vertexCount);
  auto* vertices = reinterpret_cast<BridgeMarkerVertex*>(mMarkerMesh->LockVertices());
  if (vertices == nullptr) return;
  SceneGrid* grid = Actor::GetSceneGrid();
  const float half = kMarkerSquare * 0.5f;
  // Each row holds the x and y offset from the place and the texture coordinates of that corner.
  const float corners[4][4] = {{-half, -half, 0, 0}, {half, -half, 1, 0}, {half, half, 1, 1}, {-half, half, 0, 1}};
  BridgeMarkerVertex* v = vertices;
  for (const eng::Vec3& p : mMarkerPoints) {
    // The square lies above the highest ground under its corners.
    float top = -1e30f;
    for (const auto& c : corners) {
      const eng::Vec3 probe{p.x + c[0], p.y + c[1], kProbeHeight};
      top = std::max(top, grid != nullptr ? grid->GetGroundHeight(probe) : 0.0f);
    }
    // One height serves all four corners, so the square stays flat and does not dip into a slope:
    // with ground at 10, 12, 11 and 15 it lies kMarkerLift above 15.
    const float z = top + kMarkerLift;
    auto put = [&](int k) {
      *v++ = {p.x + corners[k][0], p.y + corners[k][1], z, corners[k][2], corners[k][3], {255, 255, 255, 255}};
    };
    // The triangles 0-1-2 and 0-2-3 meet along the diagonal and run the same way round.
    put(0), put(1), put(2), put(0), put(2), put(3);
  }
  mMarkerMesh->UnlockVertices();
  if (mMarkerObject == nullptr) {
    mMarkerObject = std::make_shared<eng::MeshBufferObject>(mMarkerMesh, eng::Vec3{});
    mMarkerObject->SetOrder(kMarkerRenderOrder, 0);
  }
  mMarkerObject->SetVisibleBitmask(0xFFFFFFFFu);
}

void UpdateSceneBridgeInstallPoints() {
  EScene* scene = EScene::Get();
  // This update works outside the running game only and asks for the plain marker, so the squares
  // appear just inside virtual objects.
  if (scene == nullptr || IsGameRunning()) return;
  for (auto* node = scene->mBridgeInstallPoints.First(); node != nullptr; node = scene->mBridgeInstallPoints.Next(node))
    if (auto* point = dynamic_cast<BridgeInstallPoint*>(node->mValue)) point->UpdateMarker(true, false);
}

// ---------------------------------------------------------------------------------------------
// Editor operations

template <class Change>
void BridgeInstallPoint::Edit(Change change) {
  SceneGrid* grid = Actor::GetSceneGrid();
  // The object leaves the grid while it still has its old box and returns with the new one, so the
  // grid never holds it during a change. The change comes first, then the ends and the box that
  // depend on it.
  if (grid != nullptr) grid->RemoveObject(this, true);
  change();
  UpdateEndPoints();
  UpdateBox();
  if (grid != nullptr) grid->AddObject(this);
}

void BridgeInstallPoint::SetArea(const OrientedBox& box) {
  Edit([&] { mArea = box; });
}

void BridgeInstallPoint::Move(const eng::Vec3& offset) {
  Edit([&] { mArea.SetPosition(mArea.GetCentre() + offset); });
}

void BridgeInstallPoint::Lengthen(float amount) {
  Edit([&] {
    eng::Vec3 e = mArea.GetExtents();
    // The extent is a half length, so the area grows by twice the amount. It never falls below 1:
    // from 50 an amount of -80 would give -30 and becomes 1.
    e.x = std::max(e.x + amount, 1.0f);
    mArea.SetExtents(e);
  });
}

void BridgeInstallPoint::Rotate(float degrees) {
  // Multiplied on the right, the turn is about the area's own z axis, and the centre stays in
  // place. 90 degrees become about 1.571 radians.
  Edit([&] { mArea.SetRotation(mArea.GetRotation() * eng::RotationZ(degrees * std::numbers::pi_v<float> / 180.0f)); });
}

// ---------------------------------------------------------------------------------------------
// The area computation's view

eng::Vec3 BridgeInstallPoint::GetEndPosition(int end) const { return Xyz(end == 0 ? mEndA : mEndB); }

// End 0 is A; any other number means B.
void BridgeInstallPoint::SetEndArea(int end, uint8_t area) { (end == 0 ? mAreaIdA : mAreaIdB) = area; }

uint8_t BridgeInstallPoint::GetEndArea(int end) const { return end == 0 ? mAreaIdA : mAreaIdB; }

// ---------------------------------------------------------------------------------------------
// Stored forms

bool BridgeInstallPoint::WriteToStream(BLFile* file) {
  // The version comes before the actor record here, so a reader can refuse a newer record before
  // reading anything else.
  if (!WriteStreamUInt32(file, RecordVersion::kBridgeInstallPoint) || !Actor::WriteToStream(file)) return false;
  const uint8_t ids[2] = {mAreaIdA, mAreaIdB};
  // A radius that is not finite fails the write, just as ReadFromStream would refuse it.
  return mArea.Write(file) && std::isfinite(mMarkerRadius) && WriteStreamBytes(file, &mMarkerRadius, 4) &&
         WriteStreamBytes(file, ids, 2);
}

bool BridgeInstallPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("BridgeInstallPoint");
  SceneGrid* grid = Actor::GetSceneGrid();
  // Taken out before anything is read, because the read replaces the box. The point goes back into
  // the grid only at the end of a successful read.
  if (grid != nullptr) grid->RemoveObject(this, true);
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) return false;
  if (version > RecordVersion::kBridgeInstallPoint) {
    BLConsolePrintf("?Invalid EBridgeInstallPoint version");
    return false;
  }
  if (!Actor::ReadFromStream(file)) return false;
  OrientedBox box;
  if (!box.Read(file)) return false;
  float radius = kDefaultMarkerRadius;
  uint8_t ids[2] = {0, 0};
  // Older records keep the defaults: below 257 the default radius and area ids of 0, at 257 the
  // stored radius but ids of 0, from 258 on both as stored.
  if (version >= kRadiusVersion && (!ReadStreamBytes(file, &radius, 4) || !std::isfinite(radius))) return false;
  if (version >= kAreaIdVersion && !ReadStreamBytes(file, ids, 2)) return false;
  mArea = box;
  mMarkerRadius = radius;
  mAreaIdA = ids[0];
  mAreaIdB = ids[1];
  UpdateEndPoints();
  UpdateBox();
  if (GetSceneEditor().Exists()) GetSceneEditor().OnBridgeInstallPointRead(this);
  if (grid != nullptr) grid->AddObject(this);
  return true;
}

bool BridgeInstallPoint::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive) || !mArea.SerializeTo(archive)) return false;
  archive.WriteBool(mInstalled);
  archive.WriteVec3(Xyz(mEndA));
  // Pointers cannot be stored, so each barricade is written as its id, with -1 for none.
  archive.WriteInt32(mAreaBarricade != nullptr ? mAreaBarricade->GetId() : -1);
  archive.WriteBool(mOccupied);
  archive.WriteFloat(mMarkerRadius);
  archive.WriteVec3(Xyz(mEndB));
  archive.WriteBool(mBarricadesActive);
  archive.WriteBool(mMarkerShown);
  archive.WriteBool(mMarkerFull);
  archive.WriteUInt8(mAreaIdA);
  archive.WriteUInt8(mAreaIdB);
  archive.WriteInt32(mApproachBarricade != nullptr ? mApproachBarricade->GetId() : -1);
  return !archive.HasFailed();
}

bool BridgeInstallPoint::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  OrientedBox box;
  if (!box.SerializeFrom(archive)) return false;
  bool installed = false, occupied = false, active = false, shown = false, full = false;
  eng::Vec3 endA, endB;
  int32_t areaBarricade = -1, approachBarricade = -1;
  float radius = kDefaultMarkerRadius;
  uint8_t idA = 0, idB = 0;
  archive.ReadBool(installed);
  archive.ReadVec3(endA);
  archive.ReadInt32(areaBarricade);
  archive.ReadBool(occupied);
  archive.ReadFloat(radius);
  archive.ReadVec3(endB);
  archive.ReadBool(active);
  archive.ReadBool(shown);
  archive.ReadBool(full);
  archive.ReadUInt8(idA);
  archive.ReadUInt8(idB);
  archive.ReadInt32(approachBarricade);
  if (archive.HasFailed()) return false;
  // Checked before the first assignment, so a bad number leaves the area, the ends and the flags
  // as they were.
  if (!std::isfinite(radius) || !Finite(endA) || !Finite(endB)) {
    archive.SetFailed();
    return false;
  }
  mArea = box;
  mInstalled = installed;
  // The ends are taken as stored and not derived from the box again.
  mEndA = Point(endA);
  mEndB = Point(endB);
  mOccupied = occupied;
  mMarkerRadius = radius;
  mBarricadesActive = active;
  mAreaIdA = idA;
  mAreaIdB = idB;
  // Barricades the scene does not know are forgotten.
  const EScene* scene = EScene::Get();
  auto find = [scene](int32_t id) {
    // The ids are looked up in the scene, so its virtual objects have to be there before this read
    // for the barricades to be found again.
    return id >= 0 && scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(id)) : nullptr;
  };
  mAreaBarricade = find(areaBarricade);
  mApproachBarricade = find(approachBarricade);
  // Comes after the end and the radius, since the places are computed around mEndA. The flags are
  // passed on and not assigned above, because UpdateMarker would otherwise find them unchanged and
  // build nothing.
  UpdateMarker(shown, full);
  return true;
}
