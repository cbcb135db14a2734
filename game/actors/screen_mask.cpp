#include "game/actors/screen_mask.h"

#include <algorithm>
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

EScreenImage::EScreenImage(const BLWString& fileName) : EScreenMask(false) {
  const BLString narrow = fileName.ToNarrow();
  if (!narrow.IsEmpty()) mTexture = eng::LoadTexture2D(narrow.GetText());
}

EScreenImage::~EScreenImage() = default;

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
    const float x1 = x + static_cast<float>(mask->GetWidth());
    const float y1 = y + static_cast<float>(mask->GetHeight());
    const auto* image = dynamic_cast<const EScreenImage*>(mask);
    if (image != nullptr && image->GetTexture() != nullptr) {
      overlay.DrawQuad(image->GetTexture().get(), x, y, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, mask->GetColor(), state);
    } else {
      overlay.DrawSolidQuad(x, y, x1, y1, mask->GetColor(), state);
    }
  }
}
