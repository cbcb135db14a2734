/*
 * Plays a numbered picture series inside a static bitmap. The "nameformat" attribute is split once
 * into prefix, conversion and suffix, and LoadFrames builds file names from these parts until a
 * number is missing. SetDefaults then settles rate and duration, which Draw needs to turn elapsed
 * running time into whole steps. The frames belong to this class and the base bitmap only borrows
 * the one on show, so it has to let go before they are released.
 */
#include "ui/bitmap_anim.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/bitmap_manager.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "ui/bitmaps.h"
#include "ui/time.h"
#include "ui/values.h"

// ---------------------------------------------------------------------------------------------
// The name format

bool UIBitmapAnimParseNameFormat(const char16_t* format, UIBitmapAnimNameFormat& out) {
  if (format == nullptr) return false;
  const std::u16string text(format);
  std::u16string prefix, suffix;
  std::string conversion;
  bool found = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain text goes to the prefix until the conversion has been seen and to the suffix from then
    // on.
    std::u16string& literal = found ? suffix : prefix;
    if (text[i] != u'%') {
      literal += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == u'%') {
      literal += u'%';
      ++i;
      continue;
    }
    // A conversion: flags, a width of up to three digits, an integer type; only one.
    if (found) return false;
    std::size_t j = i + 1;
    conversion = "%";
    // A zero is taken as a flag here, so in "%02d" the 0 is a flag and the 2 a width of one digit.
    while (j < text.size() && std::u16string_view(u"-+ #0").find(text[j]) != std::u16string_view::npos)
      conversion += static_cast<char>(text[j++]);
    int digits = 0;
    while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
      conversion += static_cast<char>(text[j++]);
      if (++digits > 3) return false;
    }
    if (j >= text.size() || std::u16string_view(u"diuoxX").find(text[j]) == std::u16string_view::npos) return false;
    conversion += static_cast<char>(text[j]);
    found = true;
    i = j;
  }
  if (!found) return false;
  // The output is written only after the whole text has passed, so a failed parse leaves it as it
  // was. "frame%02d.dds" becomes "frame", "%02d" and ".dds", from which Name(7) makes
  // "frame07.dds".
  out.prefix = BLWString(prefix.c_str());
  out.conversion = BLString(conversion.c_str());
  out.suffix = BLWString(suffix.c_str());
  return true;
}

BLWString UIBitmapAnimNameFormat::Name(int index) const {
  char number[64];
  // The conversion was checked on parsing: one integer conversion, flags and a short width.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(number, sizeof number, conversion.GetText(), index);
#pragma GCC diagnostic pop
  return prefix + BLWString(number) + suffix;
}

// ---------------------------------------------------------------------------------------------
// UIBitmapAnim

UIBitmapAnim::~UIBitmapAnim() { ReleaseFrames(); }

ScreenBitmap* UIBitmapAnim::GetFrame(int index) const {
  return index >= 0 && index < GetFrameCount() ? mFrames[static_cast<std::size_t>(index)] : nullptr;
}

void UIBitmapAnim::ReleaseFrames() {
  // The shown frame is ours: the static bitmap lets go of it first.
  if (GetBitmap() != nullptr && !OwnsBitmap()) SetBitmapObject(nullptr, false);
  for (ScreenBitmap*& frame : mFrames) UIReleaseElementBitmap(frame);
  mFrames.clear();
}

void UIBitmapAnim::LoadFrames(const UIBitmapAnimNameFormat& format) {
  ReleaseFrames();
  // One index more than the frame limit is tried, because number 0 may be missing: a series from 1
  // can then reach 999, while one from 0 stops after 998 with the same 999 frames.
  for (int index = 0; index < kMaxFrames + 1 && GetFrameCount() < kMaxFrames; ++index) {
    const BLWString name = format.Name(index);
    // A layout names pictures inside the data devices only.
    const bool exists = BLUrlStaysInDevice(name.GetText()) && BLFileSystem::Exists(name.GetText());
    ScreenBitmap* frame = exists ? UICreateElementBitmap(name) : nullptr;
    if (frame == nullptr) {
      // A series may start at 0 or at 1.
      if (index == 0) continue;
      break;
    }
    mFrames.push_back(frame);
  }
}

