#include "gui/hud/hud_wiring.h"

#include "app/app_hooks.h"
#include "game/session/session_front_end.h"
#include "gui/hud/interface.h"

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
}

void TrvHudDestroy() {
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
