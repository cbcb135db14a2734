// The unit info bar's portrait art: a picture of what the unit is (a person's head and shoulders
// in the gear of the trade, a vehicle seen from the side), drawn from simple shapes with shading
// and outlines, without text. Deterministic: the same unit gives the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace portrait {

// The art of the unit `id` (a unit id of the catalogue, as written) whose folder below the
// units' folder is `folder` ("Personnel/Police/POLICEMAN", say), `size` x `size` pixels, as
// rows of RGBA bytes from the top. An id without art of its own gets its department's person or
// vehicle.
std::vector<uint8_t> PortraitArt(const std::string& id, const std::string& folder, int size);

}  // namespace portrait
