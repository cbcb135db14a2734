/*
 * Binds the chat window's layout and moves one history element between this window's chat box and
 * the pause page's. The element's current parent is the only record of who holds it, so both moves
 * look it up afresh instead of keeping a pointer or a flag. LendHistory and TakeBackHistory undo
 * each other, and either does nothing when a box or the element is missing or already in place.
 * SlideOut and ClearChat address the history only while the pause page holds it.
 */
#include "gui/hud/chat_window.h"

#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/pause_page.h"
#include "ui/define.h"
#include "ui/manager.h"
#include "ui/text_edit.h"
#include "ui/values.h"

namespace {

constexpr const char* kTrvChatBox = "chatBox";
constexpr const char* kTrvChatContent = "chatBoxContent";

UIContainer* TrvChatBoxOf(UIElement* window) {
  UIElement* box = window != nullptr ? window->FindElement(kTrvChatBox) : nullptr;
  return box != nullptr ? box->AsContainer() : nullptr;
}

// The history element directly in that chat box, or null.
UIElement* TrvChatContentIn(UIContainer* box) {
  if (box == nullptr) return nullptr;
  // A match that sits under another parent counts as absent, so the callers detach the element
  // only from its real parent.
  UIElement* content = box->FindElement(kTrvChatContent);
  return content != nullptr && content->GetParent() == box ? content : nullptr;
}

UIElement* TrvChatPausePage() { return TRVInterface::gPausePage; }

// The colour of a define's "color" attribute; `fallback` without one.
BLColor TrvChatDefineColor(UIElement& window, const char* name, const BLColor& fallback) {
  const UIDefine* define = window.FindDefine(name, false);
  const BLWString* value = define != nullptr ? define->FindAttribute("color") : nullptr;
  return value != nullptr ? UIParseColor(value->GetText()) : fallback;
}

void TrvChatSleep(UIElement* element) {
  if (element != nullptr && !element->IsSleeping()) element->Sleep();
}

}  // namespace

void CTrvChatWindow::Unbind() {
  mTextBox = nullptr;
  mInput = nullptr;
  mBackground = nullptr;
}

bool CTrvChatWindow::LoadLayout() {
  // The old pointers go first, so a failed load leaves null members instead of pointers into an
  // earlier layout.
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvChatWindow");
  mTextBox = bind.Required<UIElement>("textBox");
  bind.Required("input", mInput);
  mBackground = bind.Required<UIElement>("background");
  if (!bind.Ok()) {
    Unbind();
    UIContainer::Clear();
    return false;
  }
  mInput->Sleep();
  // The present colour is the fallback, so a layout without the define keeps it (white at first).
  mActiveColor = TrvChatDefineColor(*this, "defColorActive", mActiveColor);
  mInactiveColor = TrvChatDefineColor(*this, "defColorInactive", mInactiveColor);
  mBackground->SetColor(mInactiveColor);
  SetFade(kFadeSeconds);
  return true;
}

void CTrvChatWindow::SetClosed() {
  CTrvBaseWindow::SetClosed();
  Sleep();
  if (mBackground != nullptr) mBackground->SetColor(mInactiveColor);
}

void CTrvChatWindow::SlideOut() {
  CTrvBaseWindow::SlideOut();
  TrvChatSleep(TrvChatContentIn(TrvChatBoxOf(TrvChatPausePage())));
}

void CTrvChatWindow::LendHistory() {
  UIContainer* pageBox = TrvChatBoxOf(TrvChatPausePage());
  if (pageBox == nullptr || TrvChatContentIn(pageBox) != nullptr) return;
  UIContainer* ownBox = TrvChatBoxOf(this);
  // A missing own box gives null content, so the check below also guards the DetachChild call on
  // ownBox.
  UIElement* content = TrvChatContentIn(ownBox);
  if (content == nullptr) return;
  ownBox->DetachChild(content);
  pageBox->AddChild(content);
  content->Sleep();
}

void CTrvChatWindow::TakeBackHistory() {
  UIContainer* ownBox = TrvChatBoxOf(this);
  if (ownBox == nullptr || TrvChatContentIn(ownBox) != nullptr) return;
  UIContainer* pageBox = TrvChatBoxOf(TrvChatPausePage());
  UIElement* content = TrvChatContentIn(pageBox);
  if (content == nullptr) return;
  pageBox->DetachChild(content);
  ownBox->AddChild(content);
  content->WakeUp();
}

void CTrvChatWindow::ClearChat() {
  if (mInput != nullptr) {
    // The manager's focus is cleared only when the input holds it; another focused element keeps
    // it.
    if (UIManager* manager = UIManager::Get())
      if (manager->GetFocus() == mInput) manager->ClearFocus();
    mInput->KillFocus();
    mInput->Sleep();
  }
  SetClosed();
  TrvChatSleep(TrvChatContentIn(TrvChatBoxOf(TrvChatPausePage())));
}
