// Three one-tick actions that change an object's placement exactly when its queue reaches them:
// the point at which a hidden object reappears, a person's placement mode, and a pose put on an
// object as a movement step or a jump. Each finishes in its first step.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

// The owner's appear position (where Show brings a hidden object back) becomes the point.
class EActionSetInitialPosition : public EActionClass<EActionSetInitialPosition> {
 public:
  static constexpr const char* kClassName = "EActionSetInitialPosition";

  // Keeps the four floats of the point; true.
  bool Init(EGenericObject* owner, const eng::Vec4& position);
  EActionResult Update() override;
  // Stored as a 3-vector: a loaded point has w = 1.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec4& GetPosition() const { return mPosition; }

 private:
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
};

// A person's placement mode (EGenericObject::PlacementModeValue) is switched and applied at
// once; any other owner is left as it is.
class EActionSetPlacement : public EActionClass<EActionSetPlacement> {
 public:
  static constexpr const char* kClassName = "EActionSetPlacement";

  bool Init(EGenericObject* owner, uint32_t mode);
  EActionResult Update() override;
  // Slot 1: the placement mode.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  uint32_t GetMode() const { return mMode; }

 private:
  uint32_t mMode = 6;
};

// Puts the owner at a position and rotation: as a movement step (the previous pose stays for
// the visual interpolation) or, without interpolation, at once.
class SetPositionAndRotationAndInterpolate : public EActionClass<SetPositionAndRotationAndInterpolate> {
 public:
  static constexpr const char* kClassName = "SetPositionAndRotationAndInterpolate";

  bool Init(EGenericObject* owner, const eng::Vec4& position, const eng::Mat3& rotation, bool interpolate);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 private:
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mRotation;
  bool mInterpolate = true;
};
