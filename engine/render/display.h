// What the display offers before a window is open.
#pragma once

namespace eng {

// The size of the primary desktop in pixels. False (sizes untouched) without a display, and
// always when ZUN_HEADLESS is set.
bool QueryDesktopSize(int& width, int& height);

}  // namespace eng
