// The civilian role's behaviours over the persons' small world: still civilians, gazers at gazer
// locations and targets, passengers of a smoking vehicle, zombies and their victims, ice
// skaters, and the role's archive tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/find_path.h"
#include "game/actors/path.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_search.h"
#include "net/netarchive.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::PrototypeTraits;

// A vehicle stand-in that a civilian can sit in: it smokes when told to.
class SmokingCar : public EGenericObject {
 public:
  SmokingCar() : EGenericObject(AK_VEHICLE) {}
  bool IsSmokingVehicle() const override { return smoking; }
  bool smoking = false;
};

class Civilians : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EPath::RegisterClass();
    adult = personworld::MakePrototype(PrototypeTraits{});
    PrototypeTraits kid;
    kid.gender = 2;
    child = personworld::MakePrototype(kid);
  }

  EPerson* AddCivilian(const eng::Vec3& at, int32_t behaviour, Prototype* prototype = nullptr) {
    EPerson* person = AddPerson(prototype != nullptr ? prototype : adult.get(), at);
    person->SetRole(PRT_CIVILIAN, true);
    EXPECT_TRUE(person->SetBehaviour(behaviour));
    return person;
  }
  // The civilian role of the person; a failure (and a spare role) when it has none.
  static PersonRoleCivilian& Role(EPerson& person) {
    auto* role = dynamic_cast<PersonRoleCivilian*>(person.GetRole());
    if (role != nullptr) return *role;
    ADD_FAILURE() << "no civilian role";
    static PersonRoleCivilian spare(nullptr);
    return spare;
  }

  EPath* AddPath(const char16_t* name, const std::vector<eng::Vec3>& points) {
    auto* path = static_cast<EPath*>(scene->CreatePath());
    path->SetName(BLWString(name));
    Polygon line;
    for (const eng::Vec3& point : points) line.AddPoint(point, false);
    path->SetPoints(line);
    return path;
  }

  static bool Holds(const WaitingPoint& point, const EPerson& person) {
    for (const Actor* visitor : point.GetPersons())
      if (visitor == &person) return true;
    return false;
  }

  std::unique_ptr<PersonPrototype> adult;
  std::unique_ptr<PersonPrototype> child;
};

