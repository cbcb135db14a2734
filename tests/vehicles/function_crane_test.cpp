// The crane's module (Crane) and its load handling (CraneLoad) over the vehicle tests' world: the
// parts from the prototype's children, the movements that never pass their limits, the pose and
// the ropes, folding and the motor sound, the stored forms; attaching and releasing a load, the
// long load's turn, the reach tests, the stand search, the drop test, the lowering steps, and a
// whole lift driven step by step in the order of the unit actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle_signals.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Rest positions of the children in vehicle space, and the section lengths the tests give the
// parts (the parts made in code have no models).
const eng::Vec4 kCraneBaseAt{-100.0f, 0.0f, 200.0f, 1.0f};
const eng::Vec4 kArmAt{-80.0f, 0.0f, 210.0f, 1.0f};
const eng::Vec4 kArm2At{-60.0f, 0.0f, 215.0f, 1.0f};
const eng::Vec4 kArm3At{-70.0f, 0.0f, 215.0f, 1.0f};
const eng::Vec4 kArm4At{-75.0f, 0.0f, 215.0f, 1.0f};
const eng::Vec4 kHookAt{300.0f, 0.0f, 195.0f, 1.0f};
constexpr float kL0 = 400.0f;
constexpr float kL2 = 300.0f;
constexpr float kL3 = 300.0f;
constexpr float kL4 = 300.0f;
constexpr float kMaxExtension = 0.7f * kL2 + 0.9f * kL3 + 0.9f * kL4;  // 750

// Sounds that are counted, never heard.
class FakeSounds : public VehicleSignalSounds {
 public:
  bool Exists(const char16_t* url) const override {
    (void)url;
    return true;
  }
  int Play(const char16_t* url, const eng::Vec3& position, bool loop) override {
    played.push_back(std::string(BLWString(url).ToNarrow().GetText()) + (loop ? " loop" : " once"));
    at.push_back(position);
    audible.insert(next);
    return next++;
  }
  bool IsAudible(int handle) const override { return audible.count(handle) > 0; }
  void Stop(int handle) override {
    stopped.push_back(handle);
    audible.erase(handle);
  }
  void SetVolume(int handle, float volume) override {
    (void)handle;
    (void)volume;
  }
  void SetPosition(int handle, const eng::Vec3& position) override {
    (void)handle;
    (void)position;
  }
  bool AreSoundsSuppressed() const override { return false; }

  std::vector<std::string> played;
  std::vector<eng::Vec3> at;
  std::vector<int> stopped;
  std::set<int> audible;
  int next = 100;
};

// A route finder that collides objects by their boxes (the box moved to the asked pose; the turn
// is left out) and finds every free place where asked.
class BoxRouteFinder : public SceneRouteFinder {
 public:
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)rotation;
    if (object == nullptr || object->IsBoxEmpty()) return;
    const eng::Vec3 moved = position - object->mPosition;
    const eng::Vec3 min = object->GetBoxMin() + moved;
    const eng::Vec3 max = object->GetBoxMax() + moved;
    for (EGenericObject* other : solids) {
      if (other == object || other->IsBoxEmpty()) continue;
      const eng::Vec3& a = other->GetBoxMin();
      const eng::Vec3& b = other->GetBoxMax();
      if (min.x < b.x && max.x > a.x && min.y < b.y && max.y > a.y && min.z < b.z && max.z > a.z) out.push_back(other);
    }
  }
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)point;
    (void)margin;
    (void)flags;
    radii.push_back(radius);
    ++freeQueries;
    return true;
  }
  bool UpdateObject(EGenericObject* object) override {
    updated.push_back(object);
    return false;
  }
  std::vector<EGenericObject*> solids;
  std::vector<EGenericObject*> updated;
  mutable std::vector<float> radii;
  mutable int freeQueries = 0;
};

// A plain object that counts the starts of its physics.
class CountingObject : public EObject {
 public:
  void EnablePhysics() override { ++physicsStarts; }
  int physicsStarts = 0;
};

class CraneWorld : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    SetSceneRouteFinder(&routeFinder);
    SetVehicleSignalSounds(&sounds);
    partPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
  }
  void TearDown() override {
    // The cranes go before the fakes they talk to.
    scene.reset();
    SetVehicleSignalSounds(nullptr);
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
  }

  // A crane prototype with the named children (all six by default, names in any case).
  std::unique_ptr<VehiclePrototype> CranePrototype(
      const std::vector<const char*>& names = {"Arm", "arm2", "ARM3", "arm4", "base", "hook"}) {
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_BKF));
    for (const char* name : names) {
      auto* child = new PrototypeChild();
      child->mName = BLString(name).ToWide();
      child->mPrototype = partPrototype.get();
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "arm") child->mPosition = kArmAt;
      if (lower == "arm2") child->mPosition = kArm2At;
      if (lower == "arm3") child->mPosition = kArm3At;
      if (lower == "arm4") child->mPosition = kArm4At;
      if (lower == "base") child->mPosition = kCraneBaseAt;
      if (lower == "hook") child->mPosition = kHookAt;
      prototype->mChildren.push_back(child);
    }
    return prototype;
  }
  // A crane vehicle with its module installed and the test's section lengths; the vehicle's box
  // is 100 high over the ground and 100 to each side.
  EVehicleFunctionBKF* AddCrane(VehiclePrototype* prototype, const eng::Vec3& at = {}) {
    EVehicle* vehicle = AddVehicle(prototype, at);
    vehicle->SetFunctionType(VT_NONE);
    vehicle->SetFunctionType(VT_BKF);
    vehicle->SetBox(at - eng::Vec3{100.0f, 100.0f, 0.0f}, at + eng::Vec3{100.0f, 100.0f, 100.0f});
    routeFinder.solids.push_back(vehicle);
    auto* crane = dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
    if (crane != nullptr) {
      crane->mSectionLength[0] = kL0;
      crane->mSectionLength[1] = kL2;
      crane->mSectionLength[2] = kL3;
      crane->mSectionLength[3] = kL4;
    }
    return crane;
  }
  // A plain object of the size standing on the ground at the point (its position at the centre
  // of its bottom face).
  template <class T = EObject>
  T* AddLoad(const eng::Vec3& at, float x, float y, float z, bool solid = true) {
    auto* object = static_cast<T*>(scene->AddActor(new T(), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z + z * 0.5f, 1.0f}, 0.5f * std::max(x, y), 0.5f * std::max(x, y), z);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{x * 0.5f, y * 0.5f, 0.0f}, at + eng::Vec3{x * 0.5f, y * 0.5f, z});
    scene->mGrid.AddObject(object);
    object->mPlacement = EGenericObject::kPlaceAlignedCorners;
    if (solid) routeFinder.solids.push_back(object);
    return object;
  }
  // The heading of the load relative to the turntable, degrees.
  static float RelativeYaw(const EVehicleFunctionBKF& crane) { return eng::MatrixToEuler(crane.mLoadRot).x; }

  BoxRouteFinder routeFinder;
  FakeSounds sounds;
  std::unique_ptr<Prototype> partPrototype;
};

