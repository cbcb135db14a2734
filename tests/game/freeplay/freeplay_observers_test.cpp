// The freeplay observers on a scene built in code, driven by the freeplay controller in a game
// session: the observer field of the watched object, the controller's per-tick walk (results,
// appends and removals during it), the delivery of the mission hooks with their answer rules,
// and the observer block of the controller's record (same bytes again after a load, the load
// creators, refused records).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/actors/trigger.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_play.h"
#include "game/play/mission_player.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/support/file_bytes.h"
#include "tests/game/freeplay/freeplay_record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// What the test observers did, in order ("update:A", "end:B", "gone:A").
std::vector<std::string>& FpTestLog() {
  static std::vector<std::string> log;
  return log;
}

class FpTestObserver : public EFreeplayObserver {
 public:
  FpTestObserver(int32_t type, int32_t watched, std::string name)
      : EFreeplayObserver(type, watched), tag(std::move(name)) {}
  // The load construction.
  explicit FpTestObserver(int32_t type) : EFreeplayObserver(type), tag("loaded") {}
  ~FpTestObserver() override { FpTestLog().push_back("gone:" + tag); }

  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    archive.WriteInt32(extra);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    archive.ReadInt32(extra);
    return !archive.HasFailed();
  }

  int32_t Update() override {
    FpTestLog().push_back("update:" + tag);
    if (onUpdate) onUpdate(*this);
    // Read after the callback: a removal from inside it must leave the observer alive.
    return result;
  }
  int32_t OnActionEnd(const char*, EActionInfo*) override { return Heard("end", answer); }
  int32_t OnActionStart(const char*, EActionInfo*) override { return Heard("start", answer); }
  int32_t OnActionAbort(const char*, EActionInfo*) override { return Heard("abort", answer); }
  int32_t OnPathEnd(Actor*, EGenericObject*) override { return Heard("pathend", answer); }
  int32_t OnMoveCollision(EGenericObject*, EGenericObject*, int32_t) override { return Heard("move", answer); }
  bool IsShotAllowed(EGenericObject*, EGenericObject*, const eng::Vec4*) override { return Heard("shot", allow); }
  bool IsBulldozeAllowed(EGenericObject*, EGenericObject*) override { return Heard("bulldoze", allow); }
  bool IsCommandAllowed(const char*, EGenericObject*, EGenericObject*) override { return Heard("command", allow); }
  void OnTrigger(const char*, EGenericObject*) override { Heard("trigger", 0); }
  void OnObjectUsed(EGenericObject*, EGenericObject*) override { Heard("used", 0); }
  void OnCollision(EGenericObject*, EGenericObject*, const eng::Vec4&, const eng::Vec4&, float) override {
    Heard("collision", 0);
  }
  int32_t GetNegotiationPersonId() const override { return negotiation; }

  std::string tag;
  int32_t result = 0;
  int32_t answer = 0;
  bool allow = true;
  int32_t extra = 0;
  int32_t negotiation = -1;
  std::function<void(FpTestObserver&)> onUpdate;

 private:
  template <typename T>
  T Heard(const char* hook, T value) {
    FpTestLog().push_back(std::string(hook) + ":" + tag);
    return value;
  }
};

// The play scripts' test observer: "FpPlayObserver NAME TICKS" watches the named object and,
// after TICKS updates, finishes the event "EFPTestTheft" as failed with announcement and ends.
EFreeplayObserver* FpMakePlayObserver(const std::vector<std::string>& args, std::string& error) {
  if (args.size() != 2) {
    error = "FpPlayObserver takes NAME TICKS";
    return nullptr;
  }
  const int32_t watched = FreeplayPlayObjectId(args[0], error);
  if (watched < 0) return nullptr;
  auto* observer = new FpTestObserver(31, watched, "play");
  const int ticks = std::stoi(args[1]);
  observer->onUpdate = [ticks, count = 0](FpTestObserver& self) mutable {
    if (++count < ticks) return;
    if (EFreeplayEvent* event = EFreeplay::Running()->FindEventByType("EFPTestTheft")) event->Finish(false, true);
    self.result = 1;
  };
  return observer;
}

