// Fuzz target for the archive readers. The input is a list of read operations followed by the
// bytes of an archive: the bytes are read as an archive file (through the local device, so
// compressed and scrambled files are reached too) and as a network message, with the same
// operations. Every read must stay within its input and fail cleanly. The same bytes are then
// read as a vehicle's archive record and network delta.
//
// Input: byte 0 = n (taken mod 64), bytes 1..n = operation codes, the rest = archive bytes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/color.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/random.h"
#include "game/scene/record_versions.h"
#include "game/vehicles/vehicle.h"
#include "net/bitstream.h"
#include "net/netarchive.h"

namespace {

class SinkState : public BLPackedState {
 public:
  int SaveState(uint8_t*, int) override { return 0; }
  bool LoadState(const uint8_t* buffer, int size) override { return size == 0 || buffer[size - 1] != 0xEE; }
};

void RunOperation(BLArchive& a, uint8_t op) {
  switch (op % 26) {
    case 0: { int8_t v; a.ReadInt8(v); break; }
    case 1: { uint8_t v; a.ReadUInt8(v); break; }
    case 2: { int16_t v; a.ReadInt16(v); break; }
    case 3: { uint16_t v; a.ReadUInt16(v); break; }
    case 4: { int32_t v; a.ReadInt32(v); break; }
    case 5: { uint32_t v; a.ReadUInt32(v); break; }
    case 6: { int32_t v; a.ReadLong(v); break; }
    case 7: { float v; a.ReadFloat(v); break; }
    case 8: { bool v; a.ReadBool(v); break; }
    case 9: { BLColor v; a.ReadColor(v); break; }
    case 10: { eng::Vec3 v; a.ReadVec3(v); break; }
    case 11: { eng::Vec4 v; a.ReadVec4(v); break; }
    case 12: { eng::Mat3 v; a.ReadMat3(v); break; }
    case 13: { eng::Mat4 v; a.ReadMat4(v); break; }
    case 14: { BLString v; a.ReadString(v); break; }
    case 15: { BLWString v; a.ReadWString(v); break; }
    case 16: { char* v = nullptr; a.ReadString(&v); delete[] v; break; }
    case 17: { uint8_t buffer[64]; a.ReadBlock(buffer, sizeof buffer); break; }
    case 18: { uint8_t* v = nullptr; a.ReadBlock(&v); delete[] v; break; }
    case 19: { double v; a.ReadDouble(v); break; }
    case 20: { BLRandom v; a.ReadRandom(v); break; }
    case 21: { eng::Vec3 v; a.ReadPackedPosition(v); break; }
    case 22: { SinkState s; a.ReadParticleEffect(s); break; }
    case 23: {
      if (auto* net = dynamic_cast<BLNetArchive*>(&a)) {
        int32_t v;
        net->ReadCount(v, 1 + op % 32);
      }
      break;
    }
    case 24: {
      if (auto* net = dynamic_cast<BLNetArchive*>(&a)) {
        char16_t* v = nullptr;
        net->ReadWString(&v);
        delete[] v;
      }
      break;
    }
    default: {
      if (auto* net = dynamic_cast<BLNetArchive*>(&a)) {
        BLNetArchive inner;
        net->ReadArchive(inner);
      }
      break;
    }
  }
}

const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/zun-archive-fuzz-" +
                    std::to_string(getpid()) + ".bin";
    return p;
  }();
  return path;
}

// The vehicle entry: the bytes as a vehicle's archive record and as a vehicle's network delta
// against a shadow copy. Neither may crash, read out of bounds or allocate for a count it
// cannot hold.
void ReadVehicleRecords(const uint8_t* bytes, size_t length) {
  const auto message = [&] {
    auto stream = std::make_unique<NetBitStream>();
    if (length > 0) stream->WriteBytes(bytes, static_cast<uint32_t>(std::min<size_t>(length, 1 << 20)));
    return stream;
  };
  {
    EVehicle vehicle;
    BLNetArchive archive(message());
    archive.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    (void)vehicle.SerializeFrom(archive);
  }
  EVehicle client;
  EVehicle shadow;
  client.mNetShadow = &shadow;
  BLNetArchive delta(message());
  (void)client.ReadDelta(delta);
  client.mNetShadow = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FSDeviceLocal* device = new FSDeviceLocal();
  (void)device;
  if (size == 0) return 0;
  const size_t count = std::min<size_t>(data[0] % 64, size - 1);
  const uint8_t* ops = data + 1;
  const uint8_t* bytes = ops + count;
  const size_t length = size - 1 - count;

  // The archive file.
  {
    FILE* out = std::fopen(InputPath().c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(bytes, 1, length, out);
    std::fclose(out);
    for (bool memory : {false, true}) {
      BLArchive a;
      uint8_t* header = nullptr;
      int headerSize = 0;
      if (a.OpenRead(InputPath().c_str(), &header, &headerSize, BLFM_READ, memory)) {
        delete[] header;
        for (size_t i = 0; i < count; ++i) RunOperation(a, ops[i]);
      }
    }
  }

  // The same bytes as a network message, read plainly and, when they expand, decompressed.
  for (bool expand : {false, true}) {
    auto stream = std::make_unique<NetBitStream>();
    if (length > 0) stream->WriteBytes(bytes, static_cast<uint32_t>(std::min<size_t>(length, 1 << 20)));
    BLNetArchive a(std::move(stream));
    if (expand && !a.Decompress()) break;
    for (size_t i = 0; i < count; ++i) RunOperation(a, ops[i]);
  }
  ReadVehicleRecords(bytes, length);
  return 0;
}
