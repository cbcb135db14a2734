// The video player on the generated test clips (tools/videogen/clips.txt), without a sound
// device: a fake sound output whose played position the test moves (the fake clock), and the
// frame times the test hands to Update. The clips carry their frame number in binary along the
// top edge, so the tests read which frame a decoded picture is.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "audio/registry.h"
#include "engine/overlay/overlay.h"
#include "engine/render/texture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"
#include "video/video_player.h"
#include "video/video_sound.h"
#include "video/video_variant.h"

namespace {

namespace fs = std::filesystem;

std::string Clip(const char* name) { return std::string(ZUN_VIDEO_TEST_DIR) + "/video/" + name; }

// A temporary folder that goes with the test.
class TempFolder {
 public:
  TempFolder() : mPath(testsupport::MakeTempFolder("zun-video")) {}
  ~TempFolder() { testsupport::RemoveTree(mPath); }
  const fs::path& Path() const { return mPath; }

 private:
  fs::path mPath;
};

// A sound output that plays exactly as far as the test says.
struct FakeSound {
  int rate = 0;
  int64_t written = 0;
  int64_t played = 0;
  int plays = 0;
  int pauses = 0;
  int stops = 0;
  bool playing = false;
  int64_t mostHeld = 0;  // the largest written − played seen
  int peak = 0;          // the largest sample value written
  int refused = 0;
  bool alive = false;
};

class FakeOutput final : public VideoSoundOutput {
 public:
  explicit FakeOutput(FakeSound& state) : mState(state) { mState.alive = true; }
  ~FakeOutput() override { mState.alive = false; }
  bool Write(const int16_t* frames, int count) override {
    if (mState.written - mState.played + count > kCapacityFrames) {
      ++mState.refused;
      return false;
    }
    for (int i = 0; i < count * 2; ++i) mState.peak = std::max(mState.peak, std::abs(static_cast<int>(frames[i])));
    mState.written += count;
    mState.mostHeld = std::max(mState.mostHeld, mState.written - mState.played);
    return true;
  }
  void Play() override {
    ++mState.plays;
    mState.playing = true;
  }
  void Pause() override {
    ++mState.pauses;
    mState.playing = false;
  }
  void Stop() override {
    ++mState.stops;
    mState.playing = false;
  }
  int64_t GetPlayedFrames() override { return mState.played; }

 private:
  FakeSound& mState;
};

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVideoSoundFactory([this](int rate) -> std::unique_ptr<VideoSoundOutput> {
      if (!soundAvailable) return nullptr;
      sound.rate = rate;
      return std::make_unique<FakeOutput>(sound);
    });
    a_videovolume.SetFloat(1.0f);
    BLSetConsole(&console);
  }
  void TearDown() override {
    BLSetConsole(nullptr);
    SetVideoSoundFactory(nullptr);
    a_videovolume.SetFloat(1.0f);
  }

  // The sound plays `seconds` further (never past what was written), then one update.
  void Step(VideoPlayer& player, float seconds) {
    if (sound.playing && sound.rate > 0)
      sound.played = std::min(sound.written, sound.played + static_cast<int64_t>(seconds * sound.rate + 0.5f));
    player.Update(seconds);
  }

  testsupport::RecordingConsole console;
  FakeSound sound;
  bool soundAvailable = true;
};

// The frame number written into the picture's top edge (see videogen).
int FrameNumber(const VideoPlayer& player, const VideoPlayer::Frame& frame) {
  const int width = player.GetPlaneWidth(0);
  const int height = player.GetPlaneHeight(0);
  const int blockWidth = std::max(8, std::min(32, width / 8));
  const int blockHeight = std::max(8, std::min(24, height / 10));
  int number = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const size_t at = static_cast<size_t>(blockHeight / 2) * static_cast<size_t>(width) +
                      static_cast<size_t>(bit * blockWidth + blockWidth / 2);
    if (frame.planes[0][at] > 128) number |= 1 << bit;
  }
  return number;
}

