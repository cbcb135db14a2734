// Vehicle: the handle over a vehicle (actor kind 8) through which commands and scripts read and
// change a vehicle: energy, wreck and defect state, the enclosed person, seats and transport
// places, the vehicle type and its service, doors, and the function modules of particular vehicle
// types (turntable ladder, crane, cannons, getaway car, decontamination, evacuation transport,
// boats and their landing stages, hose connectors).
//
// It is a GenericObject with one more pointer, typed as a vehicle; only the destructor and
// IsValid are its own among the virtual operations. Every operation first asks IsValid; on an
// invalid handle it changes nothing and answers the value after "//" (false and 0 unless given,
// "-" for none). Operations of one module answer the same for vehicles of other types.
//
// The logic is in vehicle_handle.cpp (construction, state, enclosed person, seats, type, doors)
// and vehicle_handle_modules.cpp (the modules and landing stages). Main thread only.
#pragma once

#include <cstdint>

#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"

class EVehicle;
class WaterJetRenderer;
class Person;

class Vehicle : public GenericObject {
 public:
  // Empty: identifier 0, no pointers, never valid.
  Vehicle() = default;
  // The vehicle (identifier 0 for null); no kind test.
  explicit Vehicle(EVehicle* vehicle);
  Vehicle(const Vehicle& other);
  // The other's identifier and pointers; the vehicle only when the other is valid and its object
  // is a vehicle.
  explicit Vehicle(const GenericObject& other);
  // Converted as a GenericObject is from a GameObject; the vehicle when that object is one.
  explicit Vehicle(const GameObject& other);
  Vehicle& operator=(const Vehicle& other);
  // Replaces only the vehicle pointer: the object when it is a vehicle, else null.
  void SetVehicleObject(EGenericObject* object);

  ~Vehicle() override = default;
  // The generic validity and a vehicle pointer that is the same actor, of kind 8.
  bool IsValid() const override;

  // The vehicle while the handle is valid, else null.
  EVehicle* GetVehicle() const;

  // --- Energy, wreck and state ---
  float GetEnergy() const;
  void SetEnergy(float value);
  float GetMaxEnergy() const;
  void SetMaxEnergy(float value);
  void Damage(float amount);
  bool IsWreck() const;
  // The vehicle is defect (smoking and burning out).
  bool IsDestroyed() const;
  void SetDestroyed(bool on);
  // Turns the vehicle into a wreck once; nothing for a wreck.
  void MakeWreck();
  bool IsCivil() const;  // true
  bool IsParked() const;
  void SetLightsDisabled(bool on);
  // Not below 0.01.
  void SetSmoke(float value);
  // Kept in the handle's buffer until its next such call. Null.
  const char* GetStandardPathName() const;
  // Empty for null.
  void SetSirenSound(const char* name);
  FireObjectHandle GetFireObject() const;  // empty handle

  // --- Enclosed person ---
  bool HasEnclosedPerson() const;
  // True on a valid handle, whether or not a person was enclosed.
  bool ReleaseEnclosedPerson();
  // Injures and hides every person of the name (case ignored) and stores the name once; false
  // when the vehicle encloses a person already or nobody bears the name.
  bool EnclosePerson(const char* name);

  // --- Seats and transport places ---
  void SetPassengerCapacity(int32_t count, bool keep);
  void SetTransportCapacity(int32_t count, bool keep);
  int32_t GetPassengerCount() const;
  int32_t GetFreePassengerSeats() const;
  int32_t GetTransportedCount() const;
  int32_t GetFreeTransportPlaces() const;
  // The person handle must be valid too.
  bool AddPassenger(const Person* person);
  bool RemovePassenger(const Person* person);
  bool AddTransported(const Person* person);
  bool RemoveTransported(const Person* person);
  // One handle per occupied seat, in seat order (empty for a person gone).
  PersonList GetPassengers() const;
  PersonList GetTransported() const;
  bool HasEngineerPassenger() const;

