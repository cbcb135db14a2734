// The scene's savegame archive: a full scene saved, loaded and saved again to the same bytes;
// refused versions and mods that leave the running scene alone; older versions; the radar's
// record with and without a HUD; skipped selections; traffic-light groups that file only the
// lights naming them; music; cut and damaged archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/cvar.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/firehose.h"
#include "game/actors/ground_spot.h"
#include "game/objects/traffic_light.h"
#include "game/scene/camera_registry.h"
#include "game/scene/record_versions.h"
#include "game/scene/weather.h"
#include "particles/particle_random.h"
#include "tests/game/scenesave/scene_save_support.h"

extern BLCVar zq_musiclevel;

namespace savetest {
namespace {

constexpr int32_t kMarkedId = 6168263;  // a selected object's identifier, easy to find in the bytes

// The position of the archive version: type flag, header size, the one-byte header.
constexpr size_t kVersionOffset = 1 + 4 + 1;

uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
void PutU32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
std::string U32Bytes(uint32_t v) {
  std::string s(4, '\0');
  PutU32(s, 0, v);
  return s;
}

// The bytes of the list order that ends the savegame body: the counts and identifiers of the
// scene's update objects and fire objects in play.
size_t ListOrderBytes(const EScene& scene) {
  return 4 + 4 * static_cast<size_t>(scene.GetUpdateObjects().GetCount()) + 4 +
         4 * static_cast<size_t>(scene.GetActiveFireObjects().GetCount());
}

// The bytes of the state of the particles' random numbers after the list order.
constexpr size_t kParticleRandomBytes = 16;

// Of an archive of `scene` whose last two vehicle-number lists are empty and that has no voice
// locations: the archive without those two lists (as versions below 289 store it), without the
// list order (which versions before EScene::kListOrderVersion do not store) and without the
// particles' random numbers (stored from EScene::kParticleRandomVersion), with the version set.
std::string WithOldNumberLists(std::string bytes, uint32_t version, const EScene& scene) {
  const size_t order = ListOrderBytes(scene) + kParticleRandomBytes;
  // Flag byte 1, the particles' random numbers, the list order, location count 4, rows 4,
  // columns 4, cell size 4, origin 12.
  bytes.erase(bytes.size() - 1 - order, order);
  const size_t tail = 1 + 4 + 4 + 4 + 4 + 12;
  const size_t lists = bytes.size() - tail - 8;
  EXPECT_EQ(GetU32(bytes, lists), 0u);
  EXPECT_EQ(GetU32(bytes, lists + 4), 0u);
  bytes.erase(lists, 8);
  PutU32(bytes, kVersionOffset, version);
  return bytes;
}

class SceneSave : public SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    SetSceneGameSession(&session_);
  }

  // Objects of three kinds, a liquid, map actors, a hose, selections, groups, a traffic-light
  // group, camera points and the move state, weather, time, spots, messages, waypoints,
  // scoring, vehicle numbers and voice data.
  void Populate(bool withLiquid = true) {
    house_ = AddObject(AK_HOUSE, "mod:Prototypes/house.xml", "house");
    vehicle_ = AddObject(AK_VEHICLE, "mod:Prototypes/truck.xml", "truck", kMarkedId);
    person_ = AddObject(AK_PERSON, "mod:Prototypes/man.xml", "man");
    AddActor(AK_STREET, "street");
    AddActor(AK_PATH, "path");
    if (withLiquid) {
      auto* liquid = new Liquid();
      ASSERT_EQ(scene_->AddActor(liquid, false), liquid);
      liquid->SetLiquidFactor(0.75f);
    }
    AddActor(AK_DECAL, "decal");
    scene_->mLastActorId = 500;

    auto* hose = new EFirehose(5);
    hose->SetConnector(house_);
    scene_->mHoses.Insert(5, hose);

    scene_->mSelections[0].AddTail(vehicle_);
    scene_->mSelections[2].AddTail(person_);
    scene_->mSelectionGroups[1].AddTail(vehicle_->GetId());
    scene_->mSelectionGroups[5].AddTail(person_->GetId());
    house_->mTrafficLightGroup = 7;
    vehicle_->mTrafficLightGroup = 7;
    TrafficLightGroup group;
    group.mActivePhase = 2;
    group.mPhases.Insert(1, house_);
    group.mPhases.Insert(2, vehicle_);
    scene_->GetTrafficLightGroup(7, group);

    scene_->AddCameraPoint("tower", eng::Vec4{100.0f, 200.0f, 1500.0f, 1.0f}, eng::Vec4{90.0f, 50.0f, 0.0f, 1.0f});
    scene_->AddCameraPoint("bridge", eng::Vec4{-30.0f, 40.0f, 900.0f, 1.0f}, eng::Vec4{10.0f, 45.0f, 0.0f, 1.0f});
    scene_->mMoveStartPos = eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f};
    scene_->mMoveStartAngles = eng::Vec4{4.0f, 5.0f, 6.0f, 1.0f};
    scene_->mMoveTime = 1.25f;

