// Fuzz target for the game object's readers: the input is read as a game object's map record
// (from a file, as the map reader reads it) and as a network delta of a plain object that has a
// shadow copy. Neither may crash, read out of bounds or allocate for a count it cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "fuzz_support.h"
#include "game/objects/object.h"
#include "net/bitstream.h"
#include "net/netarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  const std::string path = fuzzsupport::TemporaryPath(".object");
  if (fuzzsupport::WriteInput(path, data, size)) {
    BLFile* file = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_READ, false);
    if (file != nullptr) {
      EObject object;
      (void)object.EGenericObject::ReadFromStream(file);
      BLFileSystem::Close(file);
    }
    std::remove(path.c_str());
  }

  EObject client;
  EObject shadow;
  client.mNetShadow = &shadow;
  auto stream = std::make_unique<NetBitStream>();
  if (size > 0) stream->WriteBytes(data, static_cast<uint32_t>(size < (1u << 20) ? size : (1u << 20)));
  BLNetArchive archive(std::move(stream));
  (void)client.ReadDelta(archive);
  client.mNetShadow = nullptr;
  return 0;
}