TEST_F(VideoPlayerTest, StreamsAndPlaneSizesOfEachClip) {
  struct Case {
    const char* file;
    bool video, audio;
    int width, height, chromaWidth, chromaHeight;
    float frameDuration;
    int rate;
  };
  const Case cases[] = {
      {"av_640x360.ogv", true, true, 640, 360, 320, 180, 1.0f / 30.0f, 44100},
      {"video_only.ogv", true, false, 320, 240, 160, 120, 1.0f / 25.0f, 0},
      {"v422.ogv", true, false, 320, 240, 160, 240, 1.0f / 25.0f, 0},
      {"v444.ogv", true, false, 160, 120, 160, 120, 1.0f / 25.0f, 0},
      {"audio_only.ogg", false, true, 0, 0, 0, 0, 0.0f, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VideoPlayer player;
    ASSERT_TRUE(player.Start(Clip(c.file).c_str(), false)) << BLString(player.GetErrorText().GetText()).GetText();
    EXPECT_TRUE(player.IsOpen());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(player.HasVideo(), c.video);
    EXPECT_EQ(player.HasAudio(), c.audio);
    EXPECT_EQ(player.GetVideoState(), c.video ? VideoPlayer::kNotStarted : VideoPlayer::kEnded);
    EXPECT_EQ(player.GetAudioState(), c.audio ? VideoPlayer::kNotStarted : VideoPlayer::kEnded);
    EXPECT_EQ(player.GetPlaneWidth(0), c.width);
    EXPECT_EQ(player.GetPlaneHeight(0), c.height);
    EXPECT_EQ(player.GetPlaneWidth(1), c.chromaWidth);
    EXPECT_EQ(player.GetPlaneHeight(1), c.chromaHeight);
    EXPECT_NEAR(player.GetFrameDuration(), c.frameDuration, 1e-6f);
    EXPECT_EQ(player.GetSampleRate(), c.rate);
    const float expectedAspect = c.video ? static_cast<float>(c.width) / static_cast<float>(c.height) : 1.0f;
    EXPECT_NEAR(player.GetAspectRatio(), expectedAspect, 1e-5f);
    float rect[4] = {-1, -1, -1, -1};
    player.GetPictureRect(rect);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[3], 1.0f);
  }
}

TEST_F(VideoPlayerTest, TheNoSoundFlagLeavesTheSoundEnded) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), true));
  EXPECT_EQ(player.GetAudioState(), VideoPlayer::kEnded);
  EXPECT_FALSE(player.IsAudioActive());
  EXPECT_FALSE(sound.alive) << "no output is kept for a sound that is not played";
  // Without sound a long frame advances the play time by 0.1 s at most.
  player.Update(0.0f);
  for (int i = 0; i < 5; ++i) {
    const float before = player.GetPlayTime();
    player.Update(0.5f);
    EXPECT_NEAR(player.GetPlayTime() - before, 0.1f, 1e-5f);
  }
  EXPECT_EQ(sound.written, 0);
}

TEST_F(VideoPlayerTest, VideoOnlyPlaysEveryFrameInOrderAndCloses) {
  VideoPlayer player;
  auto y = std::make_shared<eng::Texture>("y");
  auto u = std::make_shared<eng::Texture>("u");
  auto v = std::make_shared<eng::Texture>("v");
  ASSERT_TRUE(player.Start(Clip("video_only.ogv").c_str(), false));
  ASSERT_TRUE(y->Create2D(player.GetPlaneWidth(0), player.GetPlaneHeight(0), eng::TextureFormat::R8));
  ASSERT_TRUE(u->Create2D(player.GetPlaneWidth(1), player.GetPlaneHeight(1), eng::TextureFormat::R8));
  ASSERT_TRUE(v->Create2D(player.GetPlaneWidth(2), player.GetPlaneHeight(2), eng::TextureFormat::R8));
  player.SetPlaneTextures(y, u, v);
  std::vector<int> shown;
  for (int i = 0; i < 400 && player.IsOpen(); ++i) {
    player.Update(0.02f);
    const VideoPlayer::Frame* frame = player.GetCurrentFrame();
    if (frame != nullptr && !frame->dropped && (shown.empty() || shown.back() != FrameNumber(player, *frame)))
      shown.push_back(FrameNumber(player, *frame));
  }
  std::string list;
  for (int n : shown) list += std::to_string(n) + " ";
  SCOPED_TRACE(list);
  EXPECT_FALSE(player.IsOpen()) << "the player closes by itself at the end";
  ASSERT_EQ(shown.size(), 75u) << "3 s at 25 frames a second, each shown once";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i) % 256);
  EXPECT_EQ(player.GetDroppedFrameCount(), 0);
  EXPECT_EQ(player.GetUploadCount(), 75);
  float shortest = 0, longest = 0, average = 0;
  int count = 0;
  player.GetDecodeStats(&shortest, &longest, &average, &count);
  EXPECT_EQ(count, 75);
  EXPECT_LE(shortest, average);
  EXPECT_LE(average, longest);
  EXPECT_GT(longest, 0.0f);
}