  // --- Vehicle type and services ---
  int32_t GetVehicleType() const;
  void SetVehicleType(int32_t type);
  void SetFunctionEnabled(bool on);
  bool IsFireBrigadeVehicle() const;  // 5 to 13, 200
  bool IsPoliceVehicle() const;       // 14 to 19, 300
  bool IsMedicalVehicle() const;      // 20 to 24, 400
  bool IsTechnicalVehicle() const;    // 1 to 4, 100 to 102
  // Crane, turntable ladder, fire boat (12) and loader (100): their installed flag; 200: a
  // connector in use; else false.
  bool IsInstalled() const;
  // 1 while the vehicle carries coupled objects along (the towing update plays the train's
  // sounds then), else 0.
  int32_t GetTrainMode() const;
  // The valid object moves with the vehicle at its present offset from the vehicle's position.
  bool AttachCargo(const GenericObject* object);
  bool DetachCargo(const GenericObject* object);

  // --- Doors (the object's person, when it is one, passes the door) ---
  void OpenDoor(int32_t doorType, float seconds, const GenericObject* object);
  void CloseDoor(int32_t doorType, float seconds, const GenericObject* object);
  // Nothing for a null name.
  void OpenDoorByName(const char* name, float seconds, const GenericObject* object);
  void CloseDoorByName(const char* name, float seconds, const GenericObject* object);

  // --- Turntable ladder (type 6) ---
  bool IsBasketRaised() const;
  bool IsBasketBusy() const;
  bool IsBasketEmpty() const;
  bool IsBasketCannonActive() const;
  int32_t GetBasketTargetId() const;  // -1

  // --- Crane (type 1; every other type answers false) ---
  bool IsCraneAtRest() const;
  // A stand position from which the crane reaches the valid object.
  bool GetCraneLiftPosition(const GenericObject* object, eng::Vec3& point) const;
  bool GetCraneLiftPosition(const GenericObject* object, float& x, float& y, float& z) const;
  bool CanDropWithCrane(const eng::Vec3& point) const;
  bool CanDropWithCrane(float x, float y, float z) const;
  // False in every case.
  bool CanLiftInPlace(const GenericObject* object) const;

