#include "gui/frontend/menu_screen.h"

#include "engine/overlay/overlay.h"
#include "gui/frontend/frontend_screens.h"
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
  Entry entry{name, t.mAnchorX + t.mOffsetX, t.mAnchorY + t.mOffsetY, element->GetWidth(), element->GetHeight()};
  for (Entry& existing : mEntries)
    if (existing.name == entry.name) {
      existing = entry;
      return;
    }
  mEntries.push_back(entry);
}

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
  if (!bound || !bind.Ok()) {
    Unbind();
    mGeometry.Clear();
    Clear();
    return false;
  }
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
  if (event.sender != &notice || notice.GetOwner() != this || !mNoticePending.IsSet()) return false;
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
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

bool TrvMenuAnimating(const UIElement* element) {
  return element != nullptr && (element->IsSliding() || element->IsResizing() || element->IsFading());
}