TEST_F(VideoPlayerTest, LateFramesAreDroppedAtMostThreeInARow) {
  // Without a sound output the sound's timing goes by the frame times, unlimited: each update
  // of 0.3 s leaves about nine frames of 1/30 s late.
  soundAvailable = false;
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), false));
  player.Update(0.0f);
  while (player.IsOpen()) player.Update(0.3f);
  EXPECT_GT(player.GetDroppedFrameCount(), 10) << "late frames are not copied";
  EXPECT_EQ(player.GetLongestDropRun(), 3);
  EXPECT_EQ(player.GetDecodedFrameCount(), 120) << "dropped frames are still decoded";
}

TEST_F(VideoPlayerTest, PrebufferDecodesAheadWithoutDropping) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("video_only.ogv").c_str(), false));
  player.Prebuffer(1.0f);
  EXPECT_EQ(player.GetPlayTime(), 0.0f);
  EXPECT_GE(player.GetQueuedFrameCount(), 27) << "1.1 s of frames at 25 a second";
  EXPECT_EQ(player.GetDroppedFrameCount(), 0);
}

TEST_F(VideoPlayerTest, AudioOnlyPlaysTheSoundAndClosesAtItsEnd) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("audio_only.ogg").c_str(), false));
  ASSERT_TRUE(sound.alive);
  EXPECT_EQ(sound.rate, 22050);
  EXPECT_FALSE(player.IsVideoActive());
  Step(player, 0.0f);
  EXPECT_EQ(sound.plays, 1);
  EXPECT_EQ(player.GetAudioState(), VideoPlayer::kPlaying);
  int updates = 0;
  int64_t timing = 0;
  while (player.IsOpen() && updates < 1000) {
    timing = std::max(timing, player.GetTimingFrames());
    Step(player, 1.0f / 60.0f);
    ++updates;
    // The sound is written ahead by about a quarter of a second, never more than the ring.
    if (player.IsOpen()) {
      EXPECT_LE(sound.written - sound.played, VideoSoundOutput::kCapacityFrames);
    }
  }
  EXPECT_FALSE(player.IsOpen());
  EXPECT_FALSE(sound.alive) << "the output is released at the end of the sound";
  EXPECT_NEAR(static_cast<double>(timing) / 22050.0, 1.5, 0.01) << "the whole tone counts for the timing";
  EXPECT_GE(sound.written, timing + 4096) << "then silence, which does not";
  EXPECT_NEAR(updates / 60.0, 1.6, 0.15) << "it ends when the sound has played";
  EXPECT_LE(sound.mostHeld, static_cast<int64_t>(0.25 * 22050) + 4096 + 2048);
  EXPECT_GT(sound.peak, 10000) << "the tone at 0.4 of full scale";
  EXPECT_LT(sound.peak, 14000);
}

TEST_F(VideoPlayerTest, TheVideoVolumeScalesTheSamples) {
  a_videovolume.SetFloat(0.5f);
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("audio_only.ogg").c_str(), false));
  for (int i = 0; i < 30 && player.IsOpen(); ++i) Step(player, 1.0f / 30.0f);
  EXPECT_GT(sound.peak, 5000);
  EXPECT_LT(sound.peak, 7000);
}

