// The freeplay tutorial: the observer (type 42) that the training event adds once its opening
// flight has started. It shows thirteen notices one after another (steps 0 to 12), each with its
// spoken hint; some pause the game until the player confirms them, some wait for the player's
// work in the order windows (the order menu, the vehicle page, the vehicle "rw", the order
// itself, a vehicle moved). The windows are the HUD's: the observer reaches them through
// FreeplayTutorialHud, which the HUD installs (the default does nothing and shows nothing).
// Nothing of the observer is saved: a load starts the tutorial again from its reset.
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

// The in-game windows the tutorial leads the player through.
class FreeplayTutorialHud {
 public:
  virtual ~FreeplayTutorialHud() = default;
  // The notice dialog: opened with the text of the id from the string tables (with its confirm
  // button when `button`) and placed with its centre at (x, y) in pixels; closed; whether it
  // shows.
  virtual void OpenNotice(const BLWString& textId, bool button, float x, float y);
  virtual void CloseNotice() {}
  virtual bool IsNoticeShown() const { return false; }
  // The supervisor window, the event list and the minimap in their tutorial states.
  virtual void SetSupervisorTutorial() {}
  virtual void SetEventListTutorial() {}
  virtual void SetMinimapTutorial() {}
  // The event list and the minimap brought to the front.
  virtual void RaiseEventListAndMinimap() {}
  // The order menu: brought to the front in its tutorial state; kept slid open; whether the
  // vehicle page that holds the tutorial's vehicle (kOrderedVehicle) shows; that page brought to
  // the front.
  virtual void RaiseOrderMenu() {}
  virtual void KeepOrderMenuOpen() {}
  virtual bool IsVehiclePageShown() const { return false; }
  virtual void RaiseVehiclePage() {}
  // That page's vehicle entries locked: all of them, or all but the first.
  virtual void LockVehicleEntries(bool allButFirst) { (void)allButFirst; }
  // The unit name of the page's selected entry (empty: none).
  virtual BLWString GetSelectedVehicleEntry() const { return BLWString(); }
  // The vehicle info window: brought to the front; its tutorial state (1 or 2); its state (3: the
  // player chose the vehicle and its place).
  virtual void RaiseVehicleInfo() {}
  virtual void SetVehicleInfoTutorial(int32_t state) { (void)state; }
  virtual int32_t GetVehicleInfoState() const { return 0; }
  // Whether the game's order service has sent a vehicle order out.
  virtual bool WasVehicleOrdered() const { return false; }
  // The order menu, the vehicle page and the vehicle info window unlocked.
  virtual void UnlockOrderWindows() {}
  // Whether the point lies inside the camera's view (every plane of its frustum). By default
  // the point projected onto the screen.
  virtual bool IsInCameraView(const eng::Vec4& point) const;
  // The screen's size in the notice's coordinates (by default the window's pixels).
  virtual void GetScreenSize(float& width, float& height) const;
};

// Installs the HUD's view (null puts the default back).
void SetFreeplayTutorialHud(FreeplayTutorialHud* hud);
FreeplayTutorialHud& GetFreeplayTutorialHud();

class EFPObserverTraining final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 42;
  static constexpr int32_t kStepCount = 13;
  // Steps 6 to 9 place the notice this much lower, so that the order windows stay visible.
  static constexpr float kLowerNotice = 280.0f;
  static constexpr int32_t kHintCategory = 2;
  static constexpr int32_t kVehicleType = 7;
  static constexpr const char* kTextPrefix = "ID_FREEPLAY_TUTORIAL_";
  static constexpr const char* kHintFolder = "lang:Audio/FX/Voices/Hints/";
  // The vehicle the tutorial has the player order (a unit id, case ignored), of vehicle type 7.
  static constexpr const char* kOrderedVehicle = "rw";

  // The training event's number is passed but not kept.
  explicit EFPObserverTraining(int32_t eventId);
  EFPObserverTraining();
  // Closes the notice dialog.
  ~EFPObserverTraining() override;
  // The record holds the base fields alone.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  // A vehicle of type 7 that starts to move closes the notice and skips one step.
  int32_t OnActionStart(const char* className, EActionInfo* info) override;

  // The text id of step n ("ID_FREEPLAY_TUTORIAL_01" for step 0) and its hint's sound.
  static BLString StepTextId(int32_t step);
  static BLString StepHintUrl(int32_t step);

  int32_t GetStep() const { return mStep; }
  bool IsRestartPending() const { return mRestartPending; }
  bool IsAccidentPlaced() const { return mAccidentPlaced; }
  int32_t GetHintSound() const { return mHintSound; }

 private:
  // Shows step n's page once (pausing first when `pause`); once the notice has closed, resumes
  // and counts up.
  void ShowStep(int32_t step, bool pause, bool button);
  void PlayHint(int32_t step);
  // Resumes the game; the session no longer ticks the mission while paused.
  void ResumeGame();
  void CountUp() { ++mStep; }
  void UpdateAccidentStep();

  bool mRestartPending = true;
  int32_t mStep = 0;
  bool mShown[kStepCount] = {};
  bool mCloseNotice = false;
  bool mAccidentPlaced = false;
  bool mFirstTick5 = false;
  bool mFirstTick6 = false;
  bool mFirstTick8 = false;
  bool mFirstTick9 = false;
  bool mUnlockPending = false;
  eng::Vec4 mAccidentPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mHintSound = -1;
};

// Enters the observer's load creator (type 42).
void RegisterTutorialObserver();