class Crane : public CraneWorld {};
class CraneLoad : public CraneWorld {};

// =============================================================================================
// Crane: parts

TEST_F(Crane, TheSixChildrenBecomePartsWithTheirRestOffsets) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  for (int i = 0; i < EVehicleFunctionBKF::kPartCount; ++i) {
    SCOPED_TRACE(EVehicleFunctionBKF::kPartNames[i]);
    EXPECT_NE(crane->GetPart(i), nullptr);
  }
  // Only the turntable hides and lights with the vehicle.
  ASSERT_EQ(crane->mAttachedObjects.size(), 1u);
  EXPECT_EQ(crane->mAttachedObjects.front(), crane->GetPart(EVehicleFunctionBKF::kBase));
  EXPECT_FLOAT_EQ(crane->mOffset[0].x, kArmAt.x - kCraneBaseAt.x);
  EXPECT_FLOAT_EQ(crane->mOffset[0].z, kArmAt.z - kCraneBaseAt.z);
  EXPECT_FLOAT_EQ(crane->mOffset[2].x, kArm3At.x - kArmAt.x);
  EXPECT_FLOAT_EQ(crane->mOffset[3].x, kArm4At.x - kArmAt.x);
  EXPECT_FLOAT_EQ(crane->mOffset[4].x, kHookAt.x - kArm2At.x);
  EXPECT_FLOAT_EQ(crane->mOffset[4].w, 1.0f);
  // At rest on a level vehicle at the origin every part stands at its rest position.
  crane->ApplyPose();
  const EVehicleFunctionBKF::Pose pose = crane->ComputePose();
  EXPECT_NEAR(pose.position[EVehicleFunctionBKF::kBase].x, kCraneBaseAt.x, 1e-3f);
  EXPECT_NEAR(pose.position[EVehicleFunctionBKF::kArm].z, kArmAt.z, 1e-3f);
  EXPECT_NEAR(pose.position[EVehicleFunctionBKF::kArm4].x, kArm4At.x, 1e-3f);
  EXPECT_NEAR(pose.position[EVehicleFunctionBKF::kHook].x, kHookAt.x, 1e-3f);
  EXPECT_NEAR(pose.position[EVehicleFunctionBKF::kHook].z, kHookAt.z, 1e-3f);
  EObject* hook = crane->GetPart(EVehicleFunctionBKF::kHook);
  ASSERT_NE(hook, nullptr);
  if (hook != nullptr) {
    EXPECT_NEAR(hook->mPosition.x, kHookAt.x, 1e-3f);
  }
  // The lengths and the reach.
  EXPECT_FLOAT_EQ(crane->GetMaxExtension(), kMaxExtension);
  EXPECT_FLOAT_EQ(crane->GetMaxReach(), kL0 + kMaxExtension);
  EXPECT_NEAR(crane->GetMinReach(), kL0 * 0.5f, 1e-3f);
}

// A prototype without one of the six children places the others, tick after tick; the missing
// part keeps its rest values.
TEST_F(Crane, APrototypeWithoutAChildPlacesThePartsItHas) {
  const std::vector<const char*> all = {"arm", "arm2", "arm3", "arm4", "base", "hook"};
  for (size_t missing = 0; missing < all.size(); ++missing) {
    SCOPED_TRACE(all[missing]);
    std::vector<const char*> names = all;
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(missing));
    auto prototype = CranePrototype(names);
    EVehicle* vehicle = AddVehicle(prototype.get());
    auto* crane = dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
    ASSERT_NE(crane, nullptr);
    if (crane == nullptr) {
      continue;
    }
    EXPECT_EQ(crane->GetPart(static_cast<int>(missing)), nullptr);
    EXPECT_FLOAT_EQ(crane->mPartRestPos[missing].x, 0.0f);
    EXPECT_FLOAT_EQ(crane->mPartRestPos[missing].w, 1.0f);
    if (missing != EVehicleFunctionBKF::kBase) {
      EXPECT_FLOAT_EQ(crane->mSectionLength[missing == EVehicleFunctionBKF::kHook ? 4 : missing], 0.0f);
    }
    crane->Pitch(-10.0f);
    crane->LowerRope(-50.0f);
    for (int tick = 0; tick < 3; ++tick) vehicle->Update();
    for (int i = 0; i < EVehicleFunctionBKF::kPartCount; ++i) {
      if (static_cast<size_t>(i) != missing) {
        EXPECT_NE(crane->GetPart(i), nullptr);
      }
    }
    scene->RemoveActor(vehicle);
  }
}

TEST_F(Crane, AWreckRefusesToInstallAndReleasesItsParts) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  crane->OnWrecked();
  for (int i = 0; i < EVehicleFunctionBKF::kPartCount; ++i) {
    EXPECT_EQ(crane->GetPart(i), nullptr);
  }
  EXPECT_TRUE(crane->mAttachedObjects.empty());
  crane->GetOwner()->mWreck = true;
  EXPECT_FALSE(crane->OnInstall());
}

// =============================================================================================
// Crane: movements