// The fault mended: the play time follows the sound's position, not the frame times, so a
// sound that plays slower than the frames claim keeps the picture with it and is never
// written further ahead than the output holds.
TEST_F(VideoPlayerTest, TheSoundPositionIsTheClock) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), false));
  Step(player, 0.0f);
  ASSERT_EQ(player.GetAudioState(), VideoPlayer::kPlaying);
  for (int i = 0; i < 90; ++i) {
    // The frames say 1/30 s; the sound plays only half of that.
    sound.played = std::min(sound.written, sound.played + sound.rate / 60);
    player.Update(1.0f / 30.0f);
    const double position = static_cast<double>(sound.played) / sound.rate;
    EXPECT_NEAR(player.GetPlayTime(), position, 1e-3) << "update " << i;
    const VideoPlayer::Frame* frame = player.GetCurrentFrame();
    if (frame != nullptr) {
      EXPECT_LE(frame->start, player.GetPlayTime() + 1e-4f);
      EXPECT_GE(frame->end, player.GetPlayTime() - 1e-4f) << "the frame shown belongs to the sound's time";
    }
    EXPECT_LE(static_cast<double>(sound.written - sound.played) / sound.rate, 0.25 + 0.1);
  }
  EXPECT_EQ(sound.refused, 0);
  EXPECT_NEAR(player.GetPlayTime(), 1.5, 0.05);
}

TEST_F(VideoPlayerTest, ASoundOutputThatStandsStillGivesWayToTheFrameTimes) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), false));
  for (int i = 0; i < 400 && player.IsOpen(); ++i) player.Update(1.0f / 30.0f);  // the sound never plays
  EXPECT_FALSE(player.IsOpen()) << "the video still ends";
  EXPECT_LE(sound.mostHeld, VideoSoundOutput::kCapacityFrames) << "the output is never overfilled";
}

TEST_F(VideoPlayerTest, WithoutSoundOutputTheVideoPlaysSilently) {
  soundAvailable = false;
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), false));
  EXPECT_TRUE(console.Printed("VideoPlayer: Could not create sound output buffer."));
  EXPECT_FALSE(player.HasSoundOutput());
  int updates = 0;
  while (player.IsOpen() && updates < 1000) {
    player.Update(1.0f / 30.0f);
    ++updates;
  }
  EXPECT_FALSE(player.IsOpen());
  EXPECT_NEAR(updates / 30.0, 4.0, 0.2) << "the samples are counted and the frame times rule";
}

TEST_F(VideoPlayerTest, PauseFreezesThePlayTimeAndTheSound) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), false));
  for (int i = 0; i < 10; ++i) Step(player, 1.0f / 30.0f);
  const float before = player.GetPlayTime();
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(sound.pauses, 1);
  for (int i = 0; i < 10; ++i) player.Update(1.0f / 30.0f);
  EXPECT_EQ(player.GetPlayTime(), before);
  player.Resume();
  EXPECT_FALSE(player.IsPaused());
  EXPECT_EQ(sound.plays, 2);
  Step(player, 1.0f / 30.0f);
  EXPECT_GT(player.GetPlayTime(), before);
}

TEST_F(VideoPlayerTest, TheLoopRangeShowsItsFramesAgainWithoutDecodingThem) {
  VideoPlayer player;
  ASSERT_TRUE(player.Start(Clip("av_640x360.ogv").c_str(), true));
  player.SetLoopRange(0.0f, 2.0f);
  std::vector<int> firstPass, secondPass;
  bool looped = false;
  float previous = 0.0f;
  int decodedAtLoop = 0;
  for (int i = 0; i < 200 && player.IsOpen(); ++i) {
    player.Update(1.0f / 60.0f);
    if (player.GetPlayTime() < previous && !looped) {
      looped = true;
      decodedAtLoop = player.GetDecodedFrameCount();
    }
    previous = player.GetPlayTime();
    const VideoPlayer::Frame* frame = player.GetCurrentFrame();
    if (frame == nullptr) continue;
    std::vector<int>& pass = looped ? secondPass : firstPass;
    const int number = FrameNumber(player, *frame);
    if (pass.empty() || pass.back() != number) pass.push_back(number);
  }
  ASSERT_TRUE(looped) << "the play time went back to the range's start";
  EXPECT_TRUE(player.IsOpen());
  EXPECT_LT(player.GetPlayTime(), 2.0f);
  ASSERT_GE(firstPass.size(), 55u);
  ASSERT_GE(secondPass.size(), 20u);
  for (size_t i = 0; i < secondPass.size(); ++i) EXPECT_EQ(secondPass[i], firstPass[i]) << i;
  EXPECT_EQ(player.GetDecodedFrameCount(), decodedAtLoop) << "the frames of the range were kept, not decoded again";
  EXPECT_EQ(player.GetDroppedFrameCount(), 0) << "frames in the loop range are never dropped";
}

