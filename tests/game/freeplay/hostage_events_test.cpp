// The gangster-in-a-house kinds on a scene built in code under the freeplay controller: the
// hostage taking and the bank robbery, their choice of civilian and house, what the gangster and
// the hostages are given, the observers that announce them, their ends and records.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/hostage_events.h"
#include "game/freeplay/events/hostage_observers.h"
#include "game/actions/anim_actions.h"
#include "game/session/script_hud.h"
#include "game/actors/spawn_point.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/crime_scene.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

using HostageScene = fptest::CrimeScene;

// The ticker's messages as the observers send them.
class HostageTickerHud final : public ScriptHud {
 public:
  // Keeps just the text id, in the order of arrival; player and place are dropped, so a test can
  // compare the whole vector with the ids it expects.
  void AddTickerMessage(const char* textId, int player, float x, float y, float z) override {
    (void)player;
    (void)x;
    (void)y;
    (void)z;
    messages.emplace_back(textId);
  }
  std::vector<std::string> messages;
};

// The scene with prepared houses and the kinds' parameters.
class GangsterHouseScene : public HostageScene {
 protected:
  // A house of the name holding a hidden-to-be "house_person" (when asked) and `occupants` more.
  EOpenHouse* Prepared(const char16_t* name, float x, float y, bool housePerson, int occupants) {
    EOpenHouse* house = House(name, x, y);
    if (housePerson) {
      EPerson* marker = Civilian(x + 20, y);
      // The mixed case is deliberate input: the kind has to find him as 'house_person' whatever
      // the case of the name on the map.
      marker->SetName(BLWString(u"House_Person"));
      marker->SetOpenHouse(house);
    }
    for (int i = 0; i < occupants; ++i) Civilian(x - 20 - 10 * i, y)->SetOpenHouse(house);
    return house;
  }
  // The controller's own instance of the kind (the one the observers report to), with the
  // test's parameters.
  template <class Kind>
  Kind& Loaded(const char* timeKey) {
    // The type name comes from a temporary Kind; its text lives until the end of this full
    // expression, long enough for the lookup.
    auto* roster = dynamic_cast<Kind*>(controller->FindEventByType(Kind().GetTypeName().ToNarrow().GetText()));
    // Without an entry in the controller's roster a separate instance is used, and what the
    // observers report would not reach that one.
    Kind& kind = roster != nullptr ? *roster : Own<Kind>();
    // Distances are given in metres and held in scene units, 50 to the metre, so the 50 here
    // becomes 2500. The time key differs by kind and is 20 seconds in both cases.
    const std::string text = std::string("<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                         "<MaxDistance value=\"50\"/><") +
                             timeKey + " value=\"20\"/></k>";
    // The text is plain ASCII, so copying it character by character into a UTF-16 string keeps it
    // intact.
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind.Init();
    return kind;
  }
  EFPHostageTaking& Hostages() { return Loaded<EFPHostageTaking>("TimeFlightCar"); }
  // The end of the gangster's tag, as his action list reports it.
  void EndTag(EPerson* gangster, const char* tag) {
    EActionInfo info;
    info.owner = gangster;
    info.SetPointer(1, tag);
    controller->OnActionEnd(EActionTag::kClassName, &info);
  }
  template <class Observer>
  Observer* Running() const {
    return dynamic_cast<Observer*>(controller->GetObservers().FindByType(Observer::kType));
  }
  EFPBankRobbery& Bank() { return Loaded<EFPBankRobbery>("TimeInBank"); }
  // Hands back Trigger's own result: 1 when the event has started, 0 when it was refused. The
  // place and the object are not looked at afterwards.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // The scene's persons inside the house.
  std::vector<EPerson*> Inside(const EOpenHouse& house) const {
    std::vector<EPerson*> inside;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = dynamic_cast<EPerson*>(node->mValue);
      if (person != nullptr && person->GetOpenHouse() == &house) inside.push_back(person);
    }
    return inside;
  }
};

// Metres become units at 50 to 1: 50 m gives 2500 and 10 m gives 500. A missing time key makes the
// load fail, yet the keys that were present have already been taken over.
TEST_F(GangsterHouseScene, TheKindsReadTheirKeysInMetresAndRefuseAMissingOne) {
  EFPHostageTaking& hostages = Hostages();
  EXPECT_FLOAT_EQ(hostages.GetMaxDistance(), 2500.0f) << "50 m";
  EXPECT_FLOAT_EQ(hostages.GetTimeFlightCar(), 20.0f);
  EFPBankRobbery& bank = Bank();
  EXPECT_FLOAT_EQ(bank.GetTimeInBank(), 20.0f);
  // A fresh instance is needed here: the roster's own has just been given 20 seconds, which would
  // hide whether the reset value of 15 survives the failed load.
  EFPBankRobbery& missing = Own<EFPBankRobbery>();
  EXPECT_FALSE(missing.LoadParameters(
      Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/><MaxDistance value=\"10\"/></k>"),
      true));
  EXPECT_FLOAT_EQ(missing.GetTimeInBank(), 15.0f) << "the reset value stays";
  EXPECT_FLOAT_EQ(missing.GetMaxDistance(), 500.0f);
}

