/*
 * Keeps one waiting spot of the map: its list of persons, its editor display, its entry in the
 * scene grid and its two stored forms. Most setters record an undo step before they change the
 * field, and those that alter place or size end in Rebuild or UpdateBox, which renew the box and
 * the grid entry. Both readers collect the point's own values in locals and assign the fields only
 * after the checks have passed. The list holds plain pointers that the point does not own. The
 * undo step keeps a second WaitingPoint as its snapshot and exchanges values with the live one
 * through CopyFrom.
 */
#include "game/actors/waiting_point.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/overlay/texture_loader.h"
#include "game/actors/force_common.h"
#include "game/actors/map_logic_units.h"
#include "game/actors/position_color_mesh.h"
#include "game/actors/stream_bytes.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "input/devices.h"

namespace {

using forces::ReadFloat;
using forces::WriteFloat;

// Light blue, translucent (red, green, blue, alpha).
constexpr uint8_t kWaitingSphereColor[4] = {200, 200, 255, 64};
// Half the length of a cross line: each one spans 60 units.
constexpr float kWaitingCrossHalf = 30.0f;
// Height of the figure's cross, arrow and circles above the ground height found for them.
constexpr float kFigureLift = 2.5f;
// Twenty straight lines of 18 degrees each make up a circle.
constexpr int kCircleSegments = 20;
// Markers: 40 x 40 squares lying 5 above the highest ground under their corners.
constexpr float kMarkerHalf = 20.0f;
constexpr float kMarkerLift = 5.0f;
// The z handed to the ground query at a marker's corners, in place of the point's own height.
constexpr float kMarkerGroundFrom = 32000.0f;
// Starting value for the maximum over a marker's corners, far below what a ground height is
// expected to be.
constexpr float kWaitingNoGround = -42424244.0f;
constexpr int kMarkerRenderOrder = 8388608;
constexpr const char* kMarkerTexture = "base:textures/bridgeinstall.tga";
constexpr const char* kMarkerTechnique = "hardparticle_alpha";
// The civilian role, whose persons are sent away.
constexpr int kWaitingCivilianRole = 1;
// The editor's display option that hides waiting points.
constexpr uint32_t kHideWaitingPointsOption = 0x800;

Actor* MakeWaitingPoint() { return new WaitingPoint(); }

// The types whose catchment circle the editor draws.
bool HasCatchment(int32_t type) {
  // Decides only about the green circle in DrawDebugFigure. DrawEditor asks for the catchment
  // markers whatever the type is.
  return type == WaitingPoint::WT_GAZER_LOCATION || type == WaitingPoint::WT_GAZER_TARGET ||
         type == WaitingPoint::WT_TFMB_LANDING || type == WaitingPoint::WT_FMB_LANDING;
}


// The grid's marked-area test of a circle point (z 0, in 2D).
bool GridAreaTest(void* context, float x, float y) {
  // The test is passed as a plain function pointer, which can carry no state, so
  // ShowCatchmentMarkers hands the grid along as the context.
  return static_cast<SceneGrid*>(context)->IsInVirtualObjectArea(x, y, 0.0f, true);
}

// The ground height under (x, y) from the grid; the point's own height without a grid.
float GroundUnder(float x, float y, float z) {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetGroundHeight({x, y, z}) : z;
}

// A marker vertex: position, colour bytes, texture coordinates (24 bytes).
struct WaitingMarkerVertex {
  // The order of the members fixes the byte offsets 0, 12 and 16 that BuildMarkerMesh enters in
  // its vertex layout. Change both together.
  float x, y, z;
  uint8_t color[4];
  float u, v;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates, with no padding between them.
static_assert(sizeof(WaitingMarkerVertex) == 24, "a marker vertex is 24 bytes");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction, destruction and class

WaitingPoint::WaitingPoint(const eng::Vec4& position, float radius) : WaitingPoint() {
  // The fields are set directly, not through the setters, so that no undo step arises and a single
  // Rebuild covers all three values.
  mPosition = position;
  mRadius = radius;
  mCatchmentRadius = radius;
  Rebuild();
}

WaitingPoint::~WaitingPoint() {
  ReleaseSphere();
  // Must come before the list is cleared, as SendCiviliansAway finds its persons there. Temporary
  // copies of a point therefore have to empty their list before they are destroyed.
  if (mType == WT_GAZER_LOCATION || mType == WT_TAXI_STATION || mType == WT_BUS_STOP || mType == WT_GAZER_TARGET)
    SendCiviliansAway();
  mPersons.clear();
  ReleaseMarkers();
}

void WaitingPoint::RegisterClass() { RegisterActorClass(AK_WAITING_POINT, &MakeWaitingPoint); }

// ---------------------------------------------------------------------------------------------
// The waiting persons

void WaitingPoint::AddPerson(Actor* person) { mPersons.push_back(person); }

// A person listed twice is still listed once afterwards. Erasing keeps the order of the others, on
// which PopFirstPerson depends.
bool WaitingPoint::RemovePerson(Actor* person) {
  auto it = std::find(mPersons.begin(), mPersons.end(), person);
  if (it == mPersons.end()) return false;
  mPersons.erase(it);
  return true;
}

// AddPerson appends at the back, so the front entry is the one that has been listed longest. The
// person is taken off the list but not told about it.
Actor* WaitingPoint::PopFirstPerson() {
  if (mPersons.empty()) return nullptr;
  Actor* first = mPersons.front();
  mPersons.erase(mPersons.begin());
  return first;
}

// With the list A, B, A, forgetting A leaves B and returns 2.
int WaitingPoint::ForgetPerson(const Actor* person) {
  return static_cast<int>(std::erase(mPersons, person));
}

void WaitingPoint::SendCiviliansAway() {
  // The leave operation may take the person out of this list: walk a copy.
  const std::vector<Actor*> persons = mPersons;
  for (Actor* actor : persons) {
    // The null and kind tests have to come before the static_cast below, which checks nothing
    // itself.
    if (actor == nullptr || actor->GetKind() != AK_PERSON) continue;
    if (static_cast<EGenericObject*>(actor)->GetRoleType() != kWaitingCivilianRole) continue;
    // A civilian for whom AsMapLogicPerson gives null is passed over, and its entry stays in the
    // list.
    if (MapLogicPerson* person = AsMapLogicPerson(actor)) person->LeaveWaitingPoint();
  }
}

// ---------------------------------------------------------------------------------------------
// Settings

void WaitingPoint::RecordEdit(const char* name) {
  // Has to be called before the field changes: the step copies the point as it stands now, and
  // this copy is what Undo brings back. Without an editor, or while it records no undo, no copy is
  // made.
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || !editor.RecordsUndo()) return;
  editor.AddUndoStep(std::make_unique<WaitingPointEditStep>(*this, name), true);
}

// Neither the sphere nor the box depends on the direction, and the arrow is computed afresh
// whenever the figure is drawn, so there is nothing to rebuild.
void WaitingPoint::SetDirection(const eng::Vec4& direction) {
  RecordEdit("Direction");
  mDirection = direction;
}

void WaitingPoint::SetPosition(const eng::Vec4& position) {
  RecordEdit("Position");
  mPosition = position;
  Rebuild();
}

void WaitingPoint::SetRadius(float radius) {
  RecordEdit("Radius");
  mRadius = radius;
  Rebuild();
}

void WaitingPoint::SetCatchmentRadius(float radius) {
  RecordEdit("CatchmentRadius");
  if (GetSceneEditor().Exists()) {
    // ShowCatchmentMarkers ignores a repeated pair. Were the markers left shown, DrawEditor's next
    // request with the same sense would keep the mesh of the old radius. After these two calls the
    // remembered pair is (false, false), so a request to show differs from it and is carried out.
    ShowCatchmentMarkers(false, true);
    ShowCatchmentMarkers(false, false);
  }
  mCatchmentRadius = radius;
  // The box reaches as far as the catchment: persons within it must find the point in the grid.
  UpdateBox();
}

void WaitingPoint::Move(const eng::Vec4& offset) {
  RecordEdit("Move");
  // The components are added one by one so that w keeps its value, whatever the offset carries
  // there.
  mPosition.x += offset.x;
  mPosition.y += offset.y;
  mPosition.z += offset.z;
  Rebuild();
}

void WaitingPoint::MoveToFloor() {
  RecordEdit("MoveToFloor");
  // Ground at 12 and a radius of 100 put the centre at 112, so the lowest point of the sphere
  // touches the ground.
  mPosition.z = GroundUnder(mPosition.x, mPosition.y, mPosition.z) + mRadius;
  Rebuild();
}

void WaitingPoint::MoveCenterToFloor() {
  RecordEdit("MoveCenterToFloor");
  // Without a grid GroundUnder returns the z it was given, and the height stays as it is.
  mPosition.z = GroundUnder(mPosition.x, mPosition.y, mPosition.z);
  Rebuild();
}

void WaitingPoint::SetActive(bool active) {
  if (active == mActive) return;
  mActive = active;
  // Switching on needs no work on the list. Outside a running game the list is kept, so a point
  // switched off and on again in the editor loses nobody.
  if (active || !IsGameRunning()) return;
  // Narrower than the destructor's condition: at bus stops and taxi stations the entries are
  // dropped here without the persons being told.
  if (mType == WT_GAZER_LOCATION || mType == WT_GAZER_TARGET) SendCiviliansAway();
  mPersons.clear();
}

void WaitingPoint::SetMarkerVisible(bool visible) {
  if (visible == mMarkerVisible) return;
  // Set before Rebuild runs, because Rebuild makes the sphere only while this flag is true.
  mMarkerVisible = visible;
  if (visible) {
    Rebuild();
  } else {
    // Only the sphere goes. The box and the grid entry stay, and catchment markers are hidden by
    // the next DrawEditor.
    ReleaseSphere();
  }
}

// ---------------------------------------------------------------------------------------------
// Display

void WaitingPoint::ReleaseSphere() {
  mSphereObject.reset();
  mSphereMesh.reset();
}

// The remembered pair of shown and sense is not reset here, so releasing alone does not make
// ShowCatchmentMarkers build again for the same pair. The build counter also runs on.
void WaitingPoint::ReleaseMarkers() {
  mMarkerObject.reset();
  mMarkerMesh.reset();
  mMarkerCount = 0;
}

void WaitingPoint::UpdateBox() {
  SceneGrid* grid = Actor::GetSceneGrid();
  // The point leaves the grid before its box changes and is entered again afterwards, so that the
  // removal still meets the old box and the new entry is made with the new one. Net shadows get a
  // box but are kept out of the grid.
  if (grid != nullptr && !IsNetShadow()) grid->RemoveObject(this, true);
  // With a radius of 50 and a catchment radius of 120 the box reaches 120 from the centre along
  // each axis, a cube with edges of 240.
  const float half = mRadius > mCatchmentRadius ? mRadius : mCatchmentRadius;
  const eng::Vec3 centre = Xyz(mPosition);
  ClearBox();
  ExtendBoxByVector(centre);
  SetBox(centre - eng::Vec3{half, half, half}, centre + eng::Vec3{half, half, half});
  if (grid != nullptr && !IsNetShadow()) grid->AddObject(this);
}

void WaitingPoint::Rebuild() {
  // Without an editor or with the marker hidden no sphere is made, but the box below is renewed in
  // every case.
  if (mMarkerVisible && GetSceneEditor().Exists()) {
    // The vertex count does not depend on the radius, so an existing mesh is kept and only its
    // contents are rewritten.
    if (mSphereMesh == nullptr) mSphereMesh = MakePositionColorMesh("<WaitingPointSphere>", kSphereVertices);
    WritePositionColorTriangles(*mSphereMesh, PositionColorSphere(mRadius), kWaitingSphereColor);
    if (mSphereObject == nullptr) {
      mSphereObject = std::make_shared<eng::MeshBufferObject>(mSphereMesh, Xyz(mPosition));
      mSphereObject->SetVisibleBitmask(0xFFFFFFFFu);
    }
    // An object kept from an earlier call still stands at the old position.
    mSphereObject->SetPosition(Xyz(mPosition));
  }
  UpdateBox();
}

std::vector<eng::Vec3> WaitingPoint::ComputeMarkerPlaces(float x, float y, float radius, bool sense, AreaTest test,
                                                         void* context) {
  std::vector<eng::Vec3> circle;
  std::vector<bool> on;
  const float step = 2.0f * std::numbers::pi_v<float> / 360.0f;
  const float end = 2.0f * std::numbers::pi_v<float>;
  // The angle is a running sum of one-degree steps, and the end is included. The loops below go by
  // the size of the list and not by a fixed number of points.
  for (float a = 0.0f; a <= end; a += step) {
    const eng::Vec3 p{x + radius * std::cos(a), y + radius * std::sin(a), 0.0f};
    circle.push_back(p);
    // With sense false the points outside the areas are the ones that count as on.
    on.push_back(test(context, p.x, p.y) == sense);
  }
  std::vector<eng::Vec3> places;
  int entry = -1, exit = -1;
  // If points 95 to 130 are on, markers go to 100, 110, 120 and 130, entry becomes 95 and exit
  // 130, the last point still on. With several stretches the later ones overwrite both values. The
  // step from the last point back to the first is not looked at: if 300 to the end and 0 to 20 are
  // on, entry is 300 and exit 20.
  for (size_t j = 0; j < circle.size(); ++j) {
    if (j % kMarkerEvery == 0 && on[j]) places.push_back(circle[j]);
    if (j == 0) continue;
    if (on[j] && !on[j - 1]) entry = static_cast<int>(j);
    if (!on[j] && on[j - 1]) exit = static_cast<int>(j) - 1;
  }
  // A circle that is wholly on or wholly off has neither value and gets no chord. A stretch that
  // begins at point 0 and ends at 40, with the rest off, has an exit but no entry and gets none
  // either.
  if (entry >= 0 && exit >= 0) {
    const eng::Vec3 from = circle[static_cast<size_t>(entry)];
    const eng::Vec3 to = circle[static_cast<size_t>(exit)];
    // Fractions 0.01, 0.07, 0.13, ... up to 1, counted so that no rounding adds or drops one.
    for (int k = 0; 0.01f + 0.06f * static_cast<float>(k) <= 1.0f; ++k) {
      // k runs from 0 to 16, as 17 would give 1.03. A chord thus has 17 places however long it is,
      // the last of them at fraction 0.97.
      const float t = 0.01f + 0.06f * static_cast<float>(k);
      places.push_back(from + (to - from) * t);
    }
  }
  return places;
}

void WaitingPoint::ShowCatchmentMarkers(bool show, bool sense) {
  // DrawEditor repeats its request at every drawing. This test keeps it from running the area test
  // round the whole circle and building a new mesh each time.
  if (show == mMarkersShown && sense == mMarkersSense) return;
  // The pair is noted before the grid and the places are known, so a request that finds no grid or
  // no places also counts as done until a different pair comes.
  mMarkersShown = show;
  mMarkersSense = sense;
  if (!show) {
    ReleaseMarkers();
    return;
  }
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return;
  const std::vector<eng::Vec3> places =
      ComputeMarkerPlaces(mPosition.x, mPosition.y, mCatchmentRadius, sense, &GridAreaTest, grid);
  // Without a marker an earlier mesh stays as it is.
  if (places.empty()) return;
  BuildMarkerMesh(places);
}

void WaitingPoint::BuildMarkerMesh(const std::vector<eng::Vec3>& places) {
  SceneGrid* grid = Actor::GetSceneGrid();
  ReleaseMarkers();
  eng::VertexDescriptor layout;
  layout.stride = sizeof(WaitingMarkerVertex);
  layout.positionOffset = 0;
  layout.colorOffset = 12;
  layout.texCoordOffset = 16;
  mMarkerMesh = std::make_shared<eng::VertexMeshBuffer>("<WaitingPointMarkers>");
  // Two triangles without shared vertices for each place: 36 places take 216 vertices.
  mMarkerMesh->AllocateVertices(layout, static_cast<int>(places.size()) * 6);
  mMarkerMesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kMarkerTechnique));
  mMarkerMesh->SetChannelTexture(0, eng::LoadTexture2D(kMarkerTexture));
  auto* vertices = reinterpret_cast<WaitingMarkerVertex*>(mMarkerMesh->LockVertices());
  if (vertices != nullptr) {
    // Corner offsets and texture coordinates of the two triangles.
    static constexpr float kCorners[6][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1},
                                             {1, -1, 1, 0},  {1, 1, 1, 1},  {-1, 1, 0, 1}};
    int n = 0;
    for (const eng::Vec3& place : places) {
      float height = kWaitingNoGround;
      // Bit 0 of c chooses the side in x and bit 1 the side in y, so 0 to 3 visit all four
      // corners. The square stays level at the highest of them: ground heights of 3, 8, 5 and 4
      // give 8, and the lift puts the marker at 13.
      for (int c = 0; c < 4; ++c) {
        const float cx = place.x + ((c & 1) ? kMarkerHalf : -kMarkerHalf);
        const float cy = place.y + ((c & 2) ? kMarkerHalf : -kMarkerHalf);
        if (grid != nullptr) height = std::max(height, grid->GetGroundHeight({cx, cy, kMarkerGroundFrom}));
      }
      for (const auto& corner : kCorners) {
        WaitingMarkerVertex& v = vertices[n++];
        v.x = place.x + corner[0] * kMarkerHalf;
        v.y = place.y + corner[1] * kMarkerHalf;
        v.z = height + kMarkerLift;
        std::fill_n(v.color, 4, uint8_t{255});
        v.u = corner[2];
        v.v = corner[3];
      }
    }
    mMarkerMesh->UnlockVertices();
  }
  // The vertices already hold world coordinates, so the object itself stands at the origin.
  mMarkerObject = std::make_shared<eng::MeshBufferObject>(mMarkerMesh, eng::Vec3{});
  mMarkerObject->SetOrder(kMarkerRenderOrder, 0);
  mMarkerObject->SetVisibleBitmask(0xFFFFFFFFu);
  mMarkerCount = static_cast<int>(places.size());
  ++mMarkerBuilds;
}

