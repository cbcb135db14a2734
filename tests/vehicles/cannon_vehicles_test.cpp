// The vehicle monitors: the cannon vehicles (TLF, FLB, LPF) with their fire search, aiming, arc
// raising and stored forms, and the police water cannon with its person search, jet, sound and
// stimulus.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/extinguish_actions.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person_role.h"
#include "game/scene/record_versions.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

eng::Vec3 AtHeading(float degrees, float distance, float z = 0.0f) {
  const float a = degrees * eng::kDegToRad;
  return {distance * std::cos(a), distance * std::sin(a), z};
}

float Heading(const EObject* part) { return part != nullptr ? eng::MatrixToEuler(part->mRotation).x : 1000.0f; }

// An object whose burning the test decides.
class TestObject : public EObject {
 public:
  explicit TestObject(bool burning) : EObject(uint8_t{0}), burning_(burning) {}
  bool IsBurning() const override { return burning_; }
  bool burning_;
};

// The jets' world: a steady clock, and every segment hits the blocker while there is one.
class JetWorld : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return 0.0f; }
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override {
    (void)to;
    if (blocker == nullptr) return false;
    hit.point = from;
    hit.object = blocker;
    hit.entityOwner = blocker;
    return true;
  }
  Actor* blocker = nullptr;
};

// Counts what the vehicles play and stop.
class CannonVehiclesSounds : public VehicleSounds {
 public:
  int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    played.emplace_back(url);
    looping = loop;
    return ++last;
  }
  void StopLocal(int handle) override { stopped.push_back(handle); }
  std::vector<std::u16string> played;
  std::vector<int> stopped;
  bool looping = false;
  int last = 0;
};

class MonitorWorld : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    SetVehicleJetEnvironment(&jets);
    SetVehicleSounds(&sounds);
    cannonPart = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/cannon.zqp");
  }
  void TearDown() override {
    for (EVehicle* vehicle : shadowed) vehicle->mNetShadow = nullptr;
    scene.reset();
    SetVehicleSounds(nullptr);
    SetVehicleJetEnvironment(nullptr);
    vehicleworld::World::TearDown();
  }

  // A vehicle prototype of the type, with a "Cannon" child 200 ahead of the centre unless not.
  Prototype* MonitorPrototype(int32_t type, bool withCannon = true) {
    prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(type)));
    VehiclePrototype* prototype = prototypes.back().get();
    if (withCannon) {
      auto* child = new PrototypeChild();
      child->mName = BLWString(u"Cannon");
      child->mPrototype = cannonPart.get();
      child->mPosition = {0.0f, 0.0f, 0.0f, 1.0f};
      prototype->mChildren.push_back(child);
    }
    return prototype;
  }
  EVehicle* AddMonitorVehicle(int32_t type, bool withCannon = true) {
    EVehicle* vehicle = AddVehicle(MonitorPrototype(type, withCannon));
    EVehicleFunction* module = vehicle->GetFunction();
    // Outside a running game the factory installs nothing: the game's install.
    if (module != nullptr && module->mAttachedObjects.empty()) module->OnInstall();
    return vehicle;
  }
  static EVehicleFunctionCannon* Cannon(EVehicle* vehicle) {
    return vehicle != nullptr ? dynamic_cast<EVehicleFunctionCannon*>(vehicle->GetFunction()) : nullptr;
  }
  static EVehicleFunctionWaW* Waw(EVehicle* vehicle) {
    return vehicle != nullptr ? dynamic_cast<EVehicleFunctionWaW*>(vehicle->GetFunction()) : nullptr;
  }
  // An empty scene for the next case.
  void FreshScene() {
    for (EVehicle* vehicle : shadowed) vehicle->mNetShadow = nullptr;
    shadowed.clear();
    // The old scene goes first: its end clears the scene and grid the game reaches.
    scene.reset();
    scene = std::make_unique<EScene>(false);
    scene->mGrid.SetRayCaster(&ground);
  }
  // A plain object in the scene with a small box at the point.
  TestObject* AddObject(const eng::Vec3& at, bool burning, float halfSize = 1.0f) {
    auto* object = static_cast<TestObject*>(scene->AddActor(new TestObject(burning), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z, 1.0f}, halfSize, halfSize, 0.0f);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{halfSize, halfSize, halfSize}, at + eng::Vec3{halfSize, halfSize, halfSize});
    scene->mGrid.AddObject(object);
    return object;
  }
  // A burning object whose fighting point (its approach point for the vehicle) lies at the
  // distance from the monitor, in the heading's direction.
  TestObject* AddFireAtFightingDistance(EVehicle* vehicle, EObject* monitor, float heading, float distance) {
    TestObject* object = AddObject(AtHeading(heading, distance), true);
    eng::Vec4 point;
    object->GetApproachPoint(point, vehicle, 0, nullptr);
    const eng::Vec3 from = monitor != nullptr ? monitor->mPosition : eng::Vec3{};
    const float measured = (eng::Vec3{point.x, point.y, point.z} - from).Length();
    scene->RemoveActor(object);
    return AddObject(AtHeading(heading, 2.0f * distance - measured), true);
  }
  // A person of the role at the point.
  EPerson* AddRolePerson(int32_t role, const eng::Vec3& at) {
    EPerson* person = AddPerson(nullptr, at);
    person->SetRole(role, true);
    return person;
  }
  // A shadow copy for the delta, of the same type as the vehicle.
  EVehicle* Shadow(EVehicle* vehicle) {
    shadows.push_back(std::make_unique<EVehicle>(vehicle->mPrototype));
    vehicle->mNetShadow = shadows.back().get();
    shadowed.push_back(vehicle);
    return shadows.back().get();
  }

  JetWorld jets;
  CannonVehiclesSounds sounds;
  std::unique_ptr<Prototype> cannonPart;
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
  std::vector<std::unique_ptr<EVehicle>> shadows;
  std::vector<EVehicle*> shadowed;
};

