// Pieces the tests of the running default map share: the units of every prototype beside the
// street, and one frame of the program with the game's ticks of it.
#pragma once

#include <vector>

class EGenericObject;
class EScene;
class GameApp;
namespace apptest {
class TempHome;
}

namespace runninggame {

// Where the units stand: the near side of the map's street.
inline constexpr float kGroundZ = 1280.0f;

// The program's environment for a game in this process: the temporary home applied, headless,
// every frame a tenth of a second of game time on any machine, the data tree beside `program`
// (the game's program), the events, the frame limit and the application's hooks afresh.
void PrepareRunningGame(apptest::TempHome& home, const char* program);

// A unit of every person and vehicle prototype (the dummies left out) beside the street, in rows.
std::vector<EGenericObject*> AddEveryUnit(EScene& scene);

// One frame of the program, and the game's ticks of it: the session has no frame of its own yet,
// so the scene's object ticks and the fire turn run here as the shown map's frame runs them.
void RunFrame(GameApp& app);

}  // namespace runninggame
