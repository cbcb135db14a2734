// The video element and the render view, headless, on the build tree's media: play limits with
// the voice sample on the loopback sound device, the shared plane textures, waking, refused
// sources, the fitted rectangle, the drawing device going away, and the render view's targets,
// context and sleep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "audio/audio.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "baselib/cvar.h"
#include "engine/filestream.h"
#include "engine/render/device.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "engine/timer.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/render_view.h"
#include "ui/static_video.h"
#include "video/video_player.h"

namespace {

constexpr const char16_t* kViewClip43 = u"base:video/test/bars_320x240.ogv";    // 22 s at 10 frames a second, with sound
// The lengths matter to the tests: this clip can be played to its end in a few seconds of stepped
// time, while the other is longer than the 20 second repeat range.
constexpr const char16_t* kViewClip169 = u"base:video/test/bars_640x360.ogv";  // 3 s, no sound

// The videos made here are not put into the element tree. Tests step them through Run and call
// Draw themselves, and the fixture keeps the pointers to delete them.
class UIViewTest : public UILayoutFixture {
 protected:
  // The engine finds its shader libraries under "base:", as the program's set-up has it.
  void SetUp() override {
    UILayoutFixture::SetUp();
    // The directory is set after the base set-up and cleared before the base tear-down, so the
    // engine's setting does not outlast the test.
    eng::GetFileStreamManager()->SetDataDirectory(0, "base:");
  }
  // The returned pointer also stays in the list. A test that deletes a video itself has to take it
  // out of the list, or DeleteVideos would delete it a second time.
  UIStaticVideo* NewVideo(const char16_t* source, float w = 640.0f, float h = 360.0f) {
    auto* video = new UIStaticVideo();
    video->SetRect(0.0f, 0.0f, w, h);
    video->SetSource(BLWString(source));
    videos.push_back(video);
    return video;
  }
  // Clearing the list makes a second call harmless: tests call this between cases, and TearDown
  // calls it again.
  void DeleteVideos() {
    for (UIStaticVideo* video : videos) UIDeleteElement(video);
    videos.clear();
  }
  void TearDown() override {
    DeleteVideos();
    eng::GetFileStreamManager()->SetDataDirectory(0, nullptr);
    UILayoutFixture::TearDown();
  }
  // Frames of `step` seconds for `seconds` seconds, each updating the element.
  void Run(UIElement* element, float seconds, float step = 0.1f) {
    // Adding 0.5 rounds to the nearest count. Without it a quotient such as 0.6 / 0.1 that comes
    // out slightly under 6 would lose a frame.
    const int frames = static_cast<int>(seconds / step + 0.5f);
    for (int i = 0; i < frames; ++i) {
      // The clock has to move before the update, since the element measures its step from it.
      // Nothing is drawn here and the GUI's own step does not run.
      clock.Advance(step);
      element->Update();
    }
  }
  bool PrintedLine(const std::string& text) { return console.Printed(text); }

