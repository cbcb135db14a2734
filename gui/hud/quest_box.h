// CTrvQuestBox: the freeplay quests in the top panel's box "boxQuests": up to ten rows of a tick
// (whether the quest is done), the quest's text and a buy button. Buying spends the running
// game's budget and either makes a vehicle unit available in the vehicle browsers or raises the
// upgrade level of a unit type, the persons of that type on the map included. It owns no layout:
// it works on the top panel's elements, which it binds once. The top panel refreshes it every
// frame while the box is awake and offers it its events first. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/color.h"

class UIElement;
class UIGeneralButton;
class UIStaticText;
class UIToggleButton;
struct UIEvent;

class CTrvQuestBox {
 public:
  static constexpr int kRows = 10;
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/points.wav";
  static constexpr const char16_t* kTooBigTooltip = u"ID_CAMP_QUESTBUY_TIPP";

  virtual ~CTrvQuestBox() = default;
  // A left press on a row's buy button buys the row's quest (true); any other event is not the
  // box's (false).
  virtual bool HandleEvent(const UIEvent& event);
  // Binds "boxQuests", the rows' elements and the line "q_none" (optional: it says that the game
  // has no quests) inside `panel` (the top panel), disables the ticks and reads the text colour.
  // True.
  virtual bool Bind(UIElement* panel);
  // The rows show the freeplay controller's quests, "q_none" only when there is none (nothing
  // while the box sleeps).
  virtual void Refresh();

  UIElement* GetBox() const { return mBox; }
  UIToggleButton* GetToggle(int row) const { return row >= 0 && row < kRows ? mToggles[row] : nullptr; }
  UIStaticText* GetText(int row) const { return row >= 0 && row < kRows ? mTexts[row] : nullptr; }
  UIGeneralButton* GetBuyButton(int row) const { return row >= 0 && row < kRows ? mBuy[row] : nullptr; }
  UIElement* GetNoQuestsLine() const { return mNoQuests; }
  const BLColor& GetNormalColor() const { return mNormalColor; }
  float GetBoxHeight() const { return mBoxHeight; }

 private:
  UIElement* mBox = nullptr;
  UIToggleButton* mToggles[kRows] = {};
  UIStaticText* mTexts[kRows] = {};
  UIGeneralButton* mBuy[kRows] = {};
  UIElement* mNoQuests = nullptr;
  BLColor mNormalColor{255, 255, 255, 255};
  float mBoxHeight = 0.0f;
};
