// The traffic incidents of freeplay: a car accident staged from a setup the map keeps hidden (a
// crashed car with its trapped person, further cars, persons and debris, and for a car in water
// the bubbles and the divers' zone), its variant without water setups and the mass carambolage;
// a traffic jam on one of the map's traffic paths that honks until the queue is cleared; and the
// traffic chaos, in which the crossings' lights fail for a while and moving cars crash there.
// The crashed car's observer frees the divers' zone once a crane lifted the wreck; the crossing
// observer makes the collisions of the chaos. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class EGenericObject;

// A car accident: one hidden setup whose surroundings are empty and out of view is copied onto
// the map; solved once the car copy is gone and nobody of the event lies injured, lost when a
// dead person of the event is still there after the countdown.
class EFPEventCarAccident : public EFreeplayEvent {
 public:
  EFPEventCarAccident();
  explicit EFPEventCarAccident(const char* typeName);
  ~EFPEventCarAccident() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  BLWString GetSupervisorStart() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // The setup prefix of the play mode: "mp_" in the multiplayer modes, else empty.
  static const char* SetupPrefix(bool multiplayer) { return multiplayer ? "mp_" : ""; }
  // Fills the setup list with the accident cars of the prefix and hides every setup part; with
  // the water test a car that stands in water is left out.
  void CollectAccidentSetups(const char* prefix, bool waterTest);
  // The setups of the other play mode: hidden in a multiplayer mode, otherwise removed.
  static void RemoveOtherSetups(const char* prefix);
  // Whether the car, where it stands, collides with a vehicle, a person or a movable plain object.
  static bool IsPlaceBlocked(const EGenericObject& car);
  // Stages an accident for another event too (the smog holds a car accident of its own, calls
  // Init or CollectAccidentSetups to fill the pool, then this). Chooses one setup of this event's
  // pool (GetSetups) that is hidden, free of persons and vehicles in its safety square, out of view
  // and not blocked, and copies it onto the map: the accident car (marked as one, its trapped
  // person injured and tagged with `eventNumber`), the further parts of its suffix (cars wrecked
  // by chance and marked for the clean-up, persons tagged, objects marked), and for a car in water
  // its bubbles, the divers' zone and the water-accident observer. `prefix` is the setup prefix
  // of the play mode (SetupPrefix). Writes the copy's and the source car's identifiers and takes
  // the source out of the pool; answers the copy, or null (nothing written) when no setup fits.
  EGenericObject* StageAccident(const char* prefix, int32_t eventNumber, int32_t& copyId, int32_t& sourceId);
  // Puts a staged setup's source car back into the pool (a car that is gone, or already there, is
  // left out): the smog gives back the setups it staged when it ends.
  void ReturnSetup(int32_t sourceId);

  int32_t GetAccidentCarId() const { return mAccidentCarId; }
  int32_t GetSourceCarId() const { return mSourceCarId; }
  bool IsNoWaterVariant() const { return mNoWaterVariant; }
  float GetSafetyRadius() const { return mSafetyRadius; }
  float GetLifeDrain() const { return mLifeDrain; }
  const std::vector<int32_t>& GetSetups() const { return mSetups; }

 protected:
  EFPEventCarAccident(const char* typeName, const char16_t* textId);
  // The prefix of the running controller's mode.
  static const char* CurrentPrefix();
  // Whether the setup car may be staged now (shown for the test, hidden again after it).
  bool IsFreeSetup(EGenericObject& car) const;

  float mSafetyRadius = 600.0f;
  float mLifeDrain = 2.0f;
  int32_t mAccidentCarId = -1;
  int32_t mSourceCarId = -1;
  bool mNoWaterVariant = false;
  // The hidden accident cars still available, by identifier.
  std::vector<int32_t> mSetups;
};

// The car accident that never takes a setup whose car ends up in water.
class EFPCarAccidentNoWater final : public EFPEventCarAccident {
 public:
  EFPCarAccidentNoWater();
  void Init() override;
  int32_t GetPoints() const override;
};

// The car accident under another name, text and score.
class EFPEventMassCarambolage final : public EFPEventCarAccident {
 public:
  explicit EFPEventMassCarambolage(const char* typeName = "EFPEventMassCarambolage");
  int32_t GetPoints() const override;
};

// A traffic jam: the first "traffic_car" path whose longest queue of civil cars reaches
// "NumCarsStart" starts it at the queue's front with a honking loop; solved once the queue is
// "NumCarsFinish" or shorter, lost after "CountdownTime" seconds or when the path is gone.
class EFPTrafficJam final : public EFreeplayEvent {
 public:
  static constexpr const char* kHonkSound = "mod:Audio/FX/misc/trafficjam_honking.wav";
  EFPTrafficJam();
  ~EFPTrafficJam() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetPathId() const { return mPathId; }
  int32_t GetSoundHandle() const { return mSoundHandle; }
  const eng::Vec3& GetSoundPosition() const { return mSoundPosition; }
  float GetStartTime() const { return mStartTime; }
  int32_t GetNumCarsStart() const { return mNumCarsStart; }
  int32_t GetNumCarsFinish() const { return mNumCarsFinish; }
  float GetCountdownTime() const { return mCountdownTime; }

