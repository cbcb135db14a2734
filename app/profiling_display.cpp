/*
 * Pages through the profiler's timed sections and shows one page of them as labelled bars. Times
 * are read from the profiler at each call, so the only state kept here is the page number and the
 * two switches. QueueText and Draw are separate calls that work out the same page and rows, so a
 * name stays beside its bar only while both use the same row arithmetic.
 */
#include "app/profiling_display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/debug_text.h"
#include "app/text_manager.h"
#include "engine/overlay/overlay.h"
#include "engine/profiling.h"

namespace {

// The profiling colour: cyan.
constexpr eng::Color kBarColor{0, 255, 255, 255};
constexpr eng::Color kPanelColor{0, 0, 0, 160};
const BLColor kTextColor(0, 255, 255, 255);

void DrawLabel(TextManager& text, float x, float y, const std::string& label) {
  DrawDebugLabel(text, x, y, label, kTextColor, 12.0f);
}

}  // namespace

ProfilingOverlay::ProfilingOverlay(const eng::Profiler& profiler) : mProfiler(profiler) {}

int ProfilingOverlay::GetPageCount() const {
  const int sections = static_cast<int>(mProfiler.GetSections().size());
  // Rounds up and never gives 0, which the modulo in NextPage and PreviousPage relies on: 10
  // sections make 1 page, 11 make 2, none still make 1.
  return std::max(1, (sections + kSectionsPerPage - 1) / kSectionsPerPage);
}

void ProfilingOverlay::NextPage() { mPage = (mPage + 1) % GetPageCount(); }

// The count is added before the 1 is taken off so the left side stays non-negative: page 0 of 3
// gives (0 + 3 - 1) % 3 = 2.
void ProfilingOverlay::PreviousPage() { mPage = (mPage + GetPageCount() - 1) % GetPageCount(); }

float ProfilingOverlay::BarLength(double seconds) {
  // Written as a negated test so that NaN also ends as an empty bar.
  if (!(seconds > 0.0)) return 0.0f;
  return kBarWidth * static_cast<float>(std::min(1.0, seconds / kFullBarSeconds));
}

void ProfilingOverlay::QueueText(int screenWidth) const {
  TextManager* text = TextManager::Get();
  if (text == nullptr) return;
  char line[128];
  if (mFrameRate) {
    const double frame = mProfiler.GetLastFrameTime();
    std::snprintf(line, sizeof(line), "%.1f fps (%.1f ms)", frame > 0.0 ? 1.0 / frame : 0.0, frame * 1000.0);
    DrawLabel(*text, static_cast<float>(screenWidth) - 170.0f, 10.0f, line);
  }
  if (!mShown) return;
  const auto& sections = mProfiler.GetSections();
  // The number of sections can shrink after the page was chosen, so the page is clamped for this
  // call only; mPage itself stays.
  const int page = std::min(mPage, GetPageCount() - 1);
  std::snprintf(line, sizeof(line), "profiling page %d/%d", page + 1, GetPageCount());
  DrawLabel(*text, kLeft + 4.0f, kTop - kRowHeight, line);
  for (int row = 0; row < kSectionsPerPage; ++row) {
    const std::size_t index = static_cast<std::size_t>(page * kSectionsPerPage + row);
    if (index >= sections.size()) break;
    const eng::Profiler::Section& section = sections[index];
    // The "%*s" with an empty string pads two spaces for each level of nesting.
    std::snprintf(line, sizeof(line), "%*s%s %.2f", section.depth * 2, "", section.name.c_str(), section.last * 1000.0);
    DrawLabel(*text, kLeft + 4.0f, kTop + kRowHeight * static_cast<float>(row) + 2.0f, line);
  }
}

void ProfilingOverlay::Draw(eng::Overlay& overlay) const {
  if (!mShown) return;
  const auto& sections = mProfiler.GetSections();
  const int page = std::min(mPage, GetPageCount() - 1);
  int rows = 0;
  for (int row = 0; row < kSectionsPerPage; ++row)
    if (static_cast<std::size_t>(page * kSectionsPerPage + row) < sections.size()) rows = row + 1;
  overlay.SetLayer(-1000);
  overlay.DrawSolidQuad(kLeft, kTop - kRowHeight - 2.0f, kBarLeft + kBarWidth + 8.0f,
                        kTop + kRowHeight * static_cast<float>(std::max(rows, 1)) + 2.0f, kPanelColor, eng::OverlayState{});
  for (int row = 0; row < rows; ++row) {
    const eng::Profiler::Section& section = sections[static_cast<std::size_t>(page * kSectionsPerPage + row)];
    // A section that took no time still gets a bar one pixel long.
    const float length = std::max(BarLength(section.last), 1.0f);
    const float top = kTop + kRowHeight * static_cast<float>(row) + 3.0f;
    overlay.DrawSolidQuad(kBarLeft, top, kBarLeft + length, top + kRowHeight - 6.0f, kBarColor, eng::OverlayState{});
  }
}
