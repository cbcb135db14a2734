// Fire objects: the heat model turn by turn with the "Standard" material (ignition, burning,
// burning out, cooling, the mission's vetoes), heat spreading with its fall-off and in-house
// rules, the owner's calls, the list of fire objects in play with the fire turn's phase rule,
// the mirroring client, the editor's heat links, and a free-standing house spreading its fire to
// a bench.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/console.h"
#include "engine/render/line_queue.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"

namespace {

// Named ahead because Session holds a pointer to it. Session::GetMission can only be defined once
// Mission is complete, since turning a Mission pointer into an EMission pointer needs the full
// class.
class Mission;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  EMission* GetMission() const override;
  Mission* mission = nullptr;
  int GetSessionKind() const override { return kind; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostSession() const override { return host; }
  // The fixture's session starts as an existing single-player one. Tests overwrite these fields to
  // switch mode, and the fire code sees the change on its next question because the getters read
  // them directly.
  bool exists = true;
  int kind = 1;
  bool multiplayer = false;
  bool host = false;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  uint32_t GetOptionBits() const override { return options; }
  bool exists = false;
  uint32_t options = 0;
};

// The running mission, reached through the session while `exists` is set.
class Mission : public EMission {
 public:
  bool IsIgnitionAllowed(EGenericObject* owner, Actor* fire) override {
    (void)owner;
    (void)fire;
    // Counted before the answer is given, so a vetoed ignition is counted as well. The tests use
    // this to tell a refusal from a question that was never asked.
    ++ignitionsAsked;
    return allowIgnite;
  }
  bool IsDestructionAllowed(EGenericObject* owner) override {
    (void)owner;
    ++stopsAsked;
    return allowStop;
  }
  // Clearing this makes Session::GetMission answer null while the pointer itself stays set.
  bool exists = true;
  bool allowIgnite = true;
  bool allowStop = true;
  int ignitionsAsked = 0;
  int stopsAsked = 0;
};

EMission* Session::GetMission() const { return mission != nullptr && mission->exists ? mission : nullptr; }

// A game object standing in for houses, persons and vehicles: it records the fire objects'
// calls and answers the units' questions from its fields.
class StandIn : public EGenericObject {
 public:
  // The id matters to the house rules: an object lies in a house when its mOwnerHouseID equals
  // that house's mID.
  StandIn(uint32_t kind, int32_t id) : EGenericObject(kind) { mID = id; }
  void UpdateBurning() override { ++burningUpdates; }
  bool PlayExplosionSound() override {
    ++explosions;
    // The state changes only when the explosion is allowed. A refused one is still counted but
    // leaves the object as it was, so the caller can try again.
    if (allowExplosion) mObjectState = 4;
    return allowExplosion;
  }
  void ApplyDamage(int type, float amount, Actor* source) override {
    damageType = type;
    // Amounts add up over calls while type and source keep the last call's values, so a check of
    // the amount should be paired with damageCalls when the number of calls matters.
    damage += amount;
    damageSource = source;
    ++damageCalls;
  }
  int GetInjuryState() const override { return injury; }
  EGenericObject* GetOpenHouse() const override { return openHouse; }
  bool IsBurnedOut() const override { return burnedOut; }
  int GetVehicleTypeId() const override { return vehicleType; }
  bool IsAtFlightHeight() const override { return atFlightHeight; }

  int burningUpdates = 0;
  int explosions = 0;
  bool allowExplosion = true;
  int damageType = 0;
  float damage = 0.0f;
  Actor* damageSource = nullptr;
  int damageCalls = 0;
  int injury = 0;
  EGenericObject* openHouse = nullptr;
  bool burnedOut = false;
  int vehicleType = 0;
  bool atFlightHeight = false;
};

class FireFixture : public ::testing::Test {
 protected:
  // The seams are process-wide pointers to this fixture's members, so they are set before the
  // scene is built and anything created in it already finds them. The minimum temperature is a
  // console variable that outlives a test, hence it is written anew each time.
  void SetUp() override {
    BLSetConsole(&console_);
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    scene_ = std::make_unique<EScene>(false);
    zq_minfiretemp.SetFloat(-30000.0f);
  }
  // The scene goes first, while session and editor are still installed, so that whatever its
  // objects ask on their way out reaches live members. The pointers are cleared afterwards because
  // the fixture's members are about to disappear.
  void TearDown() override {
    scene_.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
    EFireObject::SetNeighbourFinder(nullptr);
  }

