/*
 * Drives the tutorial as a state machine: Update runs the branch for the current step number, and
 * CountUp moves on to the next. Confirmed steps go through ShowStep, which pauses, opens the
 * notice and waits for it to close; the others open a notice once and then poll the HUD for the
 * player's action. Step 9 is left through OnActionStart instead of Update. Steps that finish by
 * polling request the closing of their notice through mCloseNotice, which the next Update carries
 * out before it runs the new step.
 */
#include "game/freeplay/tutorial_observer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/seasonal_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

// ---------------------------------------------------------------------------------------------
// The windows' view

void FreeplayTutorialHud::OpenNotice(const BLWString& textId, bool button, float x, float y) {
  (void)textId;
  (void)button;
  (void)x;
  (void)y;
}

// A point that cannot be projected counts as out of view. The screen's edges count as inside: at
// 1920 by 1080, x = 1920 passes and x = -1 does not.
bool FreeplayTutorialHud::IsInCameraView(const eng::Vec4& point) const {
  const SceneApplication& application = GetSceneApplication();
  float x = 0.0f, y = 0.0f;
  if (!application.ProjectToScreen(eng::Vec3(point.x, point.y, point.z), x, y)) return false;
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  return x >= 0.0f && x <= width && y >= 0.0f && y <= height;
}

void FreeplayTutorialHud::GetScreenSize(float& width, float& height) const {
  GetSceneApplication().GetScreenSize(width, height);
}

namespace {

// Built on first use and kept until the program ends, so the reference handed out stays valid.
FreeplayTutorialHud& DefaultTutorialHud() {
  static FreeplayTutorialHud hud;
  return hud;
}

// Returns a reference to the pointer itself so that the setter can assign through it.
FreeplayTutorialHud*& InstalledTutorialHud() {
  static FreeplayTutorialHud* hud = nullptr;
  return hud;
}

// The step's number in two digits, as the texts and the hints are named (step 0: "01").
BLString TutorialStepDigits(int32_t step) {
  // Step 8 gives "09" and step 9 gives "10"; sixteen characters hold any 32-bit number with sign
  // and terminator.
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%02d", static_cast<int>(step + 1));
  return BLString(digits);
}

// Whether the unit is the vehicle the tutorial has the player order (case ignored).
bool TutorialIsOrderedVehicle(const BLWString& unit) {
  const BLWString wanted = BLString(EFPObserverTraining::kOrderedVehicle).ToWide();
  // An empty name means that no entry is selected, and it never matches.
  return unit.GetLength() > 0 && BLWideCompareNoCase(unit.GetText(), wanted.GetText()) == 0;
}

EFPTraining* TutorialTrainingEvent() {
  EFreeplay* controller = EFreeplay::Running();
  // An event of another class gives null, just as a missing controller does, so callers need a
  // single check.
  return controller != nullptr ? dynamic_cast<EFPTraining*>(controller->GetTrainingEvent()) : nullptr;
}

}  // namespace

// The pointer is not owned: whoever installs a HUD must keep it alive until it is replaced or null
// is set.
void SetFreeplayTutorialHud(FreeplayTutorialHud* hud) { InstalledTutorialHud() = hud; }

FreeplayTutorialHud& GetFreeplayTutorialHud() {
  FreeplayTutorialHud* hud = InstalledTutorialHud();
  return hud != nullptr ? *hud : DefaultTutorialHud();
}

// ---------------------------------------------------------------------------------------------
// The observer

EFPObserverTraining::EFPObserverTraining(int32_t eventId) : EFreeplayObserver(kType, 0) { (void)eventId; }

EFPObserverTraining::EFPObserverTraining() : EFreeplayObserver(kType) {}

EFPObserverTraining::~EFPObserverTraining() {
  GetFreeplayTutorialHud().CloseNotice();
  // A negative handle means that no hint was started.
  if (mHintSound >= 0) {
    if (ESoundSystem* sound = ESoundSystem::Get()) sound->StopSample(mHintSound);
  }
}

bool EFPObserverTraining::SerializeTo(BLArchive& archive) { return EFreeplayObserver::SerializeTo(archive); }

bool EFPObserverTraining::SerializeFrom(BLArchive& archive) {
  // When the base record fails to load, the restart flag is left as it was.
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  // Nothing of the steps is kept: the tutorial starts again from its reset.
  mRestartPending = true;
  return true;
}

