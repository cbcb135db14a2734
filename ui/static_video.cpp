/*
 * Plays a video file as a screen bitmap inside a layout. StartVideo opens the source, gives the
 * player three plane textures and builds the bitmap and its colour technique over them; Update
 * feeds frame time to the player until the limit or the end, and Draw fits, clips and layers the
 * bitmap. Stop takes all this apart and serves restart, hiding, sleep, destruction and device loss
 * alike. The plane textures sit in one list shared by the elements, emptied when the last element
 * dies or the device releases its resources.
 */
#include "ui/static_video.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "audio/registry.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/overlay.h"
#include "engine/render/device.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "ui/time.h"
#include "ui/transform.h"
#include "ui/values.h"
#include "video/video_player.h"

namespace {

// One shared plane texture: its size and plane.
struct UIStaticVideoCacheEntry {
  int width = 0;
  int height = 0;
  int plane = 0;
  std::shared_ptr<eng::Texture> texture;
};

std::vector<UIStaticVideoCacheEntry>& UIStaticVideoCache() {
  static std::vector<UIStaticVideoCacheEntry> cache;
  return cache;
}

int gUIStaticVideoInstances = 0;

// The bytes of a blank plane: luma 0, chroma neutral.
void UIStaticVideoClearPlane(eng::Texture* texture, int plane) {
  if (texture == nullptr || !texture->IsCreated()) return;
  const int w = texture->GetWidth(), h = texture->GetHeight();
  const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                        plane == 0 ? 0 : 128);
  texture->UpdateRect(0, 0, w, h, bytes.data(), w);
}


}  // namespace

std::shared_ptr<eng::Texture> UIStaticVideo::GetCachedTexture(int width, int height, int plane) {
  auto& cache = UIStaticVideoCache();
  // The match needs size and plane: both chroma planes are equally large, so without the plane
  // number they would end up with one texture.
  for (const UIStaticVideoCacheEntry& entry : cache)
    if (entry.width == width && entry.height == height && entry.plane == plane) return entry.texture;
  char name[64];
  std::snprintf(name, sizeof(name), "video_cached_texture_%d_%d_%d", width, height, plane);
  auto texture = std::make_shared<eng::Texture>(name);
  // A plane that cannot be made is left without texture (and not remembered).
  if (!texture->Create2D(width, height, eng::TextureFormat::R8)) return nullptr;
  texture->SetFilter(eng::TextureFilter::Linear);
  cache.push_back({width, height, plane, texture});
  return texture;
}

int UIStaticVideo::GetCachedTextureCount() { return static_cast<int>(UIStaticVideoCache().size()); }

void UIStaticVideo::EmptyTextureCache() { UIStaticVideoCache().clear(); }

int UIStaticVideo::GetInstanceCount() { return gUIStaticVideoInstances; }

UIStaticVideo::UIStaticVideo() : mPlayer(std::make_unique<VideoPlayer>()) {
  ++gUIStaticVideoInstances;
  eng::GetDeviceCallbacks().OnReleaseResources.Register(this);
  eng::GetDeviceCallbacks().OnRestoreResources.Register(this);
}

UIStaticVideo::~UIStaticVideo() {
  // Deregistering comes first so that no device notice reaches an element being taken apart. Stop
  // uses the player, so the player goes after it, and the cache last, once this element has given
  // up its textures.
  eng::GetDeviceCallbacks().OnReleaseResources.Deregister(this);
  eng::GetDeviceCallbacks().OnRestoreResources.Deregister(this);
  Stop();
  mPlayer.reset();
  if (--gUIStaticVideoInstances == 0) EmptyTextureCache();
}

