// Fuzz target for savegames: the input is read as a whole savegame file (header block, mission
// values, scene archive) and, behind a valid header block, as the archive after the header, so
// that the fuzzer reaches the mission values and the scene archive without having to find the
// header's exact size. The scene is read the way the scene reads its archive: strings, blocks,
// vectors and counts in the order the data names them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/savegame.h"
#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "fuzz_support.h"

namespace {

const uint8_t* gScene = nullptr;
size_t gSceneSize = 0;

// Reads the scene archive: each byte of the input's first 32 chooses the next value to read.
bool ReadScene(BLArchive& archive) {
  const size_t steps = gSceneSize < 32 ? gSceneSize : 32;
  for (size_t i = 0; i < steps && !archive.HasFailed(); ++i) {
    switch (gScene[i] % 8) {
      case 0: { BLString v; archive.ReadString(v); break; }
      case 1: { BLWString v; archive.ReadWString(v); break; }
      case 2: { uint8_t* v = nullptr; archive.ReadBlock(&v); delete[] v; break; }
      case 3: { eng::Vec3 v; archive.ReadVec3(v); break; }
      case 4: { eng::Mat3 v; archive.ReadMat3(v); break; }
      case 5: { int32_t v; archive.ReadInt32(v); break; }
      case 6: { float v; archive.ReadFloat(v); break; }
      default: { eng::Vec3 v; archive.ReadPackedPosition(v); break; }
    }
  }
  return !archive.HasFailed();
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void ReadSavegame(const std::string& path) {
  const BLWString url(path.c_str());
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  if (ReadSaveGameHeader(url.GetText(), header.data())) {
    SaveGameHeaderInfo info;
    ParseSaveGameHeader(header.data(), info);
  }
  LoadGame(url.GetText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  static const bool hooked = [] {
    GetSaveGameHooks().deserializeScene = ReadScene;
    return true;
  }();
  (void)hooked;
  gScene = data;
  gSceneSize = size;
  const std::string path = fuzzsupport::TemporaryPath(".ksv");

  // The input as the whole file.
  if (fuzzsupport::WriteInput(path, data, size)) ReadSavegame(path);

  // The input behind an untyped archive start and a valid header block of the current version.
  std::vector<uint8_t> file(1 + 4 + static_cast<size_t>(kSaveGameHeaderSize), 0);
  PutLE32(file, 1, static_cast<uint32_t>(kSaveGameHeaderSize));
  PutLE32(file, 5 + kSaveGameVersionOffset, kSaveGameVersion);
  file.insert(file.end(), data, data + size);
  if (fuzzsupport::WriteInput(path, file.data(), file.size())) ReadSavegame(path);
  std::remove(path.c_str());
  return 0;
}
