// Names the scene, the world and the game objects share: the placeholder of the editors, the
// throwables, the helicopter's flight phases, the prefix of actors that never shape areas, the
// update notice file, the gender names of persons and the width of the scene grid.
#pragma once

#include "game/scene/scene_grid.h"

namespace scenenames {

// The placeholder the prototype editors and object tools show for "nothing chosen".
inline constexpr const char* kNone = "none";

// What a person can throw (the throwing actions and a freeplay destruction marker).
inline constexpr const char16_t* kThrowables[] = {u"molotov", u"grenade", u"stone"};

// The phases of a helicopter's flight; its rotor sounds are chosen by phase.
inline constexpr const char* kHelicopterPhases[] = {"stand", "start", "fly", "stop"};

// Actors whose name begins with this (any case) never shape the grid's areas.
inline constexpr const char16_t* kIgnoreAreaPrefix = u"ign_area";

// The file where the version check leaves its notice of an update.
inline constexpr const char16_t* kUpdateNoticeFile = u"save:UpdateNotify";

// A person's gender name by its gender number 0 to 4 (the selection picks a unit's voice
// response by it).
inline constexpr const char* kGenderNames[] = {"Man", "Woman", "Kid", "Animal", "noGender"};
inline constexpr int kGenderCount = 5;

// The empty wide text of user-defined vehicle textures.
inline constexpr const char16_t* kEmptyWide = u"";

// The scene grid: 32768 / 128 = 256 cells per side.
inline constexpr int kGridWidth = SceneGrid::kWidth;
static_assert(kGridWidth == 256 && SceneGrid::kCellCount == 65536);

// The gender name of a gender number; "noGender" outside 0 to 4.
inline const char* GenderName(int gender) {
  return gender >= 0 && gender < kGenderCount ? kGenderNames[gender] : kGenderNames[kGenderCount - 1];
}

}  // namespace scenenames
