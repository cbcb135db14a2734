// Shared pieces of the map file tests: fake actor classes whose records are the actor's record
// followed by a length-prefixed payload (game objects also name their prototype), a prototype
// lookup that counts what it loads, a byte builder for hand-made files, and a fixture with one
// scene over a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace maptest {

inline int& LiveActors() {
  static int live = 0;
  return live;
}

// The payload after the actor's record: uint32 length, then the bytes.
inline bool WritePayload(BLFile* file, const std::string& payload) {
  return WriteStreamUInt32(file, static_cast<uint32_t>(payload.size())) &&
         file->Write(payload.data(), static_cast<int>(payload.size())) == static_cast<int>(payload.size());
}
inline bool ReadPayload(BLFile* file, std::string& payload) {
  uint32_t length = 0;
  if (!ReadStreamUInt32(file, length)) return false;
  if (static_cast<int64_t>(length) > static_cast<int64_t>(file->GetSize()) - file->GetPosition()) return false;
  std::string bytes(length, '\0');
  if (file->Read(bytes.data(), static_cast<int>(length)) != static_cast<int>(length)) return false;
  payload = bytes;
  return true;
}

// A map actor of any kind that is not a game object.
class FakeRecordActor : public Actor {
 public:
  explicit FakeRecordActor(uint32_t kind) : Actor(kind) { ++LiveActors(); }
  ~FakeRecordActor() override { --LiveActors(); }
  bool WriteToStream(BLFile* file) override {
    return !failWrite && Actor::WriteToStream(file) && WritePayload(file, payload);
  }
  bool ReadFromStream(BLFile* file) override { return Actor::ReadFromStream(file) && ReadPayload(file, payload); }
  std::string payload;
  bool failWrite = false;
};

// A game object: the actor's record, its prototype's file name and a payload. Its reader finds
// the prototype and enters the object in the scene, refusing a taken identifier.
class FakeMapObject : public EGenericObject {
 public:
  explicit FakeMapObject(uint32_t kind, Prototype* prototype = nullptr) : EGenericObject(kind, prototype) {
    ++LiveActors();
  }
  ~FakeMapObject() override { --LiveActors(); }
  bool WriteToStream(BLFile* file) override {
    const BLWString name = mPrototype != nullptr ? mPrototype->mFileName : BLWString();
    return Actor::WriteToStream(file) && WriteStreamWString(file, name) && WritePayload(file, payload);
  }
  bool ReadFromStream(BLFile* file) override {
    BLWString name;
    if (!Actor::ReadFromStream(file) || !ReadStreamWString(file, name) || !ReadPayload(file, payload)) return false;
    if (!name.IsEmpty() && GetPrototypeLookup() != nullptr) mPrototype = GetPrototypeLookup()->GetPrototype(name);
    EScene* scene = EScene::Get();
    if (scene == nullptr || (mID >= 0 && scene->FindActor(mID) != nullptr)) return false;
    scene->AddActor(this, false);
    return true;
  }
  std::string payload;
};

template <uint32_t Kind>
Actor* MakeFake() {
  if constexpr ((Kind & kGameObjectKinds) != 0) {
    return new FakeMapObject(Kind);
  } else {
    return new FakeRecordActor(Kind);
  }
}

inline EGenericObject* MakeFakeFromPrototype(Prototype* prototype) {
  return new FakeMapObject(PrototypeTypeKind(prototype->GetType()), prototype);
}

// Enters the fakes for every kind from the plain object up; removes every entry at the end.
class FakeClasses {
 public:
  FakeClasses() { Register<AK_OBJECT>(); }
  ~FakeClasses() {
    for (uint32_t bit = AK_UNKNOWN; bit <= AK_START_ENTRY_POINT; bit <<= 1) RegisterActorClass(bit, nullptr);
  }
  FakeClasses(const FakeClasses&) = delete;
  FakeClasses& operator=(const FakeClasses&) = delete;

 private:
  template <uint32_t Kind>
  void Register() {
    RegisterActorClass(Kind, &MakeFake<Kind>, (Kind & kGameObjectKinds) != 0 ? &MakeFakeFromPrototype : nullptr);
    if constexpr (Kind < AK_START_ENTRY_POINT) Register<(Kind << 1)>();
  }
};

