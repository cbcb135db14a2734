// CTrvChatWindow: the window that holds the chat history element "chatBoxContent" in its
// "chatBox". It shows no chat lines of its own (the objectives window does); it lives attached,
// faded out and asleep for the whole game, and only lends its history to the pause page while
// the game is paused. Main thread only.
#pragma once

#include "baselib/color.h"
#include "gui/hud/base_window.h"

class UIElement;
class UITextEdit;

class CTrvChatWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/ChatWindow/ChatWindow.xml";
  static constexpr float kFadeSeconds = 0.15f;

  // Binds "textBox", "input" (asleep at once) and "background", reads the colours of the
  // defines "defColorActive" and "defColorInactive" and fades in 0.15 s. False (the window
  // stays empty) when the file cannot be loaded or a part is missing.
  bool LoadLayout() override;
  // The base's end state, then the window sleeps and the background takes the inactive colour.
  void SetClosed() override;
  // The base's fade, then the pause page's borrowed history sleeps.
  void SlideOut() override;

  // The pause page opens: "chatBoxContent" moves from this window's "chatBox" into the page's,
  // where it sleeps. Nothing when the page holds it already.
  void LendHistory();
  // The pause page closes: "chatBoxContent" comes back into this window's "chatBox" and wakes.
  // Nothing when the window holds it already.
  void TakeBackHistory();
  // A mission ended: the input loses the focus and sleeps, the window closes and the pause
  // page's borrowed history sleeps. (Not the element's Clear, which deletes the children.)
  void ClearChat();

  const BLColor& GetActiveColor() const { return mActiveColor; }
  const BLColor& GetInactiveColor() const { return mInactiveColor; }
  UIElement* GetBackground() const { return mBackground; }
  UITextEdit* GetInput() const { return mInput; }

 private:
  void Unbind();

  UIElement* mTextBox = nullptr;
  UITextEdit* mInput = nullptr;
  UIElement* mBackground = nullptr;
  BLColor mActiveColor{255, 255, 255, 255};
  BLColor mInactiveColor{255, 255, 255, 255};
};
