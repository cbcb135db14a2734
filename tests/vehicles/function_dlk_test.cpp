// The turntable ladder's module: its parts from the prototype's children (and a prototype that
// lacks one), the telescope steps, the delta thresholds and the client following the host, the
// basket kept level on a slope, the basket person dropped when hurt, the idle fire search with
// and without the mission's special water mode, and the archive's animation times by version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "net/netarchive.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/install_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_dlk.h"
#include "particles/waterjet.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// The rest positions of the children (vehicle space).
const eng::Vec4 kBaseAt{-100.0f, 0.0f, 150.0f, 1.0f};
const eng::Vec4 kSectionAt[4] = {
    {-80.0f, 0.0f, 170.0f, 1.0f}, {-70.0f, 0.0f, 175.0f, 1.0f}, {-60.0f, 0.0f, 180.0f, 1.0f}, {-50.0f, 0.0f, 185.0f, 1.0f}};
const eng::Vec4 kBasketAt{300.0f, 0.0f, 160.0f, 1.0f};
const eng::Vec4 kCannonAt{320.0f, 40.0f, 200.0f, 1.0f};

// A mission with the water hooks and the permission set by the test.
class WaterMission : public vehicleworld::Mission {
 public:
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
    asked.push_back(std::string(command) + ":" + std::to_string(unit != nullptr ? unit->GetId() : -1) + ":" +
                    std::to_string(target != nullptr ? target->GetId() : -1));
    return allowed;
  }
  float GetWaterRange() override { return range; }
  bool IsSpecialWaterMode() override { return special; }
  bool allowed = true;
  bool special = false;
  float range = 1250.0f;
  std::vector<std::string> asked;
};

// A route finder that finds the free place a fixed step away and remembers what it was asked.
class StepAsideRouteFinder : public SceneRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    radii.push_back(radius);
    margins.push_back(margin);
    point = point + step;
    return true;
  }
  eng::Vec3 step{60.0f, 0.0f, 0.0f};
  mutable std::vector<float> radii;
  mutable std::vector<float> margins;
};

class TurntableLadder : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    vehicleSession.mission = &waterMission;
    SetSceneRouteFinder(&routeFinder);
    partPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits{});
  }
  void TearDown() override {
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
  }

  // A ladder prototype with the named children (all seven by default).
  std::unique_ptr<VehiclePrototype> LadderPrototype(const std::vector<const char*>& names = {"basket", "L1", "l2", "l3",
                                                                                             "l4", "Base", "cannon"}) {
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_DLK));
    for (const char* name : names) {
      auto* child = new PrototypeChild();
      child->mName = BLString(name).ToWide();
      child->mPrototype = partPrototype.get();
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "basket") child->mPosition = kBasketAt;
      if (lower == "cannon") child->mPosition = kCannonAt;
      if (lower == "base") child->mPosition = kBaseAt;
      if (lower.size() == 2 && lower[0] == 'l') child->mPosition = kSectionAt[lower[1] - '1'];
      prototype->mChildren.push_back(child);
    }
    return prototype;
  }
  // A ladder vehicle with its module installed and section lengths of 100 (the parts made in
  // code have no models).
  EVehicleFunctionDLK* AddLadder(VehiclePrototype* prototype, const eng::Vec3& at = {}) {
    EVehicle* vehicle = AddVehicle(prototype, at);
    vehicle->SetFunctionType(VT_NONE);
    vehicle->SetFunctionType(VT_DLK);
    auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
    if (ladder != nullptr) {
      for (float& length : ladder->mSectionLength) length = 100.0f;
    }
    return ladder;
  }
  // A burning plain object at the position.
  EObject* AddBurning(const eng::Vec3& at) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z, 1.0f}, 50.0f, 50.0f, 0.0f);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{50.0f, 50.0f, 50.0f}, at + eng::Vec3{50.0f, 50.0f, 50.0f});
    scene->mGrid.AddObject(object);
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 50.0f, 100.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = object;
    fire->mActive = true;
    fire->mBurning = true;
    object->mFireObjects.push_back(fire);
    return object;
  }
  // The class names of the vehicle's queued actions.
  static std::vector<std::string> Queued(const EVehicle& vehicle) {
    std::vector<std::string> names;
    const EActionList& list = vehicle.GetActionList();
    for (int i = 0; i < list.GetCount(); ++i) {
      const EAction* action = list.GetAt(i);
      if (dynamic_cast<const EActionInstall*>(action) != nullptr) {
        names.emplace_back("install");
      } else if (dynamic_cast<const EActionTurnBase*>(action) != nullptr) {
        names.emplace_back("turn");
      } else if (dynamic_cast<const EActionCannonExtinguish*>(action) != nullptr) {
        names.emplace_back("cannon");
      } else {
        names.emplace_back("other");
      }
    }
    return names;
  }

  WaterMission waterMission;
  StepAsideRouteFinder routeFinder;
  std::unique_ptr<Prototype> partPrototype;
  std::unique_ptr<PersonPrototype> personPrototype;
};