    scene_->mRain->SetIntensity(0.5f);
    scene_->mSnow->SetIntensity(0.25f);
    scene_->mFog->SetEnabled(true);
    scene_->mFog->SetStart(2.0f);
    scene_->mFog->SetRange(4.0f);
    scene_->mFog->SetColorComponent(1, 77);
    scene_->mWind->SetStrength(3.0f);
    scene_->mWind->SetDirection(45.0f);
    scene_->SetTimeOfDay(15, 42, 10);
    scene_->SetTimeSpeed(4);
    scene_->mBoundaryEnabled = true;

    scene_->mBloodSpots.AddTail(new EBloodSpot());
    scene_->mDirtSpots.AddTail(new EDirtSpot());
    auto* mark = new TrackMark();
    mark->Init(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, eng::Vec4{50.0f, 0.0f, 0.0f, 1.0f}, 5.0f, "textures/track.dds",
               false, 30.0f);
    scene_->mPrints.AddTail(mark);
    scene_->mEntryExitPoints.AddTail(new EntryExitPoint());

    scene_->CreateMessageList("Alarm");
    scene_->AddMessage("Alarm", BLWString(u"Fire in the mill"));
    scene_->AddMessage("Alarm", BLWString(u"Smoke"));
    scene_->mDefaultMessageList = "Alarm";
    scene_->mWaypointLists[0].AddTail(MapWaypoint{1.0f, 2.0f});
    scene_->mWaypointLists[2].AddTail(MapWaypoint{3.0f, 4.0f});
    scene_->mWaypointTarget = MapWaypoint{5.0f, 6.0f};
    scene_->mWaypointTargetName = "depot";
    for (int k = 0; k < EScene::kScoringValues; ++k) scene_->mScoring[k] = 100 + k;
    scene_->mNextVehicleNumber = 9;
    scene_->mFreeVehicleNumbers[0].AddTail(3);
    scene_->mFreeVehicleNumbers[37].AddTail(12);
    scene_->mFreeVehicleNumbers[37].AddTail(14);
    scene_->mVoiceGridCellSize = 800.0f;
    scene_->mVoiceGridColumns = 10;
    scene_->mVoiceGridRows = 12;
    scene_->AddVoiceLocation("market", eng::Vec4{10.0f, 20.0f, 0.0f, 1.0f}, 3);
  }

  SaveSession session_;
  RadarHud hud_;  // installed by the radar tests; outlives the scene
  SaveObject* house_ = nullptr;
  SaveObject* vehicle_ = nullptr;
  SaveObject* person_ = nullptr;
};

// --- The whole scene ---

