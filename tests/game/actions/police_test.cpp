// Police interaction and fist fights: questioning, negotiating, pickpocketing, the search drone,
// punching, the staged fist fight, stunning and drawing the gun, over the unit actions' world with
// the sound system on the loopback device, a mission that notes the drone's reports and a ticker
// that keeps its messages. The random generator is seeded by the world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/manager.h"
#include "audio/soundsystem.h"
#include "baselib/rand15.h"
#include "game/actions/anim_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/police_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/commands/command.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_annotations.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/sound_world.h"

namespace {

// Notes the drone's reports.
class PoliceMission : public unitactiontest::HintMission {
 public:
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override {
    (void)path;
    pathEnds.push_back(object != nullptr ? object->GetId() : -1);
    return 0;
  }
  std::vector<int32_t> pathEnds;
  void OnGangsterFound(EPerson* person) override { found.push_back(person != nullptr ? person->GetId() : -1); }
  void OnGangsterSearchEnd() override { ++searchEnds; }
  std::vector<int32_t> found;
  int searchEnds = 0;
};

// Keeps the messages shown in the ticker.
class PoliceTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    (void)r;
    (void)g;
    (void)b;
    messages.push_back({text.ToNarrow().GetText(), player});
  }
  struct Message {
    std::string text;
    int player;
  };
  std::vector<Message> messages;
};

class Police : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    EOpenHouse::RegisterClass();
    EPath::RegisterClass();
    cursorSession.mission = &mission;
    link_.hosting = true;  // the mirrored sounds are kept as events
    SetActionMessageTicker(&ticker);
    for (const char* name : {"Arrest", "DriveAwayPerson"})
      if (ECommandRegistry::Find(name) == nullptr) commands.push_back(std::make_unique<personworld::Command>(name));
    civilianKind = Kind(PRT_CIVILIAN, 0, {});
    womanKind = Kind(PRT_CIVILIAN, 1, {});
    kidKind = Kind(PRT_CIVILIAN, 2, {});
    officerKind = Kind(PRT_SQUAD, 0, {"Arrest"});
    driverKind = Kind(PRT_SQUAD, 0, {"Arrest", "DriveAwayPerson"});
    gangsterKind = Kind(PRT_GANGSTER, 0, {});
  }
  void TearDown() override {
    SetActionMessageTicker(nullptr);
    scene.reset();
    SoundWorld::TearDown();
  }
  PersonPrototype* Kind(int32_t role, int32_t gender, std::vector<const char*> names) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.gender = gender;
    traits.commands = std::move(names);
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Person(PersonPrototype* kind, const eng::Vec3& at) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(kind->mRole, true);
    for (const auto& command : kind->mCommands) person->AddCommand(command.GetText(), true);
    return person;
  }
  // Puts the person on the +x side of the object so that their 2D edge distance is `edge`.
  void AtEdge(EPerson& person, const EGenericObject& object, float edge) {
    Stand(person, {object.mPosition.x + 500.0f, object.mPosition.y, 0.0f});
    const float now = person.GetEdgeDistance2D(object);
    Stand(person, {object.mPosition.x + 500.0f + edge - now, object.mPosition.y, 0.0f});
  }
  // The answers every person without its own message group gives.
  void GiveAnswers() {
    scene->mDefaultMessageList = BLString("answers");
    scene->CreateMessageList(BLString("answers"));
    scene->AddMessage("answers", BLWString(u"He went that way."));
    scene->AddMessage("answers", BLWString(u"I saw nothing."));
  }
  EOpenHouse* House(const eng::Vec3& at) {
    housePrototypes.push_back(std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                               BLWString(u"mod:Prototypes/OpenHouses/shop.zqp")));
    auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(housePrototypes.back().get()), false));
    house->mPosition = at;
    house->SetBounds({at.x, at.y, at.z, 1.0f}, 100.0f, 100.0f, 0.0f);
    return house;
  }
  EVehicle* Car(int32_t type, const eng::Vec3& at) {
    carKinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type)));
    return AddVehicle(carKinds.back().get(), at);
  }
  EPath* Path(const char16_t* name, const std::vector<eng::Vec3>& points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetName(BLWString(name));
    return static_cast<EPath*>(scene->AddActor(path, false));
  }
  int Mirrored(const char16_t* url) const {
    int n = 0;
    for (const ESoundNetEvent& event : link_.events) n += event.url.ToWide() == BLWString(url) ? 1 : 0;
    return n;
  }
  static std::string SoundUrl(int handle) {
    const ASample* sample = handle > 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr ? sample->GetUrl().ToNarrow().GetText() : "";
  }
  static bool SoundPlays(int handle) {
    const ASample* sample = handle > 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr && sample->IsPlaying();
  }
  static std::string Animation(const EGenericObject& object) { return object.mAnimationName.GetText(); }
  template <class T>
  static T* Head(EGenericObject& object) {
    return dynamic_cast<T*>(object.GetCurrentAction());
  }

  PoliceMission mission;
  PoliceTicker ticker;
  std::vector<std::unique_ptr<personworld::Command>> commands;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<HousePrototype>> housePrototypes;
  std::vector<std::unique_ptr<VehiclePrototype>> carKinds;
  PersonPrototype* civilianKind = nullptr;
  PersonPrototype* womanKind = nullptr;
  PersonPrototype* kidKind = nullptr;
  PersonPrototype* officerKind = nullptr;
  PersonPrototype* driverKind = nullptr;
  PersonPrototype* gangsterKind = nullptr;
};

// --- Questioning and negotiating ---------------------------------------------------------------