// ---------------------------------------------------------------------------------------------
// Parts and rest values

TEST_F(TurntableLadder, TheSevenChildrenBecomePartsWithTheirRestOffsets) {
  auto prototype = LadderPrototype();
  EVehicle* vehicle = AddVehicle(prototype.get());
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  for (int i = 0; i < EVehicleFunctionDLK::kPartCount; ++i) {
    SCOPED_TRACE(EVehicleFunctionDLK::kPartNames[i]);
    EXPECT_NE(ladder->GetPart(i), nullptr);
  }
  EXPECT_EQ(ladder->mAttachedObjects.size(), 7u);
  ASSERT_NE(ladder->GetPart(EVehicleFunctionDLK::kBasket), nullptr);
  EXPECT_EQ(ladder->GetPart(EVehicleFunctionDLK::kBasket)->mTraceAccuracy, 2);
  // Offsets from the rest positions; the rest tip adds L1 (0 for parts without models here).
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[0].x, kSectionAt[0].x - kBaseAt.x);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[0].z, kSectionAt[0].z - kBaseAt.z);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[3].x, kSectionAt[3].x - kSectionAt[2].x);
  EXPECT_FLOAT_EQ(ladder->mBasketOffset.x, kBasketAt.x - kSectionAt[3].x - ladder->mSectionLength[0]);
  EXPECT_FLOAT_EQ(ladder->mCannonOffset.y, kCannonAt.y - kBasketAt.y);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[2].w, 1.0f);

  // At rest on a level vehicle at the origin the turntable stands at its rest position and l1 at
  // its own.
  ladder->PlaceLadderParts();
  EXPECT_NEAR(ladder->mPlacedPosition[EVehicleFunctionDLK::kBase].x, kBaseAt.x, 1e-3f);
  EXPECT_NEAR(ladder->mPlacedPosition[EVehicleFunctionDLK::kSection1].z, kSectionAt[0].z, 1e-3f);
  EXPECT_NEAR(ladder->mPlacedPosition[EVehicleFunctionDLK::kSection4].x, kSectionAt[3].x, 1e-3f);
  // GetMaxExtension is 0.8 (L1 + L2 + L3).
  ladder->mSectionLength[0] = 100.0f;
  ladder->mSectionLength[1] = 200.0f;
  ladder->mSectionLength[2] = 300.0f;
  ladder->mSectionLength[3] = 999.0f;
  EXPECT_FLOAT_EQ(ladder->GetMaxExtension(), 480.0f);
}

// A prototype without one of the seven children still places the others, tick after tick.
TEST_F(TurntableLadder, APrototypeWithoutAChildPlacesTheRestWithoutCrashing) {
  const std::vector<const char*> all = {"basket", "l1", "l2", "l3", "l4", "base", "cannon"};
  for (size_t missing = 0; missing < all.size(); ++missing) {
    SCOPED_TRACE(all[missing]);
    std::vector<const char*> names = all;
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(missing));
    auto prototype = LadderPrototype(names);
    EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      continue;
    }
    EXPECT_EQ(ladder->GetPart(static_cast<int>(missing)), nullptr);
    EXPECT_EQ(ladder->mAttachedObjects.size(), 6u);
    ladder->Pitch(-30.0f);
    ladder->Yaw(45.0f);
    ladder->Extend(2.0f);
    ladder->PlaceLadderParts();
    ladder->PlacePartsFromEntity({});
    Tick();
    for (int i = 0; i < EVehicleFunctionDLK::kPartCount; ++i) {
      const EObject* part = ladder->GetPart(i);
      if (part != nullptr) {
        EXPECT_NEAR(part->mPosition.x, ladder->mPlacedPosition[i].x, 1e-3f) << EVehicleFunctionDLK::kPartNames[i];
      }
    }
    scene->RemoveActor(ladder->GetOwner());
  }
}

// ---------------------------------------------------------------------------------------------
// Telescope

