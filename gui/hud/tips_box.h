// CTrvTipsBox: fills the top panel's scrolling tips text ("scrollTipps"), with its scrollbar
// ("bmpScrollbar") kept asleep. The in-game interface creates the one instance with the HUD
// (TRVInterface::gTipsBox) and binds it to the top panel.
//
// Callers that only want tips shown use TRVInterface::ShowTips: the freeplay start shows
// "FREEPLAY_TIPS" (or "MULTIPLAY_TIPS" in a multiplayer game), a campaign mission "M%02i_TIPS".
#pragma once

#include <string>

#include "baselib/blstring.h"

class UIElement;
class UITrvScrollText;

class CTrvTipsBox {
 public:
  virtual ~CTrvTipsBox() = default;
  // Finds the top panel's "scrollTipps" and "bmpScrollbar" and puts the scrollbar to sleep.
  // True (a missing element leaves the box showing nothing).
  virtual bool Bind();
  // Empties the tips, adds the localised text of the id in opaque white and scrolls to the top,
  // also when the same id is shown again; the scrollbar sleeps.
  void ShowTips(const BLWString& textId);
  // The id shown last.
  const std::string& GetTextId() const { return mTextId; }
  UITrvScrollText* GetScrollText() const { return mScroll; }

 private:
  UITrvScrollText* mScroll = nullptr;
  UIElement* mScrollbar = nullptr;
  std::string mTextId;
};

namespace TRVInterface {

// Shows the text of the id in the HUD's tips box; false (nothing shown) while there is no HUD.
bool ShowTips(const BLWString& textId);

}  // namespace TRVInterface
