// The names of the game's commands in creation order: the command with the name of row i gets
// id i + 1. The first kBuiltinCommandCount rows are the built-in commands. The names are the
// registry keys, the keys of the prototypes' command lists and savegames, and the names sent to
// peers: they are spelled exactly so. Nothing here depends on the rest of the game, so that the
// build's icon generator reads the same table.
#pragma once

inline constexpr int kBuiltinCommandCount = 89;
inline constexpr int kCommandCount = 111;

extern const char* const kCommandNames[kCommandCount];

// The commands that no unit prototype lists: a mission gives them to its units while it runs.
// `mission` is the number of the campaign mission that offers the command (20 the tutorial).
struct MissionOnlyCommand {
  const char* name;
  int mission;
};
inline constexpr int kMissionOnlyCommandCount = 5;
extern const MissionOnlyCommand kMissionOnlyCommands[kMissionOnlyCommandCount];