TEST_F(TurntableLadder, ExtendMovesOneSectionPerCallChosenByTheExtensionBefore) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  float x[4];
  const auto remember = [&] {
    for (int i = 0; i < 4; ++i) x[i] = ladder->mSectionOffset[i].x;
  };
  // Just below 0.8 L1: only section 2, by the full step.
  ladder->mExtension = 0.8f * 100.0f - 1.0f;
  remember();
  ladder->Extend(2.0f);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[1].x, x[1] + 2.0f);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[2].x, x[2]);
  EXPECT_FLOAT_EQ(ladder->mExtension, 81.0f);
  // The next call moves section 3.
  remember();
  ladder->Extend(2.0f);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[1].x, x[1]);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[2].x, x[2] + 2.0f);
  EXPECT_FLOAT_EQ(ladder->mExtension, 83.0f);
  // At the maximum nothing goes further out; a step back moves section 4.
  ladder->mExtension = ladder->GetMaxExtension();
  remember();
  ladder->Extend(2.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ladder->mSectionOffset[i].x, x[i]);
  EXPECT_FLOAT_EQ(ladder->mExtension, 240.0f);
  ladder->Extend(-2.0f);
  EXPECT_FLOAT_EQ(ladder->mSectionOffset[3].x, x[3] - 2.0f);
  EXPECT_FLOAT_EQ(ladder->mExtension, 238.0f);
}

TEST_F(TurntableLadder, PitchAndYawTurnTheirRotationsWithoutClamping) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  ladder->Yaw(90.0f);
  ladder->Yaw(300.0f);
  EXPECT_FLOAT_EQ(ladder->mYaw, 390.0f);
  // 390 degrees about the vertical: forward points 30 degrees to the left.
  const eng::Vec3 forward = ladder->mYawRot.Column(0);
  EXPECT_NEAR(forward.x, std::cos(30.0f * eng::kDegToRad), 1e-4f);
  EXPECT_NEAR(forward.y, std::sin(30.0f * eng::kDegToRad), 1e-4f);
  ladder->Pitch(-40.0f);
  EXPECT_FLOAT_EQ(ladder->mPitch, -40.0f);
  // A negative pitch raises the ladder: its forward axis points up.
  EXPECT_GT(ladder->mPitchRot.Column(0).z, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Network delta

TEST_F(TurntableLadder, DeltaThresholdsOfTheLiveValues) {
  struct Row {
    const char* change;
    void (*apply)(EVehicleFunctionDLK&);
    int rating;
  };
  const Row rows[] = {
      {"nothing", [](EVehicleFunctionDLK&) {}, 0},
      {"pitch 0.9", [](EVehicleFunctionDLK& l) { l.Pitch(-0.9f); }, 0},
      {"pitch 1.1", [](EVehicleFunctionDLK& l) { l.Pitch(-1.1f); }, 1},
      {"yaw 0.9", [](EVehicleFunctionDLK& l) { l.Yaw(0.9f); }, 0},
      {"yaw 1.1", [](EVehicleFunctionDLK& l) { l.Yaw(1.1f); }, 1},
      {"extension 0.05", [](EVehicleFunctionDLK& l) { l.Extend(0.05f); }, 0},
      {"extension 0.15", [](EVehicleFunctionDLK& l) { l.Extend(0.15f); }, 1},
      {"installed", [](EVehicleFunctionDLK& l) { l.SetInstalled(true); }, 2},
      {"moving", [](EVehicleFunctionDLK& l) { l.mMoving = true; }, 2},
  };
  auto prototype = LadderPrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      continue;
    }
    EVehicle* vehicle = ladder->GetOwner();
    scene->CreateNetShadow(vehicle);
    ASSERT_NE(vehicle->mNetShadow, nullptr);
    row.apply(*ladder);
    BLNetArchive ask;
    EXPECT_EQ(ladder->WriteDelta(ask, DM_ASK), row.rating);
    scene->DropNetShadow(vehicle);
    scene->RemoveActor(vehicle);
  }
}

// The delta's exact bits against a shadow copy: three state flags, three values over their
// thresholds and two references, each a flag with the value after a set one.
TEST_F(TurntableLadder, DeltaBitsInOrder) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder != nullptr) {
    scene->CreateNetShadow(ladder->GetOwner());
    ladder->mMoving = true;
    ladder->Yaw(1.5f);
    BLNetArchive delta;
    EXPECT_EQ(ladder->WriteDelta(delta, DM_WRITE), 1);
    BLNetArchive expected;
    expected.WriteBool(false);
    expected.WriteBool(false);
    expected.WriteBool(true);
    expected.WriteBool(true);
    expected.WriteBool(false);
    expected.WriteBool(true);
    expected.WriteFloat(ladder->mYaw);
    for (int i = 0; i < 3; ++i) {
      expected.WriteBool(false);
    }
    EXPECT_EQ(vehicleworld::MessageBits(delta), vehicleworld::MessageBits(expected));
    scene->DropNetShadow(ladder->GetOwner());
  }
}

