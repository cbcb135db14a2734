// The epidemic and area kinds on scenes built in code under the freeplay controller: the flu's
// free-civilian test, its thinned list and its end checks; the swine flu's patient and its
// infection observer; the smog's keys, its refusal while the weather's special state is held and
// its fog observer's coughing persons; the hail's weight, counts and loss; the radioactive
// cloud's source and announcement; the cadavers' groups, view test, layout and end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/path.h"
#include "game/freeplay/events/epidemic_events.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/game/freeplay/weather_event_scene.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Two states: "clear" and "heavy rain".
constexpr const char16_t* kEpidemicClimate =
    u"<climate initial=\"clear\">"
    u" <weather name=\"clear\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"Heavy Rain\"/></weather>"
    u" <weather name=\"Heavy Rain\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <rain intensity=\"1\"/><transition state=\"clear\"/></weather>"
    u"</climate>";

// Drives the epidemic and area event kinds and their observers by hand on a small scene, without a
// running game loop. A test puts persons, cars or paths into the scene, adds a kind from its XML
// keys, then either calls Trigger or skips the start with MarkActive. Two clocks are kept apart:
// Tick advances the controller's observers, while an event's end is judged when the test calls its
// Update. The event number in mEventType ties both sides together, so tests tag actors with it,
// read it back and look at the controller's last end. Actors that a kind gathers while being
// added, such as cadaver templates and cloud paths, must stand in the scene first.
class EpidemicEvents : public fptest::WeatherEventScene {
 protected:
  EpidemicEvents() : WeatherEventScene(kEpidemicClimate, "zun-fpepidemic") {}
  // The base scene comes first, then the observer types are registered. The load test below asks
  // CreateFreeplayObserverForLoad for these types by number alone, so it relies on this step
  // having run.
  void SetUp() override {
    fptest::WeatherEventScene::SetUp();
    fpevents::RegisterEpidemicObservers();
  }
  // The role is set before the person is placed, and callers change name, injury state or diver
  // flag afterwards. The pointer is for looking at and changing the person: tests take an actor
  // away with RemoveActor and do not delete it.
  EPerson* AddPerson(float x, float y, int32_t role = PRT_CIVILIAN) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(role, true);
    Place(*person, x, y);
    return person;
  }
  // A person without a model stands in the scene grid as a box of 40 units round its place.
  void Place(EPerson& person, float x, float y) {
    person.SetPosition(x, y, 0.0f);
    // The box must follow the position, since a person without a model brings no extent of its
    // own. For x = 100 it reaches from 80 to 120, and 180 units upwards.
    person.SetBox(eng::Vec3{x - 20.0f, y - 20.0f, 0.0f}, eng::Vec3{x + 20.0f, y + 20.0f, 180.0f});
    // Taken out and put in again after the box has changed, so that the grid entry matches the new
    // place. Without this, searches for neighbours within a radius could miss the person or find
    // it at its old place.
    scene->mGrid.RemoveObject(&person, true);
    scene->mGrid.AddObject(&person);
  }
  // Loops until no observer of the type is left, because a kind may add several: the flu adds one
  // for each infected person. One removal is not relied upon to clear them all.
  void RemoveObservers(int32_t type) {
    while (controller->HasObserverOfType(type)) controller->RemoveObserverOfType(type);
  }
  EVehicle* AddCar(float x, float y) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetPosition(x, y, 0.0f);
    car->SetFunctionType(0);  // a civil car
    return car;
  }
  // Works for events and observers alike, since it needs nothing but SerializeTo. Load must set
  // the same version before reading, or the fields might be read by another layout.
  template <class Record>
  static bool Save(Record& record, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool saved = record.SerializeTo(out);
    // Close is called before the saved flag is looked at, so the file is closed even when the
    // record failed to write. True needs both to succeed.
    return out.Close() && saved;
  }
  // Gives back the record's own verdict, so a false result can mean a file that did not open or a
  // record that was refused. Tests load into a freshly made object to see which values came from
  // the file.
  template <class Record>
  static bool Load(Record& record, const std::string& file) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(fpevents::kKindRecordsVersion);
    return record.SerializeFrom(in);
  }
  // The file cut short by `bytes`.
  static void Truncate(const std::string& file, uintmax_t bytes) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - bytes);
  }
  // Advances observers only: no event's Update runs here, so an event whose end condition is
  // already met stays active until the test updates it. One tick stands for the session's tick
  // length, which the timed tests use to turn seconds into ticks.
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) controller->UpdateObservers();
  }
  // Collects persons in the order of the scene's list, whatever their role or state. Untagged
  // persons carry -1, so the tag must be a real event number; with -1 the result would be
  // everybody who belongs to no event.
  std::vector<EPerson*> Tagged(int32_t tag) {
    std::vector<EPerson*> found;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = static_cast<EPerson*>(node->mValue);
      if (person->mEventType == tag) found.push_back(person);
    }
    return found;
  }
};

// Four to infect means that at least five free civilians are needed for a start. The chance of 30
// is compared with an identifier modulo 100, so identifiers ending in 00 to 29 can catch it.
constexpr const char16_t* kFluKeys =
    u"<NumPersonsInfectedOnStart value=\"4\"/><InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/>"
    u"<LifeDrain value=\"2\"/>";
// MapType 0 selects the ordinary texts. The drill test further down brings its own keys with
// MapType 2.
constexpr const char16_t* kSwineKeys =
    u"<InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/><MapType value=\"0\"/>";
// Times are in seconds: the fog rises for 1, stays full for 4 and sinks for 1, so a whole run
// takes about 6. MaxInjured is the number who cough when the fog is complete; MaxInjuredInHouse
// limits those added later.
constexpr const char16_t* kSmogKeys =
    u"<RedComponent value=\"190\"/><GreenComponent value=\"170\"/><BlueComponent value=\"120\"/>"
    u"<FogIntensity value=\"0.8\"/><FogFadeInOutTime value=\"1\"/><FogDuration value=\"4\"/>"
    u"<MaxInjured value=\"2\"/><MaxInjuredInHouse value=\"3\"/><MapType value=\"0\"/>";
// The upper bound is not itself drawn, so 2 and 5 give two to four victims. Equal bounds give that
// number, here exactly one vehicle.
constexpr const char16_t* kHailKeys =
    u"<MinVictims value=\"2\"/><MaxVictims value=\"5\"/><MinDamagedVehicles value=\"1\"/>"
    u"<MaxDamagedVehicles value=\"1\"/>";

// ---------------------------------------------------------------------------------------------
// The group

TEST_F(EpidemicEvents, TheGroupMakesItsSixKindsAndTheObserversLoadByType) {
  for (const char* name :
       {"EFPFluEpidemic", "EFPSwineFlu", "EFPSmog", "EFPHail", "EFPRadioactiveCloud", "EFPAnimalCadaver"}) {
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeEpidemicKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(kind->HasTypeName(name));
  }
  EXPECT_EQ(fpevents::MakeEpidemicKind("EFPRowdy"), nullptr);
  EXPECT_EQ(fpevents::MakeEpidemicKind(nullptr), nullptr);
  // A savegame holding one of these observers loads it by its type number.
  for (const int32_t type : {20, 27, 31, 36, 38, 39}) {
    // The loader hands back a bare pointer that the caller owns, so it goes straight into a
    // unique_ptr. The assertion stops the test before a missing type would be dereferenced.
    std::unique_ptr<EFreeplayObserver> observer(CreateFreeplayObserverForLoad(type));
    ASSERT_NE(observer, nullptr) << type;
    EXPECT_EQ(observer->GetType(), type);
  }
}