template <int32_t Type>
EFreeplayObserver* FpMakeTestObserver() {
  return new FpTestObserver(Type);
}

// A game object whose partner (the person it is linked to) the test sets.
class FpUnit : public EGenericObject {
 public:
  FpUnit() : EGenericObject(AK_OBJECT) {}
  int32_t GetPartnerId() const override { return partner; }
  int32_t partner = -1;
};

class FpSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 10.0;
};

class FreeplayObservers : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    FpTestLog().clear();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The constructor makes it the session's running mission; the session owns it.
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    for (int32_t type : {0, 1, 4, 7, 11, 13, 16, 30, 31, 40, 43}) RegisterTestCreator(type);
  }
  void TearDown() override {
    RegisterFreeplayPlayObserver("FpPlayObserver", 31, nullptr);
    game.reset();
    scene.reset();
    for (int32_t type = 0; type < EFreeplayObserver::kTypeCount; ++type) RegisterFreeplayObserverCreator(type, nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  static void RegisterTestCreator(int32_t type) {
    static constexpr FreeplayObserverCreator kCreators[] = {
        FpMakeTestObserver<0>,  FpMakeTestObserver<1>,  FpMakeTestObserver<4>,  FpMakeTestObserver<7>,
        FpMakeTestObserver<11>, FpMakeTestObserver<13>, FpMakeTestObserver<16>, FpMakeTestObserver<30>,
        FpMakeTestObserver<31>, FpMakeTestObserver<40>, FpMakeTestObserver<43>};
    static constexpr int32_t kTypes[] = {0, 1, 4, 7, 11, 13, 16, 30, 31, 40, 43};
    for (size_t i = 0; i < std::size(kTypes); ++i)
      if (kTypes[i] == type) RegisterFreeplayObserverCreator(type, kCreators[i]);
  }

  FpUnit* AddUnit(const char* name) {
    auto* unit = new FpUnit();
    unit->SetName(BLString(name).ToWide());
    return static_cast<FpUnit*>(scene->AddActor(unit, false));
  }
  FpTestObserver* Add(int32_t type, int32_t watched, const char* tag) {
    auto* observer = new FpTestObserver(type, watched, tag);
    controller->AddObserver(observer);
    return observer;
  }
  int Count(const std::string& entry) const {
    int count = 0;
    for (const std::string& line : FpTestLog()) count += line == entry ? 1 : 0;
    return count;
  }
  std::string Path(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-freeplay");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  static bool Save(EFreeplay& freeplay, const std::string& file) {
    return freeplaytest::SaveFreeplayRecord(freeplay, file);
  }
  static bool Load(EFreeplay& freeplay, const std::string& file) {
    return freeplaytest::LoadFreeplayRecord(freeplay, file);
  }
  static void WriteBytes(const std::string& file, const std::string& bytes) {
    testsupport::WriteBytes(file, bytes);
    ASSERT_EQ(testsupport::ReadBytes(file), bytes) << file;
  }

  testsupport::RecordingConsole console;
  FpSessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// The observer field

TEST_F(FreeplayObservers, ObserverFieldFollowsTheObserversLife) {
  FpUnit* watched = AddUnit("thief");
  FpUnit* other = AddUnit("bystander");
  ASSERT_EQ(watched->GetObserverType(), -1);
  FpTestObserver* observer = Add(7, watched->GetId(), "A");
  EXPECT_EQ(watched->GetObserverType(), 7);
  EXPECT_EQ(observer->GetWatchedObject(), watched);
  // Ending it (Update answers 1) deletes it and resets the field.
  observer->result = 1;
  controller->UpdateObservers();
  EXPECT_EQ(Count("gone:A"), 1);
  EXPECT_EQ(watched->GetObserverType(), -1);

  // An identifier nothing has changes no field, and the observer is still kept and updated.
  FpTestObserver* lost = Add(13, 987654, "B");
  EXPECT_EQ(lost->GetWatchedObject(), nullptr);
  EXPECT_EQ(watched->GetObserverType(), -1);
  EXPECT_EQ(other->GetObserverType(), -1);
  controller->UpdateObservers();
  EXPECT_EQ(Count("update:B"), 1);
  EXPECT_TRUE(controller->HasObserverOfType(13));
}

TEST_F(FreeplayObservers, DeletingAfterTheObjectWasRemovedWritesNothing) {
  FpUnit* watched = AddUnit("dog");
  const int32_t id = watched->GetId();
  FpTestObserver* observer = Add(7, id, "A");
  scene->RemoveActor(watched);  // the object is freed: the destructor must not reach it
  ASSERT_EQ(scene->FindGenericObject(id), nullptr);
  EXPECT_EQ(observer->GetWatchedObject(), nullptr);
  controller->RemoveObserverByType(7);
  EXPECT_EQ(Count("gone:A"), 1);
  EXPECT_FALSE(controller->HasObserverOfType(7));
}

// ---------------------------------------------------------------------------------------------
// The per-tick walk

TEST_F(FreeplayObservers, OnlyAnUpdateResultOfExactlyOneEndsAnObserver) {
  struct Row {
    int32_t result;
    bool kept;
  };
  const Row rows[] = {{0, true}, {2, true}, {7, true}, {-1, true}, {1, false}};
  int32_t type = 0;
  for (const Row& row : rows) {
    FpTestObserver* observer = Add(type, 0, ("r" + std::to_string(row.result)).c_str());
    observer->result = row.result;
    type += 1;
  }
  controller->UpdateObservers();
  controller->UpdateObservers();
  for (const Row& row : rows) {
    const std::string tag = "r" + std::to_string(row.result);
    EXPECT_EQ(Count("gone:" + tag), row.kept ? 0 : 1) << "result " << row.result;
    EXPECT_EQ(Count("update:" + tag), row.kept ? 2 : 1) << "result " << row.result;
  }
  EXPECT_EQ(controller->GetObservers().Size(), 4u);
}

TEST_F(FreeplayObservers, TheSessionsTickStepsTheObservers) {
  FpTestObserver* observer = Add(0, 0, "A");
  (void)observer;
  game->SetTickTime(0.0f);
  game->Update(true);
  for (int i = 0; i < 5; ++i) {
    host.seconds += 0.05;
    game->Update(true);
  }
  EXPECT_GE(Count("update:A"), 4);
}

TEST_F(FreeplayObservers, AnObserverAppendedDuringTheWalkIsReachedUnlessTheLastAddedIt) {
  // The first of two appends one: it is updated in the same walk.
  FpTestObserver* first = Add(0, 0, "first");
  Add(1, 0, "last");
  first->onUpdate = [this](FpTestObserver& self) {
    Add(4, 0, "child");
    self.onUpdate = nullptr;
  };
  controller->UpdateObservers();
  EXPECT_EQ(FpTestLog(), (std::vector<std::string>{"update:first", "update:last", "update:child"}));

  // The last appends one: it waits for the next walk.
  FpTestLog().clear();
  FpTestObserver* child = static_cast<FpTestObserver*>(controller->GetObservers().FindByType(4));
  child->onUpdate = [this](FpTestObserver& self) {
    Add(7, 0, "grandchild");
    self.onUpdate = nullptr;
  };
  controller->UpdateObservers();
  EXPECT_EQ(FpTestLog(), (std::vector<std::string>{"update:first", "update:last", "update:child"}));
  controller->UpdateObservers();
  EXPECT_EQ(Count("update:grandchild"), 1);
}

TEST_F(FreeplayObservers, ARemovalDuringTheWalkIsCleanAndDeletesOnceTheCallReturned) {
  FpUnit* saboteur = AddUnit("saboteur");
  FpUnit* bystander = AddUnit("bystander");
  // The saboteur's escape step takes its own observer out from inside its Update, and the
  // observer keeps working after the call (it reads its result): it must still be alive.
  FpTestObserver* own = Add(0, saboteur->GetId(), "saboteur");
  FpTestObserver* next = Add(1, bystander->GetId(), "next");
  Add(4, 0, "after");
  own->result = 5;
  own->onUpdate = [this](FpTestObserver& self) {
    controller->RemoveObserverByType(0);
    // Taken out at once: neither found nor asked any more.
    EXPECT_FALSE(controller->HasObserverOfType(0));
    // And the next one in the list too: the walk must not step onto it.
    controller->RemoveObserverByType(1);
    EXPECT_EQ(Count("gone:saboteur"), 0);
    self.extra = 99;  // still alive
  };
  (void)next;
  controller->UpdateObservers();
  EXPECT_EQ(FpTestLog(),
            (std::vector<std::string>{"update:saboteur", "update:after", "gone:saboteur", "gone:next"}));
  EXPECT_EQ(saboteur->GetObserverType(), -1);
  EXPECT_EQ(bystander->GetObserverType(), -1);
  EXPECT_EQ(controller->GetObservers().Size(), 1u);
  // A removal outside a walk deletes at once.
  controller->RemoveObserverByType(4);
  EXPECT_EQ(Count("gone:after"), 1);
  controller->RemoveObserverByType(4);  // none left: nothing happens
}

TEST_F(FreeplayObservers, AWatchedIdentifierOfMinusOneIsUpdatedButHearsNoHook) {
  FpUnit* unit = AddUnit("unit");
  Add(4, -1, "blind");
  EActionInfo info;
  info.owner = unit;
  controller->UpdateObservers();
  controller->OnActionEnd("EActionUse", &info);
  controller->OnActionStart("EActionUse", &info);
  controller->IsShotAllowed(unit, nullptr, nullptr);
  controller->OnTrigger("t", unit);
  EXPECT_EQ(FpTestLog(), std::vector<std::string>{"update:blind"});
}

// ---------------------------------------------------------------------------------------------
// Hook delivery

TEST_F(FreeplayObservers, ActionEndsAndStartsReachTheObserversTheyConcern) {
  FpUnit* watched = AddUnit("watched");
  FpUnit* partner = AddUnit("partner");
  FpUnit* hostage = AddUnit("hostage");
  FpUnit* stranger = AddUnit("stranger");
  watched->partner = partner->GetId();
  enum Who { kWatched, kPartner, kHostage, kStranger, kNone };
  struct Row {
    const char* action;
    int32_t type;
    Who owner;
    Who target;
    bool tutorial;
    bool hearsEnd;
    bool hearsStart;
  };
  const Row rows[] = {
      // Types 4, 30, 40 and 43 hear every end; 4 every start.
      {"EActionWalk", 4, kStranger, kNone, false, true, true},
      {"EActionWalk", 30, kStranger, kNone, false, true, false},
      {"EActionWalk", 40, kStranger, kNone, false, true, false},
      {"EActionWalk", 43, kStranger, kNone, false, true, false},
      {"EActionWalk", 0, kStranger, kNone, false, false, false},
      // The acting object is the watched one.
      {"EActionWalk", 0, kWatched, kNone, false, true, true},
      // Uses and victim checks by anyone.
      {"EActionUse", 0, kStranger, kStranger, false, true, true},
      {"EActionCheckVictim", 0, kStranger, kStranger, false, true, false},
      // Negotiations.
      {"EActionNegotiate", 0, kStranger, kWatched, false, true, true},
      {"EActionNegotiate", 0, kStranger, kStranger, false, false, false},
      {"EActionNegotiate", 7, kStranger, kHostage, false, true, false},
      {"EActionNegotiate", 16, kStranger, kPartner, false, true, false},
      {"EActionNegotiate", 16, kStranger, kHostage, false, false, false},
      {"EActionNegotiate", 13, kStranger, kStranger, false, true, false},
      {"EActionNegotiate", 11, kStranger, kStranger, false, true, false},
      // Fights, equipment, unlinking, arrests.
      {"EActionFightPerson", 13, kStranger, kStranger, false, true, false},
      {"EActionFightPerson", 11, kStranger, kStranger, false, false, false},
      {"EActionUseEquipment", 16, kStranger, kPartner, false, true, false},
      {"EActionUseEquipment", 16, kStranger, kStranger, false, false, false},
      {"EActionUseEquipment", 0, kStranger, kPartner, false, false, false},
      {"EActionUnlinkPerson", 0, kStranger, kWatched, false, true, false},
      {"EActionUnlinkPerson", 0, kStranger, kStranger, false, false, false},
      {"EActionArrest", 0, kStranger, kWatched, false, false, true},
      {"EActionArrest", 0, kStranger, kStranger, false, false, false},
      // Moves under the tutorial flag.
      {"EActionMove", 0, kStranger, kNone, true, false, true},
      {"EActionMove", 0, kStranger, kNone, false, false, false},
  };
  FpUnit* const units[] = {watched, partner, hostage, stranger, nullptr};
  // The target comes as an object, or by its identifier as the negotiation, the arrest, the use
  // of equipment and the unlinking report it: both reach the same observers.
  for (const bool byId : {false, true}) {
    for (const Row& row : rows) {
      controller->GetObservers().Clear();
      FpTestLog().clear();
      FpTestObserver* observer = Add(row.type, watched->GetId(), "o");
      observer->negotiation = hostage->GetId();
      controller->SetTrainingMode(row.tutorial);
      EActionInfo info;
      info.owner = units[row.owner];
      if (byId && units[row.target] != nullptr)
        info.SetInt(1, units[row.target]->GetId());
      else
        info.SetObject(1, units[row.target]);
      controller->OnActionEnd(row.action, &info);
      controller->OnActionStart(row.action, &info);
      EXPECT_EQ(Count("end:o"), row.hearsEnd ? 1 : 0) << row.action << " type " << row.type << " by id " << byId;
      EXPECT_EQ(Count("start:o"), row.hearsStart ? 1 : 0) << row.action << " type " << row.type << " by id " << byId;
    }
  }
}

TEST_F(FreeplayObservers, TheAnswerRulesStopAtTheFirstAnswerThatDecides) {
  FpUnit* watched = AddUnit("watched");
  FpUnit* stranger = AddUnit("stranger");
  FpTestObserver* first = Add(40, watched->GetId(), "first");
  FpTestObserver* second = Add(43, watched->GetId(), "second");
  EActionInfo info;
  info.owner = watched;

  // Number answers: the first non-zero one, later observers are not asked.
  first->answer = 0;
  second->answer = 3;
  EXPECT_EQ(controller->OnActionEnd("EActionWalk", &info), 3);
  first->answer = 2;
  FpTestLog().clear();
  EXPECT_EQ(controller->OnActionEnd("EActionWalk", &info), 2);
  EXPECT_EQ(controller->OnActionAbort("EActionWalk", &info), 2);
  EXPECT_EQ(controller->OnPathEnd(nullptr, watched), 2);
  EXPECT_EQ(controller->OnMoveCollision(watched, stranger, 1), 2);
  EXPECT_EQ(Count("end:second") + Count("abort:second") + Count("pathend:second") + Count("move:second"), 0);
  // Aborts and path ends of another object reach nobody.
  info.owner = stranger;
  FpTestLog().clear();
  EXPECT_EQ(controller->OnActionAbort("EActionWalk", &info), 0);
  EXPECT_EQ(controller->OnPathEnd(nullptr, stranger), 0);
  EXPECT_TRUE(FpTestLog().empty());

  // Permissions: false as soon as one says false; true when all allow.
  EXPECT_TRUE(controller->IsShotAllowed(stranger, watched, nullptr));
  EXPECT_TRUE(controller->IsCommandAllowed("Arrest", stranger, watched));
  EXPECT_TRUE(controller->IsBulldozeAllowed(stranger, watched));
  first->allow = false;
  FpTestLog().clear();
  EXPECT_FALSE(controller->IsShotAllowed(stranger, watched, nullptr));
  EXPECT_FALSE(controller->IsCommandAllowed("Arrest", stranger, watched));
  EXPECT_FALSE(controller->IsBulldozeAllowed(stranger, watched));
  EXPECT_EQ(Count("shot:second") + Count("command:second") + Count("bulldoze:second"), 0);

  // Reports reach everybody; triggers only type 4 and the observers of the object.
  FpTestLog().clear();
  controller->OnObjectUsed(stranger, watched);
  controller->OnCollision(stranger, watched, {}, {}, 1.0f);
  EXPECT_EQ(Count("used:first") + Count("used:second") + Count("collision:first") + Count("collision:second"), 4);
  Add(4, 0, "railway");
  FpTestLog().clear();
  controller->OnTrigger("crossing", stranger);
  EXPECT_EQ(FpTestLog(), std::vector<std::string>{"trigger:railway"});
  controller->OnTrigger("crossing", watched);
  EXPECT_EQ(Count("trigger:first") + Count("trigger:second"), 2);
}

// ---------------------------------------------------------------------------------------------
// The record

TEST_F(FreeplayObservers, SaveLoadAndSaveAgainGiveTheSameBytes) {
  FpUnit* watched = AddUnit("watched");
  FpTestObserver* first = Add(7, watched->GetId(), "A");
  first->extra = 1234;
  // Type 31 (the swine flu, watching no object) loads like every other type.
  Add(31, 0, "B")->extra = -5;
  Add(0, -1, "C");
  const std::string once = Path("once.ksv");
  const std::string again = Path("again.ksv");
  ASSERT_TRUE(Save(*controller, once));

  // A load deletes the observers first (the field goes back to -1) and does not touch it then.
  ASSERT_TRUE(Load(*controller, once));
  EXPECT_EQ(Count("gone:A") + Count("gone:B") + Count("gone:C"), 3);
  EXPECT_EQ(watched->GetObserverType(), -1);
  ASSERT_EQ(controller->GetObservers().Size(), 3u);
  auto* loaded = static_cast<FpTestObserver*>(controller->GetObservers().FindByType(31));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->extra, -5);
  EXPECT_EQ(controller->GetObservers().FindByType(7)->GetWatchedId(), watched->GetId());
  ASSERT_TRUE(Save(*controller, again));
  EXPECT_EQ(testsupport::ReadBytes(once), testsupport::ReadBytes(again));
}

TEST_F(FreeplayObservers, RefusedObserverBlocksFailTheLoadCleanly) {
  Add(7, 0, "A")->extra = 1;
  Add(31, 0, "B");
  const std::string good = Path("good.ksv");
  ASSERT_TRUE(Save(*controller, good));
  const std::string bytes = testsupport::ReadBytes(good);
  // The observer block follows the marker block and the roster's records: count, then (type,
  // type, watched, extra) each.
  const size_t blockSize = 4 + 2 * 16;
  const size_t block = freeplaytest::ObserverBlockOffset(*controller, Path("front.ksv"));
  ASSERT_GT(bytes.size(), block + blockSize);
  auto withInt = [&](size_t at, int32_t value) {
    std::string changed = bytes;
    for (int i = 0; i < 4; ++i) changed[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return changed;
  };
  struct Row {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const Row rows[] = {
      {"unknown type", withInt(block + 4 + 16, 44), "?EFreeplay::SerializeFrom: unknown observer type found"},
      {"type out of range", withInt(block + 4, -3), "?EFreeplay::SerializeFrom: unknown observer type found"},
      {"a million observers", withInt(block, 1000000), "?EFreeplay::SerializeFrom: observer count"},
      {"negative count", withInt(block, -1), "?EFreeplay::SerializeFrom: observer count"},
      {"record of another type", withInt(block + 4 + 4, 13), "?EFreeplay::SerializeFrom: the record of observer 0"},
      {"cut record", bytes.substr(0, block + blockSize - 2), "?EFreeplay::SerializeFrom:"},
      {"cut count", bytes.substr(0, block + 2), "?EFreeplay::SerializeFrom: observer count"},
  };
  for (const Row& row : rows) {
    console.Clear();
    const std::string file = Path("bad.ksv");
    WriteBytes(file, row.bytes);
    EXPECT_FALSE(Load(*controller, file)) << row.what;
    EXPECT_TRUE(console.Printed(row.line)) << row.what;
  }
  // The good record still loads afterwards.
  EXPECT_TRUE(Load(*controller, good));
  EXPECT_EQ(controller->GetObservers().Size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Play scripts

TEST_F(FreeplayObservers, PlayScriptsMakeObserversAndWaitForThemAndTheirEvents) {
  FpUnit* thief = AddUnit("thief");
  auto* event = new EFPPendingKind("EFPTestTheft");
  controller->AddEvent(event);
  event->MarkActive();
  RegisterFreeplayPlayObserver("FpPlayObserver", 31, &FpMakePlayObserver);
  MissionPlayer player(nullptr);
  std::string error;
  ASSERT_TRUE(player.Load("observer FpPlayObserver thief 10\n"
                          "expect observer FpPlayObserver present\n"
                          "expect never result 2\n"
                          "until event EFPTestTheft finished failed within 2\n"
                          "expect event EFPTestTheft finished announced\n"
                          "expect observer FpPlayObserver gone\n",
                          error))
      << error;
  game->SetTickTime(0.0f);
  game->Update(true);
  for (int frame = 0; frame < 100 && player.Frame(); ++frame) {
    if (frame == 0) {
      EXPECT_EQ(thief->GetObserverType(), 31);
    }
    host.seconds += 0.05;
    game->Update(true);
  }
  EXPECT_TRUE(player.HasPassed()) << player.GetFailure();
  EXPECT_EQ(thief->GetObserverType(), -1);

  // Forms the player does not know are refused with their line.
  struct Row {
    const char* script;
    const char* error;
  };
  const Row refused[] = {
      {"observer\n", "line 1: observer"},
      {"freeplay\n", "line 1: freeplay"},
      {"expect observer FpPlayObserver here\n", "line 1: expect observer FpPlayObserver here"},
      {"until event EFPTestTheft finished maybe within 1\n", "line 1: until event EFPTestTheft finished maybe within 1"},
  };
  for (const Row& row : refused) {
    MissionPlayer bad(nullptr);
    std::string why;
    EXPECT_FALSE(bad.Load(row.script, why)) << row.script;
    EXPECT_EQ(why, row.error);
  }
  // An unknown class, an unknown actor and an event the controller does not keep fail at their line.
  const Row failing[] = {
      {"observer Nobody thief\n", "line 1: observer Nobody thief (no observer class Nobody)"},
      {"observer FpPlayObserver nobody 1\n", "line 1: observer FpPlayObserver nobody 1 (no object nobody)"},
      {"expect event EFPUnknown finished ok\n", "line 1: expect event EFPUnknown finished ok (no event EFPUnknown)"},
  };
  for (const Row& row : failing) {
    MissionPlayer bad(nullptr);
    std::string why;
    ASSERT_TRUE(bad.Load(row.script, why)) << why;
    EXPECT_FALSE(bad.Frame());
    EXPECT_EQ(bad.GetFailure(), row.error);
  }
}

TEST_F(FreeplayObservers, PlayScriptsFindWhatAnEventTaggedAndWriteItsEndsDown) {
  AddUnit("decoy");
  FpUnit* bag = AddUnit("bag");
  auto* event = new EFPPendingKind("EFPTestTheft");
  controller->AddEvent(event);
  event->MarkActive();
  bag->mEventType = event->GetEventId();
  using Words = std::vector<std::string>;
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"tagged", "object", "of", "EFPTestTheft"}), bag);
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"tagged", "vehicle", "of", "EFPTestTheft"}), nullptr);
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"victim", "of", "EFPTestTheft"}), nullptr);
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"tagged", "object", "of", "EFPUnknown"}), nullptr);
  EXPECT_FALSE(FreeplayPlaySelectorKnown(Words{"tagged", "house", "of", "EFPTestTheft"}));

  // The player reaches the tagged object through its selectors, and writes the event's end.
  MissionPlayer player(nullptr);
  std::string error;
  ASSERT_TRUE(player.Load("expect actor tagged object of EFPTestTheft gone\n", error)) << error;
  game->SetTickTime(0.0f);
  game->Update(true);
  EXPECT_FALSE(player.Frame());
  EXPECT_EQ(player.GetFailure(),
            "line 1: expect actor tagged object of EFPTestTheft gone (tagged object of EFPTestTheft is there, at "
            "-65500 65500 -65500)");
  const int32_t number = event->GetEventId();
  event->Finish(false, true);
  ASSERT_FALSE(player.GetTranscript().empty());
  EXPECT_NE(player.GetTranscript().back().find("] failed EFPTestTheft nr " + std::to_string(number)), std::string::npos)
      << player.GetTranscript().back();
  // A pending kind never starts: "trigger ... within" gives up after its seconds, naming it.
  MissionPlayer trigger(nullptr);
  ASSERT_TRUE(trigger.Load("trigger EFPTestTheft within 0.2\n", error)) << error;
  int frames = 0;
  while (trigger.Frame() && frames < 100) {
    ++frames;
    game->Update(true);
  }
  EXPECT_GE(frames, 3);
  EXPECT_NE(trigger.GetFailure().find("EFPTestTheft"), std::string::npos) << trigger.GetFailure();
  MissionPlayer refused(nullptr);
  EXPECT_FALSE(refused.Load("trigger EFPTestTheft within\n", error));
  // "hidden" stands right after the kind, before "within".
  for (const char* known : {"trigger EFPTestTheft hidden\n", "trigger EFPTestTheft hidden within 5\n"}) {
    MissionPlayer script(nullptr);
    EXPECT_TRUE(script.Load(known, error)) << known << error;
  }
  for (const char* unknown : {"trigger EFPTestTheft within 5 hidden\n", "trigger EFPTestTheft secret\n",
                              "trigger EFPTestTheft hidden within\n"}) {
    MissionPlayer script(nullptr);
    EXPECT_FALSE(script.Load(unknown, error)) << unknown;
  }
}

