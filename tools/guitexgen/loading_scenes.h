// The loading page's pictures: each mission's scene drawn from simple shapes (houses, vehicles,
// flames, smoke, water, rain, lights), and the maps behind them. Deterministic: the same scene
// and frame give the same pixels.
#pragma once

#include <string>

#include "tools/particletexgen/texture_writer.h"

namespace loadingscene {

// Paints the scene `name` into `picture` (any size; the drawing scales with it). Frames 1 to 4
// are the animated pictures of one slow loop (flames flicker, smoke rises, water moves, lights
// turn); frame 0 is the still background behind the page. `x` and `y` (in the page's 1024 x 768
// screen, or -1) mark a place on a map background. The names: "m01" .. "m19" and "tutorial" (a
// campaign mission's scene), "town1" .. "town5" (the freeplay maps seen from above), "map"
// (the campaign's region map). False for an unknown name or frame.
bool Paint(const std::string& name, int frame, float x, float y, texgen::Picture& picture);

}  // namespace loadingscene
