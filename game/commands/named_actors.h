// Finding the actors of one of the scene's registries by the name a script gives: the narrow text
// widened, case ignored, in identifier order. A null or empty name, or no scene, matches nothing.
// Used by the script functions (game_script*.cpp) and the handle's zone tests
// (generic_object_zones.cpp).
#pragma once

#include "baselib/blstring.h"
#include "game/scene/actor_registry.h"

class Actor;
class EScene;

class NamedActors {
 public:
  // The registry is the scene's member, e.g. &EScene::mTriggers.
  NamedActors(ActorRegistry EScene::*registry, const char* name);
  // Calls visit(actor) for every actor of the name until it answers true; true when it did.
  template <class Visit>
  bool Any(Visit visit) const {
    if (mRegistry == nullptr) return false;
    for (auto* node = mRegistry->First(); node != nullptr; node = mRegistry->Next(node))
      if (Matches(node->mValue) && visit(*node->mValue)) return true;
    return false;
  }
  // Calls visit(actor) for every actor of the name; answers how many there were.
  template <class Visit>
  int Each(Visit visit) const {
    int count = 0;
    Any([&](Actor& actor) {
      ++count;
      visit(actor);
      return false;
    });
    return count;
  }
  // The actor of the name with the lowest identifier, else null.
  Actor* First() const;

 private:
  bool Matches(const Actor* actor) const;

  // Null for no scene or an empty name.
  const ActorRegistry* mRegistry = nullptr;
  BLWString mName;
};
