// Pieces the tests of the running default map share: the units of every prototype beside the
// street, and one frame of the program with the game's ticks of it.
#pragma once

#include <vector>

class EGenericObject;
class EScene;
class GameApp;

namespace runninggame {

// Where the units stand: the near side of the map's street.
inline constexpr float kGroundZ = 1280.0f;

// A unit of every person and vehicle prototype (the dummies left out) beside the street, in rows.
std::vector<EGenericObject*> AddEveryUnit(EScene& scene);

// One frame of the program, and the game's ticks of it: the session has no frame of its own yet,
// so the scene's object ticks and the fire turn run here as the shown map's frame runs them.
void RunFrame(GameApp& app);

}  // namespace runninggame
