// The scripted mission player on the sandbox in the running game session: the sandbox's key
// playthrough passes with its transcript and gives the same transcript twice; scripts it cannot
// read are refused with their line; a failing expectation, an "until" that runs out and an event
// expected never end the play with the failing line; the camera steps hold the keys of the
// camera's actions, and the click and shot steps go through the program's GUI services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/missions/mission_factory.h"
#include "game/objects/open_house.h"
#include "game/play/mission_player.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "engine/timer.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "input/devices.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/game/missions/sandbox_fixture.h"

namespace {

std::string ReadPlayScript(const char* name) {
  std::ifstream file(std::string(ZUN_PLAY_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MissionPlayerTest : public missiontest::SandboxFixture {
 protected:
  // A new session over a new scene with rain 0.5 and two "ToExplode" objects, the sandbox
  // started in it.
  void NewSandbox() {
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    scene_->mRain->SetIntensity(0.5f);
    AddUnit(AK_OBJECT, "ToExplode", 0.0f, 0.0f);
    AddUnit(AK_OBJECT, "ToExplode", 100.0f, 0.0f);
    EMission* mission = CreateMission(EMissionSandbox::kMissionNumber);
    ASSERT_NE(mission, nullptr);
    mission->StartMission();
    BeginTicks();
  }
  // Plays the script frame by frame (one tick each) until it ends or the frames run out.
  std::unique_ptr<MissionPlayer> Play(const std::string& script, int maxFrames = 20000) {
    auto player = std::make_unique<MissionPlayer>([this](int code, bool down) { keys->SetKey(code, down); });
    std::string error;
    EXPECT_TRUE(player->Load(script, error)) << error;
    player->Frame();
    for (int frame = 0; frame < maxFrames && !player->IsDone(); ++frame) {
      Tick();
      player->Frame();
    }
    return player;
  }
};

TEST_F(MissionPlayerTest, TheSandboxKeyPlaythroughPassesWithTheSameTranscriptTwice) {
  const std::string script = ReadPlayScript("sandbox_keys.play");
  ASSERT_FALSE(script.empty());
  std::vector<std::vector<std::string>> transcripts;
  for (int run = 0; run < 2; ++run) {
    NewSandbox();
    std::unique_ptr<MissionPlayer> player = Play(script);
    EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
    transcripts.push_back(player->GetTranscript());
  }
  const std::vector<std::string>& transcript = transcripts[0];
  ASSERT_EQ(transcript.size(), 8u);
  // The objectives the start listed, at the first frame, in id order.
  for (int index = 0; index < 5; ++index)
    EXPECT_EQ(transcript[index], "[00:00.0] objective M03_OBJECTIVE_0" + std::to_string(index + 1));
  EXPECT_EQ(transcript[5].substr(10), "cutscene on");
  EXPECT_EQ(transcript[6].substr(10), "cutscene off");
  EXPECT_EQ(transcript[7].substr(10), "hint HINT_M01_04");
  EXPECT_EQ(transcript[5].substr(0, 3), "[00");
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST_F(MissionPlayerTest, AScriptItCannotReadIsRefusedWithItsLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"seed 1\njump 3\n", "line 2: jump 3"},
      {"key F13\n", "line 1: key F13"},
      {"key Shift+Nope 2\n", "line 1: key Shift+Nope 2"},
      {"key F1 0\n", "line 1: key F1 0"},
      {"expect weather 3\n", "line 1: expect weather 3"},
      {"expect counter Persons ~ 3\n", "line 1: expect counter Persons ~ 3"},
      {"# comment\n\nuntil hint X within\n", "line 3: until hint X within"},
      {"run -1\n", "line 1: run -1"},
      {"run 1e999\n", "line 1: run 1e999"},
      {"select\n", "line 1: select"},
      {"select nearest pilot to p1\n", "line 1: select nearest pilot to p1"},
      {"select nearest firefighter p1\n", "line 1: select nearest firefighter p1"},
      {"command GetShears at 10\n", "line 1: command GetShears at 10"},
      {"command GetShears on\n", "line 1: command GetShears on"},
      {"command GetShears beside p1\n", "line 1: command GetShears beside p1"},
      {"command GetShears near\n", "line 1: command GetShears near"},
      {"command GetShears near p1 beyond\n", "line 1: command GetShears near p1 beyond"},
      {"command GetShears near p1 beyond -1\n", "line 1: command GetShears near p1 beyond -1"},
      {"command GetShears near p1 beyond 2000\n", "line 1: command GetShears near p1 beyond 2000"},
      {"command GetShears near nearest pilot to p1\n", "line 1: command GetShears near nearest pilot to p1"},
      {"command GetShears near p1 offset 5\n", "line 1: command GetShears near p1 offset 5"},
      {"command GetShears near p1 offset 5 north\n", "line 1: command GetShears near p1 offset 5 north"},
      {"command GetShears near p1 offset 1700 0\n", "line 1: command GetShears near p1 offset 1700 0"},
      {"command GetShears near offset 5 5\n", "line 1: command GetShears near offset 5 5"},
      {"expect actor selected busy\n", "line 1: expect actor selected busy"},
      {"order RTW near\n", "line 1: order RTW near"},
      {"order RTW near nearest pilot to p1\n", "line 1: order RTW near nearest pilot to p1"},
      {"expect actor p1 asleep\n", "line 1: expect actor p1 asleep"},
      {"expect achievement first\n", "line 1: expect achievement first"},
      {"expect objective M06_OBJECTIVE_01 counts 0 to 2\n", "line 1: expect objective M06_OBJECTIVE_01 counts 0 to 2"},
      {"expect objective M06_OBJECTIVE_01 counts none of 2\n",
       "line 1: expect objective M06_OBJECTIVE_01 counts none of 2"},
      {"camera move 0\n", "line 1: camera move 0"},
      {"mouse 10\n", "line 1: mouse 10"},
      {"mouse -1 10 left\n", "line 1: mouse -1 10 left"},
      {"mouse 10 10 middle\n", "line 1: mouse 10 10 middle"},
      {"camera move 1.5\n", "line 1: camera move 1.5"},
      {"camera pan 3\n", "line 1: camera pan 3"},
      {"camera zoom\n", "line 1: camera zoom"},
      {"camera over\n", "line 1: camera over"},
      {"camera over nearest pilot to p1\n", "line 1: camera over nearest pilot to p1"},
      {"click panel\n", "line 1: click panel"},
      {"shot\n", "line 1: shot"},
      {"shot ../rain\n", "line 1: shot ../rain"},
      {"shot rain now\n", "line 1: shot rain now"},
      {"mouse\n", "line 1: mouse"},
      {"mouse move\n", "line 1: mouse move"},
      {"mouse move 10\n", "line 1: mouse move 10"},
      {"mouse click 10 20\n", "line 1: mouse click 10 20"},
      {"mouse click middle 10 20\n", "line 1: mouse click middle 10 20"},
      {"mouse tap left 10 20\n", "line 1: mouse tap left 10 20"},
      {"mouse click left gui\n", "line 1: mouse click left gui"},
      {"mouse click left actor nearest pilot to p1\n", "line 1: mouse click left actor nearest pilot to p1"},
      {"mouse click left ground 5\n", "line 1: mouse click left ground 5"},
      {"mouse drag left 0 0 80 40\n", "line 1: mouse drag left 0 0 80 40"},
      {"mouse drag left 0 0 to\n", "line 1: mouse drag left 0 0 to"},
  };
  for (const Case& c : cases) {
    MissionPlayer player(nullptr);
    std::string error;
    EXPECT_FALSE(player.Load(c.script, error)) << c.script;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(player.Frame()) << "nothing plays";
  }
}

TEST_F(MissionPlayerTest, TheFirstFailingStepEndsThePlayWithItsLine) {
  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"run 1\nexpect result 1\nexpect result 0\n", "line 2: expect result 1 (result is 0)"},
      {"until cutscene on within 0.5\n", "line 1: until cutscene on within 0.5 (cutscene off)"},
      {"expect objective M01_OBJECTIVE_01 present\n",
       "line 1: expect objective M01_OBJECTIVE_01 present (no such objective)"},
      {"expect objective M01_OBJECTIVE_01 counts 0 of 2\n",
       "line 1: expect objective M01_OBJECTIVE_01 counts 0 of 2 (no such objective)"},
      {"expect counter Person deaths > 0\n", "line 1: expect counter Person deaths > 0 (Person deaths is 0)"},
      {"expect rain > 0.6\n", "line 1: expect rain > 0.6 (rain is 0.5000)"},
  };
  for (const Case& c : cases) {
    NewSandbox();
    std::unique_ptr<MissionPlayer> player = Play(c.script, 100);
    EXPECT_TRUE(player->IsDone());
    EXPECT_FALSE(player->HasPassed());
    EXPECT_EQ(player->GetFailure(), c.failure);
  }
  NewSandbox();
  std::unique_ptr<MissionPlayer> never = Play("expect never hint HINT_M01_04\nkey Shift+Ctrl+F6\nrun 1\n", 100);
  EXPECT_FALSE(never->HasPassed());
  EXPECT_EQ(never->GetFailure().rfind("never: hint HINT_M01_04 at [00:", 0), 0u) << never->GetFailure();
}

// The selectors and the unit conditions over three persons beside a hydrant: "nearest KIND to
// NAME" takes the nearest unit of the kind that is not hidden, "select" makes it the only selected
// unit, and "actor" tells hidden, shown, gone, burning, injured, found (by a rescue dog) and
// treated (by a doctor) apart.
TEST_F(MissionPlayerTest, SelectorsFindTheNearestUnitOfTheirKindAndActorConditionsTellItsState) {
  NewSandbox();
  // The persons' commands are the registry's; they leave the persons before the registry goes.
  ECommandRegistry registry;
  new ECommand("Extinguish");
  AddUnit(AK_OBJECT, "hydrant", 0.0f, 0.0f);
  EPerson* far = AddPerson("far ff");
  EPerson* near = AddPerson("near ff");
  EPerson* civil = AddPerson("walker");
  far->SetPosition(500.0f, 0.0f, 0.0f);
  near->SetPosition(0.0f, 200.0f, 0.0f);
  civil->SetPosition(50.0f, 0.0f, 0.0f);
  for (EPerson* person : {far, near}) person->AddCommand("Extinguish", true);
  for (EPerson* person : {far, near, civil}) person->mPlayerUnit = true;

  std::unique_ptr<MissionPlayer> player = Play("select nearest firefighter to hydrant\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, near);
  EXPECT_EQ(scene_->GetSelection().GetCount(), 1);
  // "selected" is that unit; "firefighter without extinguisher" passes over the nearer one that
  // carries one, which is "equipped".
  player = Play("expect actor selected idle\nexpect actor selected free\nexpect actor selected standing\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  player = Play("expect actor selected equipped\n", 10);
  EXPECT_EQ(player->GetFailure(), "line 1: expect actor selected equipped (selected is not equipped)");
  near->mEquipment = EQUIP_EXTINGUISHER;
  player = Play("expect actor near ff equipped\nselect nearest firefighter without extinguisher to hydrant\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, far);
  // "policeman without handcuffs" likewise passes over the nearer officer who holds them.
  new ECommand("UseRoadBlock");
  for (EPerson* person : {far, near}) person->AddCommand("UseRoadBlock", true);
  near->mEquipment = EQUIP_HANDCUFFS;
  player = Play("select nearest policeman to hydrant\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, near);
  player = Play("select nearest policeman without handcuffs to hydrant\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, far);
  far->mEquipment = EQUIP_HANDCUFFS;
  player = Play("select nearest policeman without handcuffs to hydrant\n", 10);
  EXPECT_FALSE(player->HasPassed());
  EXPECT_EQ(player->GetFailure(), "line 1: select nearest policeman without handcuffs to hydrant (no such unit)");
  far->mEquipment = EQUIP_NONE;
  for (EPerson* person : {far, near}) person->RemoveCommand("UseRoadBlock");
  // Gloves alone are no equipment.
  near->mEquipment = EQUIP_GLOVES;
  player = Play("expect actor near ff equipped\n", 10);
  EXPECT_EQ(player->GetFailure(), "line 1: expect actor near ff equipped (near ff is not equipped)");
  near->mEquipment = EQUIP_NONE;
  scene_->DeselectAll(false);
  player = Play("expect actor selected gone\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  // Selecting another unit leaves it alone in the selection; a hidden unit is passed over.
  near->Hide();
  player = Play("select nearest firefighter to hydrant\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, far);
  EXPECT_EQ(scene_->GetSelection().GetCount(), 1);
  civil->mInjuryState = 2;
  // The walker was found by a rescue dog; a vehicle or object is never found.
  civil->mSquadFlag = true;
  // A doctor has begun to treat the walker (what a paramedic team's lift asks for).
  civil->mTreatMark = true;

  struct Case {
    const char* script;
    const char* failure;  // empty: passes
  };
  const Case cases[] = {
      {"expect actor near ff hidden\nexpect actor far ff injured\n",
       "line 2: expect actor far ff injured (far ff is not injured)"},
      {"expect actor far ff shown\nexpect actor near ff shown\n", "line 2: expect actor near ff shown (near ff is not shown)"},
      {"expect actor nobody shown\n", "line 1: expect actor nobody shown (no nobody)"},
      {"expect actor walker injured\nexpect actor walker burning\n",
       "line 2: expect actor walker burning (walker is not burning)"},
      {"expect actor nobody gone\nexpect actor walker gone\n", "line 2: expect actor walker gone (walker is there, at 50 0 0)"},
      {"expect actor walker found\nexpect actor far ff found\n", "line 2: expect actor far ff found (far ff is not found)"},
      {"expect actor hydrant found\n", "line 1: expect actor hydrant found (hydrant is not found)"},
      {"expect actor nobody found\n", "line 1: expect actor nobody found (no nobody)"},
      {"expect actor walker treated\nexpect actor far ff treated\n",
       "line 2: expect actor far ff treated (far ff is not treated)"},
      {"expect actor hydrant treated\n", "line 1: expect actor hydrant treated (hydrant is not treated)"},
      {"expect actor nobody hidden\n", "line 1: expect actor nobody hidden (no nobody)"},
      {"expect actor nearest firefighter to walker hidden\n",
       "line 1: expect actor nearest firefighter to walker hidden (nearest firefighter to walker is not hidden)"},
      {"expect actor nearest doctor to walker gone\n", ""},
      {"select nobody\n", "line 1: select nobody (no such unit)"},
      {"select hydrant\n", "line 1: select hydrant (the unit was not selected)"},
      {"command NoSuchCommand\n", "line 1: command NoSuchCommand (no command NoSuchCommand)"},
      {"expect achievement 0\n", "line 1: expect achievement 0 (achievement 0 locked, no popup)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    player = Play(c.script, 10);
    EXPECT_TRUE(player->IsDone());
    EXPECT_EQ(player->GetFailure(), c.failure);
  }

  // "shown NAME": of the objects of a name the one not hidden, also as a reference; the name
  // alone finds the first, hidden or not (a hidden one counts where it was hidden).
  near->Show();
  missiontest::NamedUnit* hiddenBomb = AddUnit(AK_OBJECT, "bomb", 0.0f, 150.0f);
  missiontest::NamedUnit* shownBomb = AddUnit(AK_OBJECT, "bomb", 600.0f, 0.0f);
  hiddenBomb->SetPosition(0.0f, 150.0f, 0.0f);
  shownBomb->SetPosition(600.0f, 0.0f, 0.0f);
  hiddenBomb->Hide();
  player = Play("select nearest firefighter to shown bomb\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, far);
  player = Play("select nearest firefighter to bomb\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, near);
  player = Play("expect actor shown bomb hidden\n", 10);
  EXPECT_EQ(player->GetFailure(), "line 1: expect actor shown bomb hidden (shown bomb is not hidden)");
  shownBomb->Hide();
  player = Play("expect actor shown bomb gone\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  // "NAME @N": the N-th of a name in the scene's order, hidden or not, also as a reference; a
  // count past the last, zero or not a whole number names nobody.
  player = Play("select nearest firefighter to bomb @2\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, far);
  player = Play("select nearest firefighter to bomb @1\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, near);
  const Case ordinals[] = {
      {"expect actor bomb @1 hidden\nexpect actor bomb @2 hidden\n", ""},
      {"expect actor bomb @3 hidden\n", "line 1: expect actor bomb @3 hidden (no bomb @3)"},
      {"expect actor bomb @0 hidden\n", "line 1: expect actor bomb @0 hidden (no bomb @0)"},
      {"expect actor bomb @1.5 hidden\n", "line 1: expect actor bomb @1.5 hidden (no bomb @1.5)"},
      {"expect actor bomb @ hidden\n", "line 1: expect actor bomb @ hidden (no bomb @)"},
  };
  for (const Case& c : ordinals) {
    SCOPED_TRACE(c.script);
    player = Play(c.script, 10);
    EXPECT_TRUE(player->IsDone());
    EXPECT_EQ(player->GetFailure(), c.failure);
  }
  for (EPerson* person : {far, near}) person->RemoveAllCommands();
}

// A person's states for crowds: "hurt" while its health is below its maximum, "stunned" while a
// flash grenade dazes it, "rioting" while it is a gangster of the brawling behaviour (7, not the
// demonstrating 5), "moving" only while it moves; "open" and "shut" are a vehicle's and hold for
// no person.
TEST_F(MissionPlayerTest, PersonStatesTellHarmDazeRiotingAndMotion) {
  NewSandbox();
  EPerson* walker = AddPerson("walker");
  walker->mMaxHealth = 100.0f;
  walker->mHealth = 100.0f;
  struct Case {
    const char* what;
    void (*change)(EPerson& person);
    const char* script;
    const char* failure;  // empty: passes
  };
  const Case cases[] = {
      {"unharmed", [](EPerson&) {}, "expect actor walker hurt\n", "line 1: expect actor walker hurt (walker is not hurt)"},
      {"harmed", [](EPerson& p) { p.mHealth = 99.0f; }, "expect actor walker hurt\n", ""},
      {"awake", [](EPerson&) {}, "expect actor walker stunned\n", "line 1: expect actor walker stunned (walker is not stunned)"},
      {"dazed", [](EPerson& p) { p.mTimedFlag = true; }, "expect actor walker stunned\n", ""},
      {"civilian", [](EPerson&) {}, "expect actor walker rioting\n", "line 1: expect actor walker rioting (walker is not rioting)"},
      {"demonstrating",
       [](EPerson& p) {
         p.SetRole(PRT_GANGSTER, false);
         p.SetBehaviour(5);
       },
       "expect actor walker rioting\n", "line 1: expect actor walker rioting (walker is not rioting)"},
      {"rioting",
       [](EPerson& p) {
         p.SetRole(PRT_GANGSTER, false);
         p.SetBehaviour(7);
       },
       "expect actor walker rioting\n", ""},
      {"standing", [](EPerson&) {}, "expect actor walker moving\n", "line 1: expect actor walker moving (walker is not moving)"},
      {"a person has no door", [](EPerson&) {}, "expect actor walker shut\n",
       "line 1: expect actor walker shut (walker is not shut)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    walker->mHealth = 100.0f;
    walker->mTimedFlag = false;
    if (walker->GetRoleType() != PRT_CIVILIAN) walker->SetRole(PRT_CIVILIAN, false);
    c.change(*walker);
    std::unique_ptr<MissionPlayer> player = Play(c.script, 10);
    EXPECT_TRUE(player->IsDone());
    EXPECT_EQ(player->GetFailure(), c.failure);
  }
  // A person inside an enterable house is indoors and not outdoors; out of it again, the other way
  // round.
  auto* house = static_cast<EOpenHouse*>(scene_->AddActor(new EOpenHouse(), false));
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside" : "outside");
    walker->SetOpenHouse(inside ? house : nullptr);
    const std::string holds = inside ? "indoors" : "outdoors";
    const std::string other = inside ? "outdoors" : "indoors";
    EXPECT_EQ(Play("expect actor walker " + holds + "\n", 10)->GetFailure(), "");
    EXPECT_EQ(Play("expect actor walker " + other + "\n", 10)->GetFailure(),
              "line 1: expect actor walker " + other + " (walker is not " + other + ")");
  }
}

// The patients' kinds look past the healthy whatever their names: of persons who share one name
// (the sick of an illness), "nearest contaminated person" takes the nearest one that carries a
// contamination and "nearest injured person" the nearest hurt one; once healed, none is left.
TEST_F(MissionPlayerTest, PatientKindsFindTheNearestSickOrHurtPersonAmongNamesakes) {
  NewSandbox();
  AddUnit(AK_OBJECT, "hydrant", 0.0f, 0.0f);
  EPerson* healthy = AddPerson("ill");
  EPerson* sick = AddPerson("ill");
  EPerson* hurt = AddPerson("ill");
  healthy->SetPosition(50.0f, 0.0f, 0.0f);
  sick->SetPosition(300.0f, 0.0f, 0.0f);
  hurt->SetPosition(600.0f, 0.0f, 0.0f);
  for (EPerson* person : {healthy, sick, hurt}) person->mPlayerUnit = true;
  sick->Contaminate(2);
  hurt->Injure(0, true, -1);
  struct Case {
    const char* script;
    EPerson* chosen;
  };
  for (const Case& c : {Case{"select nearest contaminated person to hydrant\n", sick},
                        Case{"select nearest injured person to hydrant\n", hurt}}) {
    scene_->DeselectAll(false);
    std::unique_ptr<MissionPlayer> player = Play(c.script, 10);
    EXPECT_TRUE(player->HasPassed()) << c.script << player->GetFailure();
    ASSERT_NE(scene_->GetSelection().GetHead(), nullptr) << c.script;
    EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, c.chosen) << c.script;
  }
  sick->Decontaminate(2);
  std::unique_ptr<MissionPlayer> player = Play("select nearest contaminated person to hydrant\n", 10);
  EXPECT_EQ(player->GetFailure(), "line 1: select nearest contaminated person to hydrant (no such unit)");
}

// A patient aboard an ambulance is where that ambulance is: "nearest RTW to PATIENT" names the one
// carrying it (which is sent home next), not another parked by the spot it was carried from, and
// a patient lying on the ground still names the ambulance nearest to it.
TEST_F(MissionPlayerTest, APatientAboardAVehicleNamesTheVehicleCarryingIt) {
  NewSandbox();
  EPerson* patient = AddPerson("patient");
  patient->SetPosition(0.0f, 0.0f, 0.0f);
  auto* parked = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(nullptr), false));
  auto* carrying = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(nullptr), false));
  ASSERT_NE(parked, nullptr);
  ASSERT_NE(carrying, nullptr);
  constexpr int32_t kAmbulanceType = 24;  // "Ambulance RTW" in the vehicle type table
  for (EVehicle* vehicle : {parked, carrying}) {
    vehicle->SetFunctionType(kAmbulanceType);
    vehicle->mPlayerUnit = true;
  }
  parked->SetPosition(100.0f, 0.0f, 0.0f);
  carrying->SetPosition(900.0f, 0.0f, 0.0f);
  std::unique_ptr<MissionPlayer> player = Play("select nearest RTW to patient\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, parked) << "lying on the ground";
  patient->Hide();
  patient->SetVehicleId(carrying->GetId());
  player = Play("select nearest RTW to patient\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_NE(scene_->GetSelection().GetHead(), nullptr);
  EXPECT_EQ(scene_->GetSelection().GetHead()->mValue, carrying) << "aboard";
  patient->SetVehicleId(-1);
}

// A command its unit takes only on the ground at least 390 east of the origin; it keeps the
// points it was issued at.
class MissionPlayerEastCommand final : public ECommand {
 public:
  MissionPlayerEastCommand() : ECommand("GoEast") { mTargetKinds = -1; }
  bool CheckTarget(const GameObject&, const GameObject&, int32_t) override { return GetCursorPosition().x >= 390.0f; }
  void PushActions(const GameObject&, const GameObject&, int32_t) override { taken.push_back(GetCursorPosition()); }
  std::vector<eng::Vec4> taken;
};

// "command NAME near SEL" clicks the ground around the unit, its own place first and then rings
// 200 apart, nearest first, and stops at the first point the selection takes: here the first
// ring point east of the patient's place that lies 390 east of the origin, once; "beyond D"
// skips the rings closer than D; a hidden patient counts where it was hidden; a command no point
// takes, or no such unit, fails the step.
TEST_F(MissionPlayerTest, ACommandNearAUnitIsIssuedAtTheNearestGroundItTakes) {
  NewSandbox();
  ECommandRegistry registry;
  auto* east = new MissionPlayerEastCommand();
  new ECommand("Never");
  EPerson* pilot = AddPerson("pilot");
  EPerson* patient = AddPerson("patient");
  pilot->SetPosition(-300.0f, 0.0f, 0.0f);
  patient->SetPosition(100.0f, 50.0f, 0.0f);
  pilot->mPlayerUnit = true;
  pilot->SetControllable(true, false);
  pilot->AddCommand("GoEast", true);
  pilot->AddCommand("Never", true);

  std::unique_ptr<MissionPlayer> player = Play("select pilot\ncommand GoEast near patient\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  // The place (100) and the first ring (300) are short of 390; the second ring's east point is not.
  ASSERT_EQ(east->taken.size(), 1u);
  EXPECT_FLOAT_EQ(east->taken[0].x, 500.0f);
  EXPECT_FLOAT_EQ(east->taken[0].y, 50.0f);
  // "beyond 500": the rings from 600 on; the first of them east of the place is taken at once.
  player = Play("select pilot\ncommand GoEast near patient beyond 500\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_EQ(east->taken.size(), 2u);
  EXPECT_FLOAT_EQ(east->taken[1].x, 700.0f);
  EXPECT_FLOAT_EQ(east->taken[1].y, 50.0f);
  // Hidden at 395: its own place is taken.
  patient->SetPosition(395.0f, -20.0f, 0.0f);
  patient->Hide();
  patient->SetPosition(0.0f, 0.0f, 0.0f);
  player = Play("select pilot\ncommand GoEast near patient\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_EQ(east->taken.size(), 3u);
  EXPECT_FLOAT_EQ(east->taken[2].x, patient->mHiddenPosition.x);
  EXPECT_FLOAT_EQ(east->taken[2].y, patient->mHiddenPosition.y);
  // "offset DX DY": only the point there, taken or not.
  player = Play("select pilot\ncommand GoEast near patient offset 400 -30\n", 10);
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  ASSERT_EQ(east->taken.size(), 4u);
  EXPECT_FLOAT_EQ(east->taken[3].x, patient->mHiddenPosition.x + 400.0f);
  EXPECT_FLOAT_EQ(east->taken[3].y, patient->mHiddenPosition.y - 30.0f);
  player = Play("select pilot\ncommand GoEast near patient offset -400 0\n", 10);
  EXPECT_EQ(player->GetFailure(),
            "line 2: command GoEast near patient offset -400 0 (no selected unit took the command anywhere near)");
  EXPECT_EQ(east->taken.size(), 4u);

  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"select pilot\ncommand Never near patient\n",
       "line 2: command Never near patient (no selected unit took the command anywhere near)"},
      {"select pilot\ncommand GoEast near nobody\n", "line 2: command GoEast near nobody (no such target)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    player = Play(c.script, 10);
    EXPECT_EQ(player->GetFailure(), c.failure);
  }
  EXPECT_EQ(east->taken.size(), 4u);
  pilot->RemoveAllCommands();
}

// While a player plays, the route finder's budget is measured on the player's clock, which moves
// by one fixed step per reading whatever the machine does; a route finder made by a map loaded
// during the play is claimed at the next frame, and the steady clock comes back with the player's
// end.
TEST_F(MissionPlayerTest, RouteSearchesAreTimedOnThePlayersSteppedClock) {
  NewSandbox();
  auto before = std::make_unique<ERouteFinder>();
  auto player = std::make_unique<MissionPlayer>(nullptr);
  std::string error;
  ASSERT_TRUE(player->Load("run 1\n", error)) << error;
  const double first = ERouteFinder::Now();
  const double second = ERouteFinder::Now();
  EXPECT_NEAR(second - first, 6.0e-6, 1e-12);
  // A new map's route finder.
  before.reset();
  auto after = std::make_unique<ERouteFinder>();
  player->Frame();
  const double third = ERouteFinder::Now();
  EXPECT_NEAR(ERouteFinder::Now() - third, 6.0e-6, 1e-12);
  player.reset();
  // The steady clock again: its reading lies between two readings of the steady clock.
  const double low = eng::SystemClock().Now();
  const double steady = ERouteFinder::Now();
  const double high = eng::SystemClock().Now();
  EXPECT_GE(steady, low);
  EXPECT_LE(steady, high);
}

// Objectives are written as they appear, are solved, unsolved and removed; a failed result is
// followed by the mission's fail text.
TEST_F(MissionPlayerTest, ObjectivesAndAFailureWithItsTextAreWrittenToTheTranscript) {
  NewSandbox();
  EMission* mission = game_->GetMission();
  auto player = std::make_unique<MissionPlayer>(nullptr);
  std::string error;
  ASSERT_TRUE(player->Load("run 10\n", error)) << error;
  player->Frame();
  EObjectiveList& objectives = mission->GetObjectives();
  objectives.Add("EXTRA_A");
  objectives.SetSolved("M03_OBJECTIVE_02", true);
  objectives.Remove("M03_OBJECTIVE_04");
  Tick();
  player->Frame();
  objectives.SetSolved("M03_OBJECTIVE_02", false);
  objectives.Add("EXTRA_B");
  objectives.SetSolved("EXTRA_B", true);
  Tick();
  // After the tick: the sandbox's own objective update answers 0 every tick.
  mission->SetFailed();
  player->Frame();
  std::vector<std::string> events;
  for (const std::string& line : player->GetTranscript()) events.push_back(line.substr(10));
  const std::vector<std::string> expected = {
      "objective M03_OBJECTIVE_01", "objective M03_OBJECTIVE_02",        "objective M03_OBJECTIVE_03",
      "objective M03_OBJECTIVE_04", "objective M03_OBJECTIVE_05",        "objective M03_OBJECTIVE_04 removed",
      "objective EXTRA_A",          "objective M03_OBJECTIVE_02 solved", "result 2",
      "fail TOO_MANY_UNITS_INJURED", "objective EXTRA_B solved",         "objective M03_OBJECTIVE_02 unsolved"};
  EXPECT_EQ(events, expected);
}

// The popup of an unlocked achievement shows in the transcript, and "achievement N" holds once
// the achievement is unlocked and its popup shown.
TEST_F(MissionPlayerTest, AnAchievementPopupIsWrittenToTheTranscript) {
  NewSandbox();
  auto player = std::make_unique<MissionPlayer>(nullptr);
  std::string error;
  ASSERT_TRUE(player->Load("until achievement 0 within 1\nexpect achievement 0\n", error)) << error;
  player->Frame();
  game_->GetMission()->OnAfterCommand("GetShears", nullptr, nullptr);
  Tick();
  player->Frame();
  EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
  // After the sandbox's five objectives.
  ASSERT_EQ(player->GetTranscript().size(), 6u);
  EXPECT_EQ(player->GetTranscript()[5].substr(10), "achievement 0");
  EXPECT_EQ(achievements.calls, (std::vector<std::string>{"unlock:0", "popup:0"}));
}

// "camera move|rotate|zoom V" holds the keys bound to the camera's named actions for |V| ticks:
// while they are held the actions have set the camera's key state (scroll bits, rotate mode and
// bits, zoom speed), and once the step is over every key is let go and the state is clear again.
// Without a binding for the action the step fails.
TEST_F(MissionPlayerTest, CameraStepsHoldTheKeysOfTheNamedCameraActionsForTheirTicks) {
  NewSandbox();
  game_->RegisterKeyActions();
  struct Case {
    const char* script;
    uint32_t bits;
    bool rotateMode;
    float zoomSpeed;
  };
  const Case cases[] = {
      {"camera move 3\n", CameraKeyState::kForward, false, 0.0f},
      {"camera move -3\n", CameraKeyState::kBack, false, 0.0f},
      {"camera rotate 3\n", CameraKeyState::kRotateRight, true, 0.0f},
      {"camera rotate -3\n", CameraKeyState::kRotateLeft, true, 0.0f},
      {"camera zoom 3\n", 0u, false, -2000.0f},
      {"camera zoom -3\n", 0u, false, 2000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    CameraKeyState& camera = GetKeyActionState().camera;
    camera.Reset();
    auto player = std::make_unique<MissionPlayer>([this](int code, bool down) { keys->SetKey(code, down); });
    std::string error;
    ASSERT_TRUE(player->Load(c.script, error)) << error;
    player->Frame();
    int heldFrames = 0;
    while (!player->IsDone() && heldFrames < 10) {
      Tick();
      EXPECT_EQ(camera.directionBits, c.bits);
      EXPECT_EQ(camera.rotateMode, c.rotateMode);
      EXPECT_FLOAT_EQ(camera.zoomSpeed, c.zoomSpeed);
      player->Frame();
      ++heldFrames;
    }
    EXPECT_TRUE(player->HasPassed()) << player->GetFailure();
    EXPECT_EQ(heldFrames, 3);
    Tick();
    EXPECT_EQ(camera.directionBits, 0u);
    EXPECT_FALSE(camera.rotateMode);
    EXPECT_FLOAT_EQ(camera.zoomSpeed, 0.0f);
    EXPECT_FLOAT_EQ(camera.rotationSpeed, 0.0f);
  }
  InputManager::Get()->UnbindAll();
  std::unique_ptr<MissionPlayer> unbound = Play("camera move 2\n", 10);
  EXPECT_EQ(unbound->GetFailure(), "line 1: camera move 2 (no key is bound to ui.Up)");
}

// "click WINDOW BUTTON" goes to the program's click service and fails with its reason (or "no
// GUI" without one); "shot NAME" asks the shot service for the picture and waits until it is
// written, fails when it never comes, and is skipped when there is no window to take it from.
TEST_F(MissionPlayerTest, ClickAndShotStepsGoThroughTheGuiServices) {
  NewSandbox();
  std::vector<std::string> clicks;
  std::vector<std::string> shots;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zun_player_shots_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  bool window = true;
  auto make = [&](const std::string& script) {
    auto player = std::make_unique<MissionPlayer>(nullptr);
    player->SetGuiServices(
        [&](const std::string& name, const std::string& button, std::string& why) {
          clicks.push_back(name + "/" + button);
          why = "the window " + name + " is not open";
          return name == "panel";
        },
        [&](const std::string& name) {
          shots.push_back(name);
          return window ? (folder / (name + ".png")).string() : std::string();
        });
    std::string error;
    EXPECT_TRUE(player->Load(script, error)) << error;
    return player;
  };
  auto play = [&](MissionPlayer& player, int frames) {
    for (int frame = 0; frame < frames && !player.IsDone(); ++frame) {
      if (frame > 0) Tick();
      player.Frame();
    }
  };

  auto clicking = make("click panel btnOk\nclick pause btnResume\n");
  play(*clicking, 5);
  EXPECT_EQ(clicks, (std::vector<std::string>{"panel/btnOk", "pause/btnResume"}));
  EXPECT_EQ(clicking->GetFailure(), "line 2: click pause btnResume (the window pause is not open)");
  MissionPlayer noGui(nullptr);
  std::string error;
  ASSERT_TRUE(noGui.Load("click panel btnOk\n", error));
  noGui.Frame();
  EXPECT_EQ(noGui.GetFailure(), "line 1: click panel btnOk (no GUI)");

  // The picture comes some frames after the request: the step waits for it.
  // A windowed play that draws only some frames draws every one while a shot waits.
  auto shooting = make("shot rain\nexpect result 0\n");
  play(*shooting, 3);
  EXPECT_FALSE(shooting->IsDone());
  EXPECT_TRUE(shooting->WantsFrameDrawn());
  EXPECT_FALSE(shooting->WantsViewsDrawn());
  std::ofstream(folder / "rain.png") << "picture";
  play(*shooting, 2);
  EXPECT_TRUE(shooting->HasPassed()) << shooting->GetFailure();
  EXPECT_FALSE(shooting->WantsFrameDrawn());
  // A picture that never comes fails the step after its frames.
  auto lost = make("shot lost\n");
  play(*lost, MissionPlayer::kShotFrames + 5);
  EXPECT_EQ(lost->GetFailure(), "line 1: shot lost (the picture " + (folder / "lost.png").string() + " was not written)");
  // Without a window (headless) the step is skipped at once.
  window = false;
  auto headless = make("shot dark\n");
  headless->Frame();
  EXPECT_TRUE(headless->HasPassed()) << headless->GetFailure();
  EXPECT_EQ(shots, (std::vector<std::string>{"rain", "lost", "dark"}));
  MissionPlayer noService(nullptr);
  ASSERT_TRUE(noService.Load("shot dark\n", error));
  noService.Frame();
  EXPECT_TRUE(noService.HasPassed()) << noService.GetFailure();
  std::filesystem::remove_all(folder);
}

// A mouse step posts one event a frame through the mouse service (the motion to the target, then
// the button there) and ends two frames after its last; a HUD element's point comes from the
// locate service. A target the services cannot give fails the step with their reason.
TEST_F(MissionPlayerTest, MouseStepsPostTheirEventsAFrameApartThroughTheMouseService) {
  NewSandbox();
  std::vector<std::string> posted;
  auto make = [&](const std::string& script) {
    auto player = std::make_unique<MissionPlayer>(nullptr);
    player->SetMouseServices(
        [&](MissionPlayer::MouseAct act, bool right, float x, float y, std::string& why) {
          if (x < 0.0f) {
            why = "the point is off the window";
            return false;
          }
          const char* acts[] = {"move", "press", "release"};
          posted.push_back(std::string(acts[static_cast<int>(act)]) + (right ? " right " : " left ") +
                           std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
          return true;
        },
        [](const std::vector<std::string>& name, float& x, float& y, std::string& why) {
          if (name.size() != 2 || name[0] != "panel") {
            why = "the window " + name[0] + " is not open";
            return false;
          }
          x = 30.0f;
          y = 40.0f;
          return true;
        });
    std::string error;
    EXPECT_TRUE(player->Load(script, error)) << error;
    return player;
  };
  auto frames = [&](MissionPlayer& player) {
    int count = 0;
    for (; count < 100 && !player.IsDone(); ++count) {
      if (count > 0) Tick();
      player.Frame();
    }
    return count;
  };

  auto clicking = make("mouse click left 10 20\nmouse click right gui panel btnOk\nmouse move 5 6\n");
  // A click's three events and two frames of settling, the next step starting in the last of
  // them; the move's one event and its two.
  EXPECT_EQ(frames(*clicking), 4 + 4 + 3);
  EXPECT_TRUE(clicking->HasPassed()) << clicking->GetFailure();
  EXPECT_EQ(posted, (std::vector<std::string>{"move left 10 20", "press left 10 20", "release left 10 20",
                                              "move right 30 40", "press right 30 40", "release right 30 40",
                                              "move left 5 6"}));
  posted.clear();
  auto dragging = make("mouse drag left 0 0 to 80 40\n");
  frames(*dragging);
  EXPECT_TRUE(dragging->HasPassed()) << dragging->GetFailure();
  ASSERT_EQ(posted.size(), static_cast<size_t>(MissionPlayer::kDragFrames + 3));
  EXPECT_EQ(posted[1], "press left 0 0");
  EXPECT_EQ(posted[posted.size() - 2], "move left 80 40");
  EXPECT_EQ(posted.back(), "release left 80 40");

  // A click on a HUD element goes down and up where its move went: what the press starts may
  // take the element away (a command button's command changes the panel's buttons), and the
  // release does not look for it again.
  posted.clear();
  bool pressed = false;
  MissionPlayer vanishing(nullptr);
  vanishing.SetMouseServices(
      [&](MissionPlayer::MouseAct act, bool right, float x, float y, std::string&) {
        pressed = pressed || act == MissionPlayer::MouseAct::Press;
        const char* acts[] = {"move", "press", "release"};
        posted.push_back(std::string(acts[static_cast<int>(act)]) + (right ? " right " : " left ") +
                         std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        return true;
      },
      [&](const std::vector<std::string>&, float& x, float& y, std::string& why) {
        if (pressed) {
          why = "the panel offers no such button";
          return false;
        }
        x = 70.0f;
        y = 80.0f;
        return true;
      });
  {
    std::string error;
    ASSERT_TRUE(vanishing.Load("mouse click left gui command GetHandcuffs\n", error)) << error;
  }
  frames(vanishing);
  EXPECT_TRUE(vanishing.HasPassed()) << vanishing.GetFailure();
  EXPECT_EQ(posted, (std::vector<std::string>{"move left 70 80", "press left 70 80", "release left 70 80"}));

  const struct {
    const char* script;
    const char* failure;
  } failures[] = {
      {"mouse click left gui radar btnZoom\n", "line 1: mouse click left gui radar btnZoom (the window radar is not open)"},
      {"mouse move -5 6\n", "line 1: mouse move -5 6 (the point is off the window)"},
      {"mouse click left actor ghost\n", "line 1: mouse click left actor ghost (no actor ghost)"},
      // The scene has no main view to project into.
      {"mouse move actor ToExplode\n", "line 1: mouse move actor ToExplode (the actor ToExplode is behind the camera)"},
      {"mouse move ground 5 5\n", "line 1: mouse move ground 5 5 (the ground 5 5 is behind the camera)"},
  };
  for (const auto& c : failures) {
    auto failing = make(c.script);
    frames(*failing);
    EXPECT_EQ(failing->GetFailure(), c.failure);
  }
  MissionPlayer noMouse(nullptr);
  std::string error;
  ASSERT_TRUE(noMouse.Load("mouse press left 1 2\n", error));
  noMouse.Frame();
  EXPECT_EQ(noMouse.GetFailure(), "line 1: mouse press left 1 2 (no mouse)");
  ASSERT_TRUE(noMouse.Load("mouse press left gui panel btnOk\n", error));
  noMouse.Frame();
  EXPECT_EQ(noMouse.GetFailure(), "line 1: mouse press left gui panel btnOk (no GUI)");
}

// "gui NAME OP N" compares a value the GUI reports: "until" waits for it, an unknown name fails
// with the GUI's reason, and without a value service the condition fails with "no GUI".
TEST_F(MissionPlayerTest, TheGuiConditionComparesTheGuisValue) {
  NewSandbox();
  double persons = 0.0;
  auto make = [&](const std::string& script) {
    auto player = std::make_unique<MissionPlayer>(nullptr);
    player->SetGuiValues([&](const std::string& name, double& value, std::string& why) {
      if (name != "thermal.persons") {
        why = "no GUI value " + name;
        return false;
      }
      value = persons;
      return true;
    });
    std::string error;
    EXPECT_TRUE(player->Load(script, error)) << error;
    return player;
  };
  // The wait for a value of what the GUI's views draw has those views rendered on every frame
  // (a windowed play may draw only some), though not the whole frame; a wait for anything
  // else, or a run, asks for neither.
  auto waiting = make("until gui thermal.persons >= 2 within 1\nrun 1\nuntil result 1 within 1\n");
  for (int frame = 0; frame < 5; ++frame) {
    if (frame > 0) Tick();
    waiting->Frame();
  }
  EXPECT_FALSE(waiting->IsDone());
  EXPECT_TRUE(waiting->WantsViewsDrawn());
  EXPECT_FALSE(waiting->WantsFrameDrawn());
  persons = 3.0;
  Tick();
  waiting->Frame();
  EXPECT_FALSE(waiting->WantsViewsDrawn());  // running
  EXPECT_FALSE(waiting->WantsFrameDrawn());
  for (int frame = 0; frame < 200 && !waiting->IsDone(); ++frame) {
    Tick();
    waiting->Frame();
    if (!waiting->IsDone()) {
      EXPECT_FALSE(waiting->WantsViewsDrawn()) << frame;
      EXPECT_FALSE(waiting->WantsFrameDrawn()) << frame;
    }
  }
  EXPECT_EQ(waiting->GetFailure(), "line 3: until result 1 within 1 (result is 0)");

  auto failing = make("expect gui thermal.persons < 3\n");
  failing->Frame();
  EXPECT_EQ(failing->GetFailure(), "line 1: expect gui thermal.persons < 3 (thermal.persons is 3)");
  auto unknown = make("expect gui radar.zoom == 1\n");
  unknown->Frame();
  EXPECT_EQ(unknown->GetFailure(), "line 1: expect gui radar.zoom == 1 (no GUI value radar.zoom)");
  MissionPlayer noGui(nullptr);
  std::string error;
  ASSERT_TRUE(noGui.Load("expect gui thermal.persons > 0\n", error));
  noGui.Frame();
  EXPECT_EQ(noGui.GetFailure(), "line 1: expect gui thermal.persons > 0 (no GUI)");
  // A comparison without its operator or number is refused when the script is read.
  MissionPlayer refused(nullptr);
  EXPECT_FALSE(refused.Load("until gui thermal.persons within 2\n", error));
}

}  // namespace