using CannonVehicles = MonitorWorld;
using WaterCannon = MonitorWorld;

// ---------------------------------------------------------------------------------------------
// Cannon vehicles

// Each type has its reach, power and jet shape, and makes the monitor from its "cannon" child.
TEST_F(CannonVehicles, EachTypeHasItsValuesAndAMonitor) {
  struct Case {
    int32_t type;
    float range;
    float power;
    const std::type_info& module;
  };
  const Case cases[] = {{VT_TLF, 1250.0f, 25.0f, typeid(EVehicleFunctionTLF)},
                        {VT_FLB, 3500.0f, 30.0f, typeid(EVehicleFunctionFLB)},
                        {VT_LPF, 1250.0f, 25.0f, typeid(EVehicleFunctionLPF)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EVehicleFunctionCannon* cannon = Cannon(AddMonitorVehicle(c.type));
    ASSERT_NE(cannon, nullptr);
    if (cannon != nullptr) {
      EXPECT_EQ(typeid(*cannon), c.module);
      EXPECT_EQ(cannon->mRange, c.range);
      EXPECT_EQ(cannon->mPower, c.power);
      ASSERT_NE(cannon->GetCannon(), nullptr);
      EXPECT_EQ(cannon->mAttachedObjects.size(), 1u);
      EXPECT_EQ(cannon->mArcAngle, 25.0f);
      EXPECT_TRUE(cannon->mAutoExtinguish);
    }
  }
}

// The idle search takes the nearest burning object within the type's reach, measured from the
// monitor to the object's fighting point (the objects lie diagonally, inside the searched square).
TEST_F(CannonVehicles, TheFireSearchReachesAsFarAsTheType) {
  struct Case {
    int32_t type;
    float range;
  };
  for (const Case& c : {Case{VT_FLB, 3500.0f}, Case{VT_TLF, 1250.0f}, Case{VT_LPF, 1250.0f}}) {
    SCOPED_TRACE(c.type);
    FreshScene();
    EVehicle* vehicle = AddMonitorVehicle(c.type);
    EVehicleFunctionCannon* cannon = Cannon(vehicle);
    ASSERT_NE(cannon, nullptr);
    if (cannon == nullptr) continue;
    cannon->PlaceCannon();
    AddFireAtFightingDistance(vehicle, cannon->GetCannon(), 45.0f, c.range + 10.0f);
    cannon->Update();
    EXPECT_EQ(cannon->GetTargetId(), -1) << "a fire beyond reach";
    TestObject* inside = AddFireAtFightingDistance(vehicle, cannon->GetCannon(), 135.0f, c.range - 10.0f);
    cannon->Update();
    EXPECT_EQ(cannon->GetTargetId(), inside->GetId());
    // The search queued the extinguishing with the cannon's own strength; a busy vehicle searches
    // no more, so the next search starts from an idle one.
    const auto* extinguish = dynamic_cast<const EActionExtinguish*>(vehicle->GetCurrentAction());
    ASSERT_NE(extinguish, nullptr);
    if (extinguish != nullptr) {
      EXPECT_EQ(extinguish->GetTargetId(), inside->GetId());
      EXPECT_EQ(extinguish->GetStrength(), cannon->mPower);
    }
    vehicle->ClearActions();
    TestObject* nearer = AddFireAtFightingDistance(vehicle, cannon->GetCannon(), -45.0f, c.range - 300.0f);
    cannon->SetTarget(nullptr, -1);
    cannon->Update();
    EXPECT_EQ(cannon->GetTargetId(), nearer->GetId());
  }
}

// Objects that are not candidates, and vehicles that do not search.
TEST_F(CannonVehicles, TheFireSearchSkipsWhatItMustNotFight) {
  class Refusing : public vehicleworld::Mission {
   public:
    bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
      (void)unit;
      asked = command;
      return target == nullptr || target->GetId() != refused;
    }
    std::string asked;
    int32_t refused = -1;
  } refusing;
  vehicleSession.mission = &refusing;
  struct Case {
    const char* what;
    void (*spoil)(TestObject& fire, EVehicle& vehicle, int32_t& refused);
  };
  const Case cases[] = {
      {"not burning", [](TestObject& fire, EVehicle&, int32_t&) { fire.burning_ = false; }},
      {"inside a house", [](TestObject& fire, EVehicle&, int32_t&) { fire.mOwnerHouseID = 3; }},
      {"flag 0x80000000", [](TestObject& fire, EVehicle&, int32_t&) { fire.SetFlag(0x80000000u); }},
      {"flag 0x40000000", [](TestObject& fire, EVehicle&, int32_t&) { fire.SetFlag(0x40000000u); }},
      {"refused by the mission", [](TestObject& fire, EVehicle&, int32_t& refused) { refused = fire.GetId(); }},
      {"vehicle smoking", [](TestObject&, EVehicle& vehicle, int32_t&) { vehicle.mSmoking = true; }},
      {"vehicle at 10 % energy", [](TestObject&, EVehicle& vehicle, int32_t&) { vehicle.mEnergy = 0.1f * vehicle.mMaxEnergy; }},
      {"vehicle a wreck", [](TestObject&, EVehicle& vehicle, int32_t&) { vehicle.mWreck = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScene();
    EVehicle* vehicle = AddMonitorVehicle(VT_TLF);
    EVehicleFunctionCannon* cannon = Cannon(vehicle);
    ASSERT_NE(cannon, nullptr);
    if (cannon == nullptr) continue;
    TestObject* fire = AddObject(AtHeading(45.0f, 500.0f), true);
    refusing.refused = -1;
    c.spoil(*fire, *vehicle, refusing.refused);
    cannon->Update();
    EXPECT_EQ(cannon->GetTargetId(), -1);
  }
  // The control: an unspoilt fire is taken, and the mission was asked about "Extinguish".
  FreshScene();
  EVehicleFunctionCannon* cannon = Cannon(AddMonitorVehicle(VT_TLF));
  ASSERT_NE(cannon, nullptr);
  TestObject* fire = AddObject(AtHeading(45.0f, 500.0f), true);
  refusing.refused = -1;
  if (cannon != nullptr) {
    cannon->Update();
    EXPECT_EQ(cannon->GetTargetId(), fire->GetId());
  }
  EXPECT_EQ(refusing.asked, "Extinguish");
  vehicleSession.mission = &vehicleMission;
}

// A 12-degree turn takes 5, 5 and 2 degrees and is aimed on the third step, in both modules; the
// cannon's jet flows only from then on.
TEST_F(CannonVehicles, ATwelveDegreeTurnTakesThreeStepsAndTheJetFlowsOnlyThen) {
  EVehicleFunctionCannon* cannon = Cannon(AddMonitorVehicle(VT_TLF));
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  cannon->SetCannonAngles(0.0f, -25.0f);
  TestObject* target = AddObject(AtHeading(12.0f, 1000.0f), false);
  cannon->SetTarget(target, target->GetId());
  const float headings[] = {5.0f, 10.0f, 12.0f};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    cannon->PlaceCannon();
    EXPECT_NEAR(Heading(cannon->GetCannon()), headings[step], 1e-3f);
    EXPECT_EQ(cannon->mAimed, step == 2);
    ASSERT_NE(cannon->GetWaterJet(), nullptr);
    if (cannon->GetWaterJet() != nullptr) {
      EXPECT_EQ(cannon->GetWaterJet()->IsActive(), step == 2);
    }
  }

  EVehicleFunctionWaW* waw = Waw(AddMonitorVehicle(VT_WAW));
  ASSERT_NE(waw, nullptr);
  if (waw == nullptr) return;
  waw->PlaceCannon();
  const eng::Vec3 aim = AtHeading(12.0f, 1000.0f);
  const bool aimed[] = {waw->AimStep(aim), false, false};
  const float first = Heading(waw->GetCannon());
  const bool second = waw->AimStep(aim);
  const float afterSecond = Heading(waw->GetCannon());
  const bool third = waw->AimStep(aim);
  EXPECT_NEAR(first, 5.0f, 1e-3f);
  EXPECT_NEAR(afterSecond, 10.0f, 1e-3f);
  EXPECT_NEAR(Heading(waw->GetCannon()), 12.0f, 1e-3f);
  EXPECT_FALSE(aimed[0]);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third);
}