TEST_F(SceneSave, SavesLoadsAndSavesAgainToTheSameBytes) {
  Populate();
  const int actors = scene_->GetActorCount();
  const std::string first = Save("a.ksv");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(GetU32(first, kVersionOffset), RecordVersion::kSceneArchive);
  EXPECT_EQ(console_.Count("EScene::SerializeTo()  index = "), actors);
  EXPECT_TRUE(console_.Printed("ID = " + std::to_string(kMarkedId) + ", name = "));

  // The scene changes, then the savegame replaces it.
  scene_->Clear();
  scene_->mLastActorId = 3;
  AddActor(AK_TRIGGER, "stray");
  session_.startValue = session_.recordValue = 0;
  ASSERT_TRUE(Load("a.ksv"));
  EXPECT_FALSE(scene_->mLoadingArchive);

  EXPECT_EQ(scene_->GetActorCount(), actors);
  EXPECT_EQ(scene_->mLastActorId, 500);
  EXPECT_EQ(session_.startValue, 11);
  EXPECT_EQ(session_.recordValue, 22);
  EXPECT_EQ(session_.finished, 1);
  ASSERT_FALSE(session_.progress_.empty());
  EXPECT_FLOAT_EQ(session_.progress_.back(), 1.0f);

  auto* vehicle = dynamic_cast<SaveObject*>(scene_->FindGenericObject(kMarkedId));
  ASSERT_NE(vehicle, nullptr);
  if (vehicle != nullptr) {
    EXPECT_EQ(vehicle->payload, "truck");
    ASSERT_NE(vehicle->GetPrototype(), nullptr);
    EXPECT_NE(scene_->FindVehicle(kMarkedId), nullptr);
  }
  ASSERT_EQ(scene_->mSelections[0].GetCount(), 1);
  auto* selected = scene_->mSelections[0].GetHead();
  ASSERT_NE(selected, nullptr);
  if (selected != nullptr) {
    EXPECT_EQ(selected->mValue, vehicle);
  }
  EXPECT_EQ(scene_->mSelections[2].GetCount(), 1);
  EXPECT_EQ(scene_->mSelectionGroups[1].GetCount(), 1);
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(7);
  ASSERT_NE(group, nullptr);
  if (group != nullptr) {
    EXPECT_EQ(group->mActivePhase, 2);
    EXPECT_EQ(group->mPhases.GetCount(), 2);
  }
  EFirehose* hose = scene_->FindHose(5);
  ASSERT_NE(hose, nullptr);
  if (hose != nullptr) {
    ASSERT_NE(hose->GetConnector(), nullptr);
    auto* houseNode = scene_->mHouses.First();
    ASSERT_NE(houseNode, nullptr);
    if (houseNode != nullptr) {
      EXPECT_EQ(hose->GetConnector(), houseNode->mValue);
    }
  }
  EXPECT_NE(scene_->FindCameraPoint("bridge"), nullptr);
  EXPECT_FLOAT_EQ(scene_->mMoveTime, 1.25f);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.5f);
  EXPECT_EQ(scene_->mFog->GetColorComponent(1), 77);
  EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{15, 42, 10}));
  EXPECT_EQ(scene_->GetTimeSpeed(), 4);
  EXPECT_EQ(scene_->mBloodSpots.GetCount(), 1);
  EXPECT_EQ(scene_->mEntryExitPoints.GetCount(), 1);
  ASSERT_NE(scene_->FindMessageList("Alarm"), nullptr);
  EXPECT_EQ(scene_->FindMessageList("Alarm")->mMessages.GetCount(), 2);
  EXPECT_EQ(scene_->mScoring[20], 120);
  EXPECT_EQ(scene_->mFreeVehicleNumbers[37].GetCount(), 2);
  EXPECT_EQ(scene_->mVoiceGridColumns, 10);
  EXPECT_NE(scene_->FindVoiceLocation("market"), nullptr);
  auto* liquidNode = scene_->mLiquids.First();
  ASSERT_NE(liquidNode, nullptr);
  if (liquidNode != nullptr) {
    EXPECT_NE(dynamic_cast<Liquid*>(liquidNode->mValue), nullptr);
  }

  const std::string second = Save("b.ksv");
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second) << "the restored scene saves differently";
}

TEST_F(SceneSave, StaticFlagsAndUpdateListFollowTheArchive) {
  Populate();
  vehicle_->mStaticObject = false;
  person_->mStaticObject = true;
  scene_->RemoveUpdateObject(person_);
  Save();
  ASSERT_TRUE(Load());
  EGenericObject* vehicle = scene_->FindGenericObject(kMarkedId);
  ASSERT_NE(vehicle, nullptr);
  if (vehicle != nullptr) {
    EXPECT_FALSE(vehicle->IsStatic());
    EXPECT_TRUE(scene_->IsUpdateObject(vehicle));
  }
  for (auto* node = scene_->mPersons.First(); node != nullptr; node = scene_->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    ASSERT_NE(person, nullptr);
    if (person != nullptr) {
      EXPECT_TRUE(person->IsStatic());
      EXPECT_FALSE(scene_->IsUpdateObject(person));
    }
  }
}

TEST_F(SceneSave, ActorsAreFinishedWhileTheSavegameIsStillBeingRead) {
  // In a multiplayer game every finished actor gets a shadow copy, which must not end the
  // savegame's loading mark for the actors after it.
  session_.multiplayer = true;
  AddActor(AK_TRIGGER, "first");
  AddActor(AK_TRIGGER, "second");
  Save();
  ASSERT_TRUE(Load());
  EXPECT_FALSE(scene_->mLoadingArchive);
  int finished = 0;
  for (auto* node = scene_->mTriggers.First(); node != nullptr; node = scene_->mTriggers.Next(node)) {
    auto* trigger = dynamic_cast<SaveActor*>(node->mValue);
    ASSERT_NE(trigger, nullptr);
    if (trigger != nullptr) {
      EXPECT_TRUE(trigger->initializedWhileLoading) << trigger->GetId();
      ++finished;
    }
  }
  EXPECT_EQ(finished, 2);
}

