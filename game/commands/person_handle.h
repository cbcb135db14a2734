// Person: the handle over a person (actor kind 16) through which commands and scripts read and
// change a person: injury, health and life, contamination, role and classification, treatment
// and state flags, what the person carries, leads or sits in, the turntable ladder's basket, a
// gangster's settings, squad and rescue-dog values, animations, paths, message pools and a few
// searches around the person.
//
// It is a GenericObject with one more pointer, typed as a person; only the destructor and IsValid
// are its own among the virtual operations. Every operation first asks IsValid; on an invalid
// handle it changes nothing and answers the value after "//" (false and 0 unless given, "-" for
// none). A handle built from a non-person has no person pointer and is never valid, so commands
// build a Person from any caller or target and use IsValid as their kind test.
//
// The logic is in person_handle.cpp (construction, injury, contamination, role, flags) and
// person_handle_world.cpp (carrying, houses, basket, gangster, squad values, animations, paths,
// searches). Main thread only.
#pragma once

#include <cstdint>

#include "game/commands/generic_object_handle.h"

class EPerson;
class EVehicleFunctionDLK;

class Person : public GenericObject {
 public:
  // Empty: identifier 0, no pointers, never valid.
  Person() = default;
  // The person (identifier 0 for null); no kind test.
  explicit Person(EPerson* person);
  Person(const Person& other);
  // The other's identifier and pointers; the person only when the other is valid and its object
  // is a person.
  explicit Person(const GenericObject& other);
  // Converted as a GenericObject is from a GameObject; the person when that object is one.
  explicit Person(const GameObject& other);
  Person& operator=(const Person& other);
  // Replaces only the person pointer: the object when it is a person, else null.
  void SetPersonObject(EGenericObject* object);

  ~Person() override = default;
  // The generic validity and a person pointer that is the same actor, of kind 16.
  bool IsValid() const override;

  // The person while the handle is valid, else null.
  EPerson* GetPerson() const;

  // --- Injury, health and life ---
  void AddInjury(int cause, float amount);
  bool HealBy(float amount);  // true while the healed value is still below its maximum
  void Injure(int cause, bool lying);
  void Kill(int cause);
  void ApplyHit(int cause, float amount, const GameObject* source);
  void Revive();
  int GetInjuryState() const;
  bool IsInjured() const;
  bool IsDying() const;
  bool IsDead() const;
  bool IsHurtSquadMember() const;
  int GetInjuryReason() const;
  float GetHealth() const;
  void SetHealth(float value);
  float GetMaxHealth() const;
  void SetMaxHealth(float value);
  float GetLife() const;
  void SetLife(float value);
  float GetMaxLife() const;
  void SetMaxLife(float value);
  // An index outside 0 to 7 reads 0.0 and writes nothing (false).
  float GetResistance(int index) const;  // 0.0
  bool SetResistance(int index, float value);
  float GetInjuredLifeDrain() const;  // -1.0
  // Values not above 0 (and NaN) store 0.
  void SetInjuredLifeDrain(float value);
  float GetMedicateLifeGain() const;  // -1.0
  void SetMedicateLifeGain(float value);
  void SetBleeding(bool on);
  bool IsDrowning() const;

  // --- Contamination (kinds 0 atomic, 1 chemical, 2 biological) ---
  void Contaminate(int kind);
  void TryContaminate(int kind);
  void Decontaminate(int kind);
  bool IsContaminated() const;
  // A kind outside 0 to 2 is false.
  bool IsContaminatedBy(int kind) const;
  bool IsCarriedPersonContaminated() const;
  bool IsCompanionContaminated() const;
  bool CanEnterDecontamination() const;

  // --- Role and classification ---
  void SetRole(int type);
  void SetBehaviour(int behaviour);
  int GetRoleType() const;
  int GetBehaviour() const;
  bool IsFleeing() const;
  // 0 to 14 (see the unit classes in the design notes); 1 when invalid.
  int GetUnitClass() const;
  bool IsDoctor() const;
  bool IsParamedic() const;
  bool IsRescueDog() const;
  bool IsDogLeader() const;
  bool IsNegotiator() const;
  bool IsShooter() const;
  bool IsPoliceman() const;
  bool IsEngineer() const;
  bool IsHazmatFirefighter() const;
  bool IsFirefighter() const;
  bool CanDive() const;
  bool IsHostage() const;
  bool IsGaping() const;
  bool IsPolarBear() const;
  // The role's reaction to the other person (a gangster may open fire); true, false for a null
  // or invalid other.
  bool ReactTo(const Person* other);

