// The third campaign mission (number 3) on a small map built in code: its defaults without its
// file, the start's locks and counts, the objectives with their messages, the failure table, the
// result texts, the supply dispatch by injuries and wrecks, and the save record with its
// version rule for the blocked-area list and the gas loop started again after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission03.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Records the supervisor's hints and messages.
class Mission03Host final : public SessionHost {
 public:
  // The clock reads 10 seconds at every call, so time taken from it stands still during a test.
  // Timers are expired by calling OnTimer by hand.
  double GetTimerSeconds() const override { return 10.0; }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    (void)voiceFile;
    hints.push_back(textId.ToNarrow().GetText());
  }
  // Messages go into the same list as the hints, so Count finds a text whichever of the two calls
  // brought it. The list keeps the order of arrival.
  void QueueSupervisorMessage(const BLWString& name) override { hints.push_back(name.ToNarrow().GetText()); }
  std::vector<std::string> hints;
};

// The mission with its gas loop's starts and stops recorded; each start gets a new handle.
class SoundMission03 final : public EMission03 {
 public:
  // Handle and position of each loop started, in order. The size of the list tells how often the
  // mission started the loop.
  std::vector<std::pair<int32_t, eng::Vec3>> played;
  std::vector<int32_t> stopped;
  // The handle given out last, not the next one: PlayGasLoop raises it before use, so the first
  // loop gets 101. A test that sets it to 500 gets 501 first, which keeps the handles of two
  // missions apart.
  int32_t nextHandle = 100;

 protected:
  int32_t PlayGasLoop(const eng::Vec3& position) override {
    played.emplace_back(++nextHandle, position);
    return nextHandle;
  }
  void StopSound(int32_t handle) override { stopped.push_back(handle); }
};

// Builds the map, starts the mission on it and then drives the mission by calling its event
// methods directly. BuildMap must come before Start, because the mission counts its units and
// looks up its named objects when it starts. Tests with several rows call NewMap first in each
// row, so that no count or lock carries over.
class Mission03Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    // The names include the two commands that BuildMap hands out, "Extinguish" for the firefighter
    // and "Repair" for the engineer.
    SetUpScripts({"Extinguish", "Repair", "Heal"});
  }
  void TearDown() override {
    // The reverse of the order in SetUp: the scripts go first, then the fixture below them.
    TearDownScripts(EMission03::kMissionNumber);
    MissionFixture::TearDown();
  }

  // A new empty map and game in place of the present ones (the game takes the mission along).
  void NewMap() {
    // The old game goes before the old scene, and both before the new ones are made. A plain
    // assignment from make_unique would build the new object while the old one still lived.
    // Pointers to objects of the old map are dead from here on. The recorded hints stay, so a test
    // that counts them per row must clear the list itself.
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
  // A hidden vehicle of the type waiting to be sent in as a reserve.
  EVehicle* AddWaiting(int32_t type) {
    // The name comes from the type, so two reserves of type 24 are both called "waiting24" and
    // only their pointers tell them apart. Tests add reserves after Start as well, and the mission
    // still finds them when a wreck or an injury calls for one.
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  static bool Dispatched(const EVehicle& vehicle) {
    // A reserve gets no orders from the test, so an action in its list can only come from the
    // mission sending it in. The cast is there only to reach the action list; nothing is changed
    // through it.
    return const_cast<EVehicle&>(vehicle).GetActionList().GetCount() > 0;
  }

  // The squad of the left-hand part, each kind but those left out ("doctor", "paramedic",
  // "dog", "firefighter", "engineer", "tlf"); one person who is doctor and engineer at once
  // when asked; the right-hand objects and the gas pipe.
  void BuildMap(std::initializer_list<std::string> leaveOut = {}) {
    // Returns true when the kind is not left out, so a true answer means "build it". An unknown
    // word in the list matches no kind and leaves nothing out.
    auto without = [&](const char* kind) {
      for (const std::string& left : leaveOut)
        if (left == kind) return false;
      return true;
    };
    if (without("doctor")) {
      doctor = AddPerson("doc", PRT_SQUAD);
      // Doctors, paramedics and dog leaders are told by a flag of their role. Firefighters and
      // engineers below are told by the command they own, so one person can count for a kind of
      // each sort.
      doctor->GetRole()->mIsDoctor = true;
    }
    if (without("paramedic")) {
      paramedic = AddPerson("para", PRT_SQUAD);
      paramedic->GetRole()->mIsParamedic = true;
    }
    if (without("dog")) {
      dogLeader = AddPerson("dogleader", PRT_SQUAD);
      dogLeader->GetRole()->mIsDogLeader = true;
    }
    if (without("firefighter")) {
      firefighter = AddPerson("ff", PRT_SQUAD);
      firefighter->AddCommand("Extinguish", true);
    }
    if (without("engineer")) {
      engineer = AddPerson("eng", PRT_SQUAD);
      engineer->AddCommand("Repair", true);
    }
    if (without("tlf")) tlf = AddVehicle("tlf", 8);
    // The capital letter is deliberate test data: this name and the two lower-case "rechts_" names
    // below must all be taken for the right-hand part, so the prefix has to match in either case.
    rightCar = AddVehicle("Rechts_car", 30);
    rightPerson = AddPerson("rechts_injured", PRT_CIVILIAN);
    rightHouse = AddUnit(AK_HOUSE, "rechts_house", 500, 0);
    ruin = AddUnit(AK_HOUSE, "crash_ruin", 600, 0);
    gasPipe = AddUnit(AK_OBJECT, "GasPipe", 100, 200);
    gasSwitch = AddUnit(AK_OBJECT, "gas_elektroswitch", 120, 200);
    linked = AddUnit(AK_OBJECT, "beam", 140, 0);
    // A link counts towards objective 1 with a link name and the recoverable flag. The enabled
    // flag matters later, when the object is lifted. This is the one object that has all three, so
    // the total to lift is 1.
    linked->mLinkName = BLWString(u"trapped1");
    linked->mLinkEnabled = true;
    linked->SetFlag(OF_RECOVERABLE);
    // A link without the recoverable flag is not counted.
    AddUnit(AK_OBJECT, "plank", 160, 0)->mLinkName = BLWString(u"trapped2");
  }

  // The mission started, and with `throughIntro` its intro run to its end: the wait before the
  // flight and the flight's end, which adds the objectives.
  template <class Mission = EMission03>
  Mission* Start(bool throughIntro = true) {
    // The session owns the mission it is told of.
    auto* mission = new Mission();
    // Binds named objects, counts the squad and locks the cut-off parts, so whatever the test
    // needs bound or counted must be on the map by now.
    mission->StartMission();
    if (throughIntro) {
      // The order matters: the expired timer begins the flight, and only then does the end of a
      // camera move finish the intro. A camera end reported before the timer adds no objectives.
      mission->OnTimer("Timer_CutSceneMissionStartStart", 0.0f);
      mission->OnCameraMoveFinished();
    }
    return mission;
  }

  // The mission's record in the archive version, written to or read from the file.
  static bool Save(EMission& mission, const std::string& file, int32_t version) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // Set after the file is open and before the mission writes, since the layout of the record
    // depends on the version. Load does the same, and must use the version the file was written
    // with.
    out.SetVersion(version);
    const bool saved = mission.SerializeTo(out);
    // Close stands first so that it runs even when the mission failed to write; the other way
    // round a failed save would leave the archive open here.
    return out.Close() && saved;
  }
  static bool Load(EMission& mission, const std::string& file, int32_t version) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return mission.SerializeFrom(in);
  }
  // Counts whole texts only, so "HINT_M03_01" does not count "HINT_M03_OBJ_01".
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }

  // Moves the object's 20-unit box to the point (the scene grid finds it there).
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    // The object leaves the grid while it still has its old box and returns once it has the new
    // one, so the grid files it by its new place. Without a grid only the box and the position
    // change.
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    // The position is set apart from the box and has to agree with its middle. Placing at (3100,
    // 3100) gives a box from 3090 to 3110 on both axes, well inside a zone that runs from 3000 to
    // 3400.
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // A named virtual object over the square from (x0, y0) of the size.
  VirtualObject* AddZone(const char* name, float x0, float y0, float size) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    // Switched off before the corners are added, so that adding them records no undo steps.
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, -100.0f}, eng::Vec3{x0 + size, y0, -100.0f},
                               eng::Vec3{x0 + size, y0 + size, -100.0f}, eng::Vec3{x0, y0 + size, -100.0f}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 400.0f;
    // Comes last, once the corners and the height are in place.
    zone->Refresh();
    return zone;
  }
  static EActionInfo Info(EGenericObject* owner, EGenericObject* target) {
    EActionInfo info;
    info.owner = owner;
    // The target goes into slot 1. With a null target the slot is left unset, as for an
    // installation or a jump, where the tests give only the owner.
    if (target != nullptr) info.SetObject(1, target);
    return info;
  }

  // A member, so it lives as long as the fixture whose session calls it. Its hints add up over all
  // maps of one test until the test clears them.
  Mission03Host host;
  // These pointers are filled by BuildMap and hold for the present map only. A kind that was left
  // out has no object behind its pointer, so rows that leave one out must not use it.
  EPerson* doctor = nullptr;
  EPerson* paramedic = nullptr;
  EPerson* dogLeader = nullptr;
  EPerson* firefighter = nullptr;
  EPerson* engineer = nullptr;
  EPerson* rightPerson = nullptr;
  EVehicle* tlf = nullptr;
  EVehicle* rightCar = nullptr;
  EGenericObject* rightHouse = nullptr;
  EGenericObject* ruin = nullptr;
  EGenericObject* gasPipe = nullptr;
  EGenericObject* gasSwitch = nullptr;
  EGenericObject* linked = nullptr;
};

