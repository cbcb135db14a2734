/*
 * Keeps key, mouse and wheel state that callers set directly, with presses remembered in mTapped
 * until KeyboardPolled clears them.
 */
#include "input/fake_backend.h"

#include <cstddef>

namespace {

bool ValidKey(int keyCode) { return keyCode >= 0 && keyCode < 256; }

}  // namespace

bool FakeInputBackend::IsKeyDown(int keyCode) const {
  if (!ValidKey(keyCode)) return false;
  const auto index = static_cast<std::size_t>(keyCode);
  // A tapped key counts as down until the poll ends, although TapKey has already released it.
  return mDown[index] || mTapped[index];
}

bool FakeInputBackend::WasKeyPressed(int keyCode) const {
  return ValidKey(keyCode) && mTapped[static_cast<std::size_t>(keyCode)];
}

void FakeInputBackend::KeyboardPolled() { mTapped.fill(false); }

void FakeInputBackend::SetKey(int keyCode, bool down) {
  if (!ValidKey(keyCode)) return;
  const auto index = static_cast<std::size_t>(keyCode);
  // Only the change from up to down is a press; setting a held key down again adds none.
  if (down && !mDown[index]) mTapped[index] = true;
  mDown[index] = down;
}

void FakeInputBackend::TapKey(int keyCode) {
  SetKey(keyCode, true);
  SetKey(keyCode, false);
}

void FakeInputBackend::TakeMouseMotion(int& dx, int& dy, float& wheel) {
  dx = mMotionX;
  dy = mMotionY;
  wheel = mWheel;
  mMotionX = mMotionY = 0;
  mWheel = 0.0f;
}

void FakeInputBackend::MoveMouse(int dx, int dy) {
  mCursorX += dx;
  mCursorY += dy;
  mMotionX += dx;
  mMotionY += dy;
}
