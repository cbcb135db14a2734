// The default map the build makes holds bundled game objects: loaded with the program's actor
// classes over the bundled prototypes, each object has its prototype, name and place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "baselib/rand15_state.h"

#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/polygon.h"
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
      {"mod:Prototypes/Objects/Misc/crate.zqp", 1},          {"mod:Prototypes/Objects/Street/streetlamp01.zqp", 4},
      {"mod:Prototypes/Objects/Misc/window01.zqp", 4},       {"mod:Prototypes/Persons/Animals/dog01.zqp", 1},
      {"mod:Prototypes/Persons/Animals/cat01.zqp", 1},       {"mod:Prototypes/Persons/Animals/pigeon01.zqp", 2},
      {"mod:Prototypes/Persons/Animals/deer01.zqp", 1}};
  std::map<std::string, int> prototypes;
  int burning = 0;
  for (int32_t id = 0; id < 1000; ++id) {
    const EGenericObject* object = scene.FindGenericObject(id);
    if (object == nullptr) continue;
    ASSERT_NE(object->GetPrototype(), nullptr);
    EXPECT_TRUE(object->mMissingPrototypeName.IsEmpty());
    const std::string file = object->GetPrototype()->mFileName.ToNarrow().GetText();
    if (placed.count(file) == 0) continue;
    // The persons of the rescue sites behind the houses (the balcony house's waiting woman and
    // hurt man, the man buried in the snow field) stand apart from the street scene.
    const std::string name = object->GetName().GetText();
    if (name == "waiting woman" || name == "hurt man" || name == "buried man") continue;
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

// A running game (the traffic lights set themselves up only in one).
class RunningGame : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
};

// Read in a game, the map's two traffic lights at the crossing each find their stop line: a
// zone across the lane before the crossing beside the light; the first phase is green, the
// second red. The read prints no line about a missing zone.
TEST_F(DefaultMapObjects, TrafficLightsFindTheirStopLines) {
  AllowingMission mission;
  SetSceneMission(&mission);
  RunningGame game;
  SetSceneGameSession(&game);
  {
    EScene scene(false);
    const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
    ASSERT_TRUE(LoadMapFile(scene, map.c_str()));
    const struct {
      const char* name;
      int32_t state;  // 0 green, 2 red
    } lights[] = {{"traffic_1_1_15", 0}, {"traffic_1_2_15", 2}};
    for (const auto& light : lights) {
      const EGenericObject* object = nullptr;
      for (int32_t id = 0; id < 1000 && object == nullptr; ++id) {
        const EGenericObject* each = scene.FindGenericObject(id);
        if (each != nullptr && std::string(each->GetName().GetText()) == light.name) object = each;
      }
      ASSERT_NE(object, nullptr) << light.name;
      EXPECT_EQ(object->mTrafficState, light.state) << light.name;
      const auto* zone = dynamic_cast<const VirtualObject*>(scene.FindVirtualObject(object->mTrafficStopLineId));
      ASSERT_NE(zone, nullptr) << light.name << " has no stop line";
      ASSERT_NE(zone->GetPolygon(), nullptr);
      // The street runs along y = -300; the light stands at the kerb of its lane.
      const float laneY = -300.0f + (object->mPosition.y + 300.0f) / 2.0f;
      EXPECT_TRUE(zone->GetPolygon()->Contains(object->mPosition.x, laneY)) << light.name;
    }
    for (const std::string& line : console_.Lines())
      EXPECT_EQ(line.find("No virtual object"), std::string::npos) << line;
  }
  SetSceneGameSession(nullptr);
  SetSceneMission(nullptr);
}

