/*
 * Answers key queries for commands, with one flag that overrides the keyboard while a peer's
 * command is being issued.
 */
#include "game/commands/command_keys.h"

#include "game/scene/scene_seams.h"

namespace {
bool gIssuingPeerCommand = false;
}  // namespace

bool IsCommandKeyHeld(int keyCode) {
  if (gIssuingPeerCommand) return false;
  return GetSceneApplication().IsKeyDown(keyCode);
}

void SetIssuingPeerCommand(bool on) { gIssuingPeerCommand = on; }

bool IsIssuingPeerCommand() { return gIssuingPeerCommand; }