// --- Refused savegames leave the running scene alone ---

struct Refusal {
  const char* name;
  uint32_t version;
  const char16_t* savedMod;
  const char16_t* runningMod;
  const char* message;  // null: accepted
};

class SceneSaveRefusal : public SceneSave, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SceneSaveRefusal, ChecksVersionAndModBeforeClearing) {
  const Refusal& c = GetParam();
  Populate();
  zq_mod.SetWString(c.savedMod);
  std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  PutU32(bytes, kVersionOffset, c.version);
  zq_mod.SetWString(c.runningMod);
  // The running game: one more actor and another time than the savegame holds.
  AddActor(AK_TRIGGER, "running");
  scene_->SetTimeOfDay(6, 0, 0);
  const int running = scene_->GetActorCount();
  const bool loaded = LoadBytes(bytes);
  EXPECT_FALSE(scene_->mLoadingArchive);
  if (c.message == nullptr) {
    EXPECT_TRUE(loaded);
    EXPECT_EQ(scene_->GetActorCount(), running - 1);
    return;
  }
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(console_.Printed(c.message));
  EXPECT_EQ(scene_->GetActorCount(), running);
  EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{6, 0, 0}));
  EXPECT_EQ(scene_->mSelections[0].GetCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneSaveRefusal,
    ::testing::Values(Refusal{"NewerVersion", RecordVersion::kSceneArchive + 1, u"", u"",
                              "Wrong fileversion detected!"},
                      Refusal{"OtherMod", 291, u"Firefly", u"Nightshift", "Wrong mod in use!"},
                      Refusal{"ModAgainstNone", 291, u"Firefly", u"", "Wrong mod in use!"},
                      Refusal{"NoneAgainstMod", 291, u"", u"Firefly", "Wrong mod in use!"},
                      Refusal{"ModInOtherCase", 291, u"Firefly", u"FIREFLY", nullptr}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// --- Older versions ---

TEST_F(SceneSave, Version288RestoresThirtyEightNumberListsAndLeavesTheLastTwoEmpty) {
  // The liquid's own record changed since 288; the rest reads as it did.
  Populate(false);
  while (auto* node = scene_->mVoiceLocations.First()) {
    delete node->mValue;
    scene_->mVoiceLocations.RemoveNode(node);
  }
  const std::string old = WithOldNumberLists(Save(), 288, *scene_);
  scene_->mFreeVehicleNumbers[39].AddTail(99);
  ASSERT_TRUE(LoadBytes(old));
  EXPECT_EQ(scene_->mFreeVehicleNumbers[0].GetCount(), 1);
  ASSERT_EQ(scene_->mFreeVehicleNumbers[37].GetCount(), 2);
  auto* number = scene_->mFreeVehicleNumbers[37].GetHead();
  ASSERT_NE(number, nullptr);
  if (number != nullptr) {
    EXPECT_EQ(number->mValue, 12);
  }
  EXPECT_EQ(scene_->mFreeVehicleNumbers[38].GetCount(), 0);
  EXPECT_EQ(scene_->mFreeVehicleNumbers[39].GetCount(), 0);
  EXPECT_EQ(scene_->mVoiceGridRows, 12);
}

// The particles' shared random numbers go on from the saved state once the whole body is read
// (what the read made drew from them meanwhile); an archive before the version that stores them
// leaves them as they are.
TEST_F(SceneSave, TheParticlesRandomNumbersGoOnFromTheSavedOnes) {
  Populate();
  ParticleSeedRandom(2718);
  const std::string bytes = Save();
  uint32_t saved[4];
  ParticleGetRandomState(saved);
  std::vector<int> expected;
  for (int k = 0; k < 8; ++k) expected.push_back(ParticleRand());
  ASSERT_TRUE(LoadBytes(bytes));
  std::vector<int> drawn;
  for (int k = 0; k < 8; ++k) drawn.push_back(ParticleRand());
  EXPECT_EQ(drawn, expected);

  std::string older = bytes;
  older.erase(older.size() - 1 - kParticleRandomBytes, kParticleRandomBytes);
  PutU32(older, kVersionOffset, static_cast<uint32_t>(EScene::kParticleRandomVersion - 1));
  ParticleSeedRandom(31);
  ASSERT_TRUE(LoadBytes(older));
  uint32_t after[4];
  ParticleGetRandomState(after);
  EXPECT_NE(std::memcmp(after, saved, sizeof after), 0) << "an older archive holds no state to go on from";
}

TEST_F(SceneSave, Version256CarriesNoRadarRecord) {
  // An archive of version 256 as the writer of that time stored it: no radar, 38 number lists,
  // and no actors (their records were shorter then).
  RadarHud& hud = hud_;
  hud.writeNothing = true;
  session_.writeStart = false;
  SetSceneHud(&hud);
  scene_->mSelectionGroups[3].AddTail(42);
  const std::string old = WithOldNumberLists(Save(), 256, *scene_);
  hud.writeNothing = false;
  ASSERT_TRUE(LoadBytes(old));
  EXPECT_EQ(hud.reads, 0);
  EXPECT_EQ(session_.startReads, 0) << "the session's first part is stored from 272 on";
  EXPECT_EQ(scene_->mSelectionGroups[3].GetCount(), 1);
  // Without a HUD nothing is stepped over either.
  SetSceneHud(nullptr);
  ASSERT_TRUE(LoadBytes(old));
  EXPECT_EQ(scene_->mSelectionGroups[3].GetCount(), 1);
}

// --- The radar with and without a HUD ---

TEST_F(SceneSave, SavegamesLoadBetweenGamesWithAndWithoutTheRadar) {
  Populate();
  RadarHud& hud = hud_;
  hud.shown = true;
  hud.bookmarks[1].position = eng::Vec3{1.0f, 2.0f, 3.0f};
  hud.bookmarks[1].set = true;

  // Saved with a radar, loaded without: the record is stepped over.
  SetSceneHud(&hud);
  Save("with.ksv");
  EXPECT_EQ(hud.writes, 1);
  SetSceneHud(nullptr);
  ASSERT_TRUE(Load("with.ksv"));
  EXPECT_EQ(scene_->mSelectionGroups[5].GetCount(), 1);
  EXPECT_NE(scene_->FindVoiceLocation("market"), nullptr);

  // Saved without, loaded with: the radar reads a closed radar with empty bookmarks.
  Save("without.ksv");
  SetSceneHud(&hud);
  ASSERT_TRUE(Load("without.ksv"));
  EXPECT_EQ(hud.reads, 1);
  EXPECT_FALSE(hud.shown);
  EXPECT_FALSE(hud.bookmarks[1].set);
  EXPECT_EQ(scene_->mSelectionGroups[5].GetCount(), 1);
  EXPECT_EQ(scene_->mVoiceGridRows, 12);
}

// --- Selections, music ---

TEST_F(SceneSave, SelectionsNamingAMissingObjectSkipIt) {
  Populate();
  std::string bytes = Save();
  // The first player's selection: count 1, then the marked identifier (the stored selection
  // group with the same object comes later).
  const std::string selection = U32Bytes(1) + U32Bytes(static_cast<uint32_t>(kMarkedId));
  const size_t at = bytes.find(selection);
  ASSERT_NE(at, std::string::npos);
  PutU32(bytes, at + 4, static_cast<uint32_t>(kMarkedId + 1));
  ASSERT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(scene_->mSelections[0].GetCount(), 0);
  EXPECT_EQ(scene_->mSelections[2].GetCount(), 1);
  EXPECT_NE(scene_->FindGenericObject(kMarkedId), nullptr);
  EXPECT_EQ(scene_->mSelectionGroups[1].GetCount(), 1);
}

TEST_F(SceneSave, AnEmptySoundtrackRestoresOnlyTheMusicLevel) {
  ASSERT_EQ(MusicPlayer::Get(), nullptr);
  zq_musiclevel.SetFloat(0.25f);
  Save();
  zq_musiclevel.SetFloat(0.9f);
  ASSERT_TRUE(Load());
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.25f);
  zq_musiclevel.SetFloat(0.0f);
}

// --- Traffic-light groups ---

// A group record files a light only when the light names that group itself: one of another
// group (a damaged or foreign record) is left out with a message, and so a removed light is
// never left behind in a group it does not name.
TEST_F(SceneSave, AGroupRecordFilesOnlyTheLightsThatNameTheGroup) {
  Populate();
  vehicle_->mTrafficLightGroup = 8;
  const int32_t strayId = vehicle_->GetId();
  ASSERT_TRUE(LoadBytes(Save()));
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(7);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->mPhases.GetCount(), 1);
  EXPECT_NE(group->mPhases.Find(1), nullptr);
  EXPECT_EQ(group->mPhases.Find(2), nullptr);
  EXPECT_TRUE(console_.Printed("object " + std::to_string(strayId) + " names group 8"));
  // The stray light goes; the group's step does not reach it.
  auto* stray = scene_->FindGenericObject(strayId);
  ASSERT_NE(stray, nullptr);
  scene_->RemoveActor(stray);
  UpdateTrafficLightGroups(*scene_);
  const TrafficLightGroup* after = scene_->mTrafficLightGroups.FindValue(7);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->mPhases.GetCount(), 1);
}