// --- Start -------------------------------------------------------------------------------------

TEST_F(Mission03Test, TheStartLocksTheRightHandPartCountsUnitsAndLinksAndStartsTheGasLoop) {
  BuildMap();
  // One person may count for several kinds.
  EPerson* both = AddPerson("doctor-engineer", PRT_SQUAD);
  // With the squad of BuildMap this one person brings both the doctors and the engineers from 1 to
  // 2, while the other kinds stay at 1.
  both->GetRole()->mIsDoctor = true;
  both->AddCommand("Repair", true);
  auto* mission = Start<SoundMission03>();
  ASSERT_NE(mission, nullptr);
  const EMission03::State& s = mission->GetState();
  EXPECT_EQ(mission->GetState().supply[EMission03::kSupplyRTW], 2) << "without its file the defaults stay";
  EXPECT_EQ(s.deathLimit, 6);
  EXPECT_EQ(s.units[EMission03::kDoctors], 2);
  EXPECT_EQ(s.units[EMission03::kEngineers], 2);
  EXPECT_EQ(s.units[EMission03::kParamedics], 1);
  EXPECT_EQ(s.units[EMission03::kDogLeaders], 1);
  EXPECT_EQ(s.units[EMission03::kFirefighters], 1);
  EXPECT_EQ(s.fireEngines, 1);
  EXPECT_EQ(s.linkedTotal, 1) << "only a linked object with the recoverable flag counts";
  for (EGenericObject* object : std::initializer_list<EGenericObject*>{rightCar, rightPerson, rightHouse})
    EXPECT_TRUE(object->HasFlag(EMission03::kLockBit)) << object->GetName().GetText();
  EXPECT_EQ(s.rightHand.size(), 3u);
  EXPECT_FALSE(doctor->HasFlag(EMission03::kLockBit));
  EXPECT_EQ(s.ruin, ruin->GetId());
  // The ruin is hidden from the start so that it can appear when the hotel has collapsed.
  EXPECT_TRUE(ruin->IsHidden());
  EXPECT_EQ(s.gasSwitch, gasSwitch->GetId());
  EXPECT_EQ(s.blockingCar, -1) << "a name the map lacks stays unbound";
  EXPECT_EQ(s.gasPipe, gasPipe->GetId());
  EXPECT_TRUE(gasPipe->HasFlag(OF_BLOCKED));
  // One loop and no more, and its handle is the one the state keeps for stopping it later.
  ASSERT_EQ(mission->played.size(), 1u);
  EXPECT_EQ(s.gasSound, mission->played[0].first);
  EXPECT_FLOAT_EQ(mission->played[0].second.x, gasPipe->mPosition.x);
  for (const char* timer : {"Timer_Hint02", "Timer_Hint04", "Timer_Hint07", "Timer_Hint09", "Timer_Hint10",
                            "Timer_Hint12", "Timer_Hint17a", "Timer_Hint19", "Timer_Hint21", "Timer_CabinCountdown",
                            "Timer_UpdateDust"})
    EXPECT_TRUE(mission->GetTimers().IsRunning(timer)) << timer;
  // Adding zero reads the time left without moving it. The wait is checked as a range of 20 to 30
  // seconds, not as one fixed value.
  const float dust = mission->GetTimers().AddTime("Timer_UpdateDust", 0.0f);
  EXPECT_GE(dust, 20.0f);
  EXPECT_LE(dust, 30.0f);
  ASSERT_NE(mission->GetObjectives().Find(EMission03::kObjective03), nullptr);
}

// --- Objectives --------------------------------------------------------------------------------

