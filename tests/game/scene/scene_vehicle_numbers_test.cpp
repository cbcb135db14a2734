// The squad vehicles' numbers (the shared pool of 1 to 50 with its free list, and the per-type
// groups of a started game) and the scene's fire hose registry with its flags, equipment and
// multiplayer events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/actors/firehose.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// Checks how the scene hands out and takes back vehicle numbers, and how it registers fire hoses.
// Small fakes of the session, freeplay and network interfaces carry plain public fields, so a test
// sets the state first, then calls the scene and reads back numbers, free lists, counter, hose
// pointers or queued events. Two fixtures install the fakes through global setters before building
// an EScene and clear them only after the scene is gone. The numbering tests use vehicles that
// were not added to the scene, so numbers change only through the calls a test makes.
class SceneVehicleNumbersSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostingPeers() const override { return hosting; }
  bool IsGameStarted() const override { return started; }
  // True by default because the scene gives no numbers without a session; the other flags start
  // false, which selects the shared pool and queues no hose events.
  bool exists = true;
  bool multiplayer = false;
  bool hosting = false;
  bool started = false;
};

class Freeplay : public SceneFreeplay {
 public:
  int GetMode() const override { return mode; }
  // With 0 the session's flags decide the numbering mode; 2 forces the shared pool even in a
  // started or multiplayer game.
  int mode = 0;
};

class NetEvents : public SceneNetEvents {
 public:
  // Records the ids in the order person, object, hose, so one vector comparison checks arguments,
  // call count and call order together.
  void QueueAddFirehose(int32_t personId, int32_t objectId, int32_t hoseId) override {
    events.push_back("add:" + std::to_string(personId) + ":" + std::to_string(objectId) + ":" + std::to_string(hoseId));
  }
  void QueueRemoveFirehose(int32_t hoseId) override { events.push_back("remove:" + std::to_string(hoseId)); }
  std::vector<std::string> events;
};

class VehicleNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSceneGameSession(&session_);
    SetSceneFreeplay(&freeplay_);
    scene_ = std::make_unique<EScene>(false);
  }
  // The vehicles go while their scene still exists, and the setters are cleared last, because they
  // hold pointers to members of this fixture that die with it.
  void TearDown() override {
    vehicles_.clear();
    scene_.reset();
    SetSceneFreeplay(nullptr);
    SetSceneGameSession(nullptr);
  }

  // A squad vehicle of the type (its type module gives the type code), not in the scene.
  EVehicle* Vehicle(int32_t type) {
    // The vector holds unique_ptrs, so the prototype's address stays valid when later calls make
    // the vector grow.
    auto& prototype = prototypes_.emplace_back(std::make_unique<VehiclePrototype>(
        BLWString(u"mod:Prototypes/Vehicles/"), BLWString(u"v"), BLWString(u"v.zqp")));
    prototype->mTaskType = type;
    auto& vehicle = vehicles_.emplace_back(std::make_unique<EVehicle>(prototype.get()));
    // Numbers are given only to player units, so without this flag each assignment would be
    // refused.
    vehicle->mPlayerUnit = true;
    return vehicle.get();
  }
  std::vector<int32_t> Free(int list) const {
    std::vector<int32_t> out;
    // Reads the list from its head without taking anything out. List 0 serves the shared pool; in
    // per-type mode a group's list sits at its group number, such as 7 for type 8.
    for (auto* node = scene_->mFreeVehicleNumbers[list].GetHead(); node != nullptr; node = node->GetNext())
      out.push_back(node->mValue);
    return out;
  }

  SceneVehicleNumbersSession session_;
  Freeplay freeplay_;
  std::unique_ptr<EScene> scene_;
  // Declared before vehicles_ and so destroyed after it, since each vehicle was built with a raw
  // pointer to its prototype.
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes_;
  std::vector<std::unique_ptr<EVehicle>> vehicles_;
};

constexpr int32_t kFireEngine = 8;  // type group 7
constexpr int32_t kLadder = 6;      // type group 5

