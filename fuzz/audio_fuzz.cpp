// Fuzz target for the sound decoders: the input is read as a WAV file and as an Ogg Vorbis file,
// opened, read to its end (in pieces of several sizes), rewound and read again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "baselib/blstring.h"
#include "fuzz_support.h"

namespace {

void Decode(const std::string& path, bool precache) {
  const BLWString url(path.c_str());
  std::unique_ptr<ADecoder> decoder(ADecoder::CreateFromURL(url.GetText(), precache));
  if (!decoder || !decoder->Open(url.GetText())) return;
  std::vector<uint8_t> buffer(4096);
  (void)decoder->GetSize();
  (void)decoder->GetTotalTime();
  for (int pass = 0; pass < 2; ++pass) {
    const int piece = pass == 0 ? 4096 : 777;
    for (int i = 0; i < 4096; ++i) {
      if (decoder->Read(piece, buffer.data()) <= 0) break;
    }
    if (decoder->Reset() != 0) break;
  }
  decoder->SeekTime(0.5f);
  decoder->Read(1000, buffer.data());
  decoder->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  for (const char* ending : {".wav", ".ogg"}) {
    const std::string path = fuzzsupport::TemporaryPath(ending);
    if (!fuzzsupport::WriteInput(path, data, size)) continue;
    Decode(path, false);
    Decode(path, true);
    std::remove(path.c_str());
  }
  return 0;
}
