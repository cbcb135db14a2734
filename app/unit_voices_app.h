// The units' voice responses joined to the program: the game's sound front end (when none exists)
// and the game session's two tables (the
// acknowledgements of "mod:/Specs/audiocommands.xml" and the cries of "mod:/Specs/audioscreams.xml")
// made and read when the game starts, read again after a switch of modification, and the time,
// tick and random number they run on.
#pragma once

struct AppHooks;

// Fills the session-sounds service and the modification manager's reload of the two files.
void WireUnitVoices(AppHooks& hooks);