bool UIStaticVideo::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (!context.IsEmpty()) return UISelectable::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("source")) {
    mSource = BLWString(value);
  } else if (is("fitratio")) {
    mFitRatio = UIParseBool(value);
  } else if (is("virtualcoords")) {
    mVirtualCoords = UIParseBool(value);
  } else {
    return UISelectable::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UIStaticVideo::StartVideo(float limit, int sound) {
  mTimePlayed = 0.0f;
  mPlayLimit = 0.0f;
  mSound = -1;
  if (mSource.IsEmpty()) return false;
  Stop();

  const BLString shown(mSource.GetText());
  // A name from a layout or a caller never leaves its device.
  const BLWString path = BLUrlStaysInDevice(mSource.GetText()) ? BLFileSystem::TransformFilenameWithMounts(mSource.GetText()) : BLWString();
  // A refused name leaves the path empty and fails like a file that cannot be opened. The player
  // learns only whether there is a limit; the seconds themselves are counted in Update.
  if (path.IsEmpty() || !mPlayer->Start(path.GetText(), limit > 0.0f)) {
    BLConsolePrintf("?UIStaticVideo::StartVideo(): failed open video file '%s'", shown.GetText());
    mPlayer->Close();
    return false;
  }
  mPlaying = true;
  mPlayLimit = limit;
  mSound = sound;
  mRepeatStart = 0.0f;
  mRepeatLength = 0.0f;
  // A limit of 45 sets the range 0 to 20 while Update still stops at 45; a limit of exactly 20
  // sets no range.
  if (limit > kRepeatRangeSeconds) {
    mRepeatLength = kRepeatRangeSeconds;
    mPlayer->SetLoopRange(mRepeatStart, mRepeatLength);
  }

  // A source without pictures skips this block: mBitmap stays null and Draw takes no layer.
  if (mPlayer->HasVideo()) {
    if (mStartOffset > 0.0f) mPlayer->SkipTo(mStartOffset);
    const int lumaW = mPlayer->GetPlaneWidth(0), lumaH = mPlayer->GetPlaneHeight(0);
    const int chromaW = mPlayer->GetPlaneWidth(1), chromaH = mPlayer->GetPlaneHeight(1);
    std::shared_ptr<eng::Texture> planes[3] = {GetCachedTexture(lumaW, lumaH, 0), GetCachedTexture(chromaW, chromaH, 1),
                                               GetCachedTexture(chromaW, chromaH, 2)};
    mPlayer->SetPlaneTextures(planes[0], planes[1], planes[2]);
    BitmapManager* bitmaps = BitmapManager::Get();
    mBitmap = bitmaps != nullptr && planes[0] ? bitmaps->CreateBitmapFromTexture(planes[0]) : nullptr;
    if (mBitmap == nullptr) {
      BLConsolePrintf("?UIStaticVideo::StartVideo(): failed to create target buffer");
      Stop();
      return false;
    }
    // A cached texture may still hold the last picture of an earlier video, which could show until
    // the first new one is decoded.
    for (int p = 0; p < 3; ++p) UIStaticVideoClearPlane(planes[p].get(), p);
    // The conversion into colour; without it the luma plane shows as grey.
    mShaderLibrary = eng::Techniques().LoadLibrary("shaders/yuv_converter");
    mTechnique = eng::Techniques().CreateTechnique("yuv_converter");
    if (mTechnique && mTechnique->GetPassCount() > 0) {
      eng::TechniquePass& pass = mTechnique->GetPass(0);
      for (int p = 0; p < 3; ++p) pass.SetTexture(p, planes[p]);
      // This pointer refers to the pass but shares ownership of the whole technique, so the pass
      // stays valid as long as the bitmap holds it.
      mBitmap->SetShader(std::shared_ptr<eng::TechniquePass>(mTechnique, &pass));
    }
    mBitmap->SetExtraTextures(planes[1], planes[2]);
    mBitmap->SetFiltering(true);
    mPlayer->GetPictureRect(mPictureRect);
    // The fractions become luma texels: in a plane of 1088 rows whose picture ends at row 1080 the
    // bottom fraction is about 0.9926, which times 1088 gives 1080 again and leaves out the
    // padding rows.
    mBitmap->SetSourceRect(mPictureRect[0] * static_cast<float>(lumaW), mPictureRect[1] * static_cast<float>(lumaH),
                           mPictureRect[2] * static_cast<float>(lumaW), mPictureRect[3] * static_cast<float>(lumaH));
    mBitmap->SetFlagPair(false, false);
    mBitmap->SetVisible(true);
  }
  BLConsolePrintf("UIStaticVideo::StartVideo(): successfully opened video file '%s'", shown.GetText());
  return true;
}

void UIStaticVideo::ReleaseDrawing() {
  if (mBitmap != nullptr) {
    // Technique and bitmap let go of the plane textures before the bitmap is released, so neither
    // keeps a cached texture alive. The library is released last, after the technique.
    if (mTechnique)
      for (int p = 0; p < 3; ++p) mTechnique->SetTexture(p, nullptr);
    mBitmap->SetShader(nullptr);
    mBitmap->SetExtraTextures(nullptr, nullptr);
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mBitmap);
    mBitmap = nullptr;
  }
  mTechnique.reset();
  if (mShaderLibrary != nullptr) {
    eng::Techniques().ReleaseLibrary(mShaderLibrary);
    mShaderLibrary = nullptr;
  }
}

// Each part checks its own state, so a second call, or one after a start that failed halfway,
// skips what is already gone.
void UIStaticVideo::Stop() {
  if (mPlayer) mPlayer->SetPlaneTextures(nullptr, nullptr, nullptr);
  ReleaseDrawing();
  if (mSound > 0) {
    if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->StopSample(mSound);
    mSound = -1;
  }
  if (mPlaying) {
    float shortest = 0.0f, longest = 0.0f, average = 0.0f;
    int count = 0;
    mPlayer->GetDecodeStats(&shortest, &longest, &average, &count);
    mPlayer->Close();
    BLConsolePrintf("UIStaticVideo: Playback stopped; %d decodings, time taken: min=%.1f, max=%.1f, avg=%.1f ms", count,
                    static_cast<double>(shortest), static_cast<double>(longest), static_cast<double>(average));
    mPlaying = false;
  }
}

