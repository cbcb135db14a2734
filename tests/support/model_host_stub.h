// A prototypes' model host for tests that make their own entities: it caches no particle
// effect, runs outside the editor and leaves the entities' surfaces as they are. Tests derive
// their host from it and make and take back the entities they need.
#pragma once

#include "game/objects/prototype_models.h"

namespace testsupport {

class ModelHostStub : public PrototypeModelHost {
 public:
  void CacheParticleEffect(const char* name) override { (void)name; }
  bool EditorExists() override { return false; }
  void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) override {
    (void)entity;
    (void)prototype;
    (void)force;
  }
};

}  // namespace testsupport
