// CTrvFullscreenVideo: the window that shows the intro, campaign and outro videos over
// everything else (layout base:gui/FullscreenVideo/FullscreenVideo.xml: the video element
// "video" fitted into the screen over the black backdrop "back"). One instance, kept for the
// program's whole run: the interface's start-up shows it once and puts it to sleep (Prepare),
// so that its layout is loaded before the first video.
//
// PlayFullscreenVideo blocks (the `frontEnd.playVideo` hook): it hands the chosen file to the
// window, wakes it, hides the mouse cursor, clears the application's frame time and runs whole
// frames of the application (UpdateAndRenderOnce, without the game step) until the video ends,
// the player skips it (a key or mouse press, or the Escape action) or the program is told to
// quit; then the window sleeps and the cursor shows again only if it was shown. Without a
// drawing device (headless) nothing is shown, so nothing is played.
//
// Video names stay on their device. The game's data names its videos by the old install's
// relative folder ("../media/video/NAME", "base:../media/video/NAME"); those are played from
// "base:video/NAME", where the videos lie. Any other name that would leave its device is
// refused. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIStaticVideo;

// The file chosen for a video name.
struct FullscreenVideoFile {
  std::u16string name;        // the size variant of the name
  std::u16string file;        // the device name opened; empty when the name is refused
  float startSeconds = 0.0f;  // where playback starts
};

// The size variant by the processors, the device name to open, and the start: the campaign's
// "base:../media/video/m08_720p.ogg" (exactly, case ignored) starts 0.75 s into its file.
FullscreenVideoFile ChooseFullscreenVideo(const char16_t* name, bool multiCore);

// The presses the keyboard and the mouse have reported so far: two counts differ when a key or
// a button went down between them, however short the press (a skip of a video).
uint64_t FullscreenVideoPressCount();

class CTrvFullscreenVideo final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/FullscreenVideo/FullscreenVideo.xml";
  // What runs one frame while a video plays (null: the application's frame).
  using FrameRunner = void (*)();

  CTrvFullscreenVideo();

  // The program's window (made on first use).
  static CTrvFullscreenVideo& Get();
  static void SetFrameRunner(FrameRunner runner);
  // The interface's start-up: the window shown once (its layout loaded) and put to sleep.
  static void Prepare();
  // No video is shown: the window is closed or asleep (the `frontEnd.isVideoAsleep` hook).
  static bool IsAsleep();

  // Plays the video in this window to its end, a skip or a quit; a null or empty name does
  // nothing, and so does a call while a video plays.
  static void PlayFullscreenVideo(const char16_t* name);

  // Stores the name (a device name) and hands it to "video" when that is bound.
  void SetVideo(const BLWString& name, float startSeconds = 0.0f);
  const BLWString& GetVideoName() const { return mVideoName; }
  // "video" is bound and plays.
  bool IsPlaying() const;
  // Stops "video" and releases its picture.
  void Stop();
  // The Escape key on this window stops the video.
  void Back() override { Stop(); }
  // The window wakes and sleeps with "video" and "back".
  void WakeUp() override;
  void Sleep() override;

  UIStaticVideo* GetVideo() const { return mVideo; }
  UIElement* GetBack() const { return mBack; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  bool UsesBackground() const override { return false; }

 private:
  UIStaticVideo* mVideo = nullptr;
  UIElement* mBack = nullptr;
  BLWString mVideoName;
  float mStartSeconds = 0.0f;
};
