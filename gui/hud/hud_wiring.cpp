#include "gui/hud/hud_wiring.h"

#include "app/app_hooks.h"
#include "game/session/session_cursor.h"
#include "game/session/session_front_end.h"
#include "gui/hud/interface.h"
#include "ui/cursor.h"
#include "ui/manager.h"

namespace {

// What starting and ending a game asks of the HUD; the rest of the front end keeps the
// do-nothing answers until the menus are built.
class TrvHudFrontEnd final : public SessionFrontEnd {
 public:
  void ShowHud() override { TRVInterface::ShowIngameGui(); }
  void HideHud() override { TRVInterface::HideIngameGui(); }
  void RestoreAndHideHud() override { TRVInterface::HideIngameGui(); }
  void SetupHud(bool /*campaign*/, const char* /*tipsTextId*/) override { TRVInterface::ResetHud(); }
  void ClearHudForNextGame() override { TRVInterface::ResetHud(); }
};

TrvHudFrontEnd gTrvHudFrontEnd;

// The session's mouse cursor on the GUI's pointer: the image with its hotspot; the mode, the
// not-allowed mark and the pulse are kept here for the HUD's windows that read them.
class TrvHudCursor final : public SessionCursorHud {
 public:
  bool HasCursor() const override { return Cursor() != nullptr; }
  bool IsMainMenuShown() const override { return GetSessionFrontEnd().IsMainMenuShown(); }
  // The world under the mouse needs the pointer even while no window of the GUI is open (a map
  // shown without the HUD): a hidden pointer shows again when the session gives it an image.
  void SetImage(const char* image, int hotX, int hotY, int mode, int32_t unitId) override {
    if (UICursor* cursor = Cursor(); cursor != nullptr && image != nullptr) {
      cursor->SetImage(BLWString(image), hotX, hotY);
      if (!cursor->IsVisible()) cursor->Show();
    }
    if (mode >= 0) SetMode(mode, unitId);
  }
  void SetMode(int mode, int32_t unitId) override {
    mMode = mode;
    mUnitId = mMode == session_cursor::kModeUnit ? unitId : -1;
  }
  void SetUsesModes(bool on) override { mUsesModes = on; }
  void SetNotAllowedMark(bool on) override { mNotAllowed = on; }
  void SetPulse(bool on) override { mPulse = on; }

 private:
  static UICursor* Cursor() {
    UIManager* manager = UIManager::Get();
    return manager != nullptr ? manager->GetCursor() : nullptr;
  }
  int mMode = 0;
  int32_t mUnitId = -1;
  bool mUsesModes = false;
  bool mNotAllowed = false;
  bool mPulse = false;
};

TrvHudCursor gTrvHudCursor;
void (*gTrvHudPreviousRegister)() = nullptr;
void (*gTrvHudPreviousCreate)() = nullptr;
void (*gTrvHudPreviousDestroy)() = nullptr;

void TrvHudRegisterTypes() {
  if (gTrvHudPreviousRegister != nullptr) gTrvHudPreviousRegister();
  TRVInterface::InitElementTypes();
}

void TrvHudCreate() {
  if (gTrvHudPreviousCreate != nullptr) gTrvHudPreviousCreate();
  TRVInterface::CreateIngameGui();
  SetSessionFrontEnd(&gTrvHudFrontEnd);
  SetSessionCursorHud(&gTrvHudCursor);
}

void TrvHudDestroy() {
  SetSessionCursorHud(nullptr);
  SetSessionFrontEnd(nullptr);
  TRVInterface::Shutdown();
  if (gTrvHudPreviousDestroy != nullptr) gTrvHudPreviousDestroy();
}

}  // namespace

void InstallHudHooks(AppHooks& hooks) {
  if (hooks.frontEnd.registerGuiElementTypes != &TrvHudRegisterTypes) {
    gTrvHudPreviousRegister = hooks.frontEnd.registerGuiElementTypes;
    hooks.frontEnd.registerGuiElementTypes = &TrvHudRegisterTypes;
  }
  if (hooks.services.gui.create != &TrvHudCreate) {
    gTrvHudPreviousCreate = hooks.services.gui.create;
    hooks.services.gui.create = &TrvHudCreate;
  }
  if (hooks.services.gui.destroy != &TrvHudDestroy) {
    gTrvHudPreviousDestroy = hooks.services.gui.destroy;
    hooks.services.gui.destroy = &TrvHudDestroy;
  }
}