  // A fire object of "Standard" at (x, y, 0) with the radii, owned by the scene.
  EFireObject* Fire(float x, float y = 0.0f, float inner = 50.0f, float outer = 100.0f) {
    auto* fire = new EFireObject(eng::Vec4{x, y, 0.0f, 1.0f}, inner, outer, "Standard");
    scene_->AddActor(fire, false);
    return fire;
  }
  // Gives a fire object to an owner.
  static void Own(EFireObject* fire, StandIn& owner) {
    fire->mOwner = &owner;
    owner.mFireObjects.push_back(fire);
  }
  // A burning fire object at full temperature.
  EFireObject* Burning(float x) {
    EFireObject* fire = Fire(x);
    fire->Ignite();
    fire->mTemperature = fire->mMaterial->mMaxTemp;
    return fire;
  }
  std::string Lines() {
    std::string all;
    for (const std::string& line : console_.Lines()) all += line + "\n";
    return all;
  }

  testsupport::RecordingConsole console_;
  Session session_;
  Editor editor_;
  Mission mission_;
  std::unique_ptr<EScene> scene_;
};

// An object built without arguments has no material at all, while one built with an unknown
// material name falls back to "Standard" and also takes that material's smut texture.
TEST_F(FireFixture, DefaultsAndMaterialFallBack) {
  EFireObject empty;
  EXPECT_EQ(empty.GetKind(), AK_FIRE_OBJECT);
  EXPECT_EQ(empty.mInnerRadius, 50.0f);
  EXPECT_EQ(empty.mOuterRadius, 100.0f);
  EXPECT_EQ(empty.mEnergy, 1.0f);
  EXPECT_TRUE(empty.mActive);
  EXPECT_EQ(empty.mMaterial, nullptr);
  EXPECT_EQ(empty.mSmutTextureName, "black.dds");
  EXPECT_EQ(empty.mFireChildId, -1);
  EXPECT_EQ(empty.mEventId, -1);
  EXPECT_FALSE(empty.mShown);

  EFireObject* fire = new EFireObject(eng::Vec4{100.0f, 200.0f, 30.0f, 1.0f}, 40.0f, 120.0f, "NoSuchMaterial");
  scene_->AddActor(fire, false);
  ASSERT_NE(fire->mMaterial, nullptr);
  EXPECT_EQ(fire->mMaterial->mName, "Standard");
  EXPECT_EQ(fire->mSmutTextureName, "dummysmut.tga");
  // The box is the cube of the inner radius, filed in the grid.
  EXPECT_EQ(fire->GetBoxMin(), (eng::Vec3{60.0f, 160.0f, -10.0f}));
  // Centre (100, 200, 30) plus and minus 40 on each axis gives the two corners. The outer radius
  // of 120 does not enter the box.
  EXPECT_EQ(fire->GetBoxMax(), (eng::Vec3{140.0f, 240.0f, 70.0f}));
  EXPECT_TRUE(scene_->mGrid.ContainsObject(fire));
  EXPECT_EQ(zq_minfiretemp.GetFloat(), -30000.0f);
}

// Warming is one degree per step of 0.25 s, which takes 200 turns to reach the maximum of 200.
// From there each turn costs 0.25 / 120 of the energy, so a full store of 1 lasts 120 s, or 480
// turns.
TEST_F(FireFixture, StandardBurnGainsOneDegreePerTurnAndLastsFourHundredEightyTurns) {
  EXPECT_FLOAT_EQ(GetFireStepSeconds(), 0.25f);
  EFireObject* fire = Fire(0.0f);
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  EXPECT_EQ(fire->mTemperature, 0.0f);
  for (int turn = 1; turn <= 200; ++turn) {
    fire->Update();
    ASSERT_FLOAT_EQ(fire->mTemperature, static_cast<float>(turn)) << "turn " << turn;
  }
  // Taken after the warm-up, so the difference covers exactly one turn at full temperature. That
  // turn also shows that the temperature stays at 200 instead of reaching 201.
  const float before = fire->mEnergy;
  fire->Update();
  EXPECT_FLOAT_EQ(fire->mTemperature, 200.0f);
  EXPECT_NEAR(before - fire->mEnergy, 0.25f / 120.0f, 1e-6f);

  // From the start of the burn at full temperature, the energy lasts 480 turns.
  EFireObject* full = Fire(5000.0f);
  full->Ignite();
  full->mTemperature = 200.0f;
  int turns = 0;
  // The cap of 1000 turns ends the loop if the fire fails to burn out, so the test fails on the
  // count instead of hanging.
  while (full->IsBurning() && turns < 1000) {
    full->Update();
    ++turns;
  }
  // One turn of tolerance covers the rounding that builds up over some 480 float subtractions.
  EXPECT_NEAR(turns, 480, 1);
  EXPECT_FALSE(full->IsBurning());
  // Burning stops one turn before the object goes inactive. The next Update finds it spent, resets
  // the temperature and takes it out of the grid.
  EXPECT_TRUE(full->mActive);
  full->Update();  // spent: it leaves the simulation
  EXPECT_FALSE(full->mActive);
  EXPECT_EQ(full->mTemperature, 0.0f);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(full));
}

