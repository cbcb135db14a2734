/*
 * Keeps a program-wide list of screen masks and paints the shown ones over the frame, with the
 * screen flash on top. Masks join the list when constructed and leave it when destroyed; the list
 * does not own them. The draw pass filters the list, sorts it by layer and then picks line,
 * picture or solid quad by the mask's runtime type. The flash stores just a start time and a
 * duration, and its strength is worked out from the clock on request, so it needs no update per
 * frame.
 */
#include "game/actors/screen_mask.h"

#include "game/actors/screen_flash.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/overlay/overlay.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/texture.h"

namespace {
std::vector<EScreenMask*>& AllMasks() {
  static auto* masks = new std::vector<EScreenMask*>();  // outlives static masks
  return *masks;
}
}  // namespace

EScreenMask::EScreenMask(bool flag) : mFlag(flag) { AllMasks().push_back(this); }

// Removal keeps the order of the remaining masks, on which the drawing order within a layer
// depends.
EScreenMask::~EScreenMask() {
  auto& masks = AllMasks();
  masks.erase(std::remove(masks.begin(), masks.end(), this), masks.end());
}

// The corners may come in either order: (30, 5) and (10, 25) give x 10, y 5, width 20, height 20.
// Colours wrap instead of clamping, so 256 becomes 0 and -1 becomes 255.
void EScreenMask::SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a) {
  mX = std::min(x1, x2);
  mY = std::min(y1, y2);
  mWidth = std::abs(x2 - x1);
  mHeight = std::abs(y2 - y1);
  mColor = eng::Color{static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF), static_cast<uint8_t>(b & 0xFF),
                      static_cast<uint8_t>(a & 0xFF)};
}

const std::vector<EScreenMask*>& EScreenMask::GetAll() { return AllMasks(); }

// The ends are kept apart from the box because the box loses which diagonal the line follows. A
// width that is not above 0 becomes 1.
void EScreenLine::SetLine(int x1, int y1, int x2, int y2, float width, uint32_t argb) {
  mX1 = x1;
  mY1 = y1;
  mX2 = x2;
  mY2 = y2;
  mLineWidth = width > 0.0f ? width : 1.0f;
  SetRect(x1, y1, x2, y2, static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

namespace {

// A line as a thin quad of two triangles along it.
void DrawLine(eng::Overlay& overlay, const EScreenLine& line, const eng::OverlayState& state) {
  // The half pixel puts the ends at pixel centres.
  const float x1 = static_cast<float>(line.GetX1()) + 0.5f;
  const float y1 = static_cast<float>(line.GetY1()) + 0.5f;
  const float x2 = static_cast<float>(line.GetX2()) + 0.5f;
  const float y2 = static_cast<float>(line.GetY2()) + 0.5f;
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Equal ends give no direction and would divide by zero below, so such a line draws nothing.
  if (!(length > 0.0f)) return;
  const float half = 0.5f * line.GetLineWidth();
  // The line's unit normal scaled to half the width. From (0, 0) to (10, 0) with width 4 it is (0,
  // 2), so the quad spans y -1.5 to 2.5.
  const float nx = -dy / length * half;
  const float ny = dx / length * half;
  eng::OverlayVertex corners[4];
  const float xs[4] = {x1 + nx, x1 - nx, x2 - nx, x2 + nx};
  const float ys[4] = {y1 + ny, y1 - ny, y2 - ny, y2 + ny};
  for (int k = 0; k < 4; ++k) {
    corners[k].x = xs[k];
    corners[k].y = ys[k];
    corners[k].color = line.GetColor();
  }
  // The corners run round the quad, so both triangles share the diagonal from corner 0 to corner
  // 2.
  const eng::OverlayVertex triangles[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
  overlay.DrawTriangles(nullptr, triangles, 6, state);
}

}  // namespace

EScreenImage::EScreenImage(const BLWString& fileName) : EScreenMask(false) {
  const BLString narrow = fileName.ToNarrow();
  if (!narrow.IsEmpty()) mTexture = eng::LoadTexture2D(narrow.GetText());
}

EScreenImage::~EScreenImage() = default;

void DrawScreenMasks(eng::Overlay& overlay) {
  std::vector<const EScreenMask*> shown;
  for (const EScreenMask* mask : AllMasks()) {
    if (mask == nullptr || !mask->IsShown()) continue;
    // A line may be upright or level: its box has no area then.
    const bool hasArea = mask->GetWidth() > 0 && mask->GetHeight() > 0;
    if (hasArea || dynamic_cast<const EScreenLine*>(mask) != nullptr) shown.push_back(mask);
  }
  // Sorting a separate list leaves the creation order in the program-wide one intact. Layers 0, 1,
  // 0 are drawn as 1, 0, 0, the two zeros in their old order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const EScreenMask* a, const EScreenMask* b) { return a->GetLayer() > b->GetLayer(); });
  const eng::OverlayState state;  // alpha blending
  for (const EScreenMask* mask : shown) {
    const auto x = static_cast<float>(mask->GetX());
    const auto y = static_cast<float>(mask->GetY());
    const float x1 = x + static_cast<float>(mask->GetWidth());
    const float y1 = y + static_cast<float>(mask->GetHeight());
    if (const auto* line = dynamic_cast<const EScreenLine*>(mask)) {
      DrawLine(overlay, *line, state);
      continue;
    }
    const auto* image = dynamic_cast<const EScreenImage*>(mask);
    // An image without a texture falls back to a solid quad in its colour.
    if (image != nullptr && image->GetTexture() != nullptr) {
      overlay.DrawQuad(image->GetTexture().get(), x, y, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, mask->GetColor(), state);
    } else {
      overlay.DrawSolidQuad(x, y, x1, y1, mask->GetColor(), state);
    }
  }
  // Comes last so that the flash covers the masks of every layer.
  GetScreenFlash().Draw(overlay);
}

// ------------------------------------------------------------------------------------------
// The screen flash

float ScreenFlash::AlphaAt(double elapsed, int milliseconds) {
  // The negated test also turns a NaN time into 0, as it does a time before the start.
  if (milliseconds <= 0 || !(elapsed >= 0.0)) return 0.0f;
  // For example, 0.5 seconds into 2000 milliseconds leaves 1 - 500 / 2000 = 0.75.
  const double left = 1.0 - elapsed * 1000.0 / milliseconds;
  return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

double ScreenFlash::Now() const {
  if (mClock != nullptr) return mClock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new start replaces a running flash, and a duration of 0 or less ends it. The start time is
// only meaningful to the clock that gave it, so the clock should not change during a flash.
void ScreenFlash::Start(int milliseconds) {
  mStart = Now();
  mMilliseconds = milliseconds > 0 ? milliseconds : 0;
}

float ScreenFlash::GetAlpha() const { return mMilliseconds > 0 ? AlphaAt(Now() - mStart, mMilliseconds) : 0.0f; }

void ScreenFlash::Draw(eng::Overlay& overlay) const {
  const float alpha = GetAlpha();
  if (!(alpha > 0.0f)) return;
  // Larger than any screen: the overlay clips it to the picture.
  constexpr float kWholeScreen = 65536.0f;
  // The strength becomes the alpha byte: 0.75 gives 191.
  const eng::Color white{255, 255, 255, static_cast<uint8_t>(std::lround(alpha * 255.0f))};
  overlay.DrawSolidQuad(0.0f, 0.0f, kWholeScreen, kWholeScreen, white, eng::OverlayState{});
}

ScreenFlash& GetScreenFlash() {
  static ScreenFlash flash;
  return flash;
}
