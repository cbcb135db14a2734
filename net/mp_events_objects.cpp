// Fields of the object replication, vehicle function and door events.
#include "net/mp_events_objects.h"

namespace Net {

void MPObjectDataEvent::Fields(MPFields& f) { f.Block(mBlock, kMPBlockBytes); }

// Shared by MPCreateObjectEvent (2) and MPChangePrototypeEvent (74), so a change of layout affects
// both.
void MPObjectPrototypeEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.Registry(mPrototype, kMPTextChars);
}

void MPCreateActorEvent::Fields(MPFields& f) {
  // The lower bound matters for the bit test below: 0 would pass it as well. With bits, 4 & 3 is 0
  // and is accepted, while 6 & 5 is 4 and is refused as a combination.
  f.Int32(mKind, 1, kMPMaxActorKindBit);
  // One kind bit, no combination of kinds.
  if (f.IsReading() && f.Ok() && (mKind & (mKind - 1)) != 0) f.Refuse();
  f.Int32(mActorId);
  f.Bool(mHighRange);
}

// Layout of events 28, 29 and 30. Unfreezing (31) carries no transform, being an MPIdEvent.
void MPObjectTransformEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.Vec3(mPosition);
  f.Quaternion(mRotation);
}

void MPApplyForceEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.Vec3(mForce);
}

void MPApplyBodyForceEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  // The body index is bounded here, unlike the identifiers, which may hold any int32.
  f.UInt32(mBody, kMPMaxBodyIndex);
  f.Vec3(mForce);
  f.Vec3(mPoint);
}

void MPAddFirehoseEvent::Fields(MPFields& f) {
  f.Int32(mPersonId);
  f.Int32(mObjectId);
  f.Int32(mHoseId);
}

void MPAddBloodspotEvent::Fields(MPFields& f) {
  f.Int32(mPersonId);
  f.Vec3(mPosition);
  f.Float(mSize);
  f.Float(mTime);
  f.Bool(mFullSize);
}

void MPChildEnabledEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.Int32(mChildId);
  f.Bool(mEnabled);
}

void MPPlayDLKBasketAnimEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.Registry(mAnimation, kMPTextChars);
}

// Used by the four start events; the matching abort events are MPIdEvent types and carry no second
// vehicle.
void MPVehiclePairEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.Int32(mOtherId);
}

void MPChangeModelAsfEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.Bool(mAlternative);
}

void MPDoorEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.Int32(mDoorType);
  f.Float(mValue);
  f.Int32(mPersonId);
}

// Differs from MPDoorEvent in the door key alone: a wide string in place of the int32 type.
void MPDoorByNameEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.WString(mDoorName, kMPTextChars);
  f.Float(mValue);
  f.Int32(mPersonId);
}

void MPPlayRwLightAnimationEvent::Fields(MPFields& f) {
  f.Int32(mVehicleId);
  f.UInt8(mState);
}

}  // namespace Net
