#include "game/actors/screen_mask.h"

#include <algorithm>
#include <cstdlib>

#include "engine/overlay/overlay.h"

namespace {
std::vector<EScreenMask*>& AllMasks() {
  static auto* masks = new std::vector<EScreenMask*>();  // outlives static masks
  return *masks;
}
}  // namespace

EScreenMask::EScreenMask(bool flag) : mFlag(flag) { AllMasks().push_back(this); }

EScreenMask::~EScreenMask() {
  auto& masks = AllMasks();
  masks.erase(std::remove(masks.begin(), masks.end(), this), masks.end());
}

void EScreenMask::SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a) {
  mX = std::min(x1, x2);
  mY = std::min(y1, y2);
  mWidth = std::abs(x2 - x1);
  mHeight = std::abs(y2 - y1);
  mColor = eng::Color{static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF), static_cast<uint8_t>(b & 0xFF),
                      static_cast<uint8_t>(a & 0xFF)};
}

const std::vector<EScreenMask*>& EScreenMask::GetAll() { return AllMasks(); }

void DrawScreenMasks(eng::Overlay& overlay) {
  std::vector<const EScreenMask*> shown;
  for (const EScreenMask* mask : AllMasks())
    if (mask->IsShown() && mask->GetWidth() > 0 && mask->GetHeight() > 0) shown.push_back(mask);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const EScreenMask* a, const EScreenMask* b) { return a->GetLayer() > b->GetLayer(); });
  const eng::OverlayState state;  // alpha blending
  for (const EScreenMask* mask : shown) {
    const auto x = static_cast<float>(mask->GetX());
    const auto y = static_cast<float>(mask->GetY());
    overlay.DrawSolidQuad(x, y, x + static_cast<float>(mask->GetWidth()), y + static_cast<float>(mask->GetHeight()),
                          mask->GetColor(), state);
  }
}
