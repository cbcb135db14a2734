// Helpers shared by the gangster role's two source files (role_gangster.cpp and
// role_gangster_tactics.cpp); defined in role_gangster.cpp.
#pragma once

#include <initializer_list>
#include <vector>

#include "game/persons/person.h"

namespace gangsterimpl {

// The distance between the centres of two actors.
float CentreDistance(const Actor& a, const Actor& b);

// The objects of the given kinds within `radius` of `around`, copied from the grid so that the
// caller may query again while walking them; empty while the grid's results are in use.
std::vector<Actor*> Collect(EGenericObject& around, float radius, uint32_t kinds);

// The person's current action is one of `classes`, a fist fight's wait, or (with `timedFlag`)
// the person is held by a timed action.
bool IsBusyWith(const EPerson& person, std::initializer_list<const char*> classes, bool timedFlag);

// The person carries a gun or a rifle; with `actionForce` also the action force's weapons.
bool IsArmed(const EPerson& person, bool actionForce = false);

}  // namespace gangsterimpl
