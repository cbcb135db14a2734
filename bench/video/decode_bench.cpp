// Decode time per frame of the intro videos at 480p (854 × 480) and 720p (1280 × 720): through
// the video player (one Update of a frame's duration: packet decode, plane copy, frame queue),
// and, as the reference, plain libtheora on the same file's packets (decode and plane output
// alone). Each iteration is one frame; at the end of the file playback starts again (outside
// the timing).
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/folder_main.h"
#include "tests/support/file_bytes.h"
#include "video/video_player.h"
#include "video/video_sound.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace decode_bench {

namespace {

// Picks by threshold, not by exact match: 720 or more gives the 720p clip and anything lower the
// 480p one. The benchmark arguments and the check in the main function pass 480 or 720.
std::string ClipPath(int lines) {
  return std::string(ZUN_MEDIA_DIR) + (lines >= 720 ? "/video/lvx_720p.ogv" : "/video/lvx_480p.ogv");
}

void BM_PlayerFrame(benchmark::State& state) {
  // The factory hands back an empty pointer, so no sound output is created and the timing holds
  // video work only. It is global state, which is why it is reset after the loop.
  SetVideoSoundFactory([](int) { return std::unique_ptr<VideoSoundOutput>(); });
  const std::string path = ClipPath(static_cast<int>(state.range(0)));
  VideoPlayer player;
  if (!player.Start(path.c_str(), true)) {
    state.SkipWithError("cannot open the intro video (build zun_videos)");
    return;
  }
  // A step of zero brings up the first picture without advancing the clock, so that start-up cost
  // falls before the timed loop.
  player.Update(0.0f);
  const float frame = player.GetFrameDuration();
  int decoded = 0;
  for (auto _ : state) {
    const int before = player.GetDecodedFrameCount();
    player.Update(frame);
    // An update need not decode exactly one frame, so the difference is summed. The "frames"
    // counter divides it by the iterations: 300 frames over 300 iterations shows as 1.
    decoded += player.GetDecodedFrameCount() - before;
    if (!player.IsOpen()) {
      state.PauseTiming();
      player.Start(path.c_str(), true);
      player.Update(0.0f);
      state.ResumeTiming();
    }
  }
  state.counters["frames"] = benchmark::Counter(decoded, benchmark::Counter::kAvgIterations);
  state.SetLabel("one frame's update per iteration");
  SetVideoSoundFactory(nullptr);
}
BENCHMARK(BM_PlayerFrame)->Arg(480)->Arg(720)->Unit(benchmark::kMillisecond);

// The Theora packets of a file, demultiplexed once, and a decoder over them.
class PlainTheora {
 public:
  explicit PlainTheora(const std::string& path) {
    const std::optional<std::string> bytes = testsupport::ReadFileBytes(path);
    if (!bytes) return;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into one sync buffer, so the page loop below never has to refill it and
    // ends when no further page comes out.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes->size()));
    std::memcpy(buffer, bytes->data(), bytes->size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes->size()));
    ogg_page page;
    ogg_stream_state stream;
    bool found = false;
    th_info_init(&mInfo);
    th_comment comment;
    th_comment_init(&comment);
    int headers = 0;
    while (ogg_sync_pageout(&sync, &page) > 0) {
      // Each logical stream opens with a beginning-of-stream page. Its first packet is tried as a
      // Theora header in a scratch stream state until one is accepted.
      if (!found && ogg_page_bos(&page)) {
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&page));
        ogg_stream_pagein(&test, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&test, &packet) > 0 && th_decode_headerin(&mInfo, &comment, &mSetup, &packet) > 0) {
          // The plain copy hands the scratch state's internal buffers over to the kept one.
          // Therefore only the rejected state is cleared here; clearing both would free the same
          // memory twice.
          std::memcpy(&stream, &test, sizeof(test));
          found = true;
          headers = 1;
        } else {
          ogg_stream_clear(&test);
        }
        continue;
      }
      if (!found) continue;
      // Pages carrying another stream's serial number, such as sound, are refused here and
      // skipped.
      if (ogg_stream_pagein(&stream, &page) != 0) continue;
      ogg_packet packet;
      while (ogg_stream_packetout(&stream, &packet) > 0) {
        // Theora starts with three header packets. The first was counted when the stream was
        // found, so two more are consumed before packets are stored as frames.
        if (headers < 3) {
          if (th_decode_headerin(&mInfo, &comment, &mSetup, &packet) > 0) ++headers;
          continue;
        }
        // The packet points into memory that the stream state reuses, so its bytes are copied.
        mPackets.emplace_back(packet.packet, packet.packet + packet.bytes);
        mGranules.push_back(packet.granulepos);
      }
    }
    if (found) ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    ogg_sync_clear(&sync);
    mValid = found && headers == 3 && !mPackets.empty();
  }
  ~PlainTheora() {
    if (mDecoder != nullptr) th_decode_free(mDecoder);
    th_setup_free(mSetup);
    th_info_clear(&mInfo);
  }

  bool IsValid() const { return mValid; }
  // Must run before the first DecodeNext and again at the end of the clip, because frames build on
  // earlier ones and need a fresh decoder. The setup data is kept for this reason.
  void Restart() {
    if (mDecoder != nullptr) th_decode_free(mDecoder);
    mDecoder = th_decode_alloc(&mInfo, mSetup);
    int level = 0;
    // Post-processing is raised to the highest level the decoder offers. It affects both the cost
    // and the pixels, hence also the luma byte compared in the main function.
    th_decode_ctl(mDecoder, TH_DECCTL_GET_PPLEVEL_MAX, &level, sizeof(level));
    th_decode_ctl(mDecoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
    mNext = 0;
  }
  bool AtEnd() const { return mNext >= mPackets.size(); }
  // Decodes the next packet and fetches its planes; the luma's first byte.
  int DecodeNext() {
    ogg_packet packet{};
    std::vector<unsigned char>& bytes = mPackets[mNext];
    packet.packet = bytes.data();
    packet.bytes = static_cast<long>(bytes.size());
    packet.granulepos = mGranules[mNext];
    // The headers are packets 0 to 2, so stored packet 0 is numbered 3.
    packet.packetno = static_cast<ogg_int64_t>(mNext + 3);
    ++mNext;
    ogg_int64_t granule = 0;
    // Any result other than zero gives -1, which no luma byte (0 to 255) can equal.
    if (th_decode_packetin(mDecoder, &packet, &granule) != 0) return -1;
    th_ycbcr_buffer planes;
    th_decode_ycbcr_out(mDecoder, planes);
    return planes[0].data[0];
  }

 private:
  th_info mInfo{};
  th_setup_info* mSetup = nullptr;
  th_dec_ctx* mDecoder = nullptr;
  std::vector<std::vector<unsigned char>> mPackets;
  std::vector<ogg_int64_t> mGranules;
  size_t mNext = 0;
  bool mValid = false;
};

