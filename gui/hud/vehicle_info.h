// CTrvVehicleInfo: the vehicle information window. The top panel waits for it to slide away
// before it opens; until the window's own issue builds it, it is an empty sliding window that
// the running program creates but never shows (tests open it to stand in for the real one).
// It keeps whether it runs in freeplay mode.
#pragma once

#include "baselib/blstring.h"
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
  // A vehicle browser's row was pressed: the window opens on the unit (by id).
  void ShowUnit(const BLWString& unitId) {
    mUnitId = unitId;
    if (!IsOpen()) ShowDialog();
    WakeUp();
    SlideIn(0.0f);
  }
  const BLWString& GetShownUnit() const { return mUnitId; }

 private:
  BLWString mUnitId;
  bool mFreeplay = false;
  int mPriceRefreshes = 0;
};
