/*
 * Moves a HUD window between closed and open through one number, the progress, which runs from 0
 * to 1 at a signed rate; slide mode turns it into a position, fade mode into alpha. SlideIn and
 * SlideOut set the rate, Update advances the progress frame by frame, and SetOpened or SetClosed
 * ends the motion. SetSlide or SetFade has to choose a mode first, otherwise the window just wakes
 * and sleeps. The rate keeps its sign at rest, and IsShown relies on that.
 */
#include "gui/hud/base_window.h"

#include <cmath>

#include "baselib/archive.h"
#include "engine/overlay/overlay.h"
#include "ui/time.h"

namespace {

// Progress per second for a duration; a duration of 0 or less (or not a number) has none, and
// the animation jumps to its end instead of dividing by it.
bool TrvBaseWindowRate(float duration, float& rate) {
  // Every comparison with not-a-number is false, so the negated test catches it. Infinity is
  // refused separately, as its rate of 0 would never finish.
  if (!(duration > 0.0f) || !std::isfinite(duration)) return false;
  rate = 1.0f / duration;
  return true;
}

}  // namespace

void CTrvBaseWindow::SetSlide(float openX, float openY, float closedX, float closedY, float duration,
                              bool keepMode) {
  mOpenX = openX;
  mOpenY = openY;
  // Kept as an offset so that open + offset × (1 − progress) gives each place between: open 0,
  // closed -200 and progress 0.25 put the window at -150.
  mClosedOffsetX = closedX - openX;
  mClosedOffsetY = closedY - openY;
  PlaceAt(openX, openY);
  mDuration = duration;
  if (keepMode) return;
  mMode = kModeSlide;
  SetOpened();
}

void CTrvBaseWindow::SetFade(float duration) {
  mDuration = duration;
  mMode = kModeFade;
  SetOpened();
}

void CTrvBaseWindow::SlideIn(float delay) {
  if (mMode == kModeInstant) {
    WakeUp();
    return;
  }
  float rate = 0.0f;
  if (!TrvBaseWindowRate(mDuration, rate)) {
    SetOpened();
    return;
  }
  // The progress is not reset, so a window that was closing turns round where it is.
  mAnimating = true;
  mDelay = std::isfinite(delay) ? delay : 0.0f;
  mRate = rate;
}

void CTrvBaseWindow::SlideOut() {
  if (mMode == kModeInstant) {
    Sleep();
    return;
  }
  float rate = 0.0f;
  if (!TrvBaseWindowRate(mDuration, rate)) {
    SetClosed();
    return;
  }
  mAnimating = true;
  // The negative rate makes IsShown false at once, before the window has moved.
  mRate = -rate;
}

void CTrvBaseWindow::SetOpened() {
  if (mMode == kModeInstant)
    WakeUp();
  else if (mMode == kModeSlide)
    PlaceAt(mOpenX, mOpenY);
  else
    SetAlpha(1.0f);
  mRate = 1.0f;
  mProgress = 1.0f;
  mAnimating = false;
  mDelay = 0.0f;
}

void CTrvBaseWindow::SetClosed() {
  if (mMode == kModeInstant)
    Sleep();
  else if (mMode == kModeSlide)
    PlaceAt(mOpenX + mClosedOffsetX, mOpenY + mClosedOffsetY);
  else
    SetAlpha(0.0f);
  mRate = -1.0f;
  mProgress = 0.0f;
  mAnimating = false;
}

void CTrvBaseWindow::ShowDialog() {
  // An open window keeps its elements: opening it again would rebuild them under the
  // pointers its code holds.
  if (!IsOpen()) OpenDialog(nullptr);
  WakeUp();
}

void CTrvBaseWindow::HideDialog() {
  if (IsOpen()) Close();
}

bool CTrvBaseWindow::ReadState(BLArchive& archive) {
  bool open = false;
  archive.ReadBool(open);
  // The virtual end states are used, so derived windows adjust their own elements too and no
  // animation plays after a load.
  if (open)
    SetOpened();
  else
    SetClosed();
  // A record cut short reads as closed; the archive's failure fails the load.
  return !archive.HasFailed();
}

