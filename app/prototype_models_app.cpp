#include "app/prototype_models_app.h"

#include "app/app_hooks.h"
#include "app/utility_engine.h"
#include "engine/entity.h"
#include "particles/game_entities.h"
#include "particles/particle_manager.h"

eng::Entity* AppPrototypeModels::CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) {
  // Kind 0 without a model is a physics entity (the bodies of a house's part); with a model it is
  // the game objects' class 0, a game entity showing it.
  if (kind == static_cast<int>(ObjectEntityKind::Physics) && (modelFile == nullptr || modelFile[0] == '\0'))
    return ::CreateObjectEntity(kind, position);
  return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
}

void AppPrototypeModels::RemoveEntity(eng::Entity* entity) {
  if (entity != nullptr) entity->Remove();
}

void AppPrototypeModels::CacheParticleEffect(const char* name) {
  if (ParticleManager* particles = ParticleManager::Get()) particles->LoadParticleEffect(name);
}

bool AppPrototypeModels::EditorExists() { return AskHook(false, GetAppHooks().editor.exists); }

void AppPrototypeModels::ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) {
  ::ApplyPrototypeToEntity(entity, &prototype, force);
}

eng::Entity* AppPrototypeModels::CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                                    const char* parameters, const Prototype* prototype) {
  // A game object's model (class 0) is shown by a game entity: the physics entity class carries
  // bodies but shows no model.
  if (entityClass == 0)
    return ::CreateObjectEntity(static_cast<int>(ObjectEntityKind::GameEntity), position, modelFile, parameters, prototype);
  if (entityClass != static_cast<int>(ObjectEntityKind::Emitter))
    return ::CreateObjectEntity(entityClass, position, modelFile, parameters, prototype);
  auto* emitter = dynamic_cast<Emitter_cl*>(::CreateObjectEntity(entityClass, position));
  const std::string file = EmitterFileOf(parameters);
  if (emitter == nullptr || file.empty()) return emitter;
  emitter->SetVariable("EmitterFile", file.c_str());
  emitter->InitFunction();
  return emitter;
}

std::string AppPrototypeModels::EmitterFileOf(const char* parameters) {
  const std::string text = parameters != nullptr ? parameters : "";
  const size_t open = text.find("EmitterFile=\"");
  if (open == std::string::npos) return {};
  const size_t start = open + 13;
  const size_t close = text.find('"', start);
  return close == std::string::npos ? std::string() : text.substr(start, close - start);
}
