// Vehicle damage: the defect threshold and what damage leaves alone, the consequences of a
// defect, the smoke level's run to the explosion (and a mission holding it back), cooling, shots
// and blasts with their pending damage and the removal after a blast, the persons inside an
// explosion or a burn-out, the gangster rule, the ambulance's patients on leaving, and a
// multiplayer client's share of an explosion.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "baselib/blstring.h"
#include "game/objects/fire_object.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Records the vehicle hooks and can refuse explosions or name the smoke effect.
class DamageMission : public vehicleworld::Mission {
 public:
  // The flag is read at each question, so a test can allow the explosion in the middle of a run
  // and the next tick sees it.
  bool IsExplosionAllowed(EGenericObject* object) override {
    (void)object;
    return allowExplosion;
  }
  BLString GetVehicleLabel(EGenericObject* vehicle) override {
    (void)vehicle;
    return label;
  }
  void OnVehicleDamaged(EGenericObject* vehicle) override { calls.push_back("damaged:" + Id(vehicle)); }
  void OnVehicleWrecked(EGenericObject* vehicle) override { calls.push_back("wrecked:" + Id(vehicle)); }
  void OnVehicleExtinguished(EGenericObject* vehicle) override { calls.push_back("extinguished:" + Id(vehicle)); }
  // Only the vehicle and the kind are recorded. The strength of a hit is checked through the
  // vehicle's energy and pending damage instead.
  void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) override {
    (void)value;
    calls.push_back("hit:" + Id(vehicle) + ":" + std::to_string(kind));
  }
  static std::string Id(const EGenericObject* object) { return std::to_string(object != nullptr ? object->GetId() : -1); }
  // Counts by the start of the text, so "hit:" takes in the hits of all vehicles. Tests that run
  // several cases clear the calls first or expect the sum.
  int Count(const std::string& prefix) const { return static_cast<int>(CallsStartingWith(prefix).size()); }

  bool allowExplosion = true;
  BLString label;
};

// Records the players' scores and the camera shakes.
class DamageSession : public vehicleworld::Session {
 public:
  void AddPlayerScore(int player, int scoreKind) override { scores.push_back({player, scoreKind}); }
  void ShakeCamera(float duration, float strength) override { shakes.push_back({duration, strength}); }
  struct Score {
    int player;
    int kind;
    // The comparison lets a test compare whole score lists, so a missing, an extra or a wrongly
    // ordered score fails.
    bool operator==(const Score& other) const { return player == other.player && kind == other.kind; }
  };
  struct Shake {
    float duration;
    float strength;
  };
  std::vector<Score> scores;
  std::vector<Shake> shakes;
};

class VehicleDamageNetEvents : public SceneNetEvents {
 public:
  // Keeps the ids the host would announce to its clients. A client's own explosion must leave this
  // list as it is.
  void QueueExplodeVehicle(int32_t id) override { exploded.push_back(id); }
  std::vector<int32_t> exploded;
};

class VehicleDamageFreeplay : public SceneFreeplay {
 public:
  bool IsRunning() const override { return running; }
  void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) override {
    (void)vehicle;
    (void)value;
    hits.push_back(kind);
  }
  bool running = false;
  std::vector<int32_t> hits;
};

class VehicleDamage : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    // Session, net events and freeplay are set after the base SetUp so that the recorders of this
    // fixture receive the calls. The mission is reached through the session.
    SetSceneGameSession(&damageSession);
    SetSceneNetEvents(&netEvents);
    SetSceneFreeplay(&freeplay);
    damageSession.mission = &damageMission;
  }
  void TearDown() override {
    // The scene is destroyed while the recorders are still set and the prototypes still exist,
    // because its actors may use both until they are gone. Only then are the pointers into this
    // fixture cleared.
    scene.reset();
    SetSceneFreeplay(nullptr);
    SetSceneNetEvents(nullptr);
    vehicleworld::World::TearDown();
  }
  // Each vehicle gets a prototype of its own, kept to the end of the test. Vehicles of earlier
  // cases remain in the scene and keep ticking unless the test removes them.
  EVehicle* MakeVehicle(const VehicleTraits& traits) {
    prototypes.push_back(MakeVehiclePrototype(traits));
    return AddVehicle(prototypes.back().get());
  }
  // The roles used in this file are 1 for a civilian, 2 for a squad member, 3 for a gangster, 4
  // for a drowning person and 5 for an animal.
  EPerson* MakePerson(int32_t role) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    personPrototypes.push_back(personworld::MakePrototype(traits));
    return AddPerson(personPrototypes.back().get());
  }
  // Ticks until the vehicle is a wreck (at most `limit` ticks); the ticks it took, -1 if never.
  int TicksUntilWreck(EVehicle& vehicle, int limit) {
    // The check follows the tick, so a result of 1 means that the vehicle went at the very next
    // tick. One that was a wreck before the call also gives 1.
    for (int tick = 1; tick <= limit; ++tick) {
      Tick();
      if (vehicle.mWreck) return tick;
    }
    return -1;
  }
  static std::string HeadAction(const EGenericObject& object) {
    const EAction* head = object.GetActionList().GetCurrent();
    return head != nullptr ? head->GetName() : "";
  }

  DamageSession damageSession;
  DamageMission damageMission;
  VehicleDamageNetEvents netEvents;
  VehicleDamageFreeplay freeplay;
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
  std::vector<std::unique_ptr<PersonPrototype>> personPrototypes;
};

