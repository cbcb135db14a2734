/*
 * Carries out script calls such as hiding a window, blinking a command or opening the tutorial box
 * on the live HUD. One stateless object sits behind the ScriptHud interface and forwards each call
 * to UIManager or to TRVInterface, which hold all the state. Calls that name a window first turn
 * the enum into a pointer through Find or FindLesson, and a null result ends the call without
 * effect. Pointers are read afresh on every call, so the HUD's windows may come and go between
 * calls. InstallScriptHud connects the object to the session and takes it out again.
 */
#include "gui/hud/script_hud_windows.h"

#include "game/session/script_hud.h"
#include "game/session/session_front_end.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/interface.h"
#include "gui/hud/navigator.h"
#include "gui/hud/objectives.h"
#include "gui/hud/radar.h"
#include "gui/hud/tutorial_pages.h"
#include "ui/static_elements.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/vehicle_info.h"
#include "ui/cursor.h"
#include "ui/manager.h"

namespace {

class TrvScriptHud final : public ScriptHud {
 public:
  // Without a UI manager the answer is false and x and y keep the values the caller gave them, so
  // the result must be tested before they are used.
  bool ScreenToVirtual(float screenX, float screenY, float& x, float& y) const override {
    if (UIManager::Get() == nullptr) return false;
    x = UIManager::ScreenToVirtualX(screenX);
    y = UIManager::ScreenToVirtualY(screenY);
    return true;
  }
  void SetCursorHidden(bool hidden) override {
    UIManager* manager = UIManager::Get();
    // Manager and cursor are tested in turn, since a manager may exist while it has no cursor.
    UICursor* cursor = manager != nullptr ? manager->GetCursor() : nullptr;
    if (cursor == nullptr) return;
    if (hidden)
      cursor->Hide();
    else
      cursor->Show();
  }

  void SetNavigatorButtonsEnabled(bool enabled) override {
    CTrvNavigator* navigator = TRVInterface::gNavigator;
    if (navigator == nullptr) return;
    if (enabled)
      navigator->EnableControls();
    else
      navigator->DisableControls();
  }

  void HideHud() override { TRVInterface::HideIngameGui(false); }
  void ShowHud() override { TRVInterface::ShowIngameGui(false, false); }
  // Switches without any fade. Opening takes two steps, ShowDialog to bring the window up and
  // SetOpened to put it in its open state; closing needs SetClosed alone.
  void SetWindowShown(Window window, bool shown) override {
    CTrvBaseWindow* found = Find(window);
    if (found == nullptr) return;
    if (shown) {
      found->ShowDialog();
      found->SetOpened();
    } else {
      found->SetClosed();
    }
  }
  // A window that does not exist counts as not shown, so a script cannot tell the two cases apart.
  bool IsWindowShown(Window window) const override {
    const CTrvBaseWindow* found = Find(window);
    return found != nullptr && found->IsShown();
  }
  // A fading window fades in from closed; any other shows at once.
  void FadeInWindow(Window window, float from) override {
    (void)from;
    CTrvBaseWindow* found = Find(window);
    if (found == nullptr) return;
    found->ShowDialog();
    if (found->GetMode() == CTrvBaseWindow::kModeFade) {
      // Closing first gives the slide a defined start: a window that was already open runs through
      // its fade again instead of staying as it is.
      found->SetClosed();
      found->SlideIn(0.0f);
    } else {
      found->SetOpened();
    }
  }
  // A fading window fades out; any other closes at once. A window already closed stays so.
  void FadeOutWindow(Window window) override {
    CTrvBaseWindow* found = Find(window);
    if (found == nullptr || !found->IsOpen()) return;
    if (found->GetMode() == CTrvBaseWindow::kModeFade)
      found->SlideOut();
    else
      found->SetClosed();
  }
  void OpenMainMenu() override { GetSessionFrontEnd().ShowMainMenu(); }

