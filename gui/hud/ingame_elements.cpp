/*
 * Gathers the game's own UI element factories into a new vector on each call, taking some from
 * accessors declared with their types and making the rest here through a template that keeps one
 * factory per type.
 */
#include "gui/hud/ingame_elements.h"

#include "gui/blink_text.h"
#include "gui/credits_box.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/mission_list.h"
#include "gui/hud/mod_list.h"
#include "gui/hud/savegame_list.h"
#include "gui/hud/server_list.h"
#include "gui/hud/squad_list.h"
#include "gui/hud/thermal_view.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/scroll_text.h"
#include "gui/simple_button.h"
#include "gui/trv_button.h"
#include "gui/window_bg.h"
#include "ui/manager.h"

namespace {

// Each T has its own static, so the name counts only on the first call for that type: a later call
// for UITrvModList under another name would still return the factory made as "UITrvModList".
template <class T>
BLFactory* TrvElementFactory(const char* name) {
  // Made on the first call and kept to the program's end, as every element factory.
  static UIElementFactory<T> factory(name);
  // The pointer stays valid after the return because the factory is static, so a caller must not
  // delete it.
  return &factory;
}

}  // namespace

namespace TRVInterface {

std::vector<BLFactory*> GetElementTypeFactories() {
  // An entry's position is its registration order. Nothing here ties the list to
  // kElementTypeCount, so adding or removing an entry means changing that constant too.
  return {
      &UITrvButtonFactory(),
      &UITrvSimpleButtonFactory(),
      TrvElementFactory<UITrvVehicleList>("UITrvVehicleList"),
      TrvElementFactory<UITrvVehicleListElement>("UITrvVehicleListElement"),
      &UITrvWindowBgBitmapFactory(),
      &UITrvWindowBgCenterBitmapFactory(),
      &UITrvWindowBgContentsFactory(),
      &UITrvWindowBGFactory(),
      &UITrvScrollTextFactory(),
      TrvElementFactory<UITrvModList>("UITrvModList"),
      TrvElementFactory<UITrvModListElement>("UITrvModListElement"),
      &UITrvCreditsBoxFactory(),
      TrvElementFactory<UITrvMissionList>("UITrvMissionList"),
      TrvElementFactory<UITrvMissionListElement>("UITrvMissionListElement"),
      TrvElementFactory<UITrvSaveGameList>("UITrvSaveGameList"),
      TrvElementFactory<UITrvSaveGameListElement>("UITrvSaveGameListElement"),
      TrvElementFactory<UITrvServerList>("UITrvServerList"),
      TrvElementFactory<UITrvServerListElement>("UITrvServerListElement"),
      TrvElementFactory<UITrvSquadList>("UITrvSquadList"),
      TrvElementFactory<UITrvSquadListElement>("UITrvSquadListElement"),
      &UITrvBlinkTextFactory(),
      TrvElementFactory<UIEntityPreview>("UIEntityPreview"),
      TrvElementFactory<UIThermalView>("UIThermalView"),
  };
}

}  // namespace TRVInterface
