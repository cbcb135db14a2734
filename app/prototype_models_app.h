// The program's host of the prototypes' and game objects' entities: model entities made by the
// application's entity factory, particle emitters started from the emitter file that the
// parameter text names ("EmitterFile=\"...\""), the particle manager's effect cache, the editor's
// presence from the application's hooks and the prototype's surface settings applied to an
// entity. The wiring installs one at start-up; windowed tests install their own instance.
#pragma once

#include <string>

#include "game/objects/prototype_models.h"

class AppPrototypeModels final : public PrototypeModelHost {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override;
  void RemoveEntity(eng::Entity* entity) override;
  void CacheParticleEffect(const char* name) override;
  bool EditorExists() override;
  void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) override;
  // A game object's model entity (class 0, made as a game entity, which shows models), or its
  // particle emitter started from the emitter file (class 1).
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override;

  // The quoted name of "EmitterFile=\"...\"" (empty without one).
  static std::string EmitterFileOf(const char* parameters);
};
