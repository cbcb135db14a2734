// The technical incidents' observers on scenes built in code under a running freeplay controller
// (TechnicalObservers): the live box's shocks, sparks and record with and without its sparks; the
// power line's switch, its record and the older record that watched the switch; the missing
// person found only by a rescue dog's turn towards it; the crashed car freed only by a lift near
// it. The railway line's observer (RailwayObserver): two lines with the empty suffix and "b"
// taking only their own objects, a barrier area holding its gate open, the engine's hits, the idle
// engine's queued actions and the coupled cars.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/freeplay/events/blackout_events.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/railway_observer.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// The record version that Save and Load set on the archive unless a test passes an older one.
constexpr int32_t kNow = static_cast<int32_t>(RecordVersion::kSceneArchive);
// The archive file's own header before the first field.
constexpr size_t kArchiveHeader = 5;

// Stands in for the "Use" command when the registry has none, so that a person in the box test can
// be given it by name. It adds nothing to ECommand but the name.
class TechObserverCommand final : public ECommand {
 public:
  explicit TechObserverCommand(const char* name) : ECommand(name) {}
};

class TechnicalObservers : public ::testing::Test {
 protected:
  // Builds the world from the outside in: console and session host first, then the actor classes
  // and the particle manager, then the scene, the game and the controller. The observers make
  // particles and look up actors as soon as they are constructed, so all of this has to stand
  // before a test body runs.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    EPath::RegisterClass();
    VirtualObject::RegisterClass();
    ParticleManager::Create();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // A square of 12000 units a side around the origin, laid down before the controller creates
    // its events.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    controller->CreateEvents();
    // A fixed seed makes the random spark delays the same on each run; the tests still check
    // ranges, not exact draws.
    BLSeedRand15(7);
    folder = testsupport::MakeTempFolder("zun-fptechobservers");
    device = std::make_unique<FSDeviceLocal>();
    // Replaces the field's 0.05 with the session's own tick length, which the tests use to turn
    // seconds into numbers of updates.
    tick = GetSceneGameSession().GetTickLength();
  }
  // Takes things down roughly in reverse: the game before the scene it was built on, the particle
  // manager after both. Host and console are members of this fixture, so the global pointers to
  // them are cleared before the members die.
  void TearDown() override {
    game.reset();
    scene.reset();
    ParticleManager::Destroy();
    device.reset();
    testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // Places the object before it joins the scene and returns the pointer that AddActor gives back.
  // The name matters to the railway tests, where the observer finds its parts by name.
  EGenericObject* AddObject(uint32_t kind, const char* name, float x = 0.0f, float y = 0.0f) {
    auto* object = new EGenericObject(kind);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  // Life is set after the role, so the 200 holds whatever the role assigns. Tests that expect an
  // injured person at 100 depend on this starting value.
  EPerson* AddPerson(float x, float y, int32_t role = PRT_CIVILIAN) {
    auto* person = new EPerson();
    person->mPosition = {x, y, 0.0f};
    scene->AddActor(person, false);
    person->SetRole(role, true);
    person->mMaxLife = 200.0f;
    person->mLife = 200.0f;
    return person;
  }
  // Unlike the helpers above, the vehicle is named and positioned after it has joined the scene.
  // Its function type stays at the default until a test sets one.
  EVehicle* AddVehicle(const char* name, float x, float y) {
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    vehicle->SetName(BLString(name).ToWide());
    vehicle->SetPosition(x, y, 0.0f);
    return vehicle;
  }
  std::string File(const char* name) const { return (folder / name).string(); }
  // The version is set after opening and before the first field, since it selects the layout
  // written. The result is true only if both the observer and the closing of the file succeed;
  // Close comes first in the condition so that the file is closed even when writing failed.
  static bool Save(EFreeplayObserver& observer, const std::string& file, int32_t version = kNow) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(version);
    const bool saved = observer.SerializeTo(out);
    return out.Close() && saved;
  }
  // Must be given the same version as the matching Save, otherwise the fields are read by another
  // layout. Returns what the observer reports, so a record cut short shows up as false.
  static bool Load(EFreeplayObserver& observer, const std::string& file, int32_t version = kNow) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return observer.SerializeFrom(in);
  }
  // Reads in binary mode so that sizes and offsets match the file exactly, the archive header
  // included. A file that can't be opened gives an empty string.
  static std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The report of an action by the actor with the object in slot 1 (and, for a turn, slot 4).
  static EActionInfo Report(EGenericObject* actor, const EGenericObject* target, float* duration = nullptr) {
    EActionInfo info;
    info.owner = actor;
    // A null target is written as id 0.
    info.SetInt(1, target != nullptr ? target->GetId() : 0);
    info.SetInt(4, target != nullptr ? target->GetId() : 0);
    // Slot 3 carries a pointer to the caller's own float, so an observer can change the action's
    // duration in place. The float must outlive the info.
    if (duration != nullptr) info.SetPointer(3, duration);
    return info;
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Not owned through a smart pointer here; SetUp checks that it has become the running
  // controller.
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  // Overwritten in SetUp; the worked numbers in these tests assume 0.05, or 20 updates a second.
  float tick = 0.05f;
};

