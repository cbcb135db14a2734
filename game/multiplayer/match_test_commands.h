// Console commands that tests drive a multiplayer match with (programs started by a test, where
// no player presses the lobby's start):
//   test_lobbystart PLAYERS KIND MAP  arms the host's lobby start: once PLAYERS players (the host
//                                     included) hold the lobby under their names, the game of the
//                                     start kind on the map starts as the lobby screen's start
//                                     does (the map goes to the clients, every machine loads it,
//                                     the match begins when all have)
//   test_net_transcript TAG           prints what this machine's scene holds, one line a thing, so
//                                     that a test can compare the machines: "netscene TAG object ID
//                                     PROTOTYPE" for every object made from a prototype,
//                                     "netscene TAG unit ID X Y player P NAME" for every vehicle
//                                     and person (position to a tenth, its owner, its name), then
//                                     "netscene TAG end N" (N the lines before it)
//
// Main thread only.
#pragma once

// The armed lobby start, tried once per network receive step of the host's lobby.
void PollTestLobbyStart();