TEST_F(VehicleNumbering, TypeCodesMapToTheirGroups) {
  // Types 1 to 24 map to type minus 1, as 18 to 17, except 19, which has no group. The higher
  // codes follow no formula: 201 gives 31 while 300 gives 28. The answer -1 means no group.
  const std::pair<int, int> cases[] = {{1, 0},    {18, 17},  {19, -1},  {20, 19},  {24, 23}, {25, -1}, {0, -1},
                                       {100, 24}, {101, 25}, {102, 26}, {200, 27}, {201, 31}, {300, 28}, {301, 30},
                                       {400, 29}, {401, -1}, {-3, -1}};
  for (const auto& [type, group] : cases) EXPECT_EQ(EScene::VehicleNumberGroup(type), group) << type;
}

TEST_F(VehicleNumbering, TheSharedPoolHandsOutOneToFiftyAndThenReturnedNumbers) {
  EVehicle* first = Vehicle(kFireEngine);
  EVehicle* second = Vehicle(kLadder);
  EVehicle* third = Vehicle(kFireEngine);
  // The two types draw from one counter here, so the ladder gets 2 between the engines' 1 and 3.
  for (EVehicle* vehicle : {first, second, third}) ASSERT_TRUE(scene_->AssignVehicleNumber(vehicle));
  EXPECT_EQ(first->GetNumber(), 1);
  EXPECT_EQ(second->GetNumber(), 2);
  EXPECT_EQ(third->GetNumber(), 3);
  EXPECT_EQ(first->GetVehicleNumber(), 1);

  EXPECT_TRUE(scene_->ReleaseVehicleNumber(second, false));
  EXPECT_EQ(second->GetNumber(), -1);
  EXPECT_EQ(Free(0), std::vector<int32_t>{2});
  // The counter goes on to 50 before a returned number is used again.
  for (int32_t n = 4; n <= 50; ++n) {
    EVehicle* vehicle = Vehicle(kFireEngine);
    ASSERT_TRUE(scene_->AssignVehicleNumber(vehicle));
    EXPECT_EQ(vehicle->GetNumber(), n);
  }
  // 51 marks the counter as used up; only from here on does the scene turn to the free list, which
  // still holds the 2.
  EXPECT_EQ(scene_->mNextVehicleNumber, 51);
  EVehicle* next = Vehicle(kLadder);
  ASSERT_TRUE(scene_->AssignVehicleNumber(next));
  EXPECT_EQ(next->GetNumber(), 2);
  EXPECT_TRUE(Free(0).empty());
  // All 50 in use and nothing returned: no number.
  EVehicle* none = Vehicle(kFireEngine);
  EXPECT_FALSE(scene_->AssignVehicleNumber(none));
  EXPECT_EQ(none->GetNumber(), -1);
}

TEST_F(VehicleNumbering, AVehicleLeavingTheSceneGivesItsNumberBack) {
  EVehicle* first = Vehicle(kFireEngine);
  EVehicle* second = Vehicle(kFireEngine);
  ASSERT_TRUE(scene_->AssignVehicleNumber(first));
  ASSERT_TRUE(scene_->AssignVehicleNumber(second));
  // The switch is static, not part of one scene. While it is on, OnRemove releases the vehicle's
  // number through the scene.
  EScene::InstallVehicleNumbers(true);
  second->OnRemove();
  EXPECT_EQ(second->GetNumber(), -1);
  EXPECT_EQ(Free(0), std::vector<int32_t>{2});
  EXPECT_EQ(first->GetNumber(), 1);
  // Switched off again so that it does not stay on for later tests. Only EXPECTs stand in between,
  // so a failed check still reaches this line.
  EScene::InstallVehicleNumbers(false);
}

TEST_F(VehicleNumbering, DiscardingLowersTheCounterInsteadOfReusingTheNumber) {
  EVehicle* a = Vehicle(kFireEngine);
  EVehicle* b = Vehicle(kFireEngine);
  scene_->AssignVehicleNumber(a);
  scene_->AssignVehicleNumber(b);
  // The number 2 was the last one handed out, so discarding it moves the counter from 3 back to 2
  // and puts nothing in the free list.
  EXPECT_TRUE(scene_->ReleaseVehicleNumber(b, true));
  EXPECT_EQ(b->GetNumber(), -1);
  EXPECT_EQ(scene_->mNextVehicleNumber, 2);
  EXPECT_TRUE(Free(0).empty());
  EVehicle* c = Vehicle(kFireEngine);
  scene_->AssignVehicleNumber(c);
  EXPECT_EQ(c->GetNumber(), 2);
}