// With the game's own jet environment a flowing monitor's jet makes a stream mesh on its first
// draw, which the water pass lists and shows: the TLF's monitor and the police water cannon alike.
TEST_F(CannonVehicles, TheGamesJetsMakeAStreamMeshToDraw) {
  SetVehicleJetEnvironment(nullptr);
  const size_t before = WaterJetStreamMesh::GetLiveMeshes().size();
  EVehicleFunctionCannon* cannon = Cannon(AddMonitorVehicle(VT_TLF));
  ASSERT_NE(cannon, nullptr);
  if (cannon != nullptr) {
    cannon->SetCannonAngles(0.0f, -25.0f);
    TestObject* target = AddObject(AtHeading(12.0f, 1000.0f), false);
    cannon->SetTarget(target, target->GetId());
    for (int step = 0; step < 3; ++step) {
      cannon->PlaceCannon();
    }
    WaterJetRenderer* jet = cannon->GetWaterJet();
    ASSERT_NE(jet, nullptr);
    if (jet != nullptr) {
      EXPECT_TRUE(jet->IsActive());
      jet->Update();
    }
    cannon->UpdateVisuals(0.05f);
  }
  EVehicle* police = AddMonitorVehicle(VT_WAW);
  EVehicleFunctionWaW* waw = Waw(police);
  ASSERT_NE(waw, nullptr);
  if (waw != nullptr) {
    AddRolePerson(PRT_CIVILIAN, AtHeading(12.0f, 500.0f));
    waw->SetActive(true);
    for (int tick = 0; tick < 3; ++tick) {
      waw->Update();
    }
    waw->UpdateVisuals(0.05f);
  }
  const std::vector<WaterJetStreamMesh*>& meshes = WaterJetStreamMesh::GetLiveMeshes();
  ASSERT_EQ(meshes.size(), before + 2);
  for (size_t i = before; i < meshes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(meshes[i]->GetPrimitiveCount(), 0);
    EXPECT_FALSE(meshes[i]->GetVertices().empty());
    EXPECT_EQ(meshes[i]->GetVisibleBitmask(), 0xFFFFFFFFu);
  }
}

