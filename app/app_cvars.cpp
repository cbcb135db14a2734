/*
 * Defines the console variables and links the engine to the subsystems through the hook table. A
 * changed detail level reaches the scene through OnDetailLevelChanged, and entity creation reaches
 * the subsystems through the classes RegisterEngineClasses enters. Both paths read GetAppHooks
 * when they run, so variables and classes can be set up before the hooks are needed.
 */
#include "app/app_cvars.h"

#include "app/app_hooks.h"
#include "engine/entity.h"

BLCVar zq_devmode("zq_devmode", false, BLCVF_READONLY);
BLCVar zq_detaillevel("zq_detaillevel", 2, BLCVF_SAVE, OnDetailLevelChanged);
BLCVar zq_scrollspeed("zq_scrollspeed", 1, BLCVF_SAVE);
BLCVar zq_tutorialenabled("zq_tutorialenabled", true, BLCVF_SAVE);
BLCVar zq_novistest("zq_novistest", false);
BLCVar zq_ver_major("zq_ver_major", 2, BLCVF_READONLY);
BLCVar zq_ver_minor("zq_ver_minor", 0, BLCVF_READONLY);
BLCVar zq_ver_type("zq_ver_type", "f", BLCVF_READONLY);
BLCVar zq_voiceactive("zq_voiceactive", false);
BLCVar zq_voicevolume("zq_voicevolume", -1.0f, BLCVF_SAVE);
BLCVar zq_voiceenabled("zq_voiceenabled", false);
BLCVar e_terrainthread("e_terrainthread", true, BLCVF_SAVE);
BLCVar e_extinguish_bars("e_extinguish_bars", true, BLCVF_SAVE);
BLCVar r_particlebounce("r_particlebounce", 0.3f, BLCVF_SAVE);
BLCVar r_fastparticles("r_fastparticles", true);

bool OnDetailLevelChanged(BLCVar*, int phase, const BLString&) {
  if (phase == kBLCVarChanged) {
    // Without a scene, or with the exists hook empty, AskHook gives false and nothing is applied.
    const AppHooks::Scene& scene = GetAppHooks().scene;
    if (AskHook(false, scene.exists)) CallHook(scene.applyDetailLevel);
  }
  return true;
}

namespace {

using EntityMaker = std::unique_ptr<eng::Entity> (*)();

// Registers a class whose entities the hook makes, or plain engine entities while it is empty.
// The hook is read at creation time, so wiring a subsystem in later changes what is made.
void RegisterEntityClass(const char* name, EntityMaker AppHooks::Entities::*maker) {
  // An earlier registration keeps its creator, so calling RegisterEngineClasses twice changes
  // nothing.
  if (eng::EntityClasses().IsRegistered(name)) return;
  eng::EntityClass entityClass;
  entityClass.name = name;
  // The captured member pointer names a slot in the table, not a function, so it stays usable
  // after ResetAppHooks refills the table.
  entityClass.create = [maker]() -> std::unique_ptr<eng::Entity> {
    if (EntityMaker make = GetAppHooks().entities.*maker) return make();
    return std::make_unique<eng::Entity>();
  };
  eng::EntityClasses().Register(std::move(entityClass));
}

}  // namespace

void RegisterEngineClasses() {
  RegisterEntityClass(kBaseGameEntityClass, &AppHooks::Entities::createGameEntity);
  RegisterEntityClass(kEmitterEntityClass, &AppHooks::Entities::createEmitter);
  RegisterEntityClass(kPhysicsEntityClass, &AppHooks::Entities::createPhysicsEntity);
}