// Without answers, from 51 away or of a gangster, the question ends in its first update and
// nobody is held or told anything.
TEST_F(Police, AskingWithoutAnswersFromAfarOrAGangsterFinishesAtOnce) {
  const struct {
    const char* what;
    bool answers;
    bool gangster;
    float edge;
  } cases[] = {
      {"no answers", false, false, 40.0f},
      {"51 away", true, false, 51.0f},
      {"a gangster", true, true, 40.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.reset();
    scene = std::make_unique<EScene>(false);
    scene->mGrid.SetRayCaster(&ground);
    if (c.answers) GiveAnswers();
    ticker.messages.clear();
    EPerson* officer = Person(officerKind, {0, 0, 0});
    EPerson* person = Person(c.gangster ? gangsterKind : civilianKind, {0, 0, 0});
    AtEdge(*person, *officer, c.edge);
    ASSERT_NE(officer->PushActionAskPerson(APM_APPEND, person), nullptr);
    EXPECT_EQ(Step(*officer), AR_FINISHED);
    EXPECT_FALSE(officer->HasActions());
    EXPECT_FALSE(person->HasActions());
    EXPECT_TRUE(ticker.messages.empty());
    EXPECT_NE(Animation(*officer), "talkto");
  }
}

// A questioned person turns to the officer and stands 5 s; one of its answers goes to the
// officer's player; the megaphone goes away; the officer talks.
TEST_F(Police, AQuestionedPersonTurnsStandsAndAnswersThePlayer) {
  GiveAnswers();
  EPerson* officer = Person(officerKind, {0, 0, 0});
  officer->SetPlayer(2);
  officer->SetEquipment(EQUIP_MEGAPHONE);
  EPerson* person = Person(womanKind, {0, 0, 0});
  AtEdge(*person, *officer, 50.0f);
  person->PushAction<EActionWait>(APM_APPEND, 30.0f);
  ASSERT_NE(officer->PushActionAskPerson(APM_APPEND, person), nullptr);
  EXPECT_EQ(Step(*officer), AR_RUNNING);
  EXPECT_EQ(Names(*person), (std::vector<std::string>{"EActionTurnTo", "EActionWait"}));
  auto* wait = dynamic_cast<EActionWait*>(person->GetActionList().GetAt(1));
  ASSERT_NE(wait, nullptr);
  EXPECT_FLOAT_EQ(wait->GetDuration(), police_work::kAskedWait);
  ASSERT_EQ(ticker.messages.size(), 1u);
  EXPECT_EQ(ticker.messages[0].player, 2);
  EXPECT_TRUE(ticker.messages[0].text == "He went that way." || ticker.messages[0].text == "I saw nothing.");
  EXPECT_EQ(officer->GetEquipment(), 0u);
  EXPECT_EQ(Animation(*officer), "talkto");
  auto* ask = Head<EActionAskPerson>(*officer);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->GetCounter(), 1);
  // The talk ends with the animation (none plays here) and the officer stands idle.
  EXPECT_EQ(Step(*officer), AR_FINISHED);
  EXPECT_FALSE(officer->HasActions());
  // A person that is held by an action that may not be interrupted is not turned.
  ticker.messages.clear();
  person->ClearActions();
  Step(*person);
  EActionWait* held = person->PushAction<EActionWait>(APM_APPEND, 30.0f);
  ASSERT_NE(held, nullptr);
  held->SetInterruptible(false);
  ASSERT_NE(officer->PushActionAskPerson(APM_APPEND, person), nullptr);
  Step(*officer);
  EXPECT_EQ(Names(*person), (std::vector<std::string>{"EActionWait"}));
  EXPECT_EQ(ticker.messages.size(), 1u) << "the answer is shown all the same";
}

// Negotiating reaches 225 to an open house and 100 to anything else; a person is talked to for
// 3 s with empty hands, a house or vehicle through the megaphone for 5 s, which stays in hand.
TEST_F(Police, NegotiatingReachesFartherForAHouseAndKeepsTheMegaphone) {
  EPerson* civilian = Person(civilianKind, {0, 2000, 0});
  EOpenHouse* house = House({2000, 0, 0});
  EVehicle* car = Car(0, {-2000, 0, 0});
  const struct {
    const char* what;
    EGenericObject* target;
    float edge;
    bool reached;
    uint32_t equipment;
    const char* animation;
    float seconds;
  } cases[] = {
      {"person at 100", civilian, 100.0f, true, 0u, "talkto", police_work::kTalkSeconds},
      {"person at 101", civilian, 101.0f, false, 0u, "", 0.0f},
      {"house at 225", house, 225.0f, true, EQUIP_MEGAPHONE, "talkmegaphone", police_work::kMegaphoneSeconds},
      {"house at 226", house, 226.0f, false, 0u, "", 0.0f},
      {"vehicle at 100", car, 100.0f, true, EQUIP_MEGAPHONE, "talkmegaphone", police_work::kMegaphoneSeconds},
      {"vehicle at 150", car, 150.0f, false, 0u, "", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* officer = Person(officerKind, {0, 0, 0});
    officer->SetEquipment(EQUIP_GUN);
    AtEdge(*officer, *c.target, c.edge);
    ASSERT_NE(officer->PushActionNegotiate(APM_APPEND, c.target), nullptr);
    if (!c.reached) {
      EXPECT_EQ(Step(*officer), AR_FAILED);
      EXPECT_EQ(officer->GetEquipment(), static_cast<uint32_t>(EQUIP_GUN));
      continue;
    }
    int updates = 0;
    EActionResult result = AR_RUNNING;
    while (result == AR_RUNNING && updates < 1000) {
      result = Step(*officer);
      ++updates;
      if (updates == 1) {
        EXPECT_EQ(Animation(*officer), c.animation);
      }
    }
    EXPECT_EQ(result, AR_FINISHED);
    const int expected = static_cast<int>(std::lround(c.seconds / cursorSession.GetTickLength()));
    EXPECT_NEAR(updates, expected, 1);
    EXPECT_EQ(officer->GetEquipment(), c.equipment) << "the megaphone stays in the hand";
  }
  // Only a person negotiates.
  EVehicle* other = Car(0, {-2000, 400, 0});
  ASSERT_NE(other->PushActionNegotiate(APM_APPEND, car), nullptr);
  EXPECT_EQ(Step(*other), AR_FAILED);
}

// --- Pickpocketing -------------------------------------------------------------------------------

// The thief heads for its victim, closes in within 200 and goes back to chasing when the victim is
// 80 or more away when it gets there.
TEST_F(Police, APickpocketClosesInWithin200AndChasesAgainBeyond80) {
  EPerson* thief = Person(civilianKind, {0, 0, 0});
  EPerson* victim = Person(civilianKind, {500, 0, 0});
  EActionPickpocketing action;
  ASSERT_TRUE(action.Init(thief, victim, "escapepath", false));
  EXPECT_FALSE(action.IsInterruptible());
  EXPECT_EQ(action.Update(), AR_RUNNING);
  EXPECT_EQ(action.GetState(), EActionPickpocketing::kChasing);
  ASSERT_NE(thief->GetRole(), nullptr);
  EXPECT_TRUE(thief->GetRole()->IsEscaping()) << "the role's state byte is 1 while chasing";
  const struct {
    float x;
    int32_t state;
  } steps[] = {
      {250.0f, EActionPickpocketing::kChasing},  // 250 away: still chasing
      {199.0f, EActionPickpocketing::kClose},    // within 200: closing in
      {80.0f, EActionPickpocketing::kChasing},   // 80 away on arrival: chasing again
      {300.0f, EActionPickpocketing::kChasing},  // beyond 200 it does not close in
      {150.0f, EActionPickpocketing::kClose},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.x);
    thief->ClearActions();
    Step(*thief);
    Stand(*victim, {s.x, 0, 0});
    EXPECT_EQ(action.Update(), AR_RUNNING);
    EXPECT_EQ(action.GetState(), s.state);
    if (s.state == EActionPickpocketing::kClose) {
      auto* walk = Head<EActionFindPath>(*thief);
      ASSERT_NE(walk, nullptr) << "a walk to the victim in front";
      eng::Vec4 target;
      ASSERT_TRUE(walk->GetRouteTarget(target));
      EXPECT_FLOAT_EQ(target.x, s.x);
    }
  }
  EXPECT_EQ(thief->GetRoleType(), PRT_CIVILIAN);
}

