// Stimuli and flight over the small person world: heat summed over a fire turn, shots against
// the resistance, the sideways step out of a vehicle's path, followers, the map boundary, the
// end of a flight and the bounded search for a free flight target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/polygon.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// A route finder that reports a collision for the first `blocked` queries (every query when
// negative) and counts them.
class BlockingRouter : public SceneRouteFinder {
 public:
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)rotation;
    (void)flags;
    (void)margin;
    queried.push_back(position);
    return blocked < 0 || static_cast<int>(queried.size()) <= blocked;
  }
  int blocked = 0;
  mutable std::vector<eng::Vec3> queried;
};

class PersonStimuli : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetSceneRouteFinder(&router);
  }
  void TearDown() override {
    SetSceneRouteFinder(nullptr);
    World::TearDown();
  }
  EPerson* Make(int32_t role, const eng::Vec3& position) {
    PrototypeTraits traits;
    traits.role = role;
    prototypes.push_back(MakePrototype(traits));
    return AddPerson(prototypes.back().get(), position);
  }
  // One tick with the fire-turn counter at that value.
  void TickAt(int counter) {
    session.fireTurn = counter;
    scene->TickObjects();
    session.gameTime += session.GetTickLength();
  }
  static EPersonStimulus Stimulus(int32_t type, float strength, const eng::Vec3& direction) {
    EPersonStimulus stimulus;
    stimulus.mType = type;
    stimulus.mStrength = strength;
    stimulus.mDirection = {direction.x, direction.y, direction.z, 1.0f};
    return stimulus;
  }

  BlockingRouter router;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

TEST_F(PersonStimuli, HeatOfTwoPerTickInjuresACivilianByTheTurnsSumAtTheFifthTick) {
  EPerson* civilian = Make(PRT_CIVILIAN, {0.0f, 0.0f, 0.0f});
  const float resistance = civilian->mResistance[IR_FIRE];
  // Five fire steps: the turn after the last evaluation starts at counter 1.
  for (int tick = 1; tick <= 4; ++tick) {
    civilian->ApplyDamage(1, 2.0f, civilian->mFireObject);
    TickAt(tick);
  }
  EXPECT_FLOAT_EQ(civilian->mHealth, 1000.0f);
  EXPECT_EQ(civilian->GetStimulusCount(), 4);
  EXPECT_TRUE(civilian->HasHotFire());
  EXPECT_TRUE(mission.CallsStartingWith("damaged:").empty());
  civilian->ApplyDamage(1, 2.0f, civilian->mFireObject);
  TickAt(0);
  // 10 of fire, less the resistance inside the injury.
  EXPECT_FLOAT_EQ(civilian->mHealth, 1000.0f - (10.0f - resistance));
  EXPECT_EQ(mission.CallsStartingWith("damaged:"),
            (std::vector<std::string>{"damaged:" + std::to_string(civilian->GetId()) + ":1"}));
  EXPECT_EQ(civilian->GetStimulusCount(), 0);
  EXPECT_FALSE(civilian->HasHotFire());
}

TEST_F(PersonStimuli, HeatOfThreeOrLessPerTurnHurtsNobody) {
  EPerson* civilian = Make(PRT_CIVILIAN, {0.0f, 0.0f, 0.0f});
  civilian->ApplyDamage(1, 3.0f, nullptr);
  TickAt(0);
  EXPECT_FLOAT_EQ(civilian->mHealth, 1000.0f);
}

TEST_F(PersonStimuli, AShotCountsAgainstTheShotResistance) {
  struct Case {
    float shot;
    float health;
    int recorded;
    float strength;
    int fleeLevel;
  };
  // A shot weaker than the resistance injures nothing, records nothing and causes no flight.
  const Case cases[] = {{50.0f, 1000.0f, 0, 0.0f, 0}, {60.0f, 1000.0f, 0, 0.0f, 0}, {80.0f, 980.0f, 1, 20.0f, 2}};
  float x = 0.0f;
  for (const Case& c : cases) {
    EPerson* shooter = Make(PRT_GANGSTER, {x, 0.0f, 0.0f});
    EPerson* person = Make(PRT_CIVILIAN, {x + 300.0f, 0.0f, 0.0f});
    x += 2000.0f;
    person->mResistance[IR_SHOT] = 60.0f;
    person->OnStimulus(2, c.shot, shooter->GetId());
    EXPECT_FLOAT_EQ(person->mHealth, c.health) << c.shot;
    ASSERT_EQ(person->GetStimulusCount(), c.recorded) << c.shot;
    EXPECT_EQ(person->mFleeLevel, c.fleeLevel) << c.shot;
    if (c.recorded == 1) {
      EPersonStimulus recorded;
      person->GetStimulus(0, recorded);
      EXPECT_FLOAT_EQ(recorded.mStrength, c.strength);
      // Away from the shooter.
      EXPECT_FLOAT_EQ(recorded.mDirection.x, 1.0f);
      EXPECT_EQ(recorded.mSourceId, shooter->GetId());
      // The immediate flight looked for a free place 250 away from the shooter.
      ASSERT_FALSE(router.queried.empty());
      EXPECT_FLOAT_EQ(router.queried.back().x, person->mPosition.x + 250.0f);
    }
  }
}

