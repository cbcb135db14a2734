// EVehicleFunctionTransEvac: the module of the evacuation transport (type 400), a large transport
// that carries up to kVehicleSlots vehicles and kPersonSlots persons of the player's own units.
// Units ordered in the HUD's transport order window are made directly inside it, hidden, and an
// unloading action later lets them out. The module keeps the cargo slots (by identifier: a unit
// may leave the scene meanwhile), the model's spinning turbine, the arrival sound and the cargo's
// fate when the transport becomes a wreck.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class EObject;
class Prototype;

class EVehicleFunctionTransEvac : public EVehicleFunction {
 public:
  static constexpr int kVehicleSlots = 8;
  static constexpr int kPersonSlots = 12;
  static constexpr const char* kTurbineChild = "turbine";
  static constexpr const char* kDummyDoorChild = "dummydoor";
  static constexpr const char16_t* kArrivalSound = u"mod:Audio/FX/vehicles/TransEvac03.wav";
  // The arrival sound: 0 plays it at the next update, -1 wants none.
  static constexpr int32_t kArrivalPending = 0;
  static constexpr int32_t kNoArrivalSound = -1;

  EVehicleFunctionTransEvac(EVehicle* owner, int32_t type);
  // Release: the turbine goes, the units stay.
  ~EVehicleFunctionTransEvac() override;

  // The 8 vehicle identifiers, then the 12 person identifiers (-1 empty); a stored identifier that
  // names no unit of the scene leaves its slot empty.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The turbine and the dummy door from the prototype's children, then the ordered units when the
  // order window holds any.
  bool OnInstall() override;
  // The turbine follows the vehicle; the arrival sound plays once per loading.
  bool Update() override;
  // The cargo is deleted and counted as lost.
  void OnWrecked() override;
  // The slots are emptied (the units stay where they are) and the turbine is deleted.
  void Release() override;
  // The dummy door prototype and the turbine part object (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;

  // The first free slot takes the unit, which is hidden; false for null, a full list or a unit
  // already carried.
  bool AddVehicle(EVehicle* vehicle);
  bool AddPerson(EPerson* person);
  // The unit of a slot, null for an empty slot, a unit no longer in the scene or a slot past the end.
  EVehicle* GetVehicle(int index) const;
  EPerson* GetPerson(int index) const;
  int CountVehicles() const;
  int CountPersons() const;
  // Frees the slot that holds the unit; false when it is not carried.
  bool RemoveVehicle(EVehicle* vehicle);
  bool RemovePerson(EPerson* person);
  // Makes the units of the order window inside the transport and queues the unloading.
  void LoadOrderedUnits();

  EObject* GetTurbine() const { return mTurbine.get(); }
  Prototype* GetDummyDoor() const { return mDummyDoor; }

  // ---- fields, in order ----
  std::array<int32_t, kVehicleSlots> mVehicles;
  std::array<int32_t, kPersonSlots> mPersons;
  std::unique_ptr<EObject> mTurbine;
  eng::Vec4 mTurbinePosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mTurbineRotation;
  Prototype* mDummyDoor = nullptr;  // not owned
  int32_t mArrivalSound = kNoArrivalSound;

 private:
  // The turbine at the vehicle, turned with it.
  void PlaceTurbine();
  // A new person of the order's prototype (or its alternative) in the scene, or null.
  EPerson* MakeOrderedPerson(const BLWString& prototype, const BLWString& alternative, bool known);
  // The handler's rescue dog: linked, its companion, hidden, in no slot.
  void MakeRescueDog(EPerson& handler);
  // Queues the unloading of the cargo on the transport.
  void PushUnloadAction();
};
