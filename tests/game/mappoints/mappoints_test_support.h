// Shared pieces of the spawn, waiting and stopping point tests: a fixture with a temporary
// folder on the local device, a recording console and a scene; recording fakes of the game
// session, the editor, the route finder, freeplay and the mission; and stand-ins for persons and
// vehicles built from prototypes through the scene's class table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/actors/map_logic_units.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace maptest {

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  float GetTickLength() const override { return tick; }
  EMission* GetMission() const override { return mission; }
  bool exists = true;
  int kind = 1;
  float tick = 0.05f;
  EMission* mission = nullptr;
};

// Owns the steps it is given, so a test can undo and redo them later. It starts as absent, and a
// test that wants an editor sets exists. The recorded points are plain pointers, good only while
// their actors live.
class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) override {
    (void)clearRedo;
    steps.push_back(std::move(step));
  }
  void OnWaitingPointRead(Actor* point) override { readWaitingPoints.push_back(point); }
  void OnStoppingPointRead(Actor* point) override { readStoppingPoints.push_back(point); }
  void RefreshWaitingPointDialog() override { ++refreshes; }
  uint32_t GetOptionBits() const override { return options; }
  bool exists = false;
  uint32_t options = 0;
  std::vector<std::unique_ptr<UndoStep>> steps;
  std::vector<Actor*> readWaitingPoints;
  std::vector<Actor*> readStoppingPoints;
  int refreshes = 0;
};

// Ground at a fixed height; box tests answer from a list of blocked places.
class RouteFinder : public SceneRouteFinder {
 public:
  // The height asked from does not matter: each point lands at ground, from above or below.
  eng::Vec3 SnapPointToGround(const eng::Vec3& from) const override { return {from.x, from.y, ground}; }
  // Logs the question before answering, so free places are recorded too. A listed place blocks
  // when it lies within the half extents in x and y, edges included; height and rotation play no
  // part. With half.x = 50 and the box at x = 100, a place at x = 150 can block and one at 151
  // cannot.
  bool HasBoxCollision(const eng::Vec3& half, const eng::Vec3& position, const eng::Mat3& rotation, int column,
                       int flags) const override {
    (void)rotation;
    (void)flags;
    boxTests.push_back({half, position, column});
    for (const eng::Vec3& p : blocked)
      if (std::abs(p.x - position.x) <= half.x && std::abs(p.y - position.y) <= half.y) return true;
    return false;
  }
  // Every spawned unit has a collision box here, so a path's route-finder collision mode holds.
  bool GetCollisionBottom(const EGenericObject* object, float& bottom) const override {
    (void)object;
    bottom = 0.0f;
    return true;
  }
  struct BoxTest {
    eng::Vec3 half;
    eng::Vec3 position;
    int column;
  };
  float ground = 0.0f;
  std::vector<eng::Vec3> blocked;
  // Mutable because the collision question is const and still has to be logged.
  mutable std::vector<BoxTest> boxTests;
};

class Freeplay : public SceneFreeplay {
 public:
  bool IsRunning() const override { return running; }
  // Answers skip whatever running says, and logs the type either way; the two flags are set
  // independently.
  bool ShouldSkipSpawn(int type) override {
    asked.push_back(type);
    return skip;
  }
  void OnSpawnBlocked(Actor* point) override { blocked.push_back(point); }
  bool running = false;
  bool skip = false;
  std::vector<int> asked;
  std::vector<Actor*> blocked;
};

