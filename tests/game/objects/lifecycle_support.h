// Shared pieces of the client-update and lifecycle tests of game objects: a main view whose
// visibility test and screen projection the test sets, a session with the multiplayer answers
// the client tick and the lifecycle ask (rotation smoothing, scores, vehicle numbers), a mission
// that may refuse deselections, the network events of a host, and a prototype lookup.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/selection_highlight.h"
#include "game/routefinder/router_path.h"
#include "game/scene/scene_seams.h"
#include "tests/game/objects/objservices_support.h"

namespace lifecycle {

class View : public SceneApplication, public HighlightView {
 public:
  bool IsSphereInMainView(const eng::Vec3& centre, float radius) const override {
    (void)centre;
    (void)radius;
    return inView;
  }
  // Every world point lands at (400 + x / 10, 300).
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = 400.0f + world.x / 10.0f;
    y = 300.0f;
    return projects;
  }
  bool inView = true;
  bool projects = true;
};

class Session : public objservices::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  float GetRotationSmoothing() const override { return smoothing; }
  void AddPlayerScore(int player, int kind) override { scores.push_back({player, kind}); }
  bool hosting = false;
  float smoothing = 1.0f;
  std::vector<std::pair<int, int>> scores;
  std::vector<int32_t> released;  // the vehicles that gave their numbers back
};

class Mission : public objservices::Mission {
 public:
  bool IsDeselectionAllowed(EGenericObject* object, int player) override {
    asked.push_back({object, player});
    return allowDeselect;
  }
  void OnObjectRemoved(EGenericObject* object) override { removed.push_back(object); }
  bool allowDeselect = true;
  std::vector<std::pair<EGenericObject*, int>> asked;
  std::vector<EGenericObject*> removed;
};

class NetEvents : public SceneNetEvents {
 public:
  void QueueChangePrototype(int32_t objectId, const BLWString& fileName) override {
    changes.push_back({objectId, fileName.ToNarrow().GetText()});
  }
  std::vector<std::pair<int32_t, std::string>> changes;
};

// Prototypes by file name (ignoring nothing: the names the tests use exactly).
class Prototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(fileName.ToNarrow().GetText());
    return found != byName.end() ? found->second.get() : nullptr;
  }
  Prototype& Add(const std::string& fileName, uint32_t flags = 0) {
    auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, fileName.c_str());
    prototype->mFlags = flags;
    Prototype& made = *prototype;
    byName[fileName] = std::move(prototype);
    return made;
  }
  std::map<std::string, std::unique_ptr<Prototype>> byName;
};

// The objects fixture with the view, the session, the mission, the events and the prototypes
// installed.
class Fixture : public objservices::Fixture {
 protected:
  void SetUp() override {
    objservices::Fixture::SetUp();
    host_.mission = &hooks_;
    SetSceneGameSession(&host_);
    SetSceneApplication(&view_);
    SetHighlightView(&view_);
    SetSceneNetEvents(&net_);
    SetPrototypeLookup(&prototypes_);
  }
  void TearDown() override {
    scene_.reset();
    SetPrototypeLookup(nullptr);
    SetSceneNetEvents(nullptr);
    SetHighlightView(nullptr);
    SetSceneApplication(nullptr);
    objservices::Fixture::TearDown();
  }
  // A straight route along +x at height z from x0 over `length`.
  static ERouterPath StraightRoute(float x0, float length, float z = 0.0f) {
    ERouterPath route(ERouterPath::kPolyline);
    route.AddNode({x0, 0.0f, z, 1.0f}, 0.0f, 1);
    route.AddNode({x0 + length, 0.0f, z, 1.0f}, 0.0f, 1);
    return route;
  }

  View view_;
  Session host_;
  Mission hooks_;
  NetEvents net_;
  Prototypes prototypes_;
};

}  // namespace lifecycle