// The infection radius is read in metres and so is its reset default: 5 m are 250 units.
TEST_F(EpidemicEvents, TheInfectionRadiusIsConvertedFromMetresAlsoByTheReset) {
  auto* flu = Add<EFPFluEpidemic>(kFluKeys);
  auto* swine = Add<EFPSwineFlu>(kSwineKeys);
  ASSERT_NE(flu, nullptr);
  ASSERT_NE(swine, nullptr);
  EXPECT_FLOAT_EQ(flu->GetInfectionRadius(), 250.0f);
  EXPECT_FLOAT_EQ(swine->GetInfectionRadius(), 250.0f);
  EXPECT_FLOAT_EQ(flu->GetLifeDrain(), 2.0f);
  // Without the key the reset's default stays, and the element is refused (the key is mandatory).
  const std::u16string common(fptest::kWeatherKindCommonKeys);
  // A refused element is still partly applied: the radius falls back to its default, yet the
  // chance of 7 given here is taken although the call answers false. A caller must therefore not
  // assume that a refusal left the old parameters in place.
  EXPECT_FALSE(swine->LoadParameters(Parse(u"<e>" + common + u"<InfectionChance value=\"7\"/><MapType value=\"0\"/></e>"),
                                     true));
  EXPECT_FLOAT_EQ(swine->GetInfectionRadius(), 250.0f);
  EXPECT_EQ(swine->GetInfectionChance(), 7);
  // Radius and chance are both missing here, so both come from the reset: 5 m, which is 250 units,
  // and 30.
  EXPECT_FALSE(flu->LoadParameters(Parse(u"<e>" + common + u"<LifeDrain value=\"1\"/></e>"), true));
  EXPECT_FLOAT_EQ(flu->GetInfectionRadius(), 250.0f);
  EXPECT_EQ(flu->GetInfectionChance(), 30);
}

// ---------------------------------------------------------------------------------------------
// Flu epidemic

TEST_F(EpidemicEvents, TheFluNeedsMoreCandidatesThanItInfectsAndAtLeastOneToInfect) {
  auto* flu = Add<EFPFluEpidemic>(kFluKeys);
  ASSERT_NE(flu, nullptr);
  for (int i = 0; i < 4; ++i) AddPerson(100.0f * static_cast<float>(i), 0.0f);
  // Four free civilians and four to infect: never, whatever the draws.
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    BLSeedRand15(seed);
    // The test is strictly greater: four candidates for four infections is refused. Fifty seeds
    // show that the random thinning of the list cannot turn this into a start, since it can only
    // shorten it.
    EXPECT_EQ(flu->Trigger(place, object, false), 0) << seed;
  }
  EXPECT_FALSE(flu->IsActive());
  // The flu takes its event number before it knows whether it can start, and keeps it after the
  // refusal. The last check of this test confirms that later refused triggers use the same number
  // again.
  const int32_t reserved = flu->GetEventId();
  EXPECT_GE(reserved, 0) << "the number stays reserved";
  EXPECT_TRUE(Tagged(reserved).empty());
  // Nobody to infect: no start either, however many candidates.
  for (int i = 0; i < 40; ++i) AddPerson(100.0f * static_cast<float>(i), 500.0f);
  const std::u16string common(fptest::kWeatherKindCommonKeys);
  // There are 44 free civilians by now, so the number of candidates is no longer the obstacle.
  // Zero and a negative number load without complaint and are refused only when the event is
  // triggered.
  for (const char16_t* number : {u"0", u"-2"}) {
    ASSERT_TRUE(flu->LoadParameters(Parse(u"<e>" + common + u"<NumPersonsInfectedOnStart value=\"" + number +
                                          u"\"/><InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/>"
                                          u"<LifeDrain value=\"2\"/></e>"),
                                    true));
    EXPECT_EQ(flu->Trigger(place, object, false), 0);
    EXPECT_FALSE(flu->IsActive());
  }
  EXPECT_EQ(flu->GetEventId(), reserved);
}

// Thirty civilians are split in three: ten named Bob, ten named UNNAMED and ten without a name.
// The last two groups count as unnamed, which leaves twenty who may be chosen. The persons added
// after them each break one other condition: role, injury, diver or place.
TEST_F(EpidemicEvents, TheFluInfectsFreeCiviliansOnlyAndObservesEach) {
  auto* flu = Add<EFPFluEpidemic>(
      u"<NumPersonsInfectedOnStart value=\"2\"/><InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/>"
      u"<LifeDrain value=\"3\"/>");
  ASSERT_NE(flu, nullptr);
  std::set<int32_t> named, excluded;
  for (int i = 0; i < 30; ++i) {
    EPerson* person = AddPerson(200.0f * static_cast<float>(i % 10), 200.0f * static_cast<float>(i / 10));
    if (i % 3 == 0) {
      person->SetName(BLWString(u"Bob"));
      named.insert(person->GetId());
    } else if (i % 3 == 1) {
      person->SetName(BLWString(u"UNNAMED"));
    }
  }
  for (const int32_t role : {PRT_SQUAD, PRT_DROWNING, PRT_ANIMAL}) excluded.insert(AddPerson(0, 900, role)->GetId());
  EPerson* hurt = AddPerson(0, 1000);
  hurt->mInjuryState = 1;
  excluded.insert(hurt->GetId());
  EPerson* diver = AddPerson(0, 1100);
  diver->GetRole()->mIsDiver = true;
  excluded.insert(diver->GetId());
  EPerson* outside = AddPerson(4900, 4900);
  excluded.insert(outside->GetId());
  int started = 0;
  for (uint32_t seed = 1; seed <= 30 && started < 5; ++seed) {
    BLSeedRand15(seed);
    // A seed may thin the list too far for a start, so a refused round is skipped and not counted
    // as a failure. Answers seen in these tests are 0 for a refusal, 2 for a start that also sets
    // the place, and 1 for smog and hail, which start hidden and are announced later.
    if (flu->Trigger(place, object, false) != 2) continue;
    ++started;
    const std::vector<EPerson*> infected = Tagged(flu->GetEventId());
    ASSERT_EQ(infected.size(), 2u) << seed;
    for (EPerson* person : infected) {
      EXPECT_TRUE(person->mContaminated[2]) << "biologically";
      EXPECT_EQ(named.count(person->GetId()), 0u) << "a named person is never chosen";
      EXPECT_EQ(excluded.count(person->GetId()), 0u);
      EXPECT_FLOAT_EQ(person->mContamLifeDrain, 3.0f) << "the flu's life drain";
    }
    EXPECT_TRUE(place.x == infected[0]->mPosition.x || place.x == infected[1]->mPosition.x) << "at an infected";
    EXPECT_EQ(controller->GetObservers().Size(), 2u) << "an observer for each";
    EXPECT_TRUE(controller->HasObserverOfType(EFPObserverFluEpidemic::kType));
    // Cured for the next round.
    for (EPerson* person : infected) {
      person->Decontaminate(2);
      // The tag is cleared as well as the contamination. Otherwise these two could turn up in a
      // later round's Tagged list and upset its count of exactly two.
      person->mEventType = -1;
    }
    // Observers are removed before the event is finished, and without a tick in between. The next
    // round expects exactly two observers in the whole controller, so leftovers would make it
    // fail.
    RemoveObservers(EFPObserverFluEpidemic::kType);
    flu->Finish(true, false);
  }
  EXPECT_GE(started, 3) << "the thinned list is mostly long enough";
}

