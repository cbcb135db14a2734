// What the map-logic tests share: a fixture with a temporary folder on the local device, a
// recording console, a scene whose grid stands on flat ground at height 0, the game's route
// finder with its box-collision question recorded, an editor that keeps its undo steps, a game
// session, byte builders for hand-made records, and a line sink that records what is drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actors/editor_lines.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/scene/undo_step.h"
#include "tests/support/flat_ground.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace maplogictest {

// Little-endian fields of a hand-made record.
class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) mText.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Bytes& U8(uint8_t v) {
    mText.push_back(static_cast<char>(v));
    return *this;
  }
  // A narrow string: count, characters, a zero byte.
  Bytes& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    mText += s;
    mText.push_back('\0');
    return *this;
  }
  // A wide string of ASCII characters: count, UTF-16 units, a zero unit.
  Bytes& WStr(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    for (char c : s) U8(static_cast<uint8_t>(c)).U8(0);
    return U8(0).U8(0);
  }
  Bytes& Raw(const std::string& s) {
    mText += s;
    return *this;
  }
  const std::string& Text() const { return mText; }

 private:
  std::string mText;
};

// The game's route finder; its box-collision question is recorded and answered by `blocked`.
class RouteFinder : public ERouteFinder {
 public:
  struct BoxQuestion {
    eng::Vec3 halfExtents;
    eng::Vec3 centre;
    eng::Mat3 rotation;
    int32_t column = 0;
    int32_t flags = 0;
  };
  bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& centre, const eng::Mat3& rotation,
                       int32_t column, int32_t flags) const override {
    questions.push_back({halfExtents, centre, rotation, column, flags});
    return blocked;
  }
  void UpdateVirtualObject(Actor* actor) override { updatedZones.push_back(actor); }
  mutable std::vector<BoxQuestion> questions;
  bool blocked = false;
  std::vector<Actor*> updatedZones;
};

// An editor that keeps the undo steps it is given and plays them back on request.
class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) override {
    (void)clearRedo;
    steps.push_back(std::move(step));
  }
  BLString GetVehicleTypeName(uint32_t type) const override {
    return type == 7 ? BLString("FireFighters GTF") : BLString("All Squad Vehicles");
  }
  void OnStartEntryPointRead(Actor* point) override { readStartPoints.push_back(point); }
  void OnBridgeInstallPointRead(Actor* point) override { readBridges.push_back(point); }
  bool exists = false;
  std::vector<std::unique_ptr<UndoStep>> steps;
  std::vector<Actor*> readStartPoints;
  std::vector<Actor*> readBridges;
};

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

// The lines and texts of an editor drawing.
class RecordingSink : public EditorLineSink {
 public:
  struct DrawnLine {
    eng::Vec3 from;
    eng::Vec3 to;
    eng::Color color;
    float width;
  };
  struct DrawnText {
    eng::Vec3 at;
    std::string text;
    eng::Color color;
  };
  void Line(const eng::Vec3& from, const eng::Vec3& to, const eng::Color& color, float width) override {
    lines.push_back({from, to, color, width});
  }
  void Text(const eng::Vec3& at, const std::string& text, const eng::Color& color) override {
    texts.push_back({at, text, color});
  }
  std::vector<DrawnLine> lines;
  std::vector<DrawnText> texts;
};

class MapLogicFixture : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-maplogic");
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetSceneRouteFinder(&routeFinder_);
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    registry_ = TerrainClassRegistry::Create();
    ASSERT_NE(registry_, nullptr);
    Store("terrain.xml",
          "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/></terrain>"
          "<terrain name=\"Barricade\"><car value=\"0\"/></terrain>"
          "<terrain name=\"Water\"><car value=\"0\"/><boat value=\"1\"/></terrain></terrains>");
    ASSERT_TRUE(registry_->Load(Name("terrain.xml").GetText()));
  }
  void TearDown() override {
    scene_.reset();
    TerrainClassRegistry::Destroy();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetSceneRouteFinder(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  bool Printed(const std::string& part) {
    for (const std::string& line : console_.Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // Opens a file of the folder; the caller closes it with BLFileSystem::Close.
  BLFile* Open(const std::string& file, int mode) const {
    return BLFileSystem::Open(Name(file).GetText(), mode, false);
  }
  // Reads an object's record from hand-made bytes.
  template <class A>
  bool ReadBytes(A& object, const Bytes& bytes) {
    Store("record.bin", bytes.Text());
    return Read(object, "record.bin");
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  RouteFinder routeFinder_;
  Editor editor_;
  Session session_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  TerrainClassRegistry* registry_ = nullptr;
};

}  // namespace maplogictest