// Two deltas: the client first aims at the received values, then reaches them through its own
// steps; the host's copy holds what was sent, so a change of 0.9 afterwards stays at home.
TEST_F(TurntableLadder, ClientFollowsTheHostsLadder) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* host = AddLadder(prototype.get());
  EVehicleFunctionDLK* client = AddLadder(prototype.get());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  if (host == nullptr || client == nullptr) {
    return;
  }
  EPerson* person = AddPerson(personPrototype.get(), {500.0f, 0.0f, 0.0f});
  scene->CreateNetShadow(host->GetOwner());
  host->SetInstalled(true);
  host->mRaised = true;
  host->Pitch(-30.0f);
  host->Yaw(60.0f);
  host->Extend(10.0f);
  host->SetBasketPerson(person);
  BLNetArchive delta;
  EXPECT_EQ(host->GetOwner()->WriteDelta(delta, DM_WRITE), 1);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(client->GetOwner()->ReadDelta(received));
  EXPECT_TRUE(client->mInstalled);
  EXPECT_TRUE(client->mRaised);
  EXPECT_EQ(client->GetBasketPerson(), person);
  EXPECT_FLOAT_EQ(client->mReceivedPitch, -30.0f);
  // The live values follow in the owner's update.
  vehicleSession.networkClient = true;
  client->OnOwnerUpdate();
  vehicleSession.networkClient = false;
  EXPECT_FLOAT_EQ(client->mPitch, -30.0f);
  EXPECT_FLOAT_EQ(client->mYaw, 60.0f);
  EXPECT_FLOAT_EQ(client->mExtension, 10.0f);
  EXPECT_NEAR(client->mSectionOffset[1].x, host->mSectionOffset[1].x, 1e-4f);
  // Nothing left to send; a pitch change of 0.9 is not worth a delta.
  host->Pitch(-0.9f);
  BLNetArchive ask;
  EXPECT_EQ(host->WriteDelta(ask, DM_ASK), 0);
  // The host's own update keeps what its actions moved (it received nothing).
  host->Extend(4.0f);
  host->GetOwner()->UpdateFrame(0.05f);
  EXPECT_FLOAT_EQ(host->mPitch, -30.9f);
  EXPECT_FLOAT_EQ(host->mYaw, 60.0f);
  EXPECT_FLOAT_EQ(host->mExtension, 14.0f);
  scene->DropNetShadow(host->GetOwner());
}

// A client that read a raised ladder from its archive keeps it raised when a delta without
// pitch news arrives (its smoothing starts from the values read, not from 0).
TEST_F(TurntableLadder, AClientReadFromAnArchiveKeepsItsValues) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* host = AddLadder(prototype.get());
  EVehicleFunctionDLK* client = AddLadder(prototype.get());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  if (host == nullptr || client == nullptr) {
    return;
  }
  host->Pitch(-25.0f);
  host->Yaw(30.0f);
  BLNetArchive out;
  out.SetVersion(291);
  ASSERT_TRUE(host->SerializeTo(out));
  BLNetArchive in(out.GetStream());
  in.SetVersion(291);
  ASSERT_TRUE(client->SerializeFrom(in));
  // The host sends only its flags: nothing of the three values changed.
  scene->CreateNetShadow(host->GetOwner());
  host->mMoving = true;
  BLNetArchive delta;
  host->WriteDelta(delta, DM_WRITE);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(client->ReadDelta(received));
  vehicleSession.networkClient = true;
  client->OnOwnerUpdate();
  vehicleSession.networkClient = false;
  EXPECT_TRUE(client->mMoving);
  EXPECT_FLOAT_EQ(client->mPitch, -25.0f);
  EXPECT_FLOAT_EQ(client->mYaw, 30.0f);
  scene->DropNetShadow(host->GetOwner());
}

// ---------------------------------------------------------------------------------------------
// Basket