  void CloseVehicleBrowsers() override {
    // A slot of the array may be null, so each one is tested before it slides out.
    for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers) {
      if (browser != nullptr) browser->SlideOut();
    }
  }
  // The lock is kept by TRVInterface and not here, so this setter and the getter below share it
  // with the rest of the HUD.
  void SetVehicleBrowsersLocked(bool locked) override { TRVInterface::SetDepartmentKeysLocked(locked); }
  bool AreVehicleBrowsersLocked() const override { return TRVInterface::AreDepartmentKeysLocked(); }
  void SetButtonFilter(bool on) override {
    UIManager* manager = UIManager::Get();
    if (manager == nullptr) return;
    if (on)
      manager->EnableButtonFilter();
    else
      manager->DisableButtonFilter();
  }
  // The pop-up menu's button of the command blinks: 1 done, 0 no such entry, -1 no menu.
  int BlinkPopupCommand(const char* name, bool blinking) override {
    CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
    if (menu == nullptr) return -1;
    return menu->BlinkCommand(name, blinking) ? 1 : 0;
  }
  // Brings the HUD to the bare state a tutorial starts from. The navigator, the command panel and
  // the vehicle browsers are not touched here. The button filter stays on after this call until
  // something switches it off, for instance SetButtonFilter(false).
  void ResetHudForTutorial() override {
    // The info bar drops its object before it is closed, so it does not come back with the old
    // unit when a lesson opens it.
    if (TRVInterface::gInfos != nullptr) TRVInterface::gInfos->SetObject(nullptr, true);
    SetWindowShown(kRadar, false);
    SetWindowShown(kInfoBar, false);
    if (TRVInterface::gVehicleInfo != nullptr) TRVInterface::gVehicleInfo->SetClosed();
    SetButtonFilter(true);
  }
  void SetRadarMapImage(const char* url) override { GetSessionFrontEnd().SetRadarMapImage(BLWString(url)); }

  // The instruction box: active while a script shows it. The session places it after opening.
  bool IsInstructionOpen() const override { return TRVInterface::GetTutorialInstruction().IsActive(); }
  void CloseInstruction() override { TRVInterface::GetTutorialInstruction().Hide(); }
  // Returns the height of the box's text element, which lets the caller work out the size and
  // place it then sets through SetInstructionHeight, SetInstructionLeft and SetInstructionTop. The
  // height is read after Show, once the new text has been handed over; without a text element it
  // is 0.
  float OpenInstruction(const char* textId) override {
    CTrvTutorialInstruction& instruction = TRVInterface::GetTutorialInstruction();
    instruction.Show(BLWString(textId), -1.0f, -1.0f);
    const UIElement* text = instruction.GetText();
    return text != nullptr ? text->GetHeight() : 0.0f;
  }
  void SetInstructionHeight(float height) override { TRVInterface::GetTutorialInstruction().SetHeight(height); }
  void SetInstructionLeft(float x) override { TRVInterface::GetTutorialInstruction().SetX(x, false, false); }
  void SetInstructionTop(float y) override { TRVInterface::GetTutorialInstruction().SetY(y, false, false); }

  // The message places itself, plays its voice and fades out after it.
  bool ShowWholeTutorialMessage(const char* textId, const char* voice, float y) override {
    CTrvTutorialMessage& message = TRVInterface::GetTutorialMessage();
    message.Show(BLWString(textId), BLWString(voice), y);
    return true;
  }
  // Having a parent is the test for being open: the message object itself can be reached at any
  // time, but it hangs in the element tree only while it is up. The overlay below is tested the
  // same way.
  bool IsTutorialMessageOpen() const override { return TRVInterface::GetTutorialMessage().GetParent() != nullptr; }
  void SetTutorialVoicePaused(bool paused) override { TRVInterface::GetTutorialMessage().SetVoicePaused(paused); }

  // The overlay: opened once, its picture woken and put to sleep.
  bool IsTutorialOverlayOpen() const override { return TRVInterface::GetTutorialOverlay().GetParent() != nullptr; }
  void OpenTutorialOverlay() override {
    CTrvTutorialOverlay& overlay = TRVInterface::GetTutorialOverlay();
    if (overlay.GetParent() == nullptr) overlay.Open(nullptr);
  }
  // Changes the picture only. It neither opens nor closes the overlay, which is left to
  // OpenTutorialOverlay and CloseTutorialOverlay.
  void SetTutorialOverlayBitmapShown(bool shown) override {
    CTrvTutorialOverlay& overlay = TRVInterface::GetTutorialOverlay();
    if (shown)
      overlay.ShowOverlay();
    else
      overlay.HideOverlay();
  }
  void CloseTutorialOverlay() override {
    CTrvTutorialOverlay& overlay = TRVInterface::GetTutorialOverlay();
    // The counterpart of the test in OpenTutorialOverlay: closing an overlay that is not open does
    // nothing, so scripts may call either one repeatedly.
    if (overlay.GetParent() != nullptr) overlay.Close();
  }