void BM_PlainTheoraFrame(benchmark::State& state) {
  PlainTheora decoder(ClipPath(static_cast<int>(state.range(0))));
  if (!decoder.IsValid()) {
    state.SkipWithError("cannot read the intro video (build zun_videos)");
    return;
  }
  decoder.Restart();
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder.DecodeNext());
    // Testing after the decode keeps a packet ready for the next iteration; IsValid has already
    // ruled out an empty list.
    if (decoder.AtEnd()) {
      state.PauseTiming();
      decoder.Restart();
      state.ResumeTiming();
    }
  }
  state.SetLabel("reference");
}
BENCHMARK(BM_PlainTheoraFrame)->Arg(480)->Arg(720)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  // Both sides decode the same frames: the player's first picture is the reference's.
  {
    PlainTheora plain(ClipPath(480));
    VideoPlayer player;
    const bool opened = plain.IsValid() && player.Start(ClipPath(480).c_str(), true);
    if (opened) {
      plain.Restart();
      const int first = plain.DecodeNext();
      player.Update(0.0f);
      const VideoPlayer::Frame* frame = player.GetCurrentFrame();
      benchratio::Check(frame != nullptr && frame->planes[0][0] == first, "the first frame's luma");
    } else {
      benchratio::Check(false, "the intro video opens (build zun_videos)");
    }
  }
  return benchratio::Run(argc, argv, {
      {"480p frame, player / libtheora", "BM_PlayerFrame/480", "BM_PlainTheoraFrame/480", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 1.5},
      {"720p frame, player / libtheora", "BM_PlayerFrame/720", "BM_PlainTheoraFrame/720", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 1.5},
  });
}

}  // namespace decode_bench