// ---- Damage and the defect threshold ----

TEST_F(VehicleDamage, DamageMakesAVehicleDefectBelowElevenPercentAndLeavesTheRestAlone) {
  struct Case {
    const char* what;
    int32_t type;
    bool smoking;
    bool wreck;
    float amount;
    float energy;  // after
    bool defect;   // smoking after
    int damagedHooks;
  };
  // An intact vehicle has 5000 energy, and eleven percent of that is 550. After 4460 damage 540 is
  // left, which is below the limit, so the vehicle becomes defect and its energy drops to 0. After
  // 4440 damage 560 is left and is simply kept.
  const Case cases[] = {
      {"4460 leaves 540, below 550", 8, false, false, 4460.0f, 0.0f, true, 1},
      {"4440 leaves 560", 8, false, false, 4440.0f, 560.0f, false, 1},
      {"a smoking vehicle", 8, true, false, 1000.0f, 0.0f, true, 0},
      {"a negative amount on an intact one", 8, false, false, -500.0f, 5000.0f, false, 0},
      {"a wreck", 8, false, true, 5000.0f, 5000.0f, false, 0},
      {"the fire drone", 411, false, false, 5000.0f, 5000.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    damageMission.calls.clear();
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(c.type));
    ASSERT_NE(vehicle, nullptr);
    if (vehicle != nullptr) {
      if (c.smoking) vehicle->SetDestroyed(true);
      // The flag is set directly, without an explosion, so the energy is still 5000 and it can be
      // seen that damage leaves a wreck alone.
      vehicle->mWreck = c.wreck;
      const float level = vehicle->mSmokeLevel;
      // Cleared a second time because making the vehicle smoke in the set-up can itself record a
      // hook. Only the calls of the damage below may count.
      damageMission.calls.clear();
      vehicle->Damage(c.amount);
      EXPECT_FLOAT_EQ(vehicle->mEnergy, c.energy);
      EXPECT_EQ(vehicle->mSmoking, c.defect);
      EXPECT_EQ(vehicle->mOnFire, c.defect);
      // Damage must not push the smoke level, not even on a vehicle that already smokes. The level
      // rises with time.
      EXPECT_FLOAT_EQ(vehicle->mSmokeLevel, level);
      EXPECT_EQ(damageMission.Count("damaged:"), c.damagedHooks);
    }
  }
}

TEST_F(VehicleDamage, ADefectVehicleIsUnusableItsLightsOffAndItsOccupantsGetOut) {
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8).Passengers(2).Transports(1).LightTypes({2, 3}));
  ASSERT_NE(vehicle, nullptr);
  EPerson* driver = MakePerson(2);
  EPerson* patient = MakePerson(1);
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(patient, nullptr);
  if (vehicle != nullptr && driver != nullptr && patient != nullptr) {
    ASSERT_TRUE(vehicle->AddPassenger(driver));
    ASSERT_TRUE(vehicle->AddTransported(patient));
    // Bits under the mask 0xFF0000 are set along with the transportable flag. The defect must
    // clear the first and keep the second.
    vehicle->SetFlag(0x30000u | OF_TRANSPORTABLE);
    // Only one of the two lights is ever switched, so the other has no stored state before the
    // defect.
    vehicle->SetLightStatus(1, true);
    damageSession.multiplayer = true;
    // The host flag matters for two checks below: the occupants are ordered out here, and the
    // defect is scored for the vehicle's player.
    damageSession.host = true;
    vehicle->SetPlayer(2);
    ASSERT_TRUE(vehicle->IsControllable());

    vehicle->SetDestroyed(true);
    EXPECT_TRUE(vehicle->mSmoking);
    EXPECT_TRUE(vehicle->mOnFire);
    EXPECT_FALSE(vehicle->IsControllable());
    EXPECT_EQ(vehicle->GetCommandGroupCount(), 0);
    EXPECT_FALSE(vehicle->HasFlag(0xFF0000u));
    EXPECT_TRUE(vehicle->HasFlag(OF_TRANSPORTABLE));
    EXPECT_FLOAT_EQ(vehicle->mDarken, 1.0f);
    // Every light marked off, including those that had no entry yet.
    ASSERT_EQ(vehicle->mLightStates.GetCount(), 2);
    for (auto* node = vehicle->mLightStates.First(); node != nullptr; node = vehicle->mLightStates.Next(node))
      EXPECT_EQ(node->mValue, 0) << node->mKey;
    // No tick has run since the defect, so both occupants are still inside. What is checked is
    // that leaving is their current action.
    EXPECT_EQ(HeadAction(*driver), "EActionLeaveCar");
    EXPECT_EQ(HeadAction(*patient), "EActionLeaveCar");
    const std::vector<DamageSession::Score> scores{{2, SceneGameSession::ECS_VEHICLE_DEFECT}};
    EXPECT_EQ(damageSession.scores, scores);
    // Only a change of state does anything.
    vehicle->SetDestroyed(true);
    // Were the second call to run through, the player would be charged twice for one vehicle.
    EXPECT_EQ(damageSession.scores.size(), 1u);
  }
}

