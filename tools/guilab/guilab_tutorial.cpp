/*
 * Binds three keys that show a tutorial message or start a voice calibration, and logs what the
 * screens do. The key handlers are free functions, so they share the log and the probe button
 * through file-level variables that Build and the first message set and Destroy clears. Update
 * drives the audio and the microphone once per frame and then writes a state line for the message,
 * the overlay and the calibration window when it has changed. Build must run before Update does
 * anything.
 */
#include "tools/guilab/guilab_tutorial.h"

#include <cstdint>
#include <memory>

#include "audio/audio.h"
#include "audio/microphone.h"
#include "engine/timer.h"
#include "game/session/game.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/script_hud_windows.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/voice_calibration.h"
#include "input/inputmgr.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace {

// The T key shows the message; K calibrates with the made-up tone and J with the real recording
// device.
constexpr const char* kGuilabTutorialMessageKey = "Keyboard0.T";
constexpr const char* kGuilabCalibrationKey = "Keyboard0.K";
constexpr const char* kGuilabDeviceCalibrationKey = "Keyboard0.J";
// The tutorial voice the sound tool makes for this window (2.5 seconds).
constexpr const char* kGuilabTutorialVoice = "mod:Audio/FX/Voices/Tutorial/TUTORIAL_PAGE_01.wav";
constexpr float kGuilabCalibrationSeconds = 2.0f;

// Null before Build and after Destroy, and also when Build got no log, so the functions below test
// it before writing.
std::FILE* gGuilabTutorialLog = nullptr;

// The button under the message's abort button: it logs how it was pressed.
class GuilabTutorialProbe final : public UINonModalDialog {
 public:
  // Builds the content in code, without a layout file. The button's size is a placeholder until
  // PlaceUnder gives it the rectangle of another element.
  bool LoadLayout() override {
    mButton = new UIGeneralButton();
    mButton->SetImage(BLWString(u"base:gui/white4x4.dds"));
    mButton->SetRect(0, 0, 24, 24);
    mButton->SetColor(BLColor(60, 200, 90, 255));
    AddChild(mButton);
    SetRect(0, 0, 1024, 768);
    return true;
  }
  // The pointer is dropped before the base class clears the children; HandleEvent and PlaceUnder
  // test it for null.
  void Clear() override {
    mButton = nullptr;
    UIContainer::Clear();
  }
  bool HandleEvent(const UIEvent& event) override {
    if (mButton == nullptr || event.sender != mButton) return UIContainer::HandleEvent(event);
    // A press is logged as 0 and a right press as 1. Other events of the button give -1: they are
    // not logged but still count as handled.
    const int button = event.code == kUIEventPressed ? 0 : event.code == kUIEventRightPressed ? 1 : -1;
    if (button >= 0 && gGuilabTutorialLog != nullptr) {
      std::fprintf(gGuilabTutorialLog, "probe pressed %d\n", button);
      std::fflush(gGuilabTutorialLog);
    }
    return true;
  }
  // The button moves under the element.
  void PlaceUnder(const UIElement& element) {
    // The dialog stands at 0, 0, so the element's absolute position can serve as the button's
    // position inside it, and both cover the same rectangle.
    if (mButton == nullptr) return;
    UITransform t;
    element.GetAbsoluteTransform(t);
    mButton->SetPosition(t.GetAbsoluteLeft(), t.GetAbsoluteTop());
    mButton->SetSize(element.GetWidth(), element.GetHeight());
  }

 private:
  UIGeneralButton* mButton = nullptr;
};

GuilabTutorialProbe* gGuilabTutorialProbe = nullptr;

// A recording device that delivers a steady tone at the recording rate of the steady clock.
class GuilabTutorialCapture final : public AMicrophoneCapture {
 public:
  bool Open(int frequency, int /*samples*/) override {
    mFrequency = frequency;
    return true;
  }
  bool Start() override {
    mStart = mClock.Now();
    return true;
  }
  // Samples due since Start minus those already read: at 8000 per second, half a second in and
  // with 3000 read, 4000 - 3000 = 1000 are available.
  int Available() override { return static_cast<int>((mClock.Now() - mStart) * mFrequency) - mDelivered; }
  void Read(uint8_t* out, int samples) override {
    // A square wave: ten samples of 68, then ten of 188, which is 60 below and above the middle
    // value 128. The count runs on between reads, so the tone does not jump where one block ends
    // and the next begins.
    for (int i = 0; i < samples; ++i, ++mDelivered) out[i] = static_cast<uint8_t>((mDelivered / 10) % 2 ? 188 : 68);
  }
  void Stop() override {}
  bool Close() override { return true; }

