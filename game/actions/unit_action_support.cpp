/*
 * Queues actions by class name, turns units on the spot and plays their animations and sounds. An
 * action queued here ends up in its owner's list, and the animation helpers share the owner's
 * mAnimationName, which PlayAnimation writes and IsPlaying compares.
 */
#include "game/actions/unit_action_support.h"

#include <cmath>
#include <memory>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "game/actions/action_registry.h"
#include "game/objects/generic_object.h"
#include "game/scene/scene_seams.h"

namespace unit_actions {

EAction* PushActionByName(EGenericObject& owner, const char* className, EActionPushMode mode,
                          const EActionInfo& args) {
  // Comes first, since the lookup by name finds only classes that are already registered.
  EnsureActionClassesRegistered();
  EActionTypeRegistry& types = EActionTypeRegistry::Get();
  EActionCreator* creator = className != nullptr ? types.GetCreator(types.FindByName(className)) : nullptr;
  // A class whose work has not landed has no creator yet: the push yields nothing.
  if (creator == nullptr) return nullptr;
  std::unique_ptr<EAction> action(creator->CreateAction());
  if (action == nullptr) return nullptr;
  struct Start {
    EGenericObject* owner;
    const EActionInfo* args;
  } start{&owner, &args};
  // The initializer points at start and args, which live only as long as this call; it must not be
  // kept for later use.
  EActionList::Initializer init;
  init.context = &start;
  init.call = [](void* context, EAction& queued) {
    const auto* s = static_cast<const Start*>(context);
    return queued.InitWithArgs(s->owner, *s->args);
  };
  return EActionList::Push(owner, mode, EAction::kRefusedWhileRagdoll, std::move(action), init);
}

bool TurnTowards(EGenericObject& owner, const eng::Vec3& point) {
  const eng::Vec3 d = point - owner.mPosition;
  // The search gets the owner with its new heading already set, so the old rotation is kept here
  // for the case that no place is found.
  const eng::Mat3 kept = owner.mRotation;
  owner.SetRotation(eng::RotationZ(std::atan2(d.y, d.x)));
  eng::Vec3 free = owner.mPosition;
  if (GetSceneRouteFinder().FindFreePosition(&owner, free, kTurnFreeRadius, kTurnFreeClearance, 0)) {
    owner.SetPositionVector(free);
    return true;
  }
  owner.SetRotation(kept);
  return false;
}

void PlayAnimation(EGenericObject& owner, const char* name) {
  // The name is stored first because SetAnimation is given the stored string.
  owner.mAnimationName = BLString(name);
  owner.SetAnimation(owner.mAnimationName, true, false, false);
}

const char* CurrentAnimation(const EGenericObject& owner) {
  const char* name = owner.mAnimationName.GetText();
  return name != nullptr ? name : "";
}

bool IsPlaying(const EGenericObject& owner, const char* name) {
  return BLAnsiCompareNoCase(CurrentAnimation(owner), name) == 0;
}

int PlaySoundAt(const char16_t* url, const eng::Vec3& at) {
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlaySample3D(url, at.x, at.y, at.z, false) : 0;
}

}  // namespace unit_actions
