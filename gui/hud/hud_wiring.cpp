#include "gui/hud/hud_wiring.h"

#include "app/app_hooks.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "ui/manager.h"

namespace {

// The start of the HUD that fits the running game: a campaign mission, the freeplay
// controller's campaign kind, or any other freeplay game.
void TrvHudStartForSession(bool campaign, bool freeplay) {
  if (!freeplay)
    TRVInterface::StartMissionHud();
  else if (campaign)
    TRVInterface::StartFreeplayCampaignHud();
  else
    TRVInterface::StartFreeplayHud();
}

// What starting and ending a game and its cut scenes ask of the HUD; the rest of the front end
// keeps the do-nothing answers until the menus are built.
class TrvHudFrontEnd final : public SessionFrontEnd {
 public:
  void ShowHud() override {
    // A game that started without the HUD's set-up (the console's "mission") gets the start
    // of its kind before the HUD comes back.
    const Game* game = Game::Get();
    if (!mStarted && game != nullptr && game->GetMission() != nullptr) {
      const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
      TrvHudStartForSession(freeplay != nullptr && freeplay->GetStartKind() == 2, game->IsFreeplayStyle());
      mStarted = true;
    }
    UIManager* manager = UIManager::Get();
    if (manager != nullptr && !manager->IsActive()) manager->Activate();
    TRVInterface::ShowIngameGui(true, false);
  }
  void HideHud() override { TRVInterface::HideIngameGui(true); }
  void RestoreAndHideHud() override {
    TRVInterface::ShowIngameGui(false, false);
    TRVInterface::HideIngameGui(false);
  }
  // A mission's set-up comes without tips; the freeplay's with them.
  void SetupHud(bool campaign, const char* tipsTextId) override {
    TrvHudStartForSession(campaign, tipsTextId != nullptr);
    mStarted = true;
  }
  void ClearHudForNextGame() override {
    TRVInterface::ResetHud();
    mStarted = false;
  }
  void Forget() { mStarted = false; }

 private:
  bool mStarted = false;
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
  gTrvHudFrontEnd.Forget();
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
