// CTrvVehicleInfo: the vehicle information window. The top panel waits for it to slide away
// before it opens; until the window's own issue builds it, it is an empty sliding window that
// the running program creates but never shows (tests open it to stand in for the real one).
// It keeps whether it runs in freeplay mode.
#pragma once

#include "gui/hud/base_window.h"

class CTrvVehicleInfo : public CTrvBaseWindow {
 public:
  // An empty window: nothing to load or bind yet.
  bool LoadLayout() override { return true; }
  void SetFreeplayMode(bool on) { mFreeplay = on; }
  bool IsFreeplayMode() const { return mFreeplay; }
  // The prices shown follow the mission's money; until the window's contents exist only the
  // refreshes are counted.
  void RefreshPrices() { ++mPriceRefreshes; }
  int GetPriceRefreshes() const { return mPriceRefreshes; }

 private:
  bool mFreeplay = false;
  int mPriceRefreshes = 0;
};
