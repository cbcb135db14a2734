/*
 * Registers the plain house with the scene's class table, keeps its record in the stream and picks
 * where a unit stands to fight its fire. The class table creates houses through two factories, one
 * for an empty house and one for a house from a prototype. Writing and reading both run the base
 * record first and then the house's own tail, so the two must change together. Approach points
 * come from the base unless the fire rule finds a target.
 */
#include "game/objects/house.h"

#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/scene/actor_classes.h"
#include "game/scene/record_versions.h"

namespace {

Actor* MakeEmptyHouse() { return new EHouse(); }
EGenericObject* MakeHouseFrom(Prototype* prototype) { return new EHouse(prototype, 0); }

}  // namespace

EHouse::EHouse(uint8_t createFlag) : EGenericObject(AK_HOUSE, createFlag) {}

EHouse::EHouse(Prototype* prototype, uint8_t createFlag) : EGenericObject(AK_HOUSE, prototype, createFlag) {}

void EHouse::RegisterClass() { RegisterActorClass(AK_HOUSE, &MakeEmptyHouse, &MakeHouseFrom); }

bool EHouse::WriteToStream(BLFile* file) {
  if (!EGenericObject::WriteToStream(file)) return false;
  return WriteStreamUInt32(file, RecordVersion::kHouse);
}

bool EHouse::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("House");
  if (!EGenericObject::ReadFromStream(file)) return false;
  return ReadObjectRecordTail(*this, file, "House");
}

eng::Vec4 EHouse::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const {
  // When the fire rule answers, `direction` is left as the caller passed it.
  if (actionType == kApproachFireFighting && HouseFireApproach(*this, other, out)) return out;
  return EGenericObject::GetApproachPoint(out, other, actionType, direction);
}

bool HouseFireApproach(const EGenericObject& house, const Actor* other, eng::Vec4& out) {
  if (other == nullptr) return false;
  const uint32_t kind = other->GetKind();
  if (kind != AK_OBJECT && kind != AK_VEHICLE && kind != AK_PERSON) return false;
  if (house.mFireObjects.empty()) return false;
  // The kind test above is what makes this unchecked cast valid.
  const auto& unit = static_cast<const EGenericObject&>(*other);
  const eng::Vec3 from = unit.mPosition;
  const EFireObject* burning = nullptr;
  const EFireObject* cold = nullptr;
  float burningDistance = 1.0e30f;
  float coldDistance = 1.0e30f;
  for (const Actor* actor : house.mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr || fire->mInHouse) continue;
    const float distance = (eng::Vec3{fire->mPosition.x, fire->mPosition.y, fire->mPosition.z} - from).Length();
    if (fire->mBurning) {
      if (distance < burningDistance) {
        burningDistance = distance;
        burning = fire;
      }
    } else if (distance < coldDistance) {
      coldDistance = distance;
      cold = fire;
    }
  }
  // Burning beats near: a burning fire at 1300 is chosen over a cold one at 200, but with the
  // burning one at 1500 the cold one is taken. A distance of exactly 1400 is out of reach.
  if (burning != nullptr && burningDistance < kHouseFireReach) {
    out = burning->mPosition;
    return true;
  }
  if (cold != nullptr && coldDistance < kHouseFireReach) {
    out = cold->mPosition;
    return true;
  }
  return false;
}