// --- Damaged archives ---

TEST_F(SceneSave, ACutArchiveFailsWithItsSectionsMessage) {
  Populate();
  const std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  // Cut inside the version, the terrain heights, the actor records and the last bytes.
  for (const size_t keep : {kVersionOffset + 2, bytes.size() / 3, bytes.size() * 3 / 4, bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    console_.Clear();
    EXPECT_FALSE(LoadBytes(bytes.substr(0, keep)));
    EXPECT_FALSE(scene_->mLoadingArchive);
    bool named = false;
    for (const std::string& line : console_.Lines())
      named = named || line.find("failed") != std::string::npos || line.rfind("?", 0) == 0;
    EXPECT_TRUE(named) << "no message names the broken section";
  }
  // The whole archive still loads afterwards.
  EXPECT_TRUE(LoadBytes(bytes));
}

TEST_F(SceneSave, ARefusedArchiveLeavesTheRunningGameAsItWas) {
  Populate();
  const std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  // The running game: one more actor and another time than the savegame holds.
  AddActor(AK_TRIGGER, "running");
  scene_->SetTimeOfDay(6, 0, 0);
  const int running = scene_->GetActorCount();
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string unknownRecord = bytes;
  {
    // The marked object's record names an identifier no actor has.
    const std::string key = U32Bytes(static_cast<uint32_t>(kMarkedId)) + U32Bytes(AK_VEHICLE);
    const size_t list = unknownRecord.find(key);
    ASSERT_NE(list, std::string::npos);
    const size_t record = unknownRecord.find(key, list + key.size());
    ASSERT_NE(record, std::string::npos);
    PutU32(unknownRecord, record, 99999);
  }
  const Damage cases[] = {
      {"cut after the prototypes", bytes.substr(0, kVersionOffset + 24)},
      {"cut in the actor records", bytes.substr(0, bytes.size() / 2)},
      {"cut before the last byte", bytes.substr(0, bytes.size() - 1)},
      {"record of an unknown actor", unknownRecord},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LoadBytes(c.bytes));
    EXPECT_FALSE(scene_->mLoadingArchive);
    EXPECT_EQ(scene_->GetActorCount(), running);
    EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{6, 0, 0}));
    EXPECT_NE(scene_->FindGenericObject(kMarkedId), nullptr);
    EXPECT_EQ(scene_->mSelections[0].GetCount(), 1);
    EXPECT_NE(scene_->FindHose(5), nullptr);
  }
  // The whole archive still loads afterwards.
  EXPECT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(scene_->GetActorCount(), running - 1);
}