 private:
  void StopHonking();
  void StartHonking(const eng::Vec4& place);

  int32_t mPathId = -1;
  int32_t mNumCarsStart = 20;
  int32_t mNumCarsFinish = 10;
  float mCountdownTime = 180.0f;
  float mStartTime = 0.0f;
  int32_t mSoundHandle = -1;
  eng::Vec3 mSoundPosition{0.0f, 0.0f, 0.0f};
};

// The traffic chaos: after "firstCountDown" seconds the paired crossings' lights fail (their
// triggers on, a crossing observer each) for "secondCountDown" seconds; then the lights work again
// and the event is judged: more than one injured person or more than two wrecks lose it. A success
// keeps it from starting again until the next Init.
class EFPTrafficChaos final : public EFreeplayEvent {
 public:
  struct TrafficCrossing {
    int32_t light = -1;
    int32_t trigger = -1;
  };
  EFPTrafficChaos();
  ~EFPTrafficChaos() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // The crossing key of a light's lower-case name: "traffic" + the characters from position 8 up
  // to the first "_" among positions 8 to 10; "traffic" alone when none of them is "_".
  static BLString CrossingKey(const BLString& lightName);
  // The navigator's text of the seconds left: "%02d:%02d" of whole minutes and seconds.
  static BLString CountdownText(float secondsLeft);

  const std::vector<TrafficCrossing>& GetCrossings() const { return mCrossings; }
  bool IsWaitingForFailure() const { return mWaitingForFailure; }
  bool IsDisabled() const { return mDisabled; }
  float GetFirstCountDownLeft() const { return mFirstCountDownLeft; }
  float GetSecondCountDownLeft() const { return mSecondCountDownLeft; }

 private:
  // Every crossing's lights fail (on) or work again (off), its trigger with them; failing, each
  // crossing gets its observer.
  void SwitchCrossings(bool fail);

  float mFirstCountDown = 120.0f;
  float mFirstCountDownLeft = 120.0f;
  float mSecondCountDown = 180.0f;
  float mSecondCountDownLeft = 180.0f;
  float mSecondAccumulator = 0.0f;
  bool mWaitingForFailure = true;
  bool mDisabled = false;
  std::vector<TrafficCrossing> mCrossings;
};

// The crashed car's observer: a crane's lift ending within 200 units of the car (ground plane)
// stops the car's effects and frees the blocked zone ("Freely accessible"); it ends then.
class EFPObserverCarAccident final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = kTypeCarAccident;
  static constexpr float kLiftReach = 200.0f;
  EFPObserverCarAccident(int32_t eventId, int32_t carId, int32_t areaId);
  EFPObserverCarAccident() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override { return mDone ? 1 : 0; }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t GetEventId() const { return mEventId; }
  int32_t GetCarId() const { return mCarId; }
  int32_t GetAreaId() const { return mAreaId; }
  bool IsDone() const { return mDone; }

 private:
  int32_t mEventId = -1;
  int32_t mCarId = -1;
  int32_t mAreaId = -1;
  bool mDone = false;
};

// The blackout observer of a failing traffic light (the traffic chaos's and the blackout's): while
// the event whose number it holds is active, every vehicle moving ("EActionMove") inside the
// light's trigger is asked for what it touches at its place: the first person is tagged and,
// unhurt, injured (cause 3); else the first vehicle makes the mover take the event's tag,
// explode and be marked for the clean-up. Such a collision is answered "drive on", so the crash
// happens. It ends with its event or when light or trigger is gone. Its record: the light (the
// watched object), the trigger, the done flag (from kBlackoutRecordVersion) and the event number.
class EFPObserverBlackout final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 37;
  // The archive version from which the record holds the done flag.
  static constexpr int32_t kBlackoutRecordVersion = 312;
  EFPObserverBlackout(int32_t lightId, int32_t triggerId, int32_t eventId);
  EFPObserverBlackout() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  int32_t GetTriggerId() const { return mTriggerId; }
  int32_t GetEventId() const { return mEventId; }
  bool IsDone() const { return mDone; }

 private:
  // Whether the object stands inside the watched trigger; whether the event of the number runs.
  bool IsInTrigger(const EGenericObject& object) const;
  bool IsEventRunning() const;
  // The crash of one moving vehicle with what it touches (a step of Update).
  void Crash(EGenericObject& mover);

  int32_t mTriggerId = -1;
  bool mDone = false;
  int32_t mEventId = -1;
};

namespace fpevents {

// The maker of the traffic group: the kind of the type name, null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakeTrafficKind(const char* typeName);
// Enters the load creators of the traffic observers (repeated calls change nothing).
void RegisterTrafficObservers();

}  // namespace fpevents
