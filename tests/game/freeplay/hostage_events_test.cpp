// The gangster-in-a-house kinds on a scene built in code under the freeplay controller: the
// hostage taking and the bank robbery, their choice of civilian and house, what the gangster and
// the hostages are given, the observers that announce them, their ends and records.
#include <gtest/gtest.h>

#include <cmath>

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

// The scene with prepared houses and the kinds' parameters.
class GangsterHouseScene : public HostageScene {
 protected:
  // A house of the name holding a hidden-to-be "house_person" (when asked) and `occupants` more.
  EOpenHouse* Prepared(const char16_t* name, float x, float y, bool housePerson, int occupants) {
    EOpenHouse* house = House(name, x, y);
    if (housePerson) {
      EPerson* marker = Civilian(x + 20, y);
      marker->SetName(BLWString(u"House_Person"));
      marker->SetOpenHouse(house);
    }
    for (int i = 0; i < occupants; ++i) Civilian(x - 20 - 10 * i, y)->SetOpenHouse(house);
    return house;
  }
  template <class Kind>
  Kind& Loaded(const char* timeKey) {
    Kind& kind = Own<Kind>();
    const std::string text = std::string("<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                         "<MaxDistance value=\"50\"/><") +
                             timeKey + " value=\"20\"/></k>";
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind.Init();
    return kind;
  }
  EFPHostageTaking& Hostages() { return Loaded<EFPHostageTaking>("TimeFlightCar"); }
  EFPBankRobbery& Bank() { return Loaded<EFPBankRobbery>("TimeInBank"); }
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

TEST_F(GangsterHouseScene, TheKindsReadTheirKeysInMetresAndRefuseAMissingOne) {
  EFPHostageTaking& hostages = Hostages();
  EXPECT_FLOAT_EQ(hostages.GetMaxDistance(), 2500.0f) << "50 m";
  EXPECT_FLOAT_EQ(hostages.GetTimeFlightCar(), 20.0f);
  EFPBankRobbery& bank = Bank();
  EXPECT_FLOAT_EQ(bank.GetTimeInBank(), 20.0f);
  EFPBankRobbery& missing = Own<EFPBankRobbery>();
  EXPECT_FALSE(missing.LoadParameters(
      Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/><MaxDistance value=\"10\"/></k>"),
      true));
  EXPECT_FLOAT_EQ(missing.GetTimeInBank(), 15.0f) << "the reset value stays";
  EXPECT_FLOAT_EQ(missing.GetMaxDistance(), 500.0f);
}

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
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(c.houseName, 0, 0, true, c.occupants);
    EPerson* civilian = Civilian(c.civilianX, 0);
    if (c.enteringHouse) {
      EOpenHouse* other = House(u"other", 3000, 3000);
      civilian->PushActionEnterHouse(APM_APPEND, other);
      ASSERT_TRUE(civilian->HasAction("EActionEnterHouse"));
    }
    EFPGangsterInHouse& kind = c.bank ? static_cast<EFPGangsterInHouse&>(Bank()) : Hostages();
    EXPECT_EQ(Fire(kind), c.expected);
    EXPECT_EQ(kind.GetGangsterId(), c.expected == 1 ? civilian->GetId() : -1);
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

TEST_F(GangsterHouseScene, ABankWithoutAHousePersonWarnsGivesNothingAndLeavesThePasserByAlone) {
  Prepared(u"bank", 0, 0, false, 1);
  EPerson* civilian = Civilian(100, 0);
  civilian->SetPathNameW(BLWString(u"stroll"));
  ASSERT_NE(civilian->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
  EFPBankRobbery& kind = Bank();
  EXPECT_TRUE(Logged("FreeplayEvent EFPBankRobbery: 'house_person' missing in bank"));
  EXPECT_EQ(kind.GetHouseCount(), 1u) << "the house stays in the list";
  EXPECT_EQ(Fire(kind), 0);
  EXPECT_TRUE(civilian->HasAction("EActionWait")) << "his actions are kept";
  EXPECT_EQ(civilian->mStandardPath, BLWString(u"stroll"));
  EXPECT_EQ(civilian->mEventType, -1);
  EXPECT_FALSE(controller->HasObserverOfType(14));
}

TEST_F(GangsterHouseScene, TheHostageTakerWalksInTheHostagesHoldStillAndTheObserverAnnouncesInside) {
  EOpenHouse* house = Prepared(u"hostages", 0, 0, true, 2);
  EPerson* civilian = Civilian(300, 0);
  EFPHostageTaking& kind = Hostages();
  EPerson* marker = nullptr;
  EPerson* placeholder = nullptr;
  for (EPerson* person : Inside(*house)) {
    if (person->GetWideName() == BLWString(u"House_Person")) {
      marker = person;
    } else if (placeholder == nullptr) {
      // An occupant the map keeps hidden until a hostage taking needs him.
      placeholder = person;
      person->SetFlag(OF_HIDDEN);
      person->Hide();
    } else {
      ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
      person->SetPathNameW(BLWString(u"walk"));
    }
  }
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*marker) || marker->IsHidden()) << "Init hides the house person";
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_TRUE(civilian->HasAction("EActionEnterHouse"));
  EXPECT_TRUE(civilian->HasActionTag("gangster_in_house_HT"));
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*marker) || marker->IsHidden()) << "hidden again";
  EXPECT_EQ(civilian->mEventType, kind.GetEventId());
  EXPECT_GE(kind.GetEventId(), 0);
  EXPECT_FALSE(placeholder->IsHidden() || EGenericObject::IsObjectHidden(*placeholder)) << "the hidden occupant comes out";
  for (EPerson* person : Inside(*house)) {
    if (person == marker) continue;
    EXPECT_FALSE(person->HasActions()) << "a hostage stops";
    EXPECT_TRUE(person->mStandardPath.IsEmpty());
    EXPECT_TRUE(person->mKeepPlace);
  }
  EXPECT_EQ(Fire(kind), 0) << "one hostage taking at a time";

  // Outside the house nothing is announced; inside, the observer announces.
  controller->UpdateObservers();
  EXPECT_FALSE(kind.IsActive());
  civilian->ClearActions();
  civilian->SetOpenHouse(house);
  controller->UpdateObservers();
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
    EXPECT_EQ(person->GetRole()->GetBehaviour(), person == marker ? 0 : 2) << "hostages hold behaviour 2";
  }

  // Taken away: solved at the next tick.
  scene->RemoveActor(civilian);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
  EXPECT_EQ(kind.GetGangsterId(), -1);
}

