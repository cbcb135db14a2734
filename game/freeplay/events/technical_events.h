// The technical incidents of freeplay: a driving civil car breaks down and will burn, a short
// circuit sets a house alight (and may hurt an occupant or make a television implode), a gas
// source explodes into its surroundings, a crossing's traffic lights or a railway gate fail, a
// hydrant bursts and floods its street, and an electric box goes live. The lights, the hydrant
// and the box are repaired by a unit using them; their observers watch the repair.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/actions/owned_effect.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class EGenericObject;
class EFPObserverTrafficLightFailure;

// A driving civil car becomes a wreck that catches fire after about "AverageTimeTillExplode"
// seconds; towed away (gone from the map) it is solved, burnt out (burn state 4) it is lost.
class EFPEventCivilcarDefect final : public EFreeplayEvent {
 public:
  EFPEventCivilcarDefect();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the vehicle may break down (every test but the placement area).
  static bool IsCandidate(const EGenericObject& vehicle);
  // The wreck's smoke-level duration for the mean time d and a 15-bit draw:
  // (d × u × 0.5 + d × 0.75) / 10 with u = draw / 32768, at least 0.01.
  static float BurnOutFactor(float averageSeconds, int32_t draw);

  int32_t GetVehicleId() const { return mVehicleId; }
  float GetAverageTimeTillExplode() const { return mAverageTimeTillExplode; }

 private:
  float mAverageTimeTillExplode = 60.0f;
  int32_t mVehicleId = -1;
};

// A short circuit in a house: a fire, an injured occupant of an enterable house, imploding
// television sets; the text tells which of these happened.
class EFPEventShortCircuit final : public EFreeplayEvent {
 public:
  EFPEventShortCircuit();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // The text, supervisor text and variant of what happened; false when nothing burns and
  // nobody was hurt (the short circuit does not start).
  struct Outcome {
    const char16_t* textId = nullptr;
    const char16_t* supervisorStart = nullptr;
    int32_t variant = 0;
  };
  static bool DescribeOutcome(bool television, bool house, bool person, bool drill, Outcome& outcome);

  int32_t GetVariant() const { return mVariant; }
  int32_t GetPersonId() const { return mPersonId; }

 private:
  // The fire check of the house (variants 2 and 3 once the person is gone).
  void FinishWhenFireOut();

  float mInjureInhousePersons = 50.0f;
  float mBurnHouse = 50.0f;
  int32_t mVariant = 0;
  int32_t mPersonId = -1;
  int32_t mMapType = -1;
};

// A gas source ("gasexplosion" material) explodes and sets its burnable surroundings alight.
class EFPGasExplosion final : public EFreeplayEvent {
 public:
  EFPGasExplosion();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the gas object has fuel around it: a fire object near one of its own (within that
  // one's outer radius) that belongs to another object which is neither person nor vehicle,
  // carries no event tag, does not burn and has energy left.
  static bool HasFuelAround(EGenericObject& gasObject);

  const std::vector<int32_t>& GetGasObjects() const { return mGasObjects; }

 private:
  std::vector<int32_t> mGasObjects;
};

// A crossing's traffic lights fail (blinking, usable for the repair); the traffic-light
// observer ends the event when a unit has repaired them.
class EFPEventTrafficLightFailure final : public EFreeplayEvent {
 public:
  EFPEventTrafficLightFailure();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override {}

  // The crossing number of a traffic light's name: the lower-cased name from character 8 up
  // to the first "_" among characters 8 to 10; empty when there is none, the name is short or
  // the text there is not a number.
  static BLString CrossingNumber(const BLString& name);
  // Breaks the light's crossing: the first switched-off trigger "traffic" + k is switched on,
  // the group blinks and is usable, the observer watches, "trafficobj_" + k become usable.
  // False, nothing changed, without such a trigger.
  bool BreakTrafficLight(EGenericObject& light);
  // The same break with its observer handed back to the caller instead of the controller; null,
  // nothing changed, without such a trigger.
  EFPObserverTrafficLightFailure* BreakCrossing(EGenericObject& light);

