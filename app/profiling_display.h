// The profiling display that the shell's commands drive: the engine's profiling sections of the
// last frame as cyan bars (a full bar is a frame of 1/30 s) with their names and milliseconds,
// ten sections to a page, and a frame-rate line. Drawn by the 2D overlay while shown.
#pragma once

#include "app/shell_services.h"

namespace eng {
class Overlay;
class Profiler;
}  // namespace eng

class ProfilingOverlay final : public ProfilingDisplay {
 public:
  static constexpr int kSectionsPerPage = 10;
  // A frame of this length fills a bar.
  static constexpr double kFullBarSeconds = 1.0 / 30.0;

  explicit ProfilingOverlay(const eng::Profiler& profiler);

  // "profiling" switches the pages on, and off again.
  void Show() override { mShown = !mShown; }
  void NextPage() override;
  void PreviousPage() override;
  void ToggleFrameRate() override { mFrameRate = !mFrameRate; }

  bool IsShown() const { return mShown; }
  bool IsFrameRateShown() const { return mFrameRate; }
  int GetPage() const { return mPage; }
  int GetPageCount() const;

  // The names, times and frame rate, through the text manager (before its hand-over of the
  // frame's text).
  void QueueText(int screenWidth) const;
  // The panel and the bars.
  void Draw(eng::Overlay& overlay) const;

  // Where the panel and its bars lie (screen pixels).
  static constexpr float kLeft = 10.0f, kTop = 60.0f, kRowHeight = 16.0f;
  static constexpr float kBarLeft = 190.0f, kBarWidth = 200.0f;
  // The length of a section's bar.
  static float BarLength(double seconds);

 private:
  const eng::Profiler& mProfiler;
  bool mShown = false;
  bool mFrameRate = false;
  int mPage = 0;
};
