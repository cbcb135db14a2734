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
//   test_door_open PROTOTYPE          the first vehicle made from the prototype file opens the
//                                     first door its prototype lists, by that door's use and for
//                                     no person (as an order does; a host tells its peers):
//                                     "netdoor open ID USE"
//   test_sample3d FILE                plays the sound file as a mirrored 3D sound at the map's
//                                     start camera (the same place on every machine of a match):
//                                     "netsample HANDLE"
//   test_watch_door PROTOTYPE         arms a watch of the first vehicle made from the prototype
//                                     file: once one of its doors opens, "netwatch door ID
//                                     opening before PEAK" (the loopback mix's peak over the
//                                     second before, as of the step before the door moved), and a
//                                     second of mixing later "netwatch door ID STATE after PEAK"
//                                     (the door animator's state, the mix's peak over that second)
//   test_mixpeak MS                   "mixpeak PEAK": the loudest sample (0 to 32767) the
//                                     loopback device mixed over the last MS milliseconds
//
// Main thread only.
#pragma once

// The armed lobby start, tried once per network receive step of the host's lobby.
void PollTestLobbyStart();
// The armed door watch, looked at once per network receive step.
void PollTestDoorWatch();
