// The getaway car's module over the small vehicle world: the rifle's four states and its sound,
// no rifle without the child, no shooting in multiplayer, one swerve for two tyre bursts, the
// halt with the gangsters leaving, and the speed it reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/animal_actions.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/persons/role_gangster.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle_sounds.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Stands in for the real sound player and keeps each URL in call order, so a test can check both
// which sound was requested and how often. The position is ignored, so nothing here checks where a
// sound comes from.
class RecordingSounds : public VehicleSounds {
 public:
  int PlayShared(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    // Narrowed from UTF-16 so that expectations can be written as ordinary string literals.
    played.push_back(BLWString(url).ToNarrow().GetText());
    return 1;
  }
  std::vector<std::string> played;
};

// Builds one vehicle prototype per role: a getaway car with a rifle child, one without, and a
// police car as target or counterexample. Tests work on the module that AddCar returns and reach
// its vehicle through GetOwner().
class GetawayCar : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetVehicleSounds(&sounds);
    riflePrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"rifle"), BLWString(u"rifle.zqp"));
    carPrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_GETAWAY_CAR).Passengers(2));
    auto* child = new PrototypeChild();
    child->mName = BLString("Rifle").ToWide();
    child->mPrototype = riflePrototype.get();
    child->mPosition = {10.0f, 20.0f, 30.0f, 1.0f};
    carPrototype->mChildren.push_back(child);
    barePrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_GETAWAY_CAR));
    policePrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_POLICE_SW));
    personworld::PrototypeTraits traits;
    traits.role = PRT_GANGSTER;
    gangsterPrototype = personworld::MakePrototype(traits);
  }
  void TearDown() override {
    // Unregistered first, so the world's teardown can no longer reach the recorder, which is a
    // member of this fixture.
    SetVehicleSounds(nullptr);
    World::TearDown();
  }
  // Returns null when the vehicle's function is not a getaway module, because the pointer
  // dynamic_cast then fails. Callers therefore check the result before using it.
  EVehicleFunctionGetawayCar* AddCar(Prototype* prototype, const eng::Vec3& at = {0.0f, 0.0f, 0.0f}) {
    EVehicle* car = AddVehicle(prototype, at);
    car->SetFunctionType(VT_GETAWAY_CAR);
    return dynamic_cast<EVehicleFunctionGetawayCar*>(car->GetFunction());
  }

  RecordingSounds sounds;
  // Declared before carPrototype because the rifle child holds a raw pointer to it. Members are
  // destroyed in reverse order, so the rifle prototype outlives the car prototype.
  std::unique_ptr<Prototype> riflePrototype;
  std::unique_ptr<VehiclePrototype> carPrototype, barePrototype, policePrototype;
  std::unique_ptr<PersonPrototype> gangsterPrototype;
};

TEST_F(GetawayCar, TypeTwentyEightGetsTheModule) {
  EVehicleFunctionGetawayCar* module = AddCar(carPrototype.get());
  ASSERT_NE(module, nullptr);
  if (module != nullptr) {
    EXPECT_EQ(module->GetType(), VT_GETAWAY_CAR);
    EXPECT_TRUE(module->mHostile);
  }
}

TEST_F(GetawayCar, TheRiflePassesItsFourStatesAndShootsOnce) {
  EVehicleFunctionGetawayCar* module = AddCar(carPrototype.get());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  EVehicle* police = AddVehicle(policePrototype.get(), {1000.0f, 0.0f, 0.0f});
  ASSERT_TRUE(module->AttachRifle());
  ASSERT_NE(module->GetRifle(), nullptr);
  module->StartShooting(police, 50.0f);
  // Sampled before the first Update, so the list holds the state set by StartShooting plus one
  // entry for each of the three updates.
  std::vector<int32_t> states{module->mRifleState};
  for (int step = 0; step < 3; ++step) {
    module->Update();
    states.push_back(module->mRifleState);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 0}));
  // Comparing the whole list also proves that the full cycle 1, 2, 3, 0 requests the sound a
  // single time.
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"mod:Audio/FX/equipment/Shot02.wav"}));
  // A second collision while the rifle is out does not restart the shot.
  module->StartShooting(police, 50.0f);
  module->StartShooting(police, 50.0f);
  EXPECT_EQ(module->mRifleState, 1);
}

