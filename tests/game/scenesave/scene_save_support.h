// Shared pieces of the scene savegame tests: fake actor classes whose archive records are the
// actor's record followed by a payload (game objects also name their prototype), real liquids,
// fakes of the session, the HUD's radar and the application's savegame files, and a fixture with
// one scene over a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/actors/liquid.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/scene_seams.h"
#include "tests/game/mapfile/map_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace savetest {

// Identifiers whose archive record fails to read.
inline std::vector<int32_t>& FailingReads() {
  static std::vector<int32_t> ids;
  return ids;
}

inline bool ReadPayload(BLArchive& archive, std::string& payload) {
  BLString text;
  archive.ReadString(text);
  payload = text.GetText();
  return !archive.HasFailed();
}

class SaveActor : public maptest::FakeRecordActor {
 public:
  explicit SaveActor(uint32_t kind) : FakeRecordActor(kind) {}
  bool SerializeTo(BLArchive& archive) override {
    Actor::SerializeTo(archive);
    archive.WriteString(payload.c_str());
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    for (int32_t id : FailingReads())
      if (id == mID) return false;
    return Actor::SerializeFrom(archive) && ReadPayload(archive, payload);
  }
  // Whether the scene was still reading a savegame when the actor was finished.
  void Initialize() override {
    const EScene* scene = EScene::Get();
    initializedWhileLoading = scene != nullptr && scene->mLoadingArchive;
  }
  bool initializedWhileLoading = false;
};

class SaveObject : public maptest::FakeMapObject {
 public:
  explicit SaveObject(uint32_t kind, Prototype* prototype = nullptr) : FakeMapObject(kind, prototype) {}
  // The traffic-light group goes with the record, as in the game objects' own record: the
  // scene files a light only in the group it names.
  bool SerializeTo(BLArchive& archive) override {
    Actor::SerializeTo(archive);
    archive.WriteWString(mPrototype != nullptr ? mPrototype->mFileName : BLWString());
    archive.WriteInt32(mTrafficLightGroup);
    archive.WriteString(payload.c_str());
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    for (int32_t id : FailingReads())
      if (id == mID) return false;
    BLWString name;
    if (!Actor::SerializeFrom(archive)) return false;
    archive.ReadWString(name);
    if (!name.IsEmpty() && GetPrototypeLookup() != nullptr) mPrototype = GetPrototypeLookup()->GetPrototype(name);
    archive.ReadInt32(mTrafficLightGroup);
    return ReadPayload(archive, payload);
  }
};

template <uint32_t Kind>
Actor* MakeSaveFake() {
  if constexpr ((Kind & kGameObjectKinds) != 0) {
    return new SaveObject(Kind);
  } else if constexpr (Kind == AK_LIQUID) {
    return new Liquid();
  } else {
    return new SaveActor(Kind);
  }
}

inline EGenericObject* MakeSaveFakeFromPrototype(Prototype* prototype) {
  return new SaveObject(PrototypeTypeKind(prototype->GetType()), prototype);
}

// Enters the fakes for every kind; removes every entry at the end.
class SaveClasses {
 public:
  SaveClasses() { Register<AK_UNKNOWN>(); }
  ~SaveClasses() {
    for (uint32_t bit = AK_UNKNOWN; bit <= AK_START_ENTRY_POINT; bit <<= 1) RegisterActorClass(bit, nullptr);
  }
  SaveClasses(const SaveClasses&) = delete;
  SaveClasses& operator=(const SaveClasses&) = delete;

 private:
  template <uint32_t Kind>
  void Register() {
    RegisterActorClass(Kind, &MakeSaveFake<Kind>, (Kind & kGameObjectKinds) != 0 ? &MakeSaveFakeFromPrototype : nullptr);
    if constexpr (Kind < AK_START_ENTRY_POINT) Register<(Kind << 1)>();
  }
};

// A session that exists, records the loading progress and writes a record of its own in both
// of its parts.
class SaveSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  void SetLoadingProgress(float progress) override { progress_.push_back(progress); }
  bool SerializeStartTo(BLArchive& archive) override { return !writeStart || archive.WriteInt32(startValue) != 0; }
  bool SerializeStartFrom(BLArchive& archive) override {
    ++startReads;
    return archive.ReadInt32(startValue) != 0;
  }
  bool SerializeRecordTo(BLArchive& archive) override { return archive.WriteInt32(recordValue) != 0; }
  bool SerializeRecordFrom(BLArchive& archive) override { return archive.ReadInt32(recordValue) != 0; }
  void FinishRestore() override { ++finished; }
  bool multiplayer = false;
  bool writeStart = true;  // archives below version 272 have no first part
  int32_t startValue = 11;
  int32_t recordValue = 22;
  int startReads = 0;
  int finished = 0;
  std::vector<float> progress_;
};