TEST_F(VehicleNumbering, DiscardingAnEarlierNumberKeepsTheCounterSoNoNumberIsHandedOutTwice) {
  EVehicle* a = Vehicle(kFireEngine);
  EVehicle* b = Vehicle(kFireEngine);
  EVehicle* c = Vehicle(kFireEngine);
  scene_->AssignVehicleNumber(a);
  scene_->AssignVehicleNumber(b);
  scene_->AssignVehicleNumber(c);
  // The counter stands at 4 and 1 is not the latest number. Lowering the counter would hand out 2
  // or 3 again while b and c hold them, so 1 goes to the free list instead.
  EXPECT_TRUE(scene_->ReleaseVehicleNumber(a, true));
  EXPECT_EQ(scene_->mNextVehicleNumber, 4);
  EXPECT_EQ(Free(0), std::vector<int32_t>{1});
  EVehicle* d = Vehicle(kFireEngine);
  EVehicle* e = Vehicle(kFireEngine);
  scene_->AssignVehicleNumber(d);
  scene_->AssignVehicleNumber(e);
  // Numbers 2 and 3 are still in use: the new vehicles take 4 and 5 (the counter goes first while
  // it has numbers left), and the given-back 1 waits in the free list.
  EXPECT_EQ(d->GetNumber(), 4);
  EXPECT_EQ(e->GetNumber(), 5);
  EXPECT_EQ(b->GetNumber(), 2);
  EXPECT_EQ(c->GetNumber(), 3);
}

// The bounds are checked with and without discarding: a refused release keeps the vehicle's
// number, the free list and the counter as they were. A null vehicle is refused too.
TEST_F(VehicleNumbering, ReleasingANumberOutsideOneToFiftyChangesNothing) {
  for (const int32_t number : {-1, 0, 51}) {
    SCOPED_TRACE(number);
    EVehicle* vehicle = Vehicle(kFireEngine);
    vehicle->SetNumber(number);
    EXPECT_FALSE(scene_->ReleaseVehicleNumber(vehicle, false));
    EXPECT_FALSE(scene_->ReleaseVehicleNumber(vehicle, true));
    EXPECT_EQ(vehicle->GetNumber(), number);
  }
  EXPECT_TRUE(Free(0).empty());
  EXPECT_EQ(scene_->mNextVehicleNumber, 1);
  EXPECT_FALSE(scene_->ReleaseVehicleNumber(nullptr, false));
}

TEST_F(VehicleNumbering, OnlySquadVehiclesInAGameGetNumbers) {
  // Vehicle() marks it as a player unit, so what rules it out is its type: 25 has no group.
  EVehicle* civil = Vehicle(25);  // a taxi
  EXPECT_FALSE(scene_->AssignVehicleNumber(civil));
  EVehicle* notUnit = Vehicle(kFireEngine);
  notUnit->mPlayerUnit = false;
  EXPECT_FALSE(scene_->AssignVehicleNumber(notUnit));
  EXPECT_FALSE(scene_->AssignVehicleNumber(nullptr));
  session_.exists = false;
  EVehicle* editorVehicle = Vehicle(kFireEngine);
  EXPECT_FALSE(scene_->AssignVehicleNumber(editorVehicle));
  // Refused assignments must not use up a number, so the counter is still at its start.
  EXPECT_EQ(scene_->mNextVehicleNumber, 1);
  for (EVehicle* vehicle : {civil, notUnit, editorVehicle}) EXPECT_EQ(vehicle->GetNumber(), -1);
}

