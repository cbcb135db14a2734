// The kinds set loose along prepared paths on scenes built in code under the freeplay controller:
// the jailbreak's count draw, distinct templates, armed prisoners, timer, ends and escape
// observer; the killer bees' path slots, swarm, sound and ends; the multiplayer swarms' distinct
// paths, all-or-nothing start and repeated runs; the swarm observer's choice of victims and its
// path end; the records.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/commands/command.h"
#include "game/actions/action.h"
#include "game/actions/animal_actions.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/swarm_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// The lookup answers one file name alone, and clearing offered turns that answer into null as
// well. A test can thus make the creation of a swarm fail while its paths and parameters stay
// good.
class SwarmPrototypes final : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    return fileName == BLString(fpswarm::kSwarmPrototype).ToWide() && offered ? &swarm : nullptr;
  }
  Prototype swarm{Prototype::PT_OBJECT, "Bee swarm"};
  bool offered = true;
};

// The attached sounds' registry: every handle plays until stopped; stops are written down.
class SwarmSounds final : public ObjectSounds {
 public:
  bool IsPlaying(uint32_t handle) const override { return stopped.count(handle) == 0; }
  void SetPosition(uint32_t handle, const eng::Vec3& position) override {
    (void)handle;
    (void)position;
  }
  void Stop(uint32_t handle) override { stopped.insert(handle); }
  void PlayOnce(const char* url, const eng::Vec3& position) override {
    (void)url;
    (void)position;
  }
  // Handles are added and never taken out, so a test may ask at any later point whether a certain
  // handle was stopped.
  std::set<uint32_t> stopped;
};

// The firefighters' command that makes a squad member a hazmat firefighter to the swarm.
class SwarmCommand final : public ECommand {
 public:
  explicit SwarmCommand(const char* name) : ECommand(name) {}
};

