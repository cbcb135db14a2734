// What the freeplay event kinds share beyond their base class, kept in one place each: the
// running controller's time-zone factors and score settings, a person by identifier, lengths
// in metres, the range draw, the reservoir choice over a scene registry, the nearest path by
// name prefix, the numbers behind map-name prefixes, the removal of a body and the working copy
// of an object the map keeps hidden. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "baselib/rand15.h"
#include "engine/math.h"
#include "game/freeplay/freeplay_parameters.h"

class Actor;
class BLArchive;
class EFreeplayEvent;
class EGenericObject;
class EPath;
class EPerson;

namespace fpevents {

// The running controller's factor of the current time zone for a kind's frequency (a
// `FreeplayTimeZone::Factor`); 1 without a controller, outside the zones or for no factor.
float TimeZoneFactor(int32_t factor);
// The running controller's score setting of the key; `fallback` without a controller.
int32_t ScoreSetting(fpparams::ScoreKey key, int32_t fallback = 0);
// The kinds' records. Floats read in order into the fields, taken only when every one was read
// and is finite (else the read fails and the fields keep their values).
bool ReadFiniteFloats(BLArchive& archive, std::initializer_list<float*> fields);
// An identifier list: a count, then each identifier. A count below 0 or above kMaxRecordIds
// fails the read and leaves the list as it was.
inline constexpr uint32_t kMaxRecordIds = 1u << 16;
void WriteIdList(BLArchive& archive, const std::vector<int32_t>& ids);
bool ReadIdList(BLArchive& archive, std::vector<int32_t>& ids);
// The scene's person of the identifier; none without a scene, for a negative identifier or
// when the actor is no person.
EPerson* FindPersonById(int32_t id);

// Lengths in the parameter files are metres; the world is 50 units to the metre.
inline constexpr float kUnitsPerMeter = 50.0f;
constexpr float MetersToUnits(float meters) { return meters * kUnitsPerMeter; }

// The one range draw of the kinds: min + rand15 % span, the span being max − min (+ 1 when
// `inclusive`). A span of 0 or less gives the minimum, so no draw divides by zero.
int32_t DrawInRange(int32_t min, int32_t max, bool inclusive);
// The loaders' check of a range: a maximum below its minimum is logged once per load
// ("?KIND: MAXKEY below MINKEY"); whether the range was in order.
bool CheckRange(const BLWString& kind, const char* minKey, const char* maxKey, float min, float max);

// A single-pass reservoir choice over a scene registry in identifier order: the k-th actor the
// test accepts replaces the choice when rand15 % k is 0. Null when none is accepted.
template <typename Test>
Actor* ChooseInRegistry(const BLMapTree<int32_t, Actor*>& registry, Test&& accept) {
  Actor* chosen = nullptr;
  int32_t accepted = 0;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr || !accept(*actor)) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = actor;
  }
  return chosen;
}

// The path nearest to the position whose name begins with the prefix (case ignored); null, with
// the route's "no nearest path" line, when none.
EPath* FindNearestPathByPrefix(const char* prefix, const eng::Vec3& position);

// The number behind a map-name prefix: the rest of the name after `prefixLength` characters read
// as decimal digits ("08" gives 8, never octal). False for an empty rest, any other character or
// a number beyond int32.
bool ReadNameNumber(const BLWString& name, int32_t prefixLength, int32_t& number);
// Whether the number names one of `slots` slots counted from `first`; otherwise logs
// "?KIND: NAME names no slot" and answers false, so the number is never used as an index.
bool IsSlotNumber(const BLWString& kind, const BLWString& name, int32_t number, int32_t first, int32_t slots);

// Takes a body off the map: an EActionDeleteOwner replaces what the object does (the action
// list removes it again when its Init fails, and writes its action record for a recorded or
// networked object). False when nothing was queued.
bool RemoveBody(EGenericObject& body);

// How a tick of the tracked-person check ended.
enum class TrackedPersonState {
  kInactive,  // the event is not running: nothing looked at
  kSolved,    // the person left the scene: the event finished solved
  kWaiting,   // present and alive, or dead with the countdown running or the body not free
  kLost,      // dead, countdown over, body lying free: the event finished lost, body removal queued
};
// The per-tick end test of an event that follows one person (a patient, a culprit, a struck
// passer-by). Gone from the scene: solved (half the points while the countdown runs). Dead:
// the first tick starts the countdown at 0.9 × the controller's "wait" minimum; once the
// controller has lowered it to exactly 0.0, a body seated in a vehicle, contained, hidden or
// under treatment keeps the event waiting, a free body finishes it lost and is taken off the
// map (RemoveBody: a head action that may not be replaced keeps the body, the event still ends).
TrackedPersonState CheckTrackedPerson(EFreeplayEvent& event, int32_t personId);
// The countdown a dead tracked person starts: 0.9 × the "wait" minimum (300 s by default).
float DeadBodyCountdown();

// The per-tick end test of an event that set objects alight: nothing while inactive or while a
// fire object carrying the event's number burns; then finished (announced), solved when the
// tagged objects did not all burn down. Whether the event finished in this call.
bool CheckEventFires(EFreeplayEvent& event);

// ---------------------------------------------------------------------------------------------
// Copies of placed templates

// The visible working copy of an object the map designer placed (often hidden) as a template:
// a vehicle gives "_" + name + "accident" (with a hidden, injured copy of the person it encloses
// seated inside, named "_" + that name + "enclosedperson"), a person "_" + name + "copy" in the
// source's enterable house (injured when the source is), a plain object "_" + name + "debris".
// The copy takes the source's placement mode, position, height offset, rotation, placed position
// and flags without Hidden, and is shown; the source keeps its hidden state. Null for null, for
// another kind of object or without a scene.
EGenericObject* DuplicatePlacedObject(EGenericObject* source);

// ---------------------------------------------------------------------------------------------
// Persons made at a placeholder's place

// Puts a person the kind just made from a placeholder's prototype (a dog, a terrorist) at the
// place and rotation, placed as the placeholder is: its placement mode and height offset. A
// person placed by its height offset alone (mode none, as the map places persons) takes the
// place's height as its offset; a new person's offset of 0 would sink it to height 0, below the
// ground and out of the 3D reach of everybody around it.
void PlaceLikePlaceholder(EGenericObject& person, const EGenericObject& placeholder, const eng::Vec3& at,
                          const eng::Mat3& rotation);

}  // namespace fpevents
