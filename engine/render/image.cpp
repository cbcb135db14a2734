#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/render/files.h"
#include "engine/render/report.h"

namespace eng {

namespace {

constexpr int kMaxImageSide = 16384;

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Image::Image(int width, int height, const Color& fill) {
  if (width <= 0 || height <= 0) return;
  mWidth = width;
  mHeight = height;
  mPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < mPixels.size(); i += 4) {
    mPixels[i] = fill.r;
    mPixels[i + 1] = fill.g;
    mPixels[i + 2] = fill.b;
    mPixels[i + 3] = fill.a;
  }
}

bool Image::Decode(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size == 0 || size > static_cast<std::size_t>(0x7fffffff)) {
    error = "no picture data";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // The size is checked before anything is decoded, so a hostile header allocates nothing.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
    error = std::string("unknown picture format: ") + stbi_failure_reason();
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    error = "picture too large";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) {
    error = std::string("broken picture: ") + stbi_failure_reason();
    return false;
  }
  mWidth = width;
  mHeight = height;
  mPixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

bool Image::Load(const std::string& name, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadEngineFile(name, bytes, error)) return false;
  if (!Decode(bytes.data(), bytes.size(), error)) {
    error = "\"" + name + "\": " + error;
    return false;
  }
  return true;
}

bool Image::SavePng(const std::string& path) const {
  if (IsEmpty()) return false;
  return stbi_write_png(path.c_str(), mWidth, mHeight, 4, mPixels.data(), mWidth * 4) != 0;
}

bool Image::EncodePng(std::vector<std::uint8_t>& out) const {
  out.clear();
  if (IsEmpty()) return false;
  return stbi_write_png_to_func(AppendBytes, &out, mWidth, mHeight, 4, mPixels.data(), mWidth * 4) != 0;
}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color{0, 0, 0, 0};
  const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4];
  return Color{p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4];
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Image::LookupTexelColor(float u, float v, float rgba[4]) const {
  if (IsEmpty()) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    return;
  }
  auto cell = [](float t, int count) {
    if (!(t > 0.0f)) return 0;  // also NaN
    const float scaled = std::floor(t * static_cast<float>(count));
    return scaled >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(scaled);
  };
  const Color c = GetPixel(cell(u, mWidth), cell(v, mHeight));
  rgba[0] = c.r;
  rgba[1] = c.g;
  rgba[2] = c.b;
  rgba[3] = c.a;
}

void Image::FlipVertically() {
  const std::size_t row = static_cast<std::size_t>(mWidth) * 4;
  for (int y = 0; y < mHeight / 2; ++y)
    std::swap_ranges(mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                     mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                     mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(mHeight - 1 - y) * row));
}

std::shared_ptr<const Image> LoadBitmap(const std::string& name) {
  static std::map<std::string, std::weak_ptr<const Image>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) {
    if (auto held = it->second.lock()) return held;
  }
  auto image = std::make_shared<Image>();
  std::string error;
  if (!image->Load(name, error)) {
    Report(kReportWarning, "cannot load bitmap: %s", error.c_str());
    return nullptr;
  }
  cache[name] = image;
  // Forget names whose pictures nobody holds any more.
  for (auto at = cache.begin(); at != cache.end();) at = at->second.expired() ? cache.erase(at) : std::next(at);
  return image;
}

}  // namespace eng