void WaitingPoint::DrawDebugFigure() const {
  eng::LineQueue& lines = eng::GetLineQueue();
  // The figure starts from the ground under the point, while DrawEditor's white cross marks the
  // true position. The gap between the two crosses shows how high the point hangs.
  const eng::Vec3 base{mPosition.x, mPosition.y, GroundUnder(mPosition.x, mPosition.y, mPosition.z) + kFigureLift};
  lines.Add(base - eng::Vec3{kWaitingCrossHalf, 0, 0}, base + eng::Vec3{kWaitingCrossHalf, 0, 0}, eng::kYellow);
  lines.Add(base - eng::Vec3{0, kWaitingCrossHalf, 0}, base + eng::Vec3{0, kWaitingCrossHalf, 0}, eng::kYellow);
  lines.Add(base - eng::Vec3{0, 0, kWaitingCrossHalf}, base + eng::Vec3{0, 0, kWaitingCrossHalf}, eng::kYellow);
  // The arrow of the direction with its two barbs.
  const eng::Vec3 direction = Xyz(mDirection);
  const eng::Vec3 tip = base + direction * (mRadius + 20.0f);
  // The cross product with the up axis gives a horizontal vector at right angles to the direction.
  // For direction (1, 0, 0) and radius 100 the tip lies 120 ahead of the base, side is (0, -1, 0),
  // and the barbs start 100 ahead and 20 to either side. The direction is not normalised here, so
  // its length scales the arrow.
  const eng::Vec3 side = direction.Cross(eng::Vec3{0.0f, 0.0f, 1.0f});
  lines.Add(base, tip, eng::kYellow, 2.0f);
  lines.Add(tip - direction * 20.0f + side * 20.0f, tip, eng::kYellow, 2.0f);
  lines.Add(tip - direction * 20.0f - side * 20.0f, tip, eng::kYellow, 2.0f);
  // The ground circles.
  auto circle = [&](float radius, const eng::Color& color) {
    for (int i = 0; i < kCircleSegments; ++i) {
      auto at = [&](int k) {
        const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / kCircleSegments;
        const float px = mPosition.x + std::cos(a) * radius, py = mPosition.y + std::sin(a) * radius;
        // Each corner asks for its own ground height, which lets the circle follow the terrain.
        return eng::Vec3{px, py, GroundUnder(px, py, mPosition.z) + kFigureLift};
      };
      // In the last round i + 1 is 20, a full turn, and so the line closes the circle.
      lines.Add(at(i), at(i + 1), color);
    }
  };
  circle(mRadius, eng::kYellow);
  if (HasCatchment(mType)) circle(mCatchmentRadius, eng::kGreen);
}

