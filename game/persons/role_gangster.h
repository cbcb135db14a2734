// PersonRoleGangster: the role of armed and violent criminals (role type 3). A map designer or a
// mission picks one of fourteen behaviours (shoot at everybody, shoot at the player's units,
// guard hostages, guard a passage, pose as a civilian, throw stones or molotov cocktails, start
// fist fights, do nothing) and tunes ranges, sight angle and firing values. Every tick the role
// looks around its person, chooses a target and queues actions on the person's list: shots,
// arming, waits, turns, fist fights and throws. It answers being asked or shot at, and frightens
// the civilians around it.
//
// Ranges are kept in steps of 50 world units; every measurement multiplies them by kRangeUnit.
// The target and the hostage are held by identifier and looked up in the scene when used.
//
// Main thread only. role_gangster.cpp holds the common pieces, the shooting behaviours and the
// stored forms; role_gangster_tactics.cpp the hostage guard, the throwers and the fist fight.
#pragma once

#include <cstdint>
#include <vector>

#include "game/persons/person_role.h"

class Actor;
class EGenericObject;
class EPerson;

// The behaviours (EPerson::SetBehaviour accepts 0 to 13; editor list "GangsterBehaviour").
enum EGangsterBehaviour : int32_t {
  GB_ATTACK_ALL = 0,
  GB_ATTACK_ACTION_FORCE = 1,
  GB_GUARD_HOSTAGE = 2,
  GB_GUARD_PASSAGE = 3,
  GB_CIVIL_ARMED = 4,
  GB_CIVIL_UNARMED = 5,
  GB_THROW_STONES = 6,
  GB_FISTFIGHT = 7,
  GB_ATTACK_SQUAD_SMART = 8,
  GB_THROW_MOLOTOV = 9,
  GB_ATTACK_ALL_SMART = 10,
  GB_ATTACK_ALL_PERSONS = 11,
  GB_ATTACK_PERSONS_NO_GANGSTER = 12,
  GB_DO_NOTHING = 13,
};

// The yaw difference in degrees (0 to 180) between the heading and the line from `from` to `to`.
float GangsterSightDifference(const eng::Vec4& heading, const eng::Vec3& from, const eng::Vec3& to);

// The line traces of FirstHitOnLine, counted for the benchmark and the tests.
uint64_t GetGangsterLineTraceCount();

class PersonRoleGangster : public PersonRoleInfo {
 public:
  static constexpr float kRangeUnit = 50.0f;
  // The throwers and the brawler look this far.
  static constexpr float kThrowRange = 750.0f;
  static constexpr float kFistfightRange = 750.0f;
  // A brawler walks to a victim whose edge distance exceeds this, and fights it otherwise.
  static constexpr float kFistReach = 50.0f;
  // Behaviour 1 takes vehicles only from this centre distance on.
  static constexpr float kActionForceMinVehicleDistance = 250.0f;
  static constexpr float kStoneInjury = 10.0f;
  static constexpr float kStoneVehicleDamage = 50.0f;
  static constexpr float kMolotovValue = 4000.0f;
  // The segment query of CanSee: collision layer and object kinds (objects, houses, vehicles,
  // persons, virtual objects, enterable houses).
  static constexpr int32_t kSightLayer = 17;
  static constexpr uint32_t kSightMask = 8286;
  // The role version from which the map record carries the civilians' flee range.
  static constexpr uint32_t kFleeRangeVersion = 257;
  // The flee stimulus civilians receive.
  static constexpr int32_t kFleeStimulus = 11;

  explicit PersonRoleGangster(EPerson* owner);
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return GB_DO_NOTHING; }
  void StoreBehaviour(int32_t behaviour) override { SetBehaviour(behaviour); }

  // --- Stored forms ---
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file, uint32_t version) override;
  void CopyFrom(const PersonRoleInfo& other) override;

  // --- The tick and the reactions ---
  void Update() override;
  // The per-tick step; false when the person cannot act.
  bool Step();
  bool Tick() override { return true; }
  bool OnAsked(EPerson* asker) override;
  bool OnShotAt(EPerson* shooter) override;

  // Stores the behaviour and shows the escape marker (removed for 4 and 5).
  void SetBehaviour(int32_t behaviour);
  // Within half the sight angle around the heading, with no obstacle between the centres.
  bool CanSee(EGenericObject* object) const;
  // Negotiators only when mAttackNegotiators is set.
  bool MayAttack(EPerson* person) const;
  // The first object an engine line from `from` through `to` (to twice the distance) hits.
  static EGenericObject* FirstHitOnLine(EGenericObject* from, EGenericObject* to);
  // The target search of the shooting behaviours (null: none).
  EGenericObject* FindShootTarget(int32_t behaviour);
  // The hostage execution a freeplay observer orders.
  bool ExecuteHostages(float power);

  // --- The behaviours' steps; each answers whether the gangster is busy or acted ---
  bool ShootStep(int32_t behaviour);
  bool GuardHostage();
  bool ThrowStones();
  bool ThrowMolotov();
  bool Fistfight();
  bool CivilArmed();
  bool CivilUnarmed();
  bool ShootFirstInRange(const std::vector<int32_t>& hostages);

 private:
  // The common pieces of the steps.
  bool IsCandidate(int32_t behaviour, Actor* actor);
  bool ArmAndShoot(EGenericObject* target, bool actionForce);
  void ShootBackAt(EPerson* other);
  void UpdateHostageAnimation(bool targetFound);
  // The escape path while escaping (when allowed), else the standard path.
  void WalkPath(bool escapeAllowed);
  void FrightenCivilians();

 public:

  // --- Fields after the base part, in order ---
  uint8_t mAlerted = 0;
  uint8_t mAlarmRaised = 0;
  uint8_t mAttackNegotiators = 0;
  float mShotTimer = 3.0f;
  float mReactionRange = 20.0f;
  float mShootRange = 18.0f;
  float mSpread = 10.0f;
  float mShootPower = 190.0f;
  int32_t mShootFreq = 2000;
  float mSightAngle = 360.0f;
  float mStoneWaitTime = 20.0f;
  float mCivilsFleeRange = 30.0f;
  uint8_t mCivilsFlee = 1;
  int32_t mTargetId = -1;
  // mBehaviour (the base's protected field) is the behaviour.
};