class Mission : public EMission {
 public:
  // The column goes in and out. The incoming value is logged, then replaced only when giveColumn
  // is not negative. With giveColumn = 2, an offered 5 is logged as 5, becomes 2 and the answer is
  // true; with -1 it stays 5 and the answer is false.
  bool IsSpawnBlocked(Actor* spawnPoint, Prototype* prototype, int32_t& column) override {
    (void)spawnPoint;
    (void)prototype;
    offered.push_back(column);
    if (giveColumn < 0) return false;
    column = giveColumn;
    return true;
  }
  // The three spawn hooks append to the same two lists, so calls shows the order across kinds and
  // calls[i] belongs to spawned[i].
  void OnPersonSpawned(EGenericObject* person, const char16_t* pathName) override {
    calls.push_back("person:" + Name(pathName));
    spawned.push_back(person);
  }
  void OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) override {
    calls.push_back("vehicle:" + Name(pathName));
    spawned.push_back(vehicle);
  }
  void OnObjectSpawned(EGenericObject* object, Actor* spawnPoint, const char16_t* pathName) override {
    (void)spawnPoint;
    calls.push_back("object:" + Name(pathName));
    spawned.push_back(object);
  }
  static std::string Name(const char16_t* text) {
    return text != nullptr ? std::string(BLWString(text).ToNarrow().GetText()) : std::string("<none>");
  }
  int giveColumn = -1;
  std::vector<int32_t> offered;
  std::vector<std::string> calls;
  std::vector<EGenericObject*> spawned;
};

// A person stand-in: its role and animal behaviour are set by the test; it records what the map
// logic tells it.
class Person final : public EGenericObject, public MapLogicPerson {
 public:
  explicit Person(Prototype* prototype) : EGenericObject(AK_PERSON, prototype) { SetFlag(OF_SHOOTABLE); }
  int GetRoleType() const override { return role; }
  void LeaveWaitingPoint() override { ++leaves; }
  void SetCivilianBehaviour(int32_t value) override { behaviour = value; }
  void SetPathNameW(const BLWString& name) override { pathName = name; }
  void SetEscapePathNameW(const BLWString& name) override { escapeName = name; }
  int32_t GetAnimalBehaviour() const override { return animalBehaviour; }
  void MarkSpawnedAnimal() override { ++animalMarks; }
  // A person is created inside the code under test, which may ask for its role before the test can
  // reach the object. The test therefore sets these beforehand; each person copies them when
  // constructed, and later changes do not touch it.
  static inline int nextRole = 1;
  static inline int nextAnimalBehaviour = 0;
  int role = nextRole;
  int animalBehaviour = nextAnimalBehaviour;
  int leaves = 0;
  // Starts at -1, so that setting behaviour 0 can be told from no call.
  int32_t behaviour = -1;
  BLWString pathName;
  BLWString escapeName;
  int animalMarks = 0;
};

class Vehicle final : public EGenericObject, public MapLogicVehicle {
 public:
  explicit Vehicle(Prototype* prototype) : EGenericObject(AK_VEHICLE, prototype) {}
  void SetPathNameW(const BLWString& name) override { pathName = name; }
  BLWString pathName;
};

// Implements neither the person nor the vehicle interface, so it has no path name to receive.
class Thing final : public EGenericObject {
 public:
  explicit Thing(Prototype* prototype) : EGenericObject(AK_OBJECT, prototype) {}
};

// Prototypes by file name, made on first use of a name the test allowed.
class Prototypes final : public PrototypeLookup {
 public:
  // Only finds what Add has stored, by exact name, and gives null for the rest. The name is logged
  // first, so misses show up in asked. The prototype still belongs to known.
  Prototype* GetPrototype(const BLWString& fileName) override {
    const std::string key = fileName.ToNarrow().GetText();
    asked.push_back(key);
    auto it = known.find(key);
    return it != known.end() ? it->second.get() : nullptr;
  }
  Prototype* Add(int type, const std::string& fileName, int terrainClass = 0) {
    auto prototype = std::make_unique<Prototype>(type, fileName.c_str());
    prototype->mTerrainClass = terrainClass;
    // Taken before the move, which leaves prototype empty. Adding the same name again destroys the
    // earlier prototype, so its pointer must no longer be in use.
    Prototype* raw = prototype.get();
    known[fileName] = std::move(prototype);
    return raw;
  }
  std::map<std::string, std::unique_ptr<Prototype>> known;
  std::vector<std::string> asked;
};

