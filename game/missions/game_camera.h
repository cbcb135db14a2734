// GameCamera: the cut-scene camera controller that every mission owns. This is the least of it:
// the cut-scene flag that the session and the mission ask. The session's camera work completes
// it (following, cinema bars, fades, shakes). Main thread only.
#pragma once

class GameCamera {
 public:
  GameCamera();
  ~GameCamera();
  GameCamera(const GameCamera&) = delete;
  GameCamera& operator=(const GameCamera&) = delete;

  // In cut-scene mode: the session updates the controller every frame and then calls the
  // mission's cut-scene hook.
  bool IsActive() const { return mCutsceneActive; }
  void SetActive(bool active) { mCutsceneActive = active; }

  // How many controllers exist (each mission owns exactly one).
  static int CountLive();

 private:
  bool mCutsceneActive = false;
};