TEST_F(Mission03Test, ObjectivesFollowTheLiftedLinksTheFiresAndTheInjured) {
  BuildMap();
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  // One fire keeps objective 2 open at first, so the update below cannot find all objectives
  // solved.
  mission->SetCounter("Burning Objects", 1);
  const EObjective* first = mission->GetObjectives().Find(EMission03::kObjective01);
  const EObjective* fires = mission->GetObjectives().Find(EMission03::kObjective02);
  const EObjective* injured = mission->GetObjectives().Find(EMission03::kObjective03);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(fires, nullptr);
  ASSERT_NE(injured, nullptr);
  mission->SetCounter("Injured Persons", 1);
  // The update answers 0 while the mission runs on, 1 when it is won and 2 when it has failed.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(first->solved);
  EXPECT_EQ(first->target, 1);
  // A lifted object without its link flag does not count; the linked one does.
  linked->mLinkEnabled = false;
  // The object still has its name and its recoverable flag, so this shows that the enabled flag is
  // read at the moment of lifting. The null object in the next call must be passed over as well.
  mission->OnLiftedWithCrane(linked);
  linked->mLinkEnabled = true;
  mission->OnLiftedWithCrane(nullptr);
  mission->UpdateObjectives();
  EXPECT_FALSE(first->solved);
  mission->OnLiftedWithCrane(linked);
  mission->UpdateObjectives();
  EXPECT_TRUE(first->solved);
  // One of one: the plank without the flag is not in the target, otherwise this lift would leave
  // the objective open.
  EXPECT_EQ(first->current, 1);
  EXPECT_EQ(Count("HINT_M03_OBJ_01"), 1u);

  // Objective 02 toggles with the fires, each change with its message.
  struct Row {
    int32_t houses, objects;
    bool solved;
    size_t solvedMessages, unsolvedMessages;
  };
  // The rows run on one mission and the message counts add up. Either kind of fire alone keeps the
  // objective open. The last row repeats the one before it, and its counts stay at 2 and 1 because
  // a message comes only with a change.
  for (const Row& row : {Row{0, 1, false, 0, 0}, Row{0, 0, true, 1, 0}, Row{1, 0, false, 1, 1}, Row{0, 0, true, 2, 1},
                         Row{0, 0, true, 2, 1}}) {
    mission->SetCounter("Burning Houses", row.houses);
    mission->SetCounter("Burning Objects", row.objects);
    mission->UpdateObjectives();
    EXPECT_EQ(fires->solved, row.solved) << row.houses << " " << row.objects;
    EXPECT_EQ(Count("HINT_M03_OBJ_02"), row.solvedMessages);
    EXPECT_EQ(Count("HINT_M03_OBJ_03"), row.unsolvedMessages);
  }
  // Objective 03: the injured at the start (none when the objectives came) and those of play.
  mission->SetCounter("Person injuries", 2);
  mission->SetCounter("Injured Persons", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // The target is the injured at the start plus those of play, 0 + 2 = 2. The current value is the
  // target less those still injured, 2 - 1 = 1.
  EXPECT_EQ(injured->current, 1);
  EXPECT_EQ(injured->target, 2);
  mission->SetCounter("Injured Persons", 0);
  // The lifted link and the last row without fires left objectives 1 and 2 solved, so the last
  // injured person decides the win.
  EXPECT_EQ(mission->UpdateObjectives(), 1) << "every objective solved";
  EXPECT_EQ(Count("HINT_M03_OBJ_04"), 1u);
  mission->SetCounter("Injured Persons", 1);
  // A new injury takes the answer back from 1 to 0, so the win holds only as long as the counters
  // do.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(injured->solved);
  EXPECT_EQ(Count("HINT_M03_OBJ_05"), 1u);
  EXPECT_TRUE(first->solved) << "objective 01 is never unsolved";
}

TEST_F(Mission03Test, ObjectiveOneWithoutLinkedObjectsIsSolvedAtTheFirstUpdate) {
  // The map is empty here, so there are 0 links to lift and 0 lifted. There is no squad either,
  // which is why the test looks at the objective and not at the answer of the update.
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  mission->SetCounter("Burning Objects", 1);
  mission->UpdateObjectives();
  const EObjective* first = mission->GetObjectives().Find(EMission03::kObjective01);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->solved);
  EXPECT_EQ(Count("HINT_M03_OBJ_01"), 1u);
}

// --- Failure and texts -------------------------------------------------------------------------

TEST_F(Mission03Test, TheMissionFailsWhenAKindStillNeededIsUsedUpOrTooManyDied) {
  struct Row {
    const char* name;
    std::initializer_list<std::string> leaveOut;
    int32_t fires, blocked, deaths;
    bool gasOff, powerOff;
    int32_t reason;
  };
  // In the rows without a doctor or a paramedic both hazards are off and nothing burns, so no
  // other missing kind could be the cause. A death limit of 6 means that the sixth death fails the
  // mission, not the fifth.
  const Row rows[] = {
      {"full squad", {}, 1, 1, 0, false, false, EMission03::kFailNone},
      {"no doctor", {"doctor"}, 0, 0, 0, true, true, EMission03::kFailUnits},
      {"no paramedic", {"paramedic"}, 0, 0, 0, true, true, EMission03::kFailUnits},
      {"no dog leader, nobody blocked", {"dog"}, 0, 0, 0, false, false, EMission03::kFailNone},
      {"no dog leader, a person blocked", {"dog"}, 0, 1, 0, false, false, EMission03::kFailUnits},
      {"no engineer, gas on", {"engineer"}, 0, 0, 0, false, true, EMission03::kFailUnits},
      {"no engineer, power on", {"engineer"}, 0, 0, 0, true, false, EMission03::kFailUnits},
      {"no engineer, both off", {"engineer"}, 0, 0, 0, true, true, EMission03::kFailNone},
      {"no firefighter nor engine, no fire", {"firefighter", "tlf"}, 0, 0, 0, false, false, EMission03::kFailNone},
      {"no firefighter nor engine, a fire", {"firefighter", "tlf"}, 1, 0, 0, false, false, EMission03::kFailUnits},
      {"no firefighter, an engine, a fire", {"firefighter"}, 1, 0, 0, false, false, EMission03::kFailNone},
      {"fifth death", {}, 0, 0, 5, false, false, EMission03::kFailNone},
      {"sixth death", {}, 0, 0, 6, false, false, EMission03::kFailDeaths},
  };
  for (const Row& row : rows) {
    // The units are counted at the start, so each row needs a map and a mission of its own.
    NewMap();
    BuildMap(row.leaveOut);
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    // Written straight into the state, since this map has no power switch to use.
    mission->GetState().gasOff = row.gasOff;
    mission->GetState().powerOff = row.powerOff;
    mission->SetCounter("Burning Houses", row.fires);
    mission->SetCounter("Injured Persons Blocked", row.blocked);
    mission->SetCounter("Person deaths", row.deaths);
    // The linked object is never lifted here, so objective 1 stays open and a mission that does
    // not fail answers 0 even when nothing burns.
    EXPECT_EQ(mission->UpdateObjectives(), row.reason == EMission03::kFailNone ? 0 : 2) << row.name;
    EXPECT_EQ(mission->GetState().failReason, row.reason) << row.name;
    if (row.reason == EMission03::kFailDeaths) {
      EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("TOO_MANY_DIED"));
      EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("SUPERV_M01_FAIL02"));
    } else if (row.reason == EMission03::kFailUnits) {
      EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("TOO_MANY_UNITS_INJURED"));
      EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("SUPERV_M03_FAIL01"));
    } else {
      EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("UNKNOWN"));
    }
  }
}

TEST_F(Mission03Test, InjuriesLowerTheUnitCountsUntilTheMissionFails) {
  BuildMap();
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Firefighters are needed only while something burns; without this fire the losses below would
  // not fail the mission.
  mission->SetCounter("Burning Houses", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // Firefighters go from 1 to 0. Either a firefighter or an engine is enough against a fire, so
  // the mission ends only when the engine goes from 1 to 0 as well.
  mission->OnPersonInjured(firefighter);
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "the engine still fights the fire";
  mission->OnVehicleWrecked(tlf);
  EXPECT_EQ(mission->GetState().fireEngines, 0);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failReason, EMission03::kFailUnits);
}

TEST_F(Mission03Test, TheResultTextFollowsTheRatingAndFiveDeaths) {
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  struct Row {
    int32_t deaths;
    float rating;
    const char* text;  // null: the base comment
  };
  // The rating is looked at before the deaths: 0.9 gets the best text in spite of 9 deaths. At
  // 0.85 the deaths decide, with 5 enough for the second text and 4 leaving the base comment.
  for (const Row& row : {Row{9, 0.9f, "SUPERV_M03_RES01"}, Row{5, 0.85f, "SUPERV_M03_RES02"},
                         Row{4, 0.85f, nullptr}, Row{6, 0.2f, "SUPERV_M03_RES02"}}) {
    mission->SetCounter("Person deaths", row.deaths);
    // Only the rating varies among the arguments. The deaths come from the mission's counter set
    // above.
    const BLString text = mission->GetSupervisorResultText(0, 0, 0, row.rating, 0, 0, 0).ToNarrow();
    // The base class chooses among several texts, so only their common beginning is checked.
    if (row.text == nullptr) {
      EXPECT_EQ(std::string(text.GetText()).rfind("SUPERV_RES", 0), 0u) << text.GetText();
    } else {
      EXPECT_EQ(text, BLString(row.text)) << row.deaths << " " << row.rating;
    }
  }
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
}

// --- Supply ------------------------------------------------------------------------------------

