#include "input/backend.h"

#include "baselib/codepage.h"
#include "baselib/fsnative.h"
#include "input/devices.h"

void AppendTypedText(std::u16string& out, const char* utf8) {
  if (utf8 == nullptr) return;
  // Invalid bytes become U+FFFD and characters beyond the BMP two surrogates: neither has a
  // Windows-1252 byte, so both are dropped like every other character the game cannot store.
  for (const char16_t c : FSWideFromNative(utf8)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    if (BLWideHasAnsi(c)) out.push_back(c);
  }
}

void InputBackend::NotifyButton(int button, bool down) {
  if (mMouse == nullptr) return;
  if (down)
    mMouse->SetButtonDown(button);
  else
    mMouse->SetButtonUp(button);
}
