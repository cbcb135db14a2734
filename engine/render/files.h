// Whole-file reads of the renderer's loaders through the engine's file-stream manager
// (engine/filestream.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Files larger than this are refused: no resource of the game comes near it.
inline constexpr std::size_t kMaxEngineFileSize = 256u * 1024u * 1024u;

// Reads the whole file. False, with the reason in `error`, when no manager is installed, the
// file cannot be opened, is too large or cannot be read to its end.
bool ReadEngineFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error);
bool ReadEngineTextFile(const std::string& name, std::string& text, std::string& error);

// The name with its ending replaced: ("models/x.MODEL", ".glb") gives "models/x.glb". A name
// without an ending gets the new one appended.
std::string ReplaceExtension(const std::string& name, const std::string& extension);

// A data name without its device and leading separators ("base:/textures/x.dds" gives
// "textures/x.dds"); a name without a device loses only its leading separators. Loaders try it
// after the full name, to find the file in the data directories.
std::string WithoutDevice(const std::string& name);

}  // namespace eng