TEST_F(Mission03Test, WrecksSendTheirReserveOnceAndALaidBridgeDoesNotCount) {
  BuildMap();
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission03::State& s = mission->GetState();
  EVehicle* rtw1 = AddVehicle("rtw1", 24);
  EVehicle* rtw2 = AddVehicle("rtw2", 24);
  EVehicle* rtw3 = AddVehicle("rtw3", 24);
  std::vector<EVehicle*> waiting = {AddWaiting(24), AddWaiting(24), AddWaiting(2)};
  // The default supply for this type is 2. The first wreck brings it to 1 and only plays a hint,
  // the second brings it to 0 and sends one reserve. The third finds it used up, so the second
  // waiting ambulance stays where it is.
  mission->OnVehicleWrecked(rtw1);
  EXPECT_FALSE(Dispatched(*waiting[0]));
  EXPECT_EQ(Count("HINT_M03_01"), 1u);
  mission->OnVehicleWrecked(rtw2);
  EXPECT_TRUE(Dispatched(*waiting[0]));
  EXPECT_EQ(Count("HINT_M03_SUPPLY_10"), 1u);
  mission->OnVehicleWrecked(rtw3);
  EXPECT_FALSE(Dispatched(*waiting[1])) << "the reserve comes once";
  EXPECT_EQ(Count("HINT_M03_SUPPLY_10"), 1u);
  EXPECT_EQ(Count("HINT_M03_01"), 1u) << "the first-wreck hint plays once";

  // Bridge layers: one whose bridge is laid does not count.
  s.supply[EMission03::kSupplyBLF] = 1;
  EVehicle* laid = AddVehicle("blf1", 2);
  // The cast gives null if the vehicle's function is not that of a bridge layer, which the check
  // below catches before the flag is set.
  auto* bridge = dynamic_cast<EVehicleFunctionBLF*>(laid->GetFunction());
  ASSERT_NE(bridge, nullptr);
  bridge->mBridgeBuilt = true;
  mission->OnVehicleWrecked(laid);
  EXPECT_FALSE(Dispatched(*waiting[2]));
  // Still 1, so the next wreck, of a layer whose bridge is not laid, brings it to 0 and sends the
  // reserve.
  EXPECT_EQ(s.supply[EMission03::kSupplyBLF], 1);
  mission->OnVehicleWrecked(AddVehicle("blf2", 2));
  EXPECT_TRUE(Dispatched(*waiting[2]));
  EXPECT_EQ(Count("HINT_M03_SUPPLY_07"), 1u);

  // The arrival of a reserve plays its hint; a vehicle of the map does not.
  mission->OnVehicleArrived(tlf);
  EXPECT_EQ(Count("HINT_M03_SUPPLY_08"), 0u);
  // This ambulance was sent in by the second wreck above. The fire engine stood on the map from
  // the start, so its arrival passed without a hint.
  mission->OnVehicleArrived(waiting[0]);
  EXPECT_EQ(Count("HINT_M03_SUPPLY_08"), 1u);
}

TEST_F(Mission03Test, DoctorAndParamedicInjuriesSendBothAmbulancesByTheirCounts) {
  struct Row {
    const char* name;
    int32_t doctors, paramedics;
    // Injuries in order: 'd' doctor, 'p' paramedic, 'c' civilian.
    const char* injuries;
    bool sent;
  };
  // Each injury first lowers its own count, a civilian's lowers none, and then the counts are
  // checked. From 2 and 2 a doctor gives 1 and 2, which is not enough; a paramedic after him gives
  // 1 and 1, which sends both vehicles. From 2 and 1 a doctor alone gives 1 and 1.
  const Row rows[] = {
      {"no doctor count: never", 0, 1, "dpdp", false},
      {"paramedic count 0: any first injury", 2, 0, "c", true},
      {"both at 1", 1, 1, "c", true},
      {"2 and 1, a civilian", 2, 1, "c", false},
      {"2 and 1, a doctor", 2, 1, "d", true},
      {"2 and 2, a doctor", 2, 2, "d", false},
      {"2 and 2, a paramedic", 2, 2, "p", false},
      {"2 and 2, both", 2, 2, "dp", true},
      {"3 and 3, a doctor", 3, 3, "d", false},
  };
  for (const Row& row : rows) {
    NewMap();
    host.hints.clear();
    BuildMap();
    EPerson* civilian = AddPerson("civilian", PRT_CIVILIAN);
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    EVehicle* nef = AddWaiting(21);
    EVehicle* rtw = AddWaiting(24);
    EMission03::State& s = mission->GetState();
    // Set after the start, which would otherwise leave the mission's own defaults in force.
    s.supply[EMission03::kSupplyDoctor] = row.doctors;
    s.supply[EMission03::kSupplyParamedic] = row.paramedics;
    for (const char* c = row.injuries; *c != '\0'; ++c)
      mission->OnPersonInjured(*c == 'd' ? doctor : *c == 'p' ? paramedic : civilian);
    EXPECT_EQ(Dispatched(*nef), row.sent) << row.name;
    EXPECT_EQ(Dispatched(*rtw), row.sent) << row.name;
    EXPECT_EQ(Count("HINT_M03_SUPPLY_04"), row.sent ? 1u : 0u) << row.name;
    if (row.sent) {
      // Both counts drop to 0 with the dispatch. A doctor count of 0 means "never", so the pair
      // cannot be sent a second time.
      EXPECT_EQ(s.supply[EMission03::kSupplyDoctor], 0) << row.name;
      EXPECT_EQ(s.supply[EMission03::kSupplyParamedic], 0) << row.name;
    }
  }
}

TEST_F(Mission03Test, UnitInjuriesCountDownTheirSupplyAndTheFirstSquadInjuryHintPlaysOnce) {
  BuildMap();
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission03::State& s = mission->GetState();
  s.supply[EMission03::kSupplyEngineer] = 2;
  s.supply[EMission03::kSupplyDogLeader] = 1;
  EVehicle* ekw = AddWaiting(3);
  EVehicle* rhf = AddWaiting(23);
  // A null person must be passed over without a hint or a change of the counts.
  mission->OnPersonInjured(nullptr);
  mission->OnPersonInjured(rightPerson);
  EXPECT_EQ(Count("HINT_M03_00"), 0u) << "a civilian is no squad member";
  // The engineers' supply goes from 2 to 1 here, and with the second report from 1 to 0, which
  // sends the reserve.
  mission->OnPersonInjured(engineer);
  EXPECT_EQ(Count("HINT_M03_00"), 1u);
  EXPECT_FALSE(Dispatched(*ekw));
  mission->OnPersonInjured(engineer);
  EXPECT_TRUE(Dispatched(*ekw));
  EXPECT_EQ(Count("HINT_M03_SUPPLY_01"), 1u);
  // The same engineer was reported twice, so the count goes from 1 through 0 to -1. It is not held
  // at zero.
  EXPECT_EQ(s.units[EMission03::kEngineers], -1);
  // A dog leader's injury counts only while persons are blocked.
  mission->OnPersonInjured(dogLeader);
  EXPECT_FALSE(Dispatched(*rhf));
  EXPECT_EQ(s.supply[EMission03::kSupplyDogLeader], 1);
  mission->SetCounter("Injured Persons Blocked", 1);
  mission->OnPersonInjured(dogLeader);
  EXPECT_TRUE(Dispatched(*rhf));
  EXPECT_EQ(Count("HINT_M03_00"), 1u);
}

// --- Save data ---------------------------------------------------------------------------------

