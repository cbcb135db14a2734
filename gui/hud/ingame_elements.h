// The game's element type factories in their registration order (the credits box is
// gui/credits_box.h; the vehicle browsers', the squad lists', the mod list's, the mission list's,
// the save-game list's and the server list's types are in vehicle_browser.h, squad_list.h,
// mod_list.h, mission_list.h, savegame_list.h and server_list.h). The in-game interface
// registers them, in its order, with the element types of gui/ (InitElementTypes).
#pragma once

#include <vector>

class BLFactory;

namespace TRVInterface {

inline constexpr int kElementTypeCount = 23;
// The game's 23 element type factories in their registration order.
std::vector<BLFactory*> GetElementTypeFactories();

}  // namespace TRVInterface