TEST_F(VehicleDamage, OnAClientTheOccupantsOfADefectVehicleStayForTheHostToMove) {
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(25).Passengers(1));
  EPerson* driver = MakePerson(1);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(driver, nullptr);
  if (vehicle != nullptr && driver != nullptr) {
    ASSERT_TRUE(vehicle->AddPassenger(driver));
    damageSession.multiplayer = true;
    // A multiplayer session of this kind without the host flag makes this machine a client. The
    // vehicle smokes here too, but its driver gets no action.
    damageSession.kind = 4;
    vehicle->SetDestroyed(true);
    EXPECT_TRUE(vehicle->mSmoking);
    EXPECT_EQ(HeadAction(*driver), "");
    // A civil vehicle scores for nobody.
    EXPECT_TRUE(damageSession.scores.empty());
  }
}

// ---- Smoke and explosion ----

TEST_F(VehicleDamage, ADefectVehicleExplodesTenSmokeDurationsLaterWithItsEffect) {
  struct Case {
    float duration;
    const char* effect;
    float seconds;
  };
  // The time is ten times the duration, as the level climbs by one in each duration until it
  // reaches ten: 1.5 gives 15 seconds, or 300 ticks. The effect changes somewhere between the
  // durations 1.7 and 2.0.
  const Case cases[] = {{1.5f, "carburns01", 15.0f}, {1.7f, "carburns01", 17.0f}, {2.0f, "SmokeAccidentCar", 20.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect + std::string(" ") + std::to_string(c.duration));
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8));
    ASSERT_NE(vehicle, nullptr);
    if (vehicle != nullptr) {
      // The duration has to be set before the damage, because the effect is chosen from it at the
      // moment the vehicle becomes defect.
      vehicle->mSmokeLevelDuration = c.duration;
      vehicle->Damage(5000.0f);
      EXPECT_EQ(vehicle->mSmokeEffectName, BLString(c.effect));
      // The limit of 1000 ticks is 50 seconds, well above the longest case with its 400 ticks.
      const int ticks = TicksUntilWreck(*vehicle, 1000);
      // One tick of 0.05 s either way for the float sum.
      EXPECT_NEAR(static_cast<float>(ticks) * 0.05f, c.seconds, 0.051f);
      EXPECT_FALSE(vehicle->mSmoking);
      EXPECT_FALSE(vehicle->mOnFire);
      EXPECT_TRUE(vehicle->mWreckHopping);
      EXPECT_TRUE(vehicle->HasFlag(OF_TRANSPORTABLE));
      EXPECT_EQ(vehicle->mObjectState, 4);
      // No blast: the wreck stays.
      for (int tick = 0; tick < 60; ++tick) Tick();
      EXPECT_EQ(scene->FindActor(vehicle->GetId()), vehicle);
    }
  }
  // The calls are not cleared between the cases, so the sum shows one report for each of the three
  // explosions.
  EXPECT_EQ(damageMission.Count("wrecked:"), 3);
}