// The theft: the thief turns gangster (armed: gun and behaviour 1; unarmed: behaviour 5), escapes
// along the nearest path of the prefix (ignoring case), and the victim stands 20 s and screams by
// gender.
TEST_F(Police, TheTheftMakesAGangsterThatEscapesAlongTheNearestEscapePath) {
  Path(u"escapepath01", {{3000, 0, 0}, {4000, 0, 0}});
  Path(u"EscapePath02", {{0, 600, 0}, {0, 1600, 0}});
  Path(u"otherpath", {{0, 100, 0}, {0, 200, 0}});
  const struct {
    const char* what;
    bool armed;
    PersonPrototype** victimKind;
    uint32_t equipment;
    int32_t behaviour;
    const char16_t* scream;
  } cases[] = {
      {"armed, robbing a woman", true, &womanKind, EQUIP_GUN, police_work::kArmedBehaviour, police_work::kWomanScream},
      {"unarmed, robbing a man", false, &civilianKind, 0u, police_work::kUnarmedBehaviour, police_work::kManScream},
      {"unarmed, robbing a kid", false, &kidKind, 0u, police_work::kUnarmedBehaviour, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link_.events.clear();
    EPerson* thief = Person(civilianKind, {0, 0, 0});
    EPerson* victim = Person(*c.victimKind, {150, 0, 0});
    EActionPickpocketing action;
    ASSERT_TRUE(action.Init(thief, victim, "escapepath", c.armed));
    action.Update();
    action.Update();
    ASSERT_EQ(action.GetState(), EActionPickpocketing::kClose);
    Stand(*victim, {79, 0, 0});
    EXPECT_EQ(action.Update(), AR_FINISHED);
    EXPECT_EQ(action.GetState(), EActionPickpocketing::kDone);
    EXPECT_EQ(thief->GetRoleType(), PRT_GANGSTER);
    ASSERT_NE(thief->GetRole(), nullptr);
    EXPECT_EQ(thief->GetRole()->GetBehaviour(), c.behaviour);
    EXPECT_EQ(thief->GetEquipment(), c.equipment);
    EXPECT_EQ(thief->mEscapePath, BLWString(u"EscapePath02"));
    EXPECT_TRUE(thief->GetRole()->IsEscaping());
    EXPECT_EQ(thief->mPath, scene->FindPathByName(u"EscapePath02"));
    EXPECT_EQ(Animation(*victim), "demonstrate");
    auto* wait = Head<EActionWait>(*victim);
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->GetDuration(), police_work::kVictimWait);
    EXPECT_EQ(Mirrored(police_work::kWomanScream), c.scream == police_work::kWomanScream ? 1 : 0);
    EXPECT_EQ(Mirrored(police_work::kManScream), c.scream == police_work::kManScream ? 1 : 0);
  }
}

// Without a path of the prefix the thief stays a gangster without an escape and the line is
// printed; a vanished victim ends the theft as finished.
TEST_F(Police, WithoutAnEscapePathTheThiefStaysAndTheLineIsPrinted) {
  Path(u"otherpath", {{0, 100, 0}, {0, 200, 0}});
  EPerson* thief = Person(civilianKind, {0, 0, 0});
  EPerson* victim = Person(civilianKind, {150, 0, 0});
  EActionPickpocketing action;
  ASSERT_TRUE(action.Init(thief, victim, "escapepath", false));
  action.Update();
  action.Update();
  Stand(*victim, {40, 0, 0});
  EXPECT_EQ(action.Update(), AR_FINISHED);
  EXPECT_TRUE(Printed(police_work::kNoEscapePath));
  EXPECT_EQ(thief->GetRoleType(), PRT_GANGSTER);
  EXPECT_TRUE(thief->mEscapePath.IsEmpty());
  EXPECT_EQ(thief->mPath, nullptr);

  EActionPickpocketing gone;
  ASSERT_TRUE(gone.Init(thief, victim, "escapepath", false));
  scene->RemoveActor(victim);
  EXPECT_EQ(gone.Update(), AR_FINISHED);
  // Only persons pickpocket and are robbed.
  EActionPickpocketing refused;
  EXPECT_FALSE(refused.Init(thief, Car(0, {900, 0, 0}), "escapepath", false));
}

// A gangster on his escape path, left without actions: free, he walks on along it or, at its
// end, reaches the end (which loses a freeplay event); held by an officer he does neither, and
// keeps the path for when he is let go.
TEST_F(Police, AHeldGangsterNeitherWalksOnAlongHisEscapePathNorReachesItsEnd) {
  EPath* path = Path(u"escapepath01", {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}});
  path->mCollisionMode = EPath::kIgnore;
  const struct {
    const char* what;
    bool held;
    float x;
    int ends;
    int actions;
  } cases[] = {
      {"free, on the way", false, 0.0f, 0, 1},
      {"free, at the end", false, 2000.0f, 1, 0},
      {"held, on the way", true, 0.0f, 0, 0},
      {"held, at the end", true, 2000.0f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mission.pathEnds.clear();
    EPerson* gangster = Person(gangsterKind, {c.x, 0, 0});
    EPerson* officer = Person(officerKind, {c.x + 60.0f, 0, 0});
    ASSERT_TRUE(gangster->SetPath(path, true, 3.0f, false));
    if (c.held) gangster->SetLinked(true, officer);
    EXPECT_EQ(gangster->IsHeldInPlace(), c.held);
    gangster->FollowPath();
    EXPECT_EQ(static_cast<int>(mission.pathEnds.size()), c.ends);
    EXPECT_EQ(gangster->GetActionCount(), c.actions);
    if (!c.held) continue;
    EXPECT_EQ(gangster->mPath, path);
    gangster->SetLinked(false, nullptr);
    EXPECT_FALSE(gangster->IsHeldInPlace());
    gangster->FollowPath();
    EXPECT_EQ(static_cast<int>(mission.pathEnds.size()), c.x > 0.0f ? 1 : 0) << "let go, he follows it again";
  }
}