TEST_F(Civilians, StillCivilianNeverMovesOnItsOwn) {
  // Waiting points of every civil kind around: behaviour 2 takes none of them.
  AddWaitingPoint(WaitingPoint::WT_CIVIL_WAIT, {0, 0, 0}, 300.0f);
  AddWaitingPoint(WaitingPoint::WT_GAZER_LOCATION, {100, 0, 0}, 300.0f);
  EPerson* still = AddCivilian({10, 10, 0}, PersonRoleCivilian::kStill);
  for (int tick = 0; tick < 200; ++tick) Tick();
  EXPECT_FALSE(still->HasActions());
  EXPECT_EQ(Role(*still).GetWaitingPoint(), nullptr);
  EXPECT_FLOAT_EQ(still->mPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(still->mPosition.y, 10.0f);
}

// A gazer arrived at its gazer location, ready for the release rules.
class Gazers : public Civilians {
 protected:
  void SetUp() override {
    Civilians::SetUp();
    point = AddWaitingPoint(WaitingPoint::WT_GAZER_LOCATION, {0, 0, 0}, 200.0f);
    point->SetCatchmentRadius(800.0f);
    gazer = AddCivilian({500, 0, 0}, PersonRoleCivilian::kGazer);
    ASSERT_TRUE(Role(*gazer).FindGazerSpot());
    gazer->ClearActions();
    Stand(*gazer, {50, 0, 0});
    Role(*gazer).Update();  // arrives inside the radius
  }
  WaitingPoint* point = nullptr;
  EPerson* gazer = nullptr;
};

TEST_F(Gazers, ArrivedGazerGazesAndIsListed) {
  EXPECT_TRUE(Role(*gazer).IsGazing());
  EXPECT_TRUE(Holds(*point, *gazer));
  EXPECT_EQ(Role(*gazer).mLastWaitingPointId, point->GetId());
}

TEST_F(Gazers, ShotGazerLeavesItsPoint) {
  gazer->ClearActions();
  gazer->mInjuryState = 1;
  Role(*gazer).Update();
  EXPECT_EQ(Role(*gazer).GetWaitingPoint(), nullptr);
  EXPECT_FALSE(Role(*gazer).IsGazing());
  EXPECT_FALSE(Holds(*point, *gazer));
  EXPECT_EQ(Role(*gazer).mLastWaitingPointId, -1);
}

TEST_F(Gazers, GazerPutOnAPathLosesItsPoint) {
  gazer->ClearActions();
  EPath* path = AddPath(u"stroll", {{0, 0, 0}, {1000, 0, 0}});
  gazer->mPath = path;
  gazer->StartPathMotion();
  ASSERT_TRUE(gazer->IsFollowingPath());
  Role(*gazer).Update();
  EXPECT_EQ(Role(*gazer).GetWaitingPoint(), nullptr);
  EXPECT_FALSE(Holds(*point, *gazer));
  EXPECT_FALSE(gazer->IsFollowingPath());
}

TEST_F(Gazers, DeletedPointIsForgottenNotFollowed) {
  // The point is held by identifier: once it is gone the gazer looks for another spot.
  const int32_t id = point->GetId();
  scene->RemoveWaitingPoint(point);
  point = nullptr;
  ASSERT_EQ(scene->FindWaitingPoint(id), nullptr);
  gazer->ClearActions();
  Role(*gazer).Update();
  EXPECT_EQ(Role(*gazer).GetWaitingPoint(), nullptr);
  EXPECT_EQ(Role(*gazer).mWaitingPointId, -1);
}

TEST_F(Civilians, GazerTargetIsWatchedFromTheRing) {
  // Ring of radius 300 around the target; table of where the civilian stands.
  struct Case {
    float x;
    bool walks;
  };
  const Case cases[] = {{120.0f, true}, {310.0f, false}, {600.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    WaitingPoint* target = AddWaitingPoint(WaitingPoint::WT_GAZER_TARGET, {0, 0, 0}, 300.0f);
    target->SetCatchmentRadius(1000.0f);
    EPerson* civilian = AddCivilian({c.x, 0, 0}, PersonRoleCivilian::kGazer);
    ASSERT_TRUE(Role(*civilian).FindGazerSpot());
    const std::vector<std::string> names = ActionNames(*civilian);
    if (c.walks) {
      // It walks: the point is taken and the last action is the long gaze.
      EXPECT_EQ(Role(*civilian).GetWaitingPoint(), target);
      ASSERT_FALSE(names.empty());
      EXPECT_EQ(names.back(), "EActionWait");
      EXPECT_NE(std::find(names.begin(), names.end(), "EActionTurnTo"), names.end());
      const auto* last = dynamic_cast<const EActionWait*>(civilian->GetActionList().GetAt(civilian->GetActionCount() - 1));
      ASSERT_NE(last, nullptr);
      if (last != nullptr) {
        EXPECT_GE(last->GetDuration(), 15.0f);
        EXPECT_LE(last->GetDuration(), 25.0f);
      }
    } else {
      // Near enough: it turns to the centre and waits 3 seconds where it is.
      EXPECT_EQ(names, (std::vector<std::string>{"EActionTurnTo", "EActionWait"}));
      EXPECT_EQ(Role(*civilian).GetWaitingPoint(), nullptr);
    }
    scene->RemoveActor(civilian);
    scene->RemoveWaitingPoint(target);
  }
}

// A civilian a doctor cares for stands for him: the behaviours that would walk it off (a stroller
// towards its waiting point, a gazer out to a gazer target's ring) leave the doctor's hold alone
// while the under-treatment flag is set, and take over again once it is cleared.
TEST_F(Civilians, APatientUnderADoctorsCareKeepsTheHold) {
  struct Case {
    const char* what;
    int32_t behaviour;
    int32_t pointType;
    float x;  // where it stands: inside the stroller's point, off the gazer target's ring
  };
  const Case cases[] = {{"stroller", PersonRoleCivilian::kStroller, WaitingPoint::WT_CIVIL_WAIT, 250.0f},
                        {"gazer", PersonRoleCivilian::kGazer, WaitingPoint::WT_GAZER_TARGET, 900.0f}};
  const std::vector<std::string> hold{"EActionTurnTo", "EActionNOP"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingPoint* point = AddWaitingPoint(c.pointType, {0, 0, 0}, 300.0f);
    point->SetCatchmentRadius(2000.0f);
    EPerson* patient = AddCivilian({c.x, 0, 0}, c.behaviour);
    patient->mContaminated[2] = true;
    patient->mTreated = true;
    patient->PushAction<EActionTurnTo>(APM_REPLACE, 950.0f, 0.0f, 0.0f, 0.0f);
    patient->PushAction<EActionNOP>(APM_APPEND);
    for (int tick = 0; tick < 5; ++tick) Role(*patient).Update();
    EXPECT_EQ(ActionNames(*patient), hold);
    EXPECT_EQ(Role(*patient).GetWaitingPoint(), nullptr);
    // The care over, the behaviour walks it on as before.
    patient->mTreated = false;
    Role(*patient).Update();
    EXPECT_NE(ActionNames(*patient), hold);
    scene->RemoveActor(patient);
    scene->RemoveWaitingPoint(point);
  }
}

TEST_F(Civilians, PassengerOfASmokingCarGetsOutAndStrolls) {
  auto* car = static_cast<SmokingCar*>(scene->AddActor(new SmokingCar(), false));
  EPerson* passenger = AddCivilian({0, 0, 0}, PersonRoleCivilian::kTaxiPassenger);
  passenger->SetVehicleId(car->GetId());
  Role(*passenger).Update();
  EXPECT_FALSE(passenger->HasActions());
  EXPECT_EQ(Role(*passenger).GetBehaviour(), PersonRoleCivilian::kTaxiPassenger);
  car->smoking = true;
  Role(*passenger).Update();
  EXPECT_EQ(ActionNames(*passenger), std::vector<std::string>{"EActionLeaveCar"});
  EXPECT_EQ(Role(*passenger).GetBehaviour(), PersonRoleCivilian::kStroller);
  EXPECT_EQ(Role(*passenger).mLastWaitingPointId, -1);
  passenger->SetVehicleId(-1);
}

TEST_F(Civilians, PassengerWalksToTheNearestTaxiStationAndArrives) {
  WaitingPoint* far = AddWaitingPoint(WaitingPoint::WT_TAXI_STATION, {3000, 0, 0}, 100.0f);
  WaitingPoint* near = AddWaitingPoint(WaitingPoint::WT_TAXI_STATION, {800, 0, 0}, 100.0f);
  AddWaitingPoint(WaitingPoint::WT_BUS_STOP, {100, 0, 0}, 100.0f);
  EPerson* passenger = AddCivilian({0, 0, 0}, PersonRoleCivilian::kTaxiPassenger);
  Role(*passenger).Update();
  EXPECT_EQ(Role(*passenger).GetWaitingPoint(), near);
  EXPECT_FALSE(Holds(*near, *passenger));
  EXPECT_FALSE(Holds(*far, *passenger));
  // Standing at the stand it arrives and joins the queue.
  passenger->ClearActions();
  Stand(*passenger, {820, 0, 0});
  Role(*passenger).Update();
  EXPECT_TRUE(Role(*passenger).mArrived);
  EXPECT_TRUE(Holds(*near, *passenger));
}

// A zombie and persons around it.
class Zombies : public Civilians {};

TEST_F(Zombies, HitZombieDiesAndFadesAfterFiveSeconds) {
  EPerson* zombie = AddCivilian({0, 0, 0}, PersonRoleCivilian::kZombie);
  zombie->mInjuryState = 1;
  Role(*zombie).Update();
  EXPECT_LE(zombie->mLife, -30.0f);
  const std::vector<std::string> names = ActionNames(*zombie);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "EActionWait");
  EXPECT_EQ(names.back(), "EActionDisappear");
  const EAction* fade = zombie->GetActionList().GetAt(zombie->GetActionCount() - 1);
  ASSERT_NE(fade, nullptr);
  if (fade != nullptr) {
    EActionInfo info;
    const_cast<EAction*>(fade)->GetInfo(info);
    EXPECT_FLOAT_EQ(info.GetFloat(1), 5.0f);
  }
  // Its life is gone: within a few ticks it is dead.
  for (int tick = 0; tick < 100 && zombie->mInjuryState != 3; ++tick) Tick();
  EXPECT_EQ(zombie->mInjuryState, 3);
}

TEST_F(Zombies, ChildrenAreNeverVictims) {
  EPerson* zombie = AddCivilian({0, 0, 0}, PersonRoleCivilian::kZombie);
  EPerson* kid = AddCivilian({300, 0, 0}, PersonRoleCivilian::kStroller, child.get());
  for (int i = 0; i < 20; ++i) Role(*zombie).Update();
  EXPECT_FALSE(zombie->HasAction("EActionZombieBite"));
  EXPECT_NE(Role(*zombie).mStep, kid->GetId());
  // An adult farther away is chosen over the nearer child.
  EPerson* grown = AddCivilian({900, 0, 0}, PersonRoleCivilian::kStroller);
  Role(*zombie).Update();
  EXPECT_EQ(Role(*zombie).mStep, grown->GetId());
  EXPECT_TRUE(zombie->HasAction("EActionZombieBite"));
}

TEST_F(Zombies, OtherZombiesHurtAndFarPersonsAreSpared) {
  EPerson* zombie = AddCivilian({0, 0, 0}, PersonRoleCivilian::kZombie);
  AddCivilian({200, 0, 0}, PersonRoleCivilian::kZombie);
  EPerson* hurt = AddCivilian({300, 0, 0}, PersonRoleCivilian::kStroller);
  hurt->mInjuryState = 1;
  AddCivilian({4000, 0, 0}, PersonRoleCivilian::kStroller);
  Role(*zombie).Update();
  EXPECT_FALSE(zombie->HasAction("EActionZombieBite"));
}

class Skaters : public Civilians {};

TEST_F(Skaters, NoRinkPathWithin500KeepsTheSkaterInPlace) {
  AddPath(u"toIceRink", {{900, 0, 0}, {1500, 0, 0}});
  EPerson* skater = AddCivilian({0, 0, 0}, PersonRoleCivilian::kIceSkater);
  for (int i = 0; i < 10; ++i) Role(*skater).Update();
  EXPECT_EQ(Role(*skater).mStep, 0);
  EXPECT_EQ(skater->mPath, nullptr);
}

TEST_F(Skaters, RinkPathsLeadOntoTheIceAndSkatingCountsTicks) {
  EPath* way = AddPath(u"toIceRink", {{300, 0, 0}, {600, 0, 0}});
  EPath* rink = AddPath(u"IceRink", {{0, 400, 0}, {200, 400, 0}});
  EPerson* skater = AddCivilian({0, 0, 0}, PersonRoleCivilian::kIceSkater);
  Role(*skater).Update();
  EXPECT_EQ(Role(*skater).mStep, 1);
  EXPECT_EQ(skater->mPath, way);
  Role(*skater).Update();
  EXPECT_EQ(Role(*skater).mStep, 2);
  EXPECT_EQ(skater->mPath, rink);
  EXPECT_TRUE(Role(*skater).IsOnIce());
  // Skating time grows by the tick length per update, whatever the frame rate.
  Role(*skater).mSkateDuration = 1.0f;
  for (int i = 0; i < 10; ++i) Role(*skater).Update();
  EXPECT_NEAR(Role(*skater).mSkateTime, 0.5f, 1e-4f);
  int updates = 10;
  while (Role(*skater).mStep == 2 && updates < 40) {
    Role(*skater).Update();
    ++updates;
  }
  // Off the ice once the duration has passed, back along the way in.
  EXPECT_EQ(Role(*skater).mStep, 3);
  EXPECT_GE(updates, 20);
  EXPECT_LE(updates, 22);
  EXPECT_EQ(skater->mPath, way);
  // Then it leaves the map.
  Role(*skater).Update();
  EXPECT_TRUE(skater->HasAction("EActionDeleteOwner"));
  EXPECT_EQ(Role(*skater).mStep, 0);
}

// A free-terrain route search that goes on computing until the test ends it; every start is
// counted, so a walk that is thrown away and asked for again shows.
class RoleCivilianHeldSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  void Compute(double) override {}
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess) out.Assign(mPath);
    return mState;
  }
  // Ends the search with a straight route from its start to `end`.
  void Succeed(const eng::Vec3& end) {
    mState = kSuccess;
    mPath.Clear();
    mPath.SetType(ERouterPath::kPolyline);
    mPath.AddNode(mStartPosition, 0.0f, 1);
    mPath.AddNode({end.x, end.y, end.z, 1.0f}, 0.0f, 1);
  }
  static inline int starts = 0;
};

