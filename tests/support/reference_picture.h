// Window tests' pictures against references kept in the source tree: the mean channel difference
// and the share of pixels with a channel off by more than 48 must stay under the limits given.
// With ZUN_UPDATE_REFERENCES=1 the picture is written as the new reference instead (look at it
// before committing it). Header only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"
#include "tests/support/temp_tree.h"

namespace testsupport {

struct PictureDifference {
  double mean = 255.0;      // mean channel difference (0..255)
  double farShare = 1.0;    // share of pixels with a channel off by more than 48
};

// Everything differs when the sizes differ or a picture is empty.
inline PictureDifference ComparePictures(const eng::Image& a, const eng::Image& b) {
  PictureDifference d;
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.IsEmpty()) return d;
  double sum = 0.0;
  long far = 0;
  const long pixels = static_cast<long>(a.GetWidth()) * a.GetHeight();
  for (long i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int delta = std::abs(static_cast<int>(a.GetPixels()[i * 4 + c]) - static_cast<int>(b.GetPixels()[i * 4 + c]));
      sum += delta;
      worst = std::max(worst, delta);
    }
    if (worst > 48) ++far;
  }
  d.mean = sum / static_cast<double>(pixels * 3);
  d.farShare = static_cast<double>(far) / static_cast<double>(pixels);
  return d;
}

// Compares `picture` with the reference file `reference` (a PNG), or writes it when asked;
// `see` names the saved picture in the failure messages.
inline void ExpectMatchesReference(const eng::Image& picture, const std::string& reference, const std::string& see,
                                   double maxMean = 6.0, double maxFarShare = 0.04) {
  const char* update = std::getenv("ZUN_UPDATE_REFERENCES");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(picture.SavePng(reference)) << reference;
    return;
  }
  const std::string bytes = ReadBytes(reference);
  ASSERT_FALSE(bytes.empty()) << "no reference picture " << reference;
  eng::Image expected;
  std::string error;
  ASSERT_TRUE(expected.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error)) << error;
  const PictureDifference d = ComparePictures(picture, expected);
  EXPECT_LT(d.mean, maxMean) << see << " against " << reference;
  EXPECT_LT(d.farShare, maxFarShare) << see << " against " << reference;
}

}  // namespace testsupport
