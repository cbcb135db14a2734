/*
 * Loads a screen's layout and binds its children, empties the screen again when that fails, and
 * plays the panel animations that several menus share. The child pointers are good only for the
 * layout now loaded, so loading and closing both begin with Unbind. A flag in each screen
 * remembers whether it holds the shared menu background, so that one release answers one Show. The
 * animation steps speak of x relative to the parent, while the elements slide by offsets from
 * their anchor; TrvMenuSlide converts between the two.
 */
#include "gui/frontend/menu_screen.h"

#include "engine/overlay/overlay.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "ui/button.h"
#include "ui/event.h"

TrvButtonPair CTrvMenuBinder::Pair(const char* name) {
  TrvButtonPair pair;
  const std::string captionName = std::string(name) + "2";
  pair.button = Required<UIDualButton>(name);
  pair.caption = Required<UIDualButton>(captionName.c_str());
  if (pair.button != nullptr && pair.caption != nullptr) pair.button->SetPartner(pair.caption);
  return pair;
}

void CTrvStoredGeometry::Take(const char* name, const UIElement* element) {
  if (name == nullptr || element == nullptr) return;
  const UITransform& t = element->GetTransform();
  // The sum of anchor and offset is the same x that TrvMenuX gives, so a stored x can serve as an
  // end point for TrvMenuSlide.
  Entry entry{name, t.mAnchorX + t.mOffsetX, t.mAnchorY + t.mOffsetY, element->GetWidth(), element->GetHeight()};
  // Taking a name again overwrites its entry, so names stay unique and the first match in Find is
  // the only one.
  for (Entry& existing : mEntries)
    if (existing.name == entry.name) {
      existing = entry;
      return;
    }
  mEntries.push_back(entry);
}

// The pointer leads into the vector: a Take that adds a new name may move the entries, and Clear
// drops them, so use it before either.
const CTrvStoredGeometry::Entry* CTrvStoredGeometry::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const Entry& entry : mEntries)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool CTrvMenuScreen::LoadLayout() {
  Unbind();
  mGeometry.Clear();
  if (!LoadFromFile(mLayout.c_str())) return false;
  CTrvMenuBinder bind(*this, mName.c_str());
  const bool bound = Bind(bind);
  // Both answers count: Bind can return true although a required child was missing, and it can
  // refuse for a reason of its own.
  if (!bound || !bind.Ok()) {
    Unbind();
    mGeometry.Clear();
    Clear();
    return false;
  }
  // A second load without a Close in between must not call Show again, because ReleaseBackground
  // calls Hide once. With no background present the flag stays false and nothing is released
  // later.
  if (UsesBackground() && !mHoldsBackground) {
    if (CTrvMenuBackground* background = TRVInterface::gMenuBackground) {
      background->Show();
      mHoldsBackground = true;
    }
  }
  return true;
}

void CTrvMenuScreen::Close() {
  Unbind();
  CTrvBaseWindow::Close();
  ReleaseBackground();
}

void CTrvMenuScreen::Back() { HideDialog(); }

bool CTrvMenuScreen::TakeNoticeAnswer(const UIEvent& event, std::string& button, bool& confirmed) {
  if (event.code != kUIEventDialogClosed || event.sender == nullptr) return false;
  const CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // Every screen hears the shared notice close. The owner singles out the screen that asked, and
  // the pending button tells a question from a plain message shown with the same owner.
  if (event.sender != &notice || notice.GetOwner() != this || !mNoticePending.IsSet()) return false;
  // The name is copied out before Clear, which empties the string that GetName refers to.
  button = mNoticePending.GetName();
  confirmed = notice.WasConfirmed();
  mNoticePending.Clear();
  WakeUp();
  return true;
}

void CTrvMenuScreen::ReleaseBackground() {
  if (!mHoldsBackground) return;
  mHoldsBackground = false;
  // A background deleted meanwhile (the interface's shut-down) has nothing left to release.
  if (CTrvMenuBackground* background = TRVInterface::gMenuBackground) background->Hide(false);
}

void CTrvMenuScreen::Centre(UIElement* element) {
  if (element != nullptr) element->CenterOnScreen();
}

void CTrvMenuScreen::FillScreen(UIElement* element) {
  if (element == nullptr) return;
  element->SetPosition(0.0f, 0.0f);
  element->SetSize(eng::kGuiScreenWidth, eng::kGuiScreenHeight);
}

// ---------------------------------------------------------------------------------------------
// Animation steps

float TrvMenuX(const UIElement* element) {
  const UITransform& t = element->GetTransform();
  return t.mAnchorX + t.mOffsetX;
}

void TrvMenuSlide(UIElement* element, float from, float to, float duration, float delay) {
  if (element == nullptr) return;
  const float anchor = element->GetTransform().mAnchorX;
  // With an anchor of 100, a slide from -300 to 20 becomes offsets -400 to -80.
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

bool TrvMenuAnimating(const UIElement* element) {
  return element != nullptr && (element->IsSliding() || element->IsResizing() || element->IsFading());
}

void TrvPlayThreePanelOpen(const TrvThreePanelLook& look, bool force) {
  // The comparison is exact: a panel still sliding, or a fraction off its rest x, does not count
  // as open, and the opening plays from its start. The three panels must not be null, as they are
  // used here without a test.
  if (!force && TrvMenuX(look.topLeft) == look.topLeftRestX) return;
  const float topWidth = look.topLeft->GetWidth();
  const float width = look.buttonFullWidth;
  look.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(look.topLeft, -topWidth, look.topLeftRestX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(look.upper[0].button, look.upper[0].caption, width, 100.0f, 140.0f);
  CTrvMainMenu::RevealButtonPair(look.upper[1].button, look.upper[1].caption, width, 100.0f, 180.0f);
  look.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  // The lower left panel takes the upper one's width and rest x, so both travel the same path,
  // this one 50 later.
  TrvMenuSlide(look.downLeft, -topWidth, look.topLeftRestX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(look.lower.button, look.lower.caption, width, 100.0f, 190.0f);
  look.right->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  TrvMenuSlide(look.right, look.boxWidth, look.rightRestX, 150.0f, 100.0f);
}

void TrvPlayThreePanelClose(const TrvThreePanelLook& look) {
  const float topWidth = look.topLeft->GetWidth();
  if (TrvMenuX(look.topLeft) == -topWidth) return;
  const float width = look.buttonFullWidth;
  // The upper left panel leaves last: the right one ends at 200, the lower left at 300, this one
  // at 400. The test above therefore finds it out only after the other panels have gone.
  look.topLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(look.topLeft, look.topLeftRestX, -topWidth, 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(look.upper[0].button, look.upper[0].caption, width, 50.0f, 40.0f);
  CTrvMainMenu::HideButtonPair(look.upper[1].button, look.upper[1].caption, width, 50.0f, 80.0f);
  look.downLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(look.downLeft, look.topLeftRestX, -topWidth, 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(look.lower.button, look.lower.caption, width, 50.0f, 40.0f);
  look.right->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
  TrvMenuSlide(look.right, look.rightRestX, look.boxWidth, 150.0f, 50.0f);
}