// --- The search drone -------------------------------------------------------------------------

class PoliceDroneSearch : public Police {
 protected:
  void SetUp() override {
    Police::SetUp();
    drone = Car(303, {0, 0, 0});
    drone->SetPlacement(EGenericObject::kPlaceAxisAligned);
    search = drone->PushAction<EActionFindGangster>(APM_REPLACE);
  }
  // Steps the search (the head or not) until it reaches the state or the count runs out; the
  // actions it pushed in front are dropped after each step.
  bool RunTo(uint32_t state, int updates = 2000) {
    for (int k = 0; k < updates && search->GetState() != state; ++k) {
      search->Update();
      while (drone->GetCurrentAction() != search && drone->HasActions())
        drone->GetActionList().Remove(drone->GetCurrentAction());
    }
    return search->GetState() == state;
  }
  EVehicle* drone = nullptr;
  EActionFindGangster* search = nullptr;
};

// Take-off, the climb to 400 above the ground with its slow start, and without a hidden gangster
// patrol legs of 300 to 700 at 400 above the ground, each with a 1-second wait after it, for ever.
TEST_F(PoliceDroneSearch, WithNoHiddenGangsterTheDronePatrolsForEver) {
  ASSERT_NE(search, nullptr);
  search->Update();
  EXPECT_EQ(search->GetState(), EActionFindGangster::kLiftOff);
  EXPECT_EQ(drone->mPlacement, EGenericObject::kPlaceNone);
  EXPECT_FALSE(drone->mCollision);
  EXPECT_EQ(Animation(*drone), "start");
  search->Update();
  EXPECT_EQ(search->GetState(), EActionFindGangster::kClimb);
  EXPECT_EQ(Animation(*drone), "fly");
  search->Update();
  EXPECT_NEAR(drone->mPosition.z, police_work::kClimbStep * 0.05f, 1e-4f) << "the climb starts slowly";
  int climbs = 1;
  while (search->GetState() == EActionFindGangster::kClimb && climbs < 1000) {
    const float before = drone->mPosition.z;
    search->Update();
    EXPECT_LE(drone->mPosition.z - before, police_work::kClimbStep + 1e-4f);
    ++climbs;
  }
  EXPECT_EQ(search->GetState(), EActionFindGangster::kHover);
  EXPECT_FLOAT_EQ(drone->mPosition.z, police_work::kDroneHeight);
  search->Update();
  EXPECT_EQ(search->GetState(), EActionFindGangster::kFirstLeg);
  EXPECT_EQ(drone->mPlacement, EGenericObject::kPlaceCustom);
  // The first leg, then one search that finds nobody, then patrol only.
  for (int leg = 0; leg < 12; ++leg) {
    SCOPED_TRACE(leg);
    const uint32_t before = search->GetState();
    search->Update();
    if (before == EActionFindGangster::kSearch) {
      EXPECT_EQ(search->GetState(), EActionFindGangster::kPatrol);
      EXPECT_EQ(drone->GetCurrentAction(), search) << "a search pushes nothing";
      continue;
    }
    EXPECT_EQ(search->GetState(), before == EActionFindGangster::kFirstLeg ? EActionFindGangster::kSearch
                                                                           : EActionFindGangster::kPatrol);
    ASSERT_GE(drone->GetActionCount(), 3);
    auto* flight = dynamic_cast<EActionFindPath*>(drone->GetActionList().GetAt(0));
    auto* wait = dynamic_cast<EActionWait*>(drone->GetActionList().GetAt(1));
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->GetDuration(), police_work::kPatrolWait);
    eng::Vec4 target;
    ASSERT_TRUE(flight->GetRouteTarget(target));
    const float leg2d = std::hypot(target.x - drone->mPosition.x, target.y - drone->mPosition.y);
    EXPECT_GE(leg2d, police_work::kPatrolMin - 0.01f);
    EXPECT_LE(leg2d, police_work::kPatrolMin + police_work::kPatrolSpread + 0.01f);
    EXPECT_FLOAT_EQ(target.z, police_work::kDroneHeight);
    drone->GetActionList().Remove(flight);
    drone->GetActionList().Remove(wait);
  }
  EXPECT_EQ(search->GetState(), EActionFindGangster::kPatrol);
  EXPECT_TRUE(mission.found.empty());
  EXPECT_EQ(mission.searchEnds, 0);
}

// A hidden gangster is approached, found within 100 (the mission hears of it and he is shown),
// shadowed at 400 above him with his heading, and once arrested the drone waits 2 s and reports
// the loss each time.
TEST_F(PoliceDroneSearch, AFoundGangsterIsShadowedAndAfterTheArrestTheLossIsReportedEachTime) {
  EPerson* decoy = Person(gangsterKind, {-3000, 0, 0});
  decoy->SetLinked(true, nullptr);
  decoy->Hide();
  // A placeholder the map keeps out of play (the object flag Hidden), nearer than the gangster.
  EPerson* placeholder = Person(gangsterKind, {500, 0, 0});
  placeholder->SetFlag(OF_HIDDEN);
  placeholder->Hide();
  EPerson* gangster = Person(gangsterKind, {1500, 0, 0});
  gangster->mHiddenPosition = {1500.0f, 0.0f, 0.0f, 1.0f};
  gangster->Hide();
  ASSERT_TRUE(RunTo(EActionFindGangster::kSearch));
  search->Update();
  ASSERT_EQ(search->GetState(), EActionFindGangster::kApproach);
  EXPECT_EQ(search->GetTargetId(), gangster->GetId()) << "a linked gangster and a placeholder are no candidates";
  // Far: a flight to the point above him.
  search->Update();
  auto* flight = Head<EActionFindPath>(*drone);
  ASSERT_NE(flight, nullptr);
  eng::Vec4 target;
  ASSERT_TRUE(flight->GetRouteTarget(target));
  EXPECT_FLOAT_EQ(target.x, 1500.0f);
  EXPECT_FLOAT_EQ(target.z, police_work::kDroneHeight);
  drone->GetActionList().Remove(flight);
  // Within 100: found.
  drone->mPosition = {1420.0f, 0.0f, police_work::kDroneHeight};
  search->Update();
  EXPECT_EQ(mission.found, std::vector<int32_t>{gangster->GetId()});
  EXPECT_FALSE(gangster->IsHidden());
  EXPECT_TRUE(search->HasFound());
  // Shadowed with his heading.
  gangster->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  search->Update();
  EXPECT_NEAR(drone->mPosition.x, 1500.0f, 1e-3f);
  EXPECT_NEAR(drone->mPosition.z, police_work::kDroneHeight, 1e-3f);
  EXPECT_NEAR(eng::MatrixToEuler(drone->mRotation).x, 90.0f, 1e-3f);
  EXPECT_EQ(mission.found.size(), 1u) << "a visible gangster is not found again";
  // Arrested: lost, and every patrol turn waits 2 s and reports it again.
  EPerson* officer = Person(officerKind, {1500, 60, 0});
  gangster->SetLinked(true, officer);
  search->Update();
  EXPECT_EQ(search->GetState(), EActionFindGangster::kPatrol);
  for (int turn = 1; turn <= 3; ++turn) {
    search->Update();
    auto* wait = Head<EActionWait>(*drone);
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->GetDuration(), police_work::kLostWait);
    EXPECT_EQ(mission.searchEnds, turn);
    drone->GetActionList().Remove(wait);
  }
}

