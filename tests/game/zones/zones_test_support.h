// Shared pieces of the zone tests: a fixture with a temporary folder on the local device, a
// recording console, a scene with its grid, a terrain class registry read from a file the test
// writes, and recording fakes of the route finder, the editor and the game session.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace zonetest {

// Gives zone tests a small working scene whose outside partners are fakes. Zones reach the route
// finder, the editor and the session through global seams, which ZoneFixture points at its own
// members; the fakes append calls to public lists and answer from public fields that a test may
// change at any moment. Box puts simple actors into the scene's grid for a zone to find. Since the
// seams are global, TearDown has to clear them before the fixture's members are destroyed.
class RouteFinder : public SceneRouteFinder {
 public:
  void UpdateVirtualObject(Actor* actor) override { updatedZones.push_back(actor); }
  void UpdateTerrainClass(Actor* actor) override { updatedClasses.push_back(actor); }
  void UpdateStreet(Actor* street, bool rebuild) override { updatedStreets.emplace_back(street, rebuild); }
  bool IsStreetGraphUsable(int type) const override { return type != unusableType; }
  std::vector<Actor*> updatedZones;
  std::vector<Actor*> updatedClasses;
  std::vector<std::pair<Actor*, int>> updatedStreets;
  // No street type is refused while this is -1, as long as types count from 0; a test sets one
  // type to make its graph unusable.
  int unusableType = -1;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void OnVirtualObjectRead(Actor* zone) override { readZones.push_back(zone); }
  void OnTriggerRead(Actor* trigger) override { readTriggers.push_back(trigger); }
  const Actor* GetSelectedVirtualObject() const override { return selected; }
  bool exists = false;
  const Actor* selected = nullptr;
  std::vector<Actor*> readZones;
  std::vector<Actor*> readTriggers;
};

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

// A plain actor of a game-object kind standing in the grid with a box.
class Box : public Actor {
 public:
  Box(const eng::Vec3& min, const eng::Vec3& max, uint32_t kind = AK_OBJECT) : Actor(kind) {
    SetBox(min, max);
    // The box is set before the actor joins, so the grid receives it with its final extent.
    // Without a scene there is no grid, and the actor simply stays out.
    if (SceneGrid* grid = GetSceneGrid()) grid->AddObject(this);
  }
};

class ZoneFixture : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-zones");
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    // The seams are set before the scene is made, so whatever the scene or its actors ask for
    // finds the fakes.
    SetSceneRouteFinder(&routeFinder_);
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    scene_ = std::make_unique<EScene>(false);
    registry_ = TerrainClassRegistry::Create();
    ASSERT_NE(registry_, nullptr);
    // Tests rely on these numbers: Road's car value 2 differs from the default class's 1, so a
    // changed class shows in the value as well as in the name.
    Store("terrain.xml",
          "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/><virtualfloor value=\"0\"/></terrain>"
          "<terrain name=\"Road\"><car value=\"2\"/></terrain>"
          "<terrain name=\"TLRed\"><car value=\"0\"/><boat value=\"1\"/></terrain></terrains>");
    ASSERT_TRUE(registry_->Load(Name("terrain.xml").GetText()));
    ASSERT_NE(registry_->Find("Road"), nullptr);
  }
  // The scene goes while the seams still point at live fakes, and only then are they cleared. The
  // folder is removed last, after the device is gone.
  void TearDown() override {
    TerrainClassRegistry::Destroy();
    scene_.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetSceneRouteFinder(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  // Replaces the polygon's points (no undo).
  static void SetPoints(Polygon& polygon, const std::vector<eng::Vec3>& points) {
    polygon.mRecordUndo = false;
    polygon.Clear();
    for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
  }
  // Corners run around the square from (x0, y0): index 2 is the opposite corner, and Square(0, 0,
  // 100) gives (0,0), (100,0), (100,100), (0,100).
  static std::vector<eng::Vec3> Square(float x0, float y0, float size, float z = 0.0f) {
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
  }
  // Valid only while `scene_` lives, since the grid pointer is not checked.
  static SceneGrid& Grid() { return *Actor::GetSceneGrid(); }
  bool Printed(const std::string& part) {
    for (const std::string& line : console_.Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  RouteFinder routeFinder_;
  Editor editor_;
  Session session_;
  std::unique_ptr<EScene> scene_;
  TerrainClassRegistry* registry_ = nullptr;
};

}  // namespace zonetest