TEST_F(VehicleNumbering, PerTypeNumbersAreReusedWithinTheirGroupOnly) {
  // Started, with freeplay mode 0, selects per-type numbering. New numbers still come from one
  // counter across the groups, hence 1 for the engine and 2 for the ladder.
  session_.started = true;
  EVehicle* engine = Vehicle(kFireEngine);
  EVehicle* ladder = Vehicle(kLadder);
  ASSERT_TRUE(scene_->AssignVehicleNumber(engine));
  ASSERT_TRUE(scene_->AssignVehicleNumber(ladder));
  EXPECT_EQ(engine->GetNumber(), 1);
  EXPECT_EQ(ladder->GetNumber(), 2);
  // The per-type release answers false, although the number goes back to the group.
  EXPECT_FALSE(scene_->ReleaseVehicleNumber(engine, false));
  EXPECT_EQ(engine->GetNumber(), -1);
  EXPECT_EQ(Free(7), std::vector<int32_t>{1});
  EVehicle* otherLadder = Vehicle(kLadder);
  ASSERT_TRUE(scene_->AssignVehicleNumber(otherLadder));
  // The 1 waits in group 7, but a ladder belongs to group 5, whose list is empty, so it takes 3
  // from the counter.
  EXPECT_EQ(otherLadder->GetNumber(), 3);
  EVehicle* otherEngine = Vehicle(kFireEngine);
  ASSERT_TRUE(scene_->AssignVehicleNumber(otherEngine));
  // Here the group's list goes before the counter, the reverse of the shared pool: the engine gets
  // 1 although the counter could give 4.
  EXPECT_EQ(otherEngine->GetNumber(), 1);
  // No bound past 50 in this mode.
  scene_->mNextVehicleNumber = 50;
  EVehicle* late = Vehicle(kLadder);
  EVehicle* later = Vehicle(kLadder);
  scene_->AssignVehicleNumber(late);
  scene_->AssignVehicleNumber(later);
  EXPECT_EQ(later->GetNumber(), 51);
  // A type without a group gets no number and keeps the one it has.
  EVehicle* ungrouped = Vehicle(500);
  EXPECT_FALSE(scene_->AssignVehicleNumber(ungrouped));
  ungrouped->SetNumber(5);
  EXPECT_FALSE(scene_->ReleaseVehicleNumber(ungrouped, false));
  EXPECT_EQ(ungrouped->GetNumber(), 5);
}

TEST_F(VehicleNumbering, TheModeFollowsTheStartedFlagAndTheFreeplayMode) {
  struct Case {
    bool started;
    bool multiplayer;
    int mode;
    bool asking;
    bool perType;
  };
  const Case cases[] = {
      {false, false, 0, true, false}, {true, false, 0, true, true},  {true, false, 2, true, false},
      {false, true, 0, true, true},   {false, true, 0, false, false}, {false, true, 2, true, false},
  };
  for (const Case& c : cases) {
    session_.started = c.started;
    session_.multiplayer = c.multiplayer;
    freeplay_.mode = c.mode;
    EXPECT_EQ(EScene::IsPerTypeNumbering(c.asking), c.perType)
        << c.started << c.multiplayer << c.mode << c.asking;
  }
}

TEST_F(VehicleNumbering, ClearingTheSceneStartsTheNumbersAfresh) {
  EVehicle* a = Vehicle(kFireEngine);
  scene_->AssignVehicleNumber(a);
  scene_->ReleaseVehicleNumber(a, false);
  // Before this the counter is at 2 and the list holds 1. Both must be reset together: a leftover
  // 1 in the list could be handed out a second time after the counter has given it.
  scene_->Clear();
  EXPECT_EQ(scene_->mNextVehicleNumber, 1);
  EXPECT_TRUE(Free(0).empty());
}

// --- Fire hoses ---

class SceneHoses : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSceneGameSession(&session_);
    SetSceneNetEvents(&net_);
    scene_ = std::make_unique<EScene>(false);
    person_.mID = 11;
    hydrant_.mID = 22;
  }
  void TearDown() override {
    // Destroys the scene and its hoses while the person and the vehicle they point to are still
    // alive.
    scene_.reset();
    SetSceneNetEvents(nullptr);
    SetSceneGameSession(nullptr);
  }

  SceneVehicleNumbersSession session_;
  NetEvents net_;
  EPerson person_;
  EVehicle hydrant_;
  std::unique_ptr<EScene> scene_;
};

