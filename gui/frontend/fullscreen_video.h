// CTrvFullscreenVideo: the front end's side of the intro, campaign and outro videos (the
// `frontEnd.playVideo` hook). The mouse cursor hides while a video plays and comes back
// afterwards only when it was shown before; the playing itself, blocking until the video ends,
// is skipped or the program quits, is the application's PlayFullscreenVideo. Main thread only.
#pragma once

class CTrvFullscreenVideo {
 public:
  using Player = void (*)(const char16_t* name);

  // Plays the video to its end; a null or empty name does nothing.
  static void Play(const char16_t* name);
  // The player Play uses (null: the application's PlayFullscreenVideo).
  static void SetPlayer(Player player);
};