  // --- Treatment and state flags ---
  bool IsExamined() const;
  void SetExamined(bool on);
  bool IsStabilised() const;
  bool IsBeingTreated() const;
  bool IsTreated() const;
  void SetFound(bool on);
  bool IsLinked() const;
  void SetLinked(bool on, const GameObject* other);
  bool IsAlarmed() const;
  void ClearAlarms();
  bool IsOnPlayerSide() const;
  // Side mask 1 (the player's side) or 2 (neutral).
  void SetPlayerSide(bool on);
  void AddProtection();
  // Never below 0.
  void RemoveProtection();
  bool IsEscapeMarkerHidden() const;
  void SetEscapeMarkerHidden(bool on);
  int GetUpgradeLevel() const;  // -1
  void SetUpgradeLevel(int level);
  int32_t GetAimTarget() const;  // -1
  void SetSearchRadius(float radius);
  // The prototype's gender code when it is 1 to 3, else 0.
  int GetGender() const;
  bool IsNamedVictim() const;

  // --- Carrying, companion, vehicles and houses ---
  bool IsCarryingPerson() const;
  Person GetCarriedPerson() const;  // empty handle
  bool HasCompanion() const;
  int32_t GetCompanionId() const;  // -1
  Person GetCompanion() const;     // empty handle
  // Enter: into the valid container (hidden when asked); an enter without a valid container
  // changes nothing. Leave: out of any container, shown.
  void SetInContainer(bool enter, bool hide, const GenericObject* container);
  int32_t GetVehicleId() const;  // -1
  // The open house the person is in (its own link); hides the generic operation.
  int32_t GetOpenHouseId() const;  // -1
  bool IsInHouseWithGroundEntrance() const;
  // -1 leaves the house; false for an identifier that names no open house.
  bool SetOpenHouse(int32_t id);
  eng::Vec3 GetHouseEntrancePosition(bool side) const;  // (0, 0, 0)
  void GetHouseEntrancePosition(bool side, float& x, float& y, float& z) const;  // unchanged

  // --- The turntable ladder's basket (only while sitting in a vehicle of type 6) ---
  int32_t GetBasketTargetId() const;  // -1
  bool IsBasketAt(const GameObject* target) const;
  bool IsInBasket() const;
  bool IsBasketRaised() const;
  bool IsBasketCannonActive() const;
  bool IsBasketTargetBurningOrNone() const;
  bool CanReachFromBasket(const GameObject* target) const;

  // --- Gangster settings (role type 3 only) ---
  void SetShootRange(float value);
  void SetSpread(float value);
  void SetShootPower(float value);
  // Truncated towards zero.
  void SetShootFrequency(float value);
  void SetSightAngle(float degrees);
  void SetCivilsFleeRange(float value);
  void SetCivilsFlee(bool on);
  void SetAttackNegotiators(bool on);
  void SetThrowValue(float value);
  // Only from a valid target handle.
  void SetGangsterTarget(const GameObject* target);
  // A gangster sees the object of that identifier.
  bool CanSee(int32_t id) const;

  // --- Squad and rescue-dog values ---
  void SetHoseFlag(bool on);
  bool GetHoseFlag() const;
  bool SetDogValue(float value);
  float GetDogValue() const;  // -1.0

  // --- Animations, models and paths ---
  void PlayIdleAnim();
  void PlayLyingAnim();
  void StopAndIdle();
  // Holds "mod:/Models/Objects/" + name (nothing for null).
  void SetHeldModel(const char* name);
  void RemoveHeldModel();
  // Puts the object at the person's position (flag true) or the equipment model in its hand.
  bool PlaceAtEquipment(const GenericObject* object, bool atPerson);
  void SetStandardPath(const char* name);
  // Prints "escapepath %s" with the name or "(none)".
  void SetEscapePath(const char* name);
  void SetEscaping(bool escaping, bool flag);
  void UseDefaultMessagePool();
  void SetMessagePool(const char* name);
  const char* GetMessagePool() const;  // null
  bool HasMessagePool() const;
  bool HasMessages() const;

  // --- Searches around the person and throwing ---
  bool IsSquadUnitNear(float radius) const;
  bool IsPoliceUnitNear(float radius) const;
  bool IsSquadVehicleNear(float radius) const;
  // The identifier is written only when a vehicle matches; false for a null prefix.
  bool FindVehicleNear(float radius, const char* prefix, int32_t& id) const;
  // A point 1300 or more away moves 950 towards the person (true).
  bool LimitThrowTarget(eng::Vec3& point) const;
  bool LimitThrowTarget(float& x, float& y, float& z) const;

  EPerson* mPerson = nullptr;

 private:
  // The turntable ladder of the vehicle the person sits in, or null.
  EVehicleFunctionDLK* BasketLadder() const;
};
