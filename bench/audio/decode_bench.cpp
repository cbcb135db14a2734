// Decoding one stream chunk (3/16 of a second) of a 44.1 kHz stereo Ogg Vorbis file: through
// ADecoderOGG (the virtual file system's memory copy and our callbacks) and, as the reference,
// through plain vorbisfile on the same bytes in memory. Each iteration decodes one chunk; the
// decoder rewinds when the file ends.
#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "audio/source.h"
#include "audio/stream.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "bench/support/folder_main.h"
#include "tests/support/file_bytes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace decode_bench {

namespace {

const char* const kFile = ZUN_BINARY_DIR "/media/Audio/Test/chord_10s_44k.ogg";

// 44100 Hz, 16-bit stereo: 33072 bytes.
uint32_t ChunkBytes() { return AStream::ComputeChunkBytes(AFormat{2, 44100, 16}); }

void BM_DecoderOggChunk(benchmark::State& state) {
  static FSDeviceLocal* local = new FSDeviceLocal();  // the default device for local paths
  (void)local;
  ADecoderOGG decoder(false);
  const std::u16string url = FSWideFromNative(kFile);
  if (!decoder.Open(url.c_str())) {
    state.SkipWithError("cannot open the test sound (build zun_sounds)");
    return;
  }
  std::vector<char> chunk(ChunkBytes());
  for (auto _ : state) {
    int got = decoder.Read(static_cast<int>(chunk.size()), chunk.data());
    if (got < static_cast<int>(chunk.size())) {
      decoder.Reset();
      got = decoder.Read(static_cast<int>(chunk.size()), chunk.data());
    }
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
  state.SetLabel("one 3/16 s chunk per iteration");
}
BENCHMARK(BM_DecoderOggChunk)->Unit(benchmark::kMicrosecond);

struct Memory {
  std::string bytes;
  size_t position = 0;
};

size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  const size_t bytes = std::min(size * count, m->bytes.size() - m->position);
  std::memcpy(buffer, m->bytes.data() + m->position, bytes);
  m->position += bytes;
  return bytes;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* m = static_cast<Memory*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes.size());
  ogg_int64_t target = origin == SEEK_SET ? offset : origin == SEEK_CUR ? static_cast<ogg_int64_t>(m->position) + offset
                                                                        : size + offset;
  if (target < 0 || target > size) return -1;
  m->position = static_cast<size_t>(target);
  return 0;
}

long MemoryTell(void* source) {  // NOLINT(google-runtime-int): vorbisfile's type
  return static_cast<long>(static_cast<Memory*>(source)->position);  // NOLINT(google-runtime-int)
}

void BM_PlainVorbisfileChunk(benchmark::State& state) {
  Memory memory;
  memory.bytes = testsupport::ReadFileBytes(kFile).value_or(std::string());
  OggVorbis_File file;
  const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
  if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
    state.SkipWithError("cannot open the test sound (build zun_sounds)");
    return;
  }
  std::vector<char> chunk(ChunkBytes());
  for (auto _ : state) {
    size_t total = 0;
    bool rewound = false;
    while (total < chunk.size()) {
      int section = 0;
      const long got = ov_read(&file, chunk.data() + total, static_cast<int>(std::min<size_t>(4096, chunk.size() - total)),
                               0, 2, 1, &section);  // NOLINT(google-runtime-int)
      if (got <= 0) {
        if (rewound) break;
        ov_raw_seek(&file, 0);
        rewound = true;
        total = 0;
        continue;
      }
      total += static_cast<size_t>(got);
    }
    benchmark::DoNotOptimize(total);
  }
  ov_clear(&file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
  state.SetLabel("reference");
}
BENCHMARK(BM_PlainVorbisfileChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  return benchratio::Run(argc, argv, {
      {"Ogg chunk, ours / vorbisfile", "BM_DecoderOggChunk", "BM_PlainVorbisfileChunk", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace decode_bench