TEST_F(Crane, ExtendChoosesItsPhaseOncePerCall) {
  struct Row {
    const char* what;
    float start;  // extension before (set through the tip phase)
    float delta;
    float extension;                  // after
    float tip, middle, last;          // growth of mOffset[1..3].x
  };
  const float tipEnd = 0.7f * kL2;
  const float middleEnd = tipEnd + 0.9f * kL3;
  const Row rows[] = {
      {"phase 1 never below 0", 10.0f, -100.0f, 0.0f, -10.0f, 0.0f, 0.0f},
      {"phase 1 moves the tip past its end", 0.69f * kL2, 50.0f, 0.69f * kL2 + 50.0f, 50.0f, 0.0f, 0.0f},
      {"phase 2 moves two sections", tipEnd + 1.0f, 2.0f, tipEnd + 3.0f, 2.0f, 2.0f, 0.0f},
      {"phase 3 moves three sections", middleEnd + 1.0f, 2.0f, middleEnd + 3.0f, 2.0f, 2.0f, 2.0f},
      {"phase 3 stops at the maximum", kMaxExtension - 1.0f, 5.0f, kMaxExtension, 1.0f, 1.0f, 1.0f},
  };
  auto prototype = CranePrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EVehicleFunctionBKF* crane = AddCrane(prototype.get());
    ASSERT_NE(crane, nullptr);
    if (crane == nullptr) {
      continue;
    }
    crane->mExtension = row.start;
    const float x1 = crane->mOffset[1].x, x2 = crane->mOffset[2].x, x3 = crane->mOffset[3].x;
    crane->Extend(row.delta);
    EXPECT_NEAR(crane->mExtension, row.extension, 1e-3f);
    EXPECT_NEAR(crane->mOffset[1].x - x1, row.tip, 1e-3f);
    EXPECT_NEAR(crane->mOffset[2].x - x2, row.middle, 1e-3f);
    EXPECT_NEAR(crane->mOffset[3].x - x3, row.last, 1e-3f);
    scene->RemoveActor(crane->GetOwner());
  }
}

TEST_F(Crane, PitchAndRopeStopExactlyAtTheirLimits) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  struct Row {
    float start, delta, end;
  };
  for (const Row& row : {Row{-58.0f, -5.0f, -60.0f}, Row{-3.0f, 5.0f, 0.0f}, Row{-0.3f, 1.0f, 0.0f},
                         Row{-20.0f, -1.0f, -21.0f}}) {
    SCOPED_TRACE(row.start);
    crane->Pitch(row.start - crane->mPitch);
    crane->Pitch(row.delta);
    EXPECT_EQ(crane->mPitch, row.end);
    // The arm's matrix holds the same angle: its forward axis rises by the pitch.
    const eng::Vec3 forward = crane->mPartRestRot[EVehicleFunctionBKF::kArm].Column(0);
    EXPECT_NEAR(std::asin(std::clamp(forward.z, -1.0f, 1.0f)) * eng::kRadToDeg, -row.end, 1e-2f);
  }
  // The rope: never below -2000, never above 0, raised 4 per step.
  crane->LowerRope(-2500.0f);
  EXPECT_EQ(crane->mRope, -2000.0f);
  crane->LowerRope(3000.0f);
  EXPECT_EQ(crane->mRope, 0.0f);
  crane->LowerRope(-10.0f);
  EXPECT_FALSE(crane->RaiseRopeStep());
  EXPECT_EQ(crane->mRope, -6.0f);
  EXPECT_TRUE(crane->RaiseRopeStep());
  EXPECT_EQ(crane->mRope, -2.0f);
  EXPECT_TRUE(crane->RaiseRopeStep());
  EXPECT_EQ(crane->mRope, 0.0f);
}

// The steps towards a point move at most one step each call and end on their goal.
TEST_F(Crane, StepsTowardsAPointNeverOvershoot) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  const eng::Vec3 base = crane->ComputePose().position[EVehicleFunctionBKF::kBase];
  // Yaw: a point to the left (+y) is 90 degrees away.
  const eng::Vec3 left = base + eng::Vec3{0.0f, 800.0f, 0.0f};
  int steps = 0;
  float previous = crane->mYaw;
  while (!crane->YawTowards(left) && steps < 200) {
    EXPECT_LE(std::fabs(crane->mYaw - previous), 1.0f + 1e-4f);
    previous = crane->mYaw;
    ++steps;
  }
  EXPECT_NEAR(crane->mYaw, 90.0f, 1.0f);
  EXPECT_LE(crane->mYaw, 90.0f + 1e-3f);
  // Pitch: a point 45 degrees up.
  const eng::Vec3 up = base + eng::Vec3{0.0f, 500.0f, 500.0f};
  EXPECT_NEAR(crane->ElevationTo(up), -45.0f, 0.5f);
  steps = 0;
  while (!crane->PitchTowards(up) && steps < 200) ++steps;
  EXPECT_NEAR(crane->mPitch, -45.0f, 1.0f);
  // Extension: the telescope reaches the distance less the arm.
  const eng::Vec3 far = base + eng::Vec3{0.0f, 700.0f, 0.0f};
  steps = 0;
  while (!crane->ExtendTowards(far) && steps < 500) ++steps;
  EXPECT_LT(steps, 500);
  EXPECT_NEAR(crane->mExtension, 700.0f - kL0, 1e-2f);
  // Beyond the reach the telescope stops at its maximum and counts as done.
  const eng::Vec3 beyond = base + eng::Vec3{0.0f, 5000.0f, 0.0f};
  steps = 0;
  while (!crane->ExtendTowards(beyond) && steps < 1000) ++steps;
  EXPECT_LT(steps, 1000);
  EXPECT_FLOAT_EQ(crane->mExtension, kMaxExtension);
}

// =============================================================================================
// Crane: pose, ropes, folding and the motor sound

