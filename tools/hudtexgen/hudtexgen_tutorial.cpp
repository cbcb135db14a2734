// hudtexgen's pictures of the tutorial pages and the voice calibration window:
//  - MEDIA_DIR/gui/Tutorial/overlay.dds (64 x 64): the veil over the whole screen, a dark blue
//    that grows darker towards the edges;
//  - MEDIA_DIR/gui/Tutorial/message_bg.dds (128 x 64): the background of a message box, a dark
//    slate plate with a lighter rim and a warm line along its top, stretched to the box;
//  - MEDIA_DIR/gui/MainMenu/Voice/progressbar.dds (200 x 20): the calibration's bar, green
//    getting brighter towards its right end with a light top edge.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

bool TutorialWrite(const std::filesystem::path& file, Picture picture) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (WriteDds(file, picture)) return true;
  std::fprintf(stderr, "hudtexgen: cannot write %s\n", file.string().c_str());
  return false;
}

Picture TutorialOverlay() {
  Picture picture(64, 64);
  Paint(picture, [](float u, float v, float* out) {
    const float edge = Clamp01(std::hypot(u - 0.5f, v - 0.5f) * 1.5f);
    out[0] = 0.01f;
    out[1] = 0.02f;
    out[2] = 0.05f;
    out[3] = 0.42f + 0.3f * edge * edge;
  });
  return picture;
}

Picture TutorialMessageBackground() {
  constexpr int kWidth = 128, kHeight = 64;
  Picture picture(kWidth, kHeight);
  Paint(picture, [](float u, float v, float* out) {
    const float x = u * kWidth, y = v * kHeight;
    const float border = std::fmin(std::fmin(x, kWidth - x), std::fmin(y, kHeight - y));
    // The plate darkens a little downwards; two texels of rim; a warm line under the top rim.
    float r = 0.10f - 0.03f * v, g = 0.13f - 0.03f * v, b = 0.17f - 0.03f * v;
    if (border < 2.0f) {
      r = 0.42f;
      g = 0.48f;
      b = 0.56f;
    } else if (y >= 3.0f && y < 5.0f) {
      r = 0.88f;
      g = 0.62f;
      b = 0.20f;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 0.92f;
  });
  return picture;
}

Picture TutorialProgressBar() {
  constexpr int kWidth = 200, kHeight = 20;
  Picture picture(kWidth, kHeight);
  Paint(picture, [](float u, float v, float* out) {
    const float light = 0.55f + 0.45f * u;
    const float top = v * kHeight < 3.0f ? 0.25f : 0.0f;
    out[0] = Clamp01(0.10f * light + top);
    out[1] = Clamp01(0.78f * light + top);
    out[2] = Clamp01(0.22f * light + top);
    out[3] = 1.0f;
  });
  return picture;
}

}  // namespace

bool HudWriteTutorialPictures(const std::filesystem::path& media) {
  const std::filesystem::path tutorial = media / "gui" / "Tutorial";
  return TutorialWrite(tutorial / "overlay.dds", TutorialOverlay()) &&
         TutorialWrite(tutorial / "message_bg.dds", TutorialMessageBackground()) &&
         TutorialWrite(media / "gui" / "MainMenu" / "Voice" / "progressbar.dds", TutorialProgressBar());
}