// ---------------------------------------------------------------------------------------------
// Live electric box

TEST_F(TechnicalObservers, TheLiveBoxShocksBystandersButNotItsRepairerAndSparksOnItsOwnClock) {
  EGenericObject* box = AddObject(AK_OBJECT, "ebox1", 100.0f, 100.0f);
  // With a radius of 200 around x = 100, the repairer at 120 is inside from the start, the
  // civilian at 600 is 500 away, and at 250 it is 150 away and so in reach.
  EFPObserverElectricShock observer(box->GetId(), 200.0f);
  ASSERT_NE(observer.GetSparks(), nullptr) << "the sparks are made at the box";
  EXPECT_FLOAT_EQ(observer.GetSparks()->GetPosition().x, 100.0f);
  // The first spark is drawn 10 to 15 seconds ahead, later ones sooner; the loop further down
  // relies on that difference.
  EXPECT_GE(observer.GetSparkTimer(), 10.0f);
  EXPECT_LE(observer.GetSparkTimer(), 15.0f);

  // Static, so it is made at most once and outlives this test, as later lookups by name may still
  // find it.
  if (ECommandRegistry::Find("Use") == nullptr) static TechObserverCommand use("Use");
  EPerson* repairer = AddPerson(120.0f, 100.0f, PRT_SQUAD);
  repairer->AddCommand("Use", true);
  EPerson* civilian = AddPerson(600.0f, 100.0f);
  // Out of reach: nobody is hurt.
  EXPECT_EQ(observer.Update(), 0);
  EXPECT_EQ(civilian->GetInjuryState(), 0);
  // The civilian walks into the radius: struck on that tick, long before a spark is due, with
  // half its life left; the sparks jump to it. The one with "Use" walks through unharmed.
  civilian->mPosition = {250.0f, 100.0f, 0.0f};
  // Taken before the strike. The timer being lower afterwards shows that the strike left the
  // spark's clock counting down and drew no new delay.
  const float sparkDue = observer.GetSparkTimer();
  EXPECT_EQ(observer.Update(), 0);
  EXPECT_GT(civilian->GetInjuryState(), 0);
  // Half of the 200 that AddPerson gave it.
  EXPECT_FLOAT_EQ(civilian->mLife, 100.0f);
  EXPECT_FLOAT_EQ(observer.GetSparks()->GetPosition().x, 250.0f);
  EXPECT_EQ(repairer->GetInjuryState(), 0);
  EXPECT_LT(observer.GetSparkTimer(), sparkDue);
  // While injured it is not struck again.
  civilian->mLife = 30.0f;
  // The civilian still stands in the radius, so only its injured state spares it; the odd value 30
  // would show any further change to its life.
  observer.Update();
  EXPECT_FLOAT_EQ(civilian->mLife, 30.0f);

  // The spark's clock runs out: it draws the next spark 4 to 6.5 seconds on.
  float before = observer.GetSparkTimer();
  // The timer falls on each update until a new delay is drawn, so the loop ends at the first rise.
  // At 0.05 s a tick, 400 updates cover 20 s, more than the longest first delay of 15 s.
  for (int i = 0; i < 400 && observer.GetSparkTimer() <= before; ++i) {
    before = observer.GetSparkTimer();
    observer.Update();
  }
  // One tick of slack, because the new delay may already have been counted down once when it is
  // read.
  EXPECT_GE(observer.GetSparkTimer(), 4.0f - tick);
  EXPECT_LE(observer.GetSparkTimer(), 6.5f);

  // The 4-s use repairs the box and ends the observer; a use of another object does nothing.
  float duration = 1.0f;
  EActionInfo use = Report(repairer, box, &duration);
  // The observer writes through the pointer in slot 3, which turns the local 1.0 into 4.0.
  observer.OnActionStart("EActionUse", &use);
  EXPECT_FLOAT_EQ(duration, 4.0f);
  // Both marks are set by hand so that clearing them in the repair can be seen.
  box->mExtraValue = 1;
  box->SetFlag(OF_USABLE);
  // The used object here is a person, not the box, so the observer must keep running and Update
  // still returns 0.
  observer.OnObjectUsed(repairer, civilian);
  EXPECT_EQ(observer.Update(), 0);
  observer.OnObjectUsed(repairer, box);
  EXPECT_EQ(box->mExtraValue, 0);
  EXPECT_FALSE(box->HasFlag(OF_USABLE));
  // Update returning 1 tells the caller that the observer has finished.
  EXPECT_EQ(observer.Update(), 1);
}