BLString EFPObserverTraining::StepTextId(int32_t step) { return BLString(kTextPrefix) + TutorialStepDigits(step); }

BLString EFPObserverTraining::StepHintUrl(int32_t step) {
  return BLString(kHintFolder) + StepTextId(step) + BLString(".wav");
}

void EFPObserverTraining::PlayHint(int32_t step) {
  ESoundSystem* sound = ESoundSystem::Get();
  if (sound == nullptr) return;
  if (mHintSound >= 0) sound->StopSample(mHintSound);
  // Cleared before the file check, so a missing voice does not leave the handle of the stopped
  // sample behind.
  mHintSound = -1;
  const BLWString url = StepHintUrl(step).ToWide();
  // A voice the language does not have stays silent.
  if (!BLFileSystem::Exists(url.GetText())) return;
  mHintSound = sound->PlaySample2D(url.GetText(), false);
  if (ASoundRegistry* registry = ASoundRegistry::Get()) {
    registry->SetSampleCategory(mHintSound, kHintCategory);
    registry->UpdateVolume(mHintSound);
  }
}

// Step 3 also comes through here although it opened its notice without pausing.
void EFPObserverTraining::ResumeGame() {
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->SetTickMissionWhilePaused(false);
  game->Resume();
}

void EFPObserverTraining::ShowStep(int32_t step, bool pause, bool button) {
  // Keeps the index within mShown.
  if (step < 0 || step >= kStepCount) return;
  FreeplayTutorialHud& hud = GetFreeplayTutorialHud();
  Game* game = Game::Get();
  // The first call opens the notice and returns; later calls for the same step wait for it to
  // close. With the default HUD, which reports no notice as shown, such a step takes two ticks.
  if (!mShown[step]) {
    if (pause && game != nullptr) {
      // The tutorial still ticks while the game waits for the player's confirmation.
      game->SetTickMissionWhilePaused(true);
      game->Pause(false, false);
    }
    mShown[step] = true;
    // The notice looks the text up in the string tables.
    const BLWString textId = StepTextId(step).ToWide();
    float width = 0.0f, height = 0.0f;
    hud.GetScreenSize(width, height);
    // The notice is centred, at (960, 540) on a 1920 by 1080 screen; steps 6 to 9 move it down to
    // y = 820.
    const float lower = step >= 6 && step <= 9 ? kLowerNotice : 0.0f;
    hud.OpenNotice(textId, button, 0.5f * width, 0.5f * height + lower);
    PlayHint(step);
    return;
  }
  if (hud.IsNoticeShown()) return;
  ResumeGame();
  CountUp();
}

// Works in two phases: place the accident, then wait until the player's camera shows it. Both can
// happen in one tick if the place is already in view.
void EFPObserverTraining::UpdateAccidentStep() {
  FreeplayTutorialHud& hud = GetFreeplayTutorialHud();
  EFreeplay* controller = EFreeplay::Running();
  if (!mAccidentPlaced) {
    EFreeplayEvent* accident = controller != nullptr ? controller->GetEventRef(fpevents::kRefCarAccident) : nullptr;
    if (accident == nullptr) return;
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    // With any answer but 2 nothing has been shown or marked yet, so the next tick tries again.
    if (accident->Trigger(place, object, false) != 2) return;
    mAccidentPosition = place;
    hud.SetEventListTutorial();
    controller->OnEventTriggered(accident, place, object);
    ShowStep(3, false, false);
    hud.RaiseEventListAndMinimap();
    hud.SetMinimapTutorial();
    mAccidentPlaced = true;
  }
  if (hud.IsInCameraView(mAccidentPosition)) {
    // The notice is closed on the next tick, ahead of step 4 opening its own; closing it after
    // that would remove the new one.
    mCloseNotice = true;
    ResumeGame();
    CountUp();
  }
}

