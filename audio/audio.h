// Start, frame step and shut-down of the audio layer, called by the application shell:
//   InitAudio    at start-up, after input (its result may be ignored: without audio the game
//                runs silently)
//   UpdateAudio  once per frame, after the GUI step and before the game step
//   DeInitAudio  at shut-down
#pragma once

namespace eng {
class Clock;
}

// Prints "Init Audio..." and creates, in this order, the sound registry, the mixer (device),
// the manager and the listener environment; false at the first failure (what was created
// stays until DeInitAudio).
bool InitAudio();
// The loopback device renders the time passed, streams refill, the listener commits deferred
// settings, the sound registry updates volumes and releases finished sounds. Always true.
bool UpdateAudio();
// Prints "Destroy Audio..." and destroys what InitAudio created; nothing unless it was called.
void DeInitAudio();

// True between InitAudio and DeInitAudio; running when all four parts started.
bool IsAudioStarted();
bool IsAudioRunning();

// The clock of the audio layer: the listener's commit interval and the loopback device's
// rendering follow it. Null selects the engine's steady clock (the default).
void ASetAudioClock(const eng::Clock* clock);
const eng::Clock& AGetAudioClock();