TEST_F(FireFixture, HeatAboveCombustionIgnitesAndClampsTheSameTurn) {
  EFireObject* fire = Fire(0.0f);
  fire->AddHeat(10500.0f, 1.0f, nullptr);
  // Receiving heat is enough to enter the list of fire objects in play; the object need not be
  // burning yet. Without this, no later turn would look at the collected heat.
  EXPECT_TRUE(fire->mListed);
  EXPECT_TRUE(scene_->IsActiveFireObject(fire));
  fire->Update();
  EXPECT_TRUE(fire->IsBurning());
  EXPECT_EQ(mission_.ignitionsAsked, 1);
  // 10500 − 10000 = 500, then the burning step clamps to maxtemp.
  EXPECT_FLOAT_EQ(fire->mTemperature, 200.0f);
  EXPECT_EQ(fire->mHeat, 0.0f);

  // Positive heat no longer reaches it; cooling does.
  fire->AddHeat(5000.0f, 1.0f, nullptr);
  EXPECT_EQ(fire->mHeat, 0.0f);
  fire->AddHeat(-100.0f, 0.5f, nullptr);
  // The amount is scaled by the second argument: -100 × 0.5 = -50. Cooling gets through to a
  // burning object because that is how it can be put out.
  EXPECT_FLOAT_EQ(fire->mHeat, -50.0f);
}

// Both roads to a burning object ask the mission: heat past the combustion point during Update,
// and a direct Ignite. Each asks once, which gives the count of 2.
TEST_F(FireFixture, IgnitionVetoedByTheMissionKeepsItCold) {
  mission_.allowIgnite = false;
  EFireObject* fire = Fire(0.0f);
  fire->AddHeat(10500.0f, 1.0f, nullptr);
  fire->Update();
  EXPECT_FALSE(fire->IsBurning());
  fire->Ignite();
  EXPECT_FALSE(fire->IsBurning());
  EXPECT_EQ(mission_.ignitionsAsked, 2);
}

// Heat of -1 pushes a burning object at 0 degrees below zero, which is the point where the mission
// is asked. If it agrees, the fire goes out and drops to the minimum of -30000 set in SetUp; if it
// refuses, the fire burns on at zero or above.
TEST_F(FireFixture, CoolingPutsItOutUnlessTheMissionRefuses) {
  struct Case {
    bool allowStop;
    bool burningAfter;
    float temperatureAfter;
  };
  for (const Case& c : {Case{true, false, -30000.0f}, Case{false, true, 0.0f}}) {
    mission_.allowStop = c.allowStop;
    EFireObject* fire = Fire(0.0f);
    fire->Ignite();
    fire->mTemperature = 0.0f;
    fire->AddHeat(-1.0f, 1.0f, nullptr);
    fire->Update();
    EXPECT_EQ(fire->IsBurning(), c.burningAfter) << "allow " << c.allowStop;
    // Only the extinguished case has an exact temperature. For the refused one the check is merely
    // that it has not stayed below zero, so the 0.0f in its row is not compared.
    if (!c.burningAfter) EXPECT_EQ(fire->mTemperature, c.temperatureAfter);
    else EXPECT_GE(fire->mTemperature, 0.0f);
    // Both cases and the cold object below use the same spot, so each fire has to leave before the
    // next arrives; otherwise they would stand within each other's heat.
    scene_->RemoveActor(fire);
  }
  // A cooled fire object warms back by 10 per second, 2.5 a turn.
  EFireObject* cold = Fire(0.0f);
  cold->mTemperature = -100.0f;
  cold->Update();
  EXPECT_FLOAT_EQ(cold->mTemperature, -97.5f);
}

TEST_F(FireFixture, ExtinguishAndActivate) {
  StandIn owner(AK_HOUSE, 7);
  EFireObject* fire = Fire(0.0f);
  Own(fire, owner);
  fire->Ignite();
  // Read after Ignite, so that the comparison below counts only the owner update caused by
  // Extinguish.
  const int updates = owner.burningUpdates;
  fire->Extinguish();
  EXPECT_FALSE(fire->IsBurning());
  // Extinguish sets a fixed -3000, unlike going out by cooling, which drops to the console
  // variable's minimum.
  EXPECT_EQ(fire->mTemperature, -3000.0f);
  EXPECT_EQ(owner.burningUpdates, updates + 1);

  // Flag and grid entry are removed by hand to reproduce the state of a spent object. Activate has
  // to restore both, since an active object missing from the grid could not be found as a
  // neighbour.
  fire->mActive = false;
  scene_->mGrid.RemoveObject(fire, true);
  fire->Activate();
  EXPECT_TRUE(fire->mActive);
  EXPECT_TRUE(scene_->mGrid.ContainsObject(fire));
  // Activate keeps the temperature: -3000 over the combustion point of 10000 is -0.3.
  EXPECT_FLOAT_EQ(fire->GetHeatRatio(), -0.3f);
}