int32_t EFPObserverTraining::Update() {
  FreeplayTutorialHud& hud = GetFreeplayTutorialHud();
  if (mRestartPending) {
    hud.SetSupervisorTutorial();
    const EFPTraining* training = TutorialTrainingEvent();
    // While the cutscene runs the restart stays pending and each tick ends here. Without a
    // training event there is nothing to wait for.
    if (training != nullptr && training->IsCutsceneRunning()) return 0;
    mRestartPending = false;
    mStep = 0;
    for (bool& shown : mShown) shown = false;
    mCloseNotice = false;
    mAccidentPlaced = false;
    // These flags are false in a new observer, so steps 5, 6, 8 and 9 depend on this reset to open
    // their notices and raise their windows.
    mFirstTick5 = mFirstTick6 = mFirstTick8 = mFirstTick9 = true;
    mUnlockPending = true;
    return 0;
  }
  if (mCloseNotice) {
    hud.CloseNotice();
    mCloseNotice = false;
  }
  switch (mStep) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 7:
    case 10:
    case 11:
      // Called on every tick of the step; ShowStep itself tells the opening call from the waiting
      // ones and counts up.
      ShowStep(mStep, true, true);
      break;
    case 3:
      UpdateAccidentStep();
      break;
    case 5:
      if (mFirstTick5) {
        mFirstTick5 = false;
        ShowStep(5, false, false);
        hud.RaiseOrderMenu();
        break;
      }
      // Repeated each tick, so the menu stays open until the vehicle page shows.
      hud.KeepOrderMenuOpen();
      if (hud.IsVehiclePageShown()) {
        mCloseNotice = true;
        CountUp();
      }
      break;
    case 6:
      if (mFirstTick6) {
        mFirstTick6 = false;
        ShowStep(6, false, false);
        hud.RaiseVehiclePage();
        // True leaves the first entry selectable, which the check below relies on: the step ends
        // once the selected entry is the ordered vehicle.
        hud.LockVehicleEntries(true);
        break;
      }
      if (TutorialIsOrderedVehicle(hud.GetSelectedVehicleEntry())) {
        mCloseNotice = true;
        CountUp();
      }
      break;
    case 8:
      if (mFirstTick8) {
        mFirstTick8 = false;
        ShowStep(8, false, false);
        // False does not unlock anything: it locks the first entry too, now that the choice has
        // been made.
        hud.LockVehicleEntries(false);
        hud.RaiseVehicleInfo();
        hud.SetVehicleInfoTutorial(1);
        break;
      }
      // Both conditions must hold in the same tick: the window has reached state 3 and the
      // selection is still the ordered vehicle.
      if (hud.GetVehicleInfoState() == 3 && TutorialIsOrderedVehicle(hud.GetSelectedVehicleEntry())) {
        mCloseNotice = true;
        CountUp();
      }
      break;
    case 9:
      if (mFirstTick9) {
        mFirstTick9 = false;
        ShowStep(9, false, false);
        hud.LockVehicleEntries(false);
        hud.SetVehicleInfoTutorial(2);
        break;
      }
      // The step stays until a vehicle of type 7 moves (OnActionStart).
      if (mUnlockPending && hud.WasVehicleOrdered()) {
        mCloseNotice = true;
        // Limits this block to a single run; otherwise the windows would be unlocked and the
        // notice closed on each tick until the vehicle moves.
        mUnlockPending = false;
        hud.UnlockOrderWindows();
      }
      break;
    case 12: {
      EFreeplay* controller = EFreeplay::Running();
      if (controller != nullptr) {
        // The controller's running flag is cleared before the event is finished. Without a
        // controller the observer still ends, by answering 1.
        controller->SetTrainingRunning(false);
        if (EFreeplayEvent* training = controller->GetTrainingEvent()) training->Finish(true, false);
      }
      return 1;
    }
    default:
      break;
  }
  return 0;
}

int32_t EFPObserverTraining::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr || std::strcmp(className, "EActionMove") != 0) return 0;
  // An owner that is not a vehicle gives null and is ignored. Every path answers 0.
  const auto* vehicle = dynamic_cast<const EVehicle*>(info->owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != kVehicleType) return 0;
  // Closed directly rather than through mCloseNotice, so the notice is gone before the next Update
  // opens the following one.
  GetFreeplayTutorialHud().CloseNotice();
  CountUp();
  return 0;
}

void RegisterTutorialObserver() {
  // A load creates an empty observer here, and SerializeFrom then fills it.
  RegisterFreeplayObserverCreator(EFPObserverTraining::kType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverTraining()); });
  // A play names it to wait for the tutorial (it takes no words).
  RegisterFreeplayPlayObserver("EFPObserverTraining", EFPObserverTraining::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 // Any argument is refused with an error text and a null result,
                                 // so no observer is created.
                                 if (!args.empty()) {
                                   error = "EFPObserverTraining takes no words";
                                   return nullptr;
                                 }
                                 // The constructor ignores the number, so -1 has no effect.
                                 return new EFPObserverTraining(-1);
                               });
}