// Tests that loop over cases call TearDown and SetUp by hand, to give each case a fresh scene and
// controller state. The two fakes below are fixture members and are not rebuilt by that, so a case
// that changes prototypes.offered has to set it every time round.
class SwarmScene : public fptest::CrimeScene {
 protected:
  // The base goes first because the later lines use its controller. The prototype lookup and the
  // sounds are installed before the events are created, so no event runs without them.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    SetPrototypeLookup(&prototypes);
    SetObjectSounds(&sounds);
    controller->CreateEvents();
    fpswarm::RegisterSwarmObservers();
    // The command is made only when the registry has none of this name. As a function-local static
    // it is built at most once, however often SetUp runs, and it outlives each scene.
    if (ECommandRegistry::Find("Extinguish") == nullptr) static SwarmCommand extinguish("Extinguish");
    // A fixed seed gives the tests that never seed for themselves the same draws whenever they run
    // alone or together.
    BLSeedRand15(7);
  }
  // The base takes the scene down while the sounds and the lookup are still installed. The global
  // pointers are cleared after it, since they point at members of this fixture and would dangle
  // once it is destroyed.
  void TearDown() override {
    fptest::CrimeScene::TearDown();
    SetObjectSounds(nullptr);
    SetPrototypeLookup(nullptr);
  }
  // Fetches the controller's own event by its reference number, loads it from a small text with
  // the given keys appended to three common ones, and initialises it. Place templates and paths
  // before calling this: a path added later is picked up only by another call, as
  // KillerBeesFlyOnlyPathsOneToFour shows.
  template <class Kind>
  Kind& Prepared(int32_t ref, const std::string& keys) {
    auto* kind = dynamic_cast<Kind*>(controller->GetEventRef(ref));
    EXPECT_NE(kind, nullptr);
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    // The text is widened one char at a time, which is right for plain ASCII keys and would garble
    // anything else.
    EXPECT_TRUE(kind->LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind->Init();
    return *kind;
  }
  // The default limit of 600 is far beyond the few updates most tests make, so the timer cannot
  // end an event there. The drone radius is scaled by 50 on loading: the 5 given here is read back
  // as 250 in the record test.
  EFPJailbreak& Jailbreak(int32_t min, int32_t max, int32_t armed, float timeToFail = 600.0f, int32_t mapType = 1) {
    return Prepared<EFPJailbreak>(
        fpevents::kRefJailbreak,
        "<MinCountPrisoner value=\"" + std::to_string(min) + "\"/><MaxCountPrisoner value=\"" + std::to_string(max) +
            "\"/><droneRadiusMeter value=\"5\"/><maxCountArmedPrisoner value=\"" + std::to_string(armed) +
            "\"/><timeToFail value=\"" + std::to_string(timeToFail) + "\"/><MapType value=\"" +
            std::to_string(mapType) + "\"/>");
  }
  // The radius of 4 becomes 200 in scene units, which is the figure the victim distances of 100,
  // 150 and 200 are chosen against.
  EFPKillerBees& Bees() { return Prepared<EFPKillerBees>(fpevents::kRefKillerBees, "<AttackRadius value=\"4\"/>"); }
  EMPKillerBees& MpBees(int32_t swarms) {
    return Prepared<EMPKillerBees>(fpevents::kRefKillerBeesMP,
                                "<AttackRadius value=\"4\"/><NumOfSwarms value=\"" + std::to_string(swarms) + "\"/>");
  }
  // A hidden "prisoner" template of the gangster prototype at (x, y).
  EPerson* Template(float x, float y) {
    // The template is a civilian by role, while a released prisoner is expected to be a
    // PRT_GANGSTER, so the release has to set the role and cannot just carry over the template's.
    EPerson* person = Person(PRT_CIVILIAN, &gangsterModel, x, y);
    person->SetName(BLWString(fpswarm::kPrisonerName));
    return person;
  }
  // Four templates stand at x = 1000, 1100, 1200 and 1300, all at y = 2000. The differing x
  // matters: the release test tells the templates apart by that coordinate alone.
  void Templates(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Template(1000.0f + 100.0f * static_cast<float>(i), 2000.0f);
  }
  // A person standing in the scene grid, found by a search around it.
  EPerson* Walker(int32_t role, float x, float y) {
    EPerson* person = Person(role, &civilianModel, x, y);
    // The person leaves the grid before the box changes and returns after it, so that the grid
    // files him under the new box and a search around (x, y) finds him.
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  // The number becomes part of the name, which is how the events find their paths. Each path runs
  // straight from x = -3000 to x = 3000, so a new swarm stands at x = -3000.
  EPath* BeePath(int32_t number, float y) {
    return Path(("killerbeepath" + std::to_string(number)).c_str(), -3000.0f, y, 3000.0f, y);
  }
  // Hands back the trigger's result, which the tests read as 2 for a started event and 0 for one
  // that could not start. The place and the object are needed for the call and then dropped.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // The count doubles as the index of the next observer asked for. With two watching, indices 0
  // and 1 are found, index 2 gives null, and 2 is returned.
  int32_t Observers(int32_t type) {
    int32_t count = 0;
    while (controller->GetObservers().FindWatchingByType(type, count) != nullptr) ++count;
    return count;
  }
  // Walks the same way as Observers but keeps the pointers. They belong to the controller, so they
  // must not be used after its observers are cleared or updated away.
  std::vector<EFPObserverKillerBees*> SwarmObservers() {
    std::vector<EFPObserverKillerBees*> found;
    for (int32_t n = 0;; ++n) {
      auto* swarm = dynamic_cast<EFPObserverKillerBees*>(
          controller->GetObservers().FindWatchingByType(fpswarm::kSwarmObserverType, n));
      if (swarm == nullptr) break;
      found.push_back(swarm);
    }
    return found;
  }
  // Counts by walking the list. Taken before and after a failed start, the two numbers show
  // whether a swarm was left in the scene.
  int32_t SceneObjects() {
    int32_t count = 0;
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) ++count;
    return count;
  }
  // Saves the record and returns the file's raw content. Comparing the bytes of a record with
  // those of its loaded copy also covers stored fields that no getter exposes. The file stays
  // behind under its name for Load.
  std::string Bytes(ESerializable& record, const char* name) {
    const std::string file = File(name);
    {
      // The archive is closed and destroyed within this block, so everything is on disk before the
      // file is read back.
      BLArchive out;
      out.SetVersion(310);
      EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      EXPECT_TRUE(record.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads a file that Bytes wrote, with the same version number set on the archive. False means
  // either that the file could not be opened or that the record refused its content.
  bool Load(ESerializable& record, const char* name) {
    BLArchive in;
    in.SetVersion(310);
    if (!in.OpenRead(File(name).c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return record.SerializeFrom(in);
  }
  // A person without a role gives -1 instead of a null access.
  static int32_t Behaviour(const EPerson& person) {
    return person.GetRole() != nullptr ? person.GetRole()->GetBehaviour() : -1;
  }

  SwarmPrototypes prototypes;
  SwarmSounds sounds;
};

// ---------------------------------------------------------------------------------------------
// Jailbreak

TEST_F(SwarmScene, JailbreakReleasesTwoToFourDistinctHiddenPrisonersAtTheTemplates) {
  Templates(4);
  std::set<int32_t> counts;
  // Forty seeds give the draw room to reach each of 2, 3 and 4. The set comparison after the loop
  // fails both for a count that never came and for one outside the range.
  for (int32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    EFPJailbreak& kind = Jailbreak(2, 4, 0);
    ASSERT_EQ(kind.GetPrisoners().size(), 4u);
    for (int32_t id : kind.GetPrisoners()) {
      const EPerson* source = fpevents::FindPersonById(id);
      ASSERT_NE(source, nullptr);
      // Two separate hidden states are told apart here. A template has both the person's and the
      // object's; a released prisoner has only the person's, which leaves him open to being found.
      EXPECT_TRUE(source->IsHidden());
      EXPECT_TRUE(EGenericObject::IsObjectHidden(*source)) << "a template is kept out of play";
    }
    // Seeding comes after the preparation, so the release draws from the start of the seed's
    // sequence whatever the loading used up.
    BLSeedRand15(static_cast<uint32_t>(seed));
    ASSERT_EQ(Fire(kind), 2);
    const int32_t count = kind.GetReleasedCount();
    counts.insert(count);
    ASSERT_EQ(static_cast<int32_t>(kind.GetReleased().size()), count);
    std::set<float> places;
    for (int32_t id : kind.GetReleased()) {
      const EPerson* prisoner = fpevents::FindPersonById(id);
      ASSERT_NE(prisoner, nullptr);
      EXPECT_TRUE(prisoner->IsHidden()) << "a prisoner hides until found";
      EXPECT_FALSE(EGenericObject::IsObjectHidden(*prisoner)) << "the drone may find him";
      EXPECT_EQ(prisoner->GetRoleType(), PRT_GANGSTER);
      // With the templates at different x, two prisoners released at the same one would merge in
      // the set and leave it smaller than the count.
      places.insert(prisoner->mHiddenPosition.x);
    }
    EXPECT_EQ(static_cast<int32_t>(places.size()), count) << "each at a template of its own";
    EXPECT_EQ(Observers(fpswarm::kEscapeObserverType), count);
    EXPECT_TRUE(kind.IsActive());
    // Each round has to leave the scene as it found it. Uncleared observers would add to the next
    // round's count, and leftover prisoners would stay in the scene. The last step relies on the
    // list of released ids surviving Finish.
    kind.Finish(true, false);
    controller->GetObservers().Clear();
    for (int32_t id : kind.GetReleased()) scene->RemoveActor(scene->FindPerson(id));
  }
  EXPECT_EQ(counts, (std::set<int32_t>{2, 3, 4}));
}

TEST_F(SwarmScene, JailbreakArmsAtMostTheMaximumAloneAndEveryPrisonerInMultiplayer) {
  struct Case {
    const char* what;
    int32_t mode;
    int32_t mapType;
    int32_t maxArmed;
    const char16_t* text;
    const char16_t* supervisor;
  };
  // The multiplayer row has a maximum of 0 and still expects all four armed, so the limit does not
  // apply there. The drill map row differs from the first only in map type, and only its
  // supervisor text changes.
  const Case cases[] = {
      {"alone", FPM_NEVERENDING, 1, 3, u"ID_FREEPLAY_EVENT_JAILBREAK", u"ID_SUPERV_EVENT_48"},
      {"alone, none armed", FPM_NEVERENDING, 1, 0, u"ID_FREEPLAY_EVENT_JAILBREAK", u"ID_SUPERV_EVENT_48"},
      {"multiplayer", FPM_NEVERENDING_MP, 1, 0, u"ID_MP_EVENT_JAILBREAK", u"ID_SUPERV_EVENT_84"},
      {"a drill map", FPM_NEVERENDING, 2, 3, u"ID_FREEPLAY_EVENT_JAILBREAK", u"ID_SUPERV_EVENT_103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    controller->SetMode(c.mode);
    Templates(4);
    std::set<int32_t> armedCounts;
    for (int32_t seed = 1; seed <= 30; ++seed) {
      // Minimum and maximum are both 4, so the number released is fixed and the seed can change
      // only who is armed.
      EFPJailbreak& kind = Jailbreak(4, 4, c.maxArmed, 600.0f, c.mapType);
      BLSeedRand15(static_cast<uint32_t>(seed));
      ASSERT_EQ(Fire(kind), 2);
      int32_t armed = 0;
      for (int32_t id : kind.GetReleased()) {
        const int32_t behaviour = Behaviour(*fpevents::FindPersonById(id));
        EXPECT_TRUE(behaviour == fpswarm::kArmedBehaviour || behaviour == fpswarm::kUnarmedBehaviour);
        if (behaviour == fpswarm::kArmedBehaviour) ++armed;
      }
      armedCounts.insert(armed);
      EXPECT_EQ(kind.GetTextId(), BLWString(c.text));
      EXPECT_EQ(kind.GetSupervisorStart(), BLWString(c.supervisor));
      kind.Finish(true, false);
      controller->GetObservers().Clear();
      for (int32_t id : kind.GetReleased()) scene->RemoveActor(scene->FindPerson(id));
    }
    if (c.mode == FPM_NEVERENDING_MP) {
      EXPECT_EQ(armedCounts, (std::set<int32_t>{4})) << "every prisoner armed";
    } else if (c.maxArmed == 0) {
      EXPECT_EQ(armedCounts, (std::set<int32_t>{0}));
    } else {
      // The largest count seen must stay within the limit of 3, while more than one distinct count
      // over thirty seeds shows that arming is drawn and not fixed.
      EXPECT_LE(*armedCounts.rbegin(), c.maxArmed);
      EXPECT_GT(armedCounts.size(), 1u) << "each armed with a chance of one half";
    }
  }
}

TEST_F(SwarmScene, JailbreakWithFewerTemplatesThanDrawnOrAReversedRangeStartsSoundly) {
  EFPJailbreak fresh;
  EXPECT_EQ(fresh.GetMaxArmed(), 0) << "no armed prisoner before the parameters";
  Templates(2);
  // Three prisoners are asked for with two templates present. The start must fail before anybody
  // is created, which the unchanged person count confirms.
  EFPJailbreak& kind = Jailbreak(3, 3, 1);
  const size_t persons = scene->mPersons.GetCount();
  EXPECT_EQ(Fire(kind), 0);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(scene->mPersons.GetCount(), persons) << "nobody was made";
  EXPECT_EQ(Observers(fpswarm::kEscapeObserverType), 0);
  // A maximum below the minimum draws the minimum and is reported by the loader.
  Template(1500, 2000);
  // The extra template brings the total to three, so the minimum of 3 can be met. With the range
  // given as 3 to 1 every seed must release exactly 3.
  EFPJailbreak& reversed = Jailbreak(3, 1, 1);
  EXPECT_TRUE(Logged("?EFPJailbreak: MaxCountPrisoner below MinCountPrisoner"));
  for (int32_t seed = 1; seed <= 10; ++seed) {
    BLSeedRand15(static_cast<uint32_t>(seed));
    ASSERT_EQ(Fire(reversed), 2);
    EXPECT_EQ(reversed.GetReleasedCount(), 3);
    reversed.Finish(true, false);
    controller->GetObservers().Clear();
  }
}

TEST_F(SwarmScene, JailbreakEndsSolvedWhenEveryPrisonerIsCaughtOrGoneAndLostWhenTheTimeRunsOut) {
  struct Case {
    const char* what;
    int32_t seated;   // prisoners put into a car
    int32_t removed;  // prisoners taken off the map
    bool solved;      // at the next update
  };
  const Case cases[] = {
      {"every prisoner removed", 0, 2, true},
      {"every prisoner in a car", 2, 0, true},
      {"one in a car, one removed", 1, 1, true},
      {"one still free", 1, 0, false},
  };
  // In each case both prisoners are released first and then changed by hand. A single update must
  // decide the outcome, long before the 600 limit could.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Templates(2);
    EFPJailbreak& kind = Jailbreak(2, 2, 0);
    ASSERT_EQ(Fire(kind), 2);
    std::vector<int32_t> released = kind.GetReleased();
    for (int32_t i = 0; i < c.seated; ++i) fpevents::FindPersonById(released[static_cast<size_t>(i)])->SetVehicleId(77);
    // Seating counts up from the first prisoner and removal counts down from the last, so the
    // mixed case touches two different ones: index 0 is seated and index 1 - 0 = 1 is removed.
    for (int32_t i = 0; i < c.removed; ++i)
      scene->RemoveActor(scene->FindPerson(released[static_cast<size_t>(1 - i)]));
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !c.solved);
    if (c.solved) {
      EXPECT_TRUE(controller->GetLastEnd(kind).success);
    }
  }
}

TEST_F(SwarmScene, JailbreakTimerShowsTheFreePrisonersSendsThemOffAndFails) {
  // The far path is made first, so an event that simply took the first escape path would fail the
  // check. The prisoners stand around (1100, 2000), a few hundred units from the near path's start
  // and thousands from this one.
  Path("escapepath_far", -3000, -3000, -3900, -3000);
  EPath* near = Path("escapepath_near", 1200, 2200, 3900, 2200);
  Templates(3);
  EFPJailbreak& kind = Jailbreak(3, 3, 0, 2.0f);
  ASSERT_EQ(Fire(kind), 2);
  std::vector<EPerson*> prisoners;
  for (int32_t id : kind.GetReleased()) prisoners.push_back(fpevents::FindPersonById(id));
  // Of the three prisoners one is seated and one is hurt, which leaves only the third to be shown
  // and sent off when the time is up.
  prisoners[0]->SetVehicleId(77);  // caught
  prisoners[1]->mInjuryState = 1;  // lying hurt
  const float tick = GetSceneGameSession().GetTickLength();
  int32_t ticks = 0;
  // The cap of 1000 turns a timer that never runs out into a failed check instead of an endless
  // loop.
  while (kind.IsActive() && ticks < 1000) {
    kind.Update();
    ++ticks;
  }
  EXPECT_NEAR(static_cast<float>(ticks) * tick, 2.0f, 2.0f * tick) << "the timer counts the ticks";
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_FALSE(prisoners[2]->IsHidden()) << "the free one shows";
  EXPECT_EQ(prisoners[2]->mPath, near) << "along the nearest escape path";
  EXPECT_EQ(prisoners[2]->mEscapePath, BLWString(u"escapepath_near"));
  EXPECT_TRUE(prisoners[0]->IsHidden()) << "a caught one stays where he is";
  EXPECT_TRUE(prisoners[1]->IsHidden()) << "a hurt one too";
}

TEST_F(SwarmScene, EscapeObserverSendsAShownPrisonerOffAndFailsTheJailbreakAtThePathsEnd) {
  EPath* path = Path("escapepath5", 1200, 2100, 3900, 2100);
  Templates(1);
  EFPJailbreak& kind = Jailbreak(1, 1, 0);
  ASSERT_EQ(Fire(kind), 2);
  EPerson* prisoner = fpevents::FindPersonById(kind.GetReleased()[0]);
  auto* observer = dynamic_cast<EFPObserverJailbreak*>(controller->GetObservers().FindByType(fpswarm::kEscapeObserverType));
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->GetWatchedId(), prisoner->GetId());
  // Returning 0 keeps the observer in the controller. While the prisoner is hidden the update
  // changes nothing, and the escape stays pending until an update finds him shown.
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(prisoner->mPath, nullptr) << "hidden: still waiting";
  EXPECT_TRUE(observer->IsEscapePending());
  prisoner->Show();
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(prisoner->mPath, path);
  EXPECT_FALSE(observer->IsEscapePending());
  // The record keeps the done flag and the prisoner; escape pending is not stored.
  const std::string bytes = Bytes(*observer, "escape.bin");
  EFPObserverJailbreak loaded;
  ASSERT_TRUE(Load(loaded, "escape.bin"));
  EXPECT_EQ(loaded.GetPrisonerId(), prisoner->GetId());
  // The saved observer had already sent its prisoner off, yet the loaded one is pending again,
  // because a new observer starts that way and the record does not say otherwise.
  EXPECT_TRUE(loaded.IsEscapePending());
  EXPECT_EQ(Bytes(loaded, "escape2.bin"), bytes);
  // A helicopter following the prisoner holds his path motion while it follows; a car does not.
  EVehicle* car = Car(u"patrol", 1500, 2000);
  EVehicle* helicopter = Car(u"chopper", 1500, 2200);
  helicopter->SetFunctionType(16);
  EActionInfo follow;
  // The followed prisoner goes in as object 1 and the follower as the owner. Only the owner
  // changes between the two calls, so the differing result comes from the vehicle alone.
  follow.SetObject(1, prisoner);
  follow.owner = car;
  controller->OnActionStart("EActionHeliFollow", &follow);
  EXPECT_FALSE(prisoner->mPathFlag);
  follow.owner = helicopter;
  controller->OnActionStart("EActionHeliFollow", &follow);
  EXPECT_TRUE(prisoner->mPathFlag) << "the helicopter's follow reaches the escape observer";
  controller->OnActionEnd("EActionHeliFollow", &follow);
  EXPECT_FALSE(prisoner->mPathFlag);
  // The path's end, reported through the controller, loses the event.
  EXPECT_EQ(controller->OnPathEnd(path, prisoner), 0);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  // The path's end finishes the event at once but only marks the observer as done. The observer
  // leaves the controller at the next UpdateObservers.
  EXPECT_TRUE(observer->IsDone());
  controller->UpdateObservers();
  EXPECT_EQ(Observers(fpswarm::kEscapeObserverType), 0);
}

TEST_F(SwarmScene, JailbreakRecordSavesLoadsAndSavesAgainToTheSameBytes) {
  Templates(3);
  EFPJailbreak& kind = Jailbreak(2, 3, 1, 300.0f, 2);
  ASSERT_EQ(Fire(kind), 2);
  // One update moves the elapsed time off zero, so the comparison after loading would notice a
  // timer that was not stored.
  kind.Update();
  const std::string bytes = Bytes(kind, "jail.bin");
  EFPJailbreak loaded;
  ASSERT_TRUE(Load(loaded, "jail.bin"));
  EXPECT_EQ(loaded.GetReleased(), kind.GetReleased());
  EXPECT_EQ(loaded.GetPrisoners(), kind.GetPrisoners());
  EXPECT_FLOAT_EQ(loaded.GetDroneRadius(), 250.0f);
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), kind.GetElapsed());
  EXPECT_EQ(loaded.GetMapType(), 2);
  EXPECT_EQ(Bytes(loaded, "jail2.bin"), bytes);
}

// ---------------------------------------------------------------------------------------------
// Killer bees

TEST_F(SwarmScene, KillerBeesFlyOnlyPathsOneToFour) {
  BeePath(0, 0);
  EFPKillerBees& kind = Bees();
  // The four slots stand for path numbers 1 to 4, and -1 marks a slot without a path. Number 3
  // would sit at index 2.
  EXPECT_EQ(kind.GetPaths(), (std::vector<int32_t>{-1, -1, -1, -1})) << "killerbeepath0 is no slot";
  const int32_t objects = SceneObjects();
  EXPECT_EQ(Fire(kind), 0) << "no path after 100 draws";
  EXPECT_EQ(SceneObjects(), objects);
  EXPECT_FALSE(kind.IsActive());
  EPath* third = BeePath(3, 500);
  EFPKillerBees& again = Bees();
  for (int32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    BLSeedRand15(static_cast<uint32_t>(seed));
    // Only one of four slots is filled, and every seed must still start, so drawing an empty slot
    // has to lead to another draw and not to a failed start.
    ASSERT_EQ(Fire(again), 2);
    EGenericObject* swarm = scene->FindGenericObject(again.GetSwarmId());
    ASSERT_NE(swarm, nullptr);
    EXPECT_EQ(swarm->GetPrototype(), &prototypes.swarm);
    EXPECT_EQ(swarm->mPath, third);
    EXPECT_FLOAT_EQ(swarm->mPosition.x, -3000.0f) << "at the path's start";
    EXPECT_GE(again.GetSoundHandle(), 0);
    EXPECT_GE(again.GetEventId(), 0);
    const std::vector<EFPObserverKillerBees*> observers = SwarmObservers();
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_TRUE(observers[0]->IsSingleSwarm());
    EXPECT_EQ(observers[0]->GetPathName(), BLWString(u"killerbeepath3"));
    EXPECT_FLOAT_EQ(observers[0]->GetAttackRadius(), 200.0f);
    EXPECT_EQ(observers[0]->GetEventNumber(), again.GetEventId());
    again.Finish(true, false);
    controller->GetObservers().Clear();
    scene->RemoveActor(swarm);
  }
  // The path is still there, so a missing prototype is the only thing that can stop this start.
  prototypes.offered = false;
  EXPECT_EQ(Fire(again), 0) << "no swarm prototype";
}

TEST_F(SwarmScene, KillerBeesEndOnceTheSwarmIsDoneByWhoWasHurt) {
  struct Case {
    const char* what;
    int32_t injury;  // of a stung person: 0 none, 1 injured, 3 dead
    bool active;
    bool success;
  };
  const Case cases[] = {
      {"nobody hurt", 0, false, true},
      {"somebody injured waits", 1, true, false},
      {"somebody dead", 3, false, false},
  };
  // The event needs two things to end: the swarm's flight must be over, and nobody it stung may
  // still lie injured. A death ends it as lost, and no victim at all ends it as solved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    BeePath(2, 0);
    EFPKillerBees& kind = Bees();
    ASSERT_EQ(Fire(kind), 2);
    // The person stands at y = 1000, well outside the radius of 200 around the path at y = 0, so
    // the swarm cannot sting him and the injury set by hand stays as it is.
    EPerson* stung = Walker(PRT_CIVILIAN, 0, 1000);
    stung->mInjuryState = c.injury;
    // The event id written on the person is what ties the victim to this event.
    stung->mEventType = kind.GetEventId();
    kind.Update();
    EXPECT_TRUE(kind.IsActive()) << "the swarm still flies";
    kind.OnSwarmFinished();
    EXPECT_TRUE(kind.IsSwarmDone());
    EXPECT_EQ(kind.GetSoundHandle(), -1) << "its sound stopped";
    kind.Update();
    EXPECT_EQ(kind.IsActive(), c.active);
    if (!c.active) {
      EXPECT_EQ(controller->GetLastEnd(kind).success, c.success);
      EXPECT_EQ(kind.GetSwarmId(), -1);
    }
  }
}

