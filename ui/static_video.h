// UIStaticVideo: an Ogg Theora video inside a layout (the supervisor's talking head, the
// background loops of menus). The video player decodes into three 8-bit plane textures taken
// from a cache that every video element shares; the element's screen bitmap draws the luma
// texture with the "yuv_converter" technique, the chroma planes on units 1 and 2.
//
// A video runs endlessly, for a given time beside a voice sample (stopped with it), or once.
// When the drawing device goes away the video stops and the cache empties; a screen starts it
// again afterwards.
#pragma once

#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/callback.h"
#include "ui/selectable.h"

class ScreenBitmap;
class VideoPlayer;

namespace eng {
class ShaderLibrary;
class Technique;
class Texture;
}  // namespace eng

class UIStaticVideo : public UISelectable, public eng::CallbackHandler {
 public:
  // A limit above this sets the player's repeat range to 0 .. this many seconds.
  static constexpr float kRepeatRangeSeconds = 20.0f;
  // The size "virtualcoords" gives element sizes in.
  static constexpr float kVirtualWidth = 1280.0f;
  static constexpr float kVirtualHeight = 720.0f;

  UIStaticVideo();
  ~UIStaticVideo() override;

  const char* GetTypeName() const override { return "UIStaticVideo"; }
  // "source", "fitratio", "virtualcoords" on the element's own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  bool PostLoad() override { return true; }
  void Update() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  void OnOpen() override {}
  void OnClose() override {}
  // Stops the video after the element's own sleep.
  void Sleep() override;
  // Starts the source again (from the start offset, without limit or sound) after waking.
  void WakeUp() override;
  // The drawing device going away stops the video and empties the cache.
  void OnHandleCallback(eng::CallbackData& data) override;

  // Replaces the source; the next start uses it. A name that leaves its device is refused then.
  void SetSource(const BLWString& source) { mSource = source; }
  const BLWString& GetSource() const { return mSource; }
  // Starts the source: `limit` seconds of play (0 or less: no limit) with the sample `sound`
  // stopped with the video (-1: none). False with a console line for an empty source, a file
  // that cannot be opened or a bitmap that cannot be made.
  bool StartVideo(float limit, int sound);
  bool Play() { return StartVideo(0.0f, -1); }
  // Stops the sample, the player and the drawing, and logs the decoding statistics.
  void Stop();
  void Pause();
  void Resume();
  bool IsPlaying() const { return mPlaying; }

  void SetFitRatio(bool fit) { mFitRatio = fit; }
  bool GetFitRatio() const { return mFitRatio; }
  void SetVirtualCoords(bool on) { mVirtualCoords = on; }
  bool GetVirtualCoords() const { return mVirtualCoords; }
  // Seconds of the video skipped at each start (the supervisor screen uses 10).
  void SetStartOffset(float seconds) { mStartOffset = seconds; }
  float GetStartOffset() const { return mStartOffset; }

  float GetTimePlayed() const { return mTimePlayed; }
  float GetPlayLimit() const { return mPlayLimit; }
  int GetSoundHandle() const { return mSound; }
  ScreenBitmap* GetScreenBitmap() const { return mBitmap; }
  VideoPlayer& GetPlayer() { return *mPlayer; }
  // The repeat range the last start set (length 0: none).
  float GetRepeatStart() const { return mRepeatStart; }
  float GetRepeatLength() const { return mRepeatLength; }

  // The rectangle (left, top, width, height) the video takes inside (x, y, w, h): the whole
  // rectangle, or with `fit` the largest one of the video's aspect ratio, centred.
  static void FitRect(float x, float y, float w, float h, bool fit, float videoAspect, float out[4]);

  // The shared plane textures: the one of that size and plane (0 luma, 1 and 2 chroma), made
  // and appended on first use; null when it cannot be made.
  static std::shared_ptr<eng::Texture> GetCachedTexture(int width, int height, int plane);
  static int GetCachedTextureCount();
  static void EmptyTextureCache();
  // Living video elements.
  static int GetInstanceCount();

 private:
  void ReleaseDrawing();

  BLWString mSource;
  bool mFitRatio = false;
  bool mVirtualCoords = false;
  ScreenBitmap* mBitmap = nullptr;
  std::unique_ptr<VideoPlayer> mPlayer;
  bool mPlaying = false;
  float mTimePlayed = 0.0f;
  float mPlayLimit = 0.0f;
  int mSound = -1;
  float mStartOffset = 0.0f;
  float mRepeatStart = 0.0f;
  float mRepeatLength = 0.0f;
  // The picture rectangle inside the luma plane (fractions: left, top, right, bottom).
  float mPictureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  eng::ShaderLibrary* mShaderLibrary = nullptr;
  std::shared_ptr<eng::Technique> mTechnique;
};