TEST_F(EpidemicEvents, TheFluFailsAtATaggedDeathAndWaitsForTheContaminatedAndTheInjured) {
  auto* flu = Add<EFPFluEpidemic>(kFluKeys);
  ASSERT_NE(flu, nullptr);
  // Makes the event active and gives it a number without choosing anybody, so the end checks can
  // be tried on persons tagged by hand. The number must be read after this call.
  flu->MarkActive();
  const int32_t tag = flu->GetEventId();
  EPerson* sick = AddPerson(0, 0);
  sick->mEventType = tag;
  sick->Contaminate(2);
  EPerson* hurt = AddPerson(100, 0);
  hurt->mEventType = tag;
  hurt->mInjuryState = 1;
  flu->Update();
  EXPECT_TRUE(flu->IsActive()) << "contaminated and injured";
  // The two reasons to stay open are taken away one after the other. First the contamination goes
  // and the injury alone still holds the event; when the injury state returns to 0 as well, the
  // next Update ends it as solved.
  sick->Decontaminate(2);
  flu->Update();
  EXPECT_TRUE(flu->IsActive()) << "still injured";
  hurt->mInjuryState = 0;
  flu->Update();
  EXPECT_FALSE(flu->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*flu).success);
  // A second run: a tagged death fails it at once, though another is still contaminated.
  flu->MarkActive();
  EPerson* dead = AddPerson(200, 0);
  dead->mEventType = flu->GetEventId();
  // Injury state 3 is dead, 1 is injured and 0 is unhurt. A death is weighed before the open
  // cases, so the contaminated person tagged below does not delay the loss.
  dead->mInjuryState = 3;
  EPerson* other = AddPerson(300, 0);
  other->mEventType = flu->GetEventId();
  other->Contaminate(2);
  flu->Update();
  EXPECT_FALSE(flu->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*flu).success);
}