TEST_F(Crane, TheHookHangsUprightAndTheRopesRunDownToIt) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get(), {1000.0f, 500.0f, 0.0f});
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  // A raised rope shows no strip.
  crane->ApplyPose();
  EXPECT_FALSE(crane->GetRope(0).IsVisible());
  EXPECT_FALSE(crane->GetRope(1).IsVisible());
  crane->Pitch(-40.0f);
  crane->Yaw(30.0f);
  crane->LowerRope(-300.0f);
  crane->ApplyPose();
  const EVehicleFunctionBKF::Pose pose = crane->ComputePose();
  const eng::Vec3 up = pose.rotation[EVehicleFunctionBKF::kHook].Column(2);
  EXPECT_NEAR(up.z, 1.0f, 1e-4f);
  EXPECT_NEAR(eng::MatrixToEuler(pose.rotation[EVehicleFunctionBKF::kHook]).x, 30.0f, 1e-2f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const HeliRopeQuad& rope = crane->GetRope(i);
    EXPECT_TRUE(rope.IsVisible());
    ASSERT_NE(rope.object, nullptr);
    if (rope.object != nullptr) {
      EXPECT_EQ(rope.object->GetOrder(), EVehicleFunctionBKF::kRopeOrder);
    }
    HeliRopeQuad::Vertex vertices[4];
    ASSERT_TRUE(rope.GetVertices(vertices));
    for (const HeliRopeQuad::Vertex& vertex : vertices) {
      EXPECT_EQ(vertex.r, 10);
      EXPECT_EQ(vertex.g, 10);
      EXPECT_EQ(vertex.b, 10);
      EXPECT_EQ(vertex.a, 255);
    }
    // 3 wide; vertical from 40 above its anchor down to the hook.
    const eng::Vec3 a{vertices[0].x, vertices[0].y, vertices[0].z};
    const eng::Vec3 b{vertices[1].x, vertices[1].y, vertices[1].z};
    EXPECT_NEAR((b - a).Length(), 3.0f, 1e-3f);
    EXPECT_NEAR(crane->mRopeBottom[i].z, pose.position[EVehicleFunctionBKF::kHook].z, 1e-3f);
    EXPECT_NEAR(crane->mRopeTop[i].x, crane->mRopeBottom[i].x, 1e-4f);
  }
  // The two ropes hang 15 apart along the boom.
  const eng::Vec3 apart = crane->mRopeTop[1] - crane->mRopeTop[0];
  EXPECT_NEAR(std::hypot(apart.x, apart.y), 15.0f * std::cos(40.0f * eng::kDegToRad), 0.05f);
  // The hook is the rope's length below the hook of a raised rope.
  crane->LowerRope(300.0f);
  EXPECT_NEAR(crane->ComputePose().position[EVehicleFunctionBKF::kHook].z - 300.0f,
              pose.position[EVehicleFunctionBKF::kHook].z, 1e-3f);
}

TEST_F(Crane, AFoldedCraneIsQuietAndAMovingOneLoopsTheMotor) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EVehicle* vehicle = crane->GetOwner();
  EXPECT_TRUE(crane->IsFolded());
  for (int tick = 0; tick < 5; ++tick) crane->Update();
  EXPECT_TRUE(crane->IsFolded());
  EXPECT_TRUE(sounds.played.empty());
  // Raised, turned, extended and lowered, the idle crane folds back and its motor runs meanwhile.
  crane->Pitch(-30.0f);
  crane->Yaw(25.0f);
  crane->Extend(40.0f);
  crane->LowerRope(-30.0f);
  EXPECT_FALSE(crane->IsFolded());
  int ticks = 0;
  while (!crane->IsFolded() && ticks < 500) {
    crane->Update();
    ++ticks;
  }
  EXPECT_LT(ticks, 500);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.front(), std::string(EVehicleFunctionBKF::kMotorSound) + " loop");
  EXPECT_EQ(sounds.played.size(), 1u);
  // Folded, the next ticks stop the motor; the rest offsets are back.
  crane->Update();
  crane->Update();
  EXPECT_TRUE(sounds.audible.empty());
  EXPECT_FLOAT_EQ(crane->mOffset[1].x, kArm2At.x - kArmAt.x);
  EXPECT_EQ(crane->mExtension, 0.0f);
  EXPECT_EQ(crane->mPitch, 0.0f);
  EXPECT_EQ(crane->mRope, 0.0f);
  (void)vehicle;
}

// A crane driving somewhere counts as folded whatever its turntable's heading; standing, the
// heading must be within a degree of the vehicle's.
TEST_F(Crane, ADrivingCraneCountsAsFolded) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EVehicle* vehicle = crane->GetOwner();
  crane->Yaw(0.5f);
  EXPECT_TRUE(crane->IsFolded());
  crane->Yaw(29.5f);
  EXPECT_FALSE(crane->IsFolded());
  ASSERT_TRUE(vehicle->MoveToPoint(APM_REPLACE, {3000.0f, 0.0f, 0.0f, 1.0f}, false));
  ASSERT_TRUE(vehicle->IsCurrentAction("EActionFindPath"));
  EXPECT_TRUE(crane->IsFolded());
  // Not while the boom is up.
  crane->Pitch(-1.0f);
  EXPECT_FALSE(crane->IsFolded());
  vehicle->ClearActions();
}

TEST_F(Crane, RetractAndAimStepsEndWhereTheySay) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EObject* target = AddLoad({0.0f, 700.0f, 0.0f}, 200.0f, 200.0f, 150.0f);
  int ticks = 0;
  while (!crane->AimAt(target, false) && ticks < 2000) ++ticks;
  EXPECT_LT(ticks, 2000);
  EXPECT_FALSE(crane->mMoving);
  // Aimed: the turntable faces the target from where it stands and the tip is over it.
  const eng::Vec3 base = crane->ComputePose().position[EVehicleFunctionBKF::kBase];
  EXPECT_NEAR(eng::MatrixToEuler(crane->ComputePose().rotation[EVehicleFunctionBKF::kBase]).x,
              std::atan2(700.0f - base.y, 0.0f - base.x) * eng::kRadToDeg, 1.0f);
  const eng::Vec3 hook = crane->ComputePose().position[EVehicleFunctionBKF::kHook];
  EXPECT_NEAR(hook.y, 700.0f, 120.0f);
  // Without a box the aim is done at once.
  EObject* flat = AddLoad({300.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, false);
  flat->ClearBox();
  EXPECT_TRUE(crane->AimAt(flat, false));
  EXPECT_TRUE(crane->AimAt(nullptr, false));
  // Retract: the rope up, the telescope in below 40 % and the boom at -40 or above.
  crane->LowerRope(-100.0f);
  crane->Pitch(-crane->mPitch);
  crane->mExtension = 0.0f;
  crane->Extend(600.0f);
  ticks = 0;
  while (!crane->Retract() && ticks < 2000) ++ticks;
  EXPECT_LT(ticks, 2000);
  EXPECT_EQ(crane->mRope, 0.0f);
  EXPECT_LT(crane->mExtension, 0.4f * kMaxExtension);
  EXPECT_LE(crane->mPitch, -40.0f);
}

// =============================================================================================
// Crane: stored forms