void WaitingPoint::DrawEditor() {
  if (!mMarkerVisible) {
    // Whichever pair was remembered, the markers are released and the pair ends as (false, true).
    // The first drawing after the point is shown again therefore differs from it and builds the
    // markers anew.
    ShowCatchmentMarkers(false, false);
    ShowCatchmentMarkers(false, true);
    return;
  }
  DrawDebugFigure();
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Vec3 p = Xyz(mPosition);
  lines.Add(p - eng::Vec3{kWaitingCrossHalf, 0, 0}, p + eng::Vec3{kWaitingCrossHalf, 0, 0}, eng::kWhite);
  lines.Add(p - eng::Vec3{0, kWaitingCrossHalf, 0}, p + eng::Vec3{0, kWaitingCrossHalf, 0}, eng::kWhite);
  lines.Add(p - eng::Vec3{0, 0, kWaitingCrossHalf}, p + eng::Vec3{0, 0, kWaitingCrossHalf}, eng::kWhite);
  const SceneApplication& application = GetSceneApplication();
  const bool ctrl = application.IsKeyDown(kKeyLCtrl) || application.IsKeyDown(kKeyRCtrl);
  // Pressing or letting go of Ctrl changes the sense, which makes one new build. Holding it
  // repeats the pair and builds nothing.
  ShowCatchmentMarkers(true, !ctrl);
}