TEST_F(Mission03Test, ARecordLoadsAndSavesAgainToIdenticalBytesAndACutRecordChangesNothing) {
  BuildMap();
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission03::State& s = mission->GetState();
  s.blockedArea = {41, 42};
  // These values are put in by hand so that a field the record skipped would show as a difference
  // after loading.
  s.once[EMission03::kHint21Done] = true;
  s.supply[EMission03::kSupplyBKF] = 3;
  s.hotelPhaseTimes[4] = 7.5f;
  s.linkedLeft = 0;
  s.waves[4] = {77};
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission03");
  ASSERT_FALSE(folder.empty());
  const int32_t current = static_cast<int32_t>(RecordVersion::kSceneArchive);
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first, current));
  // A copy, because the state belongs to the mission that the next one replaces. Neither the old
  // mission nor its state may be used after that.
  const std::vector<int32_t> rightHand = s.rightHand;
  EXPECT_EQ(rightHand.size(), 3u);

  // The session's next mission takes the place of this one.
  auto* loaded = static_cast<EMission03*>(CreateMission(EMission03::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first, current));
  const EMission03::State& l = loaded->GetState();
  EXPECT_EQ(l.blockedArea, (std::vector<int32_t>{41, 42}));
  EXPECT_TRUE(l.once[EMission03::kHint21Done]);
  EXPECT_EQ(l.supply[EMission03::kSupplyBKF], 3);
  EXPECT_FLOAT_EQ(l.hotelPhaseTimes[4], 7.5f);
  EXPECT_EQ(l.waves[4], std::vector<int32_t>{77});
  EXPECT_EQ(l.rightHand, rightHand);
  EXPECT_EQ(l.units[EMission03::kDoctors], 1);
  EXPECT_TRUE(l.objectivesReady);
  ASSERT_TRUE(Save(*loaded, again, current));
  // Comparing the bytes covers the fields that are not checked one by one above: a value lost in
  // loading would be written differently the second time.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short fails and leaves the running mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  // A mark that differs from the stored value of 1. If the failed load wrote even part of the
  // record into the mission, the 9 would be gone.
  loaded->GetState().fireEngines = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string(), current));
  EXPECT_EQ(loaded->GetState().fireEngines, 9);
  testsupport::RemoveTree(folder);
}

// The mission's own record written and read at an archive version: from 288 on it holds the
// blocked-area list; an older record has none, and the list read into stays as it was.
TEST_F(Mission03Test, TheBlockedAreaListIsStoredFromVersion288AndAnOlderRecordKeepsTheList) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission03");
  ASSERT_FALSE(folder.empty());
  // The last version without the list and the first with it, 287 and 288.
  for (const int32_t version : {EMission03::kBlockedAreaVersion - 1, EMission03::kBlockedAreaVersion}) {
    const std::string file = (folder / ("v" + std::to_string(version))).string();
    EMission03::State written;
    written.blockedArea = {41, 42};
    // This field comes after the list in the record. If the reader took the list where there is
    // none, or missed it where there is one, the value would be read from the wrong place.
    written.fireEngines = 3;
    {
      BLArchive out;
      ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(version);
      // The second argument gives the direction, false for writing and true for reading. The same
      // Visit serves both, so the order of the fields cannot differ between them.
      MissionRecord record(out, false);
      written.Visit(record);
      EXPECT_TRUE(record.IsGood());
      ASSERT_TRUE(out.Close());
    }
    EMission03::State read;
    // Starts with a value that is never written, so an untouched list {5} can be told from a
    // loaded {41, 42}.
    read.blockedArea = {5};
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(version);
    MissionRecord record(in, true);
    read.Visit(record);
    EXPECT_TRUE(record.IsGood()) << version;
    EXPECT_EQ(read.blockedArea, version >= 288 ? (std::vector<int32_t>{41, 42}) : std::vector<int32_t>{5})
        << version;
    EXPECT_EQ(read.fireEngines, 3) << "the fields after the list read in place at " << version;
  }
  testsupport::RemoveTree(folder);
}

TEST_F(Mission03Test, ALoadedSaveWithTheGasOnPlaysTheLoopAgainAndNeverStopsTheStaleHandle) {
  BuildMap();
  auto* mission = Start<SoundMission03>();
  ASSERT_NE(mission, nullptr);
  ASSERT_EQ(mission->played.size(), 1u);
  // The handle 101, which is also stored in the save made with the gas on. After a load it means
  // nothing, because the sound belongs to the earlier game.
  const int32_t stale = mission->played[0].first;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission03");
  ASSERT_FALSE(folder.empty());
  const int32_t current = static_cast<int32_t>(RecordVersion::kSceneArchive);
  const std::string gasOn = (folder / "on").string();
  const std::string gasOff = (folder / "off").string();
  ASSERT_TRUE(Save(*mission, gasOn, current));
  // Stopped before the second save, so that record holds the gas off and no loop running.
  mission->StopGasSound();
  mission->GetState().gasOff = true;
  ASSERT_TRUE(Save(*mission, gasOff, current));

  // A new game: its own sounds have their own handles.
  auto* loaded = new SoundMission03();
  // The first loop of this mission gets 501, which cannot be mistaken for the stale 101.
  loaded->nextHandle = 500;
  ASSERT_TRUE(Load(*loaded, gasOn, current));
  ASSERT_EQ(loaded->played.size(), 1u) << "the loop plays again";
  EXPECT_FLOAT_EQ(loaded->played[0].second.y, gasPipe->mPosition.y);
  const int32_t fresh = loaded->played[0].first;
  EXPECT_NE(fresh, stale);
  // The loaded 101 has been replaced by the handle of the new loop, so a later stop reaches the
  // right sound.
  EXPECT_EQ(loaded->GetState().gasSound, fresh);
  loaded->StopGasSound();
  EXPECT_EQ(loaded->stopped, std::vector<int32_t>{fresh}) << "the stale handle is never stopped";

  // Loading again over a running loop stops our own loop first; a save with the gas off plays
  // nothing.
  ASSERT_TRUE(Load(*loaded, gasOn, current));
  // The second load stopped 501 and started 502. The load with the gas off then stops 502 and
  // starts nothing, so two loops were played in all and the handle ends at 0.
  const int32_t second = loaded->GetState().gasSound;
  ASSERT_TRUE(Load(*loaded, gasOff, current));
  EXPECT_EQ(loaded->played.size(), 2u);
  EXPECT_EQ(loaded->GetState().gasSound, 0);
  EXPECT_EQ(loaded->stopped, (std::vector<int32_t>{fresh, second}));
  for (int32_t handle : loaded->stopped) EXPECT_NE(handle, stale);
  testsupport::RemoveTree(folder);
}

// --- Hazards -----------------------------------------------------------------------------------