TEST_F(Crane, TheArchiveRecordRoundTripsAndDropsThePlacement) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* writer = AddCrane(prototype.get());
  EVehicleFunctionBKF* reader = AddCrane(prototype.get());
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  if (writer == nullptr || reader == nullptr) {
    return;
  }
  writer->Pitch(-33.0f);
  writer->Yaw(71.0f);
  writer->Extend(123.0f);
  writer->LowerRope(-456.0f);
  writer->mSupportsOut = true;
  writer->mLoadPlacement = 3;
  writer->mLoadOffset = {1.0f, 2.0f, 3.0f, 1.0f};
  writer->mLoadTurn = 0.25f;
  BLNetArchive out;
  ASSERT_TRUE(writer->SerializeTo(out));
  out.WriteInt32(0x5A5A);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(reader->SerializeFrom(in));
  int32_t marker = 0;
  in.ReadInt32(marker);
  EXPECT_EQ(marker, 0x5A5A);
  EXPECT_EQ(reader->mPitch, -33.0f);
  EXPECT_EQ(reader->mYaw, 71.0f);
  EXPECT_EQ(reader->mExtension, 123.0f);
  EXPECT_EQ(reader->mRope, -456.0f);
  EXPECT_EQ(reader->mOffset[1].x, writer->mOffset[1].x);
  EXPECT_TRUE(reader->mSupportsOut);
  EXPECT_EQ(reader->mLoadPlacement, 0);  // read and dropped
  EXPECT_FLOAT_EQ(reader->mLoadOffset.z, 3.0f);
  EXPECT_FLOAT_EQ(reader->mLoadTurn, 0.25f);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(reader->mPartRestRot[EVehicleFunctionBKF::kArm].m[i],
                    writer->mPartRestRot[EVehicleFunctionBKF::kArm].m[i]);
  }
  EXPECT_EQ(reader->mLoadId, -1);
}

// A savegame may hold the load after the crane: the identifier waits for ResolveLinks, which
// forgets it only when it names nothing.
TEST_F(Crane, AStoredLoadIsResolvedAfterEveryActorExists) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* writer = AddCrane(prototype.get());
  EVehicleFunctionBKF* reader = AddCrane(prototype.get());
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  if (writer == nullptr || reader == nullptr) {
    return;
  }
  EObject* load = AddLoad({350.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
  writer->SetLoad(load);
  BLNetArchive out;
  ASSERT_TRUE(writer->SerializeTo(out));
  const int32_t id = load->GetId();
  writer->SetLoad(nullptr);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(reader->SerializeFrom(in));
  EXPECT_EQ(reader->mLoadId, id);
  reader->ResolveLinks();
  EXPECT_EQ(reader->GetLoad(), load);
  // Gone before the links are resolved: forgotten.
  reader->mLoadId = -1;
  BLNetArchive again(out.GetStream());
  ASSERT_TRUE(reader->SerializeFrom(again));
  scene->RemoveActor(load);
  reader->ResolveLinks();
  EXPECT_EQ(reader->mLoadId, -1);
}

// A stored motor handle names nothing after loading: above 0 it means "was moving" and the
// sound starts anew; a handle that happens to be audible in this run is never stopped.
TEST_F(Crane, AStoredMotorHandleOnlyTellsThatTheCraneWasMoving) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* writer = AddCrane(prototype.get());
  EVehicleFunctionBKF* reader = AddCrane(prototype.get());
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  if (writer == nullptr || reader == nullptr) {
    return;
  }
  struct Row {
    int32_t handle;
    bool moving;
  };
  for (const Row& row : {Row{0, false}, Row{101, true}, Row{-1, false}}) {
    SCOPED_TRACE(row.handle);
    sounds.played.clear();
    sounds.stopped.clear();
    // Some other sound of this run holds the same handle.
    sounds.audible = {101};
    writer->mMoving = false;
    writer->mMotorSound = row.handle;
    BLNetArchive out;
    ASSERT_TRUE(writer->SerializeTo(out));
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(reader->SerializeFrom(in));
    EXPECT_EQ(reader->mMotorSound, 0);
    EXPECT_EQ(reader->mMoving, row.moving);
    // Something to do, so the idle fold does not stop it at once.
    reader->Pitch(-10.0f);
    reader->Update();
    EXPECT_TRUE(std::find(sounds.stopped.begin(), sounds.stopped.end(), 101) == sounds.stopped.end());
    EXPECT_EQ(sounds.played.size(), row.moving ? 1u : 0u);
    reader->mMoving = false;
    reader->Update();
    reader->Pitch(-reader->mPitch);
  }
  writer->mMotorSound = 0;
}

TEST_F(Crane, ARecordWithValuesThatAreNotNumbersIsRefused) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* writer = AddCrane(prototype.get());
  EVehicleFunctionBKF* reader = AddCrane(prototype.get());
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  if (writer == nullptr || reader == nullptr) {
    return;
  }
  reader->Pitch(-12.0f);
  writer->mPitch = std::nanf("");
  BLNetArchive out;
  ASSERT_TRUE(writer->SerializeTo(out));
  BLNetArchive in(out.GetStream());
  EXPECT_FALSE(reader->SerializeFrom(in));
  EXPECT_EQ(reader->mPitch, -12.0f);
  // A truncated record fails too.
  BLNetArchive shortOut;
  shortOut.WriteMat3(eng::Mat3::Identity());
  BLNetArchive shortIn(shortOut.GetStream());
  EXPECT_FALSE(reader->SerializeFrom(shortIn));
  EXPECT_EQ(reader->mPitch, -12.0f);
  writer->mPitch = 0.0f;
}