// With an inner radius of 50 and an outer one of 100, a neighbour 50 away gets the full share of 1
// and one 150 away gets 0. The heat passed on uses the square of that share.
TEST_F(FireFixture, FallOffAtTheInnerRadiusIsOneAndAtInnerPlusOuterNothing) {
  EFireObject* source = Burning(0.0f);
  EFireObject* near = Fire(50.0f);         // distance = its inner radius
  EFireObject* edge = Fire(50.0f + 100.0f, 0.0f);  // inner + outer radius
  EXPECT_FLOAT_EQ(source->FallOff(*near), 1.0f);
  EXPECT_FLOAT_EQ(source->FallOff(*edge), 0.0f);
  source->Update();
  // f = 1: maxtemp × 1² × dt.
  EXPECT_FLOAT_EQ(near->mHeat, 200.0f * 0.25f);
  EXPECT_EQ(edge->mHeat, 0.0f);
  // A share of zero must not put the neighbour into the list, or objects at the very edge would
  // take up places without having any heat to process.
  EXPECT_FALSE(edge->mListed);
}

TEST_F(FireFixture, TwoOwnerlessFireObjectsHeatEachOther) {
  EFireObject* a = Burning(0.0f);
  EFireObject* b = Burning(60.0f);
  // The flags are written directly to swap the roles without changing temperatures. The receiving
  // side must not burn, because a burning object takes no positive heat.
  b->mBurning = false;
  a->Update();
  EXPECT_GT(b->mHeat, 0.0f);
  a->mBurning = false;
  b->mBurning = true;
  b->Update();
  EXPECT_GT(a->mHeat, 0.0f);
}

// A neighbour found burning is passed over by the grid's query from then on, and takes heat
// again as soon as it stops burning, whichever way it stopped; one that goes meanwhile is
// forgotten.
TEST_F(FireFixture, BurningNeighboursArePassedOverUntilTheyStopBurning) {
  // A bare write to mBurning is among the ways to stop, so returning to the heat takers must not
  // depend on the stop having gone through a particular method.
  const std::vector<std::pair<const char*, std::function<void(EFireObject&)>>> stops = {
      {"Extinguish", [](EFireObject& fire) { fire.Extinguish(); }},
      {"the flag written", [](EFireObject& fire) { fire.mBurning = false; }},
      {"SetBurning", [](EFireObject& fire) { fire.SetBurning(false); }},
  };
  SceneGrid* grid = Actor::GetSceneGrid();
  ASSERT_NE(grid, nullptr);
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    EFireObject* source = Burning(0.0f);
    EFireObject* other = Burning(60.0f);
    EFireObject* gone = Burning(-60.0f);
    // This turn meets both neighbours burning and sets them aside. The query by kind still finds
    // both, not counting the source itself, while the query for heat takers now finds none.
    source->Update();
    EXPECT_EQ(other->mHeat, 0.0f);
    ASSERT_TRUE(grid->FindObjectsNearObject(source, 100.0f, AK_FIRE_OBJECT));
    EXPECT_EQ(grid->GetResultCount(), 2);
    EXPECT_FALSE(grid->FindObjectsNearObject(source, 100.0f, kGridHeatTaker));
    // One of the set-aside ones leaves the scene.
    scene_->RemoveActor(gone);

    stop(*other);
    // Cleared so that any heat seen afterwards can only come from the source's second turn.
    other->mHeat = 0.0f;
    source->Update();
    EXPECT_GT(other->mHeat, 0.0f);
    ASSERT_TRUE(grid->FindObjectsNearObject(source, 100.0f, kGridHeatTaker));
    EXPECT_EQ(grid->GetResults(), (std::vector<Actor*>{other}));
    scene_->RemoveActor(other);
    scene_->RemoveActor(source);
  }
}

