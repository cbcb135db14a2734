#include "gui/frontend/frontend_screens.h"

#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"

namespace FrontEnd {

CTrvMenuNotice& GetMenuNotice() {
  static CTrvMenuNotice notice;
  return notice;
}

std::vector<CTrvBaseWindow*> GetEscapeScreens() {
  using namespace TRVInterface;
  return {gOptionsMenu, gMainMenuInGame, gDownloadScreen, gLoadingScreen, gMainMenu};
}

bool OfferEscape() {
  if (GetMenuNotice().IsShowing()) return true;
  for (CTrvBaseWindow* screen : GetEscapeScreens()) {
    if (screen == nullptr || !screen->IsOpen() || screen->IsSleeping()) continue;
    if (auto* menu = dynamic_cast<CTrvMenuScreen*>(screen))
      menu->Back();
    else
      screen->HideDialog();
    return true;
  }
  return false;
}

void CloseStaticScreens() {
  CTrvMenuNotice& notice = GetMenuNotice();
  if (notice.IsOpen()) notice.Close();
}

}  // namespace FrontEnd