TEST_F(TechnicalObservers, TheLiveBoxRecordBringsItsSparksBackOnlyWhenTheyExisted) {
  EGenericObject* box = AddObject(AK_OBJECT, "ebox1", 100.0f, 100.0f);
  ParticleManager* particles = ParticleManager::Get();
  struct Row {
    const char* label;
    bool withSparks;
  };
  for (const Row row : {Row{"with sparks", true}, Row{"sparks gone", false}}) {
    SCOPED_TRACE(row.label);
    EFPObserverElectricShock observer(box->GetId(), 180.0f);
    // The effect is released through the manager, not through the observer, which still has to
    // update and save correctly afterwards.
    if (!row.withSparks) particles->ReleaseEffect(observer.GetSparks());
    // Moves the spark timer off its first value, so the round trip compares a clock that has
    // already run.
    for (int i = 0; i < 5; ++i) observer.Update();
    const std::string once = File("box_once.rec"), again = File("box_again.rec");
    ASSERT_TRUE(Save(observer, once));
    // Counted after the observer's own sparks exist, so any rise comes from loading: one more
    // effect with sparks, none without.
    const int live = particles->GetLiveCount();
    EFPObserverElectricShock loaded;
    ASSERT_TRUE(Load(loaded, once));
    EXPECT_EQ(loaded.GetWatchedId(), box->GetId());
    EXPECT_FLOAT_EQ(loaded.GetRadius(), 180.0f);
    EXPECT_FLOAT_EQ(loaded.GetSparkTimer(), observer.GetSparkTimer());
    EXPECT_EQ(loaded.GetSparks() != nullptr, row.withSparks);
    EXPECT_EQ(particles->GetLiveCount(), live + (row.withSparks ? 1 : 0)) << "no effect made for a record without";
    ASSERT_TRUE(Save(loaded, again));
    // Saving what was loaded must give the same bytes, which also covers fields that have no
    // getter.
    EXPECT_EQ(Bytes(again), Bytes(once));
    // Cut short, the record fails.
    const std::string bytes = Bytes(once);
    // One missing byte is enough: the last field can't be read in full, and SerializeFrom must
    // report it.
    std::filesystem::resize_file(once, bytes.size() - 1);
    EFPObserverElectricShock cut;
    EXPECT_FALSE(Load(cut, once));
  }
  // An older record (done flag and radius only) loads without sparks and writes its own layout.
  EFPObserverElectricShock observer(box->GetId(), 180.0f);
  // One below the version that introduced the present layout, so both Save and Load take the older
  // branch.
  const int32_t older = fpevents::kTechObserverRecordVersion - 1;
  ASSERT_TRUE(Save(observer, File("box_old.rec"), older));
  // 5 bytes of header, 4 for the type, 4 for the watched id, 1 for the done flag and 4 for the
  // radius: 18 in all. The spark timer isn't among them.
  EXPECT_EQ(Bytes(File("box_old.rec")).size(), kArchiveHeader + 4u + 4u + 1u + 4u);
  EFPObserverElectricShock loaded;
  ASSERT_TRUE(Load(loaded, File("box_old.rec"), older));
  EXPECT_EQ(loaded.GetSparks(), nullptr);
  EXPECT_FLOAT_EQ(loaded.GetRadius(), 180.0f);
  // The observer releases its sparks with itself.
  const int live = particles->GetLiveCount();
  { EFPObserverElectricShock gone(box->GetId(), 100.0f); }
  // The temporary observer made and dropped its sparks within its own block, so the count is back
  // where it was.
  EXPECT_EQ(particles->GetLiveCount(), live);
}

// ---------------------------------------------------------------------------------------------
// Broken power line

