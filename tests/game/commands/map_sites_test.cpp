// The bundled maps against the actions the units work on: the demo freeplay map and the default
// map hold, for each action of a table, an object (or a place) that the action's own command
// accepts from a unit of the bundled prototypes, the demo freeplay map rubble for the wheel
// loader's shovel, and the crane's demo map a load its crane lifts. Each command decides
// with its own target test (CheckTargetFiltered, with the cursor on the place where the command
// reads it) over the objects of the map as the build tree's media has it, so that a map that
// lacks a site, or a prototype that lost its flag, fails here. A small scene with a gap shows that
// the check fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action_registry.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/terrain_class.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

// One action a player gives on a map: the command, the unit that gives it (a bundled prototype
// with the equipment it carries) and whether the command reads its place from the cursor. Such a
// command is asked with the cursor on each object of the map in water in turn (the ground is the
// target): the terrain table opens open ground to divers too, so a zone alone is no diving site;
// a thing lying in the water of a diving zone is what the diver finds.
struct MapSite {
  const char* action;
  const char* command;
  const char16_t* unit;
  int32_t equipment;
  bool atCursorInWater;
};

constexpr const char16_t* kFirefighter = u"mod:Prototypes/Persons/Squad/ff01.zqp";
constexpr const char16_t* kTurntableLadder = u"mod:Prototypes/Vehicles/Fire/dlk01.zqp";

const MapSite kMapSites[] = {
    {"fell a tree with the chainsaw", "UseChainSaw", kFirefighter, EQUIP_CHAINSAW, false},
    {"lift a wreck with the crane", "LiftWithCrane", u"mod:Prototypes/Vehicles/TEC/bkf01.zqp", EQUIP_NONE, false},
    {"load a wreck onto the tow truck", "LoadUp", u"mod:Prototypes/Vehicles/TEC/asf.zqp", EQUIP_NONE, false},
    {"pull a wreck", "Pull", kFirefighter, EQUIP_NONE, false},
    {"flatten a bush with the wheel loader", "Planate", u"mod:Prototypes/Vehicles/TEC/rl01.zqp", EQUIP_NONE, false},
    {"cool an object with the extinguisher", "Cool", kFirefighter, EQUIP_EXTINGUISHER, false},
    {"question a witness", "AskPerson", u"mod:Prototypes/Persons/Squad/police01.zqp", EQUIP_NONE, false},
    {"dive for what lies in the water", "Dive", u"mod:Prototypes/Persons/Squad/diver01.zqp", EQUIP_NONE, true},
};

// The heavy machines' work on the demo freeplay map: rubble that the wheel loader carries off in
// its shovel.
const MapSite kDemoMapSites[] = {
    {"carry rubble off in the wheel loader's shovel", "PickUp", u"mod:Prototypes/Vehicles/TEC/rl01.zqp", EQUIP_NONE, false},
};

// Rescues from a height, on the default map: a house entered only upstairs with a person waiting
// in it for the turntable ladder (its rescue link), and a hurt person outside houses for the
// helicopters' ropes. The demo freeplay map has none: its seeded plays draw over every person of
// the map, and a hurt one raises the freeplay's rating from the start.
const MapSite kHeightSites[] = {
    {"install the turntable ladder at a house where someone waits upstairs", "Install", kTurntableLadder, EQUIP_NONE, false},
    {"fetch the person waiting upstairs with the turntable ladder", "Save", kTurntableLadder, EQUIP_NONE, false},
    {"lift a hurt person onto the rescue helicopter's rope", "LiftWithRope", u"mod:Prototypes/Vehicles/TEC/bh01.zqp", EQUIP_NONE, false},
    {"lift a hurt person onto the police helicopter's rope", "LiftWithRope", u"mod:Prototypes/Vehicles/Police/sekhc01.zqp", EQUIP_NONE, false},
};

class MapSites : public handlemap::DefaultMapFixture {
 protected:
  void SetUp() override {
    DefaultMapFixture::SetUp();
    if (HasFatalFailure()) return;
    // The zones' terrain classes (the divers' water) are read from the tables as the map loads.
    if (TerrainClassRegistry* classes = TerrainClassRegistry::Create()) classes->Load();
    EnsureActionClassesRegistered();
    registry_ = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
  }
  void TearDown() override {
    registry_.reset();
    TerrainClassRegistry::Destroy();
    DefaultMapFixture::TearDown();
  }