// The flu's observer: neighbours within the radius whose identifier modulo 100 is below the
// chance catch it; a cured person leaves the event immune.
TEST_F(EpidemicEvents, TheFluObserverSpreadsByIdentifierAndTheCuredBecomeImmune) {
  auto* flu = Add<EFPFluEpidemic>(kFluKeys);
  ASSERT_NE(flu, nullptr);
  flu->MarkActive();
  const int32_t tag = flu->GetEventId();
  EPerson* first = AddPerson(0, 0);
  first->Contaminate(2);
  first->mEventType = tag;
  std::vector<EPerson*> near, far;
  for (int i = 0; i < 6; ++i) near.push_back(AddPerson(20.0f * static_cast<float>(i + 1), 0.0f));
  // Beyond the radius of 250 from the first person, and also 280 from the farthest neighbour at
  // 120. It therefore stays well even if the spread were measured from somebody newly infected.
  far.push_back(AddPerson(400, 0));
  // The chance splits the neighbours: those of lower identifiers catch it, the others never.
  const int32_t chance = near[3]->GetId() % 100;
  controller->AddObserver(new EFPObserverFluEpidemic(first->GetId(), tag, 250.0f, chance, 2.0f));
  // Several ticks on purpose. Infection is decided by the identifier and not by a new draw, so
  // those who escaped at the first tick must still be well after the third.
  Tick(3);
  int caught = 0;
  for (EPerson* person : near) {
    EXPECT_EQ(person->mContaminated[2], person->GetId() % 100 < chance) << person->GetId();
    if (person->mContaminated[2]) {
      ++caught;
      EXPECT_EQ(person->mEventType, tag);
    }
  }
  EXPECT_EQ(caught, 3);
  for (EPerson* person : far) EXPECT_FALSE(person->IsContaminated());
  // Cured: the observer ends, the person leaves the event and cannot catch it again.
  first->Decontaminate(2);
  // The cure is noticed by the observer, not by Decontaminate itself, so one more tick is needed
  // before the tag is gone and the resistance has risen. The resistance is indexed by IR_ATOMIC
  // plus the contamination kind, here 2.
  Tick();
  EXPECT_EQ(first->mEventType, -1);
  EXPECT_GE(first->mResistance[IR_ATOMIC + 2], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Swine flu

TEST_F(EpidemicEvents, TheSwineFluChoosesNoSquadDiverDrowningOrAnimalButMayAGangster) {
  auto* swine = Add<EFPSwineFlu>(kSwineKeys);
  ASSERT_NE(swine, nullptr);
  struct Row {
    const char* what;
    int32_t role;
    bool diver;
    const char16_t* name;
    bool chosen;
  };
  const Row rows[] = {
      {"squad", PRT_SQUAD, false, u"", false},       {"drowning", PRT_DROWNING, false, u"", false},
      {"animal", PRT_ANIMAL, false, u"", false},     {"diver", PRT_CIVILIAN, true, u"", false},
      {"named", PRT_CIVILIAN, false, u"Mia", false}, {"gangster", PRT_GANGSTER, false, u"", true},
      {"unnamed", PRT_CIVILIAN, false, u"unNamed", true},
  };
  for (const Row& row : rows) {
    EPerson* person = AddPerson(100, 100, row.role);
    person->GetRole()->mIsDiver = row.diver;
    person->SetName(BLWString(row.name));
    EXPECT_EQ(swine->Trigger(place, object, false), row.chosen ? 2 : 0) << row.what;
    if (row.chosen) {
      EXPECT_TRUE(person->mContaminated[2]) << row.what << ": contaminated biologically";
      EXPECT_EQ(person->GetInjuryState(), 0) << row.what << ": not injured";
      EXPECT_EQ(person->mEventType, swine->GetEventId());
      EXPECT_FLOAT_EQ(place.x, 100.0f);
      auto* observer =
          dynamic_cast<EFPObserverSwineFlu*>(controller->GetObservers().FindByType(EFPObserverSwineFlu::kType));
      ASSERT_NE(observer, nullptr);
      EXPECT_EQ(observer->GetPersonId(), person->GetId());
      EXPECT_FLOAT_EQ(observer->GetRadius(), 250.0f) << "5 m";
      EXPECT_EQ(observer->GetChance(), 30);
      RemoveObservers(EFPObserverSwineFlu::kType);
      swine->Finish(true, false);
    }
    // Removed whether chosen or not. A chosen person left standing could be picked again and hide
    // a wrong refusal in the next row.
    scene->RemoveActor(person);
  }
}

TEST_F(EpidemicEvents, TheSwineFluDrillTextsAndItsEnd) {
  auto* swine = Add<EFPSwineFlu>(u"<InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/><MapType value=\"2\"/>");
  ASSERT_NE(swine, nullptr);
  EXPECT_EQ(swine->GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_SWINEFLU_MAP_DRILL"));
  EXPECT_EQ(swine->GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_109"));
  EPerson* first = AddPerson(0, 0);
  EPerson* second = AddPerson(50, 0);
  ASSERT_EQ(swine->Trigger(place, object, false), 2);
  // The patient is drawn at random from the two, so the test finds out by the tag which one it
  // was. Everything after this is placed relative to the patient.
  EPerson* patient = first->mEventType == swine->GetEventId() ? first : second;
  EPerson* neighbour = patient == first ? second : first;
  // A cured neighbour (its treatment raised the value to 1) and one beyond the radius stay well.
  EPerson* cured = AddPerson(patient->mPosition.x, 60);
  cured->mResistance[IR_BIOLOGICAL] = 1.0f;
  EPerson* far = AddPerson(patient->mPosition.x + 300, 0);
  Tick();
  // A condition of the test, not of the code under test: the neighbour must have an identifier
  // that the chance of 30 covers, or the infection expected below would rightly not happen.
  ASSERT_LT(neighbour->GetId() % 100, 30);
  EXPECT_TRUE(neighbour->mContaminated[2]) << "an identifier below the chance";
  EXPECT_EQ(neighbour->mEventType, swine->GetEventId());
  EXPECT_FALSE(cured->IsContaminated());
  EXPECT_FALSE(far->IsContaminated());
  auto* observer =
      dynamic_cast<EFPObserverSwineFlu*>(controller->GetObservers().FindByType(EFPObserverSwineFlu::kType));
  ASSERT_NE(observer, nullptr);
  // The list remembers who has already been tried. The cured person is within reach but resistant
  // and does not enter it, nor does the one at 300 units; further ticks do not add the neighbour
  // again.
  EXPECT_EQ(observer->GetTested().size(), 1u) << "the neighbour, tested once";
  Tick(3);
  EXPECT_EQ(observer->GetTested().size(), 1u);
  // Both are decontaminated first, so that the injury set next is the sole reason for the event to
  // stay open. Raising the injury to 3 then turns the same person into a loss.
  neighbour->Decontaminate(2);
  patient->Decontaminate(2);
  patient->mInjuryState = 1;
  swine->Update();
  EXPECT_TRUE(swine->IsActive()) << "injured";
  patient->mInjuryState = 3;
  swine->Update();
  EXPECT_FALSE(swine->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*swine).success);
}

// ---------------------------------------------------------------------------------------------
// Smog

TEST_F(EpidemicEvents, TheSmogsKeysColourAndTexts) {
  auto* smog = Add<EFPSmog>(kSmogKeys);
  ASSERT_NE(smog, nullptr);
  EXPECT_EQ(smog->GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_SMOG"));
  EXPECT_EQ(smog->GetFogColor()[0], 190);
  EXPECT_EQ(smog->GetFogColor()[1], 170);
  EXPECT_EQ(smog->GetFogColor()[2], 120);
  EXPECT_EQ(smog->GetMaxInjured(), 2);
  const std::u16string common(fptest::kWeatherKindCommonKeys);
  // One component missing: refused, and the colour keeps its value (white for a new smog).
  EFPSmog fresh;
  // The colour is taken whole or not at all: red 10 and blue 20 are present but green is missing,
  // so all four components stay at 255. Other keys of the same refused element do count, as the
  // text for MapType 2 shows.
  EXPECT_FALSE(fresh.LoadParameters(Parse(u"<e>" + common +
                                          u"<RedComponent value=\"10\"/><BlueComponent value=\"20\"/>"
                                          u"<FogIntensity value=\"0.8\"/><FogFadeInOutTime value=\"1\"/>"
                                          u"<FogDuration value=\"4\"/><MaxInjured value=\"2\"/>"
                                          u"<MaxInjuredInHouse value=\"3\"/><MapType value=\"2\"/></e>"),
                                    true));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh.GetFogColor()[i], 255) << i;
  EXPECT_EQ(fresh.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_102")) << "MapType 2";
  // Without the counts they start at 0.
  EFPSmog bare;
  // The counts are reset to 0, and a limit of 0 leaves no room for an added cougher, hence the
  // refusal below.
  EXPECT_FALSE(bare.LoadParameters(Parse(u"<e>" + common + u"</e>"), true));
  EXPECT_EQ(bare.GetMaxInjured(), 0);
  EXPECT_EQ(bare.GetMaxInjuredInHouse(), 0);
  EXPECT_FALSE(bare.CanAddCoughingPerson());
}

TEST_F(EpidemicEvents, NeitherSmogNorHailStartsWhileTheSpecialStateIsHeld) {
  auto* smog = Add<EFPSmog>(kSmogKeys);
  auto* hail = Add<EFPHail>(kHailKeys);
  ASSERT_NE(smog, nullptr);
  ASSERT_NE(hail, nullptr);
  // The state is prepared and then started by the test itself, standing in for another event that
  // has the weather. Both kinds must leave it alone and must not leave an observer behind.
  weather->PrepareSpecialState();
  weather->StartSpecialState();
  ASSERT_TRUE(weather->IsSpecialStateHeld());
  EXPECT_EQ(smog->Trigger(place, object, false), 0);
  EXPECT_EQ(hail->Trigger(place, object, false), 0);
  EXPECT_EQ(controller->GetObservers().Size(), 0u);
  EXPECT_EQ(hail->GetEventId(), -1) << "the hail takes no number when refused";
}

// The fog comes within its fade time; when it is complete the smog makes its civilians cough and
// is announced; a single-player smog adds nobody later; the weather is given back at the end.
TEST_F(EpidemicEvents, TheFogMakesCiviliansCoughOnceCompleteAndNobodyLaterAlone) {
  auto* smog = Add<EFPSmog>(kSmogKeys);
  ASSERT_NE(smog, nullptr);
  for (int i = 0; i < 6; ++i) AddPerson(100.0f * static_cast<float>(i), 0.0f);
  AddPerson(0, 300, PRT_GANGSTER);
  ASSERT_EQ(smog->Trigger(place, object, false), 1);
  EXPECT_FALSE(smog->IsActive()) << "hidden until the fog is complete";
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  const float tick = GetSceneGameSession().GetTickLength();
  ASSERT_GT(tick, 0.0f);
  // The checks keep a margin of two ticks on each side of the fade, so rounding does not matter.
  // With a tick of 0.125 s the fade is 8 ticks: after 6 the smog is still hidden, and after 10, at
  // 1.25 s, it has been announced.
  const int fadeTicks = static_cast<int>(1.0f / tick);
  Tick(fadeTicks - 2);
  EXPECT_FALSE(smog->IsActive());
  EXPECT_TRUE(smog->GetCoughingPersons().empty());
  Tick(4);
  ASSERT_TRUE(smog->IsActive());
  ASSERT_EQ(smog->GetCoughingPersons().size(), 2u);
  for (const int32_t id : smog->GetCoughingPersons()) {
    const EPerson* person = fpevents::FindPersonById(id);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetRoleType(), PRT_CIVILIAN) << "civilians only";
    EXPECT_TRUE(person->mContaminated[2]);
    EXPECT_EQ(person->mEventType, smog->GetEventId());
  }
  // One or two accidents asked of the car accident kind; this scene has no accident setups, so
  // each is recorded as none staged.
  const std::vector<int32_t>& sets = smog->GetAccidentSets();
  EXPECT_GE(sets.size(), 1u);
  EXPECT_LE(sets.size(), 2u);
  for (const int32_t id : sets) EXPECT_EQ(id, -1);
  // The rest of the full fog: nobody added in a single-player game.
  Tick(static_cast<int>(4.0f / tick));
  EXPECT_EQ(smog->GetCoughingPersons().size(), 2u);
  EXPECT_EQ(smog->GetExtraInjured(), 0);
  EXPECT_FALSE(weather->IsSpecialStateHeld()) << "given back after the full fog";
  // Two more seconds cover the last fade of 1 s, after which the fog observer removes itself. The
  // event outlives it, since its end depends on the coughing persons and not on the fog.
  Tick(static_cast<int>(2.0f / tick));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverSmog::kType));
  // A decontaminated cougher stops following a path; one still coughing keeps the smog open.
  smog->Update();
  EXPECT_TRUE(smog->IsActive());
  EPerson* cured = fpevents::FindPersonById(smog->GetCoughingPersons()[0]);
  EPerson* coughing = fpevents::FindPersonById(smog->GetCoughingPersons()[1]);
  // The path flag is set on both so that the next Update can show the difference: it is cleared
  // for the cured one only. A cured person stays in the coughing list, which is why the list can
  // still be used below.
  cured->mPathFlag = true;
  coughing->mPathFlag = true;
  cured->Decontaminate(2);
  smog->Update();
  EXPECT_FALSE(cured->mPathFlag);
  EXPECT_TRUE(coughing->mPathFlag);
  EXPECT_TRUE(smog->IsActive());
  // Both decontaminated: solved.
  for (const int32_t id : smog->GetCoughingPersons()) fpevents::FindPersonById(id)->Decontaminate(2);
  smog->Update();
  EXPECT_FALSE(smog->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*smog).success);
}

TEST_F(EpidemicEvents, AddedCoughersAreHalvedAndLimitedByTheHouseCount) {
  auto* smog = Add<EFPSmog>(kSmogKeys);
  ASSERT_NE(smog, nullptr);
  for (int i = 0; i < 6; ++i) AddPerson(100.0f * static_cast<float>(i), 0.0f);
  smog->MarkActive();
  int added = 0;
  // The bound of 10 only keeps the test from running on if the limit failed. Six civilians are
  // present, so the stop at three comes from MaxInjuredInHouse and not from a lack of persons.
  while (smog->CanAddCoughingPerson() && added < 10) {
    smog->AddCoughingPerson();
    ++added;
  }
  EXPECT_EQ(added, 3);
  EXPECT_EQ(smog->GetExtraInjured(), 3);
  for (const int32_t id : smog->GetCoughingPersons()) {
    const EPerson* person = fpevents::FindPersonById(id);
    EXPECT_FLOAT_EQ(person->mHealth, 0.5f * person->mMaxHealth);
  }
  // A tagged death fails it.
  fpevents::FindPersonById(smog->GetCoughingPersons().front())->mInjuryState = 3;
  smog->Update();
  EXPECT_FALSE(smog->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*smog).success);
}

