// WaitingPoint: an invisible spot of the map where persons stop and wait (strollers, gazers,
// taxi and bus passengers, seats, landing stages). Map makers place them; the game also makes
// one at run time for each object that persons gather around (type 9).
//
// This is the least of the class: the fields in their order and what a game object sets on the
// point it makes for itself. The waiting points' own work completes it here (the waiting
// persons, the stored forms, the editor display).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/objects/actor.h"

class EGenericObject;

class WaitingPoint : public Actor {
 public:
  // The type of the point a game object makes for itself.
  static constexpr int32_t kObjectType = 9;

  WaitingPoint() : Actor(AK_WAITING_POINT) {}

  // Enters the class in the actor class table (kind AK_WAITING_POINT).
  static void RegisterClass();

  // The centre; the box becomes the cube around it of half side max(radius, catchment).
  void SetPosition(const eng::Vec4& position);
  void SetRadius(float radius);
  void SetCatchmentRadius(float radius);
  void SetType(int32_t type) { mType = type; }
  // Persons only choose active points.
  void SetActive(bool active) { mActive = active; }
  // The chance that a passing person accepts the point, accepted from 0 to 1 (others change
  // nothing).
  void SetProbability(float probability) {
    if (probability >= 0.0f && probability <= 1.0f) mProbability = probability;
  }
  void SetDurationVariance(float variance) { mDurationVariance = variance; }
  void SetAssociatedObject(EGenericObject* object) { mAssociatedObject = object; }

  eng::Vec4 mDirection{1.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = 100.0f;
  float mCatchmentRadius = 100.0f;
  bool mMarkerVisible = true;
  bool mActive = true;
  int32_t mType = 0;
  float mProbability = 1.0f;
  float mDuration = 5.0f;
  float mDurationVariance = 3.0f;
  EGenericObject* mAssociatedObject = nullptr;  // type 9: the object the point belongs to

 private:
  void UpdateBox();
};