// A jet that stays blocked by another object raises its arc by one per step up to 60 and then
// clears its no-target flag; a new target starts at 25 again, on a client too.
TEST_F(CannonVehicles, ABlockedJetRaisesItsArcAndANewTargetResetsIt) {
  EVehicle* vehicle = AddMonitorVehicle(VT_TLF);
  EVehicleFunctionCannon* cannon = Cannon(vehicle);
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  cannon->SetCannonAngles(0.0f, -25.0f);
  TestObject* target = AddObject(AtHeading(0.0f, 1000.0f), false);
  TestObject* wall = AddObject(AtHeading(0.0f, 300.0f), false);
  cannon->SetTarget(target, target->GetId());
  jets.blocker = wall;
  std::vector<float> arcs;
  for (int step = 0; step < 40; ++step) {
    cannon->PlaceCannon();
    arcs.push_back(cannon->mArcAngle);
    if (cannon->mArcAngle < 60.0f) {
      EXPECT_TRUE(cannon->IsJetNoTarget()) << step;
    }
  }
  WaterJetRenderer* jet = cannon->GetWaterJet();
  ASSERT_NE(jet, nullptr);
  if (jet == nullptr) return;
  for (size_t i = 0; i < 35; ++i) EXPECT_EQ(arcs[i], 26.0f + static_cast<float>(i)) << i;
  EXPECT_EQ(arcs.back(), 60.0f);
  EXPECT_FALSE(jet->IsNoTarget());
  EXPECT_TRUE(jet->IsActive());

  // A hit on the fire's owner itself does not raise the arc.
  TestObject* other = AddObject(AtHeading(0.0f, 900.0f), false);
  cannon->SetTarget(other, other->GetId());
  EXPECT_EQ(cannon->mArcAngle, 25.0f);
  EXPECT_FALSE(cannon->mAimed);
  jets.blocker = other;
  cannon->PlaceCannon();
  cannon->PlaceCannon();
  EXPECT_EQ(cannon->mArcAngle, 25.0f);

  // The client: the arc travels, and a new target in the delta resets it.
  cannon->SetTarget(target, target->GetId());
  cannon->mArcAngle = 48.0f;
  EVehicle* client = AddMonitorVehicle(VT_TLF);
  EVehicleFunctionCannon* received = Cannon(client);
  ASSERT_NE(received, nullptr);
  if (received == nullptr) return;
  BLNetArchive first;
  cannon->WriteDelta(first, DM_WRITE);
  BLNetArchive in(first.GetStream());
  ASSERT_TRUE(received->ReadDelta(in));
  vehicleSession.networkClient = true;
  received->OnOwnerUpdate();
  vehicleSession.networkClient = false;
  EXPECT_EQ(received->GetTargetId(), target->GetId());
  EXPECT_EQ(received->mArcAngle, 48.0f);
  // The host's own update keeps its arc (it received nothing).
  cannon->GetOwner()->UpdateFrame(0.05f);
  EXPECT_EQ(cannon->mArcAngle, 48.0f);
  cannon->SetTarget(wall, wall->GetId());
  BLNetArchive second;
  cannon->WriteDelta(second, DM_WRITE);
  BLNetArchive in2(second.GetStream());
  ASSERT_TRUE(received->ReadDelta(in2));
  vehicleSession.networkClient = true;
  received->OnOwnerUpdate();
  vehicleSession.networkClient = false;
  EXPECT_EQ(received->GetTargetId(), wall->GetId());
  EXPECT_EQ(received->mArcAngle, 25.0f);
  EXPECT_FALSE(received->mAimed);
}