// --- Damaged files --------------------------------------------------------------------------

// The packets of every logical stream of an Ogg file, in order.
struct OggPacket {
  std::vector<unsigned char> bytes;
  ogg_int64_t granule = -1;
  bool bos = false, eos = false;
};
std::map<int, std::vector<OggPacket>> ReadPackets(const std::string& path, std::vector<int>& order) {
  std::map<int, std::vector<OggPacket>> streams;
  std::map<int, ogg_stream_state> states;
  const std::optional<std::string> bytes = testsupport::ReadFileBytes(path);
  if (!bytes) return streams;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes->size()));
  std::copy(bytes->begin(), bytes->end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(bytes->size()));
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) > 0) {
    const int serial = ogg_page_serialno(&page);
    if (!states.count(serial)) {
      ogg_stream_init(&states[serial], serial);
      order.push_back(serial);
    }
    ogg_stream_pagein(&states[serial], &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&states[serial], &packet) > 0) {
      OggPacket copy;
      copy.bytes.assign(packet.packet, packet.packet + packet.bytes);
      copy.granule = packet.granulepos;
      copy.bos = packet.b_o_s != 0;
      copy.eos = packet.e_o_s != 0;
      streams[serial].push_back(std::move(copy));
    }
  }
  for (auto& entry : states) ogg_stream_clear(&entry.second);
  ogg_sync_clear(&sync);
  return streams;
}

// Writes the streams again: the first packet of each alone on its page, then each stream's
// packets one after another.
void WritePackets(const std::string& path, std::map<int, std::vector<OggPacket>>& streams, const std::vector<int>& order) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::map<int, ogg_stream_state> states;
  auto writePage = [&](const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  auto put = [&](int serial, OggPacket& p, ogg_int64_t number) {
    ogg_packet packet{};
    packet.packet = p.bytes.data();
    packet.bytes = static_cast<long>(p.bytes.size());
    packet.b_o_s = p.bos ? 1 : 0;
    packet.e_o_s = p.eos ? 1 : 0;
    packet.granulepos = p.granule;
    packet.packetno = number;
    ogg_stream_packetin(&states[serial], &packet);
  };
  ogg_page page;
  for (int serial : order) {
    ogg_stream_init(&states[serial], serial);
    put(serial, streams[serial][0], 0);
    while (ogg_stream_flush(&states[serial], &page) > 0) writePage(page);
  }
  for (int serial : order) {
    for (size_t i = 1; i < streams[serial].size(); ++i) put(serial, streams[serial][i], static_cast<ogg_int64_t>(i));
    while (ogg_stream_flush(&states[serial], &page) > 0) writePage(page);
    ogg_stream_clear(&states[serial]);
  }
}