// ---------------------------------------------------------------------------------------------
// Seat and copies

void WaitingPoint::FindSeat() {
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr || !grid->FindObjectsNearObject(this, mRadius, AK_OBJECT)) return;
  // The results belong to the grid, and this flag marks them as in use while they are walked. It
  // has to be cleared again below, so the loop may be left by break but not by return.
  grid->mResultsInUse = true;
  for (Actor* actor : grid->GetResults()) {
    if (!IsGameObjectKind(actor->GetKind())) continue;
    auto* object = static_cast<EGenericObject*>(actor);
    const Prototype* prototype = object->GetPrototype();
    if (prototype == nullptr) continue;
    // "..._seat.zqp": the last nine characters, of those the first five.
    const BLString& name = prototype->GetFileName();
    const int length = name.GetLength();
    // A shorter name would put the start of the cut before the text. "bench_seat.zqp" has 14
    // characters, so the five from index 5 on are "_seat". The extension itself is not compared.
    if (length < 9) continue;
    const std::string word(name.GetText() + length - 9, 5);
    if (BLAnsiCompareNoCase(word.c_str(), "_seat") == 0) {
      mAssociatedObject = object;
      break;
    }
  }
  grid->mResultsInUse = false;
}

// Assigns the fields directly, so no undo step is recorded. With rebuild false the box, the grid
// entry and the sphere keep their former state, as suits copies that only store values.
void WaitingPoint::CopyFrom(const WaitingPoint& other, bool rebuild) {
  mPosition = other.mPosition;
  mRadius = other.mRadius;
  mCatchmentRadius = other.mCatchmentRadius;
  mDirection = other.mDirection;
  mProbability = other.mProbability;
  mDuration = other.mDuration;
  mActive = other.mActive;
  mType = other.mType;
  mPersons = other.mPersons;
  if (rebuild) Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool WaitingPoint::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const uint8_t active = mActive ? 1 : 0;
  // The order has to match ReadFromStream, and the chain stops at the first write that fails. The
  // persons, the marker flags and the associated object are not part of this record; a seating
  // point looks for its seat again on reading.
  return WriteStreamUInt32(file, RecordVersion::kWaitingPoint) && WriteStreamVector(file, Xyz(mDirection)) &&
         WriteStreamVector(file, Xyz(mPosition)) && WriteFloat(file, mRadius) &&
         WriteStreamBytes(file, &active, 1) && WriteStreamUInt32(file, static_cast<uint32_t>(mType)) &&
         WriteFloat(file, mProbability) && WriteFloat(file, mDuration) && WriteFloat(file, mDurationVariance) &&
         WriteFloat(file, mCatchmentRadius);
}