// Without a target a driving vehicle keeps its monitor along its body; a standing one leaves
// the monitor where it was turned.
TEST_F(CannonVehicles, ADrivingVehicleWithoutTargetKeepsItsMonitorAligned) {
  EVehicle* vehicle = AddMonitorVehicle(VT_FLB);
  EVehicleFunctionCannon* cannon = Cannon(vehicle);
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  cannon->SetCannonAngles(70.0f, -25.0f);
  vehicle->mRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  cannon->PlaceCannon();
  EXPECT_NEAR(Heading(cannon->GetCannon()), 70.0f, 1e-3f) << "standing: the monitor keeps its turn";
  vehicle->mPathMoving = true;
  for (float heading : {30.0f, 55.0f, -120.0f}) {
    vehicle->mRotation = eng::EulerToMatrix({heading, 0.0f, 0.0f});
    cannon->PlaceCannon();
    EXPECT_NEAR(Heading(cannon->GetCannon()), heading, 1e-3f);
  }
  ASSERT_NE(cannon->GetWaterJet(), nullptr);
  if (cannon->GetWaterJet() != nullptr) {
    EXPECT_FALSE(cannon->GetWaterJet()->IsActive());
    EXPECT_TRUE(cannon->GetWaterJet()->IsNoTarget());
  }
}

// A prototype without "cannon" gets no part: aiming is done at once, the fire search finds
// nothing, and the ticks go on.
TEST_F(CannonVehicles, WithoutACannonChildNothingBreaks) {
  EVehicle* vehicle = AddMonitorVehicle(VT_TLF, false);
  EVehicleFunctionCannon* cannon = Cannon(vehicle);
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  EXPECT_EQ(cannon->GetCannon(), nullptr);
  EXPECT_TRUE(cannon->AimStep({100.0f, 100.0f, 0.0f}));
  AddObject(AtHeading(0.0f, 300.0f), true);
  EXPECT_TRUE(cannon->Update());
  EXPECT_EQ(cannon->GetTargetId(), -1);
  EXPECT_TRUE(cannon->UpdateOnClient());
}

// A target deleted meanwhile is dropped: the jet stops and the arc starts again.
TEST_F(CannonVehicles, ADeletedTargetIsDropped) {
  EVehicleFunctionCannon* cannon = Cannon(AddMonitorVehicle(VT_TLF));
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  cannon->SetCannonAngles(0.0f, -25.0f);
  TestObject* target = AddObject(AtHeading(0.0f, 800.0f), true);
  cannon->SetTarget(target, target->GetId());
  cannon->PlaceCannon();
  ASSERT_NE(cannon->GetWaterJet(), nullptr);
  if (cannon->GetWaterJet() == nullptr) return;
  EXPECT_TRUE(cannon->GetWaterJet()->IsActive());
  scene->RemoveActor(target);
  cannon->PlaceCannon();
  EXPECT_EQ(cannon->GetTargetId(), -1);
  EXPECT_EQ(cannon->mTargetOwnerId, -1);
  EXPECT_FALSE(cannon->GetWaterJet()->IsActive());
}

// The module's archive record at versions 277 and 278: the part's rotation only from 278 on.
TEST_F(CannonVehicles, ArchiveRecordsRoundTripAtVersions277And278) {
  EVehicleFunctionCannon* writer = Cannon(AddMonitorVehicle(VT_LPF));
  ASSERT_NE(writer, nullptr);
  if (writer == nullptr) return;
  TestObject* target = AddObject(AtHeading(0.0f, 800.0f), true);
  writer->SetTarget(target, 77);
  writer->mArcAngle = 44.0f;
  writer->mAimed = true;
  writer->mAutoExtinguish = false;
  writer->mIgnoreTag = 9;
  writer->SetCannonAngles(33.0f, -20.0f);
  for (int32_t version : {277, 278}) {
    SCOPED_TRACE(version);
    BLNetArchive out;
    out.SetVersion(version);
    ASSERT_TRUE(writer->SerializeTo(out));
    EVehicleFunctionCannon* reader = Cannon(AddMonitorVehicle(VT_LPF));
    ASSERT_NE(reader, nullptr);
    if (reader == nullptr) continue;
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    ASSERT_TRUE(reader->SerializeFrom(in));
    EXPECT_EQ(reader->GetTargetId(), target->GetId());
    EXPECT_EQ(reader->mTargetOwnerId, 77);
    EXPECT_EQ(reader->mArcAngle, 44.0f);
    EXPECT_FALSE(reader->mAutoExtinguish);
    EXPECT_EQ(reader->mIgnoreTag, 9);
    EXPECT_EQ(reader->mRange, 1250.0f);
    EXPECT_NEAR(Heading(reader->GetCannon()), version >= 278 ? 33.0f : 0.0f, 1e-3f);
    BLNetArchive again;
    again.SetVersion(version);
    ASSERT_TRUE(reader->SerializeTo(again));
    EXPECT_EQ(again.GetStream().GetBitLength(), out.GetStream().GetBitLength());
  }
  // A record cut short fails.
  BLNetArchive out;
  out.SetVersion(278);
  out.WriteFloat(1.0f);
  BLNetArchive in(out.GetStream());
  in.SetVersion(278);
  EXPECT_FALSE(writer->SerializeFrom(in));
}