// A load makes the controller anew with its draws on; a script that turned them off keeps them
// off over the load, so that no drawn event joins its play.
TEST_F(FreeplayObservers, PlayScriptsKeepTheDrawsOffOverALoad) {
  MissionPlayer player(nullptr);
  int loads = 0;
  player.SetSlotServices([](const std::string&) { return true; },
                         [&](const std::string&) {
                           ++loads;
                           controller = new EFreeplay();  // the session deletes the one replaced
                           return EFreeplay::Running() == controller && controller->AreDrawsEnabled();
                         });
  std::string error;
  ASSERT_TRUE(player.Load("draws off\nsave fp\nload fp\n", error)) << error;
  game->SetTickTime(0.0f);
  for (int frame = 0; frame < 20 && player.Frame(); ++frame) game->Update(true);
  EXPECT_TRUE(player.HasPassed()) << player.GetFailure();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(controller->AreDrawsEnabled());

  // Draws turned on again stay on over a load.
  MissionPlayer again(nullptr);
  again.SetSlotServices([](const std::string&) { return true; },
                        [&](const std::string&) {
                          controller = new EFreeplay();
                          return true;
                        });
  ASSERT_TRUE(again.Load("draws off\ndraws on\nload fp\n", error)) << error;
  for (int frame = 0; frame < 20 && again.Frame(); ++frame) game->Update(true);
  EXPECT_TRUE(again.HasPassed()) << again.GetFailure();
  EXPECT_TRUE(controller->AreDrawsEnabled());
}

