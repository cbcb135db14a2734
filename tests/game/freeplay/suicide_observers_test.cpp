// The suicide, shooting and escape observers on a scene built in code under the freeplay
// controller: the track person's talk table, path end, turn-back and arrest; the window person's
// jump delay, jump cushion and failed talk; the gunman's refused shot and path end; the
// saboteur's walk back, wrecks and escape step; the sniper's hits; the homicide's gathering; the
// play scripts' observer step; and every observer's record saved, loaded and saved again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/turn_actions.h"
#include "game/commands/command.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/culprit_events.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/shooting_observers.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/open_house.h"
#include "game/scene/record_versions.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// The firearm commands a unit hit by the sniper may have.
class ShootingCommand final : public ECommand {
 public:
  explicit ShootingCommand(const char* name) : ECommand(name) {}
};

class SuicideObservers : public fptest::CrimeScene {
 protected:
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    fpevents::RegisterDangerObservers();
    fpevents::RegisterShootingObservers();
    if (ECommandRegistry::Find("Shoot") == nullptr) static ShootingCommand shoot("Shoot");
    if (ECommandRegistry::Find("AimedShot") == nullptr) static ShootingCommand aimed("AimedShot");
  }

  // The seed after which the first draw of the generator is `value`.
  static uint32_t SeedFor(int value) {
    for (uint32_t seed = 0; seed < 10000000u; ++seed) {
      BLSeedRand15(seed);
      if (BLRand15() == value) return seed;
    }
    ADD_FAILURE() << "no seed draws " << value;
    return 0;
  }
  static void NextDrawIs(int value) { BLSeedRand15(SeedFor(value)); }
  // The person with a box, listed in the scene's grid where it stands.
  EPerson* Listed(EPerson* person) {
    const eng::Vec3 at = person->mPosition;
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({at.x - 10, at.y - 10, 0}, {at.x + 10, at.y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  // Stands the person at the point, its bounds with it.
  static void Place(EPerson& person, const eng::Vec3& at) {
    person.mPosition = at;
    person.mBoundsCentre = eng::Vec4{at.x, at.y, at.z, 1.0f};
  }

  template <class Kind>
  Kind& Event(const char* typeName) {
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(typeName));
    EXPECT_NE(kind, nullptr) << typeName;
    return *kind;
  }
  EPath* PointPath(const char* name, std::initializer_list<eng::Vec3> points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    scene->AddActor(path, false);
    path->SetName(BLWString(name));
    return path;
  }
  // An action report of the owner on the target (by identifier, as most actions give it).
  static EActionInfo Report(EGenericObject* owner, int32_t targetId) {
    EActionInfo info;
    info.owner = owner;
    info.SetInt(1, targetId);
    return info;
  }
  static EActionInfo Tag(EGenericObject* owner, const char* tag) {
    EActionInfo info;
    info.owner = owner;
    info.SetPointer(1, tag);
    return info;
  }
  void Ticks(float seconds) {
    const int ticks = static_cast<int>(seconds / GetSceneGameSession().GetTickLength() + 0.5f);
    for (int i = 0; i < ticks; ++i) controller->UpdateObservers();
  }
  // The observer's record written at the version.
  static std::string Bytes(EFreeplayObserver& observer, const std::string& file, int32_t version) {
    {
      BLArchive out;
      out.SetVersion(version);
      if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return {};
      const bool saved = observer.SerializeTo(out);
      if (!out.Close() || !saved) return {};
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Read(EFreeplayObserver& observer, const std::string& file, int32_t version) {
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return observer.SerializeFrom(in);
  }
};

// ---------------------------------------------------------------------------------------------
// Track

// The person lies on the rails; an officer's talk ends. The draw u = rand / 32767 against the
// event's chance: the person gives up only when chance × 0.01 is greater than u, a second later.
TEST_F(SuicideObservers, TheTrackTalkTurnsThePersonBackByTheDrawAndASecondLaterItWalksBack) {
  struct Case {
    const char* what;
    float chance;
    int draw;
    bool turnsBack;
  };
  const Case cases[] = {
      {"chance 0, lowest draw", 0.0f, 0, false},
      {"chance 0, highest draw", 0.0f, 32767, false},
      {"chance 100, lowest draw", 100.0f, 0, true},
      {"chance 100, next to highest draw", 100.0f, 32766, true},
      {"chance 100, draw exactly 1", 100.0f, 32767, false},
      {"chance 50, just below", 50.0f, 16383, true},
      {"chance 50, just above", 50.0f, 16384, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto& track = Event<EFPEventSuicideTrack>("EFPEventSuicideTrack");
    track.mChanceChangeMind = c.chance;
    EPath* rails = PointPath("path_suicide_track1", {{0, 0, 0}, {0, 300, 0}});
    PointPath("path_suicide_track2", {{3000, 0, 0}, {3000, 300, 0}});
    EPerson* person = Civilian(0, 300);
    EPerson* officer = Person(PRT_SQUAD, &squadModel, 100, 300);
    controller->AddObserver(new EFPObserverSuicideTrack(person->GetId()));
    ASSERT_EQ(controller->OnPathEnd(rails, person), 3) << "it stops on the rails";
    person->PushAction<EActionWait>(APM_APPEND, 100.0f);
    EActionInfo talk = Report(officer, person->GetId());
    NextDrawIs(c.draw);
    controller->OnActionEnd("EActionNegotiate", &talk);
    auto* observer = dynamic_cast<EFPObserverSuicideTrack*>(controller->GetObservers().FindByType(15));
    ASSERT_NE(observer, nullptr);
    EXPECT_FLOAT_EQ(observer->GetTurnBackDelay(), c.turnsBack ? 1.0f : 0.0f);
    if (!c.turnsBack) {
      EXPECT_FALSE(person->HasActions()) << "its actions cleared";
      Ticks(2.0f);
      EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER);
      EXPECT_TRUE(controller->HasObserverOfType(15));
      continue;
    }
    Ticks(0.5f);
    EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER) << "not before the second";
    Ticks(0.6f);
    EXPECT_EQ(person->GetRoleType(), PRT_CIVILIAN);
    ASSERT_NE(person->GetRole(), nullptr);
    EXPECT_TRUE(person->GetRole()->IsEscaping());
    EXPECT_EQ(person->mPath, rails) << "the nearest track path";
    EXPECT_FALSE(person->mPathMode) << "walked back";
    controller->UpdateObservers();
    EXPECT_FALSE(controller->HasObserverOfType(15)) << "done";
  }
}

// At a track path's end the person lies down as a gangster to be led away and the hidden event
// is announced; a path of one point only logs. An arrest makes it resist three times in ten; a
// talk makes it turn to the officer.
TEST_F(SuicideObservers, TheTrackPathsEndAnnouncesTheEventAndAnArrestMayBeResisted) {
  auto& track = Event<EFPEventSuicideTrack>("EFPEventSuicideTrack");
  EPath* single = PointPath("path_suicide_track9", {{0, 300, 0}});
  EPath* rails = PointPath("Path_Suicide_Track1", {{0, 0, 0}, {0, 300, 0}});
  EPerson* person = Civilian(0, 300);
  controller->AddObserver(new EFPObserverSuicideTrack(person->GetId()));
  EXPECT_EQ(controller->OnPathEnd(single, person), 0);
  EXPECT_TRUE(Logged("?Freeplay: Track path has got only one node!"));
  EXPECT_EQ(person->GetRoleType(), PRT_CIVILIAN);
  EXPECT_FALSE(track.IsActive());
  EXPECT_EQ(controller->OnPathEnd(rails, person), 3);
  ASSERT_EQ(person->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(person->GetRole()->GetBehaviour(), 5);
  EXPECT_TRUE(track.IsActive()) << "announced";

  EPerson* officer = Person(PRT_SQUAD, &squadModel, 100, 300);
  struct Case {
    int draw;
    bool resists;
  };
  for (const Case& c : {Case{9830, true}, Case{9831, false}, Case{0, true}}) {
    SCOPED_TRACE(c.draw);
    person->SetBehaviour(5);
    EActionInfo arrest = Report(officer, person->GetId());
    NextDrawIs(c.draw);
    controller->OnActionStart("EActionArrest", &arrest);
    EXPECT_EQ(person->GetRole()->GetBehaviour(), c.resists ? 7 : 5);
  }
  person->ClearActions();
  EActionInfo talk = Report(officer, person->GetId());
  controller->OnActionStart("EActionNegotiate", &talk);
  EXPECT_TRUE(person->HasAction(EActionTurnTo::kClassName)) << "it turns to the officer";
}

// A person who gave up walks the track path back; where it ends, or when the way back takes too
// long, the event lets it leave the map, and once it is gone the event is solved.
TEST_F(SuicideObservers, AnEscapingTrackPersonAtTheEndOfItsWayBackLeavesAndSolvesTheEvent) {
  auto& track = Event<EFPEventSuicideTrack>("EFPEventSuicideTrack");
  EPerson* person = Civilian(0, 0);
  track.mVictimId = person->GetId();
  track.MarkActive();
  track.Update();
  EXPECT_FALSE(person->HasActions()) << "a civilian not escaping stays";
  person->GetRole()->SetEscaping(true);
  person->PushAction<EActionWait>(APM_APPEND, 5.0f);
  track.Update();
  EXPECT_FALSE(person->HasAction("EActionDeleteOwner")) << "still walking";
  person->ClearActions();
  track.Update();
  EXPECT_TRUE(person->HasAction("EActionDeleteOwner"));
  scene->RemoveActor(person);
  track.Update();
  EXPECT_FALSE(track.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(track).success);

  // One whose way back is blocked leaves where it is once the walk-back time is over.
  EPerson* blocked = Civilian(0, 0);
  blocked->GetRole()->SetEscaping(true);
  blocked->PushAction<EActionWait>(APM_APPEND, 1000.0f);
  track.mVictimId = blocked->GetId();
  track.mWalkBackLeft = -1.0f;
  track.MarkActive();
  track.Update();
  EXPECT_FALSE(blocked->HasAction("EActionDeleteOwner"));
  EXPECT_FLOAT_EQ(track.GetCountdown(), -1.0f) << "the body's countdown is not the walk's: full points";
  const int ticks = static_cast<int>(EFPEventSuicideTrack::kWalkBackSeconds / GetSceneGameSession().GetTickLength());
  for (int i = 0; i < ticks - 2; ++i) track.Update();
  EXPECT_FALSE(blocked->HasAction("EActionDeleteOwner"));
  for (int i = 0; i < 4; ++i) track.Update();
  EXPECT_FALSE(blocked->HasAction("EActionWait")) << "the stuck walk dropped";
  EXPECT_TRUE(blocked->HasAction("EActionDeleteOwner"));
}

// ---------------------------------------------------------------------------------------------
// Window

// The jump delay runs out: a person standing free in its house jumps on that tick only and dies
// 150 units to its side. A jump cushion placed below stops the delay; a failed talk at the house
// adds the extra time; a talk at someone else changes nothing.
TEST_F(SuicideObservers, TheWindowPersonJumpsOnlyWhenItsDelayRunsOutAndNeverOnTheCushion) {
  struct Case {
    const char* what;
    bool cushion;
    bool busyAtTheEnd;
    bool failedTalk;
    bool jumps;
  };
  const Case cases[] = {
      {"free at the end", false, false, false, true},
      {"busy on the tick its delay runs out", false, true, false, false},
      {"the jump cushion placed", true, false, false, false},
      {"a failed talk bought time", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto& window = Event<EFPEventSuicideWindow>("EFPEventSuicideWindow");
    window.mChanceChangeMind = 0.0f;
    window.mWaitingTimeIncrease = 300.0f;
    EOpenHouse* house = House(u"flat", 0, 0);
    EPerson* person = Civilian(0, 0);
    person->SetOpenHouse(house);
    EPerson* firefighter = Person(PRT_SQUAD, &squadModel, 0, 500);
    controller->AddObserver(new EFPObserverSuicideWindow(person->GetId(), 2.0f));
    if (c.cushion) {
      EActionInfo use = Report(firefighter, house->GetId());
      use.SetInt(3, EFPObserverSuicideWindow::kJumpCushionKind);
      controller->OnActionEnd("EActionUseEquipment", &use);
    }
    if (c.failedTalk) {
      EActionInfo elsewhere = Report(firefighter, firefighter->GetId());
      controller->OnActionEnd("EActionNegotiate", &elsewhere);
      EActionInfo talk = Report(firefighter, house->GetId());
      controller->OnActionEnd("EActionNegotiate", &talk);
    }
    if (c.busyAtTheEnd) person->PushAction<EActionWait>(APM_APPEND, 1.0f);
    Ticks(60.0f);
    EXPECT_EQ(person->GetInjuryState() > 0, c.jumps) << "jumped";
    if (c.jumps) {
      EXPECT_EQ(person->GetOpenHouse(), nullptr);
      const eng::Vec4 side = person->GetSideAxis();
      EXPECT_NEAR(person->mPosition.x, 150.0f * side.x, 1.0f);
      EXPECT_NEAR(person->mPosition.y, 150.0f * side.y, 1.0f);
      EXPECT_FALSE(controller->HasObserverOfType(16));
    } else {
      EXPECT_EQ(person->GetOpenHouse(), house);
      EXPECT_TRUE(controller->HasObserverOfType(16));
    }
  }
}

// Brought out alive by the jump cushion or the ladder, the person is to be led away; talked down
// it waits and leaves.
TEST_F(SuicideObservers, TheWindowPersonOutByTheCushionIsLedAwayAndOneTalkedDownLeaves) {
  auto& window = Event<EFPEventSuicideWindow>("EFPEventSuicideWindow");
  EOpenHouse* house = House(u"flat", 0, 0);
  EPerson* jumper = Civilian(0, 0);
  jumper->SetOpenHouse(house);
  controller->AddObserver(new EFPObserverSuicideWindow(jumper->GetId(), 100.0f));
  jumper->SetOpenHouse(nullptr);
  EActionInfo out = Report(jumper, house->GetId());
  controller->OnActionEnd("EActionLeaveHouseByJumppad", &out);
  ASSERT_EQ(jumper->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(jumper->GetRole()->GetBehaviour(), 5);
  controller->GetObservers().Clear();

  window.mChanceChangeMind = 100.0f;
  EPerson* talked = Civilian(0, 0);
  talked->SetOpenHouse(house);
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 0, 500);
  controller->AddObserver(new EFPObserverSuicideWindow(talked->GetId(), 100.0f));
  EActionInfo talk = Report(officer, house->GetId());
  NextDrawIs(0);
  controller->OnActionEnd("EActionNegotiate", &talk);
  EXPECT_TRUE(talked->HasAction("EActionWait"));
  EXPECT_TRUE(talked->HasAction("EActionDeleteOwner"));
  EXPECT_EQ(talked->GetRoleType(), PRT_CIVILIAN);
}

// ---------------------------------------------------------------------------------------------
// Murderer

// A shot at a target inside the event's area tags it; one outside is refused, the weapon goes
// and the observer ends with its message. At a path's end as a gangster the event fails.
TEST_F(SuicideObservers, TheGunmansShotOutsideTheAreaIsRefusedAndHisPathsEndFailsTheEvent) {
  auto& murder = Event<EFPBecomingMurderer>("EFPBecomingMurderer");
  murder.Init();
  EPerson* gunman = Person(PRT_GANGSTER, &civilianModel, 0, 0);
  gunman->SetEquipment(EQUIP_GUN);
  gunman->PushAction<EActionWait>(APM_APPEND, 100.0f);
  EPerson* inside = Civilian(300, 0);
  EPerson* outside = Civilian(4500, 0);
  murder.MarkActive();
  controller->AddObserver(new EFPObserverMurderer(gunman->GetId()));
  EActionInfo shot = Report(gunman, inside->GetId());
  EXPECT_EQ(controller->OnActionStart(EActionShoot::kClassName, &shot), 0);
  EXPECT_EQ(inside->mEventType, murder.GetEventId()) << "the target joins the event";
  controller->UpdateObservers();
  ASSERT_TRUE(controller->HasObserverOfType(17));

  EPath* street = Path("escapepath1", 0, 0, 500, 0);
  controller->OnPathEnd(street, gunman);
  EXPECT_FALSE(murder.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(murder).success);

  murder.MarkActive();
  EActionInfo far = Report(gunman, outside->GetId());
  EXPECT_EQ(controller->OnActionStart(EActionShoot::kClassName, &far), 1) << "the shot does not start";
  EXPECT_EQ(gunman->GetEquipment(), EQUIP_NONE);
  EXPECT_NE(outside->mEventType, murder.GetEventId());
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(17));
  EXPECT_TRUE(Logged("EFPObserverMurderer finished."));
}

// ---------------------------------------------------------------------------------------------
// Saboteur

// The saboteur walks back to his target while he stands more than 100 units from it, then works
// on it; the first wreck announces the event and turns him gangster; each wreck smokes for the
// strength's time; the fourth runs the escape step, which takes his observer out of the list.
TEST_F(SuicideObservers, TheSaboteurWalksBackWorksWrecksAndRunsOffAfterTheFourthWreck) {
  auto& kind = Event<EFPSaboteur>("EFPSaboteur");
  Path("escapepath1", 2000, 0, 2500, 0);
  EPerson* saboteur = Civilian(0, 0);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  std::vector<EVehicle*> vehicles;
  for (int i = 0; i < 5; ++i) {
    EVehicle* vehicle = Car(u"lf", 1000.0f + 10.0f * static_cast<float>(i), 0);
    vehicle->SetFunctionType(1);
    vehicles.push_back(vehicle);
  }
  EVehicle* helicopter = Car(u"heli", 500, 0);
  helicopter->SetFunctionType(16);
  EXPECT_FALSE(EFPObserverSaboteur::IsTargetVehicle(*helicopter));
  ASSERT_EQ(kind.Trigger(place, object, false), 1);
  auto* observer = dynamic_cast<EFPObserverSaboteur*>(controller->GetObservers().FindByType(22));
  ASSERT_NE(observer, nullptr);
  EXPECT_FALSE(kind.IsActive()) << "a hidden start";
  const float strength = observer->GetStrength();
  EXPECT_GE(strength, 0.75f * 60.0f);
  EXPECT_LT(strength, 1.25f * 60.0f);
  for (int wreck = 1; wreck <= 4; ++wreck) {
    SCOPED_TRACE(wreck);
    Ticks(observer->GetTimer() + 0.2f);
    const int32_t targetId = observer->GetTargetId();
    ASSERT_NE(targetId, -1) << "a target chosen";
    auto* target = dynamic_cast<EVehicle*>(scene->FindVehicle(targetId));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(EFPObserverSaboteur::IsTargetVehicle(*target));
    // Still 150 units away: he walks on.
    Place(*saboteur, target->mPosition + eng::Vec3{150, 0, 0});
    saboteur->ClearActions();
    EActionInfo find = Tag(saboteur, "findtarget");
    controller->OnActionEnd(EActionTag::kClassName, &find);
    EXPECT_TRUE(saboteur->HasAction(EActionTag::kClassName));
    // Close enough: the work is queued, and a later "findtarget" changes nothing.
    Place(*saboteur, target->mPosition + eng::Vec3{90, 0, 0});
    controller->OnActionEnd(EActionTag::kClassName, &find);
    EXPECT_EQ(saboteur->GetActionList().GetCount(), 7);
    controller->OnActionEnd(EActionTag::kClassName, &find);
    EXPECT_EQ(saboteur->GetActionList().GetCount(), 7);
    saboteur->ClearActions();
    EActionInfo destroy = Tag(saboteur, "destroy");
    controller->OnActionEnd(EActionTag::kClassName, &destroy);
    EXPECT_TRUE(target->mSmoking) << "wrecked";
    EXPECT_FLOAT_EQ(target->mSmokeLevelDuration, strength / 10.0f);
    EXPECT_TRUE(kind.IsActive()) << "announced by the first wreck";
    EXPECT_EQ(target->mEventType, kind.GetEventId());
    EXPECT_EQ(observer->GetWreckedCount(), wreck);
    EXPECT_EQ(observer->GetTargetId(), -1);
    EXPECT_FALSE(observer->IsAnnouncePending());
    ASSERT_EQ(saboteur->GetRoleType(), PRT_GANGSTER) << "the first wreck turned him";
    EXPECT_EQ(saboteur->GetRole()->GetBehaviour(), GB_CIVIL_UNARMED);
    if (wreck < 4) {
      controller->UpdateObservers();
      ASSERT_TRUE(controller->HasObserverOfType(22));
    }
  }
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(22)) << "the escape step took it out";
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  ASSERT_NE(saboteur->mPath, nullptr);
  EXPECT_EQ(saboteur->mPath->GetWideName(), BLWString(u"escapepath1"));
  controller->UpdateObservers();
}

// ---------------------------------------------------------------------------------------------
// Sniper

// A person the sniper hits is injured by a shot for his event; a unit that can shoot keeps three
// quarters of its life, anyone else a quarter. Shots of others and hits on a person already down
// change nothing.
TEST_F(SuicideObservers, TheSnipersHitLeavesAShooterThreeQuartersAndOthersAQuarterOfItsLife) {
  auto& kind = Event<EFPSniper>("EFPSniper");
  kind.MarkActive();
  EPerson* sniper = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  controller->AddObserver(new EFPObserverSniper(sniper->GetId(), 30.0f, 35.0f, 12.0f));
  struct Case {
    const char* what;
    const char* command;
    bool bySniper;
    bool down;
    float share;  // of the maximum life; 0: untouched
  };
  const Case cases[] = {
      {"a sharp shooter", "AimedShot", true, false, 0.75f},
      {"a police officer", "Shoot", true, false, 0.75f},
      {"a civilian", nullptr, true, false, 0.25f},
      {"hit by someone else", nullptr, false, false, 0.0f},
      {"already down", nullptr, true, true, 0.0f},
  };
  EPerson* other = Person(PRT_GANGSTER, &gangsterModel, 0, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* hit = Person(PRT_SQUAD, &squadModel, 300, 0);
    if (c.command != nullptr) hit->AddCommand(c.command, true);
    hit->mMaxLife = 800.0f;
    hit->mLife = 800.0f;
    if (c.down) hit->mInjuryState = 1;
    const eng::Vec4 at{300, 0, 0, 1};
    EXPECT_TRUE(controller->IsShotAllowed(c.bySniper ? sniper : other, hit, &at));
    if (c.share == 0.0f) {
      EXPECT_FLOAT_EQ(hit->mLife, 800.0f);
      EXPECT_NE(hit->mEventType, kind.GetEventId());
      continue;
    }
    EXPECT_GT(hit->GetInjuryState(), 0);
    EXPECT_FLOAT_EQ(hit->mLife, 800.0f * c.share);
    EXPECT_EQ(hit->mEventType, kind.GetEventId());
  }
}

// ---------------------------------------------------------------------------------------------
// Homicide

// At the killer's "homicide" tag he gathers n = rand % 4 able passers-by of the area around him
// as accomplices (none at n = 0); when a unit examines the victim they drop their disguise.
TEST_F(SuicideObservers, TheKillerGathersUpToThreeAccomplicesAndNoneAtADrawOfZero) {
  auto& homicide = Event<EFPHomicide>("EFPHomicide");
  struct Case {
    int draw;
    int gathered;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{7, 3}}) {
    SCOPED_TRACE(c.draw);
    TearDown();
    SetUp();
    auto& kind = Event<EFPHomicide>("EFPHomicide");
    kind.Init();
    kind.MarkActive();
    EPerson* killer = Person(PRT_GANGSTER, &civilianModel, 0, 0);
    killer->SetNoEscapeMarker(true);
    EPerson* victim = Civilian(50, 0);
    victim->mInjuryState = 3;
    std::vector<EPerson*> able;
    for (int i = 0; i < 4; ++i) able.push_back(Listed(Civilian(100.0f + 20.0f * static_cast<float>(i), 0)));
    EPerson* hurt = Listed(Civilian(90, 10));
    hurt->mInjuryState = 1;
    EPerson* far = Listed(Civilian(3000, 0));
    Listed(killer);
    controller->AddObserver(new EFPObserverHomicide(killer->GetId(), victim->GetId(), 500.0f));
    EActionInfo tag = Tag(killer, "homicide");
    NextDrawIs(c.draw);
    controller->OnActionEnd(EActionTag::kClassName, &tag);
    int gathered = 0;
    for (EPerson* person : able) {
      if (person->GetRoleType() != PRT_GANGSTER) continue;
      ++gathered;
      EXPECT_EQ(person->GetRole()->GetBehaviour(), 1);
      EXPECT_EQ(person->mEventType, kind.GetEventId());
      EXPECT_TRUE(person->HasNoEscapeMarker()) << "disguised like the killer";
    }
    EXPECT_EQ(gathered, c.gathered);
    EXPECT_EQ(hurt->GetRoleType(), PRT_CIVILIAN);
    EXPECT_EQ(far->GetRoleType(), PRT_CIVILIAN);
    EPerson* doctor = Person(PRT_SQUAD, &squadModel, 60, 0);
    EActionInfo check = Report(doctor, victim->GetId());
    controller->OnActionEnd("EActionCheckVictim", &check);
    for (EPerson* person : able) {
      if (person->GetRoleType() != PRT_GANGSTER) continue;
      EXPECT_FALSE(person->HasNoEscapeMarker()) << "found out";
      EXPECT_TRUE(person->GetRole()->IsEscaping());
    }
  }
  (void)homicide;
}

// ---------------------------------------------------------------------------------------------
// Play scripts

// "observer CLASS ARGS" makes each observer by its class name; wrong arguments give a clear
// error and add nothing.
TEST_F(SuicideObservers, PlayScriptsMakeEachObserverByItsClassNameAndRefuseWrongArguments) {
  EPerson* walker = Civilian(0, 0);
  walker->SetName(BLWString(u"walker"));
  EPerson* victim = Civilian(100, 0);
  victim->SetName(BLWString(u"victim"));
  struct Case {
    std::vector<std::string> words;
    int32_t type;  // -1: refused
  };
  const Case cases[] = {
      {{"EFPObserverSuicideTrack", "walker"}, 15},
      {{"EFPObserverSuicideWindow", "walker", "30"}, 16},
      {{"EFPObserverMurderer", "walker"}, 17},
      {{"EFPObserverSaboteur", "walker", "15", "20", "60"}, 22},
      {{"EFPObserverSniper", "walker", "30", "35", "12"}, 24},
      {{"EFPObserverHomicide", "walker", "victim", "1000"}, 26},
      {{"EFPObserverSuicideTrack"}, -1},
      {{"EFPObserverSuicideTrack", "nobody"}, -1},
      {{"EFPObserverSuicideWindow", "walker", "soon"}, -1},
      {{"EFPObserverSaboteur", "walker", "15", "20"}, -1},
      {{"EFPObserverSniper", "walker", "30", "35", "nan"}, -1},
      {{"EFPObserverHomicide", "walker", "nobody", "1000"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.size() > 1 ? c.words[0] + " " + c.words[1] : c.words[0]);
    controller->GetObservers().Clear();
    std::string error;
    if (c.type >= 0) {
      EXPECT_EQ(FindFreeplayPlayObserverType(c.words[0]), c.type);
    }
    const bool made = FreeplayPlayAddObserver(c.words, error);
    EXPECT_EQ(made, c.type >= 0) << error;
    EXPECT_EQ(error.empty(), made);
    if (made) {
      EXPECT_TRUE(controller->HasObserverOfType(c.type));
    } else {
      EXPECT_EQ(controller->GetObservers().FindWatchingByType(FindFreeplayPlayObserverType(c.words[0]), 0), nullptr);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records

// Every observer's record saves, loads and saves again to the same bytes; the older layouts of
// the track, window, homicide and saboteur still load.
TEST_F(SuicideObservers, EveryRecordSavesLoadsAndSavesAgainToTheSameBytes) {
  EPerson* person = Civilian(0, 0);
  const int32_t id = person->GetId();
  struct Case {
    const char* what;
    std::unique_ptr<EFreeplayObserver> observer;
    std::unique_ptr<EFreeplayObserver> loaded;
  };
  std::vector<Case> cases;
  cases.push_back({"track", std::make_unique<EFPObserverSuicideTrack>(id), std::make_unique<EFPObserverSuicideTrack>()});
  cases.push_back(
      {"window", std::make_unique<EFPObserverSuicideWindow>(id, 42.5f), std::make_unique<EFPObserverSuicideWindow>()});
  cases.push_back({"murderer", std::make_unique<EFPObserverMurderer>(id), std::make_unique<EFPObserverMurderer>()});
  cases.push_back({"saboteur", std::make_unique<EFPObserverSaboteur>(id, 15.0f, 20.0f, 55.5f),
                   std::make_unique<EFPObserverSaboteur>()});
  cases.push_back({"sniper", std::make_unique<EFPObserverSniper>(id, 31.0f, 36.0f, 13.0f),
                   std::make_unique<EFPObserverSniper>()});
  cases.push_back({"homicide", std::make_unique<EFPObserverHomicide>(id, 77, 900.0f),
                   std::make_unique<EFPObserverHomicide>()});
  const int32_t current = static_cast<int32_t>(RecordVersion::kSceneArchive);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = File("observer.rec");
    const std::string first = Bytes(*c.observer, file, current);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Read(*c.loaded, file, current));
    EXPECT_EQ(c.loaded->GetWatchedId(), id);
    EXPECT_EQ(Bytes(*c.loaded, File("again.rec"), current), first);
    // A record cut short fails.
    {
      std::ofstream cut(file, std::ios::binary | std::ios::trunc);
      cut.write(first.data(), static_cast<std::streamsize>(first.size() - 1));
    }
    auto fresh = std::unique_ptr<EFreeplayObserver>(CreateFreeplayObserverForLoad(c.observer->GetType()));
    ASSERT_NE(fresh, nullptr) << "a load creator";
    EXPECT_FALSE(Read(*fresh, file, current));
  }
  auto* window = dynamic_cast<EFPObserverSuicideWindow*>(cases[1].loaded.get());
  ASSERT_NE(window, nullptr);
  EXPECT_FLOAT_EQ(window->GetJumpDelay(), 42.5f);

  // The saboteur before version 290 holds no wrecked-vehicle count: it reads as 0.
  const std::string older = File("older.rec");
  ASSERT_FALSE(Bytes(*cases[3].observer, older, 289).empty());
  EFPObserverSaboteur saboteur;
  ASSERT_TRUE(Read(saboteur, older, 289));
  EXPECT_EQ(saboteur.GetWreckedCount(), 0);
  EXPECT_FLOAT_EQ(saboteur.GetStrength(), 55.5f);
  // The older track, window and homicide records still load.
  for (Case& c : cases) {
    if (c.observer->GetType() == 17 || c.observer->GetType() == 22 || c.observer->GetType() == 24) continue;
    SCOPED_TRACE(c.what);
    const std::string file = File("old.rec");
    ASSERT_FALSE(Bytes(*c.observer, file, fpevents::kShootRecordVersion - 1).empty());
    auto fresh = std::unique_ptr<EFreeplayObserver>(CreateFreeplayObserverForLoad(c.observer->GetType()));
    EXPECT_TRUE(Read(*fresh, file, fpevents::kShootRecordVersion - 1));
    EXPECT_EQ(Bytes(*fresh, File("old_again.rec"), fpevents::kShootRecordVersion - 1),
              Bytes(*c.observer, File("old_first.rec"), fpevents::kShootRecordVersion - 1));
  }
}

}  // namespace