bool WaitingPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("WaitingPoint");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Waiting point %d: the record is cut short", mID);
    return false;
  }
  // A higher version may have a layout that this reader does not know, so it is refused before
  // anything more is read.
  if (version > RecordVersion::kWaitingPoint) {
    BLConsolePrintf("?Invalid waiting point version");
    return false;
  }
  eng::Vec3 direction, position;
  // These values stand for fields that older records do not contain.
  float radius = 100.0f, probability = 1.0f, duration = 5.0f, variance = 3.0f, catchment = 100.0f;
  uint8_t active = 1;
  uint32_t type = WT_CIVIL_WAIT;
  bool ok = ReadStreamVector(file, direction) && ReadStreamVector(file, position) && ReadFloat(file, radius);
  // Each later version added fields at the end. A record of version 258 gives the active flag,
  // type, probability and duration, while the variance stays 3 and the catchment radius 100. Up to
  // version 256 there are only the direction, position and radius.
  if (ok && version > 256) ok = ReadStreamBytes(file, &active, 1) && ReadStreamUInt32(file, type);
  if (ok && version > 257) ok = ReadFloat(file, probability) && ReadFloat(file, duration);
  if (ok && version > 258) ok = ReadFloat(file, variance);
  if (ok && version > 259) ok = ReadFloat(file, catchment);
  const bool finite = std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
                      std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  if (!ok || !finite) {
    BLConsolePrintf("?Waiting point %d: the record is cut short or damaged", mID);
    return false;
  }
  mDirection = Point(direction);
  mPosition = Point(position);
  mRadius = radius;
  mActive = active != 0;
  mType = static_cast<int32_t>(type);
  mProbability = probability;
  mDuration = duration;
  mDurationVariance = variance;
  mCatchmentRadius = catchment;
  Rebuild();
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) editor.OnWaitingPointRead(this);
  // The search runs around this object with its radius, so it comes after the fields are set and
  // Rebuild has renewed the box and the grid entry.
  if (mType == WT_SEATING) FindSeat();
  return true;
}