// Each row changes one condition of the trigger. The house stands at the origin, so civilianX is
// also the distance to the civilian, the one person outside who could be chosen.
TEST_F(GangsterHouseScene, WhoAndWhereTheKindsRefuseOrTake) {
  struct Case {
    const char* what;
    bool bank;
    const char16_t* houseName;
    int occupants;
    float civilianX;
    bool enteringHouse;
    int32_t expected;
  };
  // The bound is exclusive: 2500 units is refused and 2499 taken. A bank needs no more than its
  // house person, whereas a hostage taking needs someone besides him, and "Hostages" shows that
  // the case of the house name does not matter.
  const Case cases[] = {
      {"no hostages house", false, u"shop", 2, 100, false, 0},
      {"hostages house holding only the house person", false, u"hostages", 0, 100, false, 0},
      {"hostages house with a hostage", false, u"Hostages", 1, 100, false, 1},
      {"bank holding only the house person", true, u"bank", 0, 100, false, 1},
      {"civilian exactly MaxDistance away", false, u"hostages", 1, 2500, false, 0},
      {"civilian just inside MaxDistance", false, u"hostages", 1, 2499, false, 1},
      {"civilian on his way into a house", false, u"hostages", 1, 100, true, 0},
      {"bank: civilian on his way into a house", true, u"bank", 0, 100, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene is rebuilt for each row; a civilian, house or observer left from the row before
    // would change who is chosen or block the trigger.
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(c.houseName, 0, 0, true, c.occupants);
    EPerson* civilian = Civilian(c.civilianX, 0);
    if (c.enteringHouse) {
      // The other house gives the civilian a real errand, so that the refusal comes from his
      // queued EActionEnterHouse and not from his distance.
      EOpenHouse* other = House(u"other", 3000, 3000);
      civilian->PushActionEnterHouse(APM_APPEND, other);
      ASSERT_TRUE(civilian->HasAction("EActionEnterHouse"));
    }
    // The cast gives both branches of the conditional the common base type; without it the two
    // kinds would not combine.
    EFPGangsterInHouse& kind = c.bank ? static_cast<EFPGangsterInHouse&>(Bank()) : Hostages();
    EXPECT_EQ(Fire(kind), c.expected);
    EXPECT_EQ(kind.GetGangsterId(), c.expected == 1 ? civilian->GetId() : -1);
    // 14 is the observer type of the bank robbery and 7 that of the hostage taking. The observer
    // starts with the trigger, long before the event itself becomes active.
    EXPECT_EQ(controller->HasObserverOfType(c.bank ? 14 : 7), c.expected == 1);
    EXPECT_FALSE(kind.IsActive()) << "a hidden start";
    (void)house;
  }
}

// A house the map keeps hidden until a gangster comes (a placeholder) is judged where it was
// placed and comes out when he is sent there; a house hidden by the game is no candidate.
TEST_F(GangsterHouseScene, AHiddenPlaceholderHouseIsJudgedWhereItStandsAndComesOutAtTheTrigger) {
  for (const bool placeholder : {true, false}) {
    SCOPED_TRACE(placeholder ? "a placeholder" : "hidden by the game");
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(u"bank", 0, 0, true, 0);
    // The flag has to be set before Bank() runs Init, as a map would deliver the house.
    if (placeholder) house->SetFlag(OF_HIDDEN);
    house->Hide();
    ASSERT_TRUE(house->IsHidden());
    EPerson* civilian = Civilian(100, 0);
    EFPBankRobbery& kind = Bank();
    EXPECT_EQ(Fire(kind), placeholder ? 1 : 0);
    EXPECT_EQ(kind.GetGangsterId(), placeholder ? civilian->GetId() : -1);
    EXPECT_EQ(house->IsHidden(), !placeholder) << "brought out";
    EXPECT_FALSE(house->HasFlag(OF_HIDDEN)) << "a placeholder no more";
  }
}

// A refused trigger must leave no trace. The civilian gets a path name and a queued action
// beforehand, because with nothing to lose a trigger that strips him before it checks the house
// would go unnoticed.
TEST_F(GangsterHouseScene, ABankWithoutAHousePersonWarnsGivesNothingAndLeavesThePasserByAlone) {
  Prepared(u"bank", 0, 0, false, 1);
  EPerson* civilian = Civilian(100, 0);
  civilian->SetPathNameW(BLWString(u"stroll"));
  ASSERT_NE(civilian->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
  EFPBankRobbery& kind = Bank();
  // The warning comes from Init inside Bank(), before any trigger, and the house is still counted.
  // The refusal therefore has to happen in the trigger itself.
  EXPECT_TRUE(Logged("FreeplayEvent EFPBankRobbery: 'house_person' missing in bank"));
  EXPECT_EQ(kind.GetHouseCount(), 1u) << "the house stays in the list";
  EXPECT_EQ(Fire(kind), 0);
  EXPECT_TRUE(civilian->HasAction("EActionWait")) << "his actions are kept";
  EXPECT_EQ(civilian->mStandardPath, BLWString(u"stroll"));
  // -1 marks a person who belongs to no event.
  EXPECT_EQ(civilian->mEventType, -1);
  EXPECT_FALSE(controller->HasObserverOfType(14));
}

// Follows one hostage taking from the trigger through the walk and the take-over to its end. The
// steps build on each other: the event becomes active at the tag's end and not at the trigger or
// on entering the house.
TEST_F(GangsterHouseScene, TheHostageTakerWalksInTheHostagesHoldStillAndTheObserverAnnouncesInside) {
  EOpenHouse* house = Prepared(u"hostages", 0, 0, true, 2);
  EPerson* civilian = Civilian(300, 0);
  EFPHostageTaking& kind = Hostages();
  EPerson* marker = nullptr;
  EPerson* placeholder = nullptr;
  // Sorts the people inside into three parts: the house person, a first occupant hidden by the
  // map, and a second one who is busy walking. The trigger has to treat the last two alike and
  // leave the first hidden.
  for (EPerson* person : Inside(*house)) {
    if (person->GetWideName() == BLWString(u"House_Person")) {
      marker = person;
    } else if (placeholder == nullptr) {
      // An occupant the map keeps hidden until a hostage taking needs him.
      placeholder = person;
      person->SetFlag(OF_HIDDEN);
      person->Hide();
    } else {
      // A pending action and a path name give the trigger something to take away; a hostage who
      // was idle from the start would pass the checks below anyway.
      ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
      person->SetPathNameW(BLWString(u"walk"));
    }
  }
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(placeholder, nullptr);
  // A person can be hidden in either of two ways, so both are asked here and in the checks that
  // follow.
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*marker) || marker->IsHidden()) << "Init hides the house person";
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_TRUE(civilian->HasAction("EActionEnterHouse"));
  EXPECT_TRUE(civilian->HasActionTag("gangster_in_house_HT"));
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*marker) || marker->IsHidden()) << "hidden again";
  EXPECT_EQ(civilian->mEventType, kind.GetEventId());
  EXPECT_GE(kind.GetEventId(), 0);
  EXPECT_FALSE(placeholder->IsHidden() || EGenericObject::IsObjectHidden(*placeholder)) << "the hidden occupant comes out";
  // The hostage taker is still on his way, so apart from the house person everybody found here is
  // a hostage.
  for (EPerson* person : Inside(*house)) {
    if (person == marker) continue;
    EXPECT_FALSE(person->HasActions()) << "a hostage stops";
    EXPECT_TRUE(person->mStandardPath.IsEmpty());
    EXPECT_TRUE(person->mKeepPlace);
  }
  EXPECT_EQ(Fire(kind), 0) << "one hostage taking at a time";

  // On his way nothing is announced, nor inside before his tag ends; its end takes the house.
  controller->UpdateObservers();
  EXPECT_FALSE(kind.IsActive());
  // Dropping his actions and setting the house by hand replaces the walk. Clearing the queue does
  // not count as the tag's end, which the next check relies on.
  civilian->ClearActions();
  civilian->SetOpenHouse(house);
  controller->UpdateObservers();
  EXPECT_FALSE(kind.IsActive()) << "not before his tag ends";
  EndTag(civilian, "gangster_in_house_HT");
  EXPECT_TRUE(kind.IsActive());
  // He takes the house over: a gangster with a drawn pistol, the others his hostages, the house
  // open to the megaphone; the hidden house person stays as it is.
  EXPECT_EQ(civilian->GetRoleType(), PRT_GANGSTER);
  EXPECT_NE(civilian->GetEquipment() & EQUIP_GUN, 0u);
  ASSERT_NE(civilian->GetRole(), nullptr);
  EXPECT_EQ(civilian->GetRole()->GetBehaviour(), GB_GUARD_HOSTAGE);
  EXPECT_TRUE(house->HasFlag(OF_MEGAPHONE));
  for (EPerson* person : Inside(*house)) {
    if (person == civilian) continue;
    ASSERT_NE(person->GetRole(), nullptr);
    // The house person keeps behaviour 0: the take-over leaves him out when it turns the others
    // into hostages.
    EXPECT_EQ(person->GetRole()->GetBehaviour(), person == marker ? 0 : 2) << "hostages hold behaviour 2";
  }

  // Taken away: solved at the next tick.
  scene->RemoveActor(civilian);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
  EXPECT_EQ(kind.GetGangsterId(), -1);
}