  // The unit of the site, added to the scene at the map's centre.
  static EGenericObject* AddUnit(EScene& scene, const MapSite& site) {
    Prototype* prototype = PrototypeManager::Get()->GetPrototype(BLWString(site.unit));
    if (prototype == nullptr) return nullptr;
    auto* unit = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(prototype, -1));
    if (unit == nullptr) return nullptr;
    unit->SetTransformAndPlace({0.0f, -2000.0f, 1280.0f}, eng::Mat3::Identity());
    if (site.equipment != EQUIP_NONE) {
      auto* person = dynamic_cast<EPerson*>(unit);
      if (person == nullptr) return nullptr;
      person->SetEquipment(site.equipment);
    }
    return unit;
  }

  // Whether the object stands in a lake or river of the map that holds water (a burst hydrant's
  // puddle stays empty until the burst).
  static bool InWater(EScene& scene, const EGenericObject& object) {
    for (auto* node = scene.mLiquids.First(); node != nullptr; node = scene.mLiquids.Next(node)) {
      const auto* liquid = dynamic_cast<const Liquid*>(node->mValue);
      if (liquid != nullptr && liquid->mLevel > 0.0f && liquid->AreaContains(object.mPosition.x, object.mPosition.y)) return true;
    }
    return false;
  }

  // The names of the scene's objects that the site's command accepts from the unit.
  static std::vector<std::string> Accepted(EScene& scene, const MapSite& site, EGenericObject& unit) {
    ECommand* command = ECommandRegistry::Find(site.command);
    std::vector<std::string> names;
    if (command == nullptr) return names;
    for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
      EGenericObject* object = AsGameObject(node->mValue);
      if (object == nullptr || object == &unit) continue;
      bool accepted = false;
      if (site.atCursorInWater) {
        if (!InWater(scene, *object)) continue;
        SetCursorPosition({object->mPosition.x, object->mPosition.y, object->mPosition.z, 1.0f});
        accepted = command->CheckTargetFiltered(&unit, nullptr, 0);
      } else {
        accepted = command->CheckTargetFiltered(&unit, object, 0);
      }
      if (accepted) names.push_back(object->GetName().GetText());
    }
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
    return names;
  }

  // The actions of the table that the map offers no site for.
  template <std::size_t N>
  std::vector<std::string> Missing(EScene& scene, const MapSite (&sites)[N]) {
    std::vector<std::string> missing;
    for (const MapSite& site : sites) {
      EGenericObject* unit = AddUnit(scene, site);
      if (unit == nullptr) {
        missing.push_back(std::string(site.action) + " (no unit)");
        continue;
      }
      const std::vector<std::string> names = Accepted(scene, site, *unit);
      std::string line = std::string(site.action) + ":";
      for (const std::string& name : names) line += " \"" + name + "\"";
      std::printf("%s\n", line.c_str());
      if (names.empty()) missing.push_back(site.action);
      unit->ClearActions();
      scene.RemoveActor(unit);
    }
    return missing;
  }

  std::unique_ptr<ECommandRegistry> registry_;
};

TEST_F(MapSites, TheDemoFreeplayMapAndTheDefaultMapHaveASiteForEveryActionOfTheTable) {
  for (const char* file : {ZUN_BUILD_MEDIA "/Maps/Pelan_fp1.zqm", ZUN_BUILD_MEDIA "/Maps/default/default.zqm"}) {
    SCOPED_TRACE(file);
    EScene scene(false);
    const std::u16string map = testsupport::U16(file);
    ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
    EXPECT_EQ(Missing(scene, kMapSites), std::vector<std::string>{});
  }
}

TEST_F(MapSites, TheDemoFreeplayMapHasTheHeavyMachinesWork) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/Pelan_fp1.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  EXPECT_EQ(Missing(scene, kDemoMapSites), std::vector<std::string>{});
}

