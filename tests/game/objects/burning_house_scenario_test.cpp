// A headless scene of a running game: a house with four fire objects from its prototype's fire
// children is heated tick by tick through the fire turn until it burns, the mission's "Burning
// Houses" counter rises to 1, and a firefighter with an extinguisher and one with a hose ask
// where to stand around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/objects/fire_child_data.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_fire_child.h"
#include "tests/game/objects/objservices_support.h"

namespace {

using objservices::Fixture;
using objservices::Unit;

class BurningHouseScene : public Fixture {};

TEST_F(BurningHouseScene, HeatedUntilItBurnsThenFirefightersApproach) {
  mission_.printCounters = true;
  ground_.height = 12.0f;
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/townhouse.zqp");
  const char16_t* rooms[] = {u"Kitchen", u"Living room", u"Attic", u"Roof"};
  for (int k = 0; k < 4; ++k) {
    auto* data = new FireChildData(rooms[k], {100.0f * static_cast<float>(k), 0.0f, 0.0f, 1.0f}, 60.0f, 300.0f,
                                   "Standard");
    data->mInHouse = k < 2;
    prototype.mFireChildren.push_back(new PrototypeFireChild(data));
  }
  Unit* house = Add(AK_HOUSE, {2000.0f, 3000.0f, 12.0f}, 500.0f, &prototype);
  house->RebuildFireObjects();
  ASSERT_EQ(house->mFireObjects.size(), 4u);
  std::printf("house %d with %zu fire objects at (%.0f, %.0f)\n", house->GetId(), house->mFireObjects.size(),
              house->mPosition.x, house->mPosition.y);

  FireTurn turn;
  int tick = 0;
  for (; tick < 2000 && !house->mBurning; ++tick) {
    house->ApplyHeat(3, 2000.0f, nullptr);
    turn.Tick(*scene_);
  }
  std::printf("the house burns after %d ticks; fire level %.2f; burning fire objects:", tick, house->GetFireLevel());
  for (Actor* fire : house->mFireObjects)
    if (fire->IsBurning()) std::printf(" \"%s\"", fire->GetName().GetText());
  std::printf("\n");
  for (const std::string& line : console_.Lines()) std::printf("console: %s\n", line.c_str());
  ASSERT_TRUE(house->mBurning);
  EXPECT_TRUE(house->IsBurning());
  EXPECT_EQ(mission_.counters["Burning Houses"], 1);
  EXPECT_EQ(console_.Count("Burning Houses: 1"), 1);
  EXPECT_EQ(mission_.Count("starts:"), 1);

  // Two firefighters north-east of the house ask where to stand to fight the fire (type 8).
  Unit* extinguisher = Add(AK_PERSON, {3500.0f, 4500.0f, 12.0f}, 40.0f);
  extinguisher->role = 2;
  extinguisher->equipment = 1;
  Unit* hose = Add(AK_PERSON, {3500.0f, 4500.0f, 12.0f}, 40.0f);
  hose->role = 2;
  hose->equipment = 256;
  const eng::Vec3 centre = house->mPosition;
  float distances[2] = {};
  int k = 0;
  for (Unit* firefighter : {extinguisher, hose}) {
    eng::Vec4 point;
    house->GetApproachPoint(point, firefighter, 8, nullptr);
    const float distance = std::hypot(point.x - centre.x, point.y - centre.y);
    std::printf("%s carrier stands at (%.1f, %.1f, %.1f), %.1f from the centre\n",
                firefighter->equipment == 1 ? "extinguisher" : "hose", point.x, point.y, point.z, distance);
    distances[k++] = distance;
    EXPECT_FLOAT_EQ(point.z, 12.0f);
  }
  EXPECT_NEAR(distances[0], 500.0f + 40.0f + 140.0f, 0.01f);
  EXPECT_NEAR(distances[1], 500.0f + 40.0f + 400.0f, 0.01f);
}

// A game object leaving the scene while fire objects hold it: the fire objects it owns (a house's
// fire children) leave with it, and one that only burns on it lets go of it. The fire turn ticks
// on afterwards; a fire object still pointing at the removed object would be a use after free.
TEST_F(BurningHouseScene, RemovingABurningHouseOrAUnitBurntOnLeavesNoFireHoldingIt) {
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/townhouse.zqp");
  for (int k = 0; k < 3; ++k) {
    auto* data = new FireChildData(k == 0 ? u"Kitchen" : k == 1 ? u"Attic" : u"Roof",
                                   {100.0f * static_cast<float>(k), 0.0f, 0.0f, 1.0f}, 60.0f, 300.0f, "Standard");
    data->mInHouse = k < 2;
    prototype.mFireChildren.push_back(new PrototypeFireChild(data));
  }
  Unit* house = Add(AK_HOUSE, {2000.0f, 3000.0f, 0.0f}, 500.0f, &prototype);
  house->RebuildFireObjects();
  ASSERT_EQ(house->mFireObjects.size(), 3u);
  std::vector<int32_t> houseFires;
  for (Actor* fire : house->mFireObjects) houseFires.push_back(fire->GetId());
  // A person next door whose fire object burns on a car: the car is its unit, the person its owner.
  Unit* neighbour = Add(AK_PERSON, {2600.0f, 3000.0f, 0.0f}, 40.0f);
  Unit* car = Add(AK_OBJECT, {2700.0f, 3000.0f, 0.0f}, 100.0f);
  EFireObject* carFire = AddFire(*neighbour);
  carFire->mUnit = car;
  const int32_t carFireId = carFire->GetId();

  FireTurn turn;
  for (int tick = 0; tick < 2000 && !house->mBurning; ++tick) {
    house->ApplyHeat(3, 2000.0f, nullptr);
    carFire->AddHeat(2000.0f, session_.tickLength, nullptr);
    turn.Tick(*scene_);
  }
  ASSERT_TRUE(house->mBurning);

  scene_->RemoveActor(house);
  for (const int32_t id : houseFires) EXPECT_EQ(scene_->FindFireObject(id), nullptr) << "fire object " << id;
  scene_->RemoveActor(car);
  ASSERT_EQ(scene_->FindFireObject(carFireId), carFire);
  EXPECT_EQ(carFire->mUnit, nullptr);
  EXPECT_EQ(carFire->mOwner, neighbour);
  for (auto* node = scene_->mFireObjects.First(); node != nullptr; node = scene_->mFireObjects.Next(node)) {
    const auto* fire = static_cast<const EFireObject*>(node->mValue);
    EXPECT_TRUE(fire->mOwner == nullptr || scene_->FindGenericObject(fire->mOwner->GetId()) == fire->mOwner);
  }
  for (int tick = 0; tick < 200; ++tick) turn.Tick(*scene_);

  // The owner going takes the fire object it lists as its own along.
  scene_->RemoveActor(neighbour);
  EXPECT_EQ(scene_->FindFireObject(carFireId), nullptr);
  for (int tick = 0; tick < 50; ++tick) turn.Tick(*scene_);
}

}  // namespace