// Without a game session, a savegame refused at any point starts none (writing the running game
// aside neither); one read whole starts one, once, after the read, when the loaded scene stands.
TEST_F(SceneSave, OnlyAWholeSavegameStartsAGameSession) {
  class NoSession : public SaveSession {
   public:
    bool Exists() const override { return exists; }
    bool exists = false;
  } session;
  struct SessionBack {
    SaveSession& fixture;
    ~SessionBack() { SetSceneGameSession(&fixture); }
  } back{session_};
  Populate();
  const std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  SetSceneGameSession(&session);
  int actorsAtStart = -1;
  application_.onStartGameSession = [&] {
    actorsAtStart = scene_->GetActorCount();
    session.exists = true;
  };
  std::string flipped = bytes;
  flipped[kVersionOffset + 2] = static_cast<char>(0x7F);  // a version far too new
  for (const std::string& refused : {bytes.substr(0, kVersionOffset + 24), bytes.substr(0, bytes.size() / 2),
                                     bytes.substr(0, bytes.size() - 1), flipped}) {
    SCOPED_TRACE(refused.size());
    EXPECT_FALSE(LoadBytes(refused));
    EXPECT_EQ(application_.sessionStarts, 0);
    EXPECT_FALSE(session.exists);
  }
  ASSERT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(application_.sessionStarts, 1);
  EXPECT_EQ(actorsAtStart, scene_->GetActorCount());
  EXPECT_GT(actorsAtStart, 0);
  // With the session running, the next load starts none.
  ASSERT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(application_.sessionStarts, 1);
}