std::unique_ptr<ERouterSearch> MakeRoleCivilianHeldSearch() {
  return std::make_unique<RoleCivilianHeldSearch>(ERouterSearch::kLocal);
}
std::unique_ptr<ERouterSearch> StartRoleCivilianHeldSearch(EGenericObject* object, const ETransform& start,
                                                           const ERouterTarget* target, int32_t flags, int32_t, int32_t) {
  ++RoleCivilianHeldSearch::starts;
  return std::make_unique<RoleCivilianHeldSearch>(ERouterSearch::kLocal, object, start, target, flags);
}

// Wanderers (behaviour 6) whose walks go to a route finder that answers only when told.
class Wanderers : public Civilians {
 protected:
  void SetUp() override {
    Civilians::SetUp();
    RoleCivilianHeldSearch::starts = 0;
    if (const ERouteFinder::SearchKind* existing = ERouteFinder::FindSearchKind(ERouterSearch::kLocal))
      savedKind = *existing;
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal, {&MakeRoleCivilianHeldSearch, &StartRoleCivilianHeldSearch});
    finder = std::make_unique<ERouteFinder>();
  }
  void TearDown() override {
    World::TearDown();  // the scene goes first: its persons' searches are still entered
    finder.reset();
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal, savedKind);
  }
  RoleCivilianHeldSearch* SearchOf(const EPerson& person) const {
    return dynamic_cast<RoleCivilianHeldSearch*>(finder->FindSearch(&person));
  }
  std::unique_ptr<ERouteFinder> finder;
  ERouteFinder::SearchKind savedKind;
};