TEST_F(TurntableLadder, InstalledAndRaisedTheBasketStaysLevelOnASlope) {
  struct Row {
    const char* state;
    bool installed;
    bool raised;
    bool moving;
    bool level;
  };
  const Row rows[] = {
      {"installed and raised", true, true, false, true},
      {"installed and moving", true, false, true, true},
      {"installed, at rest", true, false, false, false},
      {"not installed", false, true, false, false},
  };
  auto prototype = LadderPrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      continue;
    }
    // Heading 30 degrees, standing across a slope of 12 degrees.
    ladder->GetOwner()->mRotation = eng::EulerToMatrix({30.0f, 0.0f, 12.0f});
    ladder->mInstalled = row.installed;
    ladder->mRaised = row.raised;
    ladder->mMoving = row.moving;
    ladder->Pitch(-45.0f);
    ladder->PlaceLadderParts();
    const eng::Mat3& basket = ladder->mPlacedRotation[EVehicleFunctionDLK::kBasket];
    const eng::Vec3 up = basket.Column(2);
    if (row.level) {
      EXPECT_NEAR(up.z, 1.0f, 1e-4f);
    } else {
      EXPECT_LT(up.z, std::cos(10.0f * eng::kDegToRad));
    }
    // The heading is the vehicle's either way.
    const eng::Vec3 forward = basket.Column(0);
    EXPECT_NEAR(std::atan2(forward.y, forward.x) * eng::kRadToDeg, 30.0f, 0.5f);
    scene->RemoveActor(ladder->GetOwner());
  }
}

TEST_F(TurntableLadder, TheBasketPersonStandsInTheBasket) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EPerson* person = AddPerson(personPrototype.get(), {500.0f, 500.0f, 0.0f});
  ladder->SetBasketPerson(person);
  ladder->PlaceLadderParts();
  const eng::Vec3 basket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];
  EXPECT_NEAR(person->mPosition.x, basket.x + EVehicleFunctionDLK::kPersonForward, 1e-3f);
  EXPECT_NEAR(person->mPosition.y, basket.y, 1e-3f);
  EXPECT_NEAR(person->mPosition.z, basket.z - EVehicleFunctionDLK::kPersonDrop, 1e-3f);
  // Working the monitor the person steps aside by the monitor's offset.
  ladder->mCannonInUse = true;
  ladder->PlaceLadderParts();
  EXPECT_NEAR(person->mPosition.y, basket.y + ladder->mCannonOffset.y, 1e-3f);
}

// Approach kind 19 is where a person steps into the basket: 50 in front of the basket's rest
// position and 150 below it, turned with the vehicle. It stays there while the basket is up at a
// house, since the basket comes down to its rest before anyone steps in; a ladder without a
// basket answers with the object's general point.
TEST_F(TurntableLadder, ApproachKind19IsInFrontOfTheBasketAtRest) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get(), {1000.0f, 500.0f, 0.0f});
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EVehicle* vehicle = ladder->GetOwner();
  vehicle->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  EPerson* person = AddPerson(personPrototype.get(), {1600.0f, 1400.0f, 0.0f});
  const eng::Vec3 expected =
      vehicle->mPosition + vehicle->mRotation * eng::Vec3{kBasketAt.x + 50.0f, kBasketAt.y, kBasketAt.z - 150.0f};
  // Turned with the vehicle: in front of the basket is +y here.
  EXPECT_NEAR(expected.x, 1000.0f, 1e-2f);
  EXPECT_NEAR(expected.y, 500.0f + kBasketAt.x + 50.0f, 1e-2f);

  struct Row {
    const char* state;
    bool raised;
    const Actor* from;
  };
  const Row rows[] = {
      {"at rest, for a person", false, person},
      {"at rest, for nobody", false, nullptr},
      {"raised at a house", true, person},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    if (row.raised) {
      ladder->mInstalled = true;
      ladder->Pitch(-40.0f);
      ladder->Yaw(60.0f);
      for (int i = 0; i < 100; ++i) ladder->Extend(2.0f);
      ladder->mRaised = true;
    }
    ladder->PlaceLadderParts();
    eng::Vec4 point;
    vehicle->GetApproachPoint(point, row.from, 19, nullptr);
    EXPECT_NEAR(point.x, expected.x, 1e-2f);
    EXPECT_NEAR(point.y, expected.y, 1e-2f);
    EXPECT_NEAR(point.z, expected.z, 1e-2f);
    if (!row.raised) {
      // Within the reach from which a person steps into the basket.
      const eng::Vec3 basket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];
      EXPECT_LT(std::hypot(point.x - basket.x, point.y - basket.y), 200.0f);
    }
  }

  // Without a basket part the kind has no point of its own.
  auto bare = LadderPrototype({"l1", "l2", "l3", "l4", "base", "cannon"});
  EVehicleFunctionDLK* basketless = AddLadder(bare.get(), {-1000.0f, 0.0f, 0.0f});
  ASSERT_NE(basketless, nullptr);
  if (basketless == nullptr) {
    return;
  }
  eng::Vec4 point, general;
  basketless->GetOwner()->GetApproachPoint(point, person, 19, nullptr);
  basketless->GetOwner()->EGenericObject::GetApproachPoint(general, person, 19, nullptr);
  EXPECT_NEAR(point.x, general.x, 1e-3f);
  EXPECT_NEAR(point.y, general.y, 1e-3f);
}

