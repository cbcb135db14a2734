// Shared pieces of the scene tests: recording fakes of the scene's upward interfaces, fake actor
// classes entered in the actor class table, and a fixture with one scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"

namespace scenetest {

// Every call the scene makes upward, in order, as "call:argument" lines.
struct CallLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Index of the first call with the prefix, -1 when none.
  int IndexOf(const std::string& prefix) const {
    for (size_t k = 0; k < calls.size(); ++k)
      if (calls[k].rfind(prefix, 0) == 0) return static_cast<int>(k);
    return -1;
  }
};

class FakeSession : public SceneGameSession {
 public:
  explicit FakeSession(CallLog& log) : log_(log) {}
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostSession() const override { return host; }
  bool IsHostingPeers() const override { return hostingPeers; }
  void OnObjectRemoved(EGenericObject* object) override { log_.Add("session.removed:" + std::to_string(object->GetId())); }
  void ClearFireCursor() override { log_.Add("session.clearfirecursor"); }

  bool exists = false;
  int kind = 0;
  bool multiplayer = false;
  bool host = false;
  bool hostingPeers = false;

 private:
  CallLog& log_;
};

class FakeNetEvents : public SceneNetEvents {
 public:
  explicit FakeNetEvents(CallLog& log) : log_(log) {}
  void QueueObjectAdded(int32_t id, const BLString& prototypeFile) override {
    log_.Add("net.object:" + std::to_string(id) + ":" + prototypeFile.GetText());
  }
  void QueueActorAdded(uint32_t kind, int32_t id, bool highRange) override {
    log_.Add("net.actor:" + std::to_string(kind) + ":" + std::to_string(id) + ":" + (highRange ? "high" : "low"));
  }
  void QueueActorRemoved(int32_t id) override { log_.Add("net.removed:" + std::to_string(id)); }
  void QueueBloodSpotAdded(const EBloodSpot& /*spot*/) override { log_.Add("net.bloodspot"); }
  void QueueAttachSound(int32_t id, uint32_t handle) override {
    log_.Add("net.attachsound:" + std::to_string(id) + ":" + std::to_string(handle));
  }
  void QueueUnattachSound(int32_t id, uint32_t handle) override {
    log_.Add("net.unattachsound:" + std::to_string(id) + ":" + std::to_string(handle));
  }
  void QueueParticleEffectEvent(int type, int32_t id) override {
    log_.Add("net.effect:" + std::to_string(type) + ":" + std::to_string(id));
  }

 private:
  CallLog& log_;
};

class FakeRouteFinder : public SceneRouteFinder {
 public:
  explicit FakeRouteFinder(CallLog& log) : log_(log) {}
  void AddObject(EGenericObject* object) override { log_.Add("route.addobject:" + std::to_string(object->GetId())); }
  void RemoveObject(EGenericObject* object) override { log_.Add("route.removeobject:" + std::to_string(object->GetId())); }
  void CancelSearch(EGenericObject* object) override { log_.Add("route.cancelsearch:" + std::to_string(object->GetId())); }
  void AddVirtualObject(Actor* actor) override { log_.Add("route.addvirtual:" + std::to_string(actor->GetId())); }
  void RemoveVirtualObject(Actor* actor) override { log_.Add("route.removevirtual:" + std::to_string(actor->GetId())); }
  void AddStreet(Actor* street, bool flag) override {
    log_.Add("route.addstreet:" + std::to_string(street->GetId()) + (flag ? ":1" : ":0"));
  }
  void RemoveStreet(Actor* street, bool flag) override {
    log_.Add("route.removestreet:" + std::to_string(street->GetId()) + (flag ? ":1" : ":0"));
  }
  void Reset() override { log_.Add("route.reset"); }

 private:
  CallLog& log_;
};

class FakeEditor : public SceneEditor {
 public:
  explicit FakeEditor(CallLog& log) : log_(log) {}
  bool Exists() const override { return exists; }
  void OnActorAdded(Actor* actor) override { log_.Add("editor.added:" + std::to_string(actor->GetId())); }
  void OnActorRemoved(Actor* actor) override {
    log_.Add("editor.removed:" + std::to_string(actor->GetId()));
    kept.push_back(actor);
  }

  bool exists = false;
  std::vector<Actor*> kept;

 private:
  CallLog& log_;
};

// Live instances of the fake classes, to see what the scene deleted.
inline int& LiveActors() {
  static int live = 0;
  return live;
}