TEST_F(VehicleDamage, AMissionRefusingTheExplosionHoldsTheSmokeAtTenAndItsLabelNamesTheEffect) {
  damageMission.allowExplosion = false;
  damageMission.label = "carburns01b";
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8));
  ASSERT_NE(vehicle, nullptr);
  if (vehicle != nullptr) {
    // With this duration the explosion would be due after 5 seconds, or 100 ticks. The 400 ticks
    // below go far past that point.
    vehicle->mSmokeLevelDuration = 0.5f;
    vehicle->SetDestroyed(true);
    EXPECT_EQ(vehicle->mSmokeEffectName, BLString("carburns01b"));
    EXPECT_EQ(TicksUntilWreck(*vehicle, 400), -1);
    EXPECT_TRUE(vehicle->mSmoking);
    // The level is held at the limit and does not climb on while the mission refuses. That is why
    // permission takes effect after a single tick.
    EXPECT_FLOAT_EQ(vehicle->mSmokeLevel, EVehicle::kExplosionSmokeLevel);
    // Allowed again, it goes at the next tick.
    damageMission.allowExplosion = true;
    EXPECT_EQ(TicksUntilWreck(*vehicle, 1), 1);
  }
}

TEST_F(VehicleDamage, CoolingOncePerFireTurnLowersTheLevelByPoint166PerSecondUntilItGoesOut) {
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8));
  ASSERT_NE(vehicle, nullptr);
  if (vehicle != nullptr) {
    vehicle->mSmokeLevelDuration = 2.0f;
    vehicle->SetDestroyed(true);
    vehicle->mSmokeLevel = 5.0f;
    // A fire turn lasts this many ticks of 0.05 seconds. The length is asked for, so the test
    // holds for other step counts too.
    const int steps = GetFireSteps();
    const float turn = 0.05f * static_cast<float>(steps);
    // Ten seconds of turns, each cooled once.
    const int turns = static_cast<int>(10.0f / turn + 0.5f);
    for (int k = 0; k < turns; ++k) {
      // The ticks of a turn come first and one cooling follows. Left alone, a level with duration
      // 2 would climb by 5 in these ten seconds. It has to end 1.66 lower instead, so a cooling
      // once per turn must also keep the smoke from rising.
      for (int tick = 0; tick < steps; ++tick) Tick();
      vehicle->Damage(-1.0f);
    }
    EXPECT_NEAR(vehicle->mSmokeLevel, 5.0f - 1.66f, 0.01f);
    EXPECT_TRUE(vehicle->mSmoking);
    EXPECT_EQ(damageMission.Count("extinguished:"), 0);
    // Below 0: out, energy 0, still unusable.
    vehicle->mSmokeLevel = 0.01f;
    vehicle->Damage(-1.0f);
    EXPECT_FALSE(vehicle->mSmoking);
    EXPECT_FALSE(vehicle->mOnFire);
    EXPECT_FLOAT_EQ(vehicle->mEnergy, 0.0f);
    // Going out does not repair the vehicle. Its energy stays at 0, and it needs more than water
    // before it can be commanded again.
    EXPECT_FALSE(vehicle->IsControllable());
    EXPECT_EQ(damageMission.Count("extinguished:"), 1);
    EXPECT_FLOAT_EQ(vehicle->mDarken, 0.0f);
  }
}

// Water reaches a defect vehicle through its own fire object (not one of the prototype's): the
// fire object takes the cooling in, hands it to the vehicle at its turn, and the smoke level
// falls until the vehicle is out. Only water of the outdoor kinds (3, 7) goes there.
TEST_F(VehicleDamage, WaterOnADefectVehicleCoolsItThroughItsOwnFireObject) {
  auto* prototype = prototypes.emplace_back(MakeVehiclePrototype(VehicleTraits().TaskType(0))).get();
  struct Case {
    int kind;
    float amount;
    bool cooled;
  };
  // A negative amount cools and a positive one heats. Kind 8 is refused although its amount would
  // cool, and the last case has an accepted kind but heats, so both conditions are needed.
  const Case cases[] = {{7, -150.0f, true}, {3, -400.0f, true}, {8, -150.0f, false}, {7, 150.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.amount));
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(prototype), false));
    EFireObject* fire = vehicle->GetFireObject();
    ASSERT_NE(fire, nullptr);
    // The vehicle's own fire object must not be in the list of the prototype's fire objects, or
    // the test would follow the water along the wrong way.
    ASSERT_TRUE(std::find(vehicle->mFireObjects.begin(), vehicle->mFireObjects.end(), fire) == vehicle->mFireObjects.end());
    fire->mActive = true;
    fire->mEnergy = 1.0f;
    vehicle->mSmokeLevelDuration = 6.0f;
    vehicle->SetDestroyed(true);
    // The low level lets the water finish within the 100 turns below, while the value is still
    // high enough to show the first drop.
    vehicle->mSmokeLevel = 0.5f;
    ASSERT_TRUE(vehicle->IsBurning());
    vehicle->ApplyHeat(c.kind, c.amount, nullptr);
    // The water first lands as negative heat on the fire object. The vehicle's smoke level changes
    // only when the fire object takes its turn.
    EXPECT_EQ(fire->mHeat < 0.0f, c.cooled);
    fire->RunTurn(0.05f * static_cast<float>(GetFireSteps()));
    EXPECT_EQ(vehicle->mSmokeLevel < 0.5f, c.cooled);
    // A few seconds of water put it out: it no longer smokes nor counts as burning.
    for (int turn = 0; turn < 100 && c.cooled && vehicle->mSmoking; ++turn) {
      vehicle->ApplyHeat(c.kind, c.amount, nullptr);
      fire->RunTurn(0.05f * static_cast<float>(GetFireSteps()));
    }
    EXPECT_EQ(vehicle->IsBurning(), !c.cooled);
    // The vehicle is taken out so that one still burning cannot affect the next case.
    scene->RemoveActor(vehicle);
  }
}