// Placeholders: persons and animals that a map stores hidden until an event brings them out. A
// map with them plays as one without them: their making draws no random numbers, they are parked
// off the map, and while the game ticks they do not act. The same persons stored visible draw,
// so the comparison can tell.
TEST_F(DefaultMapObjects, HiddenPlaceholdersDrawNoRandomNumbersAtLoadOrWhileTheGameTicks) {
  AllowingMission mission;
  SetSceneMission(&mission);
  struct Placed {
    const char* prototype;
    float x, y;
  };
  const Placed walkers[] = {{"mod:Prototypes/Persons/Civil/man01.zqp", 0, 0},
                            {"mod:Prototypes/Persons/Civil/woman01.zqp", 300, 0},
                            {"mod:Prototypes/Persons/Animals/dog01.zqp", 0, 300}};
  const Placed placeholders[] = {{"mod:Prototypes/Persons/Civil/man01.zqp", 600, 600},
                                 {"mod:Prototypes/Persons/Animals/dog01.zqp", -600, 600},
                                 {"mod:Prototypes/Persons/Civil/woman01.zqp", -600, -600}};
  enum class Variant { kWithout, kHidden, kVisible };
  // The map written as the map tool writes it: placeholders before, between and after the
  // walkers, so that a draw of theirs would shift the walkers' draws.
  const auto write = [&](Variant variant, const char* file) {
    EScene scene(false);
    const auto place = [&](const Placed& placed, bool hidden) {
      Prototype* prototype = PrototypeManager::Get()->GetPrototype(BLWString(testsupport::U16(placed.prototype).c_str()));
      ASSERT_NE(prototype, nullptr) << placed.prototype;
      auto* object = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(prototype, -1));
      ASSERT_NE(object, nullptr) << placed.prototype;
      object->SetName(BLWString(hidden ? u"placeholder" : u"walker"));
      object->mHeightOffset = 1280.0f;
      object->LoadModel(nullptr);
      object->SetTransformAndPlace({placed.x, placed.y, 1280.0f}, eng::Mat3::Identity());
      if (hidden) object->SetFlag(OF_HIDDEN);
    };
    for (size_t i = 0; i < 3; ++i) {
      if (variant != Variant::kWithout) place(placeholders[i], variant == Variant::kHidden);
      place(walkers[i], false);
    }
    const std::u16string url = testsupport::U16((root_ / file).string());
    ASSERT_TRUE(SaveMapFile(scene, url.c_str()));
  };
  struct Draws {
    uint32_t afterLoad = 0;
    uint32_t afterTicks = 0;
    int hiddenParked = 0;
  };
  RunningGame game;
  const auto play = [&](const char* file) {
    Draws draws;
    SetSceneGameSession(&game);
    {
      EScene scene(false);
      BLSeedRand15(1234);
      const std::u16string url = testsupport::U16((root_ / file).string());
      EXPECT_TRUE(LoadMapFile(scene, url.c_str())) << file;
      draws.afterLoad = BLRand15State();
      for (int tick = 0; tick < 200; ++tick) scene.TickObjects();
      draws.afterTicks = BLRand15State();
      for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
        const auto* person = dynamic_cast<const EPerson*>(node->mValue);
        if (person == nullptr || !person->IsHidden()) continue;
        if (std::abs(person->mPosition.x) > 10000.0f && std::abs(person->mHiddenPosition.x) <= 600.0f)
          ++draws.hiddenParked;
      }
    }
    SetSceneGameSession(nullptr);
    return draws;
  };
  write(Variant::kWithout, "without.zqm");
  write(Variant::kHidden, "hidden.zqm");
  write(Variant::kVisible, "visible.zqm");
  ASSERT_FALSE(HasFatalFailure());
  const Draws without = play("without.zqm");
  const Draws hidden = play("hidden.zqm");
  const Draws visible = play("visible.zqm");
  EXPECT_EQ(hidden.afterLoad, without.afterLoad);
  EXPECT_EQ(hidden.afterTicks, without.afterTicks);
  EXPECT_EQ(hidden.hiddenParked, 3) << "parked where the game parks what it hides, the place kept";
  EXPECT_EQ(without.hiddenParked, 0);
  // The walkers draw while they are made and while they act: the same persons stored visible
  // change the sequence.
  EXPECT_NE(visible.afterLoad, without.afterLoad);
  EXPECT_NE(without.afterTicks, without.afterLoad);
  SetSceneMission(nullptr);
}

}  // namespace
