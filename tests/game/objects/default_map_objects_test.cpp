// The default map the build makes holds bundled game objects: loaded with the program's actor
// classes over the bundled prototypes, each object has its prototype, name and place.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_seams.h"
#include "tests/support/install_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

class DefaultMapObjects : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallBundledPrototypes(ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA);
    PrototypeManager::Create()->ScanFolders();
    RegisterMapActorClasses();
  }
  void TearDown() override {
    PrototypeManager::Destroy();
    ModDeviceFixture::TearDown();
  }
};

// A game's mission that lets fires burn (the game has one while a map is shown).
class AllowingMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

TEST_F(DefaultMapObjects, LoadsItsBundledObjects) {
  AllowingMission mission;
  SetSceneMission(&mission);
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  // The objects the map places by prototype (a vehicle's doors and wheels come with it).
  const std::map<std::string, int> placed = {
      {"mod:Prototypes/Houses/Town/house01.zqp", 3},          {"mod:Prototypes/Vehicles/Fire/fireengine01.zqp", 1},
      {"mod:Prototypes/Persons/Squad/ff01.zqp", 2},           {"mod:Prototypes/Vehicles/Civil/deliverycar01.zqp", 1},
      {"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", 1},    {"mod:Prototypes/Persons/Civil/man01.zqp", 2},
      {"mod:Prototypes/Persons/Civil/woman01.zqp", 1},        {"mod:Prototypes/Persons/Civil/kid01.zqp", 1},
      {"mod:Prototypes/Objects/Trees/tree01.zqp", 2},         {"mod:Prototypes/Objects/Trees/tree02.zqp", 1},
      {"mod:Prototypes/Objects/Street/hydrant.zqp", 1},       {"mod:Prototypes/Objects/Street/trashcan.zqp", 1},
      {"mod:Prototypes/Objects/Misc/crate.zqp", 1},          {"mod:Prototypes/Objects/Street/streetlamp01.zqp", 2},
      {"mod:Prototypes/Objects/Misc/window01.zqp", 4}};
  std::map<std::string, int> prototypes;
  int burning = 0;
  for (int32_t id = 0; id < 1000; ++id) {
    const EGenericObject* object = scene.FindGenericObject(id);
    if (object == nullptr) continue;
    ASSERT_NE(object->GetPrototype(), nullptr);
    EXPECT_TRUE(object->mMissingPrototypeName.IsEmpty());
    const std::string file = object->GetPrototype()->mFileName.ToNarrow().GetText();
    if (placed.count(file) == 0) continue;
    ++prototypes[file];
    if (object->IsBurning()) ++burning;
    // On the flat ground, in the street scene in front of the start camera.
    EXPECT_FLOAT_EQ(object->mPosition.z, 1280.0f) << file;
    EXPECT_LT(std::abs(object->mPosition.x), 2500.0f) << file;
    EXPECT_LT(std::abs(object->mPosition.y), 1500.0f) << file;
  }
  EXPECT_EQ(prototypes, placed);
  // One house burns from the start.
  EXPECT_EQ(burning, 1);
  SetSceneMission(nullptr);
}

}  // namespace