// ---- Stimuli ----

TEST_F(VehicleDamage, ShotsCountAboveTheResistanceAndLandOnTheNextTick) {
  struct Case {
    int kind;
    float value;
    float pending;
    float energyAfterTick;
  };
  // The resistance of 100 is taken off kinds 2 and 10 and the rest waits: 150 leaves 50 pending,
  // and the next tick brings the energy to 4950. Kind 2 with 80 stays under the resistance and
  // does nothing. Kind 1 ignores the resistance and costs its full 300 without waiting. Kind 4
  // does no damage.
  const Case cases[] = {{2, 80.0f, 0.0f, 5000.0f}, {2, 150.0f, 50.0f, 4950.0f}, {10, 100.0f, 0.0f, 5000.0f},
                        {10, 350.0f, 250.0f, 4750.0f}, {1, 300.0f, 0.0f, 4700.0f}, {4, 300.0f, 0.0f, 5000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
    damageMission.calls.clear();
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8).ResistanceShot(100.0f));
    ASSERT_NE(vehicle, nullptr);
    if (vehicle != nullptr) {
      vehicle->OnStimulus(c.kind, c.value, -1);
      EXPECT_FLOAT_EQ(vehicle->mPendingDamage, c.pending);
      // The mission hears of each stimulus, even of one that the resistance swallows or that does
      // no damage.
      EXPECT_EQ(damageMission.Count("hit:"), 1);
      Tick();
      // The pending damage is used up by the tick. If it stayed, the same shot would be taken off
      // again at each later tick.
      EXPECT_FLOAT_EQ(vehicle->mPendingDamage, 0.0f);
      EXPECT_FLOAT_EQ(vehicle->mEnergy, c.energyAfterTick);
      // A blast the vehicle survives does not mark it for removal.
      EXPECT_FALSE(vehicle->mRemoveAfterExplosion);
    }
  }
}

TEST_F(VehicleDamage, OutsideTheMapOnlyHeatReachesAVehicleAndFreeplayHearsOfHitsFirst) {
  scene->mMapOuterBoundaries.AddPoint(-500.0f, -500.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(500.0f, -500.0f, 0.0f, false);
  scene->mMapOuterBoundaries.AddPoint(500.0f, 500.0f, 0.0f, false);
  EVehicle* inside = MakeVehicle(VehicleTraits().TaskType(8));
  prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(8)));
  // This vehicle stands at x = 2000, far beyond the largest boundary coordinate of 500.
  EVehicle* outside = AddVehicle(prototypes.back().get(), {2000.0f, 0.0f, 0.0f});
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(outside, nullptr);
  if (inside != nullptr && outside != nullptr) {
    freeplay.running = true;
    // The first hit must vanish entirely, with no damage and no hook, while the second is heat and
    // gets through. Three stimuli therefore give the two entries 3 and 1 in the freeplay list, in
    // the order they arrived, and two mission calls.
    outside->OnStimulus(1, 1000.0f, -1);
    outside->OnStimulus(3, 10.0f, -1);
    inside->OnStimulus(1, 1000.0f, -1);
    EXPECT_FLOAT_EQ(outside->mEnergy, 5000.0f);
    EXPECT_FLOAT_EQ(inside->mEnergy, 4000.0f);
    EXPECT_EQ(freeplay.hits, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(damageMission.Count("hit:"), 2);
  }
}

