// The freeplay tutorial's view of the in-game windows (FreeplayTutorialHud): the notice dialog
// shows the pages, the order menu opens the vehicle browser that holds the tutorial's vehicle, whose
// rows the tutorial locks, and the vehicle info window tells which vehicle the player chose and
// whether it waits for its target; an order has gone out once the game's order stack holds one
// on its way. The supervisor window, the event list and the minimap have no tutorial states of
// their own here: the tutorial leaves them as they are.
#include "gui/hud/freeplay_tutorial_hud.h"

#include "baselib/codepage.h"
#include "engine/overlay/overlay.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/notice_dialogs.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/vehicle_info.h"

namespace {

// The vehicle page that holds the tutorial's vehicle; the "Ambulance" page when none does.
CTrvVehicleBrowser* TutorialVehicleBrowser() {
  const BLWString unit = BLString(EFPObserverTraining::kOrderedVehicle).ToWide();
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr && browser->FindEntryByUnitId(unit) != nullptr) return browser;
  return TRVInterface::FindVehicleBrowser(BLWString(u"Ambulance"));
}

// The order menu's department button of the browser's department, -1 for none.
int TutorialDepartmentButton(const CTrvVehicleBrowser& browser) {
  for (int i = 0; i < CTrvOrderMenu::kDepartments; ++i)
    if (BLWideCompareNoCase(browser.GetDepartment().GetText(), CTrvOrderMenu::kDepartmentKeys[i]) == 0) return i;
  return -1;
}

class TrvTutorialHud final : public FreeplayTutorialHud {
 public:
  // The tutorial's pages keep a vehicle order that waits for its target: the page after the
  // order's confirmation asks the player to give that target.
  void OpenNotice(const BLWString& textId, bool button, float x, float y) override {
    CTrvNotice& notice = TRVInterface::GetNotice();
    notice.Show(textId, false, !button, false, false, true);
    notice.SetCentre(x, y);
  }
  // The notice stands in the GUI's logical screen, whatever the window's size: the page placed
  // lower for the order windows stays on it.
  void GetScreenSize(float& width, float& height) const override {
    width = eng::kGuiScreenWidth;
    height = eng::kGuiScreenHeight;
  }
  void CloseNotice() override {
    CTrvNotice& notice = TRVInterface::GetNotice();
    if (notice.IsOpen()) notice.Close();
  }
  bool IsNoticeShown() const override {
    const CTrvNotice& notice = TRVInterface::GetNotice();
    return notice.IsOpen() && !notice.IsSleeping();
  }
  void RaiseOrderMenu() override {}
  bool IsVehiclePageShown() const override {
    const CTrvVehicleBrowser* browser = TutorialVehicleBrowser();
    return browser != nullptr && browser->IsShown();
  }
  void RaiseVehiclePage() override {
    const CTrvVehicleBrowser* browser = TutorialVehicleBrowser();
    if (browser == nullptr || browser->IsShown()) return;
    const int department = TutorialDepartmentButton(*browser);
    if (CTrvOrderMenu* menu = TRVInterface::gOrderMenu; menu != nullptr && department >= 0) menu->OnDepartmentClicked(department);
  }
  void LockVehicleEntries(bool allButFirst) override {
    CTrvVehicleBrowser* browser = TutorialVehicleBrowser();
    if (browser == nullptr) return;
    if (allButFirst) {
      // The row left open is the tutorial's vehicle's (the page's first row when it has none).
      const VehicleListEntry* entry = browser->FindEntryByUnitId(BLString(EFPObserverTraining::kOrderedVehicle).ToWide());
      browser->LockRowsExcept(entry != nullptr ? entry->index : 0);
    } else {
      browser->LockAllRows();
    }
  }
  BLWString GetSelectedVehicleEntry() const override {
    const CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
    return info != nullptr && info->IsOpen() ? info->GetShownUnit() : BLWString();
  }
  int32_t GetVehicleInfoState() const override {
    const CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
    if (info == nullptr || !info->IsOpen()) return 0;
    return info->IsWaitingForTarget() ? 3 : 1;
  }
  bool WasVehicleOrdered() const override {
    Game* game = Game::Get();
    return game != nullptr && !game->GetOrderStack().GetActiveOrders().empty();
  }
  void UnlockOrderWindows() override {
    if (CTrvVehicleBrowser* browser = TutorialVehicleBrowser()) browser->UnlockRows();
  }
};

TrvTutorialHud gTrvTutorialHud;

}  // namespace

namespace TRVInterface {

void InstallFreeplayTutorialHud(bool install) { SetFreeplayTutorialHud(install ? &gTrvTutorialHud : nullptr); }

}  // namespace TRVInterface