// --- Fights -------------------------------------------------------------------------------------

// The first blow only opens the fight; the next one deals (rand mod 5) × strength and fails when the
// target's energy resistance exceeds 4 × strength.
TEST_F(Police, AFightAgainstATooStrongTargetFailsAfterOneDamagingBlow) {
  const struct {
    float resistance;
    float strength;
    bool fails;
  } cases[] = {{4.5f, 1.0f, true}, {3.5f, 1.0f, false}, {4.5f, 2.0f, false}, {8.5f, 2.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resistance << " against " << c.strength);
    EPerson* attacker = Person(gangsterKind, {0, 0, 0});
    EPerson* target = Person(civilianKind, {0, 0, 0});
    AtEdge(*target, *attacker, 20.0f);
    target->mResistance[IR_ENERGY] = c.resistance;
    auto* fight = attacker->PushAction<EActionFightPerson>(APM_APPEND, target, false, c.strength, true);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(Step(*attacker), AR_RUNNING);
    EXPECT_EQ(Animation(*attacker), "fistfight02");
    EXPECT_EQ(fight->GetCounter(), 0);
    EXPECT_FALSE(target->HasActions()) << "a civilian does not hit back";
    BLSeedRand15(5);
    const int roll = BLRand15() % brawl::kBlowSpread;
    BLSeedRand15(5);
    const float health = target->mHealth;
    EXPECT_EQ(Step(*attacker), c.fails ? AR_FAILED : AR_RUNNING);
    const float dealt = std::max(0.0f, static_cast<float>(roll) * c.strength - c.resistance);
    EXPECT_FLOAT_EQ(health - target->mHealth, dealt);
    attacker->ClearActions();
    Step(*attacker);
  }
}

// Hitting back: always when mutual, and when arrestable and the victim may arrest (its own list
// replaced); never otherwise, nor while its current action may not be interrupted.
TEST_F(Police, APoliceVictimFightsBackAtOnce) {
  const struct {
    const char* what;
    PersonPrototype** victimKind;
    bool mutual;
    bool arrestable;
    bool held;
    bool hitsBack;
  } cases[] = {
      {"officer, arrestable", &officerKind, false, true, false, true},
      {"officer, not arrestable", &officerKind, false, false, false, false},
      {"civilian, mutual", &civilianKind, true, false, false, true},
      {"civilian, arrestable", &civilianKind, false, true, false, false},
      {"officer held by its action", &officerKind, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* gangster = Person(gangsterKind, {0, 0, 0});
    EPerson* victim = Person(*c.victimKind, {0, 0, 0});
    AtEdge(*victim, *gangster, 10.0f);
    EActionWait* wait = victim->PushAction<EActionWait>(APM_APPEND, 30.0f);
    ASSERT_NE(wait, nullptr);
    wait->SetInterruptible(!c.held);
    ASSERT_NE(gangster->PushAction<EActionFightPerson>(APM_APPEND, victim, c.mutual, 1.0f, c.arrestable), nullptr);
    Step(*gangster);
    if (c.hitsBack) {
      EXPECT_EQ(Names(*victim), std::vector<std::string>{"EActionFightPerson"});
      auto* back = Head<EActionFightPerson>(*victim);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->GetTargetId(), gangster->GetId());
      EXPECT_FALSE(back->IsMutual());
      EXPECT_FLOAT_EQ(back->GetStrength(), 1.0f);
    } else {
      EXPECT_EQ(Names(*victim), std::vector<std::string>{"EActionWait"});
    }
    gangster->ClearActions();
    Step(*gangster);
    victim->ClearActions();
    Step(*victim);
  }
}

// An officer already fighting keeps its fight when a second gangster hits it: each attacker's
// answer would otherwise restart the officer's fight every tick and it would never land a blow.
TEST_F(Police, AnOfficerAlreadyFightingKeepsItsFightWhenASecondAttackerHits) {
  EPerson* first = Person(gangsterKind, {0, 0, 0});
  EPerson* second = Person(gangsterKind, {0, 0, 0});
  EPerson* officer = Person(officerKind, {0, 0, 0});
  AtEdge(*officer, *first, 10.0f);
  AtEdge(*second, *officer, 10.0f);
  ASSERT_NE(first->PushAction<EActionFightPerson>(APM_APPEND, officer, false, 1.0f, true), nullptr);
  for (int tick = 0; tick < 3 && officer->FindAction(EActionFightPerson::kClassName) == nullptr; ++tick) Step(*first);
  auto* answer = dynamic_cast<EActionFightPerson*>(officer->FindAction(EActionFightPerson::kClassName));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->GetTargetId(), first->GetId());
  // Facing away, the officer turns first: its fight waits behind the turn.
  Step(*officer);
  ASSERT_NE(second->PushAction<EActionFightPerson>(APM_APPEND, officer, false, 1.0f, true), nullptr);
  // It turns to the officer, then deals its first blow.
  for (int tick = 0; tick < 3; ++tick) Step(*second);
  EXPECT_EQ(officer->FindAction(EActionFightPerson::kClassName), answer) << "the running fight is not replaced";
  EXPECT_EQ(answer->GetTargetId(), first->GetId());
  for (int tick = 0; tick < 10 && answer->GetCounter() == 0; ++tick) Step(*officer);
  EXPECT_GT(answer->GetCounter(), 0) << "the officer lands its blows";
  for (EPerson* person : {first, second, officer}) person->ClearActions();
}