// Two passers-by are needed: one becomes the robber, and the other is still there at the end, so
// the second refusal cannot come from a lack of candidates.
TEST_F(GangsterHouseScene, ARunningBankObserverRefusesASecondRobberyAndADeadRobberFailsAfterTheCountdown) {
  Prepared(u"bank", 0, 0, true, 0);
  Civilian(100, 0);
  Civilian(200, 0);
  EFPBankRobbery& kind = Bank();
  ASSERT_EQ(Fire(kind), 1);
  // Which of the two is chosen is left open; the robber is found through the id the kind recorded.
  auto* robber = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetGangsterId()));
  ASSERT_NE(robber, nullptr);
  EXPECT_TRUE(robber->HasActionTag("gangster_in_house_BR"));
  // Announcing the event directly passes over the observer, which has seen no tag end and still
  // waits. That is what keeps it running to the last check.
  controller->AnnounceEvent(kind, eng::Point(robber->mPosition), robber);
  ASSERT_TRUE(kind.IsActive());

  robber->ClearActions();
  // With 3 the robber is dead. The first Update after that merely starts a countdown and leaves
  // the event active; the loss comes when an Update finds the countdown used up.
  robber->mInjuryState = 3;
  kind.Update();
  EXPECT_GT(kind.GetCountdown(), 0.0f);
  EXPECT_TRUE(kind.IsActive());
  // Setting the countdown to zero saves playing out the wait.
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_TRUE(robber->HasAction("EActionDeleteOwner"));
  EXPECT_EQ(kind.GetGangsterId(), -1);

  // The event is over but its observer still runs: no second robbery.
  ASSERT_TRUE(controller->HasObserverOfType(14));
  // The block comes from the observer still listed with the controller: UpdateObservers is not
  // called in this test, so nothing has removed it.
  EXPECT_EQ(Fire(kind), 0);
}

// Both observers end when their time is up, but with different results: the hostage taker's end
// loses the event, while the robber's leaves it active because he still has to get away.
TEST_F(GangsterHouseScene, InsideTheHouseTheHostageTakersTimeRunsOutAndLosesTheBankRobberyRunsOn) {
  struct Case {
    bool bank;
    bool lostAtTimeUp;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.bank ? "bank robbery" : "hostage taking");
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(c.bank ? u"bank" : u"hostages", 0, 0, true, 1);
    EPerson* civilian = Civilian(100, 0);
    EFPGangsterInHouse& kind = c.bank ? static_cast<EFPGangsterInHouse&>(Bank()) : Hostages();
    ASSERT_EQ(Fire(kind), 1);
    ASSERT_EQ(kind.GetGangsterId(), civilian->GetId());
    civilian->ClearActions();
    civilian->SetOpenHouse(house);
    EndTag(civilian, c.bank ? "gangster_in_house_BR" : "gangster_in_house_HT");
    ASSERT_TRUE(kind.IsActive());
    const float tick = GetSceneGameSession().GetTickLength();
    // The tick length is divided by below; a zero would make the number of ticks meaningless.
    ASSERT_GT(tick, 0.0f);
    // The robber stays "TimeInBank"; the hostage taker's first countdown is 300 s, whatever
    // "TimeFlightCar" says.
    const float time = c.bank ? kind.GetHouseTime() : 300.0f;
    // Checks on both sides of the end with two ticks to spare, as the countdown is a sum of
    // rounded floats. With a tick of 0.1 s, 20 seconds are 200 ticks: 198 run first, and the four
    // that follow reach 202.
    const int ticks = static_cast<int>(std::ceil(time / tick));
    for (int i = 0; i + 2 < ticks; ++i) controller->UpdateObservers();
    EXPECT_TRUE(kind.IsActive()) << "the time has not run out yet";
    const int32_t observer = c.bank ? 14 : 7;
    EXPECT_TRUE(controller->HasObserverOfType(observer));
    for (int i = 0; i < 4; ++i) controller->UpdateObservers();
    EXPECT_FALSE(controller->HasObserverOfType(observer)) << "the observer ends with the time";
    EXPECT_EQ(kind.IsActive(), !c.lostAtTimeUp);
    if (c.lostAtTimeUp) {
      EXPECT_FALSE(controller->GetLastEnd(kind).success);
    }
  }
}