// An actor of any kind that is not a game object; counts its Initialize calls.
class FakeActor : public Actor {
 public:
  explicit FakeActor(uint32_t kind, int32_t id = -1) : Actor(kind, id) { ++LiveActors(); }
  ~FakeActor() override { --LiveActors(); }
  void Initialize() override { ++initialized; }
  int initialized = 0;
};

// A game object of one of the five kinds; `civil` answers for vehicles, `isStatic` decides the
// static flag when it enters the scene.
class FakeObject : public EGenericObject {
 public:
  explicit FakeObject(uint32_t kind, Prototype* prototype = nullptr, int32_t id = -1) : EGenericObject(kind, prototype) {
    mID = id;
    ++LiveActors();
  }
  ~FakeObject() override { --LiveActors(); }
  void UpdateStaticFlag() override { mStaticObject = isStatic; }
  bool IsCivil() const override { return civil; }
  void Initialize() override { ++initialized; }
  void LeaveOpenHouses() override { ++leftHouses; }
  bool civil = false;
  bool isStatic = false;
  int initialized = 0;
  int leftHouses = 0;
};

// Every kind bit, AK_UNKNOWN first.
inline std::vector<uint32_t> AllKinds() {
  std::vector<uint32_t> kinds;
  for (uint32_t bit = AK_UNKNOWN; bit <= AK_START_ENTRY_POINT; bit <<= 1) kinds.push_back(bit);
  return kinds;
}

// An empty fake of the kind: a FakeObject for the five game-object kinds, else a FakeActor.
template <uint32_t Kind>
Actor* MakeFake() {
  if constexpr ((Kind & kGameObjectKinds) != 0) {
    return new FakeObject(Kind);
  } else {
    return new FakeActor(Kind);
  }
}

inline EGenericObject* MakeFakeFromPrototype(Prototype* prototype) {
  return new FakeObject(PrototypeTypeKind(prototype->GetType()), prototype);
}

// Enters the fake classes for every kind but AK_UNKNOWN; removes them again at the end.
class FakeClassTable {
 public:
  FakeClassTable() { Register<AK_OBJECT>(); }
  ~FakeClassTable() {
    for (uint32_t kind : AllKinds()) RegisterActorClass(kind, nullptr);
  }
  FakeClassTable(const FakeClassTable&) = delete;
  FakeClassTable& operator=(const FakeClassTable&) = delete;

 private:
  template <uint32_t Kind>
  void Register() {
    RegisterActorClass(Kind, &MakeFake<Kind>, (Kind & kGameObjectKinds) != 0 ? &MakeFakeFromPrototype : nullptr);
    if constexpr (Kind < AK_START_ENTRY_POINT) Register<(Kind << 1)>();
  }
};

// A console that also keeps the lines written to the log only.
class LoggingConsole : public testsupport::RecordingConsole {
 public:
  void LogPrintfV(const char* format, va_list args) override BL_PRINTF_FORMAT(2, 0) {
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    logLines.emplace_back(line);
  }
  std::vector<std::string> logLines;
};

// One scene (without the terrain worker) with all fakes installed and a console that keeps its
// lines.
class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveActors() = 0;
    BLSetConsole(&console_);
    SetSceneGameSession(&session_);
    SetSceneNetEvents(&events_);
    SetSceneRouteFinder(&routeFinder_);
    SetSceneEditor(&editor_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    editor_.exists = false;
    scene_.reset();
    // Actors the editor kept after their removal belong to the test.
    for (Actor* kept : editor_.kept) delete kept;
    SetSceneGameSession(nullptr);
    SetSceneNetEvents(nullptr);
    SetSceneRouteFinder(nullptr);
    SetSceneEditor(nullptr);
    BLSetConsole(nullptr);
    EXPECT_EQ(LiveActors(), 0) << "actors leaked or deleted twice";
  }

  // An empty fake of the kind, as the class table makes it.
  Actor* Make(uint32_t kind) { return MakeActorOfKind(kind, false); }
  FakeObject* MakeObject(uint32_t kind, int32_t id = -1) { return new FakeObject(kind, nullptr, id); }
  // Adds in the low range and answers what AddActor answered.
  Actor* Add(Actor* actor, bool high = false) { return scene_->AddActor(actor, high); }

  CallLog log_;
  FakeSession session_{log_};
  FakeNetEvents events_{log_};
  FakeRouteFinder routeFinder_{log_};
  FakeEditor editor_{log_};
  LoggingConsole console_;
  FakeClassTable classes_;
  std::unique_ptr<EScene> scene_;
};

}  // namespace scenetest
