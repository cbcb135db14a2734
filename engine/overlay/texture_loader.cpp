#include "engine/overlay/texture_loader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "engine/filestream.h"
#include "engine/image_dds.h"
#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/render/report.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// A loaded texture and the time stamp its file reported when it was read.
struct CachedTexture {
  std::weak_ptr<Texture> texture;
  FileTime stamp;
  bool stamped = false;
};

std::map<std::string, CachedTexture>& Cache() {
  static std::map<std::string, CachedTexture> cache;
  return cache;
}

// The time stamp the file-stream manager reports for a file; false without one.
bool StampOf(const std::string& name, FileTime& stamp) {
  FileStreamManager* files = GetFileStreamManager();
  return files != nullptr && files->GetTimeStamp(name.c_str(), stamp);
}

// Reads the file into `texture` (a new texture or one being reloaded in place). The texture
// keeps its old contents when the file cannot be read.
bool FillTexture(Texture& texture, const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadEngineFile(name, bytes, error)) return false;
  DdsInfo info;
  if (IsDds(bytes.data(), bytes.size()) && ReadDdsInfo(bytes.data(), bytes.size(), info, error) &&
      info.format != DdsFormat::Uncompressed) {
    // DXT files keep their blocks and mip levels: the texture uploads them as they are where the
    // device has S3TC and decompresses them where it has not.
    CompressedImage blocks;
    if (!ReadDdsBlocks(bytes.data(), bytes.size(), blocks, error)) {
      Report(kReportError, "Texture '%s' cannot be read: %s", name.c_str(), error.c_str());
      return false;
    }
    if (!texture.CreateCompressed(blocks)) {
      Report(kReportError, "Texture '%s' cannot be created", name.c_str());
      return false;
    }
    texture.SetWrap(TextureWrap::Clamp);
    return true;
  }
  Image image;
  if (!DecodeTextureImage(bytes.data(), bytes.size(), image, error)) {
    Report(kReportError, "Texture '%s' cannot be read: %s", name.c_str(), error.c_str());
    return false;
  }
  if (!texture.Create2D(image.GetWidth(), image.GetHeight(), TextureFormat::RGBA8, image.GetPixels(), false)) {
    Report(kReportError, "Texture '%s' cannot be created", name.c_str());
    return false;
  }
  texture.SetWrap(TextureWrap::Clamp);
  return true;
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
    if (std::shared_ptr<Texture> held = found->second.texture.lock()) return held;
    cache.erase(found);
  }
  CachedTexture entry;
  entry.stamped = StampOf(name, entry.stamp);
  auto texture = std::make_shared<Texture>(name);
  if (!FillTexture(*texture, name)) return nullptr;
  entry.texture = texture;
  cache[key] = entry;
  return texture;
}

int ReloadChangedTextures2D() {
  int reloaded = 0;
  for (auto& [key, entry] : Cache()) {
    std::shared_ptr<Texture> texture = entry.texture.lock();
    if (!texture) continue;
    FileTime stamp;
    if (!StampOf(texture->GetName(), stamp) || (entry.stamped && stamp == entry.stamp)) continue;
    // Refilled in place, so that every holder draws the new picture.
    if (FillTexture(*texture, texture->GetName())) ++reloaded;
    entry.stamp = stamp;
    entry.stamped = true;
  }
  return reloaded;
}

bool ReloadTexture2D(const std::string& name) {
  auto found = Cache().find(CacheKey(name));
  if (found == Cache().end()) return false;
  std::shared_ptr<Texture> texture = found->second.texture.lock();
  if (!texture) return false;
  found->second.stamped = StampOf(texture->GetName(), found->second.stamp);
  return FillTexture(*texture, texture->GetName());
}

int GetLoadedTexture2DCount() {
  int count = 0;
  for (const auto& [key, entry] : Cache())
    if (!entry.texture.expired()) ++count;
  return count;
}

TextureKeep::TextureKeep() {
  for (const auto& [key, entry] : Cache())
    if (std::shared_ptr<Texture> texture = entry.texture.lock()) mKept.push_back(std::move(texture));
}

TextureKeep::~TextureKeep() = default;

}  // namespace eng