 private:
  eng::SteadyClock mClock;
  double mStart = 0.0;
  int mFrequency = 0;
  int mDelivered = 0;
};

// Answers the microphone's question whether the talk key is held, so a calibration runs without
// anybody holding it.
bool GuilabTutorialSpaceHeld() { return true; }

void GuilabTutorialShowMessage() {
  // The probe is made on the first press and opened before the message; later presses only move
  // it.
  if (gGuilabTutorialProbe == nullptr) {
    gGuilabTutorialProbe = new GuilabTutorialProbe();
    gGuilabTutorialProbe->Open(nullptr);
  }
  // As a mission script shows it: the overlay first, then the message with its voice.
  Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", kGuilabTutorialVoice, -1.0f);
  const CTrvTutorialMessage& message = TRVInterface::GetTutorialMessage();
  // Without an abort button there is nothing to put the probe under and no centre to log.
  if (message.GetAbortButton() == nullptr) return;
  gGuilabTutorialProbe->PlaceUnder(*message.GetAbortButton());
  // Where the abort button's centre stands, for a click on it.
  UITransform t;
  // The centre is the left or top edge plus half the size: left 700 and width 24 give x 712.
  message.GetAbortButton()->GetAbsoluteTransform(t);
  if (gGuilabTutorialLog != nullptr) {
    std::fprintf(gGuilabTutorialLog, "tutorial abort x %d y %d\n",
                 static_cast<int>(t.GetAbsoluteLeft() + message.GetAbortButton()->GetWidth() * 0.5f),
                 static_cast<int>(t.GetAbsoluteTop() + message.GetAbortButton()->GetHeight() * 0.5f));
    std::fflush(gGuilabTutorialLog);
  }
}

void GuilabTutorialCalibrate(bool device) {
  CTrvVoiceCalibrationWindow& window = TRVInterface::GetVoiceCalibrationWindow();
  window.ShowDialog();
  window.SetLevel(0.0f);
  AMicrophone* microphone = AMicrophone::Get();
  // The microphone is made on the first calibration and used again by later ones, until Destroy.
  if (microphone == nullptr) microphone = AMicrophone::Create();
  // The source is chosen anew on each press and before the capture starts, so K after J goes back
  // to the tone.
  if (device)
    microphone->SetCaptureFactory(&ACreateOpenALCapture);
  else
    microphone->SetCaptureFactory([] { return std::make_unique<GuilabTutorialCapture>(); });
  AMicrophone::SetKeyHeldFunc(&GuilabTutorialSpaceHeld);
  const bool started = microphone->StartCapture(kGuilabCalibrationSeconds,
                                                &CTrvVoiceCalibrationWindow::OnCaptureProgress, nullptr);
  if (gGuilabTutorialLog != nullptr) {
    std::fprintf(gGuilabTutorialLog, "calibration capture %d\n", started ? 1 : 0);
    std::fflush(gGuilabTutorialLog);
  }
}

// Whether each key was down at its last event, indexed by the number its binding passes: 0
// message, 1 tone, 2 device.
bool gGuilabTutorialKeys[3] = {};

// Acts only when a key goes from up to down: the values 0, 1, 1, 0, 1 act twice, not three times.
// The key is used as an index unchecked, so it must be 0 to 2.
void GuilabTutorialKey(int key, float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabTutorialKeys[key]) {
    if (key == 0)
      GuilabTutorialShowMessage();
    else
      GuilabTutorialCalibrate(key == 2);
  }
  gGuilabTutorialKeys[key] = down;
}

}  // namespace

// Destroy returns at once when it has already run, so calling it by hand before this does no harm.
GuilabTutorialDemo::~GuilabTutorialDemo() { Destroy(); }