TEST_F(VideoPlayerTest, DamagedFilesGiveTheHeaderErrorTexts) {
  TempFolder temp;
  std::vector<int> order;
  const std::map<int, std::vector<OggPacket>> original = ReadPackets(Clip("av_640x360.ogv"), order);
  ASSERT_EQ(order.size(), 2u);
  // The Theora stream is the one whose first packet says "theora".
  const int theora = original.at(order[0])[0].bytes[1] == 't' ? order[0] : order[1];
  const int vorbis = theora == order[0] ? order[1] : order[0];

  struct Case {
    const char* name;
    int stream;  // 0: no packet change
    size_t packet;
    int how;  // 0 truncate to 7 bytes, 1 replace by the first data packet, 2 frame of 65535 macroblocks a side
    const char16_t* error;
  };
  const Case cases[] = {
      {"theora_comment_cut", theora, 1, 0, VideoPlayer::kErrorTheoraHeaders},
      {"theora_setup_is_data", theora, 2, 1, VideoPlayer::kErrorTheoraHeaders},
      // The picture is small but the coded frame is 1,048,560 pixels a side: refused before the
      // decoder allocates gigabytes for it.
      {"theora_frame_huge", theora, 0, 2, VideoPlayer::kErrorTheoraHeaders},
      {"vorbis_comment_cut", vorbis, 1, 0, VideoPlayer::kErrorVorbisHeaders},
      {"vorbis_setup_cut", vorbis, 2, 0, VideoPlayer::kErrorVorbisHeaders},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, std::vector<OggPacket>> streams = original;
    std::vector<OggPacket>& packets = streams[c.stream];
    if (c.how == 0) {
      packets[c.packet].bytes.resize(7);
    } else if (c.how == 2) {
      // The identification header: "\x80theora", the version (3 bytes), then the frame's width
      // and height in macroblocks (16 bits each, big-endian).
      ASSERT_GE(packets[c.packet].bytes.size(), 14u);
      for (size_t i = 10; i < 14; ++i) packets[c.packet].bytes[i] = 0xFF;
    } else {
      packets[c.packet].bytes = packets[3].bytes;
    }
    const std::string path = (temp.Path() / (std::string(c.name) + ".ogv")).string();
    WritePackets(path, streams, order);
    VideoPlayer player;
    EXPECT_FALSE(player.Start(path.c_str(), false));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(std::u16string(player.GetErrorText().GetText()), std::u16string(c.error));
  }

  // Files that end before their headers, and files that are no Ogg at all.
  const std::optional<std::string> bytes = testsupport::ReadFileBytes(Clip("av_640x360.ogv"));
  ASSERT_TRUE(bytes.has_value());
  struct Cut {
    const char* name;
    std::string content;
  };
  const Cut cuts[] = {
      {"empty", std::string()},
      {"first_page_only", bytes->substr(0, 100)},
      {"headers_cut", bytes->substr(0, 3000)},
      {"text", std::string(20000, 'x')},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    const std::string path = (temp.Path() / c.name).string();
    {
      std::ofstream out(path, std::ios::binary);
      out.write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    }
    VideoPlayer player;
    EXPECT_FALSE(player.Start(path.c_str(), false));
    EXPECT_EQ(std::u16string(player.GetErrorText().GetText()), std::u16string(VideoPlayer::kErrorEarlyEnd));
  }

  VideoPlayer missing;
  EXPECT_FALSE(missing.Start((temp.Path() / "missing.ogv").string().c_str(), false));
  EXPECT_EQ(std::u16string(missing.GetErrorText().GetText()), std::u16string(VideoPlayer::kErrorOpen));
  EXPECT_FALSE(console.Printed("missing.ogv")) << "a failed open prints nothing";
}

TEST_F(VideoPlayerTest, DataCutShortEndsTheVideoEarly) {
  TempFolder temp;
  const std::optional<std::string> bytes = testsupport::ReadFileBytes(Clip("video_only.ogv"));
  ASSERT_TRUE(bytes.has_value());
  const std::string path = (temp.Path() / "cut.ogv").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size() / 2));
  }
  VideoPlayer player;
  ASSERT_TRUE(player.Start(path.c_str(), false));
  int updates = 0;
  while (player.IsOpen() && updates < 400) {
    player.Update(0.04f);
    ++updates;
  }
  EXPECT_FALSE(player.IsOpen());
  EXPECT_GT(player.GetDecodedFrameCount(), 10);
  EXPECT_LT(player.GetDecodedFrameCount(), 75);
}

// --- Drawing ---------------------------------------------------------------------------------

