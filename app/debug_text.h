// Debug text of the overlay: single lines in the default font (the profiling pages) and the
// engine's 3D messages, projected from their world positions through the main view.
#pragma once

#include <string>

#include "baselib/color.h"

class TextManager;

// Draws a line of text in the default font at a pixel height and colour, leaving the text
// manager's font, height and colour as they were.
void DrawDebugLabel(TextManager& text, float x, float y, const std::string& label, const BLColor& color,
                    float pixelHeight);
// Draws every queued 3D message whose position lies in front of the main view (white, 14 pixels
// high, its left edge at the point). The frame's end empties the queue, so an overlay drawn more
// than once in a frame shows them every time.
void DrawMessages3D();