TEST_F(Wanderers, AWalkNotYetSetOffIsKeptAndOneThatHaltedIsReplaced) {
  EPerson* wanderer = AddCivilian({0, 0, 0}, PersonRoleCivilian::kWanderer);
  // It cannot walk: once its route is found it stands on it.
  wanderer->SetSpeed(0.0f);

  // Another action put a walk in front of itself; the role looks before the walk has run once.
  // Throwing the walk away would throw away what queued it too.
  wanderer->PushAction<EActionWait>(APM_REPLACE, 30.0f);
  wanderer->MoveToPoint(APM_NEXT, eng::Vec4{300.0f, 0.0f, 0.0f, 1.0f}, false);
  const std::vector<std::string> queued{"EActionFindPath", "EActionWait"};
  ASSERT_EQ(ActionNames(*wanderer), queued);
  Role(*wanderer).Update();
  EXPECT_EQ(ActionNames(*wanderer), queued) << "a walk that has not started was given up";

  // The walk plans and its route is searched: kept for as long as the search lasts.
  for (int tick = 0; tick < 40; ++tick) Tick();
  const auto* walk = dynamic_cast<const EActionFindPath*>(wanderer->GetActionList().GetCurrent());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetState(), EActionFindPath::kSearching);
  EXPECT_EQ(RoleCivilianHeldSearch::starts, 1) << "the walk whose route is still searched was given up";
  EXPECT_EQ(ActionNames(*wanderer), queued);

  // The route comes and the walk follows it; once the person has come to a halt on it, the next
  // look gives the walk up for a new one of its own.
  RoleCivilianHeldSearch* search = SearchOf(*wanderer);
  ASSERT_NE(search, nullptr);
  search->Succeed({300, 0, 0});
  Tick();
  ASSERT_EQ(walk, wanderer->GetActionList().GetCurrent());
  EXPECT_EQ(walk->GetState(), EActionFindPath::kFollowing);
  wanderer->StopPathMotion();
  for (int tick = 0; tick < 40 && RoleCivilianHeldSearch::starts == 1; ++tick) Tick();
  EXPECT_EQ(RoleCivilianHeldSearch::starts, 2) << "the halted walk was kept";
  // The new walk replaced the list (it may wave for help after it).
  const std::vector<std::string> names = ActionNames(*wanderer);
  const std::vector<std::string> alone{"EActionFindPath"};
  const std::vector<std::string> waving{"EActionFindPath", "EActionSwitchAnim", "EActionWait"};
  EXPECT_TRUE(names == alone || names == waving);
}

