// Fuzz target for the game object's readers: the input is read as a game object's map record
// (from a file, as the map reader reads it) and as a network delta of a plain object that has a
// shadow copy. Neither may crash, read out of bounds or allocate for a count it cannot hold.
//
// The person's entry: the input is read as the person's part of a map record (after a valid
// game object part of a person), as a person's archive record and as a person's delta.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "fuzz_support.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "net/bitstream.h"
#include "net/netarchive.h"

namespace fuzzsupport {

// The input as each of the person's stored forms.
inline void ReadAsPerson(const uint8_t* data, size_t size) {
  // The game object part of a person without a prototype, written once.
  static const std::string objectPart = [] {
    const std::string path = TemporaryPath(".person-object");
    std::string bytes;
    BLFile* out = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_WRITE, false);
    if (out == nullptr) return bytes;
    EPerson person;
    const bool ok = person.EGenericObject::WriteToStream(out);
    BLFileSystem::Close(out);
    FILE* in = ok ? std::fopen(path.c_str(), "rb") : nullptr;
    if (in != nullptr) {
      char buffer[4096];
      size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
      std::fclose(in);
    }
    std::remove(path.c_str());
    return bytes;
  }();
  const std::string path = TemporaryPath(".person");
  std::string record = objectPart;
  record.append(reinterpret_cast<const char*>(data), size);
  if (WriteInput(path, reinterpret_cast<const uint8_t*>(record.data()), record.size())) {
    BLFile* file = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_READ, false);
    if (file != nullptr) {
      EPerson person;
      (void)person.ReadFromStream(file);
      BLFileSystem::Close(file);
    }
    std::remove(path.c_str());
  }
  const uint32_t bytes = static_cast<uint32_t>(size < (1u << 20) ? size : (1u << 20));
  {
    auto stream = std::make_unique<NetBitStream>();
    if (bytes > 0) stream->WriteBytes(data, bytes);
    BLNetArchive archive(std::move(stream));
    EPerson person;
    (void)person.SerializeFrom(archive);
  }
  {
    EPerson client;
    EPerson shadow;
    client.mNetShadow = &shadow;
    auto stream = std::make_unique<NetBitStream>();
    if (bytes > 0) stream->WriteBytes(data, bytes);
    BLNetArchive archive(std::move(stream));
    (void)client.ReadDelta(archive);
    client.mNetShadow = nullptr;
  }
}

}  // namespace fuzzsupport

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

  fuzzsupport::ReadAsPerson(data, size);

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
