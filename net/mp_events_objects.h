// Multiplayer events of object replication, vehicle functions and door animations, all from the
// host to the clients (net/mp_event.h). Defaults: identifiers -1, vectors (0, 0, 0), rotations
// the identity quaternion (0, 0, 0, 1), strings empty, other numbers 0.
#pragma once

#include <vector>

#include "net/mp_event.h"

namespace Net {

// Largest actor kind bit an actor may carry.
inline constexpr int32_t kMPMaxActorKindBit = 1 << 21;

// --- Object replication ---

// The object state block of one send step: records of an int32 identifier and that object's
// delta, repeated until the block ends.
class MPObjectDataEvent final : public MPEventOf<1> {
 public:
  void Fields(MPFields& fields) override;
  std::vector<uint8_t> mBlock;
};

// An identifier and a prototype file name (registry string): creating an object, changing its
// prototype.
class MPObjectPrototypeEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  BLString mPrototype;

 protected:
  using MPEvent::MPEvent;
};

class MPCreateObjectEvent final : public MPEventAs<MPObjectPrototypeEvent, 2> {};
class MPChangePrototypeEvent final : public MPEventAs<MPObjectPrototypeEvent, 74> {};

class MPCreateActorEvent final : public MPEventOf<3> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mKind = 0;  // a single actor kind bit
  int32_t mActorId = -1;
  bool mHighRange = false;
};

class MPRemoveObjectEvent final : public MPEventAs<MPIdEvent, 4> {};

// An object placed with its rotation (physics switched on, off, frozen).
class MPObjectTransformEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  eng::Vec4 mRotation{0.0f, 0.0f, 0.0f, 1.0f};

 protected:
  using MPEvent::MPEvent;
};

class MPEnablePhysicsEvent final : public MPEventAs<MPObjectTransformEvent, 28> {};
class MPDisablePhysicsEvent final : public MPEventAs<MPObjectTransformEvent, 29> {};
class MPFreezePhysicsEvent final : public MPEventAs<MPObjectTransformEvent, 30> {};
class MPUnfreezePhysicsEvent final : public MPEventAs<MPIdEvent, 31> {};

class MPApplyForceEvent final : public MPEventOf<32> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  eng::Vec3 mForce{0.0f, 0.0f, 0.0f};
};

class MPApplyBodyForceEvent final : public MPEventOf<33> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  uint32_t mBody = 0;  // at most kMPMaxBodyIndex
  eng::Vec3 mForce{0.0f, 0.0f, 0.0f};
  eng::Vec3 mPoint{0.0f, 0.0f, 0.0f};
};

class MPExplodeVehicleEvent final : public MPEventAs<MPIdEvent, 55> {};

class MPAddFirehoseEvent final : public MPEventOf<56> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPersonId = -1;
  int32_t mObjectId = -1;
  int32_t mHoseId = -1;
};

class MPRemoveFirehoseEvent final : public MPEventAs<MPIdEvent, 57> {};

class MPAddBloodspotEvent final : public MPEventOf<81> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mPersonId = -1;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  float mSize = 0.0f;
  float mTime = 0.0f;
  bool mFullSize = false;
};

class MPChildEnabledEvent final : public MPEventOf<100> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  int32_t mChildId = -1;
  bool mEnabled = false;
};

// --- Vehicle functions and doors ---

class MPPlayDLKBasketAnimEvent final : public MPEventOf<36> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  BLString mAnimation;
};

// A vehicle and the vehicle it loads or unloads.
class MPVehiclePairEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  int32_t mOtherId = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPStartTFMBUploadEvent final : public MPEventAs<MPVehiclePairEvent, 37> {};
class MPStartTFMBUnloadEvent final : public MPEventAs<MPVehiclePairEvent, 38> {};
class MPAbortTFMBUploadEvent final : public MPEventAs<MPIdEvent, 39> {};
class MPAbortTFMBUnloadEvent final : public MPEventAs<MPIdEvent, 40> {};
class MPStartTRLUploadEvent final : public MPEventAs<MPVehiclePairEvent, 41> {};
class MPStartTRLUnloadEvent final : public MPEventAs<MPVehiclePairEvent, 42> {};
class MPAbortTRLUploadEvent final : public MPEventAs<MPIdEvent, 43> {};
class MPAbortTRLUnloadEvent final : public MPEventAs<MPIdEvent, 44> {};

class MPChangeModelAsfEvent final : public MPEventOf<45> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  bool mAlternative = false;
};

class MPStartHeliDustEffectEvent final : public MPEventAs<MPIdEvent, 46> {};

// A vehicle door by type, opened or closed, by a person or none (-1).
class MPDoorEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  int32_t mDoorType = 0;
  float mValue = 0.0f;
  int32_t mPersonId = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPPlayAnimOpenDoorEvent final : public MPEventAs<MPDoorEvent, 47> {};
class MPPlayAnimCloseDoorEvent final : public MPEventAs<MPDoorEvent, 48> {};

// The same by door name.
class MPDoorByNameEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  BLWString mDoorName;
  float mValue = 0.0f;
  int32_t mPersonId = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPPlayAnimOpenDoorByNameEvent final : public MPEventAs<MPDoorByNameEvent, 98> {};
class MPPlayAnimCloseDoorByNameEvent final : public MPEventAs<MPDoorByNameEvent, 99> {};

class MPAddRifleToGetawayCarEvent final : public MPEventAs<MPIdEvent, 49> {};

class MPPlayRwLightAnimationEvent final : public MPEventOf<50> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mVehicleId = -1;
  uint8_t mState = 0;  // 0 on, 1 off
};

}  // namespace Net