// Outside a game no module installs its monitor: such a vehicle's record, written without the
// monitor's turn, reads back into another one outside a game (the reader makes no monitor that
// would read a turn the record does not hold).
TEST_F(CannonVehicles, ARecordWrittenOutsideAGameReadsBackOutsideAGame) {
  vehicleSession.exists = false;  // a map shown without a game
  for (const int32_t type : {VT_LPF, VT_FLB, VT_WAW}) {
    SCOPED_TRACE(type);
    EVehicle* writer = AddVehicle(MonitorPrototype(type, true));
    ASSERT_NE(writer->GetFunction(), nullptr);
    ASSERT_TRUE(writer->GetFunction()->mAttachedObjects.empty());
    BLNetArchive out;
    out.SetVersion(CannonMount::kPartRotationVersion);
    ASSERT_TRUE(writer->GetFunction()->SerializeTo(out));
    out.WriteInt32(4711);  // what the next record holds
    EVehicle* reader = AddVehicle(MonitorPrototype(type, true));
    BLNetArchive in(out.GetStream());
    in.SetVersion(CannonMount::kPartRotationVersion);
    ASSERT_TRUE(reader->GetFunction()->SerializeFrom(in));
    int32_t next = 0;
    in.ReadInt32(next);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(next, 4711);
  }
  vehicleSession.exists = true;
}

// A record crossing between a map shown without a game (no monitor part) and a game (with one),
// either way, at the current archive version: the reader takes exactly what the writer wrote,
// the next record reads whole, and a monitor's turn is kept only where both have a part.
TEST_F(CannonVehicles, ARecordReadsAlikeWrittenAndReadWithOrWithoutAGame) {
  struct Case {
    const char* what;
    bool writerInGame;
    bool readerInGame;
  };
  const Case cases[] = {{"written outside a game, read in one", false, true},
                        {"written in a game, read outside one", true, false},
                        {"written and read in a game", true, true}};
  const int32_t version = static_cast<int32_t>(RecordVersion::kSceneArchive);
  for (const int32_t type : {VT_LPF, VT_FLB, VT_WAW}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " type " + std::to_string(type));
      vehicleSession.exists = c.writerInGame;
      EVehicle* writer = c.writerInGame ? AddMonitorVehicle(type) : AddVehicle(MonitorPrototype(type, true));
      ASSERT_NE(writer->GetFunction(), nullptr);
      ASSERT_EQ(writer->GetFunction()->mAttachedObjects.empty(), !c.writerInGame);
      if (EVehicleFunctionCannon* cannon = Cannon(writer)) cannon->SetCannonAngles(33.0f, -20.0f);
      BLNetArchive out;
      out.SetVersion(version);
      ASSERT_TRUE(writer->GetFunction()->SerializeTo(out));
      out.WriteInt32(4711);  // what the next record holds

      vehicleSession.exists = c.readerInGame;
      EVehicle* reader = c.readerInGame ? AddMonitorVehicle(type) : AddVehicle(MonitorPrototype(type, true));
      BLNetArchive in(out.GetStream());
      in.SetVersion(version);
      ASSERT_TRUE(reader->GetFunction()->SerializeFrom(in));
      int32_t next = 0;
      in.ReadInt32(next);
      EXPECT_FALSE(in.HasFailed());
      EXPECT_EQ(next, 4711);
      if (EVehicleFunctionCannon* cannon = Cannon(reader); cannon != nullptr && c.readerInGame) {
        EXPECT_NEAR(Heading(cannon->GetCannon()), c.writerInGame ? 33.0f : 0.0f, 1e-3f);
      }
    }
  }
  vehicleSession.exists = true;
}

// The delta's rating: a target change or an arc moved by more than 1 is minor news.
TEST_F(CannonVehicles, DeltaRatings) {
  EVehicle* vehicle = AddMonitorVehicle(VT_TLF);
  EVehicleFunctionCannon* cannon = Cannon(vehicle);
  ASSERT_NE(cannon, nullptr);
  if (cannon == nullptr) return;
  TestObject* target = AddObject(AtHeading(0.0f, 800.0f), true);
  EVehicleFunctionCannon* sent = Cannon(Shadow(vehicle));
  ASSERT_NE(sent, nullptr);
  if (sent == nullptr) return;
  struct Case {
    const char* what;
    int32_t sentTarget;
    float sentArc;
    int rating;
  };
  const Case cases[] = {{"nothing changed", target->GetId(), 30.0f, 0},
                        {"arc moved by 1", target->GetId(), 31.0f, 0},
                        {"arc moved by 1.5", target->GetId(), 31.5f, 1},
                        {"another target", -1, 30.0f, 1}};
  cannon->SetTarget(target, target->GetId());
  cannon->mArcAngle = 30.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent->mTargetId = c.sentTarget;
    sent->mArcAngle = c.sentArc;
    BLNetArchive ask;
    EXPECT_EQ(cannon->WriteDelta(ask, DM_ASK), c.rating);
  }
  // Writing copies into the sent state: nothing to send afterwards.
  BLNetArchive write;
  cannon->WriteDelta(write, DM_WRITE);
  BLNetArchive ask;
  EXPECT_EQ(cannon->WriteDelta(ask, DM_ASK), 0);
}