// Whether T's heat reaches O by owners, houses and units.
TEST_F(FireFixture, InHouseAndUnitRules) {
  StandIn house(AK_OPEN_HOUSE, 10);
  StandIn otherHouse(AK_OPEN_HOUSE, 11);
  StandIn shed(AK_OBJECT, 12);
  StandIn table(AK_OBJECT, 13);
  // Matches the id of `house`, which is what places the table inside it.
  table.mOwnerHouseID = 10;  // lies inside the house
  StandIn person(AK_PERSON, 20);
  StandIn vehicle(AK_VEHICLE, 30);

  struct Case {
    const char* what;
    StandIn* tOwner;
    bool tInHouse;
    StandIn* oOwner;
    StandIn* oUnit;
    bool oInHouse;
    std::function<void()> setUp;
    bool heated;
  };
  // For persons the rows come down to being in the same house as the fire: the house must be the
  // fire's owner or the one that owner lies in, and the fire must be an in-house one. Between
  // differing owners, heat passes outdoors, or when one lies in the other.
  const std::vector<Case> cases = {
      {"no owners", nullptr, false, nullptr, nullptr, false, [] {}, true},
      {"person outside every house, in-house fire", &house, true, nullptr, &person, false, [] {}, false},
      {"person outside every house, outdoor fire", &shed, false, nullptr, &person, false, [] {}, true},
      {"person outside, fire of a table in a house", &table, false, nullptr, &person, false, [] {}, false},
      {"person inside the owner, outdoor fire", &house, false, nullptr, &person, false,
       [&] { person.openHouse = &house; }, false},
      {"person inside the owner, in-house fire", &house, true, nullptr, &person, false,
       [&] { person.openHouse = &house; }, true},
      {"person inside another house", &house, true, nullptr, &person, false,
       [&] { person.openHouse = &otherHouse; }, false},
      {"person inside the house the owner lies in", &table, true, nullptr, &person, false,
       [&] { person.openHouse = &house; }, true},
      {"injured person", nullptr, false, nullptr, &person, false, [&] { person.injury = 1; }, false},
      {"other owner, both outside houses, in-house fire", &shed, true, &house, nullptr, false, [] {}, false},
      {"other owner, both outside houses, in-house target", &shed, false, &house, nullptr, true, [] {}, false},
      {"other owner, both outside houses, outdoor", &shed, false, &house, nullptr, false, [] {}, true},
      {"same owner, in-house", &house, true, &house, nullptr, true, [] {}, true},
      {"owner lies in the target's owner", &table, true, &house, nullptr, true, [] {}, true},
      {"target lies in the fire's owner", &house, true, &table, nullptr, true, [] {}, true},
      {"owner lies in another house", &table, false, &otherHouse, nullptr, false, [] {}, false},
      {"vehicle", &shed, false, nullptr, &vehicle, false, [] {}, true},
      {"vehicle, in-house fire", &shed, true, nullptr, &vehicle, false, [] {}, false},
      {"burned-out vehicle", &shed, false, nullptr, &vehicle, false, [&] { vehicle.burnedOut = true; }, false},
      {"helicopter out of flight height", &shed, false, nullptr, &vehicle, false,
       [&] { vehicle.vehicleType = 22; }, false},
      {"helicopter at flight height", &shed, false, nullptr, &vehicle, false,
       [&] {
         vehicle.vehicleType = 22;
         // The previous row is the same vehicle type with this flag false, so the pair shows that
         // the height alone decides.
         vehicle.atFlightHeight = true;
       },
       true},
  };
  for (const Case& c : cases) {
    person.openHouse = nullptr;
    person.injury = 0;
    vehicle.burnedOut = false;
    vehicle.vehicleType = 0;
    vehicle.atFlightHeight = false;
    c.setUp();
    // The pair is built without a scene and at the same default place, so owners, houses and units
    // are what tells the rows apart, not distance.
    EFireObject t;
    EFireObject o;
    t.mOwner = c.tOwner;
    t.mInHouse = c.tInHouse;
    o.mOwner = c.oOwner;
    o.mUnit = c.oUnit;
    o.mInHouse = c.oInHouse;
    EXPECT_EQ(t.MayHeat(o), c.heated) << c.what;
  }
}

TEST_F(FireFixture, UnitsTakeTheHeatIntoTheirDamage) {
  StandIn person(AK_PERSON, 20);
  StandIn vehicle(AK_VEHICLE, 30);
  EFireObject* source = Burning(0.0f);
  source->mEventId = 9;
  // At 50 units, equal to the inner radius, the share is 1, so a turn delivers 200 × 0.25 = 50.
  // The vehicle's object stands at the same distance on the other side.
  EFireObject* personal = Fire(50.0f);
  personal->mUnit = &person;
  EFireObject* vehicular = Fire(-50.0f);
  vehicular->mUnit = &vehicle;
  source->Update();
  // The person gets the heat at once; the vehicle's fire object collects it.
  EXPECT_EQ(person.damageType, 1);
  EXPECT_FLOAT_EQ(person.damage, 200.0f * 0.25f);
  EXPECT_EQ(person.damageSource, source);
  EXPECT_EQ(personal->mHeat, 0.0f);
  // The source's event id travels along with the heat.
  EXPECT_EQ(personal->mEventId, 9);
  EXPECT_GT(vehicular->mHeat, 0.0f);
  // The vehicle takes its damage in its own object's turn: the collected 50 is handed over in one
  // call and the heat is cleared. The object itself does not start to burn.
  vehicular->Update();
  EXPECT_EQ(vehicle.damageCalls, 1);
  EXPECT_FLOAT_EQ(vehicle.damage, 50.0f);
  EXPECT_FALSE(vehicular->IsBurning());
  EXPECT_EQ(vehicular->mHeat, 0.0f);
}