TEST_F(SwarmScene, KillerBeesLoadRestartsTheSwarmSoundAndClosesUpMissingSlots) {
  BeePath(1, 0);
  EPath* second = BeePath(2, 400);
  BeePath(4, 800);
  EFPKillerBees& kind = Bees();
  ASSERT_EQ(Fire(kind), 2);
  ASSERT_GE(kind.GetSoundHandle(), 0);
  Bytes(kind, "bees.bin");
  // The empty slot 3 is not stored again: a loaded record saves and loads to the same bytes.
  EFPKillerBees same;
  // Paths 1, 2 and 4 exist, so the saved event has an empty slot 3 that loading drops. The byte
  // comparison therefore starts from the second file, which was written by an already closed-up
  // record.
  ASSERT_TRUE(Load(same, "bees.bin"));
  EXPECT_EQ(same.GetPaths().size(), 3u);
  const std::string bytes = Bytes(same, "bees2.bin");
  EFPKillerBees again;
  ASSERT_TRUE(Load(again, "bees2.bin"));
  EXPECT_EQ(Bytes(again, "bees3.bin"), bytes);
  EGenericObject* swarm = scene->FindGenericObject(kind.GetSwarmId());
  ASSERT_NE(swarm, nullptr);
  // Read only now, because loading a record attaches another buzz to the living swarm and the two
  // loads above have done so already. The next load must add exactly one more.
  const int32_t attached = swarm->mSounds.GetCount();
  scene->RemoveActor(scene->FindPathByNonEmptyName(u"killerbeepath1"));
  EFPKillerBees loaded;
  ASSERT_TRUE(Load(loaded, "bees.bin"));
  EXPECT_EQ(loaded.GetPaths().size(), 2u) << "the slots close up";
  // With path 1 gone, paths 2 and 4 remain and move to indices 0 and 1. The multiplayer record
  // behaves differently and keeps its indices.
  EXPECT_EQ(loaded.GetPaths()[0], second->GetId());
  EXPECT_GE(loaded.GetSoundHandle(), 0) << "the buzz plays again";
  EXPECT_EQ(swarm->mSounds.GetCount(), attached + 1) << "attached to the swarm";
  // Without the swarm no sound is started.
  scene->RemoveActor(swarm);
  EFPKillerBees gone;
  ASSERT_TRUE(Load(gone, "bees.bin"));
  // The handle of -1 means that no sound is playing, and the load itself still succeeds without
  // the swarm.
  EXPECT_EQ(gone.GetSoundHandle(), -1);
}