// The shipped ladder's box reaches past the point in front of the basket: a walk there would end
// wherever the route finder frees the walker, too far from the basket to step in. The point is
// then beside the vehicle, level with the basket, outside the box and within the step-in reach.
TEST_F(TurntableLadder, ApproachKind19OverTheVehiclesBoxIsBesideIt) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get(), {1000.0f, 500.0f, 0.0f});
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EVehicle* vehicle = ladder->GetOwner();
  vehicle->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  EPerson* person = AddPerson(personPrototype.get(), {1600.0f, 1400.0f, 0.0f});
  struct Row {
    const char* box;
    float halfWidth;
  };
  const Row rows[] = {{"a narrow vehicle", 60.0f}, {"a wide model box", 400.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.box);
    vehicle->SetBox(vehicle->mPosition - eng::Vec3{450.0f, row.halfWidth, 0.0f},
                    vehicle->mPosition + eng::Vec3{450.0f, row.halfWidth, 300.0f});
    ladder->PlaceLadderParts();
    eng::Vec4 point;
    vehicle->GetApproachPoint(point, person, 19, nullptr);
    const eng::Vec3 local = vehicle->mRotation.Transposed() * (eng::Vec3{point.x, point.y, point.z} - vehicle->mPosition);
    EXPECT_NEAR(local.x, kBasketAt.x, 1e-2f);
    if (row.halfWidth < 100.0f) {
      EXPECT_LT(local.y, -row.halfWidth - person->GetRadius2D()) << "clear of the box";
    }
    const eng::Vec3 basket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];
    EXPECT_LT(std::hypot(point.x - basket.x, point.y - basket.y), 200.0f) << "within the step-in reach";
  }
}

TEST_F(TurntableLadder, AnInjuredBasketPersonIsSetDownAndInjuredByEnergy) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EPerson* person = AddPerson(personPrototype.get(), {0.0f, 0.0f, 0.0f});
  EPerson* companion = AddPerson(personPrototype.get(), {900.0f, 0.0f, 0.0f});
  person->mCompanionID = companion->GetId();
  ladder->SetBasketPerson(person);
  ladder->mCannonInUse = true;
  ladder->PlaceLadderParts();
  const eng::Vec3 stood = person->mPosition;
  ASSERT_EQ(ladder->GetBasketPerson(), person);

  person->mInjuryState = 1;
  ladder->PlaceLadderParts();
  EXPECT_EQ(ladder->GetBasketPerson(), nullptr);
  EXPECT_FALSE(ladder->mCannonInUse);
  // Set down at a free place the route finder gave within 100 (clearance 0.5) of where it stood.
  ASSERT_FALSE(routeFinder.radii.empty());
  EXPECT_FLOAT_EQ(routeFinder.radii.front(), 100.0f);
  EXPECT_FLOAT_EQ(routeFinder.margins.front(), 0.5f);
  EXPECT_NEAR(person->mPosition.x, stood.x + 60.0f, 1e-3f);
  EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceCustom);
  EXPECT_EQ(person->GetVehicleId(), -1);
  // The companion fell too: unlinked and injured by cause 3.
  EXPECT_EQ(person->mCompanionID, -1);
  EXPECT_EQ(companion->GetInjuryState(), 1);
  EXPECT_EQ(companion->mInjuryReason, 3);
  EXPECT_NEAR(companion->mPosition.x, 960.0f, 1e-3f);
  const std::string damaged = "damaged:" + std::to_string(companion->GetId()) + ":3";
  EXPECT_NE(std::find(waterMission.calls.begin(), waterMission.calls.end(), damaged), waterMission.calls.end());
}

TEST_F(TurntableLadder, OnAClientNothingIsDropped) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EPerson* person = AddPerson(personPrototype.get(), {0.0f, 0.0f, 0.0f});
  ladder->SetBasketPerson(person);
  person->mInjuryState = 1;
  vehicleSession.kind = 6;
  vehicleSession.multiplayer = true;
  ladder->PlaceLadderParts();
  EXPECT_EQ(ladder->GetBasketPerson(), person);
  EXPECT_TRUE(routeFinder.radii.empty());
}

TEST_F(TurntableLadder, AReferenceToAPersonWhoLeftTheSceneIsNone) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EPerson* person = AddPerson(personPrototype.get(), {0.0f, 0.0f, 0.0f});
  ladder->SetBasketPerson(person);
  ladder->SetJetTarget(person);
  scene->RemoveActor(person);
  EXPECT_EQ(ladder->GetBasketPerson(), nullptr);
  EXPECT_EQ(ladder->GetJetTarget(), nullptr);
  ladder->PlaceLadderParts();
  ladder->OnWrecked();
}

