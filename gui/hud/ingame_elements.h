// The game's element types that layouts name and whose windows are not built yet: the list of
// the front end's server screen, with its row type (the credits box is gui/credits_box.h, the
// vehicle browsers', the squad lists', the mod list's, the mission list's and the save-game
// list's types are in vehicle_browser.h, squad_list.h, mod_list.h, mission_list.h and
// savegame_list.h). Each stands as
// the framework class it derives from, so that a layout naming it loads; a list reports no
// items until its window fills it. The in-game interface registers them, in its order, with the element types of
// gui/ (InitElementTypes).
#pragma once

#include <vector>

#include "ui/list.h"

class BLFactory;

// A list of the game's screens: a UIList whose rows are made by the row type's name.
class UITrvGameList : public UIList {
 public:
  explicit UITrvGameList(const char* rowType) : mRowType(rowType) {}
  const char* GetElementType() override { return mRowType; }
  // No items until the list's window fills it.
  int GetItemCount() override { return 0; }

 private:
  const char* mRowType;
};

class UITrvServerList final : public UITrvGameList {
 public:
  UITrvServerList() : UITrvGameList("UITrvServerListElement") {}
  const char* GetTypeName() const override { return "UITrvServerList"; }
};
class UITrvServerListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return "UITrvServerListElement"; }
};

namespace TRVInterface {

inline constexpr int kElementTypeCount = 23;
// The game's 23 element type factories in their registration order.
std::vector<BLFactory*> GetElementTypeFactories();

}  // namespace TRVInterface