TEST_F(TechnicalObservers, ThePowerLineWatchesNothingAndItsSwitchRepairsIt) {
  EGenericObject* intact = AddObject(AK_OBJECT, "powerline_intact", 0.0f, 0.0f);
  EGenericObject* broken = AddObject(AK_OBJECT, "powerline_broken", 0.0f, 0.0f);
  EGenericObject* lever = AddObject(AK_OBJECT, "powerline_switch", 300.0f, 0.0f);
  EGenericObject* cable = AddObject(AK_OBJECT, "powerline_cable", 0.0f, 0.0f);
  // The scene starts in the broken state, with the intact line hidden and the broken one shown, so
  // that the swap is visible in both objects.
  intact->Hide();
  lever->SetFlag(OF_USABLE);
  EFPObserverBrokenPowerLine observer(intact->GetId(), broken->GetId(), lever->GetId(), cable->GetId(), 7, 200.0f);
  // Zero means that no object is watched; the switch is kept as a separate id.
  EXPECT_EQ(observer.GetWatchedId(), 0);
  EXPECT_EQ(observer.GetSwitchId(), lever->GetId());
  // The shock clock restarts at 0 each second.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(observer.Update(), 0);
  // 25 updates of 0.05 s add up to 1.25 s, so a clock that never restarted would fail here.
  EXPECT_LT(observer.GetShockTimer(), 1.0f);
  // The switch's use takes 10 s; used, it swaps the lines, hides the cable, sets the repair.
  float duration = 1.0f;
  // The owner is null: the duration depends on the object being used, not on who uses it.
  EActionInfo use = Report(nullptr, lever, &duration);
  observer.OnActionStart("EActionUse", &use);
  EXPECT_FLOAT_EQ(duration, 10.0f);
  observer.OnObjectUsed(nullptr, cable);
  EXPECT_FALSE(observer.IsDone()) << "only the switch repairs the line";
  observer.OnObjectUsed(nullptr, lever);
  EXPECT_TRUE(observer.IsDone());
  EXPECT_FALSE(intact->IsHidden());
  EXPECT_TRUE(broken->IsHidden());
  EXPECT_TRUE(cable->IsHidden());
  EXPECT_FALSE(lever->HasFlag(OF_USABLE));
  EXPECT_EQ(observer.Update(), 1);
}

TEST_F(TechnicalObservers, ThePowerLineRecordInItsOrderAndTheOlderOneThatWatchedTheSwitch) {
  EGenericObject* lever = AddObject(AK_OBJECT, "powerline_switch", 300.0f, 0.0f);
  // The ids 11, 12 and 14 name no objects made here. The record carries plain numbers, so only the
  // switch, which is used later, has to be real.
  EFPObserverBrokenPowerLine observer(11, 12, lever->GetId(), 14, 7, 200.0f);
  for (int i = 0; i < 5; ++i) observer.Update();
  const std::string once = File("line_once.rec"), again = File("line_again.rec");
  ASSERT_TRUE(Save(observer, once));
  // type, watched (0), done, intact, broken, switch, cable, event, timer, radius.
  const std::string bytes = Bytes(once);
  // 5 + 4 + 4 + 1 + 20 + 4 + 4 = 42 bytes. The five words in the middle are the four object ids
  // and the event.
  ASSERT_EQ(bytes.size(), kArchiveHeader + 4u + 4u + 1u + 5u * 4u + 4u + 4u);
  int32_t words[5] = {};
  // Skips type (4), watched id (4) and done flag (1). The words then start at an odd multiple that
  // isn't aligned for int32_t, hence the copy.
  std::memcpy(words, bytes.data() + kArchiveHeader + 9, sizeof(words));
  EXPECT_EQ(words[0], 11);
  EXPECT_EQ(words[2], lever->GetId());
  EXPECT_EQ(words[4], 7);
  EFPObserverBrokenPowerLine loaded;
  ASSERT_TRUE(Load(loaded, once));
  EXPECT_EQ(loaded.GetSwitchId(), lever->GetId());
  EXPECT_FLOAT_EQ(loaded.GetShockTimer(), observer.GetShockTimer());
  ASSERT_TRUE(Save(loaded, again));
  EXPECT_EQ(Bytes(again), bytes);

  // The older layout watched the switch: it comes back as the switch, watching nothing.
  const int32_t older = fpevents::kTechObserverRecordVersion - 1;
  // Written in the older layout, but by an observer that watches nothing, so its watched field
  // still holds 0 and has to be patched below.
  ASSERT_TRUE(Save(observer, File("line_old.rec"), older));
  std::string old = Bytes(File("line_old.rec"));
  const int32_t watched = lever->GetId();
  // The watched id follows the 4-byte type. Putting the switch's id there gives the record the
  // form in which the switch was the watched object.
  std::memcpy(old.data() + kArchiveHeader + 4, &watched, sizeof(watched));
  testsupport::WriteBytes(File("line_old.rec"), old);
  EFPObserverBrokenPowerLine fromOld;
  ASSERT_TRUE(Load(fromOld, File("line_old.rec"), older));
  EXPECT_EQ(fromOld.GetWatchedId(), 0);
  EXPECT_EQ(fromOld.GetSwitchId(), lever->GetId());
  // Using the switch proves that the id moved over is the one the repair compares against, not
  // just one the getter returns.
  fromOld.OnObjectUsed(nullptr, lever);
  EXPECT_TRUE(fromOld.IsDone());
}