TEST_F(PersonStimuli, AVehicleMakesThePersonStepToTheSideOfItsPathItStandsOn) {
  struct Case {
    eng::Vec3 heading;
    eng::Vec3 offset;  // the person relative to the vehicle
  };
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f}, {300.0f, 40.0f, 0.0f}},  {{1.0f, 0.0f, 0.0f}, {300.0f, -40.0f, 0.0f}},
      {{-1.0f, 0.0f, 0.0f}, {-300.0f, 40.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}, {-10.0f, 300.0f, 0.0f}},
      {{0.0f, 1.0f, 0.0f}, {10.0f, 300.0f, 0.0f}},   {{0.6f, 0.8f, 0.0f}, {100.0f, 400.0f, 0.0f}},
      {{0.6f, 0.8f, 0.0f}, {300.0f, 200.0f, 0.0f}},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    EPerson* vehicle = Make(PRT_CIVILIAN, {x, 0.0f, 0.0f});
    vehicle->mMoveDirection = c.heading;
    EPerson* person = Make(PRT_CIVILIAN, {x + c.offset.x, c.offset.y, 0.0f});
    x += 3000.0f;
    person->OnStimulus(5, 50.0f, vehicle->GetId());
    ASSERT_EQ(person->GetStimulusCount(), 1);
    EPersonStimulus recorded;
    person->GetStimulus(0, recorded);
    const eng::Vec3 d{recorded.mDirection.x, recorded.mDirection.y, recorded.mDirection.z};
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
    // The side the person stands on (left of the heading when positive), and the step's side.
    const float standsLeft = c.heading.x * c.offset.y - c.heading.y * c.offset.x;
    const float stepsLeft = c.heading.x * d.y - c.heading.y * d.x;
    EXPECT_GT(standsLeft * stepsLeft, 0.0f) << c.heading.x << "," << c.heading.y << " " << c.offset.x << ","
                                             << c.offset.y;
    EXPECT_EQ(person->mFleeLevel, 2);
  }
  // A vehicle standing still: straight away from it.
  EPerson* parked = Make(PRT_CIVILIAN, {x, 0.0f, 0.0f});
  EPerson* person = Make(PRT_CIVILIAN, {x, 200.0f, 0.0f});
  person->OnStimulus(5, 50.0f, parked->GetId());
  EPersonStimulus recorded;
  person->GetStimulus(0, recorded);
  EXPECT_FLOAT_EQ(recorded.mDirection.y, 1.0f);
  EXPECT_FLOAT_EQ(recorded.mDirection.x, 0.0f);
}

TEST_F(PersonStimuli, AFollowerIgnoresEverythingButVehicles) {
  EPerson* leader = Make(PRT_SQUAD, {0.0f, 500.0f, 0.0f});
  EPerson* shooter = Make(PRT_GANGSTER, {0.0f, 0.0f, 0.0f});
  struct Case {
    int type;
    bool flees;
  };
  const Case cases[] = {{2, false}, {4, false}, {11, false}, {5, true}};
  float x = 0.0f;
  for (const Case& c : cases) {
    x += 300.0f;
    EPerson* follower = Make(PRT_CIVILIAN, {x, 0.0f, 0.0f});
    follower->mFollowLeaderId = leader->GetId();
    follower->OnStimulus(c.type, 50.0f, shooter->GetId());
    ASSERT_EQ(follower->GetStimulusCount(), 1) << c.type;
    EPersonStimulus recorded;
    follower->GetStimulus(0, recorded);
    EXPECT_EQ(recorded.mStrength > 0.0f, c.flees) << c.type;
    EXPECT_EQ(follower->mFleeLevel != 0, c.flees) << c.type;
  }
}