// ---------------------------------------------------------------------------------------------
// Police water cannon

// A civilian 740 from the monitor is taken, one at 760 is not.
TEST_F(WaterCannon, TheSearchReaches750) {
  EVehicleFunctionWaW* waw = Waw(AddMonitorVehicle(VT_WAW));
  ASSERT_NE(waw, nullptr);
  if (waw == nullptr) return;
  AddRolePerson(PRT_CIVILIAN, AtHeading(30.0f, 760.0f));
  waw->PlaceCannon();
  waw->SearchTarget();
  EXPECT_EQ(waw->mTargetId, -1);
  EPerson* near = AddRolePerson(PRT_CIVILIAN, AtHeading(200.0f, 740.0f));
  waw->SearchTarget();
  EXPECT_EQ(waw->mTargetId, near->GetId());
}

// Who may be sprayed.
TEST_F(WaterCannon, TheExclusionTable) {
  struct Case {
    const char* what;
    int32_t role;
    void (*change)(EPerson& person);
    bool taken;
  };
  const Case cases[] = {
      {"civilian", PRT_CIVILIAN, [](EPerson&) {}, true},
      {"gangster", PRT_GANGSTER, [](EPerson&) {}, true},
      {"squad member", PRT_SQUAD, [](EPerson&) {}, false},
      {"animal", PRT_ANIMAL, [](EPerson&) {}, false},
      {"injured", PRT_CIVILIAN, [](EPerson& p) { p.mInjuryState = 1; }, false},
      {"led away", PRT_CIVILIAN, [](EPerson& p) { p.mLinked = true; }, false},
      {"inside a vehicle or house", PRT_CIVILIAN, [](EPerson& p) { p.mContainerID = 5; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScene();
    EVehicleFunctionWaW* waw = Waw(AddMonitorVehicle(VT_WAW));
    ASSERT_NE(waw, nullptr);
    if (waw == nullptr) continue;
    EPerson* person = AddRolePerson(c.role, AtHeading(0.0f, 300.0f));
    c.change(*person);
    waw->PlaceCannon();
    waw->SearchTarget();
    EXPECT_EQ(waw->mTargetId, c.taken ? person->GetId() : -1);
  }
}

// The jet's arc comes in three steps from the elevation.
TEST_F(WaterCannon, ElevationsGiveArcSteps) {
  struct Case {
    float elevation;
    float arc;
  };
  for (const Case& c : {Case{10.0f, 25.0f}, Case{24.9f, 25.0f}, Case{25.0f, 50.0f}, Case{30.0f, 50.0f},
                        Case{49.9f, 50.0f}, Case{50.0f, 75.0f}, Case{-40.0f, 25.0f}}) {
    EXPECT_EQ(EVehicleFunctionWaW::ArcForElevation(c.elevation), c.arc) << c.elevation;
  }
}

// Switched on: aims, then sprays with the looping sound and a stimulus each tick; switched
// off: jet and sound stop and the monitor turns back to the front.
TEST_F(WaterCannon, SprayingAndSwitchingOff) {
  EVehicle* vehicle = AddMonitorVehicle(VT_WAW);
  EVehicleFunctionWaW* waw = Waw(vehicle);
  ASSERT_NE(waw, nullptr);
  if (waw == nullptr) return;
  EPerson* person = AddRolePerson(PRT_CIVILIAN, AtHeading(12.0f, 500.0f));
  waw->SetActive(true);
  const std::string hit = "hit:" + std::to_string(person->GetId()) + ":" + std::to_string(vehicle->GetId()) + ":3";
  for (int tick = 0; tick < 4; ++tick) {
    SCOPED_TRACE(tick);
    waw->Update();
    EXPECT_EQ(waw->mTargetId, person->GetId());
    const bool spraying = tick >= 2;  // the monitor needs three steps of the 12 degrees
    ASSERT_NE(waw->GetWaterJet(), nullptr);
    if (waw->GetWaterJet() != nullptr) {
      EXPECT_EQ(waw->GetWaterJet()->IsActive(), spraying);
    }
    EXPECT_EQ(vehicleMission.CallsStartingWith(hit).size(), spraying ? static_cast<size_t>(tick - 1) : 0u);
  }
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0], std::u16string(EVehicleFunctionWaW::kWaterSound));
  EXPECT_TRUE(sounds.looping);
  EXPECT_EQ(waw->mSound, 1);

  waw->SetActive(false);
  waw->Update();
  WaterJetRenderer* jet = waw->GetWaterJet();
  ASSERT_NE(jet, nullptr);
  if (jet != nullptr) {
    EXPECT_FALSE(jet->IsActive());
  }
  EXPECT_EQ(waw->mSound, 0);
  EXPECT_EQ(sounds.stopped, std::vector<int>{1});
  EXPECT_EQ(waw->mTargetId, -1);
  // Back to the front (the truck looks along +x), 5 degrees a tick.
  for (int tick = 0; tick < 3; ++tick) waw->Update();
  EXPECT_NEAR(Heading(waw->GetCannon()), 0.0f, 1e-3f);

  // A move order (an action) or smoke ends the spraying as well.
  waw->SetActive(true);
  vehicle->mSmoking = true;
  waw->Update();
  EXPECT_FALSE(waw->IsActive());
}