bool CTrvBaseWindow::WriteState(BLArchive& archive) {
  // A save during an animation stores where it is heading: sliding in counts as open, sliding out
  // or still delayed as closed.
  archive.WriteBool(IsShown());
  return !archive.HasFailed();
}

void CTrvBaseWindow::Update() {
  UINonModalDialog::Update();
  if (mMode == kModeInstant || !mAnimating) return;
  const float dt = UIGetFrameTimes().smoothedFrameTime;
  if (mDelay > 0.0f) {
    mDelay -= dt;
    // The frame that uses up the delay moves nothing and its surplus is dropped; motion starts
    // with the next frame.
    if (mDelay < 0.0f) mDelay = 0.0f;
    return;
  }
  mProgress += mRate * dt;
  // Overshoot is not drawn: at rate 2, a 0.1 s frame takes 0.9 to 1.1, and SetOpened sets it to 1.
  if (mRate > 0.0f && mProgress > 1.0f) {
    SetOpened();
    return;
  }
  if (mRate < 0.0f && mProgress < 0.0f) {
    SetClosed();
    return;
  }
  if (mMode == kModeSlide)
    PlaceAt(mOpenX + mClosedOffsetX * (1.0f - mProgress), mOpenY + mClosedOffsetY * (1.0f - mProgress));
  else
    SetAlpha(mProgress);
}

bool CTrvBaseWindow::IsShown() const {
  if (mMode == kModeInstant) return !IsSleeping() && IsOpen();
  return mRate > 0.0f && IsOpen() && mDelay <= 0.0f;
}

bool CTrvBaseWindow::IsSliding() const { return mMode != kModeInstant && mAnimating; }

void CTrvBaseWindow::CentreOnScreen(float width, float height, float& x, float& y) {
  x = eng::kGuiScreenWidth / 2.0f - width / 2.0f;
  y = eng::kGuiScreenHeight / 2.0f - height / 2.0f;
}

float CTrvBaseWindow::GetPositionX() const { return GetTransform().mAnchorX + GetTransform().mOffsetX; }
float CTrvBaseWindow::GetPositionY() const { return GetTransform().mAnchorY + GetTransform().mOffsetY; }

void CTrvBaseWindow::PlaceAt(float x, float y) {
  // The window's corner relative to its parent: the whole position in the offset, no anchor.
  UITransform& t = GetTransform();
  t.SetAnchor(0.0f, 0.0f);
  t.mOffsetX = x;
  t.mOffsetY = y;
}

void CTrvBaseWindow::MoveOpenPosition(float openX, float openY) {
  // Worked out before the open position is overwritten. With open 0, offset -200 and a new open
  // position of 50, the offset becomes -250 and the closed position stays at -200.
  const float closedX = mOpenX + mClosedOffsetX;
  const float closedY = mOpenY + mClosedOffsetY;
  mOpenX = openX;
  mOpenY = openY;
  mClosedOffsetX = closedX - openX;
  mClosedOffsetY = closedY - openY;
  if (mMode == kModeSlide)
    PlaceAt(mOpenX + mClosedOffsetX * (1.0f - mProgress), mOpenY + mClosedOffsetY * (1.0f - mProgress));
}

void CTrvBaseWindow::SetSlideProgress(float progress) {
  mProgress = std::isfinite(progress) ? (progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress)) : 0.0f;
  if (mMode == kModeSlide)
    PlaceAt(mOpenX + mClosedOffsetX * (1.0f - mProgress), mOpenY + mClosedOffsetY * (1.0f - mProgress));
  else if (mMode == kModeFade)
    SetAlpha(mProgress);
}

void CTrvBaseWindow::SetAlpha(float alpha) {
  BLColor color = GetColor();
  const float clamped = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  // The clamp keeps the result within 0 to 255; 0.5 gives 127.5, which lround makes 128. The other
  // colour channels are kept.
  color.a = static_cast<uint8_t>(std::lround(clamped * 255.0f));
  SetColor(color);
}
