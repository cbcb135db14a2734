// Shared pieces of the object-light and traffic-light tests: a running game (host, client or
// hosting peers, with a tick length) over the zone fixture's scene and terrain classes, a
// prototype with lights of chosen types, stand-in light objects, stop lines and units standing
// in them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/traffic_light.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_annotations.h"
#include "tests/game/zones/zones_test_support.h"

namespace traffictest {

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  bool IsHostingPeers() const override { return hosting; }
  float GetTickLength() const override { return tick; }
  bool exists = true;
  // Single play (kind 0): the scene runs its whole frame.
  int kind = 0;
  bool hosting = false;
  float tick = 0.05f;
};

// A plain object of the scene (kind 2 unless told otherwise).
class LightObject : public EGenericObject {
 public:
  explicit LightObject(Prototype* prototype, uint32_t kind = AK_OBJECT) : EGenericObject(kind, prototype) {}
};

// An actor of a unit's kind standing in the grid with a box (a parked vehicle, a person).
class Standing : public Actor {
 public:
  Standing(uint32_t kind, const eng::Vec3& min, const eng::Vec3& max) : Actor(kind) {
    SetBox(min, max);
    if (SceneGrid* grid = GetSceneGrid()) grid->AddObject(this);
  }
  ~Standing() override {
    if (SceneGrid* grid = GetSceneGrid()) grid->RemoveObject(this, true);
  }
};

class Fixture : public zonetest::ZoneFixture {
 protected:
  void SetUp() override {
    zonetest::ZoneFixture::SetUp();
    SetSceneGameSession(&game_);
    BLSeedRand15(1);
  }
  void TearDown() override {
    scene_->Clear();
    prototypes_.clear();
    SetSceneGameSession(nullptr);
    zonetest::ZoneFixture::TearDown();
  }

  // A prototype whose lights have these types (identifiers 1, 2, ... in order).
  Prototype* MakePrototype(const std::vector<int32_t>& types, const char* name = "Lamp post") {
    auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/test.zqp");
    prototype->mName = BLString(name).ToWide();
    for (int32_t type : types) {
      PrototypeLight light;
      light.lightType = type;
      prototype->AddLight(&light);
    }
    prototypes_.push_back(std::move(prototype));
    return prototypes_.back().get();
  }
  // The traffic light's prototype: a green, a yellow and a red lamp.
  Prototype* TrafficPrototype() { return MakePrototype({LT_TRAFFIC_GREEN, LT_TRAFFIC_YELLOW, LT_TRAFFIC_RED}); }

  // An object of the prototype, named, in the scene.
  EGenericObject* AddObject(Prototype* prototype, const char* name, uint32_t kind = AK_OBJECT,
                            const eng::Vec3& at = {0.0f, 0.0f, 0.0f}) {
    auto* object = new LightObject(prototype, kind);
    object->SetName(BLString(name).ToWide());
    object->mPosition = at;
    return static_cast<EGenericObject*>(scene_->AddActor(object, false));
  }
  // A stop line: a square zone of the name in the scene.
  VirtualObject* AddStopLine(const char* name, float x0, float y0, float size = 400.0f) {
    auto* zone = new VirtualObject();
    zone->SetName(BLString(name).ToWide());
    scene_->AddActor(zone, false);
    SetPoints(*zone->mPolygon, Square(x0, y0, size));
    zone->Refresh();
    return zone;
  }
  // The stop line's terrain class ("(none)" without a stop line).
  static BLString ClassOf(const VirtualObject* zone) {
    return zone != nullptr ? zone->GetTerrainClass().GetName() : BLString("(none)");
  }
  // The lamp mode the object's first traffic lamp shows.
  static int32_t LampMode(const EGenericObject& object) {
    for (const ELight* light : object.GetLights())
      if (light->GetDescription()->lightType == LT_TRAFFIC_GREEN) return light->GetTrafficState();
    return -1;
  }
  // Runs the scene's object ticks for that many seconds of game time.
  void Run(float seconds) {
    const int ticks = static_cast<int>(seconds / game_.tick + 0.5f);
    for (int i = 0; i < ticks; ++i) scene_->TickObjects();
  }

  Session game_;
  std::vector<std::unique_ptr<Prototype>> prototypes_;
};

}  // namespace traffictest