// ---------------------------------------------------------------------------------------------
// Fire search

TEST_F(TurntableLadder, FireSearchQueuesByTheSpecialWaterMode) {
  struct Row {
    const char* setting;
    bool noMission;
    bool special;
    bool installed;
    bool allowed;
    float energyShare;
    float range;
    std::vector<std::string> queued;
  };
  const Row rows[] = {
      {"default mission", false, false, false, true, 1.0f, 1250.0f, {"cannon"}},
      {"no mission", true, false, false, true, 1.0f, 1250.0f, {"cannon"}},
      {"special water mode", false, true, false, true, 1.0f, 1250.0f, {"install", "turn", "cannon"}},
      {"special, installed", false, true, true, true, 1.0f, 1250.0f, {"turn", "cannon"}},
      {"special, out of water range", false, true, false, true, 1.0f, 50.0f, {}},
      {"not allowed", false, false, false, false, 1.0f, 1250.0f, {}},
      {"energy at 10 %", false, false, false, true, 0.1f, 1250.0f, {}},
      {"energy at 11 %", false, false, false, true, 0.11f, 1250.0f, {"cannon"}},
  };
  auto prototype = LadderPrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
    ASSERT_NE(ladder, nullptr);
    if (ladder == nullptr) {
      continue;
    }
    EVehicle* vehicle = ladder->GetOwner();
    EObject* far = AddBurning({400.0f, -600.0f, 0.0f});
    EObject* near = AddBurning({400.0f, 200.0f, 0.0f});
    vehicleSession.mission = row.noMission ? nullptr : &waterMission;
    waterMission.special = row.special;
    waterMission.allowed = row.allowed;
    waterMission.range = row.range;
    ladder->mInstalled = row.installed;
    vehicle->mEnergy = row.energyShare * vehicle->mMaxEnergy;
    ladder->PlaceLadderParts();
    ladder->SearchFire();
    EXPECT_EQ(Queued(*vehicle), row.queued);
    // The cannon action aims at the nearer fire with 25 and 0.
    if (!row.queued.empty()) {
      const auto* cannon =
          dynamic_cast<const EActionCannonExtinguish*>(vehicle->GetActionList().GetAt(vehicle->GetActionCount() - 1));
      ASSERT_NE(cannon, nullptr);
      if (cannon != nullptr) {
        EXPECT_EQ(cannon->GetTargetId(), near->GetId());
        EXPECT_FLOAT_EQ(cannon->GetStrength(), 25.0f);
        EXPECT_FALSE(cannon->IsCooling());
      }
    }
    vehicle->ClearActions();
    scene->RemoveActor(far);
    scene->RemoveActor(near);
    scene->RemoveActor(vehicle);
  }
}

// The vehicle's tick runs the search only while the ladder is idle, not installed and serves
// nothing.
TEST_F(TurntableLadder, TheTickSearchesOnlyWhileIdle) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  AddBurning({300.0f, 0.0f, 0.0f});
  ladder->mInstalled = true;
  ladder->Update();
  EXPECT_EQ(ladder->GetOwner()->GetActionCount(), 0);
  ladder->mInstalled = false;
  ladder->mAutoExtinguish = false;
  ladder->Update();
  EXPECT_EQ(ladder->GetOwner()->GetActionCount(), 0);
  ladder->mAutoExtinguish = true;
  ladder->Update();
  EXPECT_EQ(Queued(*ladder->GetOwner()), std::vector<std::string>{"cannon"});
}

// Without a mission the monitor aims flat; with the special water mode it aims in height too,
// and the jet's arc decides its elevation.
TEST_F(TurntableLadder, TheMonitorAimsAtTheJetTarget) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  vehicleSession.mission = nullptr;
  EObject* target = AddBurning({0.0f, 1500.0f, -400.0f});
  target->mFireObjects.clear();
  ladder->SetJetTarget(target);
  ladder->SetTarget(target);
  EXPECT_FALSE(ladder->JetHasNoTarget());
  ladder->PlaceLadderParts();
  ASSERT_NE(ladder->GetWaterJet(), nullptr);
  if (ladder->GetWaterJet() != nullptr) {
    EXPECT_TRUE(ladder->GetWaterJet()->IsActive());
  }
  // Heading towards the target (to the left, +y), seen from the monitor.
  const eng::Vec3 euler = eng::MatrixToEuler(ladder->mCannonAim);
  const eng::Vec3 monitor = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket] +
                            eng::Vec3{ladder->mCannonOffset.x, ladder->mCannonOffset.y, ladder->mCannonOffset.z};
  EXPECT_NEAR(euler.x, std::atan2(1500.0f - monitor.y, 0.0f - monitor.x) * eng::kRadToDeg, 1.0f);
  // The elevation is minus the jet's arc, within [-60, 0].
  EXPECT_NEAR(euler.y, -ladder->mJetArc, 0.5f);
  EXPECT_GE(ladder->mJetArc, 0.0f);
  EXPECT_LE(ladder->mJetArc, 90.0f);
  // No jet target: the aim is reset and the jet stops.
  ladder->SetJetTarget(nullptr);
  ladder->SetTarget(nullptr);
  EXPECT_TRUE(ladder->JetHasNoTarget());
  ladder->PlaceLadderParts();
  EXPECT_NEAR(ladder->mCannonAim.Column(0).x, 1.0f, 1e-6f);
  if (ladder->GetWaterJet() != nullptr) {
    EXPECT_FALSE(ladder->GetWaterJet()->IsActive());
  }
}