// A savegame cut at any point, or with any one byte changed, either loads or leaves the running
// game exactly as it was (it saves to the same bytes as before the attempt). The points cover
// the start byte by byte and the sections after the terrain heights evenly.
TEST_F(SceneSave, ADamagedArchiveLoadsOrLeavesTheRunningGameWhole) {
  Populate();
  const std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  AddActor(AK_TRIGGER, "running");
  scene_->SetTimeOfDay(6, 0, 0);
  const std::string running = Save("running.ksv");
  ASSERT_FALSE(running.empty());
  // The terrain size lies 20 bytes after the version, the heights follow its two values and
  // their block length.
  const size_t heightsEnd = kVersionOffset + 20 + 12 + 513u * 513u * 2u;
  ASSERT_LT(heightsEnd, bytes.size());
  std::vector<size_t> points;
  for (size_t at = 0; at < kVersionOffset + 36; at += 5) points.push_back(at);
  constexpr int kSpread = 20;
  for (int k = 0; k < kSpread; ++k) points.push_back(heightsEnd + (bytes.size() - heightsEnd) * k / kSpread);
  int refused = 0;
  for (const size_t at : points) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << (flip ? "byte changed at " : "cut at ") << at);
      std::string damaged = flip ? bytes : bytes.substr(0, at);
      if (flip) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      const bool loaded = LoadBytes(damaged);
      EXPECT_FALSE(scene_->mLoadingArchive);
      if (loaded) {
        // Whatever loaded is a game that saves; the running game comes back from its save.
        EXPECT_FALSE(Save("loaded.ksv").empty());
        ASSERT_TRUE(LoadBytes(running));
      } else {
        ++refused;
      }
      ASSERT_TRUE(Save("after.ksv") == running) << "the running game changed";
    }
  }
  EXPECT_GE(refused, static_cast<int>(points.size()));  // every cut at least
  // The whole archive still loads afterwards.
  EXPECT_TRUE(LoadBytes(bytes));
}

// A running game that cannot be written aside (here: no temporary folder) does not lock the
// player out: a good savegame still loads, and a damaged one leaves the scene empty, not
// half-made.
TEST_F(SceneSave, ASavegameLoadsWhenTheRunningGameCannotBeKept) {
  Populate();
  const std::string bytes = Save();
  ASSERT_FALSE(bytes.empty());
  const int saved = scene_->GetActorCount();
  AddActor(AK_TRIGGER, "running");
  const char* before = std::getenv("TMPDIR");
  const std::string previous = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent/zun-no-temporary-folder", 1);
  const bool loaded = LoadBytes(bytes);
  const bool refused = !LoadBytes(bytes.substr(0, bytes.size() / 2));
  const int afterRefusal = scene_->GetActorCount();
  if (before != nullptr) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(console_.Printed("?Scene savegame: the running game could not be kept"));
  EXPECT_TRUE(refused);
  EXPECT_EQ(afterRefusal, 0);
  EXPECT_FALSE(scene_->mLoadingArchive);
  // The whole archive loads again afterwards.
  EXPECT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(scene_->GetActorCount(), saved);
}

TEST_F(SceneSave, AFailingActorRecordIsNamed) {
  Populate();
  const std::string bytes = Save();
  FailingReads().push_back(kMarkedId);
  EXPECT_FALSE(LoadBytes(bytes));
  EXPECT_TRUE(console_.Printed("node->GetElement()->SerializeFrom failed (name = "));
  EXPECT_TRUE(console_.Printed("ID = " + std::to_string(kMarkedId) + ")"));
  EXPECT_FALSE(scene_->mLoadingArchive);
}