TEST_F(GetawayCar, WithoutARifleChildOrInMultiplayerNothingShoots) {
  struct Case {
    const char* name;
    bool child;
    bool multiplayer;
  };
  for (const Case c : {Case{"no child", false, false}, Case{"multiplayer host", true, true}}) {
    SCOPED_TRACE(c.name);
    // Both flags are written on each pass, so neither case depends on what the previous one left
    // behind.
    vehicleSession.multiplayer = c.multiplayer;
    vehicleSession.host = c.multiplayer;
    EVehicleFunctionGetawayCar* module = AddCar(c.child ? carPrototype.get() : barePrototype.get());
    ASSERT_NE(module, nullptr);
    if (module == nullptr) return;
    EVehicle* police = AddVehicle(policePrototype.get(), {1000.0f, 0.0f, 0.0f});
    // The multiplayer host does get its rifle, so the state of 0 below comes from StartShooting
    // declining and not from a missing rifle.
    EXPECT_EQ(module->AttachRifle(), c.child);
    module->StartShooting(police, 50.0f);
    EXPECT_EQ(module->mRifleState, 0);
  }
}

TEST_F(GetawayCar, TwoBurstsMakeOneSkidAndTheHaltLetsTheGangstersOut) {
  EVehicleFunctionGetawayCar* module = AddCar(carPrototype.get());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  EVehicle* car = module->GetOwner();
  auto* gangster = static_cast<EPerson*>(scene->AddActor(new EPerson(gangsterPrototype.get()), false));
  ASSERT_TRUE(car->AddPassenger(gangster));
  car->mSpeed = 12.0f;
  module->BurstTyres();
  // A value clearly different from 12 shows whether the second burst samples the car's speed
  // again. The module must keep the 12 it took at the first burst.
  car->mSpeed = 99.0f;
  module->BurstTyres();
  EXPECT_TRUE(module->mTyresBurst);
  EXPECT_FLOAT_EQ(module->mSpeed, 12.0f);
  // No path and no actions: the car halts at once, the gangster leaves.
  module->Update();
  EXPECT_TRUE(module->mStopped);
  // The same Update that halts the car also clears the burst flag.
  EXPECT_FALSE(module->mTyresBurst);
  // Out of the car the gangster takes up its own behaviour again.
  EXPECT_EQ(ActionNames(*gangster), (std::vector<std::string>{"EActionLeaveCar", "EActionBecomeGangster"}));
  EXPECT_TRUE(car->mStandardPath.IsEmpty());
}

TEST_F(GetawayCar, TheSpeedIsTheModulesAndDropsAfterTheSwerve) {
  EVehicleFunctionGetawayCar* module = AddCar(carPrototype.get());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  EVehicle* car = module->GetOwner();
  // An intact car off its path does not move, whatever its own speed value.
  car->mSpeed = 20.0f;
  EXPECT_FLOAT_EQ(car->GetSpeed(), 0.0f);
  // From here the module reports the speed taken from the car at the burst, 20, instead of the 0
  // of an intact car off its path.
  module->BurstTyres();
  EXPECT_FLOAT_EQ(car->GetSpeed(), 20.0f);
  // A negative timer puts the swerve in the past without running any updates.
  module->mSkidTimer = -1.0f;
  // Reading the speed also lowers it: each call after the swerve takes off about 0.03, giving
  // 19.97 and then 19.94 with no Update between. An extra GetSpeed call here would shift the
  // expected numbers.
  EXPECT_NEAR(car->GetSpeed(), 19.97f, 1e-4f);
  EXPECT_NEAR(car->GetSpeed(), 19.94f, 1e-4f);
  // Less than one step is left, and 0.01 - 0.03 would be negative, so the result must stop at 0.
  module->mSpeed = 0.01f;
  EXPECT_FLOAT_EQ(car->GetSpeed(), 0.0f);
}

TEST_F(GetawayCar, APeersRifleEventAttachesOnlyToAGetawayCar) {
  EVehicleFunctionGetawayCar* module = AddCar(carPrototype.get());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  EVehicle* police = AddVehicle(policePrototype.get(), {1000.0f, 0.0f, 0.0f});
  // An existing vehicle of another type is refused, and so is the negative id after it; both
  // return false.
  EXPECT_FALSE(EVehicleFunctionGetawayCar::ExecutePeerRifleEvent(police->GetId()));
  EXPECT_FALSE(EVehicleFunctionGetawayCar::ExecutePeerRifleEvent(-5));
  EXPECT_TRUE(EVehicleFunctionGetawayCar::ExecutePeerRifleEvent(module->GetOwner()->GetId()));
  // AttachRifle is not called in this test, so the rifle can only come from the event.
  EXPECT_NE(module->GetRifle(), nullptr);
}

}  // namespace