bool WaitingPoint::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteFloat(mRadius);
  archive.WriteFloat(mCatchmentRadius);
  archive.WriteBool(mMarkerVisible);
  archive.WriteBool(mActive);
  archive.WriteInt32(mType);
  archive.WriteUInt32(static_cast<uint32_t>(mPersons.size()));
  // A null entry is written as -1 so that the number of identifiers equals the count stored before
  // them.
  for (const Actor* person : mPersons) archive.WriteInt32(person != nullptr ? person->GetId() : -1);
  archive.WriteFloat(mProbability);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mDurationVariance);
  archive.WriteBool(mMarkersShown);
  archive.WriteBool(mMarkersSense);
  // The single writes are not checked; the archive remembers a failure, and it is asked once at
  // the end.
  return !archive.HasFailed();
}

bool WaitingPoint::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  eng::Vec3 direction, position;
  float radius = 100.0f, catchment = 100.0f, probability = 1.0f, duration = 5.0f, variance = 3.0f;
  bool markerVisible = true, active = true, markersShown = false, markersSense = false;
  int32_t type = WT_CIVIL_WAIT;
  uint32_t count = 0;
  archive.ReadVec3(direction);
  archive.ReadVec3(position);
  archive.ReadFloat(radius);
  archive.ReadFloat(catchment);
  archive.ReadBool(markerVisible);
  archive.ReadBool(active);
  archive.ReadInt32(type);
  archive.ReadUInt32(count);
  // Identifiers one by one: a count beyond the bytes left fails the read at its end, and nothing
  // is allocated for it beforehand.
  std::vector<int32_t> ids;
  for (uint32_t k = 0; k < count && !archive.HasFailed(); ++k) {
    int32_t id = -1;
    if (archive.ReadInt32(id) != 0) ids.push_back(id);
  }
  archive.ReadFloat(probability);
  archive.ReadFloat(duration);
  archive.ReadFloat(variance);
  archive.ReadBool(markersShown);
  archive.ReadBool(markersSense);
  // Up to here only locals have been filled, so a failed read leaves the point's own fields as
  // they were.
  if (archive.HasFailed()) return false;
  const bool finite = std::isfinite(radius) && std::isfinite(catchment) && std::isfinite(position.x) &&
                      std::isfinite(position.y) && std::isfinite(position.z);
  if (!finite) {
    // The bytes were read without error, so the archive has to be told that their contents were
    // refused.
    archive.SetFailed();
    return false;
  }
  mDirection = Point(direction);
  mPosition = Point(position);
  mRadius = radius;
  mCatchmentRadius = catchment;
  mMarkerVisible = markerVisible;
  mActive = active;
  mType = type;
  // Persons that no longer exist are dropped; the list is not emptied first.
  if (const EScene* scene = EScene::Get()) {
    // Identifiers are looked up in the scene now, so a person must already be there when its point
    // is read.
    for (int32_t id : ids)
      if (EGenericObject* person = scene->FindGenericObject(id)) mPersons.push_back(person);
  }
  mProbability = probability;
  mDuration = duration;
  mDurationVariance = variance;
  // Follows the position and catchment radius, from which the places are computed. The call sets
  // both marker flags itself, which is why they are not assigned above.
  ShowCatchmentMarkers(markersShown, markersSense);
  const EScene* scene = EScene::Get();
  // While the scene makes a shadow, the sphere, box and grid entry are left alone.
  if (scene == nullptr || !scene->IsMakingShadow()) Rebuild();
  return true;
}

