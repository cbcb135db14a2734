// One entry of a game object's commands (EGenericObject::mCommands), which the command panel
// offers for the object.
#pragma once

class ECommand;

// One command of an object: the shared command and whether the object offers it now.
struct CommandEntry {
  ECommand* mCommand = nullptr;
  bool mEnabled = false;
};