TEST_F(Crane, TheDeltaComparesExactlyAndRatesANewLoadUrgent) {
  struct Row {
    const char* change;
    void (*apply)(EVehicleFunctionBKF&, EGenericObject*);
    int rating;
  };
  const Row rows[] = {
      {"nothing", [](EVehicleFunctionBKF&, EGenericObject*) {}, 0},
      {"pitch 0.001", [](EVehicleFunctionBKF& c, EGenericObject*) { c.Pitch(-0.001f); }, 1},
      {"yaw 0.001", [](EVehicleFunctionBKF& c, EGenericObject*) { c.Yaw(0.001f); }, 1},
      {"extension 0.001", [](EVehicleFunctionBKF& c, EGenericObject*) { c.Extend(0.001f); }, 1},
      {"rope 0.001", [](EVehicleFunctionBKF& c, EGenericObject*) { c.LowerRope(-0.001f); }, 1},
      {"new load", [](EVehicleFunctionBKF& c, EGenericObject* load) { c.SetLoad(load); }, 2},
      {"new load and moved boom",
       [](EVehicleFunctionBKF& c, EGenericObject* load) {
         c.Pitch(-5.0f);
         c.SetLoad(load);
       },
       2},
  };
  auto prototype = CranePrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    EVehicleFunctionBKF* crane = AddCrane(prototype.get());
    ASSERT_NE(crane, nullptr);
    if (crane == nullptr) {
      continue;
    }
    EObject* load = AddLoad({300.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
    EVehicle* vehicle = crane->GetOwner();
    scene->CreateNetShadow(vehicle);
    ASSERT_NE(vehicle->mNetShadow, nullptr);
    row.apply(*crane, load);
    BLNetArchive ask;
    EXPECT_EQ(crane->WriteDelta(ask, DM_ASK), row.rating);
    // Written once, nothing is left to send.
    BLNetArchive written;
    EXPECT_EQ(crane->WriteDelta(written, DM_WRITE), row.rating > 0 ? 1 : 0);
    BLNetArchive again;
    EXPECT_EQ(crane->WriteDelta(again, DM_ASK), 0);
    crane->SetLoad(nullptr);
    scene->DropNetShadow(vehicle);
    scene->RemoveActor(vehicle);
    scene->RemoveActor(load);
  }
}

// The delta's exact bits against a shadow copy: the load's flag and id, then a flag for each
// boom value with the value after a set one.
TEST_F(Crane, DeltaBitsInOrder) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane != nullptr) {
    EObject* load = AddLoad({300.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
    scene->CreateNetShadow(crane->GetOwner());
    crane->Pitch(-5.0f);
    crane->SetLoad(load);
    BLNetArchive delta;
    EXPECT_EQ(crane->WriteDelta(delta, DM_WRITE), 1);
    BLNetArchive expected;
    expected.WriteBool(true);
    expected.WriteInt32(crane->mLoadId);
    expected.WriteBool(true);
    expected.WriteFloat(crane->mPitch);
    for (int i = 0; i < 3; ++i) {
      expected.WriteBool(false);
    }
    EXPECT_EQ(vehicleworld::MessageBits(delta), vehicleworld::MessageBits(expected));
    crane->SetLoad(nullptr);
    scene->DropNetShadow(crane->GetOwner());
  }
}

TEST_F(Crane, TheClientFollowsTheHostsBoomAndLoad) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* host = AddCrane(prototype.get());
  EVehicleFunctionBKF* client = AddCrane(prototype.get(), {0.0f, 2000.0f, 0.0f});
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  if (host == nullptr || client == nullptr) {
    return;
  }
  EObject* load = AddLoad({300.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
  scene->CreateNetShadow(host->GetOwner());
  host->Pitch(-30.123f);
  host->Yaw(60.5f);
  host->Extend(10.25f);
  host->LowerRope(-77.75f);
  host->SetLoad(load);
  BLNetArchive delta;
  EXPECT_EQ(host->GetOwner()->WriteDelta(delta, DM_WRITE), 1);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(client->GetOwner()->ReadDelta(received));
  EXPECT_EQ(client->mLoadId, load->GetId());
  EXPECT_EQ(client->mReceivedPitch, -30.123f);
  vehicleSession.networkClient = true;
  client->OnOwnerUpdate();
  vehicleSession.networkClient = false;
  EXPECT_EQ(client->mPitch, -30.123f);
  EXPECT_EQ(client->mYaw, 60.5f);
  EXPECT_EQ(client->mExtension, 10.25f);
  EXPECT_EQ(client->mRope, -77.75f);
  // The host's own update keeps what its actions moved (it received nothing).
  host->GetOwner()->UpdateFrame(0.05f);
  EXPECT_EQ(host->mPitch, -30.123f);
  EXPECT_EQ(host->mYaw, 60.5f);
  EXPECT_EQ(host->mExtension, 10.25f);
  EXPECT_EQ(host->mRope, -77.75f);
  client->mLoadId = -1;
  host->SetLoad(nullptr);
  scene->DropNetShadow(host->GetOwner());
}

// =============================================================================================
// CraneLoad: attaching and releasing

TEST_F(CraneLoad, AttachingFlagsTheLoadAndReleasingRestoresIt) {
  struct Row {
    int32_t placement;  // before the lift
    int32_t after;      // after the drop
  };
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  for (const Row& row : {Row{0, 0}, Row{5, 5}, Row{3, 0}, Row{6, 0}}) {
    SCOPED_TRACE(row.placement);
    auto* load = AddLoad<CountingObject>({350.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
    load->mPlacement = row.placement;
    crane->LowerRope(-100.0f);
    crane->SetLoad(load);
    EXPECT_EQ(crane->GetLoad(), load);
    EXPECT_TRUE(load->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
    EXPECT_EQ(load->mPlacement, EGenericObject::kPlaceNone);
    EXPECT_EQ(load->GetAttachedTo(), crane->GetOwner());
    const eng::Vec3 hook = crane->ComputePose().position[EVehicleFunctionBKF::kHook];
    EXPECT_NEAR(crane->mLoadOffset.x, 350.0f - hook.x, 1e-3f);
    EXPECT_NEAR(load->mPosition.x, 350.0f, 1e-3f);
    // The load rides with the hook.
    crane->LowerRope(20.0f);
    crane->ApplyPose();
    EXPECT_NEAR(load->mPosition.z, 20.0f, 1e-3f);
    sounds.played.clear();
    crane->SetLoad(nullptr);
    EXPECT_EQ(crane->mLoadId, -1);
    EXPECT_FALSE(load->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
    EXPECT_EQ(load->mPlacement, row.after);
    EXPECT_EQ(load->physicsStarts, 1);
    EXPECT_EQ(load->GetAttachedTo(), nullptr);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], std::string(EVehicleFunctionBKF::kDropSound) + " once");
    crane->LowerRope(-crane->mRope);
  }
}

// A load that left the scene releases nothing and is forgotten, in the update and on release.
TEST_F(CraneLoad, AStaleLoadIdentifierIsCleared) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EObject* load = AddLoad({350.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
  crane->SetLoad(load);
  scene->RemoveActor(load);
  sounds.played.clear();
  crane->ApplyPose();
  EXPECT_EQ(crane->mLoadId, -1);
  EXPECT_TRUE(sounds.played.empty());
  crane->mLoadId = 123456;
  crane->SetLoad(nullptr);
  EXPECT_EQ(crane->mLoadId, -1);
  EXPECT_TRUE(sounds.played.empty());
}

TEST_F(CraneLoad, ALongLoadTurnsOverAHundredUpdates) {
  struct Row {
    const char* what;
    float x, y;
    float halfway;  // relative yaw after 50 updates
    float end;      // after 100
  };
  const Row rows[] = {
      {"600 x 200 across turns by 90 degrees", 600.0f, 200.0f, -45.0f, -90.0f},
      {"200 x 600 turns to the identity", 200.0f, 600.0f, -15.0f, 0.0f},
      {"200 x 200 does not turn", 200.0f, 200.0f, -30.0f, -30.0f},
  };
  auto prototype = CranePrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EVehicleFunctionBKF* crane = AddCrane(prototype.get());
    ASSERT_NE(crane, nullptr);
    if (crane == nullptr) {
      continue;
    }
    EObject* load = AddLoad({350.0f, 0.0f, 0.0f}, row.x, row.y, 50.0f, false);
    // The 200 x 600 load starts turned by -30 degrees; the others start aligned.
    if (row.x < row.y || row.x == row.y) load->mRotation = eng::EulerToMatrix({-30.0f, 0.0f, 0.0f});
    crane->SetLoad(load);
    // Attaching ran the first update: it decided the turn and made its first hundredth.
    for (int i = 1; i < 50; ++i) crane->ApplyPose();
    EXPECT_NEAR(RelativeYaw(*crane), row.halfway, 0.5f);
    for (int i = 50; i < 100; ++i) crane->ApplyPose();
    EXPECT_NEAR(RelativeYaw(*crane), row.end, 1e-2f);
    EXPECT_EQ(crane->mLoadTurn, 0.0f);
    // The load itself follows: turntable (unturned) times the relative rotation.
    EXPECT_NEAR(eng::MatrixToEuler(load->mRotation).x, row.end, 1e-2f);
    crane->SetLoad(nullptr);
    scene->RemoveActor(crane->GetOwner());
    scene->RemoveActor(load);
  }
}

// =============================================================================================
// CraneLoad: targets, reach and the stand search

TEST_F(CraneLoad, HookTargetsByMode) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  // A 50 high load beside a 120 high obstacle within its radius.
  EObject* load = AddLoad({600.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f);
  AddLoad({630.0f, 30.0f, 0.0f}, 20.0f, 20.0f, 120.0f);
  const float hookZ = crane->ComputePose().position[EVehicleFunctionBKF::kHook].z;
  struct Row {
    int mode;
    float z;
  };
  for (const Row& row : {Row{0, 50.0f + 50.0f + 100.0f}, Row{1, 50.0f}, Row{2, 125.0f}, Row{3, 120.0f + 50.0f + 75.0f},
                         Row{4, 120.0f + hookZ + 2.0f}, Row{7, 120.0f}}) {
    SCOPED_TRACE(row.mode);
    eng::Vec3 out;
    EXPECT_TRUE(crane->GetHookTarget(row.mode, load, out));
    EXPECT_FLOAT_EQ(out.x, 600.0f);
    EXPECT_NEAR(out.z, row.z, 1e-3f);
  }
  load->ClearBox();
  eng::Vec3 out;
  EXPECT_FALSE(crane->GetHookTarget(2, load, out));
}

TEST_F(CraneLoad, ReachLiesBetweenTheSteepArmAndTheFullBoom) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  const eng::Vec3 base = crane->ComputePose().position[EVehicleFunctionBKF::kBase];
  const float minReach = kL0 * 0.5f;
  const float maxReach = kL0 + kMaxExtension;
  struct Row {
    const char* what;
    float distance;
    float height;  // above the base
    bool reaches;
  };
  const Row rows[] = {
      {"inside the minimum", minReach - 1.0f, 0.0f, false},
      {"at the minimum", minReach + 0.01f, 0.0f, true},
      {"at the maximum", maxReach - 0.01f, 0.0f, true},
      {"beyond the maximum", maxReach + 1.0f, 0.0f, false},
      {"steeper than 60 degrees", 300.0f, 300.0f * 1.8f, false},
      {"60 degrees up is still reached", 300.0f, 300.0f * 1.7f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The crane considered at another place: the base moves with it.
    const eng::Vec3 q{5000.0f, 0.0f, 0.0f};
    const eng::Vec3 target = q + base + eng::Vec3{0.0f, row.distance, row.height};
    EXPECT_EQ(crane->ReachCheck(q, target), row.reaches);
  }
  EObject* boxless = AddLoad({600.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 10.0f, false);
  EXPECT_TRUE(crane->CanReach({}, boxless));
  boxless->ClearBox();
  EXPECT_FALSE(crane->CanReach({}, boxless));
}

TEST_F(CraneLoad, TheStandSearchAnswersTheSameQuestionFromItsCache) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EObject* car = AddLoad({3000.0f, 0.0f, 0.0f}, 400.0f, 180.0f, 150.0f);
  eng::Vec3 first{0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(crane->FindStandPosition(first, car));
  EXPECT_EQ(crane->GetStandSearchCount(), 1);
  const int queries = routeFinder.freeQueries;
  EXPECT_EQ(routeFinder.radii.back(), 50.0f);
  // The first fraction on the line towards the caller: 0.25 of the maximum extension plus L0.
  EXPECT_NEAR(first.x, 3000.0f - (0.25f * kMaxExtension + kL0), 1e-2f);
  EXPECT_NEAR(first.y, 0.0f, 1e-3f);
  EXPECT_TRUE(crane->CanReach(first, car));
  eng::Vec3 second{0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(crane->FindStandPosition(second, car));
  EXPECT_EQ(crane->GetStandSearchCount(), 1);
  EXPECT_EQ(routeFinder.freeQueries, queries);
  EXPECT_EQ(second.x, first.x);
  // Another question searches again.
  eng::Vec3 third{0.0f, 10.0f, 0.0f};
  ASSERT_TRUE(crane->FindStandPosition(third, car));
  EXPECT_EQ(crane->GetStandSearchCount(), 2);
}

// =============================================================================================
// CraneLoad: dropping

TEST_F(CraneLoad, ADropWhereTheLoadWouldTouchTheCraneIsRefused) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EObject* load = AddLoad({600.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f);
  EXPECT_FALSE(crane->CanDropAt({800.0f, 0.0f, 0.0f}));  // nothing carried
  crane->SetLoad(load);
  EXPECT_TRUE(crane->CanDropAt({800.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(crane->CanDropAt({50.0f, 0.0f, 0.0f}));
  // Another object there blocks too.
  AddLoad({800.0f, 400.0f, 0.0f}, 100.0f, 100.0f, 80.0f);
  EXPECT_FALSE(crane->CanDropAt({800.0f, 400.0f, 0.0f}));
  crane->SetLoad(nullptr);
}

// Over the crane itself the load is not lowered: the boom reaches out by 2 a step until it is
// within 1 of its maximum, then the step ends blocked.
TEST_F(CraneLoad, LoweringOntoTheCraneExtendsUntilBlocked) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  // The load hangs 2 above the crane's roof (100).
  EObject* load = AddLoad({50.0f, 0.0f, 102.0f}, 60.0f, 60.0f, 40.0f);
  crane->SetLoad(load);
  crane->mExtension = kMaxExtension - 9.0f;
  int steps = 0;
  float previous = crane->mExtension;
  while (!crane->LowerLoadStep() && steps < 50) {
    EXPECT_NEAR(crane->mExtension - previous, 2.0f, 1e-4f);
    EXPECT_NEAR(load->GetBoxMin().z, 102.0f, 1e-3f);
    previous = crane->mExtension;
    ++steps;
  }
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(crane->mStepBlocked);
  EXPECT_FALSE(crane->mMoving);
  EXPECT_GE(crane->mExtension, kMaxExtension - 1.0f);
  EXPECT_EQ(crane->GetLoad(), load);
  crane->SetLoad(nullptr);
}

TEST_F(CraneLoad, LoweringOverOpenGroundLandsAndReleasesTheLoad) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  auto* load = AddLoad<CountingObject>({700.0f, 0.0f, 30.0f}, 60.0f, 60.0f, 40.0f);
  crane->LowerRope(-100.0f);
  crane->SetLoad(load);
  int steps = 0;
  while (!crane->LowerLoadStep() && steps < 50) {
    crane->ApplyPose();
    ++steps;
  }
  // 29 to go in steps of 4.
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(crane->GetLoad(), nullptr);
  EXPECT_LE(load->GetBoxMin().z, 1.0f + 1e-3f);
  EXPECT_GE(load->physicsStarts, 1);
  EXPECT_FALSE(load->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
}

TEST_F(CraneLoad, RaisingStartsThePhysicsOfLooseObjectsItTouches) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  crane->LowerRope(-200.0f);
  EObject* load = AddLoad({700.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f);
  // A recoverable crate resting on the load, and a plain one.
  auto* loose = AddLoad<CountingObject>({700.0f, 0.0f, 51.0f}, 20.0f, 20.0f, 20.0f);
  loose->SetFlag(OF_RECOVERABLE);
  auto* fixed = AddLoad<CountingObject>({690.0f, 0.0f, 51.0f}, 20.0f, 20.0f, 20.0f);
  crane->SetLoad(load);
  EXPECT_FALSE(crane->RaiseLoadStep(200.0f));
  EXPECT_EQ(loose->physicsStarts, 1);
  EXPECT_EQ(fixed->physicsStarts, 0);
  EXPECT_EQ(crane->mRope, -196.0f);
  EXPECT_TRUE(crane->mMoving);
  // Done when the top has reached the height.
  EXPECT_TRUE(crane->RaiseLoadStep(load->GetBoxMax().z));
  crane->SetLoad(nullptr);
}

TEST_F(CraneLoad, CarryingALoadWithoutABoxLogsAndCountsAsDone) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EObject* load = AddLoad({700.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 50.0f, false);
  crane->SetLoad(load);
  load->ClearBox();
  eng::Vec3 point{0.0f, 700.0f, 0.0f};
  EXPECT_TRUE(crane->MoveLoadTo(point));
  const std::vector<std::string> lines = console.Lines();
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), EVehicleFunctionBKF::kNoBoxMessage) != lines.end());
  crane->mLoadId = -1;
}

// =============================================================================================
// CraneLoad: a whole lift in the order of the unit actions

TEST_F(CraneLoad, AWholeLiftPutsTheCarDownNearThePoint) {
  auto prototype = CranePrototype();
  EVehicleFunctionBKF* crane = AddCrane(prototype.get());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  EVehicle* vehicle = crane->GetOwner();
  EObject* car = AddLoad({0.0f, 700.0f, 0.0f}, 400.0f, 180.0f, 150.0f);
  const eng::Vec3 point{700.0f, 300.0f, 0.0f};
  const auto run = [&](const char* phase, auto step) {
    SCOPED_TRACE(phase);
    int ticks = 0;
    while (!step() && ticks < 3000) {
      crane->ApplyPose();
      ++ticks;
    }
    crane->ApplyPose();
    EXPECT_LT(ticks, 3000);
  };
  // 1. Aim, 2. the hook down to just above the car, 3. attach, 4. raise.
  run("aim", [&] { return crane->AimAt(car, false); });
  eng::Vec3 hookTarget;
  ASSERT_TRUE(crane->GetHookTarget(2, car, hookTarget));
  run("hook down", [&] { return crane->MoveHookToHeight(hookTarget.z); });
  crane->SetLoad(car);
  ASSERT_EQ(crane->GetLoad(), car);
  EXPECT_TRUE(car->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
  eng::Vec3 raiseTarget;
  ASSERT_TRUE(crane->GetHookTarget(3, car, raiseTarget));
  run("raise", [&] { return crane->RaiseLoadStep(raiseTarget.z); });
  // The rope came fully up: the car hangs clear of the ground.
  EXPECT_GT(car->GetBoxMin().z, 20.0f);
  EXPECT_EQ(crane->mRope, 0.0f);
  // 5. Carry to the point (at the height the hook was aimed at), 6. lower (which releases),
  // 7. fold.
  eng::Vec3 carryTo = point;
  carryTo.z = car->GetBoxMax().z - car->GetBoxMin().z + 100.0f;
  run("carry", [&] { return crane->MoveLoadTo(carryTo); });
  run("lower", [&] { return crane->LowerLoadStep(); });
  EXPECT_EQ(crane->GetLoad(), nullptr);
  EXPECT_FALSE(car->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
  run("fold", [&] { return crane->Fold(); });
  EXPECT_TRUE(crane->IsFolded());
  EXPECT_LE(std::hypot(car->mPosition.x - point.x, car->mPosition.y - point.y), 10.0f)
      << car->mPosition.x << ", " << car->mPosition.y;
  EXPECT_LE(car->GetBoxMin().z, 1.0f + 1e-3f);
  (void)vehicle;
}

}  // namespace
