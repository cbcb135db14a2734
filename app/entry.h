// The command line of the program.
#pragma once

#include <string>

enum class LaunchMode : int { Game = 0, Editor = 1 };

struct LaunchOptions {
  LaunchMode mode = LaunchMode::Game;
  std::string mapName;
};

// "-editor" as the first argument (case ignored) selects the editor. Anything else, "-game"
// included, selects the game and takes the second argument, when there is one, as a map name.
// No other argument is read.
LaunchOptions ParseCommandLine(int argc, const char* const* argv);