// A burning fire object as the jet's target: the jet runs to where it is fought from.
TEST_F(TurntableLadder, TheJetAimsAtABurningFireObjectsExtinguishingPosition) {
  auto prototype = LadderPrototype();
  EVehicleFunctionDLK* ladder = AddLadder(prototype.get());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  EObject* owner = AddBurning({800.0f, 600.0f, 0.0f});
  ASSERT_FALSE(owner->mFireObjects.empty());
  EFireObject* fire = ToFireObject(owner->mFireObjects.front());
  ASSERT_NE(fire, nullptr);
  if (fire == nullptr) {
    return;
  }
  ladder->SetJetTarget(fire);
  EXPECT_EQ(ladder->GetJetTarget(), fire);
  ladder->PlaceLadderParts();
  WaterJetRenderer* jet = ladder->GetWaterJet();
  ASSERT_NE(jet, nullptr);
  if (jet != nullptr) {
    EXPECT_TRUE(jet->IsActive());
  }
  eng::Vec4 expected;
  fire->GetExtinguishPosition(expected, ladder->GetOwner(), 28, nullptr);
  // The monitor turned towards that point.
  const eng::Vec3 euler = eng::MatrixToEuler(ladder->mCannonAim);
  const eng::Vec3 monitor = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket] +
                            eng::Vec3{ladder->mCannonOffset.x, ladder->mCannonOffset.y, ladder->mCannonOffset.z};
  EXPECT_NEAR(euler.x, std::atan2(expected.y - monitor.y, expected.x - monitor.x) * eng::kRadToDeg, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Archive

// The animation times follow the record of an installed ladder; the reader takes the basket and
// monitor times above version 277 (or installed) and the vehicle's from 278.
TEST_F(TurntableLadder, ArchiveTimesByVersion) {
  struct Row {
    int32_t version;
    bool installed;
    int floatsAfterIds;  // what the reader takes after the identifiers
  };
  const Row rows[] = {
      {276, false, 0}, {277, true, 2}, {278, true, 3}, {291, true, 3},
  };
  auto prototype = LadderPrototype();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    EVehicleFunctionDLK* writer = AddLadder(prototype.get());
    EVehicleFunctionDLK* reader = AddLadder(prototype.get());
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    if (writer == nullptr || reader == nullptr) {
      continue;
    }
    writer->mInstalled = row.installed;
    writer->Pitch(-20.0f);
    writer->Extend(4.0f);
    BLNetArchive out;
    out.SetVersion(row.version);
    ASSERT_TRUE(writer->SerializeTo(out));
    // The reader takes its floats and leaves the rest: a marker written after them is next.
    out.WriteInt32(0x5A5A);
    BLNetArchive in(out.GetStream());
    in.SetVersion(row.version);
    ASSERT_TRUE(reader->SerializeFrom(in));
    EXPECT_EQ(reader->mInstalled, row.installed);
    EXPECT_FLOAT_EQ(reader->mPitch, -20.0f);
    EXPECT_FLOAT_EQ(reader->mExtension, 4.0f);
    if (row.installed) {
      // Written: three times; read: as the version says.
      for (int i = row.floatsAfterIds; i < 3; ++i) {
        float skipped = -1.0f;
        in.ReadFloat(skipped);
      }
      // The basket's picking box went down by 110.
      EXPECT_FLOAT_EQ(reader->mBasketTraceMin.z, writer->mBasketTraceMin.z - 110.0f);
    }
    int32_t marker = 0;
    in.ReadInt32(marker);
    EXPECT_EQ(marker, 0x5A5A);
    scene->RemoveActor(writer->GetOwner());
    scene->RemoveActor(reader->GetOwner());
  }
}

}  // namespace