TEST_F(SceneSave, ARecordOfAnUnknownIdentifierIsNamed) {
  Populate();
  std::string bytes = Save();
  // The first record's identifier (after the hose) points at no actor: the actor list's first
  // entry is the house, stored before its record; change the record's copy only.
  auto* firstNode = scene_->mActors.First();
  ASSERT_NE(firstNode, nullptr);
  int32_t first = 0;
  if (firstNode != nullptr) {
    first = firstNode->mKey;
  }
  const std::string key = U32Bytes(static_cast<uint32_t>(first)) + U32Bytes(AK_HOUSE);
  const size_t list = bytes.find(key);
  ASSERT_NE(list, std::string::npos);
  // The record: identifier, then the actor's own record beginning with its kind and identifier.
  const std::string record = U32Bytes(static_cast<uint32_t>(first)) + U32Bytes(AK_HOUSE) +
                             U32Bytes(static_cast<uint32_t>(first));
  const size_t at = bytes.find(record, list + key.size());
  ASSERT_NE(at, std::string::npos);
  PutU32(bytes, at, 99999);
  EXPECT_FALSE(LoadBytes(bytes));
  EXPECT_TRUE(console_.Printed("node->GetElement()->SerializeFrom failed (ID = 99999)"));
}

TEST_F(SceneSave, ARecordNamingAnotherIdentifierIsRefused) {
  Populate();
  std::string bytes = Save();
  // The marked object's record: its identifier, then the actor's own record beginning with its
  // kind and identifier. The record's own identifier is changed; the list entry stays.
  const std::string record = U32Bytes(static_cast<uint32_t>(kMarkedId)) + U32Bytes(AK_VEHICLE) +
                             U32Bytes(static_cast<uint32_t>(kMarkedId));
  const size_t at = bytes.find(record);
  ASSERT_NE(at, std::string::npos);
  PutU32(bytes, at + 8, 77777);
  AddActor(AK_TRIGGER, "running");
  const int running = scene_->GetActorCount();
  EXPECT_FALSE(LoadBytes(bytes));
  EXPECT_TRUE(console_.Printed("names identifier 77777"));
  EXPECT_EQ(scene_->FindActor(77777), nullptr);
  EXPECT_EQ(scene_->GetActorCount(), running);
  // Every actor is found under the identifier it holds, so clearing removes each one once.
  for (auto* node = scene_->mActors.First(); node != nullptr; node = scene_->mActors.Next(node))
    EXPECT_EQ(node->mValue->GetId(), node->mKey);
  scene_->Clear();
  EXPECT_EQ(scene_->GetActorCount(), 0);
}

// An actor whose archive record names another identifier than its own.
class MisnamingSaveObject : public SaveObject {
 public:
  MisnamingSaveObject() : SaveObject(AK_PERSON) {}
  bool SerializeTo(BLArchive& archive) override {
    const int32_t own = mID;
    mID = 55555;
    const bool ok = SaveObject::SerializeTo(archive);
    mID = own;
    return ok;
  }
};

// The network shadow copy is read from the actor's record as a savegame is: a copy whose record
// names another identifier is refused, so no copy is filed under an identifier it does not hold.
TEST_F(SceneSave, AShadowCopyWhoseRecordNamesAnotherIdentifierIsRefused) {
  auto* misnaming = new MisnamingSaveObject();
  misnaming->payload = "misnamed";
  ASSERT_EQ(scene_->AddActor(misnaming, false), misnaming);
  SaveObject* plain = AddObject(AK_PERSON, "mod:Prototypes/man.xml", "plain");
  scene_->CreateNetShadow(misnaming);
  scene_->CreateNetShadow(plain);
  EXPECT_EQ(misnaming->mNetShadow, nullptr);
  EXPECT_EQ(scene_->mNetShadows.Find(misnaming->GetId()), nullptr);
  EXPECT_TRUE(console_.Printed("names identifier 55555"));
  ASSERT_NE(plain->mNetShadow, nullptr);
  EXPECT_EQ(plain->mNetShadow->GetId(), plain->GetId());
  EXPECT_EQ(static_cast<SaveObject*>(plain->mNetShadow)->payload, "plain");
}

TEST_F(SceneSave, AMapOfAnotherSizeIsRefused) {
  std::string bytes = Save();
  // The terrain size follows version, mod (empty), the session's first part, the counter and
  // the (empty) prototype list, 4 bytes each.
  const size_t size = kVersionOffset + 4 + 4 + 4 + 4 + 4;
  ASSERT_EQ(GetU32(bytes, size), 513u);
  PutU32(bytes, size, 512);
  EXPECT_FALSE(LoadBytes(bytes));
  EXPECT_TRUE(console_.Printed("?Invalid map size"));
}

}  // namespace
}  // namespace savetest