// On a client the module shows the jet but sends no stimulus and starts no sound.
TEST_F(WaterCannon, AClientSendsNoStimulusAndPlaysNoSound) {
  EVehicle* vehicle = AddMonitorVehicle(VT_WAW);
  EVehicleFunctionWaW* waw = Waw(vehicle);
  ASSERT_NE(waw, nullptr);
  if (waw == nullptr) return;
  EPerson* person = AddRolePerson(PRT_CIVILIAN, AtHeading(0.0f, 400.0f));
  waw->SetActive(true);
  waw->mTargetId = person->GetId();
  vehicleSession.kind = 4;
  vehicleSession.multiplayer = true;
  for (int tick = 0; tick < 3; ++tick) waw->UpdateOnClient();
  ASSERT_NE(waw->GetWaterJet(), nullptr);
  if (waw->GetWaterJet() != nullptr) {
    EXPECT_TRUE(waw->GetWaterJet()->IsActive());
  }
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_TRUE(vehicleMission.CallsStartingWith("hit:").empty());
  vehicleSession.kind = 1;
  vehicleSession.multiplayer = false;
}

// The archive record at versions 277 and 278 restarts a stored sound; the delta rates 2.
TEST_F(WaterCannon, ArchiveRecordsAndDelta) {
  EVehicle* vehicle = AddMonitorVehicle(VT_WAW);
  EVehicleFunctionWaW* writer = Waw(vehicle);
  ASSERT_NE(writer, nullptr);
  if (writer == nullptr) return;
  EPerson* person = AddRolePerson(PRT_CIVILIAN, AtHeading(0.0f, 400.0f));
  writer->SetActive(true);
  writer->mTargetId = person->GetId();
  writer->mSound = 9;
  writer->AimStep(AtHeading(-40.0f, 100.0f));
  const float turned = Heading(writer->GetCannon());
  for (int32_t version : {277, 278}) {
    SCOPED_TRACE(version);
    BLNetArchive out;
    out.SetVersion(version);
    ASSERT_TRUE(writer->SerializeTo(out));
    EVehicleFunctionWaW* reader = Waw(AddMonitorVehicle(VT_WAW));
    ASSERT_NE(reader, nullptr);
    if (reader == nullptr) continue;
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    const size_t before = sounds.played.size();
    ASSERT_TRUE(reader->SerializeFrom(in));
    EXPECT_TRUE(reader->IsActive());
    EXPECT_EQ(reader->mTargetId, person->GetId());
    EXPECT_EQ(reader->GetTarget(), person);
    EXPECT_EQ(sounds.played.size(), before + 1) << "the water sound plays again";
    EXPECT_EQ(reader->mSound, sounds.last);
    EXPECT_NEAR(Heading(reader->GetCannon()), version >= 278 ? turned : 0.0f, 1e-3f);
  }
  writer->mSound = 0;

  EVehicleFunctionWaW* sent = Waw(Shadow(vehicle));
  ASSERT_NE(sent, nullptr);
  if (sent == nullptr) return;
  struct Case {
    const char* what;
    int32_t sentTarget;
    bool sentActive;
    int rating;
  };
  const Case cases[] = {{"nothing changed", person->GetId(), true, 0},
                        {"another target", -1, true, 2},
                        {"switched", person->GetId(), false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent->mTargetId = c.sentTarget;
    sent->SetActive(c.sentActive);
    BLNetArchive ask;
    EXPECT_EQ(writer->WriteDelta(ask, DM_ASK), c.rating);
  }
  // A client follows the delta.
  EVehicleFunctionWaW* client = Waw(AddMonitorVehicle(VT_WAW));
  ASSERT_NE(client, nullptr);
  if (client == nullptr) return;
  sent->mTargetId = 0;
  sent->SetActive(false);
  BLNetArchive write;
  EXPECT_EQ(writer->WriteDelta(write, DM_WRITE), 2);
  BLNetArchive in(write.GetStream());
  ASSERT_TRUE(client->ReadDelta(in));
  EXPECT_TRUE(client->IsActive());
  EXPECT_EQ(client->GetTarget(), person);
}

}  // namespace