TEST_F(Mission03Test, TheGasSendsAnEngineerOnceAndHurtsOthersOnlyWhileUnhurtAndThePowerSparesEngineers) {
  BuildMap();
  EVehicle* car = AddVehicle("car", 30);
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  EPerson* passer = AddPerson("passer", PRT_CIVILIAN);
  auto* mission = Start<SoundMission03>();
  ASSERT_NE(mission, nullptr);

  // The engineer runs to the gas switch, tagged; while the tag waits he is not sent again.
  mission->OnTrigger("gasdamagearea", engineer);
  EXPECT_TRUE(engineer->HasActionTag("runaway"));
  // The number of actions is kept because the run may take more than one. What matters is that the
  // second trigger adds none.
  const int queued = engineer->GetActionCount();
  EXPECT_GE(queued, 1);
  // The same area in other letter case, so the comparison of trigger names must ignore case.
  mission->OnTrigger("GasDamageArea", engineer);
  EXPECT_EQ(engineer->GetActionCount(), queued) << "sent once while the tag is queued";
  EXPECT_EQ(engineer->GetInjuryState(), 0);
  mission->OnTrigger("electrodamagearea", engineer);
  EXPECT_EQ(engineer->GetInjuryState(), 0) << "the power never harms an engineer";
  // Two calls that must do nothing: no object in the area, and an area the mission does not know.
  mission->OnTrigger("gasdamagearea", nullptr);
  mission->OnTrigger("otherarea", walker);
  EXPECT_EQ(walker->GetInjuryState(), 0);

  // Others are hurt while unhurt; each area's hint plays the first time only.
  struct Row {
    const char* trigger;
    EGenericObject* object;
    const char* hint;
    size_t hints;
  };
  // The rows run in order on one mission. The second walker row finds him hurt and the hint
  // played, so its count stays at 1; the car is wrecked without another hint. The power area has
  // its own hint, counted apart from that of the gas.
  for (const Row& row : {Row{"gasdamagearea", walker, "HINT_M03_06", 1}, Row{"gasdamagearea", walker, "HINT_M03_06", 1},
                         Row{"gasdamagearea", car, "HINT_M03_06", 1}, Row{"electrodamagearea", passer, "HINT_M03_18", 1},
                         Row{"electrodamagearea", passer, "HINT_M03_18", 1}}) {
    SCOPED_TRACE(std::string(row.trigger) + " " + row.object->GetName().GetText());
    mission->OnTrigger(row.trigger, row.object);
    EXPECT_EQ(Count(row.hint), row.hints);
    if (row.object == car)
      EXPECT_TRUE(car->IsWrecked());
    else
      EXPECT_NE(static_cast<EPerson*>(row.object)->GetInjuryState(), 0);
  }
  // A person hurt already is not hurt again: its life stays.
  const float life = walker->mLife;
  mission->OnTrigger("gasdamagearea", walker);
  EXPECT_FLOAT_EQ(walker->mLife, life);
}

