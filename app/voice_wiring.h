// Voice control and the microphone joined to the program: the voice command queue and the
// microphone as game-layer services, the scene's answers to voice control, and the space bar of
// the microphone calibration read through the input manager.
#pragma once

struct AppHooks;

// Fills the microphone and voice-command services and installs the scene's voice interface.
void WireVoiceControl(AppHooks& hooks);
// The audio step's part: one frame of a running microphone calibration.
void UpdateVoiceControl();
