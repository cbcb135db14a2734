// Stand-ins for action classes whose own work has not landed yet: each carries its class's name
// (so missions, the type table and the current-action tests recognise it) and keeps the
// arguments it was pushed with in its action record (GetInfo), which is what the roles and
// tests read. A stand-in ends in its first step; the switch of animation plays the animation
// first. Each class's own work replaces its stand-in here.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/action_route.h"
// The path-following action left the stand-ins; its users still find it through this header.
#include "game/actions/find_path.h"
// The fly-to action left the stand-ins too.
#include "game/actions/fly_to.h"
// The move action and the traffic redirect actions left the stand-ins too.
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
// The return to base and the arrival left the stand-ins as well.
#include "game/actions/return_actions.h"
// The animation, visibility and disappearing actions left the stand-ins too.
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
// Extinguishing, cooling and the turntable ladder's cannon left the stand-ins too.
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
// Installing, turning and the light mast left the stand-ins too.
#include "game/actions/install_actions.h"
// The rescue dog's dig left the stand-ins too.
#include "game/actions/dog_actions.h"
// Unloading persons, boats and diving left the stand-ins too.
#include "game/actions/unloading_actions.h"
// --- Doors, repairs, inspection and terrain work ---
// The engineer's repair left the stand-ins too.
#include "game/actions/technical_actions.h"
// --- end of doors, repairs, inspection and terrain work ---
// The animals' and zombies' attacks left the stand-ins too.
#include "game/actions/animal_actions.h"
// --- police interaction ---
// The fist fights, the fight with a person and drawing the gun left the stand-ins too.
#include "game/actions/fight_actions.h"
// --- end of police interaction ---

class BLArchive;

class Actor;

// The common part of the stand-ins: the arguments in the slots of an action record, stored after
// the base record as a count and, per argument, its slot, its kind (1 object identifier, 2
// integer, 3 float, 4 text) and its value.
class EActionStandInArgs {
 public:
  const EActionInfo& GetArguments() const { return mArgs; }

 protected:
  void PutObject(int slot, EGenericObject* object);
  void PutInt(int slot, int32_t value);
  void PutFloat(int slot, float value);
  void PutText(int slot, const char* text);
  void ClearArguments();
  void WriteArguments(BLArchive& archive) const;
  // False (nothing changed) for a short record, a slot outside 1..8 or an unknown kind.
  bool ReadArguments(BLArchive& archive);

  struct Stored {
    uint8_t slot = 0;
    uint8_t kind = 0;
    int32_t number = 0;  // object identifier or integer
    float value = 0.0f;
  };
  std::vector<Stored> mStored;
  EActionInfo mArgs;
  BLString mText;  // the text of the text argument (one at most)
};

template <class Self>
class EActionStandIn : public EActionClass<Self>, public EActionStandInArgs {
 public:
  // The owner and the arguments as pushed.
  EActionInfo& GetInfo(EActionInfo& out) override {
    out = mArgs;
    out.owner = this->mOwner;
    return out;
  }
  EActionResult Update() override { return AR_FINISHED; }
  bool SerializeTo(BLArchive& archive) override {
    if (!EAction::SerializeTo(archive)) return false;
    WriteArguments(archive);
    return true;
  }
  bool SerializeFrom(BLArchive& archive) override { return EAction::SerializeFrom(archive) && ReadArguments(archive); }

 protected:
  bool Start(EGenericObject* owner) {
    ClearArguments();
    return this->SetOwner(owner) && owner != nullptr;
  }
};


// --- Gangster role: throwing and fist fights ---
// The stone and molotov throws left the stand-ins: game/actions/throw_actions.h.
// --- end of gangster role ---
