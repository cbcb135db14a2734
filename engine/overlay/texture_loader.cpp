#include "engine/overlay/texture_loader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "engine/image_dds.h"
#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/render/report.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

std::map<std::string, std::weak_ptr<Texture>>& Cache() {
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  return cache;
}

std::string CacheKey(const std::string& name) {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
    return static_cast<char>(c == '\\' ? '/' : std::tolower(c));
  });
  return key;
}

}  // namespace

bool DecodeTextureImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& error) {
  if (IsDds(data, size)) return DecodeDds(data, size, image, error);
  return image.Decode(data, size, error);
}

std::shared_ptr<Texture> LoadTexture2D(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& cache = Cache();
  const std::string key = CacheKey(name);
  auto found = cache.find(key);
  if (found != cache.end()) {
    if (std::shared_ptr<Texture> held = found->second.lock()) return held;
    cache.erase(found);
  }

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadEngineFile(name, bytes, error)) return nullptr;
  auto texture = std::make_shared<Texture>(name);
  DdsInfo info;
  if (IsDds(bytes.data(), bytes.size()) && ReadDdsInfo(bytes.data(), bytes.size(), info, error) &&
      info.format != DdsFormat::Uncompressed) {
    // DXT files keep their blocks and mip levels: the texture uploads them as they are where the
    // device has S3TC and decompresses them where it has not.
    CompressedImage blocks;
    if (!ReadDdsBlocks(bytes.data(), bytes.size(), blocks, error)) {
      Report(kReportError, "Texture '%s' cannot be read: %s", name.c_str(), error.c_str());
      return nullptr;
    }
    if (!texture->CreateCompressed(blocks)) {
      Report(kReportError, "Texture '%s' cannot be created", name.c_str());
      return nullptr;
    }
    texture->SetWrap(TextureWrap::Clamp);
    cache[key] = texture;
    return texture;
  }
  Image image;
  if (!DecodeTextureImage(bytes.data(), bytes.size(), image, error)) {
    Report(kReportError, "Texture '%s' cannot be read: %s", name.c_str(), error.c_str());
    return nullptr;
  }
  if (!texture->Create2D(image.GetWidth(), image.GetHeight(), TextureFormat::RGBA8, image.GetPixels(), false)) {
    Report(kReportError, "Texture '%s' cannot be created", name.c_str());
    return nullptr;
  }
  texture->SetWrap(TextureWrap::Clamp);
  cache[key] = texture;
  return texture;
}

int GetLoadedTexture2DCount() {
  int count = 0;
  for (const auto& [key, texture] : Cache())
    if (!texture.expired()) ++count;
  return count;
}

}  // namespace eng