// ---------------------------------------------------------------------------------------------
// Killer bees in multiplayer

TEST_F(SwarmScene, MultiplayerBeesWithoutSwarmsStartAndSolveAtTheNextUpdate) {
  // With zero swarms the demand that all of them be made is met by doing nothing, so the start
  // succeeds and the update finds no swarm left to wait for.
  EMPKillerBees& kind = MpBees(0);
  ASSERT_EQ(Fire(kind), 2);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(kind.GetActiveSwarms(), 0);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
}

TEST_F(SwarmScene, MultiplayerSwarmsTakeDistinctPathsRunAfterRunAndTheSlotsKeepTheirIndices) {
  for (int32_t k = 0; k < 4; ++k) BeePath(k, 400.0f * static_cast<float>(k));
  EMPKillerBees& kind = MpBees(2);
  // Six runs of two swarms take twelve paths out of four. If the used paths were not reset for
  // each run, the third run would find none left.
  for (int32_t run = 1; run <= 6; ++run) {
    SCOPED_TRACE(run);
    BLSeedRand15(static_cast<uint32_t>(run));
    ASSERT_EQ(Fire(kind), 2) << "a run starts however many ran before";
    EXPECT_EQ(kind.GetActiveSwarms(), 2);
    const std::vector<int32_t> used = kind.GetUsedPaths();
    ASSERT_EQ(used.size(), 2u);
    EXPECT_NE(used[0], used[1]);
    const std::vector<EFPObserverKillerBees*> observers = SwarmObservers();
    ASSERT_EQ(observers.size(), 2u);
    EXPECT_NE(observers[0]->GetPathName(), observers[1]->GetPathName());
    for (EFPObserverKillerBees* observer : observers) {
      EXPECT_FALSE(observer->IsSingleSwarm());
      EGenericObject* swarm = scene->FindGenericObject(observer->GetSwarmId());
      ASSERT_NE(swarm, nullptr);
      EXPECT_EQ(swarm->mSounds.GetCount(), 1) << "each swarm its own buzz";
      // The path's end tells the event and stops the swarm's sound.
      const uint32_t handle = swarm->mSounds[0];
      EXPECT_EQ(controller->OnPathEnd(swarm->mPath, swarm), 1);
      EXPECT_EQ(sounds.stopped.count(handle), 1u);
      EXPECT_TRUE(observer->IsDone());
      scene->RemoveActor(swarm);
    }
    // Each path end has taken one swarm off the count. At zero the next update ends the event.
    EXPECT_EQ(kind.GetActiveSwarms(), 0);
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    // Removes the observers marked as done before the next run looks for its own two.
    controller->UpdateObservers();
  }
  // The record keeps the slots by index and no used paths.
  scene->RemoveActor(scene->FindPathByNonEmptyName(u"killerbeepath1"));
  const std::string bytes = Bytes(kind, "mpbees.bin");
  EMPKillerBees loaded;
  ASSERT_TRUE(Load(loaded, "mpbees.bin"));
  ASSERT_EQ(loaded.GetPaths().size(), 4u);
  // The lost path leaves -1 at index 1 and path 2 stays at index 2, so the list keeps its length
  // of four.
  EXPECT_EQ(loaded.GetPaths()[1], -1);
  EXPECT_EQ(loaded.GetPaths()[2], kind.GetPaths()[2]);
  EXPECT_TRUE(loaded.GetUsedPaths().empty());
  EXPECT_EQ(loaded.GetNumOfSwarms(), 2);
  EXPECT_EQ(Bytes(loaded, "mpbees2.bin"), bytes);
}

