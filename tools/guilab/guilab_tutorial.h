// guilab's tutorial keys in the HUD of a mission (--hud mission), with the sound on (OpenAL
// Soft; its loopback device where there is no sound card) and the HUD's answers to the mission
// scripts installed:
//   T  a mission script's tutorial message with its voice: the overlay dims the screen, the
//      message stands centred and fades out half a second after its voice; a probe button is
//      put under the message's abort button, so that a press on the abort button goes on to it
//      ("probe pressed 1" for the right button);
//   K  the voice calibration window, recording two seconds through the microphone's capture
//      path from a made-up recording device, so that its bar fills to about one half;
//   J  the same through the real recording device (OpenAL capture): without one the capture
//      fails and says so ("calibration capture 0").
// What they show is logged: "tutorial message open 1 voice 1 alpha 1.0", "tutorial abort x 730
// y 380" (the abort button's centre), "tutorial overlay open 1 awake 1", "calibration open 1
// progress 0.50 width 100", "probe pressed 1".
#pragma once

#include <cstdio>
#include <string>

class UIDialog;

class GuilabTutorialDemo {
 public:
  ~GuilabTutorialDemo();
  // Starts the sound and binds the keys; false when the sound cannot start (the keys still
  // work, silently).
  bool Build(std::FILE* log);
  // One frame: the sound, the microphone and the logs.
  void Update();
  void Destroy();

 private:
  std::FILE* mLog = nullptr;
  bool mBuilt = false;
  bool mAudio = false;
  std::string mMessageLogged;
  std::string mOverlayLogged;
  std::string mCalibrationLogged;
};