TEST_F(VehicleDamage, ABlastThatMakesAVehicleDefectDeletesItOneAndAHalfSecondsAfterTheExplosion) {
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8));
  ASSERT_NE(vehicle, nullptr);
  if (vehicle != nullptr) {
    // The id is kept because the vehicle is deleted later in the test. After that only the id may
    // be used to look for it.
    const int32_t id = vehicle->GetId();
    vehicle->mSmokeLevelDuration = 0.5f;
    // The blast only adds pending damage here. The tick that follows takes it off, finds the
    // vehicle below the defect limit and marks it for removal.
    vehicle->OnStimulus(10, 4800.0f, -1);
    Tick();
    EXPECT_TRUE(vehicle->mSmoking);
    EXPECT_TRUE(vehicle->mRemoveAfterExplosion);
    // Ten durations of 0.5 seconds are 100 ticks, so a limit of 200 leaves room.
    ASSERT_GT(TicksUntilWreck(*vehicle, 200), 0);
    // The mark is used up by the explosion. From then on the removal is already on its way and
    // needs no flag.
    EXPECT_FALSE(vehicle->mRemoveAfterExplosion);
    int ticks = 0;
    // The limit of 100 ticks ends the loop if the wreck is never deleted, and the checks below
    // then fail instead of the test hanging.
    while (scene->FindActor(id) != nullptr && ticks < 100) {
      Tick();
      ++ticks;
    }
    // 30 ticks of waiting, then the deletion runs.
    EXPECT_NEAR(static_cast<float>(ticks) * 0.05f, EVehicle::kBlastRemovalDelay, 0.101f);
    EXPECT_EQ(scene->FindActor(id), nullptr);
  }
}

// ---- The persons inside ----