bool UIBitmapAnim::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (!context.IsEmpty()) return UIStaticBitmap::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("nameformat")) {
    UIBitmapAnimNameFormat format;
    if (!UIBitmapAnimParseNameFormat(value, format)) {
      BLConsolePrintf("?%s '%s': Invalid nameformat '%s'", GetTypeNameOrClass(), GetId().GetText(),
                      BLWString(value).ToNarrow().GetText());
      return false;
    }
    LoadFrames(format);
  } else if (is("fps")) {
    mFps = UIParseFloat(value);
  } else if (is("duration")) {
    mDuration = UIParseFloat(value);
  } else if (is("autoreset")) {
    mAutoReset = UIParseBool(value);
  } else if (is("loop")) {
    mLoop = UIParseBool(value);
  } else if (is("maxloops")) {
    mMaxLoops = UIParseInt(value);
    // The countdown is set along with the limit, so the first run has its loops even before a
    // reset.
    mLoopsLeft = mMaxLoops;
  } else {
    return UIStaticBitmap::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UIBitmapAnim::SetDefaults() {
  // The first frame gives the element its size like a picture of its own.
  if (!mFrames.empty() && GetBitmap() == nullptr) SetBitmapObject(mFrames.front(), false);
  if (!UIStaticBitmap::SetDefaults()) return false;
  if (mFrames.empty()) return false;
  const float count = static_cast<float>(mFrames.size());
  // A positive fps wins over a given duration. With 24 frames, fps 12 gives a duration of 2, while
  // a duration of 3 alone gives fps 8.
  if (mFps > 0.0f) {
    mDuration = count / mFps;
  } else if (mDuration > 0.0f) {
    mFps = count / mDuration;
  } else {
    return false;
  }
  return true;
}

void UIBitmapAnim::ShowFrame(int index) {
  ScreenBitmap* frame = GetFrame(index);
  if (frame == nullptr) return;
  // Read before the swap: frames are created hidden, so the new one has to take over the
  // visibility of the one it replaces.
  const bool visible = GetBitmap() != nullptr && GetBitmap()->IsVisible();
  SetBitmapObject(frame, true);
  frame->SetVisible(visible);
}

void UIBitmapAnim::ResetAnimation() {
  mLoopsLeft = mMaxLoops;
  mCurrent = 0;
  mLastStep = UIGetFrameTimes().runningTime;
  // A restart plays again, also after the last pass.
  mFinished = false;
  mPlaying = true;
  ShowFrame(0);
}

int UIBitmapAnim::Draw(const UITransform& parent, int order) {
  if (!mFrames.empty() && !IsSleeping()) {
    const float now = UIGetFrameTimes().runningTime;
    if (!mPlaying) {
      // A finished animation that is drawn again after being hidden skips the reset and stays on
      // its last frame.
      if (!mFinished) ResetAnimation();
      mPlaying = true;
    } else {
      const double steps = std::floor(static_cast<double>(now - mLastStep) * static_cast<double>(mFps));
      if (steps > 0.0) {
        const int count = GetFrameCount();
        // More steps than a pass holds land on the same frame as their remainder.
        mCurrent += static_cast<int>(std::fmod(steps, static_cast<double>(count)));
        // The remainder alone would hide a full pass, so one count is added back to trigger the
        // wrap test below. With 8 frames, frame 6 and 19 steps, the sum is 6 + 3 + 8 = 17, which
        // counts as a wrap and ends on frame 1, just as 25 steps from 0 would.
        if (steps >= count) mCurrent += count;
        if (mFinished) {
          mCurrent = count - 1;
        } else if (mCurrent >= count) {
          if (!mLoop) {
            mFinished = true;
          } else if (mLoopsLeft > 0) {
            // With maxloops 3 the ends of the passes count 2, 1, 0 and the third one finishes. The
            // default of -1 is never counted down, so the loop is endless.
            if (--mLoopsLeft == 0) mFinished = true;
          }
          if (mFinished) mCurrent = count - 1;
        }
        mCurrent %= count;
        ShowFrame(mCurrent);
        mLastStep = now;
      }
    }
  }
  return UIStaticBitmap::Draw(parent, order);
}

void UIBitmapAnim::OnHidden() {
  UIStaticBitmap::OnHidden();
  mPlaying = false;
}
