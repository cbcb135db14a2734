// The lights of a game object: the on/off choices across prototype changes, instances by burn
// state, switching times drawn from the seeded generator, the refresh of objects the grid does
// not show, the lightmap checks, and switching and asking by light type.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "baselib/rand15.h"
#include "engine/render/model_entity.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_rebind.h"
#include "tests/game/trafficlights/traffic_test_support.h"

namespace {

using traffictest::Fixture;
using traffictest::LightObject;

class ObjectLights : public Fixture {};

const ELight* LightOf(const EGenericObject& object, int32_t id) {
  for (const ELight* light : object.GetLights())
    if (light->GetDescription()->id == id) return light;
  return nullptr;
}

// Whether the light of that identifier is switched on (a failure when there is none).
bool Enabled(const EGenericObject& object, int32_t id) {
  const ELight* light = LightOf(object, id);
  if (light == nullptr) {
    ADD_FAILURE() << "no light " << id;
    return false;
  }
  return light->IsEnabled();
}

uint8_t Choice(const EGenericObject& object, int32_t id) {
  const auto* node = object.mLightStates.Find(id);
  return node != nullptr ? node->mValue : 255;
}

TEST_F(ObjectLights, ChoicesSurviveAPrototypeThatLosesOrGainsLights) {
  Prototype* prototype = MakePrototype({LT_STANDARD, LT_STANDARD, LT_STANDARD});
  EGenericObject* lamp = AddObject(prototype, "lamp");
  ASSERT_EQ(lamp->GetLights().size(), 3u);
  EXPECT_TRUE(lamp->HasLights());
  lamp->SetLightStatus(2, false);
  ASSERT_NE(LightOf(*lamp, 2), nullptr);
  EXPECT_FALSE(Enabled(*lamp, 2));

  // Light 3 goes: 1 and 2 keep their choices, 2 is made off again.
  prototype->RemoveLight(prototype->mLights.back());
  lamp->RefreshLights(true);
  ASSERT_EQ(lamp->GetLights().size(), 2u);
  EXPECT_EQ(lamp->mLightStates.GetCount(), 2);
  EXPECT_EQ(Choice(*lamp, 1), 1);
  EXPECT_EQ(Choice(*lamp, 2), 0);
  EXPECT_EQ(Choice(*lamp, 3), 255);
  ASSERT_NE(LightOf(*lamp, 2), nullptr);
  EXPECT_FALSE(Enabled(*lamp, 2));
  EXPECT_TRUE(Enabled(*lamp, 1));

  // Two new lights come on; 2 stays off.
  prototype->AddLight(nullptr);
  prototype->AddLight(nullptr);
  lamp->RefreshLights(true);
  ASSERT_EQ(lamp->GetLights().size(), 4u);
  EXPECT_EQ(Choice(*lamp, 4), 1);
  EXPECT_EQ(Choice(*lamp, 5), 1);
  EXPECT_TRUE(Enabled(*lamp, 5));
  EXPECT_FALSE(Enabled(*lamp, 2));

  // All on and all off remember the choice of every identifier.
  lamp->SwitchAllLightsOn();
  EXPECT_EQ(Choice(*lamp, 2), 1);
  EXPECT_TRUE(Enabled(*lamp, 2));
  lamp->SwitchAllLightsOff();
  for (int32_t id : {1, 2, 4, 5}) EXPECT_EQ(Choice(*lamp, id), 0) << id;
  lamp->RebuildLights();
  for (const ELight* light : lamp->GetLights()) EXPECT_FALSE(light->IsEnabled());

  // Destroyed: no instance, every choice off.
  lamp->SwitchAllLightsOn();
  lamp->DestroyLights();
  EXPECT_TRUE(lamp->GetLights().empty());
  EXPECT_FALSE(lamp->HasLights());
  for (int32_t id : {1, 2, 4, 5}) EXPECT_EQ(Choice(*lamp, id), 0) << id;
}

TEST_F(ObjectLights, ARefreshAfterAReplacedDefinitionRebuildsBeforeTouchingIt) {
  Prototype* prototype = MakePrototype({LT_STANDARD, LT_STANDARD});
  EGenericObject* lamp = AddObject(prototype, "lamp");
  // The editor removes one light and adds another: the count stays, the old definition is gone.
  prototype->RemoveLight(prototype->mLights[0]);
  PrototypeLight blue;
  blue.lightType = LT_BLUELIGHT;
  prototype->AddLight(&blue);
  editor_.exists = true;
  lamp->RefreshLights(false);
  ASSERT_EQ(lamp->GetLights().size(), 2u);
  for (const ELight* light : lamp->GetLights())
    EXPECT_NE(std::find(prototype->mLights.begin(), prototype->mLights.end(), light->GetDescription()),
              prototype->mLights.end());
  EXPECT_NE(LightOf(*lamp, 3), nullptr);
}

TEST_F(ObjectLights, ALightExistsOnlyInTheBurnStatesOfItsMask) {
  Prototype* prototype = MakePrototype({LT_STANDARD, LT_STANDARD});
  prototype->mLights[1]->burnStatus = 4;  // the glow of the burned-down wreck
  EGenericObject* object = AddObject(prototype, "wreck");
  ASSERT_EQ(object->GetLights().size(), 1u);
  EXPECT_EQ(object->GetLights()[0]->GetDescription()->id, 1);

  object->SetBurnState(4, false);
  ASSERT_EQ(object->GetLights().size(), 1u);
  EXPECT_EQ(object->GetLights()[0]->GetDescription()->id, 2);
  // Half burned: the first light's mask (normal and half burned) holds it again.
  object->SetBurnState(2, false);
  ASSERT_EQ(object->GetLights().size(), 1u);
  EXPECT_EQ(object->GetLights()[0]->GetDescription()->id, 1);
  // A state no mask covers leaves the object without lights.
  prototype->mLights[0]->burnStatus = 1;
  object->SetBurnState(2, true);
  EXPECT_TRUE(object->GetLights().empty());
  EXPECT_FALSE(object->HasLights());
}

TEST_F(ObjectLights, SwitchingTimesAndTheVehicleOffsetComeFromTheSeededGenerator) {
  Prototype* prototype = MakePrototype({LT_STANDARD, LT_HEADLIGHT});
  struct Case {
    uint32_t seed;
    uint32_t kind;
  } cases[] = {{1, AK_OBJECT}, {7, AK_OBJECT}, {12345, AK_VEHICLE}, {99, AK_VEHICLE}, {4242, AK_HOUSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    BLSeedRand15(c.seed);
    const int morning = BLRand15() % 60;
    const int evening = BLRand15() % 60;
    const float offset = static_cast<float>(BLRand15()) / 32767.0f;
    BLSeedRand15(c.seed);
    LightObject object(prototype, c.kind);
    ASSERT_EQ(object.GetLights().size(), 2u);
    for (const ELight* light : object.GetLights()) {
      EXPECT_EQ(light->GetOffTime()[0], 7);
      EXPECT_EQ(light->GetOffTime()[1], morning);
      EXPECT_EQ(light->GetOffTime()[2], 0);
      EXPECT_EQ(light->GetOnTime()[0], 19);
      EXPECT_EQ(light->GetOnTime()[1], evening);
      EXPECT_EQ(light->GetOnTime()[2], 0);
      EXPECT_EQ(light->GetTimeOffset(), c.kind == AK_VEHICLE ? offset : 0.0f);
      EXPECT_GE(light->GetTimeOffset(), 0.0f);
      EXPECT_LE(light->GetTimeOffset(), 1.0f);
    }
  }
  // An object whose prototype has no lights draws nothing from the generator.
  Prototype* dark = MakePrototype({});
  BLSeedRand15(5);
  const int first = BLRand15();
  BLSeedRand15(5);
  LightObject plain(dark);
  EXPECT_EQ(BLRand15(), first);
}

TEST_F(ObjectLights, AnObjectTheGridDoesNotShowIsRefreshedOnlyWhenForced) {
  Prototype* prototype = MakePrototype({LT_STANDARD});
  EGenericObject* object = AddObject(prototype, "lamp", AK_OBJECT, {130.0f, 10.0f, 0.0f});
  eng::ModelEntity entity;
  object->mEntity = &entity;
  prototype->AddLight(nullptr);
  // A game: not visible on the grid, so the new light waits.
  object->RefreshLights(false);
  EXPECT_EQ(object->GetLights().size(), 1u);
  object->RefreshLights(true);
  EXPECT_EQ(object->GetLights().size(), 2u);
  // Visible on the grid, an unforced refresh rebuilds.
  prototype->AddLight(nullptr);
  scene_->mGrid.GetVertex(SceneGrid::CellIndex(130.0f), SceneGrid::CellIndex(10.0f)).marks |= GV_VISIBLE;
  object->RefreshLights(false);
  EXPECT_EQ(object->GetLights().size(), 3u);
  // In the editor the grid does not hold a refresh back.
  scene_->mGrid.GetVertex(SceneGrid::CellIndex(130.0f), SceneGrid::CellIndex(10.0f)).marks &= ~GV_VISIBLE;
  prototype->AddLight(nullptr);
  editor_.exists = true;
  object->RefreshLights(false);
  EXPECT_EQ(object->GetLights().size(), 4u);
  editor_.exists = false;
  object->mEntity = nullptr;
}

// The scene's lights pass refreshes only the objects that can have lights, from a list it keeps:
// an object whose prototype gains lights, one that enters the scene later and one bound to
// another prototype are refreshed by the next pass, a removed one is never touched again and a
// hidden one is passed over. A refresh shows where an object's light choices were emptied.
TEST_F(ObjectLights, TheScenesLightsPassFollowsObjectsEnteringLeavingAndGainingLights) {
  Prototype* dark = MakePrototype({});
  Prototype* lamps = MakePrototype({LT_STANDARD});
  EGenericObject* plain = AddObject(dark, "plain");
  EGenericObject* lamp = AddObject(lamps, "lamp");
  scene_->UpdateObjectLights();
  EXPECT_TRUE(plain->GetLights().empty());
  ASSERT_EQ(lamp->GetLights().size(), 1u);
  // A listed object is refreshed by every pass.
  lamp->mLightStates.Clear();
  scene_->UpdateObjectLights();
  EXPECT_EQ(lamp->mLightStates.GetCount(), 1);

  // The prototype without lights gains one: its object is refreshed from the next pass on.
  dark->AddLight(nullptr);
  scene_->UpdateObjectLights();
  EXPECT_EQ(plain->GetLights().size(), 1u);

  // An object entering after the list was made.
  EGenericObject* later = AddObject(lamps, "later");
  later->mLightStates.Clear();
  scene_->UpdateObjectLights();
  EXPECT_EQ(later->mLightStates.GetCount(), 1);

  // An object bound to a prototype with lights after the list was made.
  struct Lookup final : PrototypeLookup {
    Prototype* GetPrototype(const BLWString&) override { return to; }
    Prototype* to = nullptr;
  } lookup;
  lookup.to = lamps;
  EGenericObject* rebound = AddObject(MakePrototype({}), "rebound");
  scene_->UpdateObjectLights();
  RebindObjectPrototype(*rebound, lookup);
  ASSERT_EQ(rebound->mPrototype, lamps);
  scene_->UpdateObjectLights();
  EXPECT_EQ(rebound->GetLights().size(), 1u);

  // Removed: the pass resolves what it lists and never reaches the deleted object.
  scene_->RemoveActor(later);
  scene_->UpdateObjectLights();
  EXPECT_EQ(scene_->FindGenericObject(lamp->GetId()), lamp);

  // Hidden: passed over, and refreshed again once shown.
  lamp->SetHidden(true);
  lamp->mLightStates.Clear();
  scene_->UpdateObjectLights();
  EXPECT_EQ(lamp->mLightStates.GetCount(), 0);
  lamp->SetHidden(false);
  scene_->UpdateObjectLights();
  EXPECT_EQ(lamp->mLightStates.GetCount(), 1);
}

TEST_F(ObjectLights, LightmapNamesAreCheckedOnTheirDeviceAndInTheEditor) {
  Prototype* prototype = MakePrototype({LT_STANDARD, LT_STANDARD}, "Street lamp");
  prototype->mLights[0]->lightmap = "../../../etc/passwd";
  prototype->mLights[1]->lightmap = "nosuchmap.tga";
  editor_.exists = true;
  EGenericObject* lamp = AddObject(prototype, "lamp");
  // The name that leaves its device is refused with its light; the missing picture is named and
  // its light built all the same.
  EXPECT_TRUE(Printed("?Lightmap name leaves its device: ../../../etc/passwd, prototype: Street lamp"));
  EXPECT_TRUE(Printed("Missing lightmap texture nosuchmap.tga, prototype: Street lamp"));
  ASSERT_EQ(lamp->GetLights().size(), 1u);
  EXPECT_EQ(lamp->GetLights()[0]->GetDescription()->id, 2);
  // In a game the pictures are not looked for; the device check holds all the same.
  editor_.exists = false;
  console_.Clear();
  lamp->RebuildLights();
  EXPECT_FALSE(Printed("Missing lightmap texture"));
  EXPECT_TRUE(Printed("?Lightmap name leaves its device"));
  EXPECT_EQ(lamp->GetLights().size(), 1u);
}

TEST_F(ObjectLights, LightTypeSwitchesQueueForPeersOnlyWhenALightMatched) {
  Prototype* prototype = MakePrototype({LT_BRAKELIGHT, LT_BLUELIGHT, LT_BLUELIGHT, LT_HEADLIGHT});
  EGenericObject* car = AddObject(prototype, "car", AK_VEHICLE);
  game_.hosting = true;
  struct Case {
    const char* what;
    void (EGenericObject::*set)(bool);
    int32_t type;
    bool matches;
  } cases[] = {{"brake", &EGenericObject::SetBrakeLights, LT_BRAKELIGHT, true},
               {"blue", &EGenericObject::SetBlueLights, LT_BLUELIGHT, true},
               {"head", &EGenericObject::SetHeadlights, LT_HEADLIGHT, true},
               {"special (none)", &EGenericObject::SetSpecialLights, LT_SPECIAL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car->mLightChanges.clear();
    car->mSyncState = NSS_IDLE;
    (car->*c.set)(true);
    EXPECT_EQ(car->mSyncState, c.matches ? static_cast<uint32_t>(NSS_QUEUED) : static_cast<uint32_t>(NSS_IDLE));
    ASSERT_EQ(car->mLightChanges.size(), c.matches ? 1u : 0u);
    if (c.matches) {
      EXPECT_EQ(car->mLightChanges[0].type, c.type);
      EXPECT_EQ(car->mLightChanges[0].on, 1);
    }
  }
  EXPECT_TRUE(car->IsBrakeLightOn());
  EXPECT_TRUE(car->IsBlueLightOn());
  EXPECT_FALSE(car->IsSpecialLightOn());
  // Without peers the lights switch and nothing is queued.
  game_.hosting = false;
  car->mLightChanges.clear();
  car->mSyncState = NSS_IDLE;
  car->SetBrakeLights(false);
  EXPECT_FALSE(car->IsBrakeLightOn());
  EXPECT_TRUE(car->mLightChanges.empty());
  EXPECT_EQ(car->mSyncState, static_cast<uint32_t>(NSS_IDLE));
}

TEST_F(ObjectLights, QueriesReadTheRightLights) {
  Prototype* prototype = MakePrototype({LT_SPECIAL, LT_SPECIAL, LT_BLUELIGHT, LT_BLUELIGHT, LT_BLINKER_LEFT,
                                        LT_BLINKER_RIGHT, LT_TRAFFIC_RED, LT_STANDARD});
  EGenericObject* truck = AddObject(prototype, "truck", AK_VEHICLE);
  const std::vector<ELight*>& lights = truck->GetLights();
  ASSERT_EQ(lights.size(), 8u);
  // Only the first special light answers; any blue light does.
  lights[1]->SetSpecialOn(true);
  EXPECT_FALSE(truck->IsSpecialLightOn());
  lights[0]->SetSpecialOn(true);
  lights[1]->SetSpecialOn(false);
  EXPECT_TRUE(truck->IsSpecialLightOn());
  lights[3]->SetBlueOn(true);
  EXPECT_TRUE(truck->IsBlueLightOn());
  // Blinkers and lamps go to their types alone.
  EXPECT_EQ(truck->GetBlinkers(), 0);
  truck->SetBlinkers(2);
  EXPECT_EQ(truck->GetBlinkers(), 2);
  EXPECT_EQ(lights[5]->GetBlinkerState(), 2);
  EXPECT_EQ(lights[7]->GetBlinkerState(), 0);
  truck->SetTrafficLamps(3);
  EXPECT_EQ(lights[6]->GetTrafficState(), 3);
  EXPECT_EQ(lights[7]->GetTrafficState(), 0);
  EXPECT_EQ(lights[4]->GetTrafficState(), 0);
  truck->SetLightsFlag(true);
  for (const ELight* light : lights) EXPECT_TRUE(light->GetHouseFlag());
  // No lights at all: the first-light questions answer their defaults.
  LightObject bare(MakePrototype({}));
  EXPECT_EQ(bare.GetBlinkers(), 0);
  EXPECT_FALSE(bare.IsSpecialLightOn());
  EXPECT_FALSE(bare.HasContainerVolume());
  prototype->mContainerVolume = std::make_unique<PrototypeContainerVolume>();
  EXPECT_TRUE(truck->HasContainerVolume());
}

TEST_F(ObjectLights, HiddenObjectsKeepTheirChoicesForWhenTheyShow) {
  EGenericObject* lamp = AddObject(MakePrototype({LT_STANDARD, LT_STANDARD}), "lamp");
  lamp->SetLightStatus(1, false);
  lamp->HideAll();
  for (const ELight* light : lamp->GetLights()) EXPECT_FALSE(light->IsEnabled());
  EXPECT_EQ(Choice(*lamp, 2), 1);
  lamp->Show();
  EXPECT_FALSE(Enabled(*lamp, 1));
  EXPECT_TRUE(Enabled(*lamp, 2));
}

TEST_F(ObjectLights, LightsFollowTheObject) {
  Prototype* prototype = MakePrototype({LT_STANDARD});
  EGenericObject* lamp = AddObject(prototype, "lamp");
  lamp->SetTransformNoGrid({300.0f, -200.0f, 5.0f}, eng::Mat3());
  lamp->PushTransform();
  ASSERT_EQ(lamp->GetLights().size(), 1u);
  EXPECT_EQ(lamp->GetLights()[0]->GetPosition().x, 300.0f);
  EXPECT_EQ(lamp->GetLights()[0]->GetPosition().y, -200.0f);
  EXPECT_EQ(lamp->GetLights()[0]->GetOwner(), lamp);
}

}  // namespace
