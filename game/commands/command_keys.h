// The keys a command's target test reads (EnterCar's click priority while E or Delete is held).
//
// A command that a peer sent carries no key state, so while the host issues such a command every
// key counts as not held: a key the host happens to hold never changes a client's order. The
// session marks the issue of a peer's command; otherwise the keys are the application's (the
// input manager's key state). Main thread only.
#pragma once

// Game key codes of the keys the commands read.
inline constexpr int kCommandKeyDelete = 84;
inline constexpr int kCommandKeyE = 131;

// The key is held down at this machine, and the command being given is not a peer's.
bool IsCommandKeyHeld(int keyCode);

// The session issues a command that a peer sent (true) or its own player's again (false).
void SetIssuingPeerCommand(bool on);
bool IsIssuingPeerCommand();