// ---------------------------------------------------------------------------------------------
// Missing person

TEST_F(TechnicalObservers, TheMissingPersonIsFoundOnlyByARescueDogsTurnTowardsIt) {
  struct Row {
    const char* label;
    const char* action;
    bool dog;
    bool towardsPerson;
    bool found;
  };
  // The first row meets all three conditions: the action is a turn, the actor is a rescue dog and
  // the target is the missing person. Each other row breaks exactly one of them.
  const Row rows[] = {
      {"a rescue dog turns to it", "EActionTurnTo", true, true, true},
      {"a civilian turns to it", "EActionTurnTo", false, true, false},
      {"a rescue dog turns elsewhere", "EActionTurnTo", true, false, false},
      {"a rescue dog walks to it", "EActionMove", true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EPerson* missing = AddPerson(500.0f, 500.0f);
    missing->SetFlag(OF_HIDDEN);
    EPerson* other = AddPerson(800.0f, 500.0f);
    EPerson* seeker = AddPerson(400.0f, 500.0f, row.dog ? PRT_SQUAD : PRT_CIVILIAN);
    // The flag sits on the role, so it can be set only after AddPerson has given the person one.
    if (row.dog) seeker->GetRole()->mIsRescueDog = true;
    EFPObserverMissingPerson observer(missing->GetId());
    EXPECT_EQ(observer.Update(), 0);
    // Report puts the same id in slots 1 and 4, so the observer gets the target whichever of the
    // two it reads for a turn.
    EActionInfo info = Report(seeker, row.towardsPerson ? missing : other);
    observer.OnActionEnd(row.action, &info);
    EXPECT_EQ(EGenericObject::IsObjectHidden(*missing), !row.found);
    EXPECT_EQ(observer.IsDone(), row.found);
    // Finding the person is what ends the watch; after a report that doesn't count, the observer
    // goes on.
    EXPECT_EQ(observer.Update(), row.found ? 1 : 0);
    // The found flag is kept by the record.
    ASSERT_TRUE(Save(observer, File("missing.rec")));
    EFPObserverMissingPerson loaded;
    ASSERT_TRUE(Load(loaded, File("missing.rec")));
    EXPECT_EQ(loaded.IsDone(), row.found);
    // Clears the scene for the next row, so nobody from this one can be taken for its missing
    // person or seeker.
    for (EPerson* person : {missing, other, seeker}) scene->RemoveActor(person);
  }
  // A hidden person that is taken into a vehicle or linked ends the watch; one gone too.
  EPerson* missing = AddPerson(500.0f, 500.0f);
  missing->SetFlag(OF_HIDDEN);
  EFPObserverMissingPerson observer(missing->GetId());
  EXPECT_EQ(observer.Update(), 0);
  missing->mLinked = true;
  // The person is still hidden and nobody has found it, so the 1 comes from the link alone.
  EXPECT_EQ(observer.Update(), 1);
  missing->mLinked = false;
  scene->RemoveActor(missing);
  EXPECT_EQ(observer.Update(), 1);
}

// ---------------------------------------------------------------------------------------------
// Crashed car

TEST_F(TechnicalObservers, TheBlockedAreaIsFreedOnlyByACranesLiftNearTheCar) {
  struct Row {
    const char* label;
    float liftedAt;  // x of the lifted object; the car stands at 1000
    // Function type of the lifting vehicle; per the rows, 1 acts as the crane and 2 doesn't.
    int32_t liftType;
    bool freed;
  };
  // The lifts are 150, 250 and 0 units from the car, so the accepted reach lies between 150 and
  // 250. The last row is nearest of all and still fails, because the vehicle is of another type.
  const Row rows[] = {
      {"a crane lifts at the car", 1150.0f, 1, true},
      {"a crane lifts 250 units away", 1250.0f, 1, false},
      {"another vehicle lifts at the car", 1000.0f, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EVehicle* car = AddVehicle("wreck", 1000.0f, 0.0f);
    auto* area = static_cast<VirtualObject*>(scene->CreateVirtualObject());
    EVehicle* crane = AddVehicle("crane", 800.0f, 0.0f);
    crane->SetFunctionType(row.liftType);
    EGenericObject* lifted = AddObject(AK_OBJECT, "lifted", row.liftedAt, 0.0f);
    EFPObserverCarAccident observer(3, car->GetId(), area->GetId());
    EXPECT_EQ(observer.GetWatchedId(), car->GetId());
    EActionInfo info = Report(crane, lifted);
    // Reported as an ended action: the crane is the owner and the lifted object the target, whose
    // position is compared with the car's.
    observer.OnActionEnd("EActionLiftWithCrane", &info);
    EXPECT_EQ(observer.Update(), row.freed ? 1 : 0);
    for (Actor* actor : {static_cast<Actor*>(car), static_cast<Actor*>(area), static_cast<Actor*>(crane),
                         static_cast<Actor*>(lifted)})
      scene->RemoveActor(actor);
  }
}

// ---------------------------------------------------------------------------------------------
// Railway lines

class RailwayObserver : public TechnicalObservers {
 protected:
  // A straight track along x from -3000 to 3000 at the given y. The name is "train" plus the
  // line's suffix, which is how a line finds its own path.
  EPath* AddPath(const char16_t* name, float y) {
    auto* path = static_cast<EPath*>(scene->AddActor(new EPath(), false));
    path->SetName(name);
    Polygon points;
    points.AddPoint(-3000.0f, y, 0.0f, false);
    points.AddPoint(3000.0f, y, 0.0f, false);
    path->SetPoints(points);
    path->mCollisionMode = EPath::kStop;
    return path;
  }
  ::Trigger* AddTrigger(const char* name) {
    auto* trigger = static_cast<::Trigger*>(scene->AddActor(new ::Trigger(), false));
    trigger->SetName(BLString(name).ToWide());
    return trigger;
  }
  // Barrier areas are virtual objects; without a polygon, as here, they serve just for matching by
  // name.
  VirtualObject* AddZone(const char* name) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    return zone;
  }
};

TEST_F(RailwayObserver, TwoLinesTakeOnlyTheirOwnCrossingsWhateverTheIdentifierOrder) {
  AddPath(u"train", 0.0f);
  AddPath(u"trainb", 2000.0f);
  // Line b's objects partly before and partly after the plain line's, names in mixed case.
  EGenericObject* gateB0b = AddObject(AK_OBJECT, "RailGate_b0B");
  // Differs in case from the path's "train" and must still count as part of the plain line.
  EGenericObject* engine = AddVehicle("Train", -2000.0f, 0.0f);
  EGenericObject* gateA0 = AddObject(AK_OBJECT, "railgate_a0");
  EGenericObject* lightA0b = AddObject(AK_OBJECT, "railgatelight_a0b");
  EGenericObject* gateA0b = AddObject(AK_OBJECT, "railgate_a0b");
  EGenericObject* engineB = AddVehicle("trainb", -2000.0f, 2000.0f);
  EGenericObject* gateB0 = AddObject(AK_OBJECT, "railgate_b0");
  EGenericObject* lightA0 = AddObject(AK_OBJECT, "railgatelight_a0");
  // Has a two-digit number and so must not be read as crossing 1 with something after it.
  EGenericObject* far = AddObject(AK_OBJECT, "railgate_a12");
  // Bears a valid gate name but is a virtual object, so it must not open a crossing 3.
  VirtualObject* zoneGate = AddZone("railgate_a3");
  VirtualObject* areaB0 = AddZone("railgatearea_b0");
  VirtualObject* areaB0b = AddZone("railgatearea_b0b");
  ::Trigger* trigger0 = AddTrigger("railtrigger_0");
  ::Trigger* trigger0b = AddTrigger("railtrigger_0b");
  ::Trigger* third0 = AddTrigger("railtrigger_0");
  ::Trigger* fourth0 = AddTrigger("railtrigger_0");
  EVehicle* carB = AddVehicle("trainb", -2200.0f, 2000.0f);
  (void)far;
  (void)zoneGate;

  EFPObserverRailway plain(engine->GetId(), u"", 10.0f);
  // The suffix is passed in upper case and kept in lower case, which is what lets it match names
  // of either case.
  EFPObserverRailway lineB(engineB->GetId(), u"B", 10.0f);
  EXPECT_EQ(lineB.GetSuffix(), BLWString(u"b"));
  EXPECT_EQ(plain.GetCrossingCount(), 1) << "railgate_a12 and the virtual railgate_a3 are no crossings";
  EXPECT_EQ(lineB.GetCrossingCount(), 1);
  EXPECT_EQ(plain.GetGateA(0), gateA0);
  EXPECT_EQ(plain.GetGateB(0), gateB0);
  EXPECT_EQ(lineB.GetGateA(0), gateA0b);
  EXPECT_EQ(lineB.GetGateB(0), gateB0b);
  EXPECT_EQ(plain.GetCrossing(0)->lightA, lightA0->GetId());
  EXPECT_EQ(lineB.GetCrossing(0)->lightA, lightA0b->GetId());
  EXPECT_EQ(plain.GetCrossing(0)->areaB, areaB0->GetId());
  EXPECT_EQ(lineB.GetCrossing(0)->areaB, areaB0b->GetId());
  EXPECT_EQ(plain.GetCrossing(0)->trigger1, trigger0->GetId());
  // The triggers arrive in scene order: the first fills trigger1, the second (third0) fills
  // trigger2, and the third (fourth0) overwrites trigger2.
  EXPECT_EQ(plain.GetCrossing(0)->trigger2, fourth0->GetId()) << "a third trigger replaces the second";
  EXPECT_NE(plain.GetCrossing(0)->trigger2, third0->GetId());
  EXPECT_EQ(lineB.GetCrossing(0)->trigger1, trigger0b->GetId());
  // Zero marks the second trigger as absent; line b has a single one.
  EXPECT_EQ(lineB.GetCrossing(0)->trigger2, 0);
  for (int n = 1; n < EFPObserverRailway::kCrossingSlots; ++n) {
    EXPECT_EQ(plain.GetGateA(n), nullptr) << n;
    EXPECT_EQ(lineB.GetGateA(n), nullptr) << n;
  }
  // Indexes below zero or past the last slot give null, so callers may ask without checking the
  // range.
  EXPECT_EQ(plain.GetGateA(-1), nullptr);
  EXPECT_EQ(plain.GetGateA(10), nullptr);
  // The engine counts as a car of its own line: 1 for the plain line, 2 for line b with carB.
  EXPECT_EQ(plain.GetCarCount(), 1) << "the other line's vehicles are no cars";
  EXPECT_EQ(lineB.GetCarCount(), 2);
  // Cars wait 8000 units behind the path's start, the engines too.
  EXPECT_FLOAT_EQ(carB->mPosition.x, -10200.0f);
  // Both vehicles of line b moved by 8000 along x, from -2000 to -10000 and from -2200 to -10200,
  // so the 200 units between them are kept.
  EXPECT_FLOAT_EQ(engineB->mPosition.x, -10000.0f);
}

TEST_F(RailwayObserver, AnOccupiedBarrierAreaKeepsItsGateOpenUntilTheFirstCheckAfterItIsClear) {
  AddPath(u"train", 0.0f);
  EVehicle* engine = AddVehicle("train", -2000.0f, 0.0f);
  AddObject(AK_OBJECT, "railgate_a0", -270.0f, -250.0f);
  AddObject(AK_OBJECT, "railgate_b0", 270.0f, 250.0f);
  VirtualObject* areaA = AddZone("railgatearea_a0");
  VirtualObject* areaB = AddZone("railgatearea_b0");
  // Each area is 500 wide and 100 deep, centred on y = -250 for side a and y = 250 for side b.
  for (const auto& [area, y] : {std::pair{areaA, -250.0f}, std::pair{areaB, 250.0f}}) {
    Polygon square;
    for (const eng::Vec3& p : {eng::Vec3{-250, y - 50, 0}, eng::Vec3{250, y - 50, 0}, eng::Vec3{250, y + 50, 0},
                               eng::Vec3{-250, y + 50, 0}})
      square.AddPoint(p, false);
    area->SetPolygon(square);
    area->Refresh();
  }
  // A car waits on side a's barrier area.
  EVehicle* waiting = AddVehicle("car", 0.0f, -250.0f);
  // A box of 40 by 40 around (0, -250), well inside side a's area, which spans y from -300 to
  // -200, and far from side b's.
  waiting->SetBox({-20.0f, -270.0f, 0.0f}, {20.0f, -230.0f, 40.0f});
  // Entered in the grid by hand, as the area check finds the car through it.
  scene->mGrid.AddObject(waiting);
  EFPObserverRailway observer(engine->GetId(), u"", 0.5f);
  // Bounded at 40 updates, 2 s at 0.05 s a tick, so a gate that never closes fails the test and
  // doesn't hang it.
  for (int i = 0; i < 40 && !observer.GetCrossing(0)->closedB; ++i) observer.Update();
  ASSERT_TRUE(observer.IsApproaching());
  EXPECT_TRUE(observer.GetCrossing(0)->closedB) << "the clear side closes";
  // 30 more updates are 1.5 s, or three half-second checks, each of which must find the car and
  // leave side a open.
  for (int i = 0; i < 30; ++i) observer.Update();
  EXPECT_FALSE(observer.GetCrossing(0)->closedA) << "the car keeps side a open";
  // The car drives off: side a closes at the next half-second check, not before.
  scene->mGrid.RemoveObject(waiting, true);
  int ticks = 0;
  while (!observer.GetCrossing(0)->closedA && ticks < 20) {
    observer.Update();
    ++ticks;
  }
  EXPECT_TRUE(observer.GetCrossing(0)->closedA);
  // Ten ticks of 0.05 s are the half second between two checks, the longest wait possible after
  // the area is clear.
  EXPECT_LE(ticks, 10);
}

TEST_F(RailwayObserver, TheEngineWrecksOtherVehiclesAndKnocksDownPersonsButSparesItsCars) {
  AddPath(u"train", 0.0f);
  EVehicle* engine = AddVehicle("train", -2000.0f, 0.0f);
  EVehicle* car = AddVehicle("train", -2200.0f, 0.0f);
  EVehicle* other = AddVehicle("taxi", 0.0f, 0.0f);
  other->SetFunctionType(VT_TAXI);
  EPerson* walker = AddPerson(0.0f, 50.0f);
  EFPObserverRailway observer(engine->GetId(), u"", 10.0f);
  ASSERT_EQ(observer.GetCarCount(), 2);

  // A return of 0 leaves the collision to others and 1 means it was dealt with, even when nothing
  // was hit.
  EXPECT_EQ(observer.OnMoveCollision(car, other, 0), 0) << "only the engine's moves are handled";
  EXPECT_FALSE(other->mWreck);
  EXPECT_EQ(observer.OnMoveCollision(engine, other, 1), 1) << "a move-info argument: handled, nothing hit";
  EXPECT_EQ(observer.OnMoveCollision(engine, nullptr, 0), 1);
  EXPECT_FALSE(other->mWreck);
  // The car is one of the two counted above, so the collision is handled but the car is left
  // whole.
  EXPECT_EQ(observer.OnMoveCollision(engine, car, 0), 1);
  EXPECT_FALSE(car->mWreck) << "the train's own car never explodes";
  EXPECT_EQ(observer.OnMoveCollision(engine, other, 0), 1);
  EXPECT_TRUE(other->mWreck);

  EXPECT_EQ(observer.OnMoveCollision(engine, walker, 0), 1);
  EXPECT_GT(walker->GetInjuryState(), 0);
  // Half of 200, and from then on the injured person loses life at the drain checked next.
  EXPECT_FLOAT_EQ(walker->mLife, 100.0f);
  EXPECT_FLOAT_EQ(walker->mInjuredLifeDrain, 5.0f);
  EXPECT_TRUE(walker->IsRagdoll()) << "it falls under physics";
}

TEST_F(RailwayObserver, AnIdleEngineWithActionsStartsOneTickLaterWithItsCarsCoupled) {
  AddPath(u"train", 0.0f);
  EVehicle* engine = AddVehicle("train", -2000.0f, 0.0f);
  EVehicle* car = AddVehicle("train", -2200.0f, 0.0f);
  EFPObserverRailway observer(engine->GetId(), u"", 0.5f);
  // The updates that make up the 0.5 s wait; at 0.05 s a tick this is 10.
  const int due = static_cast<int>(0.5f / tick);
  for (int i = 0; i < due; ++i) observer.Update();
  ASSERT_FALSE(observer.IsRunning());
  // Waits of 30 s can't run out during the few updates here, so if they vanish, the observer has
  // cleared them.
  engine->PushAction<EActionWait>(APM_APPEND, 30.0f);
  car->PushAction<EActionWait>(APM_APPEND, 30.0f);
  ASSERT_TRUE(engine->HasActions());
  // With the wait over, this update finds the engine busy with actions. It clears them on the
  // whole train and leaves the start to the update after it.
  observer.Update();
  EXPECT_FALSE(engine->HasActions());
  EXPECT_FALSE(car->HasActions()) << "every car's actions go";
  EXPECT_FALSE(observer.IsRunning()) << "the start waits for the next tick";
  observer.Update();
  EXPECT_TRUE(observer.IsRunning());
  EXPECT_NE(engine->mPath, nullptr) << "the engine follows its path";
  EXPECT_EQ(car->GetAttachedTo(), engine);
  // The one attached object is the car; the engine, though counted as a car, isn't coupled to
  // itself.
  EXPECT_EQ(engine->GetAttachedObjectCount(), 1);
  EXPECT_FLOAT_EQ(car->mEnergy, EFPObserverRailway::kRunEnergy);
  EXPECT_FLOAT_EQ(engine->mMaxEnergy, EFPObserverRailway::kRunEnergy);

  // The run ends; the next run couples the car afresh, never twice.
  engine->SetPath(nullptr, true, 0.0f, false);
  engine->ClearActions();
  EActionInfo end;
  end.owner = engine;
  observer.OnActionEnd("EActionMove", &end);
  ASSERT_FALSE(observer.IsRunning());
  // The wait plus two more updates leaves room for the extra tick that a start may take.
  for (int i = 0; i < due + 2 && !observer.IsRunning(); ++i) observer.Update();
  EXPECT_TRUE(observer.IsRunning());
  // The car was already coupled during the first run; a second attachment would give 2.
  EXPECT_EQ(engine->GetAttachedObjectCount(), 1);
}

}  // namespace