class MapPointFixture : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-mappoints");
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    // The mission is reached through the session, so it is hooked in before the session is
    // published.
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    SetSceneRouteFinder(&routeFinder_);
    SetSceneFreeplay(&freeplay_);
    SetPrototypeLookup(&prototypes_);
    // These are static and keep their values from one test to the next, unlike the fixture's
    // members.
    Person::nextRole = 1;
    Person::nextAnimalBehaviour = 0;
    // The factory without a prototype gives null, so objects of these kinds come only from the one
    // that takes a prototype.
    RegisterActorClass(AK_PERSON, [] { return static_cast<Actor*>(nullptr); },
                       [](Prototype* p) -> EGenericObject* { return new Person(p); });
    RegisterActorClass(AK_VEHICLE, [] { return static_cast<Actor*>(nullptr); },
                       [](Prototype* p) -> EGenericObject* { return new Vehicle(p); });
    RegisterActorClass(AK_OBJECT, [] { return static_cast<Actor*>(nullptr); },
                       [](Prototype* p) -> EGenericObject* { return new Thing(p); });
    // Created last, with the seams, the lookup and the class table already in place.
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // Goes first, while the seams, prototypes and device still stand, so nothing called during its
    // destruction meets a withdrawn fake.
    scene_.reset();
    for (uint32_t kind : {AK_PERSON, AK_VEHICLE, AK_OBJECT}) RegisterActorClass(kind, nullptr);
    SetPrototypeLookup(nullptr);
    SetSceneFreeplay(nullptr);
    SetSceneRouteFinder(nullptr);
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  SceneGrid& Grid() { return scene_->mGrid; }
  bool Printed(const std::string& part) { return console_.Printed(part); }
  // The lines that begin with "?".
  std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const std::string& line : console_.Lines())
      if (!line.empty() && line[0] == '?') out.push_back(line);
    return out;
  }

  // The bytes of an actor's own record (what Actor::WriteToStream writes for it).
  std::string ActorRecordBytes(Actor& actor) {
    const std::string file = "actor-part.bin";
    // A plain Actor with the same kind, id and name writes just the actor part, without the fields
    // of the derived class. Nothing else is carried over, so the bytes match only while the
    // actor's other base fields hold their defaults. The length of the result tells where the
    // version word begins.
    Actor plain(actor.GetKind(), actor.GetId());
    plain.SetName(actor.GetWideName());
    EXPECT_TRUE(Write(plain, file));
    return FileBytes(file);
  }
  template <class T>
  static void Append(std::string& bytes, const T& value) {
    // Copies the value's memory as it stands, in the machine's byte order, so T must be a plain
    // value without pointers or padding.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
  }
  static void AppendVec(std::string& bytes, float x, float y, float z) {
    Append(bytes, x);
    Append(bytes, y);
    Append(bytes, z);
  }
  static void AppendWide(std::string& bytes, const std::u16string& text) {
    // The count leaves out the closing zero, but the zero is written: "ab" gives 4 + 6 = 10 bytes.
    Append(bytes, static_cast<uint32_t>(text.size()));
    bytes.append(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
  }
  static void AppendNarrow(std::string& bytes, const std::string& text) {
    // The same form with one-byte characters: "ab" gives 4 + 3 = 7 bytes.
    Append(bytes, static_cast<uint32_t>(text.size()));
    bytes.append(text.c_str(), text.size() + 1);
  }
  // A record whose version word (right after the actor part) is replaced.
  std::string WithVersion(const std::string& record, size_t actorBytes, uint32_t version) {
    std::string out = record;
    // The copy is not bounds-checked: record must hold at least actorBytes + 4 bytes.
    std::memcpy(out.data() + actorBytes, &version, 4);
    return out;
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  // The fakes are members and GoogleTest builds a new fixture for each test, so their flags and
  // logs start from the defaults.
  Session session_;
  Editor editor_;
  RouteFinder routeFinder_;
  Freeplay freeplay_;
  Mission mission_;
  Prototypes prototypes_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace maptest