// Inside the house, a negotiation through the megaphone gives the hostage taker's time afresh; a
// flight car brought within reach becomes his getaway car, out of the player's hands; seated in
// it he drives off along the nearest "carescapepath", and once the car has left the map the
// event is lost and the car gone. A car of another type, or one too far, is no flight car.
TEST_F(GangsterHouseScene, TheHostageTakerTakesTheFlightCarAndTheEventIsLostWhenItLeavesTheMap) {
  struct Case {
    const char* what;
    int32_t type;
    float carX;
    bool taken;
  };
  const Case cases[] = {
      {"a flight car within reach", 19, 1200, true},
      {"a flight car too far from him", 19, 1400, false},
      {"a patrol car within reach", 17, 1200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(u"hostages", 0, 0, true, 1);
    EPerson* civilian = Civilian(100, 0);
    EPerson* officer = Person(PRT_SQUAD, &squadModel, 0, -400);
    // The first path begins where the car will stand, the second about 5160 units away (4200
    // across and 3000 along), so picking the nearest has one clear answer.
    Path("carescapepath1", 1200, 0, 1200, -4000);
    Path("carescapepath2", -3000, 3000, -3000, 4000);
    EFPHostageTaking& kind = Hostages();
    ASSERT_EQ(Fire(kind), 1);
    civilian->ClearActions();
    civilian->SetOpenHouse(house);
    EndTag(civilian, "gangster_in_house_HT");
    ASSERT_TRUE(kind.IsActive());
    ASSERT_TRUE(house->HasFlag(OF_MEGAPHONE));
    auto* observer = Running<EFPObserverHostageTaking>();
    ASSERT_NE(observer, nullptr);
    EXPECT_FLOAT_EQ(observer->GetTimer(), 300.0f);

    // Ten seconds short of his 300, talking to the house shows his demand on the ticker and
    // gives him "TimeFlightCar" (20 s) afresh: he holds on past the 300.
    const float tick = GetSceneGameSession().GetTickLength();
    // The cast rounds down, so no more than 290 seconds have passed and he still has about ten
    // left when the talk ends.
    const int before = static_cast<int>(290.0f / tick);
    for (int i = 0; i < before; ++i) controller->UpdateObservers();
    HostageTickerHud ticker;
    SetScriptHud(&ticker);
    // The negotiation is set up but never run; it serves to fill in the info that a finished talk
    // reports to the controller.
    EActionNegotiate talk;
    ASSERT_TRUE(talk.Init(officer, house));
    EActionInfo info;
    talk.GetInfo(info);
    controller->OnActionEnd(EActionNegotiate::kClassName, &info);
    // The HUD pointer refers to a local object and has to be taken back before that object goes
    // out of scope, or later messages would go to a dead one.
    SetScriptHud(nullptr);
    EXPECT_EQ(ticker.messages, std::vector<std::string>{"ID_FLIGHT_CAR"});
    // The time is replaced, not added: the ten seconds left plus 20 would give 30.
    EXPECT_FLOAT_EQ(observer->GetTimer(), 20.0f);
    // 290 and 15 seconds make 305, past the first limit of 300 but within the new 20, so about
    // five seconds remain when the car appears.
    for (int i = 0; i < static_cast<int>(15.0f / tick); ++i) controller->UpdateObservers();
    EXPECT_TRUE(kind.IsActive()) << "the negotiation gave him his time again";

    // The car arrives only now because the observer looks for one at its ticks; an earlier car
    // would have been taken during the countdown.
    EVehicle* car = Car(u"flight", c.carX, 0);
    car->SetFunctionType(c.type);
    // Made controllable first, so that finding it out of the player's hands later shows that the
    // observer changed it.
    car->SetControllable(true, false);
    controller->UpdateObservers();
    // 28 is the type a taken car is given, so it tells a getaway car from one that was left alone.
    EXPECT_EQ(car->GetFunctionType() == 28, c.taken);
    if (!c.taken) {
      EXPECT_EQ(car->mEventType, -1);
      // 0 stands for no car. The refused rows end here, since the rest of the story needs the
      // getaway car.
      EXPECT_EQ(observer->GetCarId(), 0);
      continue;
    }
    EXPECT_EQ(observer->GetCarId(), car->GetId());
    EXPECT_FLOAT_EQ(observer->GetTimer(), 0.0f) << "no countdown once he has his car";
    EXPECT_EQ(car->mEventType, kind.GetEventId());
    EXPECT_FALSE(car->IsControllable());
    EXPECT_EQ(car->mPassengerCapacity, 1);
    EXPECT_TRUE(civilian->HasAction("EActionEnterCar")) << "he goes to the car";
    ASSERT_NE(civilian->GetRole(), nullptr);
    EXPECT_EQ(civilian->GetRole()->GetBehaviour(), GB_ATTACK_ACTION_FORCE);
    // A talk now restarts nothing: he has left his hostages.
    controller->OnActionEnd(EActionNegotiate::kClassName, &info);
    EXPECT_FLOAT_EQ(observer->GetTimer(), 0.0f);

    // He gets in: the car takes the escape route beginning near it. Seated, he holds nobody:
    // the observer ends at the next tick, the hostages calm down, the house takes no more talk,
    // the car inside the map drives on dark.
    civilian->ClearActions();
    // He is taken out of the house and seated by hand in place of the walk to the car. The end of
    // EActionEnterCar is then reported separately, as that report is what puts the car on its
    // route.
    civilian->SetOpenHouse(nullptr);
    ASSERT_TRUE(car->AddPassenger(civilian));
    EActionInfo entered;
    entered.owner = civilian;
    controller->OnActionEnd("EActionEnterCar", &entered);
    ASSERT_NE(car->mPath, nullptr);
    EXPECT_EQ(car->mPath->GetWideName(), BLWString(u"carescapepath1"));
    // Two ticks are needed: the hostage taker's observer notices the change at one and is removed
    // at the next.
    controller->UpdateObservers();
    controller->UpdateObservers();
    EXPECT_FALSE(controller->HasObserverOfType(7));
    EXPECT_FALSE(house->HasFlag(OF_MEGAPHONE));
    for (EPerson* person : Inside(*house)) {
      ASSERT_NE(person->GetRole(), nullptr);
      EXPECT_EQ(person->GetRole()->GetBehaviour(), 0) << "no hostage is left held";
    }
    EXPECT_TRUE(kind.IsActive()) << "on his way";
    kind.Update();
    EXPECT_TRUE(kind.IsActive());

    // At the route's end by the map's edge he is gone: lost, and the car leaves the scene.
    car->mPosition = {1200, -3950, 0};
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
  }
}

// The loaded event starts as a default instance, so the gangster's id, the distance in units and
// the time can only have come from the record. 2500 shows that metres are not converted a second
// time.
TEST_F(GangsterHouseScene, TheRecordKeepsTheGangsterAndTheKeys) {
  Prepared(u"hostages", 0, 0, true, 1);
  Civilian(100, 0);
  EFPHostageTaking& kind = Hostages();
  ASSERT_EQ(Fire(kind), 1);
  EFPHostageTaking loaded;
  ASSERT_TRUE(RoundTrip(kind, loaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(loaded.GetGangsterId(), kind.GetGangsterId());
  EXPECT_FLOAT_EQ(loaded.GetMaxDistance(), 2500.0f);
  EXPECT_FLOAT_EQ(loaded.GetTimeFlightCar(), 20.0f);
}

// The observers on their own: the take-over at the end of the gangster's tag, the countdowns,
// the robber's leaving, the ends without a result and the records.
class HostageObservers : public GangsterHouseScene {
 protected:
  // The base builds the scene first. The class has to be registered before the first take-over,
  // which creates a WaitingPoint for the house.
  void SetUp() override {
    GangsterHouseScene::SetUp();
    // The house's waiting point is made through the actor class table.
    WaitingPoint::RegisterClass();
  }
  // A house of the name at the origin holding the gangster, `others` occupants and (when asked)
  // the hidden house person; a spawn point inside it and one outside, both active.
  EPerson* Hold(const char16_t* name, int others, bool housePerson) {
    house = House(name, 0, 0);
    // A known radius makes the waiting point's sizes predictable: 300 for its radius and 450, one
    // and a half times as much, for its catchment.
    house->mBoundsRadius = 300.0f;
    if (housePerson) {
      EPerson* marker = Civilian(20, 20);
      marker->SetName(BLWString(u"house_person"));
      marker->SetOpenHouse(house);
      // Hidden by hand because several tests load the kind before they call Hold, and Init can no
      // longer reach him then.
      marker->Hide();
    }
    for (int i = 0; i < others; ++i) {
      EPerson* occupant = Civilian(-40.0f - 20.0f * static_cast<float>(i), 0);
      occupant->SetOpenHouse(house);
      hostages.push_back(occupant);
    }
    EPerson* gangster = Civilian(40, 0);
    gangster->SetOpenHouse(house);
    inner = SpawnAt(house->GetId());
    outer = SpawnAt(0);
    return gangster;
  }
  // Marks the house lookup as done and writes the result directly; a house id of 0 means a point
  // outside any house. The point starts active so that a switch-off can be seen.
  SpawnPoint* SpawnAt(int32_t houseId) {
    auto* point = static_cast<SpawnPoint*>(scene->AddActor(new SpawnPoint(), false));
    point->mHouseLookupDone = true;
    point->mHouse = houseId;
    point->mActive = true;
    return point;
  }
  template <class Observer>
  Observer* Watch(EPerson* gangster) {
    auto* observer = new Observer(gangster->GetId());
    controller->AddObserver(observer);
    return observer;
  }
  // Rounds up to whole ticks, so at least the given time passes. Tests that check a limit stay
  // half a second or more away from it.
  void Ticks(float seconds) {
    const float tick = GetSceneGameSession().GetTickLength();
    for (int i = 0; i < static_cast<int>(std::ceil(seconds / tick)); ++i) controller->UpdateObservers();
  }
  std::string SaveObserver(EFreeplayObserver& from) {
    const std::string file = File("observer.bin");
    {
      BLArchive out;
      out.SetVersion(fphostage::kHouseObserverRecordVersion);
      EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      EXPECT_TRUE(from.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Writes to the same file name as SaveObserver, which is why records are passed around as
  // strings and not as files.
  bool LoadObserver(EFreeplayObserver& into, const std::string& bytes) {
    const std::string file = File("observer.bin");
    // The stream is a temporary that ends with this statement, so the bytes are on disk before the
    // archive opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    BLArchive in;
    in.SetVersion(fphostage::kHouseObserverRecordVersion);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    // Both answers count: the observer may refuse what it has read, and the archive may have run
    // past the end of the data.
    return into.SerializeFrom(in) && !in.HasFailed();
  }

  EOpenHouse* house = nullptr;
  // The fixture object outlives a TearDown and SetUp inside a test, so a test that loops over
  // cases has to clear this, or it would hold persons of the scene before.
  std::vector<EPerson*> hostages;
  SpawnPoint* inner = nullptr;
  SpawnPoint* outer = nullptr;
};

// Whether there is someone to hold decides the outcome: an occupant or the house person is enough
// for the take-over, while a gangster alone in the house ends his observer and the event never
// becomes active.
TEST_F(HostageObservers, TheTagsEndTakesTheHouseOverOrEndsWhereNobodyIsHeld) {
  struct Case {
    const char* what;
    bool bank;
    int others;
    bool housePerson;
    bool held;
  };
  const Case cases[] = {
      {"hostage taking, nobody but him", false, 0, false, false},
      {"bank robbery, nobody but him", true, 0, false, false},
      {"hostage taking with two occupants", false, 2, true, true},
      {"bank holding only its house person", true, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    hostages.clear();
    EFPGangsterInHouse& kind = c.bank ? static_cast<EFPGangsterInHouse&>(Bank()) : Hostages();
    EPerson* gangster = Hold(c.bank ? u"bank" : u"hostages", c.others, c.housePerson);
    EFPGangsterHouseObserver* observer = c.bank ? static_cast<EFPGangsterHouseObserver*>(Watch<EFPObserverBankRobbery>(gangster))
                                                : Watch<EFPObserverHostageTaking>(gangster);
    // The hostage taker's 300 seconds are set from the start, whereas the robber's time is filled
    // in at the take-over and is 0 until then.
    EXPECT_FLOAT_EQ(observer->GetTimer(), c.bank ? 0.0f : 300.0f);
    EndTag(gangster, "some_other_tag");
    EXPECT_EQ(observer->GetHouseId(), 0) << "another tag takes nothing";
    EndTag(gangster, c.bank ? "gangster_in_house_BR" : "gangster_in_house_HT");
    EXPECT_EQ(kind.IsActive(), c.held) << "announced only with someone to hold";
    EXPECT_EQ(observer->IsDone(), !c.held);
    if (!c.held) {
      EXPECT_EQ(gangster->GetRoleType(), PRT_CIVILIAN);
      EXPECT_TRUE(inner->mActive);
      // Sets by hand what the trigger does to a passer-by it stops, since no trigger ran here; the
      // observer's last tick has to undo both.
      gangster->SetBehaviour(2);
      gangster->mKeepPlace = true;
      controller->UpdateObservers();
      // Being done and being gone are two steps: the observer was marked done at the tag's end and
      // is removed at the following update.
      EXPECT_FALSE(controller->HasObserverOfType(c.bank ? 14 : 7));
      ASSERT_NE(gangster->GetRole(), nullptr);
      EXPECT_EQ(gangster->GetRole()->GetBehaviour(), 0) << "the passer-by the event stopped goes his way";
      EXPECT_FALSE(gangster->mKeepPlace);
      continue;
    }
    EXPECT_EQ(observer->GetHouseId(), house->GetId());
    EXPECT_FALSE(inner->mActive) << "no newcomers in the held house";
    EXPECT_TRUE(outer->mActive);
    // The list names the points that were switched off, so that these can be switched on again
    // later; the outer point was never touched and is not in it.
    EXPECT_EQ(observer->GetSpawnPoints(), std::vector<int32_t>{inner->GetId()});
    EXPECT_TRUE(house->HasFlag(OF_MEGAPHONE));
    auto* point = dynamic_cast<WaitingPoint*>(house->GetWaitingPoint());
    ASSERT_NE(point, nullptr);
    EXPECT_FLOAT_EQ(point->mRadius, 300.0f);
    EXPECT_FLOAT_EQ(point->mCatchmentRadius, 450.0f);
    EXPECT_EQ(gangster->GetRoleType(), PRT_GANGSTER);
    EXPECT_NE(gangster->GetEquipment() & EQUIP_GUN, 0u);
    auto* role = dynamic_cast<PersonRoleGangster*>(gangster->GetRole());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->GetBehaviour(), GB_GUARD_HOSTAGE);
    EXPECT_EQ(role->mAttackNegotiators, 0);
    EXPECT_FLOAT_EQ(role->mReactionRange, 3.0f);
    EXPECT_FLOAT_EQ(role->mSightAngle, c.bank ? 360.0f : 400.0f);
    for (EPerson* hostage : hostages) {
      ASSERT_NE(hostage->GetRole(), nullptr);
      EXPECT_EQ(hostage->GetRole()->GetBehaviour(), 2);
    }
    // In the bank row the house person is the only one held and there is no hostage to turn to.
    if (!hostages.empty()) {
      EXPECT_TRUE(gangster->HasAction("EActionTurnTo")) << "he turns to his first hostage";
    }
    EXPECT_FLOAT_EQ(observer->GetTimer(), c.bank ? 20.0f : 300.0f) << "the robber's time is TimeInBank";
    // A second end of the tag takes nothing twice.
    EndTag(gangster, c.bank ? "gangster_in_house_BR" : "gangster_in_house_HT");
    EXPECT_EQ(observer->GetSpawnPoints().size(), 1u);
  }
}

TEST_F(HostageObservers, WithoutTalkOrCarTheHostageTakerAttacksAfter300SecondsAndTheEventIsLost) {
  EFPHostageTaking& kind = Hostages();
  EPerson* gangster = Hold(u"hostages", 1, true);
  auto* observer = Watch<EFPObserverHostageTaking>(gangster);
  // On his way in no time runs.
  Ticks(400.0f);
  EXPECT_FLOAT_EQ(observer->GetTimer(), 300.0f);
  EndTag(gangster, "gangster_in_house_HT");
  ASSERT_TRUE(kind.IsActive());
  // 295 seconds stay below the limit of 300, and the six that follow bring it to 301.
  Ticks(295.0f);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_FALSE(observer->IsDone());
  Ticks(6.0f);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_FALSE(controller->HasObserverOfType(7));
  auto* role = dynamic_cast<PersonRoleGangster*>(gangster->GetRole());
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->mAttackNegotiators, 1) << "he attacks";
  EXPECT_EQ(hostages[0]->GetRole()->GetBehaviour(), 2) << "nobody was released";
  EXPECT_TRUE(inner->mActive) << "the spawn points come back";
  EXPECT_FALSE(house->HasFlag(OF_MEGAPHONE));
}

// The kind is taken from the roster without the test's parameters, so the default of 15 seconds
// applies instead of 20.
TEST_F(HostageObservers, TheRobberLeavesAfterFifteenSecondsAlongTheNearestEscapePath) {
  auto* roster = dynamic_cast<EFPBankRobbery*>(controller->FindEventByType("EFPBankRobbery"));
  ASSERT_NE(roster, nullptr);
  EFPBankRobbery& kind = *roster;
  ASSERT_FLOAT_EQ(kind.GetTimeInBank(), 15.0f) << "the default";
  Path("escapepath_far", 3000, 3000, 4000, 4000);
  Path("escapepath_near", 200, 0, 2000, 0);
  // This path begins 60 units from the robber, nearer than "escapepath_near" at 160, but it is
  // meant for cars. A robber on foot must pass it over, so distance alone does not decide.
  Path("carescapepath1", 100, 0, 100, 2000);
  EPerson* robber = Hold(u"bank", 1, true);
  // Stands for the hold a trigger would have put on him, so that its release can be checked at the
  // end.
  robber->mKeepPlace = true;
  auto* observer = Watch<EFPObserverBankRobbery>(robber);
  EndTag(robber, "gangster_in_house_BR");
  ASSERT_TRUE(kind.IsActive());
  EXPECT_FLOAT_EQ(observer->GetTimer(), 15.0f);
  robber->ClearActions();
  Ticks(14.0f);
  EXPECT_FALSE(observer->IsDone());
  EXPECT_TRUE(controller->HasObserverOfType(14));
  // 14 and 1.5 seconds make 15.5, just beyond the 15 he stays.
  Ticks(1.5f);
  EXPECT_FALSE(controller->HasObserverOfType(14)) << "the robber has left";
  EXPECT_TRUE(kind.IsActive()) << "no result from the observer";
  EXPECT_EQ(robber->mEscapePath, BLWString(u"escapepath_near"));
  ASSERT_NE(robber->mPath, nullptr);
  EXPECT_EQ(robber->mPath->GetWideName(), BLWString(u"escapepath_near"));
  EXPECT_TRUE(robber->HasAction("EActionLeaveHouse"));
  ASSERT_NE(robber->GetRole(), nullptr);
  EXPECT_TRUE(robber->GetRole()->IsEscaping());
  EXPECT_EQ(robber->GetRole()->GetBehaviour(), GB_ATTACK_ACTION_FORCE);
  EXPECT_FLOAT_EQ(dynamic_cast<PersonRoleGangster*>(robber->GetRole())->mReactionRange, 20.0f);
  EXPECT_FALSE(robber->mKeepPlace) << "the event lets him go";
  EXPECT_TRUE(inner->mActive) << "the spawn points come back";
  EXPECT_FALSE(house->HasFlag(OF_MEGAPHONE));
  ASSERT_NE(hostages[0]->GetRole(), nullptr);
  EXPECT_EQ(hostages[0]->GetRole()->GetBehaviour(), 0) << "the hostages calm down";
  EXPECT_EQ(hostages[0]->mReactionMode, 2);
}

// Here the gangster is stopped or gets away from the house while holding it. The observer gives
// the house back and frees the hostages but reports nothing, leaving the result to the event's own
// Update.
TEST_F(HostageObservers, AnArrestedHurtOrSeatedGangsterEndsTheObserverWithoutAResult) {
  enum class How { kArrested, kHurt, kSeated };
  struct Case {
    const char* what;
    bool bank;
    How how;
  };
  const Case cases[] = {
      {"hostage taker arrested", false, How::kArrested}, {"hostage taker hurt", false, How::kHurt},
      {"hostage taker seated", false, How::kSeated},     {"robber arrested", true, How::kArrested},
      {"robber hurt", true, How::kHurt},                 {"robber seated", true, How::kSeated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    hostages.clear();
    EFPGangsterInHouse& kind = c.bank ? static_cast<EFPGangsterInHouse&>(Bank()) : Hostages();
    EPerson* gangster = Hold(c.bank ? u"bank" : u"hostages", 1, true);
    if (c.bank)
      Watch<EFPObserverBankRobbery>(gangster);
    else
      Watch<EFPObserverHostageTaking>(gangster);
    EndTag(gangster, c.bank ? "gangster_in_house_BR" : "gangster_in_house_HT");
    ASSERT_TRUE(kind.IsActive());
    ASSERT_FALSE(inner->mActive);
    switch (c.how) {
      case How::kArrested: {
        EPerson* officer = Person(PRT_SQUAD, &squadModel, 60, 0);
        gangster->SetLinked(true, officer);
        ASSERT_TRUE(gangster->IsLinked());
        break;
      }
      case How::kHurt:
        // The lightest injury is enough to end his hold; he does not have to be dead.
        gangster->mInjuryState = 1;
        break;
      case How::kSeated: {
        EVehicle* car = Car(u"car", 500, 0);
        // The seats are set before he gets in, so that AddPassenger has room for him.
        car->SetPassengerCapacity(2, false);
        gangster->SetOpenHouse(nullptr);
        ASSERT_TRUE(car->AddPassenger(gangster));
        break;
      }
    }
    controller->UpdateObservers();
    // The robber's observer is gone after one tick, the hostage taker's after two, so that one
    // needs another update before the common checks.
    if (!c.bank) {
      EXPECT_TRUE(controller->HasObserverOfType(7)) << "the hostage taking ends at its next tick";
      controller->UpdateObservers();
    }
    EXPECT_FALSE(controller->HasObserverOfType(c.bank ? 14 : 7));
    EXPECT_TRUE(kind.IsActive()) << "no result";
    EXPECT_FALSE(controller->GetLastEnd(kind).finished);
    EXPECT_TRUE(inner->mActive) << "the spawn points come back";
    EXPECT_FALSE(house->HasFlag(OF_MEGAPHONE));
    ASSERT_NE(hostages[0]->GetRole(), nullptr);
    EXPECT_EQ(hostages[0]->GetRole()->GetBehaviour(), 0) << "held no more";
  }
}

// Comparing the bytes of a second save covers fields without a getter: whatever the load dropped
// or changed would show in them.
TEST_F(HostageObservers, BothRecordsSaveLoadAndSaveAgainToTheSameBytesABadCountIsRefusedAndTheOlderLayoutReads) {
  Hostages();
  EPerson* gangster = Hold(u"hostages", 1, true);
  // A second point in the house makes the saved list longer than one entry, so a reader that takes
  // a single id would be noticed.
  SpawnAt(house->GetId());
  auto* taker = Watch<EFPObserverHostageTaking>(gangster);
  EndTag(gangster, "gangster_in_house_HT");
  // Moves the timer away from its starting 300, or a load that skipped it would still show the
  // right value.
  Ticks(3.0f);
  ASSERT_EQ(taker->GetSpawnPoints().size(), 2u);
  const std::string takerBytes = SaveObserver(*taker);
  EFPObserverHostageTaking takerLoaded;
  ASSERT_TRUE(LoadObserver(takerLoaded, takerBytes));
  EXPECT_EQ(SaveObserver(takerLoaded), takerBytes);
  EXPECT_EQ(takerLoaded.GetHouseId(), house->GetId());
  EXPECT_EQ(takerLoaded.GetSpawnPoints(), taker->GetSpawnPoints());
  EXPECT_FLOAT_EQ(takerLoaded.GetTimer(), taker->GetTimer());
  // The number 7 or 14 at the head of a record picks the class to create. This observer never goes
  // to the controller, so the test itself has to free it.
  std::unique_ptr<EFreeplayObserver> madeTaker(CreateFreeplayObserverForLoad(7));
  EXPECT_NE(dynamic_cast<EFPObserverHostageTaking*>(madeTaker.get()), nullptr);

  Bank();
  // This robber is in no house and has taken nothing over, so the record of an observer still
  // waiting is covered as well.
  auto* robber = Watch<EFPObserverBankRobbery>(Civilian(900, 900));
  const std::string robberBytes = SaveObserver(*robber);
  EFPObserverBankRobbery robberLoaded;
  ASSERT_TRUE(LoadObserver(robberLoaded, robberBytes));
  EXPECT_EQ(SaveObserver(robberLoaded), robberBytes);
  std::unique_ptr<EFreeplayObserver> made(CreateFreeplayObserverForLoad(14));
  EXPECT_NE(dynamic_cast<EFPObserverBankRobbery*>(made.get()), nullptr);

  // A cut record, and a spawn-point count beyond the bytes left, fail the load.
  EFPObserverHostageTaking cut;
  EXPECT_FALSE(LoadObserver(cut, takerBytes.substr(0, takerBytes.size() - 6)));
  // A spawn-point count beyond what the record holds.
  const std::string file = File("counted.bin");
  {
    BLArchive out;
    out.SetVersion(fphostage::kHouseObserverRecordVersion);
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    // Written field by field in the record's order, so a change to the layout in SerializeTo has
    // to be made here too.
    out.WriteInt32(7);
    out.WriteInt32(gangster->GetId());
    out.WriteBool(false);
    out.WriteInt32(house->GetId());
    out.WriteInt32(0);
    // Claims a million spawn points while one id follows. The load has to fail on this count and
    // not read or reserve space by it.
    out.WriteInt32(1000000);
    out.WriteInt32(inner->GetId());
    out.WriteFloat(10.0f);
    ASSERT_TRUE(out.Close());
  }
  std::ifstream in(file, std::ios::binary);
  const std::string counted((std::istreambuf_iterator<char>(in)), {});
  EFPObserverHostageTaking huge;
  EXPECT_FALSE(LoadObserver(huge, counted));

  // A save of the older layout (event number, held, time left) still loads: the house held is
  // the gangster's.
  const std::string older = File("older.bin");
  {
    BLArchive out;
    // The reader picks the layout by the archive's version, so writer and reader are both set to
    // one below the current version.
    out.SetVersion(fphostage::kHouseObserverRecordVersion - 1);
    ASSERT_TRUE(out.OpenWrite(older.c_str(), nullptr, 0, BLFM_WRITE));
    out.WriteInt32(7);
    out.WriteInt32(gangster->GetId());
    // The older layout's event number; neither the house nor the spawn points were part of that
    // record.
    out.WriteInt32(3);
    out.WriteBool(true);
    out.WriteFloat(12.5f);
    ASSERT_TRUE(out.Close());
  }
  BLArchive olderIn;
  olderIn.SetVersion(fphostage::kHouseObserverRecordVersion - 1);
  ASSERT_TRUE(olderIn.OpenRead(older.c_str(), nullptr, nullptr, BLFM_READ, false));
  EFPObserverHostageTaking olderLoaded;
  ASSERT_TRUE(olderLoaded.SerializeFrom(olderIn));
  // The house is not in the record: it is found through the gangster, who must still be in the
  // scene and inside the house when the record is loaded.
  EXPECT_EQ(olderLoaded.GetHouseId(), house->GetId());
  EXPECT_FLOAT_EQ(olderLoaded.GetTimer(), 12.5f);
  // The older record names no spawn points, so an observer loaded from it has none to switch on
  // again at its end.
  EXPECT_TRUE(olderLoaded.GetSpawnPoints().empty());
}

}  // namespace