 private:
  float mDisableTriggerAfterExplodeTime = 5.0f;
};

// A railway gate fails; the railway observer that answered it ends the event.
class EFPEventRailwayCrossingFailure final : public EFreeplayEvent {
 public:
  EFPEventRailwayCrossingFailure();
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  int32_t GetPoints() const override;
  void Update() override {}
};

// The observer of a failed crossing. While the crossing is dangerous (from the start, and after
// its first accident for the danger time) vehicles driving in its trigger do not stop for other
// vehicles or uninjured persons: a driving vehicle that touches a person knocks it down and
// injures it, one that touches a vehicle is wrecked with an explosion. A use of one of the
// group's lights or of a "trafficobj_" object takes 10 seconds and repairs the crossing, which
// ends the traffic-light event solved.
class EFPObserverTrafficLightFailure final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 3;
  static constexpr float kRepairSeconds = 10.0f;
  EFPObserverTrafficLightFailure(int32_t lightId, int32_t triggerId, int32_t victimEvent, float dangerTime);
  EFPObserverTrafficLightFailure() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  // 1 (the mover does not stop) for a vehicle inside the crossing's trigger meeting a vehicle or
  // an uninjured person while the crossing is dangerous; 0 otherwise.
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  bool IsDone() const { return mDone; }
  bool HadAccident() const { return mAccident; }
  float GetDangerTime() const { return mDangerTime; }
  // Dangerous until the danger time after the first accident has run out.
  bool IsDangerous() const { return !mAccident || mDangerTime > 0.0f; }

 private:
  // Whether the object repairs this crossing: a member of the light's group or "trafficobj_" + k.
  bool IsRepairObject(const EGenericObject* object) const;
  // Whether the object stands inside the crossing's trigger (on x and y).
  bool IsInTrigger(const EGenericObject& object) const;
  // A driving vehicle of the trigger hits the first person or vehicle it touches.
  void Collide(EGenericObject& vehicle);

  int32_t mTriggerId = -1;
  bool mDone = false;
  int32_t mVictimEvent = -1;
  bool mAccident = false;
  float mDangerTime = 0.0f;
};

// A hydrant bursts: its fountain springs up, its puddle rises over the hydrant's zone (which
// becomes "Large Puddle" ground; persons and civil cars in it leave the map, other vehicles are
// moved out), until a unit has repaired the hydrant; then the water drains and the event is
// solved. A hydrant that leaves the map during the burst ends the event lost.
class EFPHydrantDamaged : public EFreeplayEvent {
 public:
  static constexpr const char* kHoseSound = "mod:Audio/FX/equipment/hose01.wav";
  EFPHydrantDamaged();
  ~EFPHydrantDamaged() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the zone is (nearly) seen: missing, or one of the four points at its radius + 40
  // around it on the local screen or, in a multiplayer game, near a player's view.
  static bool IsZoneInView(int32_t zoneId);
  // The water stops: the hydrant is no longer usable, the fountain and the hose sound stop.
  void StopLeak();
  // The end of the burst: the water stops, the puddle is hidden, the zone is freely accessible
  // again, the identifiers are released and the event finishes (announced).
  void FinishAndRelease(bool success);

  int32_t GetHydrantId() const { return mHydrantId; }
  int32_t GetPuddleId() const { return mPuddleId; }
  int32_t GetZoneId() const { return mZoneId; }
  int32_t GetFountainId() const { return mFountainId; }
  int32_t GetSoundHandle() const { return mSoundHandle; }
  size_t GetHydrantCount() const { return mHydrants.size(); }

 protected:
  EFPHydrantDamaged(const char* typeName, const char16_t* textId);