// Siblings are found through the owner and not by distance, which is why 5000 units apart does not
// matter. It also keeps the burning one from heating the others.
TEST_F(FireFixture, SpentObjectTakesHalfOfTheRichestSiblingsEnergy) {
  StandIn owner(AK_HOUSE, 7);
  EFireObject* spent = Fire(0.0f);
  EFireObject* poor = Fire(5000.0f);
  EFireObject* rich = Fire(-5000.0f);
  Own(spent, owner);
  Own(poor, owner);
  Own(rich, owner);
  poor->mEnergy = 0.04f;
  rich->mEnergy = 0.6f;
  spent->Ignite();
  spent->mTemperature = 200.0f;
  spent->mEnergy = 0.001f;
  spent->Update();
  EXPECT_TRUE(spent->IsBurning());
  // One turn costs 0.25 / 120, about 0.00208, which is more than the 0.001 left. Half of the
  // richest sibling's 0.6 is added, leaving about 0.2989, and the giver keeps the other 0.3.
  EXPECT_NEAR(spent->mEnergy, 0.3f + 0.001f - 0.25f / 120.0f, 1e-5f);
  EXPECT_FLOAT_EQ(rich->mEnergy, 0.3f);
  EXPECT_FLOAT_EQ(poor->mEnergy, 0.04f);
}

// The owner's list holds just this one object, so there is no sibling to draw from. The energy
// falls to zero or below in both cases, and only the mission's answer decides whether the fire
// goes on.
TEST_F(FireFixture, EnergyRunsOutAndTheMissionMayKeepItBurning) {
  StandIn owner(AK_OBJECT, 7);
  for (bool allowStop : {true, false}) {
    mission_.allowStop = allowStop;
    EFireObject* fire = Fire(0.0f);
    Own(fire, owner);
    fire->Ignite();
    fire->mTemperature = 200.0f;
    fire->mEnergy = 0.001f;
    fire->Update();
    EXPECT_EQ(fire->IsBurning(), !allowStop);
    EXPECT_LE(fire->mEnergy, 0.0f);
    // The owner outlives the fire in this loop. A stale entry would be taken for a sibling in the
    // next round.
    owner.mFireObjects.clear();
    scene_->RemoveActor(fire);
  }
}

TEST_F(FireFixture, RefusedExplosionIsTriedAgainNextTurn) {
  Material* gas = scene_->FindMaterial("Standard");
  ASSERT_NE(gas, nullptr);
  // Fire objects point at the scene's material and hold no copy, so changes made here apply to
  // every object of "Standard" in this scene.
  gas->mExplode = true;
  gas->mCombustion = 100.0f;
  StandIn owner(AK_OBJECT, 7);
  owner.allowExplosion = false;
  EFireObject* fire = Fire(0.0f);
  ASSERT_EQ(fire->mMaterial, gas);
  Own(fire, owner);
  // 150 lies above the lowered combustion point of 100, so this turn would ignite the object if
  // the explosion were allowed.
  fire->AddHeat(150.0f, 1.0f, nullptr);
  fire->Update();
  EXPECT_EQ(owner.explosions, 1);
  EXPECT_FALSE(fire->mExploded);
  EXPECT_FALSE(fire->IsBurning());
  EXPECT_FLOAT_EQ(fire->mHeat, 150.0f);  // kept for the next turn
  owner.allowExplosion = true;
  // No heat is added in between. The 150 kept from the refused turn must be enough to bring the
  // explosion about.
  fire->Update();
  EXPECT_EQ(owner.explosions, 2);
  EXPECT_TRUE(fire->mExploded);
  EXPECT_TRUE(fire->IsBurning());
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsRunning);
}

// In these session kinds Update only lets the effects follow mBurning. A simulating object would
// have gained a degree and used up its 20000 heat in the same turn, so the unchanged numbers show
// that the heat model was skipped.
TEST_F(FireFixture, MirroringClientChangesOnlyEffects) {
  for (int kind : {4, 5, 6, 8, 10}) {
    session_.kind = kind;
    EFireObject* fire = Fire(0.0f);
    fire->mBurning = true;
    fire->mTemperature = 50.0f;
    fire->mHeat = 20000.0f;
    fire->Update();
    EXPECT_EQ(fire->mTemperature, 50.0f) << kind;
    EXPECT_EQ(fire->mHeat, 20000.0f) << kind;
    EXPECT_EQ(fire->mEnergy, 1.0f) << kind;
    EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsRunning) << kind;
    fire->mBurning = false;
    fire->Update();
    EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsFading) << kind;
    scene_->RemoveActor(fire);
  }
}

