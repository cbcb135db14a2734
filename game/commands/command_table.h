// How the rows of the command table (game/commands/command_names.h) are made. A row whose
// command class exists makes an object of that class; every other row makes a plain ECommand,
// which is found by name (so the prototypes' command lists resolve) but is never offered, since
// its target test accepts nothing. Each command class adds its row to the makers in
// command_table.cpp.
#pragma once

class ECommand;

namespace command_table {

// The command of the row (0 to kCommandCount - 1), made and registered; null outside the table.
ECommand* MakeRow(int row);
// Whether a class of its own makes the row (false: a plain ECommand).
bool HasClass(int row);
// The row of the name (compared ignoring case), -1 when the table has none.
int FindRow(const char* name);

}  // namespace command_table