// A HUD with a radar: the shown flag and three bookmarks.
class RadarHud : public SceneHud {
 public:
  bool HasRadar() const override { return true; }
  bool WriteRadarState(BLArchive& archive) override {
    ++writes;
    if (writeNothing) return true;
    archive.WriteBool(shown);
    for (const Bookmark& mark : bookmarks) {
      archive.WriteVec3(mark.position);
      archive.WriteVec3(mark.lookAt);
      archive.WriteVec3(mark.third);
      archive.WriteBool(mark.set);
    }
    return !archive.HasFailed();
  }
  bool ReadRadarState(BLArchive& archive) override {
    ++reads;
    archive.ReadBool(shown);
    for (Bookmark& mark : bookmarks) {
      archive.ReadVec3(mark.position);
      archive.ReadVec3(mark.lookAt);
      archive.ReadVec3(mark.third);
      archive.ReadBool(mark.set);
    }
    return !archive.HasFailed();
  }
  struct Bookmark {
    eng::Vec3 position;
    eng::Vec3 lookAt;
    eng::Vec3 third;
    bool set = false;
  };
  bool shown = false;
  Bookmark bookmarks[3];
  bool writeNothing = false;
  int writes = 0;
  int reads = 0;
};

// The application's savegame files: records the names and answers as told.
class SaveApplication : public SceneApplication {
 public:
  bool SaveGameToFile(const char* fileName) override {
    saved.emplace_back(fileName);
    return answer;
  }
  bool LoadGameFromFile(const char* fileName) override {
    loaded.emplace_back(fileName);
    return answer;
  }
  void StartGameSession() override {
    ++sessionStarts;
    if (onStartGameSession) onStartGameSession();
  }
  int sessionStarts = 0;
  std::function<void()> onStartGameSession;
  std::vector<std::string> saved;
  std::vector<std::string> loaded;
  bool answer = true;
};

// One scene (no terrain worker) over a temporary folder with the fakes, a counting prototype
// lookup and a console that keeps its lines.
class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    maptest::LiveActors() = 0;
    FailingReads().clear();
    dir_ = testsupport::MakeTempFolder("zun-scenesave");
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetPrototypeLookup(&prototypes_);
    SetSceneApplication(&application_);
    zq_mod.SetWString(u"");
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // A failed test shows what the console printed.
    if (HasFailure()) {
      for (const std::string& line : console_.Lines()) std::printf("console: %s\n", line.c_str());
    }
    scene_.reset();
    SetSceneGameSession(nullptr);
    SetSceneHud(nullptr);
    SetSceneApplication(nullptr);
    SetPrototypeLookup(nullptr);
    zq_mod.SetWString(u"");
    FailingReads().clear();
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
    EXPECT_EQ(maptest::LiveActors(), 0) << "actors leaked or deleted twice";
  }

  std::u16string Url(const std::string& name) const { return testsupport::U16((dir_ / name).string()); }
  std::string FileBytes(const std::string& name) const { return testsupport::ReadBytes(dir_ / name); }
  void Store(const std::string& name, const std::string& bytes) const { testsupport::WriteBytes(dir_ / name, bytes); }

  // The scene's archive in a file behind a one-byte header; its bytes ("" when it failed).
  std::string Save(const std::string& name = "a.ksv") {
    BLArchive out;
    EXPECT_TRUE(out.OpenWrite(Url(name).c_str(), "H", 1, BLFM_WRITE));
    const bool ok = scene_->SerializeTo(out);
    EXPECT_TRUE(out.Close());
    return ok ? FileBytes(name) : std::string();
  }
  bool Load(const std::string& name = "a.ksv") {
    BLArchive in;
    if (!in.OpenRead(Url(name).c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    const bool ok = scene_->SerializeFrom(in);
    in.Close();
    return ok;
  }
  bool LoadBytes(const std::string& bytes) {
    Store("in.ksv", bytes);
    return Load("in.ksv");
  }

  // A game object of the prototype, optionally under a chosen identifier.
  SaveObject* AddObject(uint32_t kind, const char* prototype, const std::string& payload, int32_t id = -1) {
    auto* object = new SaveObject(kind, prototypes_.GetPrototype(BLWString(prototype)));
    object->payload = payload;
    object->mID = id;
    EXPECT_EQ(scene_->AddActor(object, false), object);
    return object;
  }
  SaveActor* AddActor(uint32_t kind, const std::string& payload) {
    auto* actor = new SaveActor(kind);
    actor->payload = payload;
    EXPECT_EQ(scene_->AddActor(actor, false), actor);
    return actor;
  }

  testsupport::fs::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  maptest::CountingPrototypes prototypes_;
  SaveApplication application_;
  SaveClasses classes_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace savetest
