// DoorAnimator: turns one revolving door part (of an enterable house or a vehicle) about its
// origin between shut and open. The angle eases in and out: a = open angle × (3 − 2u)·u², u the
// share of the duration gone (1 − that share while closing); the part's rotation is the owner's
// rotation × the door's local rotation × the Euler rotation (axis z·a, axis y·a, axis x·a).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class BLArchive;
class EGenericObject;
class EPrototypeDoor;
struct EChildPart;

namespace eng {
class Entity;
}

class DoorAnimator {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };

  DoorAnimator() = default;
  virtual ~DoorAnimator() = default;

  // The typed-archive form: open duration, close duration, elapsed time, state.
  virtual bool SerializeTo(BLArchive& archive) const;
  // Reads the same four values (a duration or time that is not finite, or a state outside
  // 0..3, refuses the record and changes nothing), then poses the door for them.
  virtual bool SerializeFrom(BLArchive& archive);

  // Binds the animator to its owner, door element and part (the part's entity is turned).
  void Bind(const EGenericObject* owner, const EPrototypeDoor* door, EChildPart* part);
  // Starts opening over `duration` seconds unless opening or open; the previous state.
  int32_t Open(float duration);
  // Starts closing unless closed or closing; the previous state.
  int32_t Close(float duration);
  // Has an entity and opens or closes.
  bool IsMoving() const;
  // One tick: time runs on by the session's tick length × game speed while opening or closing,
  // the pose follows, and the end of the move is reached at the full duration. Nothing without a
  // game session, while closed or without an entity; an open vehicle door follows its vehicle's
  // body while the vehicle's door flag is set.
  void Update();
  // The same step over `seconds` of game time (a vehicle's doors move once per frame by the
  // frame time × the game speed).
  void Advance(float seconds);
  // The pose for the current time and state, without advancing time.
  void ApplyPose();
  // The door's turn about its axis for the current time and state (identity when shut or without
  // a door element): what the owner's part placement adds to the door's own rotation, so that an
  // open door stays open when its owner moves.
  eng::Mat3 CurrentTurn() const;
  // The eased angle for the share `t` of a move (clamped to 0..1).
  static float EasedAngle(float openAngle, float t, bool opening);

  const EGenericObject* mOwner = nullptr;
  const EPrototypeDoor* mDoor = nullptr;
  EChildPart* mPart = nullptr;
  eng::Entity* mEntity = nullptr;
  float mOpenDuration = 1.0f;
  float mCloseDuration = 1.0f;
  float mElapsed = 0.0f;
  int32_t mState = kClosed;

 private:
  // The share of the move gone (1 for a duration of 0 or less).
  float Fraction() const;
  void Pose(float t);
};
