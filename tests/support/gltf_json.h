// Reading what the model tool wrote, for its tests: the JSON chunk of a binary glTF file and the
// names of its clips.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"

namespace testsupport {

// The JSON chunk of a binary glTF file; nullopt when the file is not one.
inline std::optional<nlohmann::json> ReadGltfJson(const std::filesystem::path& path) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes || bytes->size() < 20) return std::nullopt;
  uint32_t magic = 0, length = 0, kind = 0;
  std::memcpy(&magic, bytes->data(), 4);
  std::memcpy(&length, bytes->data() + 12, 4);
  std::memcpy(&kind, bytes->data() + 16, 4);
  if (magic != 0x46546C67u || kind != 0x4E4F534Au || 20 + static_cast<std::size_t>(length) > bytes->size())
    return std::nullopt;
  return nlohmann::json::parse(bytes->substr(20, length), nullptr, false);
}

// The names of the file's clips.
inline std::set<std::string> GltfClipNames(const nlohmann::json& doc) {
  std::set<std::string> names;
  if (doc.contains("animations"))
    for (const nlohmann::json& clip : doc["animations"]) names.insert(clip["name"].get<std::string>());
  return names;
}

}  // namespace testsupport