TEST_F(SceneHoses, LayingAndTakingUpAHoseSetTheFlagsTheEquipmentAndTheEvents) {
  session_.hosting = true;
  // Starts with other equipment, so the later check proves that laying the hose replaced it.
  person_.SetEquipment(EQUIP_JAWS);
  scene_->AddHose(&person_, &hydrant_, 5);
  EFirehose* hose = scene_->FindHose(5);
  ASSERT_NE(hose, nullptr);
  if (hose != nullptr) {
    EXPECT_EQ(hose->GetCarrier(), &person_);
    EXPECT_EQ(hose->GetConnector(), &hydrant_);
  }
  EXPECT_EQ(hydrant_.mHoseCoupled, 1);
  EXPECT_EQ(hydrant_.mHose, hose);
  EXPECT_EQ(person_.GetEquipment(), static_cast<uint32_t>(EQUIP_FIREHOSE));

  // Emptied first, because the hose equipment from laying would otherwise hide whether RemoveHose
  // sets it.
  person_.SetEquipment(EQUIP_NONE);
  scene_->RemoveHose(5);
  EXPECT_EQ(scene_->FindHose(5), nullptr);
  EXPECT_EQ(hydrant_.mHoseCoupled, 0);
  EXPECT_EQ(hydrant_.mHose, nullptr);
  EXPECT_EQ(person_.mHose, nullptr);
  // The person is handed the hose equipment again, as the hose actions expect.
  EXPECT_EQ(person_.GetEquipment(), static_cast<uint32_t>(EQUIP_FIREHOSE));
  EXPECT_EQ(net_.events, (std::vector<std::string>{"add:11:22:5", "remove:5"}));
}

TEST_F(SceneHoses, WithoutPeersNoEventIsQueued) {
  scene_->AddHose(&person_, &hydrant_, 3);
  scene_->RemoveHose(3);
  EXPECT_TRUE(net_.events.empty());
}

TEST_F(SceneHoses, AnUnknownIdentifierChangesNothing) {
  session_.hosting = true;
  scene_->AddHose(&person_, &hydrant_, 4);
  // Drops the event from laying hose 4, so the list shows only what the failed removal would
  // queue.
  net_.events.clear();
  person_.SetEquipment(EQUIP_CHAINSAW);
  scene_->RemoveHose(9);
  EXPECT_NE(scene_->FindHose(4), nullptr);
  EXPECT_EQ(hydrant_.mHoseCoupled, 1);
  EXPECT_EQ(person_.GetEquipment(), static_cast<uint32_t>(EQUIP_CHAINSAW));
  EXPECT_TRUE(net_.events.empty());
}

TEST_F(SceneHoses, ATakenIdentifierKeepsTheRegisteredHose) {
  scene_->AddHose(&person_, &hydrant_, 6);
  EFirehose* first = scene_->FindHose(6);
  EPerson other;
  // Another person asks for identifier 6, which is taken: the first hose stays registered, the
  // vehicle still points to it, and no second entry appears.
  scene_->AddHose(&other, &hydrant_, 6);
  EXPECT_EQ(scene_->FindHose(6), first);
  EXPECT_EQ(hydrant_.mHose, first);
  EXPECT_EQ(scene_->mHoses.GetCount(), 1);
  scene_->RemoveHose(6);
}

TEST_F(SceneHoses, ClearingTheSceneDeletesTheHoses) {
  scene_->AddHose(&person_, &hydrant_, 7);
  // A hose may be laid without a connector; clearing must cope with that one as well.
  scene_->AddHose(&person_, nullptr, 8);
  scene_->Clear();
  EXPECT_EQ(scene_->mHoses.GetCount(), 0);
  // The person and the vehicle outlive the hoses, so their pointers must be reset or they would
  // point to deleted objects.
  EXPECT_EQ(person_.mHose, nullptr);
  EXPECT_EQ(hydrant_.mHose, nullptr);
}

}  // namespace