TEST_F(VehicleDamage, TheOccupantsCountersDifferBetweenExplosionAndBurnOut) {
  struct Case {
    const char* what;
    bool explode;
    int32_t role;
    int32_t state;
    std::map<std::string, int> counters;
    int injuredHooks;
    int killedHooks;
  };
  const std::map<std::string, int> civilAll{
      {"Civil injuries", 1}, {"Person injuries", 1}, {"Civil deaths", 1}, {"Person deaths", 1}};
  // An explosion counts a death for an occupant who is still alive, and an injury before it only
  // if the person was unhurt. So the injured squad member adds no injury and the dead civilian
  // adds nothing. A burn-out counts both whatever the state, even for the dead, and calls no
  // person hooks. Animals have counters of their own and are left out of the "Person" sums.
  const Case cases[] = {
      {"explosion, unhurt civilian", true, 1, 0, civilAll, 1, 1},
      {"explosion, drowning person counts as civil", true, 4, 0, civilAll, 1, 1},
      {"explosion, dead civilian", true, 1, 3, {}, 0, 0},
      {"explosion, injured squad member", true, 2, 1, {{"Squad deaths", 1}, {"Person deaths", 1}}, 0, 1},
      {"explosion, unhurt animal", true, 5, 0, {{"Animal injuries", 1}, {"Animal deaths", 1}}, 1, 1},
      {"burn-out, dead civilian", false, 1, 3, civilAll, 0, 0},
      {"burn-out, unhurt gangster", false, 3, 0,
       {{"Gangster injuries", 1}, {"Person injuries", 1}, {"Gangster deaths", 1}, {"Person deaths", 1}}, 0, 0},
      {"burn-out, animal", false, 5, 2, {{"Animal injuries", 1}, {"Animal deaths", 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8).Passengers(1));
    EPerson* person = MakePerson(c.role);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(person, nullptr);
    if (vehicle != nullptr && person != nullptr) {
      ASSERT_TRUE(vehicle->AddPassenger(person));
      // The state is written after boarding, so that getting in is not affected by the injury or
      // death the case asks for.
      person->mInjuryState = c.state;
      // A drowning person counts its own injury when it is made: only the vehicle's counting.
      damageMission.counters.clear();
      damageMission.calls.clear();
      // The person is deleted along with the explosion or the burn-out, so the id must be read
      // while the pointer is still valid.
      const int32_t personId = person->GetId();
      if (c.explode) {
        EXPECT_TRUE(vehicle->Explode());
      } else {
        vehicle->TurnIntoWreck();
      }
      EXPECT_TRUE(vehicle->mWreck);
      EXPECT_EQ(damageMission.counters, c.counters);
      EXPECT_EQ(damageMission.Count("injured:"), c.injuredHooks);
      EXPECT_EQ(damageMission.Count("killed:"), c.killedHooks);
      EXPECT_EQ(damageMission.Count("wrecked:"), 1);
      EXPECT_EQ(scene->FindActor(personId), nullptr);
      // The seat list keeps its length, and a freed seat is set to 0.
      EXPECT_EQ(vehicle->GetPassengers(), std::vector<int32_t>{0});
      // A wreck neither explodes nor burns out again.
      EXPECT_FALSE(vehicle->Explode());
      vehicle->TurnIntoWreck();
      EXPECT_EQ(damageMission.Count("wrecked:"), 1);
    }
  }
}

TEST_F(VehicleDamage, AnUnhurtGangsterDyingInACivilCarSendsThePoliceTransportsBack) {
  struct Case {
    const char* what;
    int32_t type;
    bool freeplay;
    bool multiplayer;
    int gangstersOutside;
    bool redeploy;
  };
  const Case cases[] = {
      {"campaign, civil car", 0, false, false, 1, true},
      {"getaway car", 28, false, false, 0, true},
      {"freeplay", 0, true, false, 1, false},
      {"multiplayer", 0, false, true, 1, false},
      {"police car", 14, false, false, 1, false},
      {"two still outside", 0, false, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    damageMission.calls.clear();
    damageMission.counters.clear();
    // This count of gangsters outside a car decides the rule together with the vehicle and the
    // game mode. The transports are sent back with 1 or 0 outside, but not with 2. It is set after
    // the clearing above, which would wipe it.
    damageMission.counters["Gangsters NotInCar"] = c.gangstersOutside;
    freeplay.running = c.freeplay;
    damageSession.multiplayer = c.multiplayer;
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(c.type).Passengers(1));
    EPerson* gangster = MakePerson(3);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(gangster, nullptr);
    if (vehicle != nullptr && gangster != nullptr) {
      ASSERT_TRUE(vehicle->AddPassenger(gangster));
      EXPECT_TRUE(vehicle->Explode());
      EXPECT_EQ(damageMission.Count("redeploy:1"), c.redeploy ? 1 : 0);
      // The death is counted in each case, so a missing recall comes from the rule and not from a
      // gangster who survived.
      EXPECT_EQ(damageMission.Counter("Gangster deaths"), 1);
    }
  }
}

TEST_F(VehicleDamage, AnAmbulanceLeavingWithAPatientBelowThreeQuartersOfLifeCountsADeath) {
  struct Case {
    int32_t type;
    int32_t role;
    int32_t state;
    float life;
    bool host;
    int deaths;
    std::vector<int> scores;
  };
  // A life of 700 out of 1000 is below three quarters and counts as a death, while exactly 750
  // does not. Types 20 and 24 count the patient and type 8 does not. Scores come only on the host,
  // and type 14 scores a living gangster but not a civilian.
  const Case cases[] = {
      {20, 1, 1, 700.0f, false, 1, {}},
      {20, 1, 1, 750.0f, false, 0, {}},
      {8, 1, 1, 700.0f, false, 0, {}},
      {24, 1, 1, 700.0f, true, 1, {SceneGameSession::ECS_TRANSPORT_DEAD}},
      {24, 1, 1, 900.0f, true, 0, {SceneGameSession::ECS_TRANSPORT_ALIVE}},
      {14, 3, 0, 1000.0f, true, 0, {SceneGameSession::ECS_GANGSTER_ALIVE}},
      {14, 1, 0, 1000.0f, true, 0, {}},
      {28, 3, 3, 0.0f, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " life " + std::to_string(c.life));
    damageMission.counters.clear();
    damageSession.scores.clear();
    // One value drives both flags, so a case is either a host in multiplayer or a game for one
    // player, where no score is expected.
    damageSession.multiplayer = c.host;
    damageSession.host = c.host;
    EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(c.type).Transports(1).Passengers(1));
    EPerson* patient = MakePerson(c.role);
    EPerson* driver = MakePerson(2);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(patient, nullptr);
    ASSERT_NE(driver, nullptr);
    if (vehicle != nullptr && patient != nullptr && driver != nullptr) {
      ASSERT_TRUE(vehicle->AddTransported(patient));
      ASSERT_TRUE(vehicle->AddPassenger(driver));
      patient->mInjuryState = c.state;
      patient->mLife = c.life;
      // The limit is a share of the maximum, so fixing it at 1000 is what makes the life values in
      // the table readable as thousandths.
      patient->mMaxLife = 1000.0f;
      const int32_t patientId = patient->GetId();
      const int32_t driverId = driver->GetId();
      // The hook is called directly and the vehicle object stays valid, so its lists can still be
      // read below, though its occupants are already deleted.
      vehicle->OnRemove();
      const char* counter = c.role == 3 ? "Gangster deaths" : "Civil deaths";
      EXPECT_EQ(damageMission.Counter(counter), c.deaths);
      std::vector<int> kinds;
      for (const DamageSession::Score& score : damageSession.scores) kinds.push_back(score.kind);
      EXPECT_EQ(kinds, c.scores);
      EXPECT_EQ(scene->FindActor(patientId), nullptr);
      EXPECT_EQ(scene->FindActor(driverId), nullptr);
      EXPECT_EQ(vehicle->GetTransported(), std::vector<int32_t>{0});
    }
  }
}