TEST_F(GangsterHouseScene, ARunningBankObserverRefusesASecondRobberyAndADeadRobberFailsAfterTheCountdown) {
  Prepared(u"bank", 0, 0, true, 0);
  Civilian(100, 0);
  Civilian(200, 0);
  EFPBankRobbery& kind = Bank();
  ASSERT_EQ(Fire(kind), 1);
  auto* robber = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetGangsterId()));
  ASSERT_NE(robber, nullptr);
  EXPECT_TRUE(robber->HasActionTag("gangster_in_house_BR"));
  controller->AnnounceEvent(kind, eng::Point(robber->mPosition), robber);
  ASSERT_TRUE(kind.IsActive());

  robber->ClearActions();
  robber->mInjuryState = 3;
  kind.Update();
  EXPECT_GT(kind.GetCountdown(), 0.0f);
  EXPECT_TRUE(kind.IsActive());
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_TRUE(robber->HasAction("EActionDeleteOwner"));
  EXPECT_EQ(kind.GetGangsterId(), -1);

  // The event is over but its observer still runs: no second robbery.
  ASSERT_TRUE(controller->HasObserverOfType(14));
  EXPECT_EQ(Fire(kind), 0);
}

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
    controller->UpdateObservers();
    ASSERT_TRUE(kind.IsActive());
    const float tick = GetSceneGameSession().GetTickLength();
    ASSERT_GT(tick, 0.0f);
    const int ticks = static_cast<int>(std::ceil(kind.GetHouseTime() / tick));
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
      {"a flight car too far", 19, 1300, false},
      {"a patrol car within reach", 17, 1200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EOpenHouse* house = Prepared(u"hostages", 0, 0, true, 1);
    EPerson* civilian = Civilian(100, 0);
    EPerson* officer = Person(PRT_SQUAD, &squadModel, 0, -400);
    Path("carescapepath1", 1200, 0, 1200, -4000);
    Path("carescapepath2", -3000, 3000, -3000, 4000);
    EFPHostageTaking& kind = Hostages();
    ASSERT_EQ(Fire(kind), 1);
    civilian->ClearActions();
    civilian->SetOpenHouse(house);
    controller->UpdateObservers();
    ASSERT_TRUE(kind.IsActive());
    ASSERT_TRUE(house->HasFlag(OF_MEGAPHONE));

    // Half his time passes; talking to the house starts it afresh (the ticker tells the demand).
    const float tick = GetSceneGameSession().GetTickLength();
    const int half = static_cast<int>(kind.GetHouseTime() / tick / 2.0f);
    for (int i = 0; i < half; ++i) controller->UpdateObservers();
    EActionNegotiate talk;
    ASSERT_TRUE(talk.Init(officer, house));
    EActionInfo info;
    talk.GetInfo(info);
    controller->OnActionEnd(EActionNegotiate::kClassName, &info);
    for (int i = 0; i < half + 4; ++i) controller->UpdateObservers();
    EXPECT_TRUE(kind.IsActive()) << "the negotiation gave him his whole time again";

    EVehicle* car = Car(u"flight", c.carX, 0);
    car->SetFunctionType(c.type);
    controller->UpdateObservers();
    EXPECT_EQ(car->GetFunctionType() == 28, c.taken);
    if (!c.taken) {
      EXPECT_EQ(car->mEventType, -1);
      continue;
    }
    EXPECT_EQ(car->mEventType, kind.GetEventId());
    EXPECT_FALSE(car->IsControllable());
    EXPECT_EQ(car->mPassengerCapacity, 1);
    EXPECT_TRUE(civilian->HasAction("EActionEnterCar")) << "he goes to the car";
    EXPECT_FALSE(house->HasFlag(OF_MEGAPHONE));

    // He gets in: the car takes the escape route beginning near him.
    civilian->ClearActions();
    civilian->SetOpenHouse(nullptr);
    ASSERT_TRUE(car->AddPassenger(civilian));
    EActionInfo entered;
    entered.owner = civilian;
    controller->OnActionEnd("EActionEnterCar", &entered);
    ASSERT_NE(car->mPath, nullptr);
    EXPECT_EQ(car->mPath->GetWideName(), BLWString(u"carescapepath1"));
    controller->UpdateObservers();
    EXPECT_TRUE(kind.IsActive()) << "on his way";
    EXPECT_TRUE(controller->HasObserverOfType(7));

    // At the route's end by the map's edge he is gone: lost, and the car leaves the scene.
    car->mPosition = {1200, -3950, 0};
    controller->UpdateObservers();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
    EXPECT_FALSE(controller->HasObserverOfType(7));
  }
}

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

}  // namespace