// ---------------------------------------------------------------------------------------------
// Hail storm

TEST_F(EpidemicEvents, TheHailIsDrawnOnlyInHeavyRain) {
  auto* hail = Add<EFPHail>(kHailKeys);
  ASSERT_NE(hail, nullptr);
  weather->SetStateByName(u"clear", 0.0f);
  EXPECT_FLOAT_EQ(hail->GetAverageFrequency(), 0.0f);
  // The climate spells this state "Heavy Rain", so names are matched without regard to case. The
  // change time of 0 makes the state count at once; a frequency of 0 in clear weather keeps the
  // hail from being drawn.
  weather->SetStateByName(u"heavy rain", 0.0f);
  EXPECT_FLOAT_EQ(hail->GetAverageFrequency(), 2.0f);
}

TEST_F(EpidemicEvents, TheHailsCountsLieBelowTheMaximumAndEqualBoundsGiveTheMinimum) {
  std::set<int32_t> seen;
  // The draw covers the minimum up to but not including the maximum, so 2 and 5 give 2, 3 or 4.
  // Four hundred draws make it practically certain that each of them turns up.
  for (int i = 0; i < 400; ++i) seen.insert(EFPHail::DrawCount(2, 5));
  EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4}));
  struct Row {
    int32_t min, max, expected;
  };
  // When the maximum does not exceed the minimum there is nothing to draw, and the minimum is
  // given back, even for the reversed pair 4 and 2. The pair 0 and 1 leaves 0 as the sole result.
  for (const Row& row : {Row{1, 1, 1}, Row{3, 3, 3}, Row{4, 2, 4}, Row{0, 1, 0}})
    EXPECT_EQ(EFPHail::DrawCount(row.min, row.max), row.expected) << row.min << " " << row.max;
  // A storm of equal bounds (the class's own defaults) starts.
  EFPHail* hail = Add<EFPHail>(
      u"<MinVictims value=\"1\"/><MaxVictims value=\"1\"/><MinDamagedVehicles value=\"1\"/>"
      u"<MaxDamagedVehicles value=\"1\"/>");
  ASSERT_NE(hail, nullptr);
  EXPECT_EQ(hail->Trigger(place, object, false), 1);
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  EXPECT_EQ(hail->Trigger(place, object, false), 0) << "while its number is held";
}

// The storm breaks a parked car down (smoking, counted as destroyed), it does not make a wreck of
// it: the smoke can be put out and the car towed, which is how the storm is cleared.
TEST_F(EpidemicEvents, TheHailInjuresAndBreaksDownACarAndIsAnnouncedAtTheFirstCar) {
  auto* hail = Add<EFPHail>(
      u"<MinVictims value=\"2\"/><MaxVictims value=\"2\"/><MinDamagedVehicles value=\"1\"/>"
      u"<MaxDamagedVehicles value=\"1\"/>");
  ASSERT_NE(hail, nullptr);
  for (int i = 0; i < 4; ++i) AddPerson(100.0f * static_cast<float>(i), 0.0f);
  EVehicle* car = AddCar(1000, 1000);
  ASSERT_EQ(hail->Trigger(place, object, false), 1);
  EXPECT_FALSE(hail->IsActive());
  const float tick = GetSceneGameSession().GetTickLength();
  // Eleven seconds of ticks see the storm through: afterwards its observer is gone and the weather
  // is released. Victims and car are hit during these ticks, not by Trigger, which is why the
  // event was still hidden just before.
  Tick(static_cast<int>(11.0f / tick));
  EXPECT_TRUE(hail->IsActive());
  EXPECT_TRUE(car->IsShowingFire());
  EXPECT_FALSE(car->IsWrecked());
  EXPECT_EQ(car->mEventType, hail->GetEventId());
  // A smoking car counts as destroyed but not as a wreck. Putting the smoke out therefore lowers
  // this count to 0 again, as the end of the test shows.
  EXPECT_EQ(controller->CountDestroyedVehicles(hail->GetEventId()), 1);
  EXPECT_EQ(controller->CountWrecks(hail->GetEventId()), 0);
  EXPECT_EQ(controller->CountInjuredPersons(hail->GetEventId()), 2);
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  // Water cools the smoking car until it goes out.
  for (int i = 0; i < 100000 && car->IsShowingFire(); ++i) car->Damage(-1.0f);
  EXPECT_FALSE(car->IsShowingFire()) << "the broken-down car's smoke is put out";
  EXPECT_EQ(controller->CountDestroyedVehicles(hail->GetEventId()), 0);
}

TEST_F(EpidemicEvents, AHailDeathWithAWreckLosesAtTheNextTickAndWithoutWaitsForTheCountdown) {
  auto* hail = Add<EFPHail>(kHailKeys);
  ASSERT_NE(hail, nullptr);
  hail->MarkActive();
  const int32_t tag = hail->GetEventId();
  EPerson* dead = AddPerson(0, 0);
  dead->mEventType = tag;
  dead->mInjuryState = 3;
  // The first Update that sees the body sets the countdown to its full length, and the next one
  // still leaves the event open. With a tagged wreck beside the body the loss comes at once,
  // whatever time is left.
  hail->Update();
  EXPECT_FLOAT_EQ(hail->GetCountdown(), fpevents::DeadBodyCountdown());
  hail->Update();
  EXPECT_TRUE(hail->IsActive()) << "no wreck: the countdown runs";
  EVehicle* wreck = AddCar(500, 0);
  wreck->SetWrecked(true);
  wreck->mEventType = tag;
  hail->Update();
  EXPECT_FALSE(hail->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*hail).success);
  // Everybody taken away and the wreck towed: solved.
  hail->MarkActive();
  // The first run left a countdown behind. Setting it back to -1 lets the second run start without
  // one, so that the wreck alone decides it.
  hail->SetCountdown(-1.0f);
  EVehicle* second = AddCar(600, 0);
  second->SetWrecked(true);
  second->mEventType = hail->GetEventId();
  hail->Update();
  EXPECT_TRUE(hail->IsActive());
  scene->RemoveActor(second);
  hail->Update();
  EXPECT_FALSE(hail->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*hail).success);
}

// ---------------------------------------------------------------------------------------------
// Records

