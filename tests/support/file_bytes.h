// Reading a whole file for a test or a benchmark, checked: the file's size is taken first and the
// bytes are read in one go, so a file that cannot be opened or read to its end is told apart from
// an empty one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace testsupport {

// The bytes of the file in a container of one-byte elements (std::string, std::vector<char> or
// std::vector<std::uint8_t>); nullopt when it cannot be opened or read to its end.
template <class Bytes = std::string>
std::optional<Bytes> ReadFileBytes(const std::filesystem::path& path) {
  static_assert(sizeof(typename Bytes::value_type) == 1, "a container of bytes");
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(size), typename Bytes::value_type{});
  if (size > 0) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
  }
  return bytes;
}

}  // namespace testsupport