 private:
  // Whether the hydrant may burst now (no hose, placement, zone out of view and free of other
  // events' persons and vehicles); `abort` is set when it has no zone at all.
  bool IsCandidate(EGenericObject& hydrant, bool& abort) const;
  // Takes the persons and civil cars in the zone off the map and moves the other vehicles out.
  static void ClearZone(Actor& zone);

  int32_t mHydrantId = -1;
  int32_t mPuddleId = -1;
  int32_t mZoneId = -1;
  int32_t mFountainId = -1;
  int32_t mSoundHandle = -1;
  std::vector<int32_t> mHydrants;
  std::vector<int32_t> mPuddles;
  std::vector<int32_t> mZones;
  std::vector<int32_t> mFountains;
  float mTargetLevel = 1.0f;
  float mFadeInTime = 10.0f;
  float mFadeOutTime = 15.0f;
  bool mRepairNoticed = false;
};

// The winter variant of the burst hydrant: the same event under its own name, text and points.
class EFPHydrantDamagedIcing final : public EFPHydrantDamaged {
 public:
  EFPHydrantDamagedIcing();
  int32_t GetPoints() const override;
};

// An electric box goes live: its observer shocks the persons around it until a unit has repaired
// the box; solved once it is repaired and nobody it hurt lies injured, lost when a dead person of
// the event is still there after the countdown.
class EFPElectricShock final : public EFreeplayEvent {
 public:
  EFPElectricShock();
  ~EFPElectricShock() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetBoxId() const { return mBoxId; }
  float GetAreaRadius() const { return mAreaRadius; }

 private:
  std::vector<int32_t> mBoxes;
  int32_t mBoxId = -1;
  float mAreaRadius = 250.0f;
};

// The observer of a burst hydrant: a use of the hydrant takes 10 seconds and gives it its
// hydrant flag back (repaired); it ends then, or when the hydrant is gone.
class EFPObserverHydrantDamaged final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 21;
  static constexpr float kRepairSeconds = 10.0f;
  explicit EFPObserverHydrantDamaged(int32_t hydrantId) : EFreeplayObserver(kType, hydrantId) {}
  EFPObserverHydrantDamaged() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;

 private:
  bool mDone = false;
};

// The observer of a live electric box: every tick it injures the persons within the shock radius
// that are not already hurt, sit in no vehicle or house and are not repairing it (a struck person
// keeps half its life); the box sparks now and then ("lightning_sparks_m03_01" with its crackle);
// a use of the box takes 4 seconds and repairs it (state value 0, no longer usable). The sparks
// are held by the effect's identifier and stored with their state in the record.
class EFPObserverElectricShock final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 23;
  static constexpr float kRepairSeconds = 4.0f;
  static constexpr const char* kSparksEffect = "lightning_sparks_m03_01";
  static constexpr const char* kSparksSound = "mod:Audio/FX/misc/electricity01.wav";
  // Draws the first spark 10 to 15 seconds ahead and makes the sparks at the box.
  EFPObserverElectricShock(int32_t boxId, float radius);
  EFPObserverElectricShock() : EFreeplayObserver(kType) {}
  ~EFPObserverElectricShock() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  float GetRadius() const { return mRadius; }
  float GetSparkTimer() const { return mSparkTimer; }
  // The sparks while the particle manager has them.
  ParticleEffect* GetSparks() const { return mSparks.Get(); }

 private:
  bool mDone = false;
  float mRadius = 0.0f;
  float mSparkTimer = 0.0f;
  OwnedEffect mSparks{kSparksEffect};
};

namespace fpevents {

// The maker of the technical group: the kind of the type name, null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakeTechnicalKind(const char* typeName);
// Enters the load creators of the technical observers and their play-script makers (repeated
// calls change nothing).
void RegisterTechnicalObservers();
// A play script's radius word: a finite number above 0; false (radius unchanged) otherwise.
bool ParsePlayRadius(const std::string& word, float& radius);

}  // namespace fpevents
