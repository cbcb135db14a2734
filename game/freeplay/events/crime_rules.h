// The rules the street-crime kinds share (and the other kinds that turn a passer-by into an
// offender): which civilian is free to become one, the escape path he flees along, the event
// number an offender carries as his tag, and what happens to an offender who dies. Main thread
// only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class EFreeplayEvent;
class EGenericObject;
class EPath;
class EPerson;

namespace fpcrime {

// The escape path prefixes: the running amok flees along "amokpath" paths in the multiplayer
// freeplay modes, every other offender along "escapepath" paths.
inline constexpr const char* kEscapePathPrefix = "escapepath";
inline constexpr const char* kAmokPathPrefix = "amokpath";
const char* EscapePathPrefix(bool multiplayer);

// Whether another person of the scene carries the person.
bool IsCarried(const EPerson& person);
// Whether an EActionDeleteOwner waits in the object's action list (it is about to leave).
bool IsMarkedForRemoval(const EGenericObject& object);
// The free person: not injured (state 0), civilian role, standing in the event's placement area
// (without the event-area check), in no vehicle, not carried and not linked; any prototype.
bool IsFreePerson(const EFreeplayEvent& event, const EPerson& person);
// The free civilian: not injured (state 0), civilian role, a civilian prototype, standing in the
// event's placement area (without the event-area check), in no vehicle, not carried and not
// linked.
bool IsFreeCivilian(const EFreeplayEvent& event, const EPerson& person);

// The path whose name begins with the prefix (case ignored) nearest to the position, the first
// of equal distances; null when the map has none.
EPath* FindEscapePath(const char* prefix, const eng::Vec3& position);

// An event without a number takes the controller's next one without becoming active (a hidden
// start: its observer announces it later). The number, -1 without a running controller.
int32_t TakeNumberWithoutActivation(EFreeplayEvent& event);
// The object carries the event's number as its event tag.
void TagWithEvent(const EFreeplayEvent& event, EGenericObject& object);

// How a tick of the dead-offender check ended.
enum class OffenderState {
  kAlive,     // not dead: nothing done
  kCounting,  // dead: the countdown runs (started now or earlier)
  kWaiting,   // dead, countdown over, but the body sits in a vehicle, is carried, hidden or linked
  kRemoved,   // dead, countdown over, body free: the event finished lost, the offender released
};
// The removal of a dead offender (injury state 3): the first tick starts the event's countdown at
// 0.9 × the controller's "wait" minimum; once it reads exactly 0.0 and the body lies free, the
// event finishes lost (announced), `offenderId` becomes -1 and the body gets an
// EActionDeleteOwner replacing what it does (a head action that may not be interrupted keeps the
// body; the event still ends).
OffenderState CheckDeadOffender(EFreeplayEvent& event, EPerson& offender, int32_t& offenderId);

}  // namespace fpcrime