TEST_F(MapSites, TheDefaultMapHasTheRescuesFromAHeight) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  EXPECT_EQ(Missing(scene, kHeightSites), std::vector<std::string>{});
}

// A house someone is fetched from upstairs names that person in both its links: the rescue link,
// which the ladder's Save command checks, and the linked person, whom the ladder's crew goes to
// once inside the house and leads back to the basket (with the rescue link alone the crew entered
// the house and stopped there).
TEST_F(MapSites, AHouseSomeoneIsFetchedFromNamesHimInBothLinks) {
  struct RescueHouse {
    const char* map;
    const char* house;
    const char16_t* person;
  };
  const RescueHouse houses[] = {
      {ZUN_BUILD_MEDIA "/Maps/default/default.zqm", "balcony house", u"waiting woman"},
      {ZUN_BUILD_MEDIA "/Maps/Pelan_fp1.zqm", "dangerhouse1", u"person_comitts_suicide"},
  };
  for (const RescueHouse& row : houses) {
    SCOPED_TRACE(row.house);
    EScene scene(false);
    const std::u16string map = testsupport::U16(row.map);
    ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
    const auto* house = dynamic_cast<const EGenericObject*>(scene.FindObjectByName(row.house));
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->mLinkEnabled2);
    EXPECT_TRUE(house->mLinkName2 == BLWString(row.person));
    EXPECT_TRUE(house->mLinkEnabled);
    EXPECT_TRUE(house->mLinkName == BLWString(row.person));
  }
}

TEST_F(MapSites, TheCranesDemoMapHasALoadItsCraneLifts) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/crane/crane.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  const MapSite lift[] = {kMapSites[1]};
  EXPECT_EQ(Missing(scene, lift), std::vector<std::string>{});
}

// The names of the hurt persons buried out of sight (for a rescue dog to find) in a snow field of
// the scene, where the dog digs.
std::vector<std::string> BuriedInSnow(EScene& scene) {
  std::vector<std::string> names;
  for (auto* person = scene.mPersons.First(); person != nullptr; person = scene.mPersons.Next(person)) {
    const auto* buried = dynamic_cast<const EPerson*>(person->mValue);
    if (buried == nullptr || buried->GetInjuryState() != 1 || !buried->HasFlag(OF_HIDDEN)) continue;
    for (auto* zone = scene.mVirtualObjects.First(); zone != nullptr; zone = scene.mVirtualObjects.Next(zone)) {
      const auto* field = dynamic_cast<const VirtualObject*>(zone->mValue);
      const Polygon* area = field != nullptr ? field->GetPolygon() : nullptr;
      if (field != nullptr && field->mSnowEffects && area != nullptr && area->Contains(buried->mPosition.x, buried->mPosition.y)) {
        names.push_back(buried->GetName().GetText());
        break;
      }
    }
  }
  return names;
}

// The rescue dog's search takes its handler as the target and finds whoever is hurt; it digs
// only in snow, so the default map holds a snow field with a buried person, and the crane's map
// none.
TEST_F(MapSites, TheDefaultMapHasSomeoneBuriedInSnowForTheRescueDog) {
  {
    EScene scene(false);
    const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
    ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
    EXPECT_EQ(BuriedInSnow(scene), std::vector<std::string>{"buried man"});
  }
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/crane/crane.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  EXPECT_EQ(BuriedInSnow(scene), std::vector<std::string>{});
}

// The check fails on a map without the sites: the crane's map has no tree, witness, water, house
// with someone waiting upstairs or hurt person.
TEST_F(MapSites, AMapWithoutTheSitesIsReported) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/crane/crane.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  const MapSite sites[] = {kMapSites[0], kMapSites[6], kMapSites[7], kHeightSites[0], kHeightSites[1], kHeightSites[2]};
  EXPECT_EQ(Missing(scene, sites),
            (std::vector<std::string>{"fell a tree with the chainsaw", "question a witness", "dive for what lies in the water",
                                      "install the turntable ladder at a house where someone waits upstairs",
                                      "fetch the person waiting upstairs with the turntable ladder",
                                      "lift a hurt person onto the rescue helicopter's rope"}));
}

}  // namespace