TEST(VideoPlanes, PlaneRectanglesAreCheckedBeforeTheUpload) {
  eng::Texture plane("plane");
  ASSERT_TRUE(plane.Create2D(320, 180, eng::TextureFormat::R8));
  const std::vector<uint8_t> pixels(400 * 200, 16);
  struct Case {
    int x, y, w, h, pitch;
    bool ok;
  };
  const Case cases[] = {
      {0, 0, 320, 180, 320, true},  {0, 0, 320, 180, 400, true},   {10, 10, 310, 170, 320, true},
      {0, 0, 321, 180, 400, false}, {0, 0, 320, 181, 320, false},  {-1, 0, 10, 10, 10, false},
      {0, 0, 10, 10, 9, false},     {315, 0, 10, 10, 10, false},   {0, 0, 0, 10, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plane.UpdateRect(c.x, c.y, c.w, c.h, pixels.data(), c.pitch), c.ok) << c.x << "," << c.y << " " << c.w
                                                                                   << "x" << c.h << " pitch " << c.pitch;
  EXPECT_FALSE(plane.UpdateRect(0, 0, 10, 10, nullptr, 10));
  eng::Texture depth("depth");
  ASSERT_TRUE(depth.Create2D(8, 8, eng::TextureFormat::Depth24));
  EXPECT_FALSE(depth.UpdateRect(0, 0, 8, 8, pixels.data(), 8)) << "only colour and plane textures";
}

TEST(VideoPlanes, ThePictureQuadCarriesTheChromaPlanes) {
  eng::Texture y("y"), u("u"), v("v"), other("other");
  eng::RecordingOverlay overlay;
  overlay.Begin(800, 600);
  const eng::OverlayState state;
  const eng::Color white{255, 255, 255, 255};
  overlay.DrawQuad(&y, 0, 0, 10, 10, 0, 0, 1, 1, white, state, nullptr, {&u, &v});
  overlay.DrawQuad(&y, 10, 0, 20, 10, 0, 0, 1, 1, white, state, nullptr, {&u, &v});
  overlay.DrawQuad(&y, 20, 0, 30, 10, 0, 0, 1, 1, white, state, nullptr, {&u, &other});
  overlay.DrawQuad(&y, 30, 0, 40, 10, 0, 0, 1, 1, white, state);
  overlay.End();
  const auto& batches = overlay.GetBatches();
  ASSERT_EQ(batches.size(), 3u) << "quads with other extra textures are other batches";
  EXPECT_EQ(batches[0].vertices.size(), 12u);
  EXPECT_EQ(batches[0].extra.unit1, &u);
  EXPECT_EQ(batches[0].extra.unit2, &v);
  EXPECT_EQ(batches[1].extra.unit2, &other);
  EXPECT_EQ(batches[2].extra.unit1, nullptr);
}

}  // namespace

namespace {

TEST(VideoVariants, TheProcessorCountPicksTheSize) {
  struct Case {
    const char16_t* name;
    bool multiCore;
    const char16_t* chosen;
  };
  const Case cases[] = {
      {u"../media/video/lvx_480p.ogv", true, u"../media/video/lvx_720p.ogv"},
      {u"../media/video/lvx_480p.ogv", false, u"../media/video/lvx_480p.ogv"},
      {u"../media/video/intro_ostrel_480p.ogg", true, u"../media/video/intro_ostrel_720p.ogg"},
      {u"base:../media/video/outro_720p.ogg", false, u"base:../media/video/outro_480p.ogg"},
      {u"base:../media/video/outro_720p.ogg", true, u"base:../media/video/outro_720p.ogg"},
      {u"VIDEO/M08_480P.OGV", true, u"VIDEO/M08_720p.ogv"},
      {u"video/clip_480p.avi", true, u"video/clip_480p.avi"},
      {u"_480p.ogg", true, u"_720p.ogg"},
      {u"ogg", true, u"ogg"},
      {u"", true, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseVideoVariant(c.name, c.multiCore), std::u16string(c.chosen)) << BLString(c.name).GetText();
}

}  // namespace
