// Fuzz target for the multiplayer receive loop. The input is one received message: byte 0 picks
// the side it came from (0 the host, 1 to 3 that client's player index, taken mod 4) and whether
// it is read compressed (bit 2), the rest are the message's bytes. Every event type is read and
// executed through handlers that write the read event again, so that every field a reader
// accepted must also be writable. The loop must stop cleanly at whatever it cannot read, within
// its input, and allocate nothing a stored length or count asks beyond the message's bits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/bitstream.h"
#include "net/mp_event.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace {

void WriteAgain(Net::MPEvent& event) {
  BLNetArchive out;
  event.Write(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NetStringRegistry* registry = [] {
    auto* r = new NetStringRegistry();
    r->Install();
    for (int32_t type = 0; type < Net::kMPEventTypes; ++type) Net::SetMPEventHandler(type, &WriteAgain);
    return r;
  }();
  if (size == 0) return 0;
  registry->Clear();
  const int32_t side = data[0] % 4;
  const bool compressed = (data[0] & 4) != 0;
  auto stream = std::make_unique<NetBitStream>();
  const size_t length = std::min<size_t>(size - 1, 1 << 21);
  if (length > 0) stream->WriteBytes(data + 1, static_cast<uint32_t>(length));
  BLNetArchive message(std::move(stream));
  if (compressed && !message.Decompress()) return 0;
  (void)Net::MPReceivePacket(message, side == 0 ? -1 : side);
  return 0;
}
