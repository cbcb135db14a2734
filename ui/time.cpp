/*
 * Supplies the GUI's frame times, read anew on each call from an installed source or else from
 * gApp's frame timing.
 */
#include "ui/time.h"

#include "app/engine_app.h"
#include "app/frame_timing.h"

namespace {
const UITimeSource* gUITimeSource = nullptr;
}  // namespace

void UISetTimeSource(const UITimeSource* source) { gUITimeSource = source; }

UIFrameTimes UIGetFrameTimes() {
  // Checked before gApp, so an installed source needs no application and overrides one that
  // exists.
  if (gUITimeSource != nullptr) return gUITimeSource->Now();
  UIFrameTimes times;
  if (gApp == nullptr) return times;
  const FrameTiming& timing = gApp->GetTiming();
  times.frameTime = timing.GetFrameTime();
  times.smoothedFrameTime = timing.GetSmoothedFrameTime();
  times.runningTime = timing.GetElapsedTime();
  times.smoothedRunningTime = timing.GetSmoothedElapsedTime();
  times.engineTime = timing.GetCurrentTime();
  return times;
}