// Each kind's own fields come back from its record; a record cut short is refused and leaves the
// object as it was.
TEST_F(EpidemicEvents, TheKindsRecordsComeBackAndAShortOneChangesNothing) {
  for (int i = 0; i < 6; ++i) AddPerson(100.0f * static_cast<float>(i), 0.0f);
  auto* smog = Add<EFPSmog>(kSmogKeys);
  ASSERT_NE(smog, nullptr);
  smog->MarkActive();
  // Two coughers are added so that the record has a list and an extra count that differ from a new
  // smog's. The persons made at the start of the test are needed for this.
  smog->AddCoughingPerson();
  smog->AddCoughingPerson();
  const std::string smogFile = File("smog.rec");
  ASSERT_TRUE(Save(*smog, smogFile));
  EFPSmog smogCopy;
  ASSERT_TRUE(Load(smogCopy, smogFile));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(smogCopy.GetFogColor()[i], smog->GetFogColor()[i]) << i;
  EXPECT_FLOAT_EQ(smogCopy.GetFogIntensity(), 0.8f);
  EXPECT_FLOAT_EQ(smogCopy.GetFogFadeInOutTime(), 1.0f);
  EXPECT_FLOAT_EQ(smogCopy.GetFogDuration(), 4.0f);
  EXPECT_EQ(smogCopy.GetMaxInjured(), 2);
  EXPECT_EQ(smogCopy.GetMaxInjuredInHouse(), 3);
  EXPECT_EQ(smogCopy.GetExtraInjured(), 2);
  EXPECT_EQ(smogCopy.GetCoughingPersons(), smog->GetCoughingPersons());
  EXPECT_EQ(smogCopy.GetMapType(), 0);
  // Two bytes short is enough for a refusal. The values checked next are those of a new smog
  // although the colour and counts were written to the file, so what has been read is kept aside
  // until the whole record is there.
  Truncate(smogFile, 2);
  EFPSmog shortSmog;
  EXPECT_FALSE(Load(shortSmog, smogFile));
  EXPECT_EQ(shortSmog.GetFogColor()[0], 255);
  EXPECT_EQ(shortSmog.GetMaxInjured(), 0);
  EXPECT_TRUE(shortSmog.GetCoughingPersons().empty());

  // The values differ from the defaults on purpose: a chance of 40 against 30 shows whether a load
  // took effect. The radius of 2 m comes back as 100 units.
  auto* flu = Add<EFPFluEpidemic>(
      u"<NumPersonsInfectedOnStart value=\"3\"/><InfectionRadius value=\"2\"/><InfectionChance value=\"40\"/>"
      u"<LifeDrain value=\"1.5\"/>");
  ASSERT_NE(flu, nullptr);
  const std::string fluFile = File("flu.rec");
  ASSERT_TRUE(Save(*flu, fluFile));
  EFPFluEpidemic fluCopy;
  ASSERT_TRUE(Load(fluCopy, fluFile));
  EXPECT_EQ(fluCopy.GetNumPersonsInfectedOnStart(), 3);
  EXPECT_FLOAT_EQ(fluCopy.GetInfectionRadius(), 100.0f);
  EXPECT_EQ(fluCopy.GetInfectionChance(), 40);
  EXPECT_FLOAT_EQ(fluCopy.GetLifeDrain(), 1.5f);
  Truncate(fluFile, 1);
  EFPFluEpidemic shortFlu;
  EXPECT_FALSE(Load(shortFlu, fluFile));
  EXPECT_EQ(shortFlu.GetInfectionChance(), 30);

  auto* hail = Add<EFPHail>(
      u"<MinVictims value=\"2\"/><MaxVictims value=\"6\"/><MinDamagedVehicles value=\"1\"/>"
      u"<MaxDamagedVehicles value=\"4\"/>");
  ASSERT_NE(hail, nullptr);
  const std::string hailFile = File("hail.rec");
  ASSERT_TRUE(Save(*hail, hailFile));
  EFPHail hailCopy;
  ASSERT_TRUE(Load(hailCopy, hailFile));
  EXPECT_EQ(hailCopy.GetMinVictims(), 2);
  EXPECT_EQ(hailCopy.GetMaxVictims(), 6);

  // The cadavers' groups come back whole, in their order.
  for (const char16_t* name : {u"cadaver04", u"cadaver04", u"cadaver09"}) AddPerson(3000, 3000)->SetName(BLWString(name));
  auto* cadavers = Add<EFPAnimalCadaver>(u"<ContamRange value=\"3\"/><MapType value=\"2\"/>");
  ASSERT_NE(cadavers, nullptr);
  const std::string cadaverFile = File("cadaver.rec");
  ASSERT_TRUE(Save(*cadavers, cadaverFile));
  EFPAnimalCadaver cadaverCopy;
  ASSERT_TRUE(Load(cadaverCopy, cadaverFile));
  EXPECT_EQ(cadaverCopy.GetGroups(), cadavers->GetGroups());
  EXPECT_EQ(cadaverCopy.GetGroups().size(), 2u);
  EXPECT_FLOAT_EQ(cadaverCopy.GetContamRange(), 150.0f);
  EXPECT_EQ(cadaverCopy.GetMapType(), 2);
}

// The observers' records: the hail's storm timing and counts, the swine flu's tested list.
TEST_F(EpidemicEvents, TheObserversRecordsComeBack) {
  auto* hail = Add<EFPHail>(kHailKeys);
  ASSERT_NE(hail, nullptr);
  hail->MarkActive();
  // This storm lives on the stack and is not given to the controller, so no tick changes it
  // between saving and loading. Its end and next car times are compared with the original object,
  // not with fixed numbers.
  EFPObserverHail storm(3, 2, eng::Vec3{10.0f, 20.0f, 0.0f}, hail->GetEventId());
  const std::string stormFile = File("storm.rec");
  ASSERT_TRUE(Save(storm, stormFile));
  EFPObserverHail stormCopy;
  ASSERT_TRUE(Load(stormCopy, stormFile));
  EXPECT_EQ(stormCopy.GetPersonsLeft(), 3);
  EXPECT_EQ(stormCopy.GetCarsLeft(), 2);
  EXPECT_FLOAT_EQ(stormCopy.GetEndTime(), storm.GetEndTime());
  EXPECT_FLOAT_EQ(stormCopy.GetNextCarTime(), storm.GetNextCarTime());
  // The storm is not ticked to its end here, so the special weather is ended by hand before the
  // second half of the test.
  fpepidemic::EndSpecialWeather();

  ASSERT_NE(Add<EFPSwineFlu>(kSwineKeys), nullptr);
  EPerson* patient = AddPerson(0, 0);
  patient->Contaminate(2);
  AddPerson(50, 0);
  AddPerson(80, 0);
  // With a chance of 0 no identifier modulo 100 lies below it, so the neighbours are tried and
  // listed without being infected. The 7 is just an event number that has to come back from the
  // record.
  auto* flu = new EFPObserverSwineFlu(patient->GetId(), 7, 250.0f, 0);
  controller->AddObserver(flu);
  Tick();
  ASSERT_EQ(flu->GetTested().size(), 2u) << "both neighbours tested, none infected with chance 0";
  const std::string fluFile = File("swine.rec");
  ASSERT_TRUE(Save(*flu, fluFile));
  EFPObserverSwineFlu fluCopy;
  ASSERT_TRUE(Load(fluCopy, fluFile));
  EXPECT_EQ(fluCopy.GetTested(), flu->GetTested());
  EXPECT_EQ(fluCopy.GetPersonId(), patient->GetId());
  EXPECT_EQ(fluCopy.GetEventId(), 7);
  EXPECT_FLOAT_EQ(fluCopy.GetRadius(), 250.0f);
}

// ---------------------------------------------------------------------------------------------
// Radioactive cloud

class EpidemicCloud : public EpidemicEvents {
 protected:
  // The cloud needs a prototype and a path, and both must exist before a test adds the kind. The
  // path starts at x = -3000 and has its second point at -1500, 100, so the start of the drift and
  // the announced place can be told apart.
  void SetUp() override {
    EpidemicEvents::SetUp();
    PrototypeManager* prototypes = PrototypeManager::Create();
    ASSERT_NE(prototypes->CreatePrototype(0, BLWString(u"Particles"), BLWString(EFPRadioactiveCloud::kCloudPrototype)),
              nullptr);
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : {eng::Vec3{-3000, 0, 0}, eng::Vec3{-1500, 100, 0}, eng::Vec3{0, 0, 0}})
      line.AddPoint(p, false);
    path->SetPoints(line);
    path->SetName(BLWString(u"Radioactive1"));
    scene->AddActor(path, false);
    // A second path with the same points, so that nothing but its name can keep it out of the
    // kind's list. The other one begins with a capital letter and is still found, so the word is
    // matched without regard to case.
    auto* other = new EPath();
    other->SetPoints(line);
    other->SetName(BLWString(u"traffic1"));
    scene->AddActor(other, false);
  }
};