// ---- Multiplayer ----

TEST_F(VehicleDamage, TheHostTellsTheClientsAndAClientOnlyShowsTheExplosion) {
  EVehicle* hosted = MakeVehicle(VehicleTraits().TaskType(8));
  ASSERT_NE(hosted, nullptr);
  if (hosted != nullptr) {
    damageSession.multiplayer = true;
    damageSession.host = true;
    EXPECT_TRUE(hosted->Explode());
    EXPECT_EQ(netEvents.exploded, std::vector<int32_t>{hosted->GetId()});
  }
  // With the host flag off and this kind of session, the same fixture now plays a client. The id
  // announced by the first half remains in the list.
  damageSession.host = false;
  damageSession.kind = 4;
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8).Passengers(1));
  EPerson* driver = MakePerson(2);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(driver, nullptr);
  if (vehicle != nullptr && driver != nullptr) {
    ASSERT_TRUE(vehicle->AddPassenger(driver));
    // The host's explosion above was reported as a wreck, so the calls are cleared before the
    // client's are counted.
    damageMission.calls.clear();
    EXPECT_TRUE(vehicle->Explode());
    EXPECT_TRUE(vehicle->mWreck);
    EXPECT_TRUE(vehicle->mWreckHopping);
    // The occupants and the Transportable flag are the host's business.
    EXPECT_EQ(vehicle->GetPassengers(), std::vector<int32_t>{driver->GetId()});
    EXPECT_EQ(scene->FindActor(driver->GetId()), driver);
    EXPECT_FALSE(vehicle->HasFlag(OF_TRANSPORTABLE));
    EXPECT_EQ(damageMission.Count("wrecked:"), 0);
    // The one entry is the host's from the first half. A client that announced its explosion as
    // well would make it two.
    EXPECT_EQ(netEvents.exploded.size(), 1u);
  }
}

TEST_F(VehicleDamage, APeersExplosionEventIsShownOnlyForAVehicle) {
  EVehicle* vehicle = MakeVehicle(VehicleTraits().TaskType(8));
  EPerson* person = MakePerson(1);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(person, nullptr);
  if (vehicle != nullptr && person != nullptr) {
    damageSession.multiplayer = true;
    damageSession.kind = 4;
    // The id comes from another machine and may fit anything: a person, no object at all or an
    // unknown number. Each of these must be refused with false, leaving the vehicle as it was.
    EXPECT_FALSE(EVehicle::ShowPeerExplosion(person->GetId()));
    EXPECT_FALSE(EVehicle::ShowPeerExplosion(-1));
    EXPECT_FALSE(EVehicle::ShowPeerExplosion(123456));
    EXPECT_FALSE(vehicle->mWreck);
    EXPECT_TRUE(EVehicle::ShowPeerExplosion(vehicle->GetId()));
    EXPECT_TRUE(vehicle->mWreck);
    // A second event for the same wreck changes nothing.
    EXPECT_FALSE(EVehicle::ShowPeerExplosion(vehicle->GetId()));
  }
}

// ---- Editor settings ----

TEST_F(VehicleDamage, TheEditorsSettingsMarkAWreckAndMakeAVehicleUsableAgain) {
  EVehicle* squad = MakeVehicle(VehicleTraits().TaskType(8));
  EVehicle* civil = MakeVehicle(VehicleTraits().TaskType(25));
  ASSERT_NE(squad, nullptr);
  ASSERT_NE(civil, nullptr);
  if (squad != nullptr && civil != nullptr) {
    squad->SetWrecked(true);
    EXPECT_TRUE(squad->mWreck);
    squad->SetWrecked(false);
    EXPECT_FALSE(squad->mWreck);
    for (EVehicle* vehicle : {squad, civil}) {
      // Making a vehicle defect and taking that back leaves its energy at 0, so it is not usable
      // yet.
      vehicle->SetDestroyed(true);
      vehicle->SetDestroyed(false);
      EXPECT_FLOAT_EQ(vehicle->mEnergy, 0.0f);
      vehicle->MakeUsable();
      // An energy of 1 is enough to be controllable again, although it lies far below the 550 at
      // which damage makes a vehicle defect.
      EXPECT_FLOAT_EQ(vehicle->mEnergy, 1.0f);
    }
    EXPECT_TRUE(squad->IsControllable());
    // The civil vehicle gets its energy back too but still takes no commands, as energy alone does
    // not make a vehicle controllable.
    EXPECT_FALSE(civil->IsControllable());
  }
}

}  // namespace