TEST_F(Mission03Test, TheSwitchesTakeTheirUseTimesAndSwitchingOffEndsTheirHazardsAndHints) {
  BuildMap();
  EGenericObject* powerSwitch = AddUnit(AK_OBJECT, "rechts_elektroswitch", 700, 0);
  EGenericObject* sparks = AddUnit(AK_OBJECT, "rechts_electrosparks", 720, 0);
  // Taken while the object exists. The switch removes the sparks from the scene, so later only the
  // id may be used to ask for them.
  const int32_t sparksId = sparks->GetId();
  gasSwitch->SetFlag(OF_USABLE);
  powerSwitch->SetFlag(OF_USABLE);
  AddTrigger("gasdamagearea", 0, 0, 0, 100);
  AddTrigger("electrodamagearea", 0, 600, 0, 100);
  auto* mission = Start<SoundMission03>();
  ASSERT_NE(mission, nullptr);
  // Shows that the trigger is there first, otherwise its absence after the switch is used would
  // prove nothing.
  ASSERT_NE(scene_->FindTriggerByName("gasdamagearea"), nullptr);

  // The use action's time is the tuned one for either switch, left alone for anything else.
  struct UseRow {
    EGenericObject* target;
    float expected;
  };
  for (const UseRow& row : {UseRow{gasSwitch, 10.0f}, UseRow{powerSwitch, 10.0f}, UseRow{linked, 3.0f}}) {
    float time = 3.0f;
    EActionInfo info = Info(engineer, row.target);
    // Slot 3 carries a pointer to the time, so the mission can change the caller's value. For the
    // switches 3 becomes 10; for the beam it stays 3.
    info.SetPointer(3, &time);
    EXPECT_EQ(mission->OnActionStart("EActionUse", &info), 0);
    EXPECT_FLOAT_EQ(time, row.expected) << row.target->GetName().GetText();
  }

  // Read before the switch is used, because using it sets the stored handle to 0.
  const int32_t loop = mission->GetState().gasSound;
  mission->OnObjectUsed(engineer, gasSwitch);
  EXPECT_TRUE(mission->GetState().gasOff);
  EXPECT_FALSE(gasSwitch->HasFlag(OF_USABLE));
  EXPECT_EQ(scene_->FindTriggerByName("gasdamagearea"), nullptr);
  EXPECT_EQ(mission->stopped, std::vector<int32_t>{loop});
  EXPECT_EQ(mission->GetState().gasSound, 0);
  // With the gas off an expired hint timer plays nothing and does not start the next one in its
  // chain.
  mission->OnTimer("Timer_Hint07", 0.0f);
  mission->OnTimer("Timer_Hint08", 0.0f);
  EXPECT_EQ(Count("HINT_M03_07") + Count("HINT_M03_08"), 0u);
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_Hint08"));

  mission->OnObjectUsed(engineer, powerSwitch);
  EXPECT_TRUE(mission->GetState().powerOff);
  EXPECT_FALSE(powerSwitch->HasFlag(OF_USABLE));
  EXPECT_EQ(scene_->FindGenericObject(sparksId), nullptr) << "the sparks are gone";
  EXPECT_EQ(scene_->FindTriggerByName("electrodamagearea"), nullptr);
  mission->OnTimer("Timer_Hint19", 0.0f);
  EXPECT_EQ(Count("HINT_M03_19"), 0u);

  // With both off, a mission without engineers no longer fails for them.
  mission->OnPersonInjured(engineer);
  // The only engineer is gone, which would fail the mission with either hazard still on. With both
  // off he is no longer needed.
  EXPECT_EQ(mission->GetState().units[EMission03::kEngineers], 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
}

// --- Hints -------------------------------------------------------------------------------------

// What the player does before the hint timers expire, and what they play then.
TEST_F(Mission03Test, PlayerActionsSilenceTheirHintsAndTheTimersChain) {
  struct Row {
    const char* name;
    std::vector<std::string> commands;  // given first
    // The installation is reported after the first timer of the row, so it can silence only the
    // second hint: one play in place of two.
    bool bridgeInstall;                 // a bridge layer starts installing after the first timer
    std::vector<std::string> timers;    // expiring in order
    std::vector<std::pair<std::string, size_t>> hints;
    std::vector<std::pair<std::string, bool>> running;
  };
  const Row rows[] = {
      {"no dog", {}, false, {"Timer_Hint02"}, {{"HINT_M03_02", 1}}, {{"Timer_Hint03", true}}},
      {"dog first", {"SendDog"}, false, {"Timer_Hint02", "Timer_Hint03"}, {{"HINT_M03_02", 0}, {"HINT_M03_03", 0}},
       {{"Timer_Hint03", false}}},
      {"bridge hint twice", {}, false, {"Timer_Hint17a", "Timer_Hint17b"}, {{"HINT_M03_17", 2}}, {}},
      {"bridge laid before the second", {}, true, {"Timer_Hint17a", "Timer_Hint17b"}, {{"HINT_M03_17", 1}}, {}},
      {"jump pad fetched", {"GetJumppad"}, false, {"Timer_Hint12", "Timer_Hint13"},
       {{"HINT_M03_12", 0}, {"HINT_M03_13", 1}}, {}},
      {"jump pad used", {"GetJumppad", "UseJumppad"}, false, {"Timer_Hint12", "Timer_Hint13"},
       {{"HINT_M03_12", 0}, {"HINT_M03_13", 0}}, {}},
      {"the pad's hints", {}, false, {"Timer_Hint12"}, {{"HINT_M03_12", 1}}, {{"Timer_Hint13", true}}},
      {"crane lift", {}, false, {"Timer_Hint09"}, {{"HINT_M03_09", 0}}, {}},
      {"hotel not burning", {}, false, {"Timer_Hint21"}, {{"HINT_M03_21", 0}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewMap();
    BuildMap();
    EVehicle* blf = AddVehicle("blf", 2);
    // The hints of the row before are still in the list, and NewMap does not clear it.
    host.hints.clear();
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    // Every command is given by the dog leader, whichever it is; the rows depend on the name of
    // the command, not on who carries it out.
    for (const std::string& command : row.commands) mission->OnAfterCommand(command.c_str(), dogLeader, nullptr);
    // The row is found by its name, so this text and the one in the table must stay equal.
    if (std::string(row.name) == "crane lift") mission->OnCraneLiftEnd(linked);
    for (size_t i = 0; i < row.timers.size(); ++i) {
      // Expires the timer by hand whether or not it is running, so a row can also show that a
      // silenced hint stays silent.
      mission->OnTimer(row.timers[i].c_str(), 0.0f);
      if (i == 0 && row.bridgeInstall) {
        EActionInfo info = Info(blf, nullptr);
        mission->OnActionStart("EActionInstall", &info);
      }
    }
    for (const auto& [hint, count] : row.hints) EXPECT_EQ(Count(hint), count) << hint;
    for (const auto& [timer, on] : row.running) EXPECT_EQ(mission->GetTimers().IsRunning(timer.c_str()), on) << timer;
  }
}

// --- Cabin -------------------------------------------------------------------------------------

class Mission03Achievements final : public MissionAchievements {
 public:
  // Answers from the unlocked list alone. Unlocking and showing are recorded apart, so the test
  // can see that each happened once.
  bool IsAchieved(int32_t index) const override { return std::count(unlocked.begin(), unlocked.end(), index) > 0; }
  void Unlock(int32_t index) override { unlocked.push_back(index); }
  void ShowPopup(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> unlocked;
  std::vector<int32_t> shown;
};

TEST_F(Mission03Test, TheCabinFallsUnlessItsPersonJumpedFirst) {
  enum class Before { kNothing, kJump, kBlowup };
  struct Row {
    const char* name;
    Before before;
    bool cutscene;
    std::vector<int32_t> achievements;
  };
  for (const Row& row : {Row{"the countdown runs out", Before::kNothing, true, {}},
                         Row{"the person jumped", Before::kJump, false, {4}},
                         Row{"the pad blown up", Before::kBlowup, false, {}}}) {
    SCOPED_TRACE(row.name);
    NewMap();
    BuildMap();
    Mission03Achievements achievements;
    // The object lives for one round of the loop only, so both ways out of the round set the
    // pointer back to null.
    SetMissionAchievements(&achievements);
    EPerson* cabinPerson = AddPerson("g1", PRT_CIVILIAN);
    // Stands for the hold on the person in the cabin. The jump has to release it, bringing the
    // count from 1 to 0.
    cabinPerson->mLockCount = 1;
    EGenericObject* cabin = AddUnit(AK_OPEN_HOUSE, "gondelhouse", 900, 900);
    host.hints.clear();
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    EActionInfo jump = Info(cabinPerson, nullptr);
    if (row.before == Before::kJump) {
      EXPECT_EQ(mission->OnActionStart("EActionJumpOnPad", &jump), 0);
      EXPECT_EQ(mission->OnActionEnd("EActionJumpOnPad", &jump), 0);
      EXPECT_EQ(cabinPerson->mLockCount, 0) << "the jump releases its hold";
    } else if (row.before == Before::kBlowup) {
      EActionInfo blowup = Info(firefighter, nullptr);
      // The start of the blow-up is enough to save the person; its end is never reported. No jump
      // took place, so there is no achievement.
      mission->OnActionStart("EActionJumppadBlowup", &blowup);
    }
    // All three rows let the countdown expire. What happened before decides whether the cabin
    // still falls.
    mission->OnTimer("Timer_CabinCountdown", 0.0f);
    const EMission03::State& s = mission->GetState();
    EXPECT_EQ(s.cabinCutsceneRunning, row.cutscene);
    EXPECT_EQ(achievements.unlocked, row.achievements);
    EXPECT_EQ(achievements.shown, row.achievements);
    if (!row.cutscene) {
      EXPECT_EQ(s.cutsceneState, 0);
      EXPECT_EQ(cabinPerson->GetInjuryState(), 0);
      SetMissionAchievements(nullptr);
      continue;
    }
    // The jump pad's two hints count as done once the cabin falls, since it is too late for a
    // jump.
    EXPECT_TRUE(s.once[EMission03::kHint12Done] && s.once[EMission03::kHint13Done]);
    EXPECT_EQ(s.cutsceneState, 2);
    // The fall goes step by step: the camera arrives and starts the drop timer, the drop hurts the
    // person and hides the cabin, and the next timer starts the way back. Only the camera's second
    // arrival plays the hint.
    mission->OnCameraMoveFinished();
    EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_CutSceneCabinDrop"));
    mission->OnTimer("Timer_CutSceneCabinDrop", 0.0f);
    EXPECT_NE(cabinPerson->GetInjuryState(), 0);
    // The fall leaves 15 percent of the full life, so a person with a maximum of 100 would keep
    // 15.
    EXPECT_FLOAT_EQ(cabinPerson->mLife, 0.15f * cabinPerson->mMaxLife);
    EXPECT_TRUE(cabin->IsHidden());
    EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_CutSceneCabin"));
    mission->OnTimer("Timer_CutSceneCabin", 0.0f);
    EXPECT_FALSE(s.cabinCutsceneRunning);
    EXPECT_EQ(s.cutsceneState, 3);
    mission->OnCameraMoveFinished();
    EXPECT_EQ(Count("HINT_M03_14"), 1u);
    SetMissionAchievements(nullptr);
  }
}

// --- Blocked area and the right-hand part -------------------------------------------------------

TEST_F(Mission03Test, TheBlockedAreaOpensWhenItsCarIsTakenAwayOrGoneAndTheRightHandWithALaidBridge) {
  enum class Car { kLifted, kGone, kNever };
  for (const Car car : {Car::kLifted, Car::kGone, Car::kNever}) {
    SCOPED_TRACE(static_cast<int>(car));
    NewMap();
    BuildMap();
    // The square runs from -2000 to -1600 on both axes. The person at -1900 and the car at -1800
    // both lie inside, and only the person gets locked.
    AddZone("ign_area_block", -2000, -2000, 400);
    EPerson* blocked = AddPerson("blocked", PRT_SQUAD);
    Place(blocked, -1900, -1900);
    EGenericObject* blocking = nullptr;
    if (car != Car::kNever) {
      blocking = AddUnit(AK_OBJECT, "blockingcar01", -1800, -1800);
    }
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    ASSERT_TRUE(blocked->HasFlag(EMission03::kLockBit));
    if (blocking != nullptr) {
      EXPECT_FALSE(blocking->HasFlag(EMission03::kLockBit)) << "the car itself stays free";
    }
    EActionInfo other = Info(engineer, linked);
    if (car == Car::kLifted) {
      // Loading up something else while the car stands changes nothing.
      mission->OnActionEnd("EActionLoadUp", &other);
      EXPECT_TRUE(blocked->HasFlag(EMission03::kLockBit));
      // The lift has no owner here, so it is the lifted object that opens the area.
      EActionInfo lift = Info(nullptr, blocking);
      mission->OnActionEnd("EActionLiftWithCrane", &lift);
    } else {
      // Loading up some other object is enough once the car is gone from the scene, or was never
      // there. The same action changed nothing above while the car stood.
      if (car == Car::kGone) scene_->RemoveGenericObject(blocking);
      mission->OnActionEnd("EActionLoadUp", &other);
    }
    EXPECT_FALSE(blocked->HasFlag(EMission03::kLockBit));
    EXPECT_TRUE(mission->GetState().blockedArea.empty());
    EXPECT_EQ(scene_->FindVirtualObjectByName("ign_area_block"), nullptr);
  }

  // The right-hand part: only a bridge layer's installation that laid its bridge opens it.
  NewMap();
  BuildMap();
  EVehicle* blf = AddVehicle("blf", 2);
  EMission03* mission = Start();
  ASSERT_NE(mission, nullptr);
  EActionInfo install = Info(blf, nullptr);
  // The installation ends without a laid bridge, as when it is broken off, so the lock has to
  // stay.
  mission->OnActionEnd("EActionInstall", &install);
  EXPECT_TRUE(rightCar->HasFlag(EMission03::kLockBit)) << "no bridge laid";
  auto* bridge = dynamic_cast<EVehicleFunctionBLF*>(blf->GetFunction());
  ASSERT_NE(bridge, nullptr);
  bridge->mBridgeBuilt = true;
  // The fire engine ends an installation while the bridge of the other vehicle is laid. The
  // mission must look at the owner of the action, not at just any bridge on the map.
  EActionInfo byOther = Info(tlf, nullptr);
  mission->OnActionEnd("EActionInstall", &byOther);
  EXPECT_TRUE(rightCar->HasFlag(EMission03::kLockBit)) << "not a bridge layer";
  mission->OnActionEnd("EActionInstall", &install);
  for (EGenericObject* object : std::initializer_list<EGenericObject*>{rightCar, rightPerson, rightHouse})
    EXPECT_FALSE(object->HasFlag(EMission03::kLockBit)) << object->GetName().GetText();
  EXPECT_TRUE(mission->GetState().rightHand.empty());
}

// --- The intro and the hotel --------------------------------------------------------------------

TEST_F(Mission03Test, TheIntroAddsTheObjectivesAtItsFlightsEndAndTheNewUnitHintsOnce) {
  BuildMap();
  EMission03* mission = Start(false);
  ASSERT_NE(mission, nullptr);
  EXPECT_TRUE(mission->GetState().introRunning);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_CutSceneMissionStartStart"));
  EXPECT_EQ(mission->GetObjectives().Find(EMission03::kObjective01), nullptr);
  // A camera move ends before the intro's flight has begun, which must not be taken for the end of
  // the flight.
  mission->OnCameraMoveFinished();
  EXPECT_EQ(mission->GetObjectives().Find(EMission03::kObjective01), nullptr) << "no flight yet";
  // Lower case on purpose: names of timers are matched without regard to case.
  mission->OnTimer("timer_cutscenemissionstartstart", 0.0f);
  EXPECT_EQ(mission->GetState().cutsceneState, 1);
  mission->OnCameraMoveFinished();
  EXPECT_FALSE(mission->GetState().introRunning);
  EXPECT_NE(mission->GetObjectives().Find(EMission03::kObjective03), nullptr);
  EXPECT_TRUE(mission->OnCutsceneEnd());
  // The second call is still answered with true, but the two new-unit hints do not play again.
  EXPECT_TRUE(mission->OnCutsceneEnd());
  EXPECT_EQ(Count("HINT_M03_NEW_UNIT_01"), 1u);
  EXPECT_EQ(Count("HINT_M03_NEW_UNIT_02"), 1u);
}

TEST_F(Mission03Test, TheHotelCollapseKillsOnlyThePersonsInItsAreaBurnsOutItsVehiclesAndEndsWithoutItsModel) {
  // The collapse model may be missing from the map. The cut-scene must then run through all its
  // phases and bring the ruin just the same.
  for (const bool collapseModel : {true, false}) {
    SCOPED_TRACE(collapseModel ? "with the collapse model" : "without the collapse model");
    NewMap();
    BuildMap();
    AddZone("hotelarea1", 3000, 3000, 400);
    EGenericObject* hotel = AddUnit(AK_OPEN_HOUSE, "rechts_hotel_burning", 3200, 3600);
    EGenericObject* collapse = collapseModel ? AddUnit(AK_OPEN_HOUSE, "rechts_hotel", 3200, 3600) : nullptr;
    EGenericObject* piece = AddUnit(AK_OBJECT, "piece1", 3300, 3650);
    // The ids of the piece and of the person inside are kept because both are removed from the
    // scene, after which their pointers must not be used.
    const int32_t pieceId = piece->GetId();
    EGenericObject* debris = AddUnit(AK_OBJECT, "debris", 3100, 3650);
    EPerson* inside = AddPerson("inside", PRT_CIVILIAN);
    Place(inside, 3100, 3100);
    EPerson* outside = AddPerson("outside", PRT_CIVILIAN);
    Place(outside, 2500, 2500);
    EVehicle* parked = AddVehicle("parked", 30);
    // Within the hotel's area, 3000 to 3400 on both axes, as is the person at 3100. The person at
    // 2500 and the right-hand car lie outside and must come through unharmed.
    Place(parked, 3300, 3300);
    const int32_t insideId = inside->GetId();
    host.hints.clear();
    EMission03* mission = Start();
    ASSERT_NE(mission, nullptr);
    ASSERT_TRUE(ruin->IsHidden());
    ASSERT_TRUE(debris->IsHidden());
    // The intro's bars ending bring no ruin.
    mission->OnLetterboxEnd();
    EXPECT_NE(scene_->FindGenericObject(insideId), nullptr);
    EXPECT_TRUE(ruin->IsHidden());

    // Two separate events: the destruction warns about units in the area, and the explosion
    // afterwards starts the cut-scene and hides the burning hotel.
    mission->OnObjectDestroyed(hotel);
    EXPECT_EQ(Count("HINT_M03_22"), 1u) << "units in the hotel's area";
    mission->OnObjectExploded(hotel);
    EXPECT_EQ(Count("HINT_M03_23"), 1u);
    const EMission03::State& s = mission->GetState();
    EXPECT_TRUE(s.hotelCutsceneRunning);
    EXPECT_EQ(s.cutsceneState, 4);
    EXPECT_TRUE(hotel->IsHidden());
    // The dust of the standing hotel ends with it, so its timer must not go on.
    EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_UpdateDust"));
    if (collapse != nullptr) {
      EXPECT_FALSE(collapse->IsHidden());
    }
    mission->OnCameraMoveFinished();
    // The collapse trembles the camera, a few units at most, from the first phase until the fifth
    // stops it: a stronger shake would throw the camera off the scene.
    const GameCamera* camera = mission->GetCameraController();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsShaking());
    EXPECT_LE(camera->GetShakeStrength(), 20.0f);
    for (int phase = 1; phase <= 5; ++phase) {
      const std::string timer = "Timer_CSPhase" + std::to_string(phase);
      ASSERT_TRUE(mission->GetTimers().IsRunning(timer.c_str())) << timer;
      // Checked before each timer expires: the camera still shakes before timers 1 to 4 and is
      // still before timer 5. Each expired timer has to start the next, or the check above stops
      // the test.
      EXPECT_EQ(camera->IsShaking(), phase <= 4) << "before " << timer;
      mission->OnTimer(timer.c_str(), 0.0f);
    }
    EXPECT_FALSE(camera->IsShaking());
    EXPECT_FALSE(s.hotelCutsceneRunning) << "the cut-scene ends";
    // The deaths, the wrecks and the change to the ruin are checked only after the bars have gone.
    // The earlier call, before any collapse, changed nothing.
    mission->OnLetterboxEnd();
    EXPECT_EQ(scene_->FindGenericObject(insideId), nullptr) << "killed and taken away";
    // One death, for the person inside. The count stays at 1 after the bars end once more, so the
    // area is not cleared twice.
    EXPECT_EQ(mission->GetCounter("Person deaths"), 1);
    EXPECT_EQ(outside->GetInjuryState(), 0);
    EXPECT_TRUE(parked->IsWrecked());
    EXPECT_FALSE(rightCar->IsWrecked());
    EXPECT_EQ(scene_->FindGenericObject(pieceId), nullptr);
    EXPECT_FALSE(ruin->IsHidden());
    EXPECT_FALSE(debris->IsHidden());
    // Later bars bring no second ruin.
    mission->OnLetterboxEnd();
    EXPECT_EQ(mission->GetCounter("Person deaths"), 1);
  }
}

}  // namespace
