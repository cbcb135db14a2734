// The street observers on a scene built in code under the freeplay controller: the pickpocket and
// the runner amok at their path ends, the drowning jump, the bomb's announcement and defusing,
// the rowdy's retargeting and escape, the arsonist's walk and fire, and their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/jump_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/attack_events.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/street_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

class CrimeObservers : public fptest::CrimeScene {
 protected:
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    fpevents::RegisterStreetObservers();
    BLSeedRand15(11);
    model = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"Civil Man 01"), BLWString(u"m0"));
  }
  // A civilian at (x, y) filed in the scene grid, so that the kinds' searches find him.
  EPerson* Man(float x, float y) {
    EPerson* person = Person(PRT_CIVILIAN, model.get(), x, y);
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  template <class Kind>
  Kind& Roster(const char* typeName) {
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(typeName));
    EXPECT_NE(kind, nullptr) << typeName;
    return *kind;
  }
  template <class Kind>
  Kind& Loaded(const char* typeName, const std::string& keys) {
    Kind& kind = Roster<Kind>(typeName);
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind.Init();
    return kind;
  }
  // The observer handed to the controller, as its event would.
  template <class Observer>
  Observer* Watch(Observer* observer) {
    controller->AddObserver(observer);
    return observer;
  }
  EFreeplayObservers& Observers() { return controller->GetObservers(); }
  static std::vector<std::string> Queue(const EGenericObject& object) {
    std::vector<std::string> names;
    for (int i = 0; i < object.GetActionList().GetCount(); ++i) names.emplace_back(object.GetActionList().GetAt(i)->GetName());
    return names;
  }
  EPath* Line(const char* name, std::initializer_list<eng::Vec3> points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    scene->AddActor(path, false);
    path->SetName(BLWString(name));
    return path;
  }
  EHouse* Building(float x, float y, int fires) {
    auto* house = static_cast<EHouse*>(scene->AddActor(new EHouse(), false));
    house->mPosition = {x, y, 0};
    house->SetBox({x - 50, y - 50, 0}, {x + 50, y + 50, 300});
    scene->mGrid.AddObject(house);
    for (int i = 0; i < fires; ++i) {
      auto* fire = new EFireObject(eng::Vec4{x + 10.0f * static_cast<float>(i), y, 20, 1}, 20.0f, 60.0f, "Standard");
      scene->AddActor(fire, true);
      fire->mOwner = house;
      house->mFireObjects.push_back(fire);
    }
    return house;
  }
  // The record of the observer, as the controller writes it at the archive version.
  std::vector<uint8_t> Record(EFreeplayObserver& observer, uint32_t version, const char* name) {
    const std::string file = File(name);
    {
      BLArchive out;
      out.SetVersion(version);
      EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      EXPECT_TRUE(observer.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (in == nullptr) return bytes;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
    return bytes;
  }
  bool Read(EFreeplayObserver& observer, uint32_t version, const char* name) {
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(File(name).c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return observer.SerializeFrom(in);
  }
  static int32_t Ticks(float seconds) {
    return static_cast<int32_t>(std::ceil(seconds / GetSceneGameSession().GetTickLength())) + 1;
  }

  std::unique_ptr<PersonPrototype> model;
};

TEST_F(CrimeObservers, APickpocketFailsAtHisPathEndAndAFleeingTheftAnnouncesInstead) {
  auto& kind = Roster<EFPPickpocketing>("EFPPickpocketing");
  kind.Init();
  EPerson* thief = Man(0, 0);
  EPath* escape = Line("escapepath01", {{0, 0, 0}, {3000, 0, 0}});
  // The theft: he flees (his role's state flag) and the event is announced at him.
  auto* observer = Watch(new EFPObserverPickpocketing(thief->GetId()));
  EXPECT_EQ(thief->GetObserverType(), EFPObserverPickpocketing::kType);
  thief->GetRole()->SetEscaping(true);
  EActionInfo theft;
  theft.owner = thief;
  Observers().OnActionEnd("EActionPickpocketing", &theft);
  EXPECT_TRUE(kind.IsActive()) << "announced by the theft";
  EXPECT_FALSE(observer->IsDone());
  // The end of his escape path: got away.
  Observers().OnPathEnd(escape, thief);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_TRUE(observer->IsDone());
  controller->UpdateObservers();
  EXPECT_EQ(Observers().FindByType(EFPObserverPickpocketing::kType), nullptr);

  // A theft that left him standing (no state flag) fails the event at once.
  kind.Init();
  EPerson* other = Man(500, 0);
  auto* second = Watch(new EFPObserverPickpocketing(other->GetId()));
  controller->AnnounceEvent(kind, eng::Point(other->mPosition), other);
  ASSERT_TRUE(kind.IsActive());
  theft.owner = other;
  Observers().OnActionEnd("EActionPickpocketing", &theft);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(second->IsDone());
}

TEST_F(CrimeObservers, RunningAmokFailsOnlyAtTheEndOfAnOpenPath) {
  struct Case {
    const char* what;
    int32_t type;
    bool fails;
  };
  const Case cases[] = {
      {"forward", EPath::kForward, true},
      {"backward", EPath::kBackward, true},
      {"closed loop", EPath::kLoop, false},
      {"ping-pong", EPath::kPingPong, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto& kind = Roster<EFPRunningAmok>("EFPRunningAmok");
    kind.Init();
    EPerson* runner = Man(0, 0);
    EPath* path = Line("amokloop", {{-500, 0, 0}, {500, 0, 0}, {500, 500, 0}});
    path->mType = c.type;
    auto* observer = Watch(new EFPObserverRunningAmok(runner->GetId()));
    controller->AnnounceEvent(kind, eng::Point(runner->mPosition), runner);
    for (int lap = 0; lap < 3; ++lap) Observers().OnPathEnd(path, runner);
    EXPECT_EQ(kind.IsActive(), !c.fails);
    EXPECT_EQ(observer->IsDone(), c.fails);
  }
}

TEST_F(CrimeObservers, ADrowningPathEndMakesTheJumpOrWithOnePointOnlyLogsAndEnds) {
  auto& kind = Roster<EFPEventSuicideDrowning>("EFPEventSuicideDrowning");
  kind.Init();
  // Following the path without actions keeps the person observed.
  EPerson* walker = Man(100, 0);
  auto* observer = Watch(new EFPObserverSuicideDrowning(walker->GetId()));
  EPath* lake = Line("Drowning01", {{0, 0, 0}, {100, 0, 0}});
  ASSERT_TRUE(walker->SetPath(lake, true, 0.0f, false));
  ASSERT_FALSE(walker->HasActions());
  controller->UpdateObservers();
  ASSERT_NE(Observers().FindByType(EFPObserverSuicideDrowning::kType), nullptr) << "walking its path";
  // Another path's end is none of its business.
  EPath* street = Line("street01", {{0, 0, 0}, {100, 0, 0}});
  EXPECT_EQ(observer->OnPathEnd(street, walker), 0);
  EXPECT_FALSE(observer->IsDone());
  // The two-point path: 200 on along its last leg (+x), 600 down; announced; answer 3.
  EXPECT_EQ(Observers().OnPathEnd(lake, walker), 3);
  auto* jump = dynamic_cast<EActionJump*>(walker->GetCurrentAction());
  ASSERT_NE(jump, nullptr);
  EXPECT_FLOAT_EQ(jump->GetTarget().x, 300.0f);
  EXPECT_FLOAT_EQ(jump->GetTarget().y, 0.0f);
  EXPECT_FLOAT_EQ(jump->GetTarget().z, -600.0f);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_TRUE(observer->IsDone());
  controller->UpdateObservers();
  EXPECT_EQ(Observers().FindByType(EFPObserverSuicideDrowning::kType), nullptr);

  // A path that ends in the water: no jump, the person drowns where it stands.
  kind.Finish(true, false);
  kind.Init();
  EPerson* wader = Man(4000, 0);
  auto* third = Watch(new EFPObserverSuicideDrowning(wader->GetId()));
  wader->mInWater = true;
  EXPECT_EQ(Observers().OnPathEnd(lake, wader), 3);
  EXPECT_FALSE(wader->HasActions());
  EXPECT_EQ(wader->GetRoleType(), PRT_DROWNING);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_TRUE(third->IsDone());

  // Drowning in deep water before the path's end announces the event as well.
  kind.Finish(true, false);
  kind.Init();
  EPerson* swimmer = Man(5000, 0);
  Watch(new EFPObserverSuicideDrowning(swimmer->GetId()));
  swimmer->SetRole(PRT_DROWNING, false);
  controller->UpdateObservers();
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(Observers().FindByType(EFPObserverSuicideDrowning::kType), nullptr);

  // One point only: the message, done, no jump, the event not announced.
  kind.Finish(true, false);
  kind.Init();
  EPerson* other = Man(2000, 0);
  auto* second = Watch(new EFPObserverSuicideDrowning(other->GetId()));
  EPath* point = Line("drowning02", {{2000, 0, 0}});
  EXPECT_EQ(Observers().OnPathEnd(point, other), 3);
  EXPECT_TRUE(Logged("?Freeplay: Drowning path has got only one node!"));
  EXPECT_FALSE(other->HasActions());
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(second->IsDone());
}

TEST_F(CrimeObservers, ABombersBombAnnouncesAtItsCountdownAndA10SecondUseDefusesAShownColdBomb) {
  auto& kind = Roster<EFPBomber>("EFPBomber");
  kind.Init();
  EPerson* bomber = Man(0, 0);
  auto* bomb = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  bomb->mPosition = {40, 0, 0};
  Watch(new EFPObserverBomber(bomber->GetId()));
  // The planting gives the bomb its own observer, from inside the walk of the action end.
  EActionInfo plant;
  plant.owner = bomber;
  plant.SetInt(1, bomb->GetId());
  Observers().OnActionEnd("EActionPlantBomb", &plant);
  auto* watcher = dynamic_cast<EFPObserverBomb*>(Observers().FindByType(EFPObserverBomb::kType));
  ASSERT_NE(watcher, nullptr);
  EXPECT_TRUE(watcher->IsPlanted());
  EXPECT_FALSE(kind.IsActive()) << "the countdown announces, not the planting";
  EActionInfo fuse;
  fuse.owner = bomb;
  Observers().OnActionStart("EActionBomb", &fuse, false);
  EXPECT_TRUE(kind.IsActive());

  // A terrorist bomb's countdown announces nothing.
  auto* laid = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  kind.Finish(true, false);
  kind.Init();
  Watch(new EFPObserverBomb(laid->GetId(), false));
  fuse.owner = laid;
  Observers().OnActionStart("EActionBomb", &fuse, false);
  EXPECT_FALSE(kind.IsActive());

  // Defusing: the use of the bomb takes 10 s; a burning or hidden bomb cannot be defused.
  struct Case {
    const char* what;
    bool burning;
    bool hidden;
    bool defused;
  };
  const Case cases[] = {
      {"shown and cold", false, false, true},
      {"burning", true, false, false},
      {"hidden", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* target = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    auto* observer = new EFPObserverBomb(target->GetId(), true);
    EActionInfo use;
    use.owner = bomber;
    use.SetInt(1, target->GetId());
    float total = 3.0f;
    use.SetPointer(3, &total);
    EXPECT_EQ(observer->OnActionStart("EActionUse", &use), 0);
    EXPECT_FLOAT_EQ(total, 10.0f);
    if (c.hidden) target->Hide();
    if (c.burning) {
      auto* fire = new EFireObject(eng::Vec4{0, 0, 20, 1}, 20.0f, 60.0f, "Standard");
      scene->AddActor(fire, true);
      fire->mOwner = target;
      target->mFireObjects.push_back(fire);
      fire->Ignite();
      ASSERT_TRUE(target->IsBurning());
    }
    observer->OnObjectUsed(bomber, target);
    EXPECT_EQ(observer->IsDone(), c.defused);
    EXPECT_EQ(target->IsHidden(), c.defused || c.hidden);
    delete observer;
  }
}

TEST_F(CrimeObservers, ARowdyWithoutAVictimLeavesByTheNearestEscapePathAndLooksAgainAfter20Ticks) {
  auto& kind = Loaded<EFPRowdy>("EFPRowdy", "<MaxDistance value=\"10\"/><Resistance value=\"3\"/>");
  EPerson* rowdy = Man(0, 0);
  EPerson* victim = Man(2000, 0);
  EPath* far = Line("escapepath02", {{-3000, 3000, 0}, {-4000, 3000, 0}});
  EPath* near = Line("escapepath01", {{0, 400, 0}, {1000, 400, 0}});
  (void)far;
  auto* observer = Watch(new EFPObserverRowdy(rowdy->GetId()));
  kind.SetVictimId(victim->GetId());
  // A fight ended with the fighter on his feet: he looks for another victim, finds none (the
  // victim stands beyond 10 m) and leaves.
  EActionInfo fight;
  fight.owner = rowdy;
  fight.SetInt(1, victim->GetId());
  Observers().OnActionEnd("EActionFightPerson", &fight);
  EXPECT_TRUE(observer->IsRetargetDue());
  controller->UpdateObservers();
  EXPECT_FALSE(observer->IsRetargetDue());
  EXPECT_EQ(rowdy->mPath, near);
  EXPECT_EQ(kind.GetVictimId(), -1);
  EXPECT_EQ(observer->GetEscapeDelay(), EFPObserverRowdy::kEscapeDelayTicks);
  // 19 ticks count down; the 20th retargets: now a victim stands near and the fight starts.
  EPerson* passer = Man(200, 0);
  for (int tick = 1; tick < EFPObserverRowdy::kEscapeDelayTicks; ++tick) controller->UpdateObservers();
  EXPECT_EQ(observer->GetEscapeDelay(), 1);
  EXPECT_EQ(kind.GetVictimId(), -1);
  controller->UpdateObservers();
  EXPECT_EQ(kind.GetVictimId(), passer->GetId());
  EXPECT_TRUE(rowdy->HasAction("EActionFightPerson"));
  // Arrested: the observer ends and the standing victim runs off.
  EPerson* officer = Man(0, 50);
  rowdy->SetLinked(true, officer);
  controller->UpdateObservers();
  EXPECT_EQ(Observers().FindByType(EFPObserverRowdy::kType), nullptr);
  EXPECT_TRUE(passer->GetRole()->IsEscaping());
}

TEST_F(CrimeObservers, ARowdysFightFromAfarWalksFirstAndTheFirstContactAnnouncesOnce) {
  auto& kind = Loaded<EFPRowdy>("EFPRowdy", "<MaxDistance value=\"50\"/><Resistance value=\"3\"/>");
  EPerson* rowdy = Man(0, 0);
  EPerson* distant = Man(60, 0);
  EPerson* victim = Man(40, 0);
  auto* observer = Watch(new EFPObserverRowdy(rowdy->GetId()));
  EActionInfo fight;
  fight.owner = rowdy;
  fight.SetInt(1, distant->GetId());
  // 60 units apart: a walk to him is put before the fight; nothing announced.
  const int before = rowdy->GetActionCount();
  Observers().OnActionStart("EActionFightPerson", &fight, false);
  EXPECT_GT(rowdy->GetActionCount(), before);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(observer->IsAnnouncePending());
  // At him: the first contact announces the event and the rowdy is to flee afterwards.
  fight.SetInt(1, victim->GetId());
  rowdy->ClearActions();
  Observers().OnActionStart("EActionFightPerson", &fight, false);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_FALSE(observer->IsAnnouncePending());
  EXPECT_TRUE(rowdy->GetRole()->IsEscaping());
  const int32_t number = kind.GetEventId();
  Observers().OnActionStart("EActionFightPerson", &fight, false);
  EXPECT_EQ(kind.GetEventId(), number) << "announced once";
  // The fight left the victim hurt: he carries the event's tag.
  victim->mInjuryState = 1;
  Observers().OnActionEnd("EActionFightPerson", &fight);
  EXPECT_EQ(victim->mEventType, number);
  // A fight whose target has gone retargets.
  fight.SetInt(1, 999999);
  Observers().OnActionStart("EActionFightPerson", &fight, false);
  EXPECT_TRUE(observer->IsRetargetDue());
}

TEST_F(CrimeObservers, AnArsonistWaitsASecondWalksToABuildingAndAtHisTagSetsOneOfItsFires) {
  const auto& first = Loaded<EFPArsonist>("EFPArsonist", "<MaxDistance value=\"20\"/><TimeToNextArson value=\"45\"/>");
  EXPECT_FLOAT_EQ(first.GetTimeToNextArson(), 45.0f);
  EPerson* arsonist = Man(0, 0);
  auto* observer = Watch(new EFPObserverArsonist(arsonist->GetId()));
  EXPECT_FLOAT_EQ(observer->GetWait(), 1.0f);
  EXPECT_EQ(observer->GetTargetFire(), 0);
  // Without a building with fire objects near him he waits the retry interval.
  Building(300, 0, 0);
  for (int tick = 0; tick < Ticks(1.0f) && observer->GetWait() <= 1.0f; ++tick) controller->UpdateObservers();
  EXPECT_FLOAT_EQ(observer->GetWait(), 45.0f);
  EXPECT_FALSE(arsonist->HasActions());

  // A building with three fires: after the wait he walks to it, turns, tags, walks in, turns.
  TearDown();
  SetUp();
  auto& again = Loaded<EFPArsonist>("EFPArsonist", "<MaxDistance value=\"20\"/><TimeToNextArson value=\"45\"/>");
  arsonist = Man(0, 0);
  observer = Watch(new EFPObserverArsonist(arsonist->GetId()));
  EHouse* house = Building(300, 0, 3);
  const int32_t waiting = Ticks(1.0f) - 2;
  for (int tick = 0; tick < waiting; ++tick) controller->UpdateObservers();
  EXPECT_FALSE(arsonist->HasActions()) << "a second's wait first";
  for (int tick = 0; tick < 3 && observer->GetWait() > 0.0f; ++tick) controller->UpdateObservers();
  ASSERT_FLOAT_EQ(observer->GetWait(), 0.0f);
  std::vector<std::string> queue = Queue(*arsonist);
  ASSERT_GE(queue.size(), 3u);
  EXPECT_EQ(queue.back(), "EActionTurnTo");
  const auto tag = std::find(queue.begin(), queue.end(), std::string("EActionTag"));
  ASSERT_NE(tag, queue.end());
  EXPECT_EQ(*(tag - 1), "EActionTurnTo");
  EXPECT_GT(queue.end() - tag, 2) << "the walk into the building follows the tag";
  EFireObject* fire = nullptr;
  for (Actor* actor : house->mFireObjects) {
    if (actor->GetId() == observer->GetTargetFire()) fire = ToFireObject(actor);
  }
  ASSERT_NE(fire, nullptr) << "one of the building's fires";
  // At his tag: a gangster of behaviour 7, fleeing, the fire alight with the event's number,
  // the event announced once.
  arsonist->ClearActions();
  EActionInfo at;
  at.owner = arsonist;
  at.SetPointer(1, EFPObserverArsonist::kTag);
  Observers().OnActionEnd("EActionTag", &at);
  EXPECT_EQ(arsonist->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(arsonist->GetRole()->GetBehaviour(), 7);
  EXPECT_TRUE(arsonist->GetRole()->IsEscaping());
  EXPECT_TRUE(fire->IsBurning());
  EXPECT_EQ(fire->mEventId, again.GetEventId());
  EXPECT_TRUE(again.IsActive());
  EXPECT_FALSE(observer->IsAnnouncePending());
  EXPECT_FLOAT_EQ(observer->GetWait(), 45.0f);
  // Arrested or hurt, he is followed no longer.
  arsonist->mInjuryState = 1;
  controller->UpdateObservers();
  EXPECT_EQ(Observers().FindByType(EFPObserverArsonist::kType), nullptr);
}

TEST_F(CrimeObservers, EveryRecordSavesLoadsAndSavesAgainToTheSameBytes) {
  const uint32_t version = fpevents::kStreetObserverRecordVersion;
  EPerson* person = Man(0, 0);
  auto* rowdy = new EFPObserverRowdy(person->GetId());
  std::vector<std::unique_ptr<EFreeplayObserver>> made;
  made.emplace_back(new EFPObserverPickpocketing(person->GetId()));
  made.emplace_back(new EFPObserverSuicideDrowning(person->GetId()));
  made.emplace_back(new EFPObserverBomb(person->GetId(), true));
  made.emplace_back(rowdy);
  made.emplace_back(new EFPObserverArsonist(person->GetId()));
  made.emplace_back(new EFPObserverBomber(person->GetId()));
  made.emplace_back(new EFPObserverRunningAmok(person->GetId()));
  for (auto& observer : made) {
    SCOPED_TRACE(observer->GetType());
    const std::vector<uint8_t> first = Record(*observer, version, "first.bin");
    std::unique_ptr<EFreeplayObserver> loaded(CreateFreeplayObserverForLoad(observer->GetType()));
    ASSERT_NE(loaded, nullptr) << "a load creator";
    ASSERT_TRUE(Read(*loaded, version, "first.bin"));
    EXPECT_EQ(loaded->GetWatchedId(), person->GetId());
    EXPECT_EQ(Record(*loaded, version, "second.bin"), first);
    // A cut record is refused.
    const std::string cut = File("cut.bin");
    {
      BLArchive out;
      out.SetVersion(version);
      ASSERT_TRUE(out.OpenWrite(cut.c_str(), nullptr, 0, BLFM_WRITE));
      out.WriteInt32(observer->GetType());
      out.Close();
    }
    std::unique_ptr<EFreeplayObserver> refused(CreateFreeplayObserverForLoad(observer->GetType()));
    EXPECT_FALSE(Read(*refused, version, "cut.bin"));
  }
  // The drowning record of an older archive holds the base fields only, both ways.
  EFPObserverSuicideDrowning drowning(person->GetId());
  const std::vector<uint8_t> older = Record(drowning, version - 1, "older.bin");
  const std::vector<uint8_t> newer = Record(drowning, version, "newer.bin");
  EXPECT_LT(older.size(), newer.size());
  EFPObserverSuicideDrowning read;
  EXPECT_TRUE(Read(read, version - 1, "older.bin"));
  EXPECT_FALSE(read.IsDone());
}

}  // namespace