void UIStaticVideo::Pause() {
  if (mPlayer->IsOpen()) mPlayer->Pause();
}

void UIStaticVideo::Resume() {
  if (mPlayer->IsOpen()) mPlayer->Resume();
}

void UIStaticVideo::Update() {
  if (mPlaying) {
    if (mPlayer->IsPaused()) {
      // A paused video keeps its place and its time (the limit waits with it).
    } else if (mPlayer->IsVideoActive() || mPlayer->IsAudioActive()) {
      const UIFrameTimes times = UIGetFrameTimes();
      const float seconds = times.smoothedFrameTime > 0.0f ? times.smoothedFrameTime : times.frameTime;
      mPlayer->Update(seconds);
      mTimePlayed += seconds;
      if (mPlayLimit > 0.0f && mTimePlayed >= mPlayLimit) Stop();
    } else {
      // Reached when neither picture nor sound is active any more, so the longer of the two
      // decides the end.
      Stop();
    }
  }
  UISelectable::Update();
}

void UIStaticVideo::FitRect(float x, float y, float w, float h, bool fit, float videoAspect, float out[4]) {
  out[0] = x;
  out[1] = y;
  out[2] = w;
  out[3] = h;
  if (!fit || !(videoAspect > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) return;
  const float rectAspect = w / h;
  // A 400 by 200 rectangle has ratio 2; a video of ratio 1.5 takes 1.5 / 2 * 400 = 300 of its
  // width and moves right by 50.
  if (rectAspect > videoAspect) {
    out[2] = videoAspect / rectAspect * w;
  } else {
    out[3] = rectAspect / videoAspect * h;
  }
  out[0] = x + (w - out[2]) * 0.5f;
  out[1] = y + (h - out[3]) * 0.5f;
}

int UIStaticVideo::Draw(const UITransform& parent, int order) {
  if (IsSleeping() || mBitmap == nullptr) return order;
  UITransform t = GetTransform();
  t.Combine(parent);
  float w = GetWidth(), h = GetHeight();
  // Only the size is converted, the position is used as it is: a width of 640 becomes 640 / 1280,
  // half of kGuiScreenWidth.
  if (mVirtualCoords) {
    w = w * static_cast<float>(eng::kGuiScreenWidth) / kVirtualWidth;
    h = h * static_cast<float>(eng::kGuiScreenHeight) / kVirtualHeight;
  }
  const UITransform& own = GetTransform();
  float rect[4];
  FitRect(own.mLeft, own.mTop, w, h, mFitRatio, mPlayer->GetAspectRatio(), rect);
  // The element's own rectangle clips the picture: in virtual coordinates it is that large too.
  t.mWidth = w;
  t.mHeight = h;
  t.DrawBitmap(mBitmap, rect[0], rect[1], rect[2], rect[3], BLColor(255, 255, 255, 255), false);
  // The drawn part of the quad, in the picture rectangle of the luma plane.
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f, tw = 0.0f, th = 0.0f;
  // The source rectangle is read back as a part of the whole texture and mapped into the picture
  // rectangle. With a texture 1000 wide and a picture from 0.1 to 0.9, ox is 100 and pw 800, so an
  // edge at 0 becomes 100 and one at 1000 becomes 900.
  mBitmap->GetSourceRect(x1, y1, x2, y2);
  mBitmap->GetTextureSize(tw, th);
  if (tw > 0.0f && th > 0.0f) {
    const float pw = (mPictureRect[2] - mPictureRect[0]) * tw, ph = (mPictureRect[3] - mPictureRect[1]) * th;
    const float ox = mPictureRect[0] * tw, oy = mPictureRect[1] * th;
    mBitmap->SetSourceRect(ox + x1 / tw * pw, oy + y1 / th * ph, ox + x2 / tw * pw, oy + y2 / th * ph);
  }
  mBitmap->SetLayer(order);
  return order + 1;
}

void UIStaticVideo::OnHidden() { Stop(); }

void UIStaticVideo::Sleep() {
  UISelectable::Sleep();
  Stop();
}

void UIStaticVideo::WakeUp() {
  UISelectable::WakeUp();
  StartVideo(0.0f, -1);
}

void UIStaticVideo::OnHandleCallback(eng::CallbackData& data) {
  // The notice after the reset changes nothing: a screen starts its video again.
  if (data.sender != &eng::GetDeviceCallbacks().OnReleaseResources) return;
  // Stop comes first so that this element's references are gone when the list is cleared; a
  // texture is freed with its last holder.
  Stop();
  EmptyTextureCache();
}