// Prototypes made on first look-up (plain objects), with the count of loads per name.
class CountingPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const std::string key = fileName.ToNarrow().GetText();
    auto found = prototypes.find(key);
    if (found != prototypes.end()) return found->second.get();
    ++loads[key];
    auto made = std::make_unique<Prototype>(0, key.c_str());
    Prototype* prototype = made.get();
    prototypes[key] = std::move(made);
    return prototype;
  }
  std::map<std::string, std::unique_ptr<Prototype>> prototypes;
  std::map<std::string, int> loads;
};

// A game session that only exists (and records the loading progress).
class ExistingSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  void SetLoadingProgress(float progress) override { progress_.push_back(progress); }
  bool exists = true;
  std::vector<float> progress_;
};

// Little-endian bytes of a hand-made file.
class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    for (int k = 0; k < 4; ++k) data.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  Bytes& Byte(uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    data += s;
    data.push_back('\0');
    return *this;
  }
  Bytes& WStr(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    for (char c : s) data.append({c, '\0'});
    data.append(2, '\0');
    return *this;
  }
  Bytes& Raw(const std::string& s) {
    data += s;
    return *this;
  }
  Bytes& Zeros(size_t n) {
    data.append(n, '\0');
    return *this;
  }
  std::string data;
};

// One scene (no terrain worker) over a temporary folder, with the fakes, a counting prototype
// lookup and a console that keeps its lines.
class MapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveActors() = 0;
    dir_ = testsupport::MakeTempFolder("zun-mapfile");
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetPrototypeLookup(&prototypes_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    SetPrototypeLookup(nullptr);
    SetSceneGameSession(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
    EXPECT_EQ(LiveActors(), 0) << "actors leaked or deleted twice";
  }

  std::u16string Url(const std::string& name) const { return testsupport::U16((dir_ / name).string()); }
  std::string FileBytes(const std::string& name) const { return testsupport::ReadBytes(dir_ / name); }
  void Store(const std::string& name, const std::string& bytes) const { testsupport::WriteBytes(dir_ / name, bytes); }

  // The scene block alone, written to a file and its bytes answered ("" when the write failed).
  std::string SceneBlock() {
    BLFile* file = BLFileSystem::Open(Url("block.bin").c_str(), BLFM_WRITE, false);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return std::string();
    const bool ok = scene_->WriteMap(file);
    BLFileSystem::Close(file);
    return ok ? FileBytes("block.bin") : std::string();
  }
  // Reads a scene block from bytes.
  bool ReadBlock(const std::string& bytes) {
    Store("in.bin", bytes);
    BLFile* file = BLFileSystem::Open(Url("in.bin").c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return false;
    const bool ok = scene_->ReadMap(file);
    BLFileSystem::Close(file);
    return ok;
  }
  // Reads a whole map file (frame and block) from bytes.
  bool ReadFrame(const std::string& bytes) {
    Store("frame.zqm", bytes);
    return LoadMapFile(*scene_, Url("frame.zqm").c_str());
  }
  // A record's bytes as its class writes it.
  std::string RecordBytes(Actor& actor) {
    BLFile* file = BLFileSystem::Open(Url("record.bin").c_str(), BLFM_WRITE, false);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return std::string();
    EXPECT_TRUE(actor.WriteToStream(file));
    BLFileSystem::Close(file);
    return FileBytes("record.bin");
  }
  template <class T>
  T* Add(T* actor) {
    EXPECT_EQ(scene_->AddActor(actor, false), actor);
    return actor;
  }
  FakeRecordActor* AddRecord(uint32_t kind, const std::string& payload) {
    auto* actor = new FakeRecordActor(kind);
    actor->payload = payload;
    return Add(actor);
  }
  FakeMapObject* AddObject(uint32_t kind, const char* prototype, const std::string& payload) {
    auto* object = new FakeMapObject(kind, prototypes_.GetPrototype(BLWString(prototype)));
    object->payload = payload;
    return Add(object);
  }

  testsupport::fs::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  FakeClasses classes_;
  CountingPrototypes prototypes_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace maptest