void UpdateWaitingPointDisplays(EScene& scene) {
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || GetSceneGameSession().Exists()) return;
  const bool shown = (editor.GetOptionBits() & kHideWaitingPointsOption) == 0;
  // SetMarkerVisible returns at once when nothing changes, so repeating this for every point costs
  // little. Nodes that hold no WaitingPoint are passed over.
  for (auto* node = scene.mWaitingPoints.First(); node != nullptr; node = scene.mWaitingPoints.Next(node))
    if (auto* point = dynamic_cast<WaitingPoint*>(node->mValue)) point->SetMarkerVisible(shown);
}

// ---------------------------------------------------------------------------------------------
// The edit step

BLString WaitingPointEditStep::MakeLabel(const char* name) { return forces::EditLabel("WaitingPoint", name); }

WaitingPointEditStep::WaitingPointEditStep(WaitingPoint& point, const char* name)
    : UndoStep(MakeLabel(name)), mPoint(&point), mSnapshot(std::make_unique<WaitingPoint>()) {
  // Without a rebuild the snapshot makes no sphere and is not entered in the grid.
  mSnapshot->CopyFrom(point, false);
  // The snapshot never shows in the editor.
  if (mSnapshot->mMarkerVisible) mSnapshot->SetMarkerVisible(false);
}

WaitingPointEditStep::~WaitingPointEditStep() {
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mSnapshot.get(), true);
  // The snapshot's list is a copy of the live point's: destroying the snapshot sends nobody away.
  mSnapshot->mPersons.clear();
}

// A three-way exchange: the live values go to a temporary, the snapshot's to the live point and
// the temporary's to the snapshot. After a radius change from 100 to 150, Undo leaves 100 in the
// point and 150 in the snapshot, and a second call turns this round, which is why Redo can simply
// call Undo. The live point must still exist when this runs, as the step does not own it.
bool WaitingPointEditStep::Undo() {
  WaitingPoint current;
  current.mMarkerVisible = false;
  current.CopyFrom(*mPoint, false);
  mPoint->CopyFrom(*mSnapshot, true);
  mSnapshot->CopyFrom(current, false);
  // The temporary copy's list belongs to the live point: it must not send anybody away when it
  // goes.
  current.mPersons.clear();
  // Called after the exchange, when the live point already has its restored values.
  GetSceneEditor().RefreshWaitingPointDialog();
  return true;
}