TEST_F(FireFixture, HostMarksBurningObjectsChanged) {
  session_.multiplayer = true;
  session_.host = true;
  EFireObject* fire = Fire(0.0f);
  // Set to idle by hand, so that the change to active and the entry in the sync queue can only
  // come from the fire.
  fire->mSyncState = NSS_THRESHOLD_IDLE;
  fire->Ignite();
  fire->Update();
  EXPECT_EQ(fire->mSyncState, NSS_THRESHOLD_ACTIVE);
  EXPECT_TRUE(scene_->IsInSyncQueue(fire));
  fire->Extinguish();
  fire->Update();
  EXPECT_EQ(fire->mSyncState, NSS_THRESHOLD_QUEUED);
}

TEST_F(FireFixture, FullListRefusesWithOneWarningAndOffersAgainLater) {
  // Null entries fill the list up to its limit without building real fire objects.
  for (int k = 0; k < EFireObject::kMaxInPlay; ++k) scene_->AddActiveFireObject(nullptr);
  EFireObject* late = Fire(0.0f);
  EFireObject* later = Fire(500.0f);
  late->AddHeat(10.0f, 1.0f, nullptr);
  later->AddHeat(10.0f, 1.0f, nullptr);
  // The third refusal after two offers of heat, yet the console holds a single warning. The
  // cleared mListed is what lets an object offer itself again later.
  late->Ignite();
  EXPECT_FALSE(late->mListed);
  EXPECT_FALSE(later->mListed);
  EXPECT_EQ(scene_->GetActiveFireObjects().GetCount(), EFireObject::kMaxInPlay);
  EXPECT_EQ(console_.Count("!The list of fire objects in play is full"), 1);
  // Room again: the next heat enters it.
  scene_->RemoveActiveFireObject(nullptr);
  late->AddHeat(10.0f, 1.0f, nullptr);
  EXPECT_TRUE(late->mListed);
  EXPECT_TRUE(scene_->IsActiveFireObject(late));
}

// The fires stand 1000 units apart, far beyond the reach of 150, so each temperature shows only
// its own turns. A tick updates the list entries whose index modulo 5 equals the phase: phase 4,
// for example, takes 4 and 9.
TEST_F(FireFixture, FireTurnUpdatesEachObjectOnceEveryFiveTicks) {
  std::vector<EFireObject*> fires;
  for (int k = 0; k < 12; ++k) {
    EFireObject* fire = Fire(1000.0f * static_cast<float>(k));
    fire->Ignite();
    fires.push_back(fire);
  }
  FireTurn turn;
  for (int tick = 0; tick < 5; ++tick) {
    EXPECT_EQ(turn.GetPhase(), tick);
    turn.Tick(*scene_, 5);
  }
  EXPECT_EQ(turn.GetPhase(), 0);
  for (EFireObject* fire : fires) EXPECT_FLOAT_EQ(fire->mTemperature, 1.0f);
  turn.Tick(*scene_, 5);  // phase 0: indices 0, 5, 10
  int warmer = 0;
  // After one turn each fire stands at 1 degree and a second turn makes it 2, so 1.5 separates
  // those updated again.
  for (EFireObject* fire : fires) warmer += fire->mTemperature > 1.5f ? 1 : 0;
  EXPECT_EQ(warmer, 3);
}

TEST_F(FireFixture, InactiveObjectLeavesTheListOnceFinished) {
  EFireObject* fire = Fire(0.0f);
  fire->Ignite();
  fire->mEnergy = 0.0f;
  fire->Update();  // spent
  EXPECT_FALSE(fire->mActive);
  fire->Update();  // no particles: finished
  EXPECT_TRUE(fire->mFinished);
  // A finished object is still listed here and leaves only on its next turn, so code that walks
  // the list must expect inactive entries.
  EXPECT_TRUE(scene_->IsActiveFireObject(fire));
  fire->Update();  // leaves the list
  EXPECT_FALSE(fire->mListed);
  EXPECT_FALSE(scene_->IsActiveFireObject(fire));
}

// Without a material there is no combustion point to measure against: Update leaves the heat
// untouched, the heat ratio is 0, and UpdateEffects reports the missing material.
TEST_F(FireFixture, ObjectWithoutMaterialIsNotSimulated) {
  auto* fire = new EFireObject();
  scene_->AddActor(fire, false);
  fire->mBurning = true;
  fire->mHeat = 50000.0f;
  fire->Update();
  EXPECT_EQ(fire->mHeat, 50000.0f);
  EXPECT_EQ(fire->GetHeatRatio(), 0.0f);
  fire->UpdateEffects();
  EXPECT_TRUE(console_.Printed("mMaterial missing in EFireObject::UpdateEffects()"));
}