// ---------------------------------------------------------------------------------------------
// The least event base

TEST_F(FreeplayObservers, EventsActivateOnceAndFinishOnce) {
  // The roster's own object of the kind is found by its type name.
  EFreeplayEvent* event = controller->FindEventByType("EFPSaboteur");
  ASSERT_NE(event, nullptr);
  event->SetCountdown(5.0f);
  event->Finish(true, true);  // not active: nothing
  EXPECT_FALSE(controller->GetLastEnd(*event).finished);
  event->MarkActive();
  const int32_t id = event->GetEventId();
  EXPECT_GE(id, 0);
  EXPECT_EQ(controller->FindEventById(id), event);
  event->Finish(false, true);
  event->Finish(true, false);  // the second finish does nothing
  const EFreeplay::EventEnd end = controller->GetLastEnd(*event);
  EXPECT_TRUE(end.finished);
  EXPECT_FALSE(end.success);
  EXPECT_TRUE(end.announced);
  EXPECT_FALSE(event->IsActive());
  EXPECT_EQ(event->GetEventId(), -1);
  EXPECT_EQ(event->GetCountdown(), -1.0f);
  // The next run takes a new number.
  event->MarkActive();
  EXPECT_GT(event->GetEventId(), id);
  EXPECT_FALSE(EFreeplayEvent::IsCivilianPrototype(nullptr));
}

}  // namespace
