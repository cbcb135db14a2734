// CTrvFullscreenVideo: the window that shows the intro, campaign and outro videos over
// everything else (layout base:gui/FullscreenVideo/FullscreenVideo.xml: the video element
// "video" over the backdrop "back"). One instance, kept for the program's whole run.
//
// PlayFullscreenVideo blocks: it hands the chosen file to the window, wakes it, hides the mouse
// cursor and runs whole frames of the application (UpdateAndRenderOnce, without the game step)
// until the video ends, the player skips it (a key or mouse press, or the Escape action) or the
// program is told to quit; then the window sleeps and the cursor shows again only if it was
// shown. The size variant, the device name and the late start of a name are the application's
// ChooseFullscreenVideo. The start-up's intro videos still play through the application's own
// full-screen player (Play). Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIStaticVideo;

class CTrvFullscreenVideo final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/FullscreenVideo/FullscreenVideo.xml";
  // What runs one frame while a video plays (null: the application's UpdateAndRenderOnce).
  using FrameRunner = void (*)();
  using Player = void (*)(const char16_t* name);

  CTrvFullscreenVideo();

  // The program's window (made on first use).
  static CTrvFullscreenVideo& Get();
  static void SetFrameRunner(FrameRunner runner);

  // Plays the video in this window to its end, a skip or a quit; a null or empty name does
  // nothing.
  static void PlayFullscreenVideo(const char16_t* name);
  // The start-up's intro videos (the `frontEnd.playVideo` hook): the application's own player
  // (or the one SetPlayer gives) with the cursor hidden meanwhile, shown again only if it was.
  static void Play(const char16_t* name);
  static void SetPlayer(Player player);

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