TEST_F(FireFixture, EditorDrawsHeatLinksUnlessOptionBit29) {
  session_.exists = false;
  editor_.exists = true;
  EFireObject* a = Fire(0.0f);
  Fire(60.0f);
  Fire(400.0f);  // out of reach
  eng::GetLineQueue().Clear();
  a->Update();
  ASSERT_EQ(eng::GetLineQueue().GetLines().size(), 2u);
  // These are references into the queue itself, so they hold only until the Clear further down.
  const eng::QueuedLine& full = eng::GetLineQueue().GetLines()[0];
  const eng::QueuedLine& half = eng::GetLineQueue().GetLines()[1];
  EXPECT_EQ(full.to, (eng::Vec3{60.0f, 0.0f, 0.0f}));
  EXPECT_EQ(full.color, (eng::Color{0, 0, 255, 255}));
  EXPECT_EQ(full.width, 1.0f);
  // Each link is a thin line over the whole distance and a wide one ending halfway, 60 / 2 = 30.
  // When both ends draw, the two wide halves meet in the middle.
  EXPECT_EQ(half.to, (eng::Vec3{30.0f, 0.0f, 0.0f}));
  EXPECT_EQ(half.color, (eng::Color{0, 255, 255, 255}));
  EXPECT_EQ(half.width, 3.0f);
  EXPECT_EQ(a->mTemperature, 0.0f);
  eng::GetLineQueue().Clear();
  editor_.options = EFireObject::kHideHeatLinksOption;
  a->Update();
  EXPECT_TRUE(eng::GetLineQueue().GetLines().empty());
  // The frame driver in the editor draws every fire object's links and runs no fire tick.
  editor_.options = 0;
  FireFrameDriver driver;
  EXPECT_EQ(driver.Update(*scene_, 1.0f), 0);
  // The first two objects each draw two lines towards the other; the third is 340 units or more
  // from both and adds none.
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 4u);
  eng::GetLineQueue().Clear();
}

TEST_F(FireFixture, FrameDriverRunsFireTicksByFrameTimeUntilTheSessionDoes) {
  EFireObject* fire = Fire(0.0f);
  fire->Ignite();
  FireFrameDriver driver;
  // 20 ticks per second: 0.05 s is one tick, a long frame runs at most four.
  EXPECT_EQ(driver.Update(*scene_, 0.05f), 1);
  EXPECT_EQ(driver.Update(*scene_, 10.0f), FireFrameDriver::kMaxTicksPerFrame);
  // One tick and then four make five, so the single fire, at index 0, has had exactly one turn.
  EXPECT_FLOAT_EQ(fire->mTemperature, 1.0f);  // phase 0 came once in five ticks
  class TickingSession : public Session {
   public:
    bool RunsFireTurn() const override { return true; }
  } ticking;
  SetSceneGameSession(&ticking);
  EXPECT_EQ(driver.Update(*scene_, 1.0f), 0);
  // `ticking` is local to this test, so the seam has to point back at the fixture's session before
  // it goes out of scope.
  SetSceneGameSession(&session_);
}

// A house of free-standing fire objects and a bench 200 units away: the house's fire spreads to
// the bench, both burn out and go inactive, and nothing is reported as failed.
TEST_F(FireFixture, HouseFireSpreadsToTheBenchAndBothBurnOut) {
  std::vector<EFireObject*> house;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2; ++j) {
      house.push_back(Fire(150.0f * static_cast<float>(i), 150.0f * static_cast<float>(j), 100.0f, 400.0f));
    }
  }
  EFireObject* bench = Fire(300.0f + 200.0f, 75.0f, 40.0f, 80.0f);
  const size_t linesBefore = console_.Lines().size();
  house[0]->Ignite();
  FireTurn turn;
  int ticks = 0;
  bool benchBurned = false;
  auto allInactive = [&] {
    if (bench->mActive) return false;
    for (EFireObject* fire : house)
      if (fire->mActive) return false;
    return true;
  };
  while (!allInactive() && ticks < 200000) {
    turn.Tick(*scene_);
    // Remembered across ticks, because the bench has long stopped burning when the loop ends.
    benchBurned = benchBurned || bench->IsBurning();
    ++ticks;
  }
  EXPECT_TRUE(benchBurned);
  EXPECT_TRUE(allInactive()) << ticks << " ticks";
  for (EFireObject* fire : house) EXPECT_FALSE(fire->IsBurning());
  const std::vector<std::string> lines = console_.Lines();
  // A line beginning with '?' counts as a reported failure. Lines printed while the scene was
  // being set up are left out through linesBefore.
  for (size_t k = linesBefore; k < lines.size(); ++k) EXPECT_NE(lines[k].rfind('?', 0), 0u) << lines[k];
  // A lower bound that catches objects going inactive without a real burn; a single burn at full
  // temperature already lasts about 480 of the object's own turns.
  EXPECT_GT(ticks, 1000);
}

}  // namespace
