// GameCamera: the cut-scene camera controller that every mission owns. This is the least of it:
// the cut-scene flag that the session and the mission ask, and the cinema bars that slide in
// and out over the frame times the session gives it. The session's camera work completes it
// (following, fades to black, shakes). Main thread only.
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
  // --- sandbox mission ---
  // Enters cut-scene mode (keep the clip distances, return to the HUD only after the bars);
  // ignored while active.
  void BeginCutscene(bool keepClip, bool delayedReturn);
  // Leaves cut-scene mode (move the camera back over the seconds); false and ignored when not
  // active.
  bool EndCutscene(bool moveBack, float seconds);
  // --- end of sandbox mission ---

  // --- Cinema bars ---
  // Slides the bars in over the seconds (0 or less: the default fade time); ignored while they
  // slide in.
  void ShowLetterbox(float seconds);
  // Slides the bars out over the seconds (0 or less: the default fade time); ignored while they
  // slide out. The hold is kept for the fade to black.
  void StartLetterbox(float seconds, float hold);
  // Advances the bars by the frame time; true once, in the frame the bars-out slide ends.
  bool UpdateBars(float frameTime);
  // How far the bars cover their full height (0 gone, 1 full) and whether they are shown.
  float GetBarFraction() const { return mBarFraction; }
  bool AreBarsShown() const { return mBarsShown; }
  bool AreBarsSlidingIn() const { return mBarsIn; }
  bool AreBarsSlidingOut() const { return mBarsOut; }
  float GetLetterboxHold() const { return mHold; }
  // The fade time of the bars when none is given (zq_blackbar_fadetime, 1 s without it).
  static float DefaultFadeTime();

  // How many controllers exist (each mission owns exactly one).
  static int CountLive();

 private:
  bool mCutsceneActive = false;
  bool mBarsIn = false;
  bool mBarsOut = false;
  bool mBarsShown = false;
  float mBarElapsed = 0.0f;
  float mBarDuration = 1.0f;
  float mBarFraction = 0.0f;
  float mHold = 0.0f;
};