TEST_F(Civilians, ArchiveTailRoundTripsAndRefusesBadBehaviour) {
  EPerson* civilian = AddCivilian({0, 0, 0}, PersonRoleCivilian::kIceSkater);
  PersonRoleCivilian& role = Role(*civilian);
  role.mArrived = true;
  role.mStep = 2;
  role.mSkateTime = 12.5f;
  role.mSkateDuration = 700.0f;
  BLNetArchive written;
  ASSERT_TRUE(role.SerializeTo(written));
  {
    PersonRoleCivilian copy(nullptr);
    BLNetArchive reading(written.GetStream());
    ASSERT_TRUE(copy.SerializeFrom(reading));
    EXPECT_EQ(copy.GetBehaviour(), PersonRoleCivilian::kIceSkater);
    EXPECT_TRUE(copy.mArrived);
    EXPECT_EQ(copy.mStep, 2);
    EXPECT_FLOAT_EQ(copy.mSkateTime, 12.5f);
    EXPECT_FLOAT_EQ(copy.mSkateDuration, 700.0f);
    EXPECT_EQ(copy.mWaitingPointId, -1);
  }
  // Base part, then behaviour 42: refused, the role unchanged.
  BLNetArchive bad;
  PersonRoleInfo base(PRT_CIVILIAN, nullptr);
  ASSERT_TRUE(base.SerializeTo(bad));
  bad.WriteInt32(42);
  bad.WriteBool(false);
  for (int i = 0; i < 5; ++i) bad.WriteInt32(-1);
  bad.WriteFloat(0.0f);
  bad.WriteFloat(1.0f);
  PersonRoleCivilian target(nullptr);
  BLNetArchive reading(bad.GetStream());
  EXPECT_FALSE(target.SerializeFrom(reading));
  EXPECT_EQ(target.GetBehaviour(), 0);
}

}  // namespace
