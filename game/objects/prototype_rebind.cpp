/*
 * Replaces stale prototype pointers by asking the lookup for what it now holds under the old
 * prototype's file name, so the old prototype must still be readable while these functions run.
 */
#include "game/objects/prototype_rebind.h"

#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"

Prototype* LookUpPrototypeAgain(PrototypeLookup& lookup, const Prototype* prototype) {
  return prototype != nullptr ? lookup.GetPrototype(prototype->mFileName) : nullptr;
}

void RebindObjectPrototype(EGenericObject& object, PrototypeLookup& lookup) {
  const Prototype* old = object.mPrototype;
  if (old == nullptr) return;
  const auto* playing = static_cast<const AnimationSetting*>(object.mCurrentAnimation);
  Prototype* now = LookUpPrototypeAgain(lookup, old);
  if (now == nullptr) object.mMissingPrototypeName = old->mFileName;
  // The playing entry was found in the old prototype, so its name has to be read while that data
  // still exists.
  object.mCurrentAnimation =
      now != nullptr && playing != nullptr ? now->GetAnimationSetting(playing->mName.GetText()) : nullptr;
  object.mPrototype = now;
  NoteLightBindingChanged();
}

void RebindPartPrototype(const std::unique_ptr<EObject>& part, PrototypeLookup& lookup) {
  if (part != nullptr) RebindObjectPrototype(*part, lookup);
}
