// CTrvSupervisorWindow: the slide-out window in the lower right corner that plays the
// supervisor's video messages (an Ogg Theora talking head, its voice a separate sound that runs
// as long as the video). The supervisor's queue decides what plays and when; the window plays,
// pauses, stops, and closes itself when a message's video ends. In a multiplayer game it takes
// the multiplayer alarm window's place while it is shown.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class UIGeneralButton;
class UIStaticVideo;

class CTrvSupervisorWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Supervisor/Supervisor.xml";
  // The slide: open at (W − 257, H − 347), closed at (W − 23, H − 347), in 0.3 s.
  static constexpr float kOpenInset = 257.0f;
  static constexpr float kClosedInset = 23.0f;
  static constexpr float kBottomInset = 347.0f;
  static constexpr float kSlideSeconds = 0.3f;

  // Loads and binds the layout; false when the file fails or a name is missing.
  bool LoadLayout() override;
  // Removes every child and forgets the video.
  void Clear() override;
  // The base window's update; then an awake window whose video no longer plays closes.
  void Update() override;
  // Stops the video; in a multiplayer game while the alarm window is shown, closes at once.
  void SlideOut() override;
  // The closed state; with a game running an awake window sleeps, and an asleep one whose video
  // still plays wakes. In a multiplayer game the alarm window comes back.
  void SetClosed() override;
  // "btnClose" stops the message and closes, "btnOpen" opens.
  bool HandleEvent(const UIEvent& event) override;

  // Opens the window (over the alarm window in a multiplayer game).
  void ShowWindow();
  // Plays the video; with a voice handle above 0 it runs as long as that sound and stops it.
  void Play(const BLWString& video, int32_t voice);
  // Sliding, or its video plays.
  bool IsBusy() const;
  bool IsVideoPlaying() const;
  void StopVideo();
  bool PauseVideo();
  bool ResumeVideo();

  bool IsLoaded() const { return mVideo != nullptr; }
  bool WasShown() const { return mWasShown; }
  UIStaticVideo* GetVideo() const { return mVideo; }
  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }

 private:
  void Unbind();
  void ShowOpenButton(bool open);

  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIStaticVideo* mVideo = nullptr;
  bool mWasShown = false;
};

namespace TRVInterface {

// Installs (or removes) the supervisor window as the game session's player of supervisor
// messages, and the pausing of its video with the game.
void InstallSupervisorWindow(bool install);

}  // namespace TRVInterface
