// The actions that bring an ordered vehicle onto the map and take a unit off it again.
//
// EActionUnitArrived drives (or flies) a vehicle that stands outside the map to the arrival
// point it keeps (EVehicle::mTargetPosition and mTargetRotation): it queues a 5 s wait and the
// movement in front of itself and runs again once they are done; a vehicle inside the map
// finishes it, and the action's destruction tells the mission (unless it was pushed silent).
//
// EActionReturnToBase takes a vehicle off the map: it takes player control away, picks the map
// exit of the vehicle's kind (or the start entry point it came through), queues the drive or
// flight there, and afterwards unloads and removes the vehicle, or parks it hidden at its start
// entry point. A vehicle that did not get out is sent again after 5 s, from the third time on
// over any terrain (terrain class 8). Control comes back in OnEnd.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"

class EntryExitPoint;
class EVehicle;

// The in-game message ticker as the actions see it. The HUD installs its ticker; until then the
// installed default shows nothing. Null restores the default.
class ActionMessageTicker {
 public:
  virtual ~ActionMessageTicker() = default;
  // Shows the text for the player in the colour (components 0 to 1).
  virtual void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) {
    (void)text;
    (void)player;
    (void)r;
    (void)g;
    (void)b;
  }
};
void SetActionMessageTicker(ActionMessageTicker* ticker);
ActionMessageTicker& GetActionMessageTicker();

class EActionUnitArrived : public EActionClass<EActionUnitArrived> {
 public:
  static constexpr const char* kClassName = "EActionUnitArrived";
  // The wait queued in front of the movement.
  static constexpr float kWaitSeconds = 5.0f;

  // Unless silent, the running mission hears of the vehicle's arrival here.
  ~EActionUnitArrived() override;
  // Silent: no mission notification when the action goes.
  bool Init(EGenericObject* owner, bool silent);
  // The push form of the vehicles (0: tell the mission, anything else: silent).
  bool Init(EGenericObject* owner, int32_t silent) { return Init(owner, silent != 0); }
  EActionResult Update() override;
  // Base record, then silent.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool IsSilent() const { return mSilent; }

 private:
  bool mSilent = false;
};

class EActionReturnToBase : public EActionClass<EActionReturnToBase> {
 public:
  static constexpr const char* kClassName = "EActionReturnToBase";
  // The exit kinds (they are also the media of the map's exits).
  static constexpr int32_t kRoadExit = 0;
  static constexpr int32_t kWaterExit = 1;
  static constexpr int32_t kAirExit = 2;
  // savedTerrainClass while none is saved.
  static constexpr int32_t kNoSavedClass = 20;
  // The terrain class of the later attempts (airplane: any ground), from this attempt on.
  static constexpr int32_t kAnyTerrainClass = 8;
  static constexpr int32_t kAnyTerrainFromRetry = 3;
  // A vehicle kept farther than this from its start entry point is sent again after the wait.
  static constexpr float kStartPointReach = 500.0f;
  static constexpr float kWaitSeconds = 5.0f;
  // A vehicle farther from its target than this many 2D radii has not got out.
  static constexpr float kArrivedRadii = 5.0f;
  // Patients below this share of their life make an ambulance report them.
  static constexpr float kTreatmentLifeShare = 0.75f;
  static constexpr const char* kTreatmentMessage = "NEED_TREATMENT";

  // False unless the owner is of the vehicle kind; the exit is chosen on the first Update.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  // Aborted: blue lights on (not for ambulances, types 20 to 24). Control comes back and a
  // terrain class saved for the later attempts is restored.
  void OnEnd(bool aborted) override;
  // Word 0 the owner.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // Base record, needsStart, target (3-vector), exitKind, savedTerrainClass, retries. The reader
  // takes nothing from a cut record and refuses an exit kind outside 0 to 2.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool NeedsStart() const { return mNeedsStart; }
  const eng::Vec4& GetTarget() const { return mTarget; }
  int32_t GetExitKind() const { return mExitKind; }
  int32_t GetSavedTerrainClass() const { return mSavedTerrainClass; }
  int32_t GetRetries() const { return mRetries; }

 private:
  EActionResult Start();
  EActionResult Continue();
  // Without an exit of its kind and without a start entry point the vehicle stays where it is
  // and the action finishes at once (control comes back in OnEnd).
  // Queues the drive or flight to the target in front of this action.
  void PushMovement();
  // The exit of the kind for the vehicle (null for none).
  const EntryExitPoint* ChooseExit(const EGenericObject& vehicle) const;
  void ReportPatients(const EVehicle& vehicle) const;

  bool mNeedsStart = false;
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mExitKind = kRoadExit;
  int32_t mSavedTerrainClass = kNoSavedClass;
  int32_t mRetries = 0;
};