bool GuilabTutorialDemo::Build(std::FILE* log) {
  mLog = log;
  gGuilabTutorialLog = log;
  mAudio = InitAudio();
  InstallScriptHud(true);
  // The calibration window holds the menu background, which the front end's screens make.
  if (TRVInterface::gMenuBackground == nullptr) TRVInterface::CreateMenus();
  if (InputManager* input = InputManager::Get()) {
    input->HardBind(kGuilabTutorialMessageKey, [](float value) { GuilabTutorialKey(0, value); });
    input->HardBind(kGuilabCalibrationKey, [](float value) { GuilabTutorialKey(1, value); });
    input->HardBind(kGuilabDeviceCalibrationKey, [](float value) { GuilabTutorialKey(2, value); });
  }
  mBuilt = true;
  // False means only that the audio did not start. The HUD and the key bindings are in place by
  // then and mBuilt is set, so Destroy still has work to do.
  return mAudio;
}

void GuilabTutorialDemo::Update() {
  if (!mBuilt) return;
  // Audio and microphone are driven before the log is looked at, so the demo also works without
  // one.
  if (mAudio) UpdateAudio();
  if (AMicrophone* microphone = AMicrophone::Get()) microphone->Update();
  if (mLog == nullptr) return;
  char line[160];
  const CTrvTutorialMessage& message = TRVInterface::GetTutorialMessage();
  // A message without a parent is closed; its voice and alpha are then logged as 0, so leftover
  // values make no extra lines.
  const bool open = message.GetParent() != nullptr;
  // The alpha in tenths, so that the fade shows as a few lines.
  std::snprintf(line, sizeof(line), "tutorial message open %d voice %d alpha %.1f", open ? 1 : 0,
                open && message.IsVoicePlaying() ? 1 : 0, open ? message.GetAlpha() : 0.0f);
  if (line != mMessageLogged) {
    mMessageLogged = line;
    std::fprintf(mLog, "%s\n", line);
  }
  const CTrvTutorialOverlay& overlay = TRVInterface::GetTutorialOverlay();
  const UIElement* picture = overlay.GetOverlayBitmap();
  std::snprintf(line, sizeof(line), "tutorial overlay open %d awake %d", overlay.GetParent() != nullptr ? 1 : 0,
                picture != nullptr && !picture->IsSleeping() ? 1 : 0);
  if (line != mOverlayLogged) {
    mOverlayLogged = line;
    std::fprintf(mLog, "%s\n", line);
  }
  const CTrvVoiceCalibrationWindow& window = TRVInterface::GetVoiceCalibrationWindow();
  const UIStaticBitmap* bar = window.GetProgressBar();
  // Two decimals and whole pixels keep small steps out of the log. Adding 0.5 rounds the width:
  // 101.6 gives 102.
  std::snprintf(line, sizeof(line), "calibration open %d progress %.2f width %d", window.IsOpen() ? 1 : 0,
                window.IsOpen() ? window.GetShownProgress() : 0.0f,
                bar != nullptr ? static_cast<int>(bar->GetWidth() + 0.5f) : 0);
  if (line != mCalibrationLogged) {
    mCalibrationLogged = line;
    std::fprintf(mLog, "%s\n", line);
  }
  std::fflush(mLog);
}

void GuilabTutorialDemo::Destroy() {
  if (!mBuilt) return;
  mBuilt = false;
  if (InputManager* input = InputManager::Get())
    for (const char* key : {kGuilabTutorialMessageKey, kGuilabCalibrationKey, kGuilabDeviceCalibrationKey})
      input->HardUnbind(key);
  // The key test is taken back before the microphone goes, so that it does not outlast this demo.
  AMicrophone::SetKeyHeldFunc(nullptr);
  AMicrophone::Destroy();
  if (gGuilabTutorialProbe != nullptr) {
    // Closed only while it is still attached to a parent, then deleted. The pointer is set to null
    // so that a message after another Build makes a new probe.
    if (gGuilabTutorialProbe->GetParent() != nullptr) gGuilabTutorialProbe->Close();
    UIDeleteElement(gGuilabTutorialProbe);
    gGuilabTutorialProbe = nullptr;
  }
  TRVInterface::CloseTutorialScreens();
  TRVInterface::DestroyMenus();
  InstallScriptHud(false);
  // The audio ends after the screens are gone, and only if InitAudio had succeeded.
  if (mAudio) DeInitAudio();
  mAudio = false;
  gGuilabTutorialLog = nullptr;
}