  // The notice the scripts show is modal: it waits for its answer.
  void ShowTutorialNotice(const char* textId) override {
    if (CTrvTutorialNotice* notice = TRVInterface::gTutorialNotice) notice->Show(BLWString(textId), true);
  }
  void CloseTutorialNotice() override {
    if (CTrvTutorialNotice* notice = TRVInterface::gTutorialNotice) notice->HideDialog();
  }
  // False means either not accepted or no notice at all. A script that needs to know whether the
  // player has answered yet has to ask IsTutorialNoticeOpen as well.
  bool GetTutorialNoticeResult() const override {
    const CTrvTutorialNotice* notice = TRVInterface::gTutorialNotice;
    return notice != nullptr && notice->IsAccepted();
  }
  bool IsTutorialNoticeOpen() const override {
    const CTrvTutorialNotice* notice = TRVInterface::gTutorialNotice;
    // Both tests are needed, because a notice can still be in its open state while it sleeps, and
    // then it does not count as open.
    return notice != nullptr && notice->IsOpen() && !notice->IsSleeping();
  }
  void ResetTutorialNotice() override {
    if (CTrvTutorialNotice* notice = TRVInterface::gTutorialNotice) notice->ResetAnimation();
  }

  // The tutorial's lessons bring the windows back one by one: woken and slid in over the time.
  void OpenLessonWindow(LessonWindow window, float seconds) override {
    CTrvBaseWindow* found = FindLesson(window);
    if (found == nullptr) return;
    found->ShowDialog();
    // The time has to be set before SlideIn starts the movement. A window of another mode ignores
    // the seconds but is still closed and slid in, unlike in FadeInWindow, where it opens at once.
    if (found->GetMode() == CTrvBaseWindow::kModeFade) found->SetFade(seconds);
    found->SetClosed();
    found->SlideIn(0.0f);
  }
  void SetHeliCameraIconAwake(bool awake) override {
    // The icon is handled as a plain element and not as a window, so it is woken and put to sleep
    // instead of opened and closed.
    UIElement* icon = TRVInterface::gCameraIcon;
    if (icon == nullptr) return;
    if (awake)
      icon->WakeUp();
    else
      icon->Sleep();
  }
  void SetLessonWindowButtonAwake(LessonWindow window, const char* button, bool awake) override {
    CTrvBaseWindow* found = FindLesson(window);
    // The null test on the name comes before FindElement. A missing window, a null name and an
    // unknown button all end in a null element and leave the HUD unchanged.
    UIElement* element = found != nullptr && button != nullptr ? found->FindElement(button) : nullptr;
    if (element == nullptr) return;
    if (awake)
      element->WakeUp();
    else
      element->Sleep();
  }

 private:
  static CTrvBaseWindow* FindLesson(LessonWindow window) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a newly added lesson window. The count and values outside the enum fall through to null,
    // which callers treat like a window not yet built.
    switch (window) {
      case kLessonNavigator:
        return TRVInterface::gNavigator;
      case kLessonInfoBar:
        return TRVInterface::gInfos;
      case kLessonObjectives:
        return TRVInterface::gObjectives;
      case kLessonWindowCount:
        break;
    }
    return nullptr;
  }
  // Maps the script's window number to the HUD global. The two browsers are slots of one array, 0
  // for ambulance and 1 for fire, so this mapping must change together with the order in
  // gVehicleBrowsers.
  static CTrvBaseWindow* Find(Window window) {
    switch (window) {
      case kRadar:
        return TRVInterface::gRadar;
      case kNavigator:
        return TRVInterface::gNavigator;
      case kInfoBar:
        return TRVInterface::gInfos;
      case kCommandPanel:
        return TRVInterface::gActions;
      case kAmbulanceBrowser:
        return TRVInterface::gVehicleBrowsers[0];
      case kFireBrowser:
        return TRVInterface::gVehicleBrowsers[1];
      case kWindowCount:
        break;
    }
    return nullptr;
  }
};

// The one instance. Its address also serves as the mark by which InstallScriptHud recognises its
// own installation.
TrvScriptHud gTrvScriptHud;

}  // namespace

void InstallScriptHud(bool install) {
  // Removal takes effect only while this object is still the installed one. If another ScriptHud
  // has been set in the meantime, it stays in place.
  if (install) {
    SetScriptHud(&gTrvScriptHud);
  } else if (&GetScriptHud() == &gTrvScriptHud) {
    SetScriptHud(nullptr);
  }
}
