// Burning of game objects: the burning flag with the mission's hooks and counters, heat and
// cooling handed to the fire objects by kind, the map boundary, the extinguishing bar, the fire
// level and the averages, ignition by name, and the fire objects built from the prototype's
// fire children (saved states, smut patch).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/objects/fire_child_data.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_fire_child.h"
#include "tests/game/objects/objservices_support.h"

namespace {

using objservices::Fixture;
using objservices::Unit;

class Burning : public Fixture {};

TEST_F(Burning, SetBurningTwiceCountsOnceAndTheHookComesFirst) {
  Unit* object = Add(AK_OBJECT);
  const std::string id = std::to_string(object->GetId());
  object->mMeanTemperature = 300.0f;
  object->SetBurning(true);
  object->SetBurning(true);
  EXPECT_EQ(mission_.counters["Burning Objects"], 1);
  EXPECT_EQ(mission_.calls, (std::vector<std::string>{"starts:" + id, "counter:Burning Objects:1"}));
  EXPECT_EQ(object->mMeanTemperature, 300.0f);
  object->SetBurning(false);
  object->SetBurning(false);
  EXPECT_EQ(mission_.counters["Burning Objects"], 0);
  EXPECT_EQ(mission_.Count("stops:"), 1);
  EXPECT_EQ(object->mMeanTemperature, 0.0f);
}

TEST_F(Burning, CountersByKind) {
  struct Case {
    uint32_t kind;
    const char* counter;  // null: no counter changes
  } cases[] = {{AK_OBJECT, "Burning Objects"}, {AK_HOUSE, "Burning Houses"}, {AK_OPEN_HOUSE, "Burning Houses"},
               {AK_PERSON, nullptr},           {AK_VEHICLE, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    mission_.calls.clear();
    Unit* unit = Add(c.kind);
    unit->SetBurning(true);
    EXPECT_TRUE(unit->mBurning);
    EXPECT_EQ(mission_.Count("starts:"), 1);
    EXPECT_EQ(mission_.Count("counter:"), c.counter != nullptr ? 1 : 0);
    if (c.counter != nullptr) {
      EXPECT_EQ(mission_.calls.back(), std::string("counter:") + c.counter + ":1");
    }
  }
  EXPECT_EQ(mission_.counters["Burning Houses"], 2);
  // Without a session the flag changes alone.
  session_.exists = false;
  mission_.calls.clear();
  Unit* house = Add(AK_HOUSE);
  house->SetBurning(true);
  EXPECT_TRUE(house->mBurning);
  EXPECT_TRUE(mission_.calls.empty());
}

TEST_F(Burning, UpdateBurningFollowsTheActiveBurningFireObjects) {
  Unit* house = Add(AK_HOUSE);
  EFireObject* outdoor = AddFire(*house);
  EFireObject* indoor = AddFire(*house, true);
  house->UpdateBurning();
  EXPECT_FALSE(house->mBurning);
  // Igniting a fire object tells its owner.
  indoor->Ignite();
  EXPECT_TRUE(house->mBurning);
  EXPECT_TRUE(house->HasBurningMarkedFireObject());
  EXPECT_FALSE(house->HasBurningUnmarkedFireObject());
  indoor->mActive = false;
  EXPECT_FALSE(house->IsBurning());
  house->UpdateBurning();
  EXPECT_FALSE(house->mBurning);
  indoor->mActive = true;
  outdoor->Ignite();
  EXPECT_TRUE(house->HasBurningUnmarkedFireObject());
  EXPECT_EQ(mission_.counters["Burning Houses"], 1);
}

TEST_F(Burning, KindThreeSplitsAmongBurningFireObjects) {
  Unit* house = Add(AK_HOUSE);
  std::vector<EFireObject*> fires;
  for (int k = 0; k < 4; ++k) fires.push_back(AddFire(*house));
  fires[0]->mBurning = true;
  const float tick = session_.tickLength;
  // Cooling shows the split on the burning one too.
  house->ApplyHeat(3, -100.0f, nullptr);
  EXPECT_FLOAT_EQ(fires[0]->mHeat, -25.0f * tick);
  for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(fires[static_cast<size_t>(k)]->mHeat, -100.0f * tick);
  // Heat: the burning one takes none of its share, the others the full amount.
  for (EFireObject* fire : fires) fire->mHeat = 0.0f;
  house->ApplyHeat(3, 100.0f, nullptr);
  EXPECT_FLOAT_EQ(fires[0]->mHeat, 0.0f);
  for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(fires[static_cast<size_t>(k)]->mHeat, 100.0f * tick);
  EXPECT_EQ(mission_.Count("heat3:"), 2);
}

TEST_F(Burning, KindsChooseTheirFireObjects) {
  struct Case {
    int kind;
    float outdoorHeat, indoorHeat;
    bool struck;
  } cases[] = {{7, 100.0f, 0.0f, false}, {8, 0.0f, 100.0f, false}, {2, 0.0f, 0.0f, true},
               {10, 0.0f, 0.0f, true},   {5, 0.0f, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Unit* house = Add(AK_HOUSE);
    EFireObject* outdoor = AddFire(*house);
    EFireObject* indoor = AddFire(*house, true);
    house->ApplyHeat(c.kind, 100.0f, nullptr);
    EXPECT_FLOAT_EQ(outdoor->mHeat, c.outdoorHeat * session_.tickLength);
    EXPECT_FLOAT_EQ(indoor->mHeat, c.indoorHeat * session_.tickLength);
    EXPECT_EQ(house->mStruck, c.struck);
  }
}

TEST_F(Burning, OutsideTheBoundaryOnlyFireKindsArrive) {
  scene_->mMapOuterBoundaries.AddPoint(-1000.0f, -1000.0f, 0.0f, false);
  scene_->mMapOuterBoundaries.AddPoint(1000.0f, -1000.0f, 0.0f, false);
  scene_->mMapOuterBoundaries.AddPoint(1000.0f, 1000.0f, 0.0f, false);
  Unit* outside = Add(AK_OBJECT, {5000.0f, 0.0f, 0.0f});
  EFireObject* fire = AddFire(*outside);
  outside->ApplyHeat(5, 100.0f, nullptr);
  outside->ApplyHeat(2, 100.0f, nullptr);
  EXPECT_TRUE(mission_.calls.empty());
  EXPECT_FALSE(outside->mStruck);
  outside->ApplyHeat(3, 100.0f, nullptr);
  EXPECT_EQ(mission_.Count("heat3:"), 1);
  EXPECT_FLOAT_EQ(fire->mHeat, 100.0f * session_.tickLength);
}

TEST_F(Burning, CoolingABurningObjectShowsTheBarForTenTicks) {
  Unit* object = Add(AK_OBJECT);
  EFireObject* fire = AddFire(*object);
  object->ApplyHeat(3, -50.0f, nullptr);
  EXPECT_EQ(object->mHeatCounter, 0);
  fire->mBurning = true;
  object->ApplyHeat(3, 50.0f, nullptr);
  EXPECT_EQ(object->mHeatCounter, 0);
  object->ApplyHeat(3, -50.0f, nullptr);
  EXPECT_EQ(object->mHeatCounter, 10);
  for (int tick = 0; tick < 10; ++tick) object->Tick();
  EXPECT_EQ(object->mHeatCounter, 0);
}

TEST_F(Burning, FireLevelAveragesAndHeatingState) {
  Material* hot = scene_->CreateMaterial("TestHot");
  ASSERT_NE(hot, nullptr);
  hot->mCombustion = 1000.0f;
  hot->mMaxTemp = 1200.0f;
  Unit* object = Add(AK_OBJECT);
  EXPECT_EQ(object->GetFireLevel(), 0.0f);
  EXPECT_EQ(object->GetAverageFireTemperature(), 0.0f);
  EXPECT_EQ(object->GetAverageFireMaxTemperature(), 0.0f);
  EFireObject* a = AddFire(*object);
  EFireObject* b = AddFire(*object);
  a->mMaterial = hot;
  b->mMaterial = hot;
  a->mTemperature = 500.0f;
  b->mTemperature = 300.0f;
  EXPECT_FLOAT_EQ(object->GetFireLevel(), 0.5f);
  EXPECT_FLOAT_EQ(object->GetAverageFireTemperature(), 400.0f);
  EXPECT_FLOAT_EQ(object->GetAverageFireMaxTemperature(), 1200.0f);
  // An inactive fire object is left out of the level and the sum, not of the count.
  a->mActive = false;
  EXPECT_FLOAT_EQ(object->GetFireLevel(), 0.3f);
  EXPECT_FLOAT_EQ(object->GetAverageFireTemperature(), 150.0f);
  hot->mMaxTemp = 0.05f;
  EXPECT_EQ(object->GetAverageFireMaxTemperature(), 0.0f);

  EXPECT_FALSE(object->ComputeBurningState());
  b->mHeat = 1.0f;
  EXPECT_TRUE(object->ComputeBurningState());
  EXPECT_TRUE(object->mBurningSynced);
  // A client answers what the host sent.
  session_.multiplayer = true;
  b->mHeat = 0.0f;
  EXPECT_TRUE(object->ComputeBurningState());
}

TEST_F(Burning, IgnitionByHeatAndByName) {
  Unit* object = Add(AK_OBJECT);
  EFireObject* a = AddFire(*object);
  EFireObject* b = AddFire(*object);
  EFireObject* spent = AddFire(*object);
  a->SetName(u"Roof");
  spent->mEnergy = 0.0f;
  object->IgniteFireObjectsByName("ROOF");
  EXPECT_TRUE(a->mBurning);
  EXPECT_FALSE(b->mBurning);
  EXPECT_TRUE(object->IsFireObjectBurning("roof"));
  EXPECT_FALSE(object->IsFireObjectBurning("cellar"));
  object->IgniteHeatedFireObjects();
  EXPECT_TRUE(b->mBurning);
  EXPECT_FALSE(spent->mBurning);
}

class FireChildren : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    FireChildData::ResetNextId(1);
  }
  // A fire child with one small and one large effect.
  static PrototypeFireChild* Child(const char16_t* name, bool indoor) {
    auto* data = new FireChildData(name, {10.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 120.0f, "Standard");
    data->mInHouse = indoor;
    data->mUnlink = !indoor;
    data->AddSmallFireEffect("smallfire", {1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    data->AddLargeFireEffect("largefire", {0.0f, 0.0f, 50.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    return new PrototypeFireChild(data);
  }
  // A house of the prototype, given three outdoor fire children A, B and C (identifiers 1 to 3).
  Unit* AddWithOutdoorChildren(Prototype& prototype) {
    for (const char16_t* name : {u"A", u"B", u"C"}) prototype.mFireChildren.push_back(Child(name, false));
    return Add(AK_HOUSE, {}, 200.0f, &prototype);
  }
};

TEST_F(FireChildren, RebuildMakesOneFireObjectPerChildInTheHighRange) {
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/house.zqp");
  prototype.mFireChildren.push_back(Child(u"Kitchen", true));
  prototype.mFireChildren.push_back(Child(u"Roof", false));
  Unit* house = Add(AK_HOUSE, {300.0f, 400.0f, 5.0f}, 200.0f, &prototype);
  // Loading the model made them already; the same count again changes nothing.
  house->RebuildFireObjects();
  ASSERT_EQ(house->mFireObjects.size(), 2u);
  auto* kitchen = static_cast<EFireObject*>(house->mFireObjects[0]);
  auto* roof = static_cast<EFireObject*>(house->mFireObjects[1]);
  EXPECT_GE(kitchen->GetId(), EScene::kHighIdRange);
  EXPECT_EQ(scene_->FindFireObject(kitchen->GetId()), kitchen);
  EXPECT_EQ(kitchen->mOwner, house);
  EXPECT_TRUE(kitchen->mInHouse);
  EXPECT_FALSE(roof->mInHouse);
  EXPECT_TRUE(roof->mUnlinked);
  EXPECT_EQ(kitchen->mInnerRadius, 40.0f);
  EXPECT_EQ(kitchen->mOuterRadius, 120.0f);
  ASSERT_NE(kitchen->mMaterial, nullptr);
  EXPECT_EQ(kitchen->mPosition.x, 310.0f);  // the object's position and the child's offset
  EXPECT_EQ(kitchen->mFireChildId, 1);
  EXPECT_EQ(roof->mFireChildId, 2);
  EXPECT_EQ(std::string(roof->GetName().GetText()), "Roof");
  EXPECT_EQ(kitchen->mSmallFires.GetCount(), 1);
  EXPECT_EQ(kitchen->mLargeFires.GetCount(), 1);
  EXPECT_TRUE(scene_->mGrid.ContainsObject(kitchen));

  // As many fire objects as children: nothing changes, even after the children changed.
  prototype.mFireChildren[0]->GetData()->SetOuterRadius(500.0f);
  house->RebuildFireObjects();
  EXPECT_EQ(house->mFireObjects[0], kitchen);
  EXPECT_EQ(kitchen->mOuterRadius, 120.0f);

  // Another count: the old ones leave the scene and new ones are made.
  const int32_t oldId = kitchen->GetId();
  prototype.mFireChildren.push_back(Child(u"Cellar", true));
  house->RebuildFireObjects();
  EXPECT_EQ(house->mFireObjects.size(), 3u);
  EXPECT_EQ(scene_->FindFireObject(oldId), nullptr);
  EXPECT_EQ(static_cast<EFireObject*>(house->mFireObjects[0])->mOuterRadius, 500.0f);
}

// A game parks a hidden object far outside the map, its fire objects with it; shown again, the
// object and its fire objects return to its place (a prepared Christmas tree lit by an event
// burnt at the parking place, where firefighters walked off the map to reach it).
TEST_F(FireChildren, AnObjectShownAgainBringsItsFireObjectsBackFromTheParkingPlace) {
  Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Trees/tree.zqp");
  prototype.mFireChildren.push_back(Child(u"Crown", false));
  Unit* tree = Add(AK_OBJECT, {300.0f, 400.0f, 5.0f}, 100.0f, &prototype);
  ASSERT_EQ(tree->mFireObjects.size(), 1u);
  auto* crown = static_cast<EFireObject*>(tree->mFireObjects[0]);
  EXPECT_FLOAT_EQ(crown->mPosition.x, 310.0f);
  tree->Hide();
  EXPECT_FLOAT_EQ(crown->mPosition.y, EGenericObject::kUnplaced) << "parked with its owner";
  tree->Show();
  EXPECT_FLOAT_EQ(tree->mPosition.x, 300.0f);
  EXPECT_FLOAT_EQ(crown->mPosition.x, 310.0f);
  EXPECT_FLOAT_EQ(crown->mPosition.y, 400.0f);
  EXPECT_FLOAT_EQ(crown->mPosition.z, 5.0f);
}

TEST_F(FireChildren, SavedBytesReigniteAndDeactivate) {
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/house.zqp");
  Unit* house = AddWithOutdoorChildren(prototype);
  // Burning in the low byte, active in the high byte.
  house->mFireStates.Insert(1, 0x0101);
  house->mFireStates.Insert(2, 0x0001);
  house->LoadModel(nullptr);
  auto* a = static_cast<EFireObject*>(house->mFireObjects[0]);
  auto* b = static_cast<EFireObject*>(house->mFireObjects[1]);
  auto* c = static_cast<EFireObject*>(house->mFireObjects[2]);
  EXPECT_TRUE(a->mActive);
  EXPECT_TRUE(a->mBurning);
  EXPECT_FALSE(b->mActive);
  EXPECT_FALSE(b->mBurning);
  EXPECT_TRUE(c->mActive);
  EXPECT_FALSE(c->mBurning);
  EXPECT_TRUE(house->mBurning);
  EXPECT_EQ(mission_.counters["Burning Houses"], 1);
}

// While a savegame is read, the fire objects its records restored stay with their heat, energy,
// burning state and identifiers when the object's model is loaded: each goes back to its fire
// child and owner; a child the savegame had no fire object for gets a new one.
TEST_F(FireChildren, FireObjectsRestoredFromASavegameKeepTheirState) {
  Prototype prototype(Prototype::PT_HOUSE, "mod:Prototypes/Houses/house.zqp");
  Unit* house = AddWithOutdoorChildren(prototype);
  ASSERT_EQ(house->mFireObjects.size(), 3u);
  auto* a = static_cast<EFireObject*>(house->mFireObjects[0]);
  auto* b = static_cast<EFireObject*>(house->mFireObjects[1]);
  const int32_t aId = a->GetId();
  const int32_t bId = b->GetId();
  const int32_t cId = house->mFireObjects[2]->GetId();
  a->Ignite();
  a->mHeat = 321.0f;
  a->mEnergy = 77.0f;
  b->mHeat = 12.0f;
  // As the reader leaves them: records read, no owner yet, in the order of the record; the
  // third child's fire object was not in the savegame.
  scene_->RemoveActor(house->mFireObjects[2]);
  a->mOwner = b->mOwner = nullptr;
  house->mFireObjects = {b, a};
  scene_->mLoadingArchive = true;
  house->LoadModel(nullptr);
  scene_->mLoadingArchive = false;

  ASSERT_EQ(house->mFireObjects.size(), 3u);
  EXPECT_EQ(house->mFireObjects[0], a);
  EXPECT_EQ(house->mFireObjects[1], b);
  EXPECT_EQ(scene_->FindFireObject(aId), a);
  EXPECT_EQ(scene_->FindFireObject(bId), b);
  EXPECT_EQ(a->mOwner, house);
  EXPECT_EQ(b->mOwner, house);
  EXPECT_TRUE(a->mBurning);
  EXPECT_FALSE(b->mBurning);
  EXPECT_EQ(a->mHeat, 321.0f);
  EXPECT_EQ(a->mEnergy, 77.0f);
  EXPECT_EQ(b->mHeat, 12.0f);
  auto* c = static_cast<EFireObject*>(house->mFireObjects[2]);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->GetId(), cId);
  EXPECT_EQ(c->mOwner, house);
  EXPECT_EQ(c->mFireChildId, 3);

  // Outside a savegame read the model makes every fire object anew.
  house->LoadModel(nullptr);
  EXPECT_EQ(scene_->FindFireObject(aId), nullptr);
}

TEST_F(FireChildren, SmutTextureNamesStayInTheirFolder) {
  struct Case {
    const char* name;
    const char* used;
  } cases[] = {{"soot01.dds", "soot01.dds"},
               {"walls/soot02.dds", "walls/soot02.dds"},
               {"../../Specs/terrain.xml", "black.dds"},
               {"/etc/passwd", "black.dds"},
               {"C:\\windows\\x.dds", "black.dds"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/car.zqp");
    PrototypeFireChild* child = Child(u"Body", false);
    child->GetData()->SetSmutGrid(new SmutGridPoint[4], 2, 2);
    child->GetData()->mSmutTextureName = c.name;
    prototype.mFireChildren.push_back(child);
    Unit* car = Add(AK_OBJECT, {}, 100.0f, &prototype);
    car->RebuildFireObjects();
    auto* fire = static_cast<EFireObject*>(car->mFireObjects[0]);
    EXPECT_EQ(fire->mSmutGridWidth, 2);
    EXPECT_EQ(fire->mSmutGrid, child->GetData()->GetSmutGrid());
    EXPECT_EQ(std::string(fire->mSmutTextureName.GetText()), c.used);
    EXPECT_EQ(console_.Printed("leaves the smut folder"), std::string(c.used) != c.name);
    // The car's fire object leaves the scene with the car.
    const int32_t fireId = fire->GetId();
    scene_->RemoveActor(car);
    EXPECT_EQ(scene_->FindFireObject(fireId), nullptr);
    console_.Clear();
  }
}

}  // namespace
