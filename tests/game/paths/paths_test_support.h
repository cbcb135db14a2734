// Shared pieces of the map-path tests: a fixture with a temporary folder on the local device, a
// recording console, a scene, a route finder whose side flag the test sets and a game session
// that can be switched on; paths built from point lists; records written to and read from files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actors/path.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace pathtest {

class SideRouteFinder : public SceneRouteFinder {
 public:
  bool GetSideFlag() const override { return side; }
  bool side = false;
};

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void OnPathRead(Actor* path) override { readPaths.push_back(path); }
  void OnAmbientPolygonRead(Actor* polygon, const BLWString& name) override {
    readPolygons.push_back(polygon);
    names.push_back(name);
  }
  bool exists = false;
  std::vector<Actor*> readPaths;
  std::vector<Actor*> readPolygons;
  std::vector<BLWString> names;
};

class PathFixture : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-path");
    SetRecordFolder(dir_);
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetSceneRouteFinder(&routeFinder_);
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    EPath::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetSceneRouteFinder(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  // Replaces the centre line by the points (no undo), sets the type and the corner distance,
  // and gives every point the width.
  static void Shape(EPath& path, const std::vector<eng::Vec3>& points, int32_t type = EPath::kForward,
                    float width = 100.0f) {
    path.mPoints.mRecordUndo = false;
    path.mPoints.Clear();
    for (const eng::Vec3& p : points) path.mPoints.AddPoint(p, false);
    path.mPoints.mClosed = type == EPath::kLoop;
    path.mType = type;
    for (const Polygon::PointNode* node = path.mPoints.mPoints.GetHead(); node != nullptr; node = node->GetNext())
      path.SetLaneWidth(node->mValue, width);
  }

  static std::vector<eng::Vec3> Points(const Polygon& polygon) {
    std::vector<eng::Vec3> out;
    for (const Polygon::PointNode* node = polygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
      out.push_back(node->mValue->Position());
    return out;
  }

  // The size of the actor's base record alone: its own version word follows it.
  template <class A>
  size_t ActorRecordSize(A& actor) {
    BLFile* f = BLFileSystem::Open(Name("actor.bin").GetText(), BLFM_WRITE, false);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return 0;
    EXPECT_TRUE(actor.Actor::WriteToStream(f));
    BLFileSystem::Close(f);
    return FileBytes("actor.bin").size();
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  SideRouteFinder routeFinder_;
  Session session_;
  Editor editor_;
  std::unique_ptr<EScene> scene_;
};

inline void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 0.01f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace pathtest