// Leaving reach for a second ends the fight as finished; a vanished target fails it.
TEST_F(Police, AFightEndsASecondAfterTheTargetGotAway) {
  EPerson* attacker = Person(gangsterKind, {0, 0, 0});
  EPerson* target = Person(civilianKind, {0, 0, 0});
  AtEdge(*target, *attacker, 51.0f);
  ASSERT_NE(attacker->PushAction<EActionFightPerson>(APM_APPEND, target, false, 1.0f, true), nullptr);
  int updates = 0;
  while (Step(*attacker) == AR_RUNNING && updates < 100) ++updates;
  EXPECT_EQ(updates, 20) << "one second of ticks out of reach";
  EXPECT_FALSE(attacker->HasActions());
  ASSERT_NE(attacker->PushAction<EActionFightPerson>(APM_APPEND, target, false, 1.0f, true), nullptr);
  scene->RemoveActor(target);
  EXPECT_EQ(Step(*attacker), AR_FAILED);
}

// --- The staged fist fight ------------------------------------------------------------------------

class PoliceFistFight : public Police {
 protected:
  // Two persons 10 apart at the edge; the owner's fight pushed.
  EActionFistFight* Start(PersonPrototype* ownerKind, PersonPrototype* opponentKind, bool street = false) {
    owner = Person(ownerKind, {0, 0, 0});
    opponent = Person(opponentKind, {0, 0, 0});
    AtEdge(*opponent, *owner, 10.0f);
    return owner->PushAction<EActionFistFight>(APM_APPEND, opponent, street, 1.0f);
  }
  EPerson* owner = nullptr;
  EPerson* opponent = nullptr;
};

// The first update sets both sides up: the opponent turns, switches to its half of the fight and is
// held by the endless "fistfight" placeholder; the fight sound loops at the owner.
TEST_F(PoliceFistFight, TheFirstUpdateSetsBothSidesUpAndLoopsTheSound) {
  for (bool street : {false, true}) {
    SCOPED_TRACE(street ? "street fight" : "fist fight");
    EActionFistFight* fight = Start(officerKind, gangsterKind, street);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(Step(*owner), AR_RUNNING);
    EXPECT_EQ(Animation(*owner), street ? "streetfight01" : "fistfight01");
    EXPECT_EQ(Names(*opponent), (std::vector<std::string>{"EActionTurnTo", "EActionSwitchAnim", "EActionNOP"}));
    EXPECT_EQ(opponent->GetActionList().GetAt(2)->GetLabel(), BLString(brawl::kNopLabel));
    auto* half = dynamic_cast<EActionSwitchAnim*>(opponent->GetActionList().GetAt(1));
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(fight->GetSoundVariant() == 1 || fight->GetSoundVariant() == 2);
    EXPECT_TRUE(SoundPlays(fight->GetSoundHandle()));
    EXPECT_EQ(SoundUrl(fight->GetSoundHandle()),
              "mod:Audio/FX/misc/fistFight0" + std::to_string(fight->GetSoundVariant()) + ".wav");
    const int handle = fight->GetSoundHandle();
    owner->ClearActions();
    Step(*owner);
    EXPECT_FALSE(SoundPlays(handle)) << "the sound ends with the fight";
  }
  // The opponent's weapon is reported.
  const struct {
    uint32_t equipment;
    int32_t weapons;
  } weapons[] = {{EQUIP_GUN, brawl::kWeaponGun}, {EQUIP_RIFLE, brawl::kWeaponRifle}, {EQUIP_MEGAPHONE, 0}};
  for (const auto& w : weapons) {
    EPerson* a = Person(officerKind, {0, 3000, 0});
    EPerson* b = Person(gangsterKind, {0, 3040, 0});
    b->SetEquipment(static_cast<int32_t>(w.equipment));
    auto* fight = a->PushAction<EActionFistFight>(APM_APPEND, b, false, 1.0f);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->GetWeapons(), w.weapons);
    EActionInfo info;
    fight->GetInfo(info);
    EXPECT_EQ(info.GetInt(3), w.weapons);
    // Slot 2 is the live strength: a hook may change it through the record.
    auto* strength = static_cast<float*>(const_cast<void*>(info.GetPointer(2)));
    ASSERT_NE(strength, nullptr);
    *strength = 0.25f;
    EXPECT_FLOAT_EQ(fight->GetStrength(), 0.25f);
  }
  // Only persons fight.
  EXPECT_EQ(Car(0, {0, -3000, 0})->PushAction<EActionFistFight>(APM_APPEND, opponent, false, 1.0f), nullptr);
}

// A stunned opponent gives up in the first update; an out-of-reach, injured or linked one fails it.
TEST_F(PoliceFistFight, AStunnedOpponentEndsTheFightAtOnce) {
  const struct {
    const char* what;
    std::function<void(EPerson&, EPerson&)> prepare;
    EActionResult result;
  } cases[] = {
      {"stunned", [](EPerson&, EPerson& o) { o.mTimedFlag = true; }, AR_FINISHED},
      {"out of reach", [this](EPerson& w, EPerson& o) { AtEdge(o, w, 51.0f); }, AR_FAILED},
      {"injured", [](EPerson&, EPerson& o) { o.mInjuryState = 1; }, AR_FAILED},
      {"linked", [](EPerson& w, EPerson& o) { o.SetLinked(true, &w); }, AR_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Start(officerKind, gangsterKind), nullptr);
    c.prepare(*owner, *opponent);
    auto* fight = dynamic_cast<EActionFistFight*>(owner->GetCurrentAction());
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(Step(*owner), c.result);
    EXPECT_FALSE(owner->HasActions());
    if (c.result == AR_FINISHED) {
      EXPECT_EQ(Animation(*owner), "fistfightend01");
      EXPECT_EQ(Animation(*opponent), "fistfightend02");
      EXPECT_FALSE(opponent->HasActions());
    }
  }
}

