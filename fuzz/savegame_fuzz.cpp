// Fuzz target for savegames: the input is read as a whole savegame file (header block, mission
// values, scene archive) and, behind a valid header block, as the archive after the header, so
// that the fuzzer reaches the mission values and the scene archive without having to find the
// header's exact size. The scene archive goes to the scene's own reader (EScene::SerializeFrom)
// on a scene made once with the program's actor classes, as the game reads it; the scene stays
// between inputs, so a refused input must leave it whole for the next one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/savegame.h"
#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "fuzz_support.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"

namespace {

// The scene archive read by the scene's reader.
bool ReadScene(BLArchive& archive) {
  static EScene* scene = [] {
    RegisterMapActorClasses();
    return new EScene(false);
  }();
  return scene->SerializeFrom(archive);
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