  // --- Boats, hose connectors, cannons and other modules ---
  bool IsBoatLoaded() const;     // type 13
  bool IsVehicleLoaded() const;  // type 101
  bool HasFreeHoseConnector() const;          // type 200
  int32_t GetUsedHoseConnectorCount() const;  // type 200
  // Types 6, 8, 10, 11: a fire position of the target strictly inside the cannon's range.
  bool IsInCannonRange(const GenericObject* target) const;
  void SetCannonTarget(int32_t id);
  // Types 6, 8, 10, 11 with a water jet: the jet's width at the nozzle and the width it gains
  // over its length; the getters answer -1 without a jet, for other types or when invalid.
  void SetJetWidth(float width);
  float GetJetWidth() const;
  void SetJetWidening(float widening);
  float GetJetWidening() const;
  // Type 28: the rifle is out (taken out, shooting or being put away).
  bool IsRifleOut() const;
  // Type 28: the rifle from the prototype's "rifle" child; false without one.
  bool AttachRifle();
  // Type 28 and a valid target: the rifle comes out and shoots at the target with the damage
  // value (not while it is out, without a rifle or in a multiplayer game).
  void TakeOutRifle(const GenericObject* target, float value);
  // Type 28: the car shoots only while enabled; false for other types.
  bool SetShootingEnabled(bool on);
  bool IsShootingEnabled() const;
  // Type 28: the car has come to a halt after its tyres burst; false for other types.
  bool GetGetawayCarState() const;
  bool IsDecontaminating() const;  // type 5
  bool IsBucketMoving() const;     // type 100
  // Type 100: a free place for the valid object beside the loader, at the two radii plus 50.
  bool CanPutDownInFront(const GenericObject* object) const;
  bool IsBucketDown() const;       // type 100
  bool IsBridgeInstalled() const;  // type 2
  bool IsLightMastOn() const;      // type 7
  // The first bridge install point (identifier order), neither laid nor crossed, whose marker
  // radius is larger than its distance to the point: the point becomes its approach point for
  // this vehicle; its identifier, -1 for none.
  int32_t FindBridgeInstallPoint(eng::Vec3& point) const;
  int32_t FindBridgeInstallPoint(float& x, float& y, float& z) const;
  // Type 16 pursuing an object (its current action an EActionHeliFollow): that object's handle.
  GenericObject GetFollowedObject() const;  // empty handle
  // Types 16, 22, 102, 301: the helicopter's own height test.
  bool IsAtFlightHeight() const;
  // Types 16, 22, 102: the height at which the helicopter would set down at the point (beside the
  // object when one is given), -1 where it cannot; -1 for other types. The form with three
  // coordinates answers 0 for an invalid handle or another type.
  float GetLandingHeight(const GenericObject* object, const eng::Vec3& point) const;
  float GetLandingHeight(const GenericObject* object, float x, float y, float z) const;
  // Types 16, 22, 102: a person hangs at the helicopter's rope.
  bool HasRopeLoad() const;
  // Types 22 and 102 with a person at the rope: that person can be set down at the point (next to
  // the object when it is a valid person's handle, else where squads may walk).
  bool CanSetDownRopeLoad(const GenericObject* object, const eng::Vec3& point) const;
  bool CanSetDownRopeLoad(const GenericObject* object, float x, float y, float z) const;
  // Type 102: the first passenger offering "Repair" can be let down at the point (next to the
  // object, when one is given).
  bool CanLetDownEngineer(const GenericObject* object, const eng::Vec3& point) const;
  // Types 16, 22, 102: the first light of type 4 ("Special Light") is on.
  bool IsSearchLightOn() const;
  // Type 200: a connector in use whose hose is the person's (no hose matching no hose); the point
  // becomes the connector's approach point for the person.
  bool GetHoseConnectorPosition(const GenericObject* person, eng::Vec3& point) const;
  bool IsHoseConnected(const GenericObject* person) const;
  // The valid object, half turned with the vehicle's rotation, would stand free at the point.
  bool CanPlaceUnloaded(const GenericObject* object, const eng::Vec3& point) const;
  bool CanPlaceUnloaded(const GenericObject* object, float x, float y, float z) const;
  bool HasFreeEvacuationPlace() const;  // type 400
  // Type 400 and a valid person.
  bool AddEvacuee(const Person* person);

  // --- Landing stages (waiting points of type 6 for flag true, 7 for false) ---
  // The nearest active stage whose catchment radius reaches the point: the point becomes its
  // stage point (position + direction × radius × fraction); its identifier, -1 for none.
  int32_t FindLandingStageAt(bool flag, eng::Vec3& point, float fraction) const;
  int32_t FindLandingStageAt(bool flag, float& x, float& y, float& z, float fraction) const;
  // Both types; the nearer stage wins, type 6 on equal distances. False for none.
  bool FindNearestLandingStage(eng::Vec3& point, float fraction) const;
  bool FindNearestLandingStage(float& x, float& y, float& z, float fraction) const;
  // The first active stage (grid order) whose radius reaches the vehicle.
  int32_t FindLandingStageNear(bool flag, eng::Vec3& point, float fraction) const;
  int32_t FindLandingStageNear(bool flag, float& x, float& y, float& z, float fraction) const;

  EVehicle* mVehicle = nullptr;

 private:
  // The module of the type while the handle is valid and the vehicle has that type, else null.
  template <class Module>
  Module* ModuleOfType(int32_t type) const;
  // The water jet of a cannon vehicle (6, 8, 10, 11) while the handle is valid, else null.
  WaterJetRenderer* CannonJet() const;
  // The hose connector (0 to 3) in use whose hose is the person's, or -1.
  int MatchingHoseConnector(const GenericObject* person) const;

  mutable BLString mPathNameBuffer;
};