// At each 3-second mark a squad owner wins when it is healthier, else when rand() mod 3 is above 0
// (two thirds); a non-squad owner never wins; the counter starts again after each mark.
TEST_F(PoliceFistFight, ASquadOwnerWithLessHealthWinsTwoThirdsOfTheMarks) {
  const int mark = brawl::kDecisionSeconds * brawl::TicksPerSecond();
  ASSERT_EQ(mark, 60);
  // Healthier, or a civilian owner: decided without the draw.
  const struct {
    const char* what;
    PersonPrototype** ownerKind;
    float ownerHealth;
    bool wins;
  } sure[] = {{"healthier officer", &officerKind, 1000.0f, true}, {"civilian", &civilianKind, 1000.0f, false}};
  for (const auto& s : sure) {
    SCOPED_TRACE(s.what);
    EActionFistFight* fight = Start(*s.ownerKind, gangsterKind);
    ASSERT_NE(fight, nullptr);
    Step(*owner);
    for (int k = 0; k < mark; ++k) ASSERT_EQ(Step(*owner), AR_RUNNING) << k;
    EXPECT_EQ(fight->IsDecided(), s.wins);
    EXPECT_EQ(fight->GetCounter(), 0);
    owner->ClearActions();
    Step(*owner);
  }
  // Less healthy: the draw at the mark decides; the seeded sequence says which fights are won.
  const int fights = 120;
  int wins = 0;
  int expectedWins = 0;
  for (int k = 0; k < fights; ++k) {
    const uint32_t seed = 100u + static_cast<uint32_t>(k);
    BLSeedRand15(seed);
    BLRand15();  // the fight sound's variant
    expectedWins += BLRand15() % 3 > 0 ? 1 : 0;
    BLSeedRand15(seed);
    EActionFistFight* fight = Start(officerKind, gangsterKind);
    ASSERT_NE(fight, nullptr);
    owner->mHealth = 500.0f;
    Step(*owner);
    for (int t = 0; t < mark; ++t) Step(*owner);
    if (fight->IsDecided()) {
      ++wins;
      EXPECT_EQ(Animation(*owner), "fistfightend01");
      EXPECT_EQ(Animation(*opponent), "fistfightend02");
      EXPECT_FALSE(fight->IsSoundPlaying());
    }
    owner->ClearActions();
    Step(*owner);
  }
  EXPECT_EQ(wins, expectedWins);
  EXPECT_NEAR(static_cast<double>(wins) / fights, 2.0 / 3.0, 0.12);
}

// An officer with "DriveAwayPerson" neither hurts his opponent nor reaches a decision; his counter
// runs on past the mark.
TEST_F(PoliceFistFight, DriveAwayPersonNeitherHurtsNorDecides) {
  EActionFistFight* fight = Start(driverKind, gangsterKind);
  ASSERT_NE(fight, nullptr);
  const float health = opponent->mHealth;
  Step(*owner);
  for (int t = 0; t < 200; ++t) ASSERT_EQ(Step(*owner), AR_RUNNING) << t;
  EXPECT_FLOAT_EQ(opponent->mHealth, health);
  EXPECT_FALSE(fight->IsDecided());
  EXPECT_EQ(fight->GetCounter(), 200);
  EXPECT_LT(owner->mHealth, 1000.0f) << "the officer still takes blows";
}

// A finished fight (won, opponent away) leaves the opponent's "fistfight" placeholder; a failed
// or aborted one clears the list of an opponent that is still there, unhurt and free.
TEST_F(PoliceFistFight, AFinishedFightLeavesTheOpponentHeldAndAFailedOneClearsIt) {
  const struct {
    const char* what;
    std::function<void(EPerson&, EPerson&)> end;
    bool holdLeft;
  } cases[] = {
      {"opponent got away", [this](EPerson& w, EPerson& o) { AtEdge(o, w, 60.0f); }, true},
      {"owner injured", [](EPerson& w, EPerson&) { w.mHealth = 1.0f; }, false},
      {"aborted", [](EPerson& w, EPerson&) { w.ClearActions(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Start(civilianKind, gangsterKind), nullptr);
    Step(*owner);
    Step(*opponent);  // the turn ends; the opponent fights
    c.end(*owner, *opponent);
    for (int k = 0; k < 5 && owner->HasActions(); ++k) Step(*owner);
    EXPECT_FALSE(owner->HasActions());
    if (c.holdLeft) {
      ASSERT_TRUE(opponent->HasActions());
      EXPECT_EQ(opponent->GetActionList().GetAt(opponent->GetActionCount() - 1)->GetLabel(), BLString(brawl::kNopLabel));
    } else {
      Step(*opponent);
      EXPECT_FALSE(opponent->HasActions());
    }
  }
  // After a win the loser turns to the winner and stands idle; the fight finishes.
  EActionFistFight* fight = Start(officerKind, gangsterKind);
  ASSERT_NE(fight, nullptr);
  Step(*owner);
  for (int t = 0; t < 60; ++t) Step(*owner);
  ASSERT_TRUE(fight->IsDecided());
  EXPECT_EQ(Step(*owner), AR_FINISHED);
  EXPECT_EQ(Animation(*opponent), "idle");
  EXPECT_TRUE(opponent->mNeedsIdleAnim);
  const eng::Vec3 facing = opponent->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  EXPECT_LT(facing.x, -0.99f) << "the opponent on +x faces the winner";
}

// A loaded fight starts its sound again at the opponent; a fight without a sound starts none.
TEST_F(PoliceFistFight, ALoadedFightRestartsItsSoundAtTheOpponent) {
  EActionFistFight* fight = Start(officerKind, gangsterKind);
  ASSERT_NE(fight, nullptr);
  Step(*owner);
  const int32_t variant = fight->GetSoundVariant();
  BLNetArchive out;
  ASSERT_TRUE(fight->SerializeTo(out));
  {
    EActionFistFight loaded;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetSoundVariant(), variant);
    ASSERT_TRUE(SoundPlays(loaded.GetSoundHandle()));
    EXPECT_NE(loaded.GetSoundHandle(), fight->GetSoundHandle());
    EXPECT_EQ(SoundUrl(loaded.GetSoundHandle()), "mod:Audio/FX/misc/fistFight0" + std::to_string(variant) + ".wav");
    eng::Vec3 at;
    ASSERT_TRUE(ASoundRegistry::Get()->GetSample(loaded.GetSoundHandle())->GetPosition(at));
    EXPECT_NEAR(at.x, opponent->mPosition.x, 1e-3f);
  }
  // A fight that never started has no sound to restart.
  EActionFistFight quiet;
  ASSERT_TRUE(quiet.Init(owner, owner, false, 1.0f));
  BLNetArchive silent;
  ASSERT_TRUE(quiet.SerializeTo(silent));
  EActionFistFight readQuiet;
  BLNetArchive in(silent.GetStream());
  ASSERT_TRUE(readQuiet.SerializeFrom(in));
  EXPECT_FALSE(readQuiet.IsSoundPlaying());
}

// --- Stunning and the gun ---------------------------------------------------------------------------

// The delay lies between 0 and 1 s; the stun end is 10.5 s plus the delay after the stun began;
// "getblended" plays after the delay for 10 s, then the animation that played before comes back.
TEST_F(Police, StunDelaysLieWithinASecondAndTheStunEndsTenAndAHalfSecondsLater) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    BLSeedRand15(seed);
    EPerson* person = Person(civilianKind, {static_cast<float>(seed) * 300.0f, 0, 0});
    unit_actions::PlayAnimation(*person, "walk");
    cursorSession.gameTime = 100.0f;
    auto* stun = person->PushAction<EActionSetStunned>(APM_NEXT);
    ASSERT_NE(stun, nullptr);
    const float delay = stun->GetDelay();
    EXPECT_GE(delay, 0.0f);
    EXPECT_LE(delay, 1.0f);
    EXPECT_EQ(stun->GetResumeAnimation(), BLString("walk"));
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_TRUE(person->mTimedFlag);
    EXPECT_FLOAT_EQ(person->mTimedFlagEnd, 100.0f + brawl::kStunEndMargin + delay);
    int untilBlended = 0;
    while (Animation(*person) != "getblended" && untilBlended < 100) {
      Step(*person);
      ++untilBlended;
    }
    EXPECT_NEAR(untilBlended, std::ceil(delay / 0.05f), 1.0);
    int blended = 0;
    while (person->HasActions() && blended < 1000) {
      EXPECT_TRUE(person->mTimedFlag);
      Step(*person);
      ++blended;
    }
    EXPECT_NEAR(blended, 10.0 / 0.05 + 1, 2.0);
    EXPECT_FALSE(person->mTimedFlag);
    EXPECT_EQ(Animation(*person), "walk");
  }
  // Someone playing nothing resumes "idle"; a vehicle cannot be stunned.
  EPerson* still = Person(civilianKind, {0, 2000, 0});
  auto* stun = still->PushAction<EActionSetStunned>(APM_NEXT);
  ASSERT_NE(stun, nullptr);
  EXPECT_EQ(stun->GetResumeAnimation(), BLString("idle"));
  EVehicle* car = Car(0, {0, -2000, 0});
  ASSERT_NE(car->PushAction<EActionSetStunned>(APM_NEXT), nullptr);
  EXPECT_EQ(Step(*car), AR_FAILED);
}

