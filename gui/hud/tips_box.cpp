/*
 * Bind caches plain pointers to elements of the top panel, and ShowTips later writes through them,
 * so before Bind has found them a call only records the id.
 */
#include "gui/hud/tips_box.h"

#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/top_panel.h"
#include "gui/scroll_text.h"
#include "ui/element.h"

bool CTrvTipsBox::Bind() {
  mScroll = nullptr;
  mScrollbar = nullptr;
  CTrvTopPanel* panel = TRVInterface::gTopPanel;
  if (panel == nullptr) return true;
  mScroll = dynamic_cast<UITrvScrollText*>(panel->FindElement("scrollTipps"));
  mScrollbar = panel->FindElement("bmpScrollbar");
  if (mScrollbar != nullptr) mScrollbar->Sleep();
  return true;
}

void CTrvTipsBox::ShowTips(const BLWString& textId) {
  // Stored ahead of the null check, so GetTextId reports the requested id even when no scroll text
  // is bound.
  mTextId = textId.ToNarrow().GetText();
  if (mScroll != nullptr) {
    mScroll->Clear();
    mScroll->AddTextId(textId);
    mScroll->ScrollTo(0.0f);
  }
  if (mScrollbar != nullptr) mScrollbar->Sleep();
}

namespace TRVInterface {

bool ShowTips(const BLWString& textId) {
  if (gTipsBox == nullptr) return false;
  gTipsBox->ShowTips(textId);
  return true;
}

}  // namespace TRVInterface