TEST_F(PersonStimuli, OutsideTheBoundaryOnlyHeatAndExplosionsReachThePersonButTheMissionHearsOfThem) {
  // The map's area: a square around the origin; the person stands outside it.
  scene->mMapOuterBoundaries.AddPoint(-100.0f, -100.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(100.0f, -100.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(100.0f, 100.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(-100.0f, 100.0f, 0.0f, false);
  EPerson* source = Make(PRT_GANGSTER, {0.0f, 0.0f, 0.0f});
  struct Case {
    int type;
    bool hook;
    int recorded;
  };
  // Type 7 reaches the mission but changes nothing else; type 3 is delivered and recorded.
  const Case cases[] = {{7, true, 0}, {8, true, 0}, {2, false, 0}, {4, false, 0}, {3, true, 1}};
  for (const Case& c : cases) {
    EPerson* person = Make(PRT_CIVILIAN, {500.0f, 0.0f, 0.0f});
    mission.calls.clear();
    person->OnStimulus(c.type, 50.0f, source->GetId());
    const std::string hit =
        "hit:" + std::to_string(person->GetId()) + ":" + std::to_string(source->GetId()) + ":" + std::to_string(c.type);
    EXPECT_EQ(mission.CallsStartingWith("hit:"), c.hook ? std::vector<std::string>{hit} : std::vector<std::string>{})
        << c.type;
    EXPECT_EQ(person->GetStimulusCount(), c.recorded) << c.type;
    if (c.type == 7) {
      EXPECT_EQ(person->mFleeLevel, 0);
      EXPECT_FLOAT_EQ(person->mHealth, 1000.0f);
      EXPECT_TRUE(ActionNames(*person).empty());
    }
  }
}

TEST_F(PersonStimuli, ASelectedUnitOfTheLocalPlayerEndsItsFlightAtTheNextEvaluation) {
  struct Case {
    bool selected;
    int fleeLevel;
  };
  const Case cases[] = {{true, 0}, {false, 2}};
  float x = 0.0f;
  for (const Case& c : cases) {
    EPerson* unit = Make(PRT_SQUAD, {x, 0.0f, 0.0f});
    x += 1000.0f;
    unit->SetControllable(true, false);
    if (c.selected) unit->Select();
    unit->mHealth = 800.0f;
    unit->mFleeLevel = 2;
    unit->mFleeDistance = 50.0f;
    unit->mFleeDirection = {1.0f, 0.0f, 0.0f, 1.0f};
    TickAt(0);
    EXPECT_EQ(unit->mFleeLevel, c.fleeLevel) << c.selected;
    if (c.selected) {
      EXPECT_FLOAT_EQ(unit->mFleeHealth, 0.7f * 800.0f);
      EXPECT_FLOAT_EQ(unit->mFleeDistance, 0.0f);
    } else {
      // The flight decays by 7 per evaluation.
      EXPECT_FLOAT_EQ(unit->mFleeDistance, 43.0f);
    }
  }
}

TEST_F(PersonStimuli, AFlightRunsOutAfterItsDistanceDecaysAndThePersonTurnsBackAndWaits) {
  EPerson* person = Make(PRT_CIVILIAN, {0.0f, 0.0f, 0.0f});
  person->mFleeLevel = 2;
  person->mFleeDistance = 10.0f;
  person->mFleeDirection = {1.0f, 0.0f, 0.0f, 1.0f};
  TickAt(0);
  EXPECT_EQ(person->mFleeLevel, 0);
  EXPECT_FLOAT_EQ(person->mFleeDistance, 0.0f);
  EXPECT_FLOAT_EQ(person->mFleeHealth, 700.0f);
  EXPECT_EQ(ActionNames(*person), (std::vector<std::string>{"EActionTurnTo", "EActionWait"}));
}

TEST_F(PersonStimuli, StimuliOnAFireTurnAddUpToAFlightAwayFromThem) {
  EPerson* person = Make(PRT_CIVILIAN, {0.0f, 0.0f, 0.0f});
  person->mStimuli.push_back(Stimulus(4, 30.0f, {1.0f, 0.0f, 0.0f}));
  person->mStimuli.push_back(Stimulus(4, 40.0f, {0.0f, 1.0f, 0.0f}));
  TickAt(0);
  // |(30, 40)| = 50, then the first decay is already behind it.
  EXPECT_FLOAT_EQ(person->mFleeDistance, 50.0f);
  EXPECT_NEAR(person->mFleeDirection.x, 0.6f, 1e-5f);
  EXPECT_NEAR(person->mFleeDirection.y, 0.8f, 1e-5f);
  // Only warnings (type 4): level 1.
  EXPECT_EQ(person->mFleeLevel, 1);
  ASSERT_FALSE(router.queried.empty());
  EXPECT_NEAR(router.queried.front().x, 150.0f, 1e-3f);
  EXPECT_NEAR(router.queried.front().y, 200.0f, 1e-3f);

  // A stimulus straight against the flight is turned aside instead of cancelling it.
  EPerson* other = Make(PRT_CIVILIAN, {2000.0f, 0.0f, 0.0f});
  other->mFleeDistance = 60.0f;
  other->mFleeDirection = {1.0f, 0.0f, 0.0f, 1.0f};
  other->mFleeLevel = 1;
  other->mStimuli.push_back(Stimulus(2, 60.0f, {-1.0f, 0.0f, 0.0f}));
  TickAt(0);
  EXPECT_GT(other->mFleeDistance, 3.0f);
  EXPECT_EQ(other->mFleeLevel, 2);
}

TEST_F(PersonStimuli, ARouteFinderThatNeverClearsEndsTheFlightSearchAfterTheBound) {
  EPerson* person = Make(PRT_CIVILIAN, {0.0f, 0.0f, 0.0f});
  router.blocked = -1;
  eng::Vec4 target{};
  EXPECT_FALSE(person->FindFlightTarget({1.0f, 0.0f, 0.0f, 1.0f}, target));
  EXPECT_EQ(static_cast<int>(router.queried.size()), EPerson::kMaxFlightTargetSteps + 1);
  EXPECT_FLOAT_EQ(router.queried.back().x, 250.0f + 75.0f * EPerson::kMaxFlightTargetSteps);

  // Through the evaluation: no flight move this turn, but the flight state stands.
  router.queried.clear();
  person->mStimuli.push_back(Stimulus(11, 50.0f, {0.0f, 1.0f, 0.0f}));
  TickAt(0);
  EXPECT_EQ(static_cast<int>(router.queried.size()), EPerson::kMaxFlightTargetSteps + 1);
  EXPECT_TRUE(ActionNames(*person).empty());
  EXPECT_EQ(person->mFleeLevel, 2);

  // A route finder that clears after three collisions: the target moved on three times.
  router.blocked = 3;
  router.queried.clear();
  ASSERT_TRUE(person->FindFlightTarget({0.0f, 1.0f, 0.0f, 1.0f}, target));
  EXPECT_FLOAT_EQ(target.y, 250.0f + 3.0f * 75.0f);
  EXPECT_FLOAT_EQ(target.x, 0.0f);
}

TEST_F(PersonStimuli, InjuredPersonsAndNegativeStrengthsAreRefused) {
  EPerson* source = Make(PRT_GANGSTER, {0.0f, 0.0f, 0.0f});
  EPerson* injured = Make(PRT_CIVILIAN, {300.0f, 0.0f, 0.0f});
  injured->mInjuryState = 1;
  injured->OnStimulus(4, 50.0f, source->GetId());
  EXPECT_EQ(injured->GetStimulusCount(), 0);
  EPerson* healthy = Make(PRT_CIVILIAN, {600.0f, 0.0f, 0.0f});
  healthy->OnStimulus(4, -5.0f, source->GetId());
  EXPECT_EQ(healthy->GetStimulusCount(), 0);
  // Types without a reaction of their own are dropped after the mission heard of them.
  healthy->OnStimulus(6, 50.0f, source->GetId());
  healthy->OnStimulus(10, 50.0f, source->GetId());
  EXPECT_EQ(healthy->GetStimulusCount(), 0);
  EXPECT_EQ(mission.CallsStartingWith("hit:").size(), 4u);
  // An injured person only drops its flight at the evaluation.
  injured->mFleeLevel = 2;
  TickAt(0);
  EXPECT_EQ(injured->mFleeLevel, 0);
}

}  // namespace