  std::vector<UIStaticVideo*> videos;
};

// ---------------------------------------------------------------------------------------------
// Play limits, the voice sample and the end of the file

TEST_F(UIViewTest, LimitSetsRepeatRangeStopsWithTheSampleAndTheEndStops) {
  // This clock is never advanced in the test, so no audio time passes. When the sample falls
  // silent below, the video has stopped it.
  eng::ManualClock audioClock{100.0};
  AMixer::SetForceLoopback(true);
  ASetAudioClock(&audioClock);
  ASSERT_TRUE(InitAudio());
  UpdateAudio();
  ASoundRegistry* registry = ASoundRegistry::Get();
  ASSERT_NE(registry, nullptr);

  struct Case {
    float limit;
    int handle;
    float repeatLength;  // the range set: 0 to this (0: none)
  };
  // A limit of 35 s is longer than the 22 s clip, so a repeat range of 0 to 20 s is needed to fill
  // it. The 15 s limit fits inside the clip and sets no range.
  for (const Case& c : {Case{35.0f, 7, 20.0f}, Case{15.0f, 8, 0.0f}}) {
    SCOPED_TRACE(c.limit);
    // The sample is started under a handle chosen by the test, and the same handle has to come
    // back, since the video is then given it to stop.
    const int handle = registry->PlaySample2D(u"base:Audio/Test/pulse_2s.wav", true, c.handle);
    ASSERT_EQ(handle, c.handle) << ::testing::PrintToString(console.Lines());
    ASSERT_TRUE(registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f));
    UIStaticVideo* video = NewVideo(kViewClip43);
    ASSERT_TRUE(video->StartVideo(c.limit, handle));
    EXPECT_EQ(video->GetRepeatStart(), 0.0f);
    EXPECT_EQ(video->GetRepeatLength(), c.repeatLength);
    EXPECT_EQ(video->GetSoundHandle(), handle);
    // A limit plays the voice instead of the video's own sound.
    EXPECT_FALSE(video->GetPlayer().IsAudioActive());
    // The clip repeats its first 20 seconds while the limit lasts; without a range the limit
    // ends it first. Either way the sample goes with it.
    Run(video, c.limit - 0.5f);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_TRUE(registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f));
    // Past the range's end the player shows its first 20 seconds again without decoding them.
    if (c.repeatLength > 0.0f) {
      // Twenty seconds at 10 frames a second are 200 frames, with 16 more allowed. Decoding
      // straight through the 34.5 s played so far would have taken about 345.
      EXPECT_LE(video->GetPlayer().GetDecodedFrameCount(), 20 * 10 + 16);
    }
    // The run before stopped 0.5 s short of the limit, so 0.6 s more passes it by one step of 0.1
    // s. The tolerance of 0.15 below covers that step.
    Run(video, 0.6f);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_NEAR(video->GetTimePlayed(), c.limit, 0.15f);
    EXPECT_FALSE(registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f));
    // Once stopped, the video forgets the sample: -1 stands for no handle, the same value other
    // tests pass to start without one.
    EXPECT_EQ(video->GetSoundHandle(), -1);
    EXPECT_TRUE(PrintedLine("UIStaticVideo: Playback stopped; "));
    DeleteVideos();
    UpdateAudio();
  }
  // Audio is shut down before its clock is taken away, because the clock is a local of this test
  // and must not be used after it ends.
  DeInitAudio();
  ASetAudioClock(nullptr);
  AMixer::SetForceLoopback(false);
}

TEST_F(UIViewTest, EndOfFileStopsAnUnlimitedVideo) {
  UIStaticVideo* video = NewVideo(kViewClip169);
  ASSERT_TRUE(video->Play());
  EXPECT_EQ(video->GetRepeatLength(), 0.0f);
  // The first run ends at 2.5 s, inside the 3 s clip. The second brings the total to 4 s, past its
  // end, where a video without a limit or repeat range stops and gives up its bitmap.
  Run(video, 2.5f);
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_GT(video->GetPlayer().GetUploadCount(), 0);
  Run(video, 1.5f);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(video->GetScreenBitmap(), nullptr);
}

TEST_F(UIViewTest, PausedVideoKeepsItsPlaceAndItsLimitWaits) {
  UIStaticVideo* video = NewVideo(kViewClip169);
  ASSERT_TRUE(video->StartVideo(2.0f, -1));
  Run(video, 1.0f);
  video->Pause();
  EXPECT_TRUE(video->GetPlayer().IsPaused());
  const float shown = video->GetPlayer().GetPlayTime();
  // Five seconds is well over the one second left of the limit, so a limit that kept counting
  // during the pause would have stopped the video here.
  Run(video, 5.0f);
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_NEAR(video->GetTimePlayed(), 1.0f, 0.05f);
  EXPECT_EQ(video->GetPlayer().GetPlayTime(), shown);
  video->Resume();
  EXPECT_FALSE(video->GetPlayer().IsPaused());
  // Played time goes on from 1.0 to 1.8 s, still under the 2 s limit. The next 0.3 s makes 2.1 s
  // and ends it.
  Run(video, 0.8f);
  EXPECT_TRUE(video->IsPlaying());
  Run(video, 0.3f);
  EXPECT_FALSE(video->IsPlaying());
  // Without a player open both are nothing.
  video->Pause();
  video->Resume();
  EXPECT_FALSE(video->GetPlayer().IsPaused());
}

