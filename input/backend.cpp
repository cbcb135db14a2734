#include "input/backend.h"

#include "input/devices.h"

void InputBackend::NotifyButton(int button, bool down) {
  if (mMouse == nullptr) return;
  if (down)
    mMouse->SetButtonDown(button);
  else
    mMouse->SetButtonUp(button);
}
