/*
 * Loads whole files into memory and reshapes resource names for the loaders. The text read builds
 * on the byte read and copies the bytes unchanged, line ends included; on failure it leaves `text`
 * as it was.
 */
#include "engine/render/files.h"

#include "engine/filestream.h"

namespace eng {

bool ReadEngineFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  FileStreamManager* manager = GetFileStreamManager();
  if (!manager) {
    error = "no file manager for \"" + name + "\"";
    return false;
  }
  FileInStream* stream = manager->Open(name.c_str());
  if (!stream) {
    error = "cannot open \"" + name + "\"";
    return false;
  }
  const int size = stream->GetSize();
  // The sign is tested first, since a negative size cast to size_t would become huge.
  bool ok = size >= 0 && static_cast<std::size_t>(size) <= kMaxEngineFileSize;
  if (!ok) {
    error = "\"" + name + "\" has no usable size";
  } else {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // Read may deliver less than asked, so it is repeated from where it stopped; zero or a
    // negative result ends the loop.
    while (done < bytes.size()) {
      const int got = stream->Read(bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    if (done != bytes.size()) {
      ok = false;
      error = "\"" + name + "\" ends early";
      bytes.clear();
    }
  }
  // Reached on success and failure alike once the stream is open.
  stream->Close();
  return ok;
}

bool ReadEngineTextFile(const std::string& name, std::string& text, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadEngineFile(name, bytes, error)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
  const std::size_t slash = name.find_last_of("/\\:");
  const std::size_t dot = name.find_last_of('.');
  // A dot before the last separator belongs to a directory: "a.b/c" with ".glb" gives "a.b/c.glb".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return name + extension;
  return name.substr(0, dot) + extension;
}

std::string WithoutDevice(const std::string& name) {
  std::string out = name;
  const size_t colon = out.find(':');
  if (colon != std::string::npos) out = out.substr(colon + 1);
  const size_t start = out.find_first_not_of("/\\");
  // A name of nothing but separators comes out empty.
  return start == std::string::npos ? std::string() : out.substr(start);
}

}  // namespace eng