// ---------------------------------------------------------------------------------------------
// The shared plane textures

TEST_F(UIViewTest, ElementsOfOnePictureSizeShareTheCachedTexturesUntilTheLastGoes) {
  UIStaticVideo* a = NewVideo(kViewClip43);
  UIStaticVideo* b = NewVideo(kViewClip43);
  ASSERT_TRUE(a->Play());
  ASSERT_TRUE(b->Play());
  // Two players of the same picture size need three textures, not six: one for each plane, found
  // again by size and plane number.
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 3);
  for (int p = 0; p < 3; ++p) {
    ASSERT_NE(a->GetPlayer().GetPlaneTexture(p), nullptr);
    EXPECT_EQ(a->GetPlayer().GetPlaneTexture(p), b->GetPlayer().GetPlaneTexture(p));
  }
  // The name carries the plane's width, height and number. The chroma planes are half the picture
  // on each axis, 160 x 120 for 320 x 240, and the number keeps those two apart.
  EXPECT_EQ(a->GetPlayer().GetPlaneTexture(0)->GetName(), "video_cached_texture_320_240_0");
  EXPECT_EQ(a->GetPlayer().GetPlaneTexture(1)->GetName(), "video_cached_texture_160_120_1");
  EXPECT_EQ(a->GetPlayer().GetPlaneTexture(2)->GetName(), "video_cached_texture_160_120_2");
  EXPECT_EQ(a->GetPlayer().GetPlaneTexture(0)->GetFormat(), eng::TextureFormat::R8);
  // The bitmap draws the luma plane through the conversion, the chroma planes on units 1 and 2.
  ScreenBitmap* bitmap = a->GetScreenBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetTextureRef(), a->GetPlayer().GetPlaneTexture(0));
  ASSERT_NE(bitmap->GetShader(), nullptr);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(bitmap->GetShader()->GetTexture(p), a->GetPlayer().GetPlaneTexture(p).get());
  // Another size adds its own three.
  UIStaticVideo* c = NewVideo(kViewClip169);
  ASSERT_TRUE(c->Play());
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 6);

  // The count is taken just before the deletion and compared with one less, which checks that a
  // single element leaves the count when it is deleted.
  const int before = UIStaticVideo::GetInstanceCount();
  UIDeleteElement(a);
  // The first entry is the video just deleted. It has to leave the list before DeleteVideos walks
  // it below.
  videos.erase(videos.begin());
  EXPECT_EQ(UIStaticVideo::GetInstanceCount(), before - 1);
  // The second video still uses the 320 x 240 planes and the third the 640 x 360 ones, so both
  // sets stay in the cache. It is empty once all the videos are gone.
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 6);
  DeleteVideos();
  EXPECT_EQ(UIStaticVideo::GetInstanceCount(), 0);
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 0);
}