TEST_F(EpidemicCloud, TheCloudContaminatesByMapTypeAndIsAnnouncedAtTheSecondPoint) {
  struct Row {
    const char16_t* mapType;
    int32_t kind;
    const char16_t* text;
  };
  // MapType 2 contaminates with kind 2 and uses the drill text; MapType 0 contaminates with kind
  // 0. The radius of 8 m becomes 400 units in both cases.
  const Row rows[] = {{u"2", 2, u"ID_FREEPLAY_EVENT_RADIOACTIVE_CLOUD_MAP_DRILL"},
                      {u"0", 0, u"ID_FREEPLAYOSTREL_EVENT_RADIOACTIVE_CLOUD"}};
  for (const Row& row : rows) {
    auto* cloudEvent = Add<EFPRadioactiveCloud>(u"<ContaminationRadius value=\"8\"/><MapType value=\"" +
                                                std::u16string(row.mapType) + u"\"/>");
    ASSERT_NE(cloudEvent, nullptr);
    EXPECT_EQ(cloudEvent->GetTextId(), BLWString(row.text));
    ASSERT_EQ(cloudEvent->GetPaths().size(), 1u) << "only the \"radioactive\" paths";
    ASSERT_EQ(cloudEvent->Trigger(place, object, false), 2);
    EXPECT_FLOAT_EQ(place.x, -1500.0f) << "the second point";
    EXPECT_FLOAT_EQ(place.y, 100.0f);
    auto* cloud = dynamic_cast<EGenericObject*>(object);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetId(), cloudEvent->GetCloudId());
    EXPECT_TRUE(cloud->mContaminating);
    EXPECT_EQ(cloud->mContaminationKind, row.kind);
    EXPECT_FLOAT_EQ(cloud->mContaminationRadius, 400.0f);
    EXPECT_EQ(cloud->mTerrainClass, EFPRadioactiveCloud::kCloudTerrainClass);
    EXPECT_FLOAT_EQ(cloud->mPosition.x, -3000.0f) << "drifting from the start";
    EXPECT_EQ(cloud->mEventType, cloudEvent->GetEventId());
    EXPECT_TRUE(controller->HasObserverOfType(EFPObserverRadioactiveCloud::kType));
    EXPECT_EQ(cloudEvent->Trigger(place, object, false), 0) << "one cloud at a time";
    // The cloud gone and nobody tagged left: solved, the observer removed.
    cloudEvent->Update();
    EXPECT_TRUE(cloudEvent->IsActive());
    // While the cloud exists the event stays open even with nobody tagged. Once it is gone, the
    // next Update solves the event, removes the observer and clears the path number, which lets
    // the following row begin afresh.
    scene->RemoveActor(cloud);
    cloudEvent->Update();
    EXPECT_FALSE(cloudEvent->IsActive());
    EXPECT_TRUE(controller->GetLastEnd(*cloudEvent).success);
    EXPECT_FALSE(controller->HasObserverOfType(EFPObserverRadioactiveCloud::kType));
    EXPECT_EQ(cloudEvent->GetPathId(), -1);
  }
}

TEST_F(EpidemicCloud, TaggedDeadLeftAtTheEndOfTheCountdownLoseAndAreRemoved) {
  auto* cloudEvent = Add<EFPRadioactiveCloud>(u"<ContaminationRadius value=\"8\"/><MapType value=\"0\"/>");
  ASSERT_NE(cloudEvent, nullptr);
  ASSERT_EQ(cloudEvent->Trigger(place, object, false), 2);
  EPerson* dead = AddPerson(0, 0);
  dead->mEventType = cloudEvent->GetEventId();
  dead->mInjuryState = 3;
  const int32_t deadId = dead->GetId();
  cloudEvent->Update();
  EXPECT_FLOAT_EQ(cloudEvent->GetCountdown(), fpevents::DeadBodyCountdown());
  // The countdown is set by hand to avoid waiting. Half a second left keeps the event open, and
  // exactly 0 together with a tagged body loses it.
  cloudEvent->SetCountdown(0.5f);
  cloudEvent->Update();
  EXPECT_TRUE(cloudEvent->IsActive()) << "only at exactly 0";
  cloudEvent->SetCountdown(0.0f);
  cloudEvent->Update();
  EXPECT_FALSE(cloudEvent->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*cloudEvent).success);
  const EPerson* body = fpevents::FindPersonById(deadId);
  ASSERT_NE(body, nullptr);
  // The body is not removed within Update: it is given an action that deletes it later. That is
  // why it can still be found by its identifier here.
  ASSERT_NE(body->GetCurrentAction(), nullptr) << "taken off the map";
  EXPECT_STREQ(body->GetCurrentAction()->GetName(), "EActionDeleteOwner");
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverRadioactiveCloud::kType));
}

TEST_F(EpidemicEvents, NoCloudWithoutPathsOrPrototype) {
  auto* cloudEvent = Add<EFPRadioactiveCloud>(u"<ContaminationRadius value=\"8\"/><MapType value=\"0\"/>");
  ASSERT_NE(cloudEvent, nullptr);
  EXPECT_EQ(cloudEvent->Trigger(place, object, false), 0) << "no paths";
  auto* path = new EPath();
  Polygon line;
  line.AddPoint(eng::Vec3{0, 0, 0}, false);
  line.AddPoint(eng::Vec3{100, 0, 0}, false);
  path->SetPoints(line);
  path->SetName(BLWString(u"radioactive2"));
  scene->AddActor(path, false);
  // The path was added after the kind had gathered its list, so Init has to run again to find it.
  // The missing path is then out of the way and the empty prototype manager is the reason for the
  // second refusal.
  cloudEvent->Init();
  ASSERT_EQ(cloudEvent->GetPaths().size(), 1u);
  PrototypeManager::Create();
  EXPECT_EQ(cloudEvent->Trigger(place, object, false), 0) << "no prototype";
  EXPECT_EQ(cloudEvent->GetPathId(), -1);
  EXPECT_FALSE(cloudEvent->IsActive());
}

// ---------------------------------------------------------------------------------------------
// Animal cadavers

class EpidemicCadavers : public EpidemicEvents {
 protected:
  static constexpr const char16_t* kDeer = u"mod:Prototypes/Persons/Animals/deer01.zqp";
  void SetUp() override {
    EpidemicEvents::SetUp();
    PrototypeManager* prototypes = PrototypeManager::Create();
    deer = prototypes->CreatePrototype(Prototype::PT_PERSON, BLWString(u"Animals"), BLWString(kDeer));
    ASSERT_NE(deer, nullptr);
    // Gives the scene a screen, which the cadavers' view test needs to tell whether a template can
    // be seen. The application is a member of the fixture and so lives as long as the test body.
    SetSceneApplication(&application);
  }
  // Builds an animal from the deer prototype under a name that decides its group. It is an
  // ordinary visible actor until the kind is added, which then hides it and keeps it as a pattern
  // for laying out copies.
  EPerson* Template(const char16_t* name, float x, float y) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(deer), false));
    person->SetRole(PRT_ANIMAL, true);
    person->SetName(BLWString(name));
    Place(*person, x, y);
    return person;
  }
  // Keeps the animals among the event's persons, since civilians harmed by the cadavers carry the
  // same tag. Templates do not appear here: they are not tagged with the event's number.
  std::vector<EPerson*> Cadavers(int32_t tag) {
    std::vector<EPerson*> found = Tagged(tag);
    std::erase_if(found, [](const EPerson* p) { return p->GetRoleType() != PRT_ANIMAL; });
    return found;
  }

  Prototype* deer = nullptr;
  fptest::PixelScreen application;
};