TEST_F(Police, DrawingTheGunAndPuttingItAway) {
  EPerson* person = Person(gangsterKind, {0, 0, 0});
  person->SetEquipment(EQUIP_MEGAPHONE);
  ASSERT_NE(person->PushActionEquipWeapon(APM_APPEND, 1), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_EQ(person->GetEquipment(), static_cast<uint32_t>(EQUIP_GUN));
  ASSERT_NE(person->PushActionEquipWeapon(APM_APPEND, 0), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_EQ(person->GetEquipment(), 0u);
}

// --- Records ----------------------------------------------------------------------------------------

TEST_F(Police, EveryRecordRoundTrips) {
  GiveAnswers();
  EPerson* officer = Person(officerKind, {0, 0, 0});
  EPerson* civilian = Person(civilianKind, {40, 0, 0});
  EPerson* gangster = Person(gangsterKind, {0, 40, 0});
  EVehicle* drone = Car(303, {0, 4000, 0});
  recordtest::ExpectRecordRows(
      {
          {"EActionAskPerson", [&] { return officer->PushActionAskPerson(APM_APPEND, civilian); }, true},
          {"EActionNegotiate", [&] { return officer->PushActionNegotiate(APM_APPEND, civilian); }, true},
          {"EActionPickpocketing",
           [&] { return Person(civilianKind, {-400, 0, 0})->PushAction<EActionPickpocketing>(APM_APPEND, civilian, "escapepath", true); }},
          {"EActionFindGangster", [&] { return drone->PushAction<EActionFindGangster>(APM_REPLACE); }, true},
          {"EActionFightPerson", [&] { return gangster->PushAction<EActionFightPerson>(APM_APPEND, civilian, true, 0.5f, false); }},
          {"EActionFistFight", [&] { return officer->PushActionFistFight(APM_APPEND, gangster, 1); }, true},
          {"EActionSetStunned", [&] { return civilian->PushAction<EActionSetStunned>(APM_NEXT); }, true},
          {"EActionEquipWeapon", [&] { return gangster->PushActionEquipWeapon(APM_APPEND, 1); }},
      },
      false);
}

// The wide path prefix, the animation name and the sound variant are read bounded: a record beyond
// the bound fails and leaves the action as it was.
TEST_F(Police, OverlongOrDamagedRecordsAreRefused) {
  const std::u16string longPrefix(police_work::kMaxPathPrefix + 1, u'e');
  EActionPickpocketing pickpocket;
  {
    BLNetArchive out;
    ASSERT_TRUE(pickpocket.EAction::SerializeTo(out));
    out.WriteInt32(1);
    out.WriteInt32(7);
    out.WriteVec3({1, 2, 3});
    out.WriteWString(BLWString(longPrefix.c_str()));
    out.WriteBool(true);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(pickpocket.SerializeFrom(in));
    EXPECT_EQ(pickpocket.GetVictimId(), -1);
  }
  EActionSetStunned stun;
  {
    const std::string longName(brawl::kMaxAnimationName + 1, 'a');
    BLNetArchive out;
    ASSERT_TRUE(stun.EAction::SerializeTo(out));
    out.WriteString(BLString(longName.c_str()));
    out.WriteFloat(0.5f);
    out.WriteFloat(0.0f);
    out.WriteInt32(1);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(stun.SerializeFrom(in));
    EXPECT_EQ(stun.GetResumeAnimation(), BLString("idle"));
  }
  EActionFistFight fight;
  for (int32_t variant : {3, -1}) {
    SCOPED_TRACE(variant);
    BLNetArchive out;
    ASSERT_TRUE(fight.EAction::SerializeTo(out));
    out.WriteInt32(4);
    out.WriteBool(false);
    out.WriteInt32(0);
    out.WriteBool(false);
    out.WriteInt32(0);
    out.WriteFloat(1.0f);
    out.WriteBool(false);
    out.WriteInt32(variant);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(fight.SerializeFrom(in));
    EXPECT_EQ(fight.GetTargetId(), -1);
    EXPECT_FALSE(fight.IsSoundPlaying());
  }
  EActionFindGangster search;
  {
    BLNetArchive out;
    ASSERT_TRUE(search.EAction::SerializeTo(out));
    out.WriteUInt32(4);
    out.WriteInt32(3);
    out.WriteBool(true);
    out.WriteFloat(std::nanf(""));
    out.WriteFloat(0.0f);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(search.SerializeFrom(in));
    EXPECT_EQ(search.GetState(), EActionFindGangster::kTakeOff);
  }
}

}  // namespace