TEST_F(UIViewTest, DrawingDeviceGoingAwayStopsVideosAndEmptiesTheCache) {
  UIStaticVideo* video = NewVideo(kViewClip43);
  ASSERT_TRUE(video->Play());
  ASSERT_EQ(UIStaticVideo::GetCachedTextureCount(), 3);
  // The checks follow with no update in between, so the video stops and the cache empties inside
  // this call and not at the next frame.
  eng::TriggerReleaseResources();
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(video->GetScreenBitmap(), nullptr);
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 0);
  // The notice after it starts nothing again; the screen does.
  eng::TriggerRestoreResources();
  EXPECT_FALSE(video->IsPlaying());
  // The same element can be played again after the device is back, and its three textures are then
  // made anew.
  ASSERT_TRUE(video->Play());
  EXPECT_EQ(UIStaticVideo::GetCachedTextureCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// Starting: waking, refused sources, the log levels

TEST_F(UIViewTest, WakingRestartsTheSourceFromTheStartOffsetWithoutLimit) {
  UIStaticVideo* video = NewVideo(kViewClip43);
  video->SetStartOffset(1.0f);
  ASSERT_TRUE(video->StartVideo(30.0f, -1));
  EXPECT_NEAR(video->GetPlayer().GetPlayTime(), 1.0f, 0.05f);
  Run(video, 2.0f);
  // Unlike Pause, Sleep ends the playback and drops the bitmap, so the place in the clip is lost.
  video->Sleep();
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(video->GetScreenBitmap(), nullptr);
  // Waking starts afresh, as an unlimited play does: the 30 s limit is gone and the played time is
  // 0. The clip stands at the start offset of 1 s and not at the 3 s it had reached before the
  // sleep.
  video->WakeUp();
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_EQ(video->GetPlayLimit(), 0.0f);
  EXPECT_EQ(video->GetTimePlayed(), 0.0f);
  EXPECT_EQ(video->GetRepeatLength(), 0.0f);
  EXPECT_NEAR(video->GetPlayer().GetPlayTime(), 1.0f, 0.05f);
  ASSERT_NE(video->GetScreenBitmap(), nullptr);
  EXPECT_TRUE(video->GetScreenBitmap()->IsVisible());
}

TEST_F(UIViewTest, BadSourcesAnswerFalseWithTheirLineAndSuccessIsPlain) {
  // Each source has to fail to open. The empty one fails without a word, the others with a line
  // that repeats the source as it was given.
  struct Case {
    BLWString source;
    std::string line;  // the line printed (empty: none)
  };
  const std::string failed = "?UIStaticVideo::StartVideo(): failed open video file '";
  const std::string absolute = ZUN_UI_BUILD_MEDIA "/video/test/bars_320x240.ogv";
  const Case cases[] = {
      {BLWString(u""), ""},
      {BLWString(u"base:video/test/missing.ogv"), failed + "base:video/test/missing.ogv'"},
      // Names that leave their device are refused, though both reach the clip.
      {BLWString(u"base:../media/video/test/bars_320x240.ogv"), failed + "base:../media/video/test/bars_320x240.ogv'"},
      {BLWString(absolute.c_str()), failed + absolute + "'"},
      // A file that is no video.
      {BLWString(u"base:gui/test/gallery.xml"), failed + "base:gui/test/gallery.xml'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.ToNarrow().GetText());
    // Clearing before each case lets the empty source be checked for printing nothing at all, and
    // keeps an earlier case's line from being found again.
    console.Clear();
    UIStaticVideo* video = NewVideo(c.source.GetText());
    EXPECT_FALSE(video->StartVideo(5.0f, -1));
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetScreenBitmap(), nullptr);
    // The limit of 5 passed to the failed start is not kept.
    EXPECT_EQ(video->GetPlayLimit(), 0.0f);
    if (c.line.empty()) {
      EXPECT_TRUE(console.Lines().empty());
    } else {
      EXPECT_TRUE(PrintedLine(c.line)) << ::testing::PrintToString(console.Lines());
    }
  }
  console.Clear();
  UIStaticVideo* good = NewVideo(kViewClip43);
  ASSERT_TRUE(good->Play());
  const std::string success = "UIStaticVideo::StartVideo(): successfully opened video file 'base:video/test/bars_320x240.ogv'";
  ASSERT_TRUE(PrintedLine(success));
  // The line was asserted to exist just above, since this loop would pass without checking
  // anything if it were missing.
  for (const std::string& line : console.Lines()) {
    if (line.find(success) != std::string::npos) {
      // Here rfind with position 0 matches only at the start of the line. The success text
      // therefore has to come first, with no level mark such as the '?' that opens the failure
      // lines.
      EXPECT_EQ(line.rfind(success, 0), 0u) << line;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing: fit ratio, virtual coordinates, ui_novideostream

TEST_F(UIViewTest, FitRatioAndVirtualCoordinatesPlaceThePicture) {
  struct Case {
    float w, h;
    bool fit, virtualCoords;
    float x, y, dw, dh;  // the drawn rectangle
  };
  // Fitting 4:3 into 640 x 360 gives a width of 360 * 4 / 3 = 480 and bands of (640 - 480) / 2 =
  // 80. In 300 x 600 the height is 225 and the space above is (600 - 225) / 2 = 187.5. Virtual
  // units scale the size, 640 * 1024 / 1280 = 512 and 360 * 768 / 720 = 384, but leave the
  // position at 100, 50.
  const Case cases[] = {
      // A 4:3 picture in a 16:9 element: full height, centred, bands left and right.
      {640.0f, 360.0f, true, false, 100.0f + 80.0f, 50.0f, 480.0f, 360.0f},
      // In a tall element: full width, centred vertically.
      {300.0f, 600.0f, true, false, 100.0f, 50.0f + 187.5f, 300.0f, 225.0f},
      {640.0f, 360.0f, false, false, 100.0f, 50.0f, 640.0f, 360.0f},
      // 1280 x 720 units become the logical screen's 1024 x 768.
      {640.0f, 360.0f, false, true, 100.0f, 50.0f, 512.0f, 384.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " fit " << c.fit << " virtual " << c.virtualCoords);
    UIContainer* root = OpenContainer(0.0f, 0.0f, 1024.0f, 768.0f);
    UIStaticVideo* video = NewVideo(kViewClip43, c.w, c.h);
    video->SetPosition(100.0f, 50.0f);
    video->SetFitRatio(c.fit);
    video->SetVirtualCoords(c.virtualCoords);
    ASSERT_TRUE(video->Play());
    // Draw is called directly with the root's transform as the parent. The video takes one order,
    // 7, as its bitmap's layer and answers the next free one.
    const int next = video->Draw(root->GetTransform(), 7);
    EXPECT_EQ(next, 8);
    ScreenBitmap* bitmap = video->GetScreenBitmap();
    ASSERT_NE(bitmap, nullptr);
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    bitmap->GetPosition(x, y);
    bitmap->GetDrawSize(w, h);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_FLOAT_EQ(w, c.dw);
    EXPECT_FLOAT_EQ(h, c.dh);
    EXPECT_EQ(bitmap->GetLayer(), 7);
    EXPECT_TRUE(bitmap->IsVisible());
    const BLColor& colour = bitmap->GetColorRef();
    EXPECT_EQ(colour.a, 255);
    // The whole picture is shown.
    float sx1 = 0.0f, sy1 = 0.0f, sx2 = 0.0f, sy2 = 0.0f;
    bitmap->GetSourceRect(sx1, sy1, sx2, sy2);
    // Fitting changes where the picture is drawn and not which part of it: the source rectangle is
    // the full 320 x 240 in each case.
    EXPECT_NEAR(sx1, 0.0f, 0.01f);
    EXPECT_NEAR(sy1, 0.0f, 0.01f);
    EXPECT_NEAR(sx2, 320.0f, 0.01f);
    EXPECT_NEAR(sy2, 240.0f, 0.01f);
    // The video was never added to the root, so deleting the root would not cover it and both are
    // deleted here.
    DeleteVideos();
    UIDeleteElement(root);
  }
}

TEST_F(UIViewTest, NoVideoStreamVariableChangesNothing) {
  BLCVar* variable = BLCVarManager::GetInstance()->Find("ui_novideostream");
  ASSERT_NE(variable, nullptr);
  // With the variable on, the video has to open, upload frames and draw as it does with it off.
  variable->SetBool(true);
  UIStaticVideo* video = NewVideo(kViewClip43);
  EXPECT_TRUE(video->Play());
  Run(video, 0.5f);
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_GT(video->GetPlayer().GetUploadCount(), 0);
  UIContainer* root = OpenContainer(0.0f, 0.0f, 1024.0f, 768.0f);
  EXPECT_EQ(video->Draw(root->GetTransform(), 3), 4);
  ASSERT_NE(video->GetScreenBitmap(), nullptr);
  EXPECT_TRUE(video->GetScreenBitmap()->IsVisible());
  // The variable is held by a global manager and outlasts this test, so it is turned off again for
  // the tests after it.
  variable->SetBool(false);
  UIDeleteElement(root);
}

// ---------------------------------------------------------------------------------------------
// Layouts and the render view

// A view that counts what its render loop asks of it.
class UIViewCountingView : public UIRenderView {
 public:
  // The render loop reaches the view through this call, so the counter shows whether a pass really
  // got as far as the contents.
  void RenderContents() override { ++contents; }
  int contents = 0;
};

TEST_F(UIViewTest, LayoutBuildsBothTypesAndTheViewRendersItsLayoutSizeAtAnyWindowSize) {
  for (const auto& window : {std::pair<int, int>{1024, 768}, std::pair<int, int>{1920, 1080}, {640, 480}}) {
    SCOPED_TRACE(window.first);
    SetWindow(window.first, window.second);
    // The window size goes to the renderer's variables and to the manager, both before the dialog
    // is loaded, so the layout is built with the new size already in place.
    manager->SetWindowSize(window.first, window.second);
    ASSERT_TRUE(LoadDialog("view_elements.xml")) << ::testing::PrintToString(console.Lines());
    auto* video = Find<UIStaticVideo>("video");
    auto* wide = Find<UIStaticVideo>("wide");
    auto* view = Find<UIRenderView>("view");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(video->GetSource(), BLWString(kViewClip43));
    EXPECT_TRUE(video->GetFitRatio());
    EXPECT_FALSE(video->GetVirtualCoords());
    EXPECT_TRUE(wide->GetVirtualCoords());
    // The layout's 256 x 192 has to be kept at each of the three window sizes. The target is not
    // scaled with the window.
    EXPECT_EQ(view->GetTargetWidth(), 256);
    EXPECT_EQ(view->GetTargetHeight(), 192);
    ASSERT_NE(view->GetColorTarget(), nullptr);
    EXPECT_EQ(view->GetColorTarget()->GetWidth(), 256);
    EXPECT_EQ(view->GetColorTarget()->GetHeight(), 192);
    EXPECT_EQ(view->GetColorTarget()->GetName(), "UIRenderView target");
    ASSERT_NE(view->GetDepthTarget(), nullptr);
    EXPECT_EQ(view->GetDepthTarget()->GetWidth(), 256);
    EXPECT_EQ(view->GetDepthTarget()->GetFormat(), eng::TextureFormat::Depth24Stencil8);
    EXPECT_EQ(view->GetDepthTarget()->GetName(), "UIRenderView depth");
    eng::RenderContext* context = view->GetRenderContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetWidth(), 256);
    EXPECT_EQ(context->GetHeight(), 192);
    // Both values start at -1, so the 0 expected for the horizontal angle has to have been written
    // by the call and cannot be left over.
    float fovX = -1.0f, fovY = -1.0f;
    context->GetFieldOfView(fovX, fovY);
    EXPECT_EQ(fovX, 0.0f);
    EXPECT_EQ(fovY, 45.0f);
    EXPECT_EQ(context->GetNearClip(), 5.0f);
    EXPECT_EQ(context->GetFarClip(), 32000.0f);
    EXPECT_EQ(context->GetPriority(), 100.0f);
    EXPECT_EQ(context->GetCamera(), view->GetCamera());
    ASSERT_NE(view->GetTargetBitmap(), nullptr);
    // The dialog is emptied before the next window size loads the same layout, so Find cannot
    // return an element from the round before.
    dialog->Clear();
  }
}

TEST_F(UIViewTest, SleepingViewRendersNothingAndHidesItsBitmap) {
  UIContainer* root = OpenContainer(0.0f, 0.0f, 1024.0f, 768.0f);
  auto* view = new UIViewCountingView();
  view->SetRect(10.0f, 20.0f, 256.0f, 192.0f);
  // The view is made by hand and not from a layout, so the test has to call PostLoad itself. The
  // context and its render loop are there after it.
  ASSERT_TRUE(view->PostLoad());
  eng::RenderContext* context = view->GetRenderContext();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->GetRenderLoop(), nullptr);

  EXPECT_EQ(view->Draw(root->GetTransform(), 11), 12);
  ASSERT_NE(view->GetTargetBitmap(), nullptr);
  EXPECT_TRUE(view->GetTargetBitmap()->IsVisible());
  EXPECT_EQ(view->GetTargetBitmap()->GetLayer(), 11);
  // The loop is run by hand in place of the engine, so each call stands for one pass and adds one
  // to the count while the view is awake.
  context->GetRenderLoop()->Render(*context);
  EXPECT_EQ(view->contents, 1);
  EXPECT_TRUE(context->IsEnabled());

  view->Sleep();
  EXPECT_FALSE(view->GetTargetBitmap()->IsVisible());
  EXPECT_FALSE(context->IsEnabled());
  // Running the loop directly on the disabled context still renders nothing, and the count stays
  // at 1.
  context->GetRenderLoop()->Render(*context);
  EXPECT_EQ(view->contents, 1);
  // A sleeping view takes no order: it answers the 11 it was given, where the awake one answered
  // 12.
  EXPECT_EQ(view->Draw(root->GetTransform(), 11), 11);

  view->WakeUp();
  // The bitmap is visible again as soon as the view wakes, without waiting for the next Draw.
  EXPECT_TRUE(view->GetTargetBitmap()->IsVisible());
  EXPECT_TRUE(context->IsEnabled());
  context->GetRenderLoop()->Render(*context);
  EXPECT_EQ(view->contents, 2);

  // Being hidden by a container has the same effect as sleeping: the bitmap goes and the context
  // is switched off, so no pass is spent on a view that is not shown.
  view->OnHidden();
  EXPECT_FALSE(view->GetTargetBitmap()->IsVisible());
  EXPECT_FALSE(context->IsEnabled());
  UIDeleteElement(view);
  UIDeleteElement(root);
}

TEST_F(UIViewTest, ViewWhoseBitmapCannotBeMadeFailsToLoad) {
  // No size: no target texture, so no bitmap.
  auto* empty = new UIRenderView();
  // The view has no rectangle, so its size is 0 x 0 and PostLoad answers false after printing the
  // line checked below. The element itself still exists and has to be deleted.
  EXPECT_FALSE(empty->PostLoad());
  EXPECT_EQ(empty->GetTargetBitmap(), nullptr);
  EXPECT_TRUE(console.Printed("?UIRenderView::BuildTargets(): cannot make the bitmap of a 0 x 0 view"));
  UIDeleteElement(empty);
  // Without the bitmap manager the view of a layout fails to load and is left out.
  TextManager::Destroy();
  BitmapManager::Destroy();
  // The dialog as a whole still loads. Only the element that fails is left out, and the video
  // beside it stays, since it needs no bitmap until it plays.
  ASSERT_TRUE(LoadDialog("view_elements.xml"));
  EXPECT_EQ(Find<UIRenderView>("view"), nullptr);
  EXPECT_NE(Find<UIStaticVideo>("video"), nullptr);
  // Both managers are made again before the test ends, so that the tear-down finds them. They come
  // back in the reverse of the order in which they were destroyed, the bitmap manager first.
  ASSERT_NE(BitmapManager::Create(), nullptr);
  ASSERT_NE(TextManager::Create(), nullptr);
}

}  // namespace