TEST_F(EpidemicCadavers, TemplatesGroupByTheirTwoCharactersAfterThePrefix) {
  struct Row {
    const char16_t* name;
    int32_t group;
  };
  // The two characters after the prefix are read as tens and units, and one that is missing or no
  // digit counts as 0. So "cadaverx3" gives 3, "cadaver7" gives 70 and the bare prefix gives 0.
  // Anything after them is ignored, and a name without the whole prefix gives -1.
  for (const Row& row : {Row{u"cadaver01", 1}, Row{u"CADAVER12b", 12}, Row{u"cadaverx3", 3}, Row{u"cadaver7", 70},
                         Row{u"cadaver", 0}, Row{u"deer01", -1}, Row{u"cadave", -1}})
    EXPECT_EQ(EFPAnimalCadaver::GroupOfName(BLWString(row.name)), row.group) << BLWString(row.name).ToNarrow().GetText();
  EPerson* a = Template(u"cadaver01", 3000, 3000);
  EPerson* b = Template(u"Cadaver01", 3100, 3000);
  EPerson* c = Template(u"cadaver02", -3000, -3000);
  EPerson* walker = AddPerson(0, 0);
  auto* cadavers = Add<EFPAnimalCadaver>(u"<ContamRange value=\"5\"/><MapType value=\"2\"/>");
  ASSERT_NE(cadavers, nullptr);
  EXPECT_EQ(cadavers->GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_101"));
  EXPECT_FLOAT_EQ(cadavers->GetContamRange(), 250.0f);
  // A group lists its templates by identifier in the order in which they were added. "Cadaver01"
  // joins group 1 in spite of its capital letter.
  const std::map<int32_t, std::vector<int32_t>> expected{{1, {a->GetId(), b->GetId()}}, {2, {c->GetId()}}};
  EXPECT_EQ(cadavers->GetGroups(), expected);
  for (EPerson* t : {a, b, c}) {
    EXPECT_TRUE(t->IsHidden());
    EXPECT_TRUE(EGenericObject::IsObjectHidden(*t));
  }
  EXPECT_FALSE(walker->IsHidden());
}

TEST_F(EpidemicCadavers, AGroupIsLaidOutTogetherOnlyWhileItsFirstTemplateIsOutOfView) {
  // Group 1's first template is on the screen (its second is not); group 2's is beyond the
  // widened screen.
  EPerson* a = Template(u"cadaver01", 500, 250);
  // Far off the screen, yet it does not help its group: the view test looks at the first template
  // only, so group 1 stays barred as long as that one is visible.
  Template(u"cadaver01", 3000, 3000);
  EPerson* c = Template(u"cadaver02", 1300, 250);
  EPerson* d = Template(u"cadaver02", 1400, 300);
  auto* cadavers = Add<EFPAnimalCadaver>(u"<ContamRange value=\"5\"/><MapType value=\"0\"/>");
  ASSERT_NE(cadavers, nullptr);
  EXPECT_TRUE(EFPAnimalCadaver::IsCadaverInView(a->GetId()));
  EXPECT_FALSE(EFPAnimalCadaver::IsCadaverInView(c->GetId()));
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    BLSeedRand15(seed);
    ASSERT_EQ(cadavers->Trigger(place, object, false), 2) << seed;
    EXPECT_EQ(cadavers->GetGroup(), 2) << "never the group in view";
    const std::vector<EPerson*> laid = Cadavers(cadavers->GetEventId());
    ASSERT_EQ(laid.size(), 2u);
    // A hidden template's real place is kept in mHiddenPosition, so the copies are compared with
    // that and not with mPosition. They come in the order of their templates, and the event's
    // place is that of the first.
    EXPECT_FLOAT_EQ(laid[0]->mPosition.x, c->mHiddenPosition.x);
    EXPECT_FLOAT_EQ(laid[1]->mPosition.x, d->mHiddenPosition.x);
    EXPECT_FLOAT_EQ(place.x, 1300.0f);
    for (EPerson* cadaver : laid) {
      EXPECT_TRUE(cadaver->mContaminated[1]);
      EXPECT_TRUE(cadaver->mContaminating);
      EXPECT_EQ(cadaver->mContaminationKind, 1);
      EXPECT_FLOAT_EQ(cadaver->mContaminationRadius, 250.0f);
      EXPECT_TRUE(cadaver->HasFlag(OF_PULLABLE));
      EXPECT_FALSE(cadaver->IsHidden());
      // Cadavers, observer and event are cleared in turn after each seed. The templates stay in
      // the scene, so the group can be laid out again in the next round.
      scene->RemoveActor(cadaver);
    }
    controller->RemoveObserverOfType(EFPObserverAnimalCadaver::kType);
    cadavers->Finish(true, false);
  }
  // Both first templates in view: nothing laid out.
  c->mHiddenPosition = eng::Vec4{600.0f, 250.0f, 0.0f, 1.0f};
  EXPECT_EQ(cadavers->Trigger(place, object, false), 0);
  EXPECT_TRUE(Cadavers(cadavers->GetEventId()).empty());
}

// Dead animals fade away in freeplay; the event's cadavers are dead at once and keep lying, so
// that they can be carried off (a faded one stays hidden and contaminated for good).
TEST_F(EpidemicCadavers, TheCadaversAreDeadAtOnceAndDoNotFadeAway) {
  Template(u"cadaver04", 3000, 3000);
  Template(u"cadaver04", 3100, 3000);
  auto* cadavers = Add<EFPAnimalCadaver>(u"<ContamRange value=\"5\"/><MapType value=\"0\"/>");
  ASSERT_NE(cadavers, nullptr);
  ASSERT_EQ(cadavers->Trigger(place, object, false), 2);
  const std::vector<EPerson*> laid = Cadavers(cadavers->GetEventId());
  ASSERT_EQ(laid.size(), 2u);
  for (EPerson* cadaver : laid) {
    EXPECT_EQ(cadaver->GetInjuryState(), 3);
    // Its next dying steps change nothing and queue nothing.
    cadaver->UpdateDying();
    EXPECT_EQ(cadaver->GetCurrentAction(), nullptr);
    EXPECT_FALSE(cadaver->IsHidden());
    EXPECT_TRUE(cadaver->IsContaminated());
  }
}

TEST_F(EpidemicCadavers, DecontaminatedCadaversSolveWhereTheyLieAndADeadCivilianLoses) {
  Template(u"cadaver03", 3000, 3000);
  Template(u"cadaver03", 3100, 3000);
  auto* cadavers = Add<EFPAnimalCadaver>(u"<ContamRange value=\"5\"/><MapType value=\"0\"/>");
  ASSERT_NE(cadavers, nullptr);
  ASSERT_EQ(cadavers->Trigger(place, object, false), 2);
  ASSERT_TRUE(controller->HasObserverOfType(EFPObserverAnimalCadaver::kType));
  const int32_t tag = cadavers->GetEventId();
  ASSERT_EQ(Cadavers(tag).size(), 2u);
  // A contaminated civilian of the event is held where it stands.
  EPerson* walker = AddPerson(3050, 2900);
  walker->Contaminate(1);
  walker->mEventType = tag;
  Tick();
  EXPECT_EQ(walker->GetCurrentAction(), nullptr);
  // With the civilian cured, the two cadavers alone keep the event open. They are dead and tagged,
  // but as animals they do not count as a death that loses it.
  walker->Decontaminate(1);
  cadavers->Update();
  EXPECT_TRUE(cadavers->IsActive()) << "the dead animals do not lose it; they are still contaminated";
  for (EPerson* cadaver : Cadavers(tag)) cadaver->Decontaminate(1);
  cadavers->Update();
  EXPECT_FALSE(cadavers->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*cadavers).success);
  EXPECT_EQ(Cadavers(tag).size(), 2u) << "still lying";
  // Ending the event leaves this observer in place; it notices the end at its own next tick and
  // goes then. The cloud's observer, by contrast, is removed by the event's Update.
  Tick();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverAnimalCadaver::kType)) << "ends with its event";

  // A second group: a tagged civilian dies while the cadavers are contaminated: lost.
  for (EPerson* cadaver : Cadavers(tag)) scene->RemoveActor(cadaver);
  scene->RemoveActor(walker);
  ASSERT_EQ(cadavers->Trigger(place, object, false), 2);
  EPerson* victim = AddPerson(3050, 2900);
  victim->mEventType = cadavers->GetEventId();
  // The new cadavers are still contaminated at this point, so without the death the event would
  // stay open. A dead civilian ends it as lost at the next Update, with no countdown to wait for.
  victim->mInjuryState = 3;
  cadavers->Update();
  EXPECT_FALSE(cadavers->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*cadavers).success);
}

}  // namespace
