// What the unit actions share: queuing an action of another subsystem by its class name, turning
// a unit in place towards a point without leaving it in a collision, playing a named animation so
// that the unit's current animation name follows, and playing a sound once at a point.
//
// Main thread only.
#pragma once

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"

class EGenericObject;

namespace unit_actions {

// A unit that turns in place asks for a free position within this radius and clearance.
inline constexpr float kTurnFreeRadius = 10.0f;
inline constexpr float kTurnFreeClearance = 0.5f;

// Pushes a new action of the class, made through the action type registry and started with
// EAction::InitWithArgs; the push pattern of EActionList::Push applies (refused while the owner
// lies as a ragdoll). Null when no class has the name yet, the class refuses the start or the
// push is refused.
EAction* PushActionByName(EGenericObject& owner, const char* className, EActionPushMode mode,
                          const EActionInfo& args);

// Turns the owner about z to face the point (the heading of the x-y difference) and asks the
// route finder for a free position around the owner; when there is one the owner moves there,
// otherwise its previous rotation comes back. True when the turn stayed.
bool TurnTowards(EGenericObject& owner, const eng::Vec3& point);

// Plays the owner's animation of that name (blended, not at once, looping) and makes it the
// current animation name.
void PlayAnimation(EGenericObject& owner, const char* name);
// The name of the animation the owner plays now ("" for none).
const char* CurrentAnimation(const EGenericObject& owner);
// Whether the owner plays the animation of that name now (ignoring case).
bool IsPlaying(const EGenericObject& owner, const char* name);

// Plays the sound once at the point; its handle (0 without a sound system).
int PlaySoundAt(const char16_t* url, const eng::Vec3& at);

}  // namespace unit_actions