TEST_F(SwarmScene, MultiplayerRunThatCannotMakeAllItsSwarmsMakesNone) {
  struct Case {
    const char* what;
    int32_t paths;
    bool prototype;
  };
  // In the first row one swarm could be made and the second could not, so the run has to take back
  // whatever it had begun. The other rows fail from the first swarm on.
  const Case cases[] = {
      {"one path for two swarms", 1, true},
      {"no swarm prototype", 4, false},
      {"no path at all", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (int32_t k = 0; k < c.paths; ++k) BeePath(k, 400.0f * static_cast<float>(k));
    // Set in every case, since the fake lookup keeps its state through the manual TearDown and
    // SetUp.
    prototypes.offered = c.prototype;
    EMPKillerBees& kind = MpBees(2);
    const int32_t objects = SceneObjects();
    EXPECT_EQ(Fire(kind), 0);
    EXPECT_EQ(SceneObjects(), objects) << "no swarm left behind";
    EXPECT_TRUE(SwarmObservers().empty());
    EXPECT_EQ(kind.GetActiveSwarms(), 0);
    EXPECT_FALSE(kind.IsActive());
  }
}

// ---------------------------------------------------------------------------------------------
// Swarm observer

TEST_F(SwarmScene, SwarmStingsOnlyFreePersonsWithinTheRadiusAndSparesAHazmatFirefighter) {
  struct Case {
    const char* what;
    float distance;  // on the ground from the swarm
    int32_t role;
    bool house;
    bool seated;
    bool injured;
    bool chosen;
  };
  // The radius is 200 and the comparison is strict: 150 is stung and exactly 200 is not. Each
  // later row keeps a distance of 100, well within reach, so only the changed condition can be the
  // reason for sparing.
  const Case cases[] = {
      {"a civilian close by", 100.0f, PRT_CIVILIAN, false, false, false, true},
      {"a squad member", 150.0f, PRT_SQUAD, false, false, false, true},
      {"exactly at the radius", 200.0f, PRT_CIVILIAN, false, false, false, false},
      {"in an enterable house", 100.0f, PRT_CIVILIAN, true, false, false, false},
      {"seated in a car", 100.0f, PRT_CIVILIAN, false, true, false, false},
      {"already injured", 100.0f, PRT_CIVILIAN, false, false, true, false},
      {"an animal", 100.0f, PRT_ANIMAL, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    BeePath(1, 0);
    EFPKillerBees& kind = Bees();
    ASSERT_EQ(Fire(kind), 2);
    EGenericObject* swarm = scene->FindGenericObject(kind.GetSwarmId());
    const std::vector<EFPObserverKillerBees*> observers = SwarmObservers();
    ASSERT_EQ(observers.size(), 1u);
    EPerson* person = Walker(c.role, swarm->mPosition.x + c.distance, swarm->mPosition.y);
    if (c.house) person->SetOpenHouse(House(u"shop", person->mPosition.x, person->mPosition.y));
    if (c.seated) person->SetVehicleId(77);
    if (c.injured) person->mInjuryState = 1;
    // The choice is checked by itself first, before the update acts on it by starting the attack.
    EXPECT_EQ(observers[0]->ChooseVictim(*swarm), c.chosen ? person : nullptr);
    EXPECT_EQ(observers[0]->Update(), 0);
    EXPECT_EQ(swarm->IsCurrentAction(EActionBeeAttack::kClassName), c.chosen);
    EXPECT_EQ(swarm->mPath == nullptr, c.chosen) << "the swarm leaves its path to sting";
    if (!c.chosen) continue;
    // The sting's end: the stung person belongs to the event, and the swarm flies on.
    person->mInjuryState = 1;
    // The info names only the swarm, so the observer has to remember for itself whom it stung.
    EActionInfo info;
    info.owner = swarm;
    EXPECT_EQ(observers[0]->OnActionEnd(EActionBeeAttack::kClassName, &info), 0);
    EXPECT_EQ(person->mEventType, kind.GetEventId());
    EXPECT_NE(swarm->mPath, nullptr);
  }
  // A hazmat firefighter is stung once and then spared.
  TearDown();
  SetUp();
  EPath* path = BeePath(1, 0);
  EFPKillerBees& kind = Bees();
  ASSERT_EQ(Fire(kind), 2);
  EGenericObject* swarm = scene->FindGenericObject(kind.GetSwarmId());
  EFPObserverKillerBees* observer = SwarmObservers()[0];
  EPerson* hazmat = Walker(PRT_SQUAD, swarm->mPosition.x + 50.0f, swarm->mPosition.y);
  // The squad role alone does not spare anybody, as the squad member row above shows; holding this
  // command does.
  hazmat->AddCommand("Extinguish", true);
  EXPECT_EQ(observer->Update(), 0);
  // He is listed as soon as the attack starts, not when it ends, so a second choice made straight
  // away already passes him over.
  EXPECT_EQ(observer->GetSpared(), (std::vector<int32_t>{hazmat->GetId()}));
  EXPECT_EQ(observer->ChooseVictim(*swarm), nullptr);
  // The attack's end puts the swarm back on its path.
  EActionInfo info;
  info.owner = swarm;
  EXPECT_EQ(observer->OnActionEnd(EActionBeeAttack::kClassName, &info), 0);
  EXPECT_EQ(swarm->mPath, path);
  // Another path's end is not the swarm's; its own ends the flight and the swarm's sound.
  EPath* other = Path("elsewhere", 0, 0, 100, 0);
  EXPECT_EQ(observer->OnPathEnd(other, swarm), 0);
  EXPECT_FALSE(observer->IsDone());
  // A return of 1 reports that the path was this swarm's own. From then on Update returns 1 as
  // well, which lets the controller drop the observer.
  EXPECT_EQ(observer->OnPathEnd(path, swarm), 1);
  EXPECT_TRUE(observer->IsDone());
  EXPECT_TRUE(kind.IsSwarmDone());
  EXPECT_EQ(observer->Update(), 1);
}

TEST_F(SwarmScene, SwarmObserverRecordRoundTripsAndRefusesAMissingPath) {
  BeePath(4, 0);
  EFPKillerBees& kind = Bees();
  ASSERT_EQ(Fire(kind), 2);
  EFPObserverKillerBees* observer = SwarmObservers()[0];
  EGenericObject* swarm = scene->FindGenericObject(kind.GetSwarmId());
  EPerson* hazmat = Walker(PRT_SQUAD, swarm->mPosition.x + 50.0f, swarm->mPosition.y);
  hazmat->AddCommand("Extinguish", true);
  // Stinging the hazmat firefighter fills the spared list, so the round trip is tested with an
  // entry in it and not with an empty list.
  observer->Update();
  const std::string bytes = Bytes(*observer, "swarm.bin");
  EFPObserverKillerBees loaded;
  ASSERT_TRUE(Load(loaded, "swarm.bin"));
  EXPECT_EQ(loaded.GetPathName(), BLWString(u"killerbeepath4"));
  EXPECT_EQ(loaded.GetSwarmId(), swarm->GetId());
  EXPECT_EQ(loaded.GetSpared(), observer->GetSpared());
  EXPECT_TRUE(loaded.IsSingleSwarm());
  EXPECT_EQ(Bytes(loaded, "swarm2.bin"), bytes);
  // Loading makes an observer from its stored type number, so both types must be known to the
  // factory and must report the same number back.
  for (int32_t type : {fpswarm::kSwarmObserverType, fpswarm::kEscapeObserverType}) {
    std::unique_ptr<EFreeplayObserver> made(CreateFreeplayObserverForLoad(type));
    ASSERT_NE(made, nullptr) << "type " << type << " loads";
    EXPECT_EQ(made->GetType(), type);
  }
  scene->RemoveActor(scene->FindPathByNonEmptyName(u"killerbeepath4"));
  EFPObserverKillerBees refused;
  // The observer cannot guide a swarm without its path, so the load fails and logs the name. The
  // events are more lenient and load with the slot dropped or left empty.
  EXPECT_FALSE(Load(refused, "swarm.bin"));
  EXPECT_TRUE(Logged("?EFPObserverKillerBees: no path killerbeepath4"));
}

}  // namespace
