// Shared pieces of the audio tests: a console that keeps its lines, the core devices over the
// build tree (so "base:Audio/Test/..." names the generated test sounds, as in the game), a
// temporary folder for hand-made files, and the audio layer on the loopback device with a clock
// the test steps by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/environment.h"
#include "audio/manager.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "engine/timer.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace audiotest {

namespace fs = std::filesystem;

using testsupport::RecordingConsole;

inline BLWString Wide(const std::string& utf8) { return BLWString(FSWideFromNative(utf8.c_str()).c_str()); }

// Little-endian writers for hand-made sound files.
inline void PutLE(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file: header, optional chunks between "fmt " and "data", the data chunk with its
// declared size, and the data bytes actually present.
struct WavSpec {
  int formatTag = 1;
  int channels = 1;
  uint32_t rate = 22050;
  int bits = 16;
  std::string chunksBeforeData;
  bool withDataChunk = true;
  int64_t declaredBytes = -1;  // -1: the size of `data`
  std::string data;
  std::string after;  // bytes after the data chunk
};

inline std::string MakeWav(const WavSpec& spec) {
  std::string bytes = "RIFF";
  PutLE(bytes, 0, 4);
  bytes += "WAVEfmt ";
  PutLE(bytes, 16, 4);
  PutLE(bytes, static_cast<uint32_t>(spec.formatTag), 2);
  PutLE(bytes, static_cast<uint32_t>(spec.channels), 2);
  PutLE(bytes, spec.rate, 4);
  const uint32_t block = static_cast<uint32_t>(spec.bits / 8 * spec.channels);
  PutLE(bytes, block * spec.rate, 4);
  PutLE(bytes, block, 2);
  PutLE(bytes, static_cast<uint32_t>(spec.bits), 2);
  bytes += spec.chunksBeforeData;
  if (spec.withDataChunk) {
    bytes += "data";
    PutLE(bytes, static_cast<uint32_t>(spec.declaredBytes >= 0 ? spec.declaredBytes : spec.data.size()), 4);
    bytes += spec.data;
  }
  bytes += spec.after;
  const uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
  return bytes;
}

// A "LIST" chunk of the given payload.
inline std::string ListChunk(const std::string& payload) {
  std::string chunk = "LIST";
  PutLE(chunk, static_cast<uint32_t>(payload.size()), 4);
  return chunk + payload;
}

// 16-bit mono sine samples.
inline std::string Sine16(int frames, double freq, int rate, double amp) {
  std::string data;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(std::sin(2.0 * 3.14159265358979 * freq * i / rate) * amp * 32767));
    PutLE(data, static_cast<uint16_t>(v), 2);
  }
  return data;
}

// Root mean square of one channel of interleaved 16-bit samples.
inline double Rms(const std::vector<int16_t>& samples, int channels, int channel) {
  double sum = 0.0;
  size_t count = 0;
  for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += static_cast<size_t>(channels)) {
    sum += static_cast<double>(samples[i]) * samples[i];
    ++count;
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The running game as the sound front end sees it: hosting or joined, and the events it sends.
class FakeSoundSession : public ESoundSessionLink {
 public:
  bool IsHostingPeers() const override { return hosting; }
  bool IsPeer() const override { return peer; }
  void QueueNetEvent(const ESoundNetEvent& event) override { events.push_back(event); }

  bool hosting = false;
  bool peer = false;
  std::vector<ESoundNetEvent> events;
};

// The file system of the game over the build tree, a temporary folder, and a recording console.
class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = testsupport::MakeTempFolder("zun-audio");
    ASSERT_FALSE(temp_.empty());
    oldCwd_ = fs::current_path();
    // The executable's folder of the build tree: "../media" from there is the generated data.
    fs::current_path(ZUN_BINARY_DIR "/bin");
    home_.Enter(temp_, false);
    fs_execdir.SetWString(Wide(std::string(ZUN_BINARY_DIR) + "/bin/"));
    fs_basepath.SetWString(u"../data/");
    s_debuglevel.SetInt(2);
    oldConsole_ = BLGetConsole();
    BLSetConsole(&console_);
    FSClearNameCache();
    FSCreateCoreDevices();
  }

  void TearDown() override {
    FSDestroyCoreDevices();
    FSClearNameCache();
    BLSetConsole(oldConsole_);
    fs::current_path(oldCwd_);
    home_.Restore();
    testsupport::RemoveTree(temp_);
  }

  // Writes a file into the temporary folder and answers its URL (a local path).
  BLWString WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = temp_ / name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    return Wide(path.string());
  }

  fs::path temp_, oldCwd_;
  testsupport::TempHome home_;
  RecordingConsole console_;
  BLConsole* oldConsole_ = nullptr;
};

// The audio layer running on the loopback device, on a clock the test advances.
class AudioFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    a_2dvolume.SetFloat(0.5f);
    a_3dvolume.SetFloat(1.0f);
    a_voicevolume.SetFloat(1.0f);
    a_musicvolume.SetFloat(0.3f);
    a_videovolume.SetFloat(1.0f);
    soundMaxDistance.SetFloat(3300.0f);
    a_debug.SetBool(false);
    a_mixchannels.SetInt(2);
    a_mixfrequency.SetInt(22050);
    a_mixbitrate.SetInt(16);
    AMixer::SetForceLoopback(true);
    ASetAudioClock(&clock_);
    ASSERT_TRUE(InitAudio());
    UpdateAudio();  // starts the loopback device's timing
  }

  void TearDown() override {
    DeInitAudio();
    ASetAudioClock(nullptr);
    AMixer::SetForceLoopback(false);
    FileFixture::TearDown();
  }

  // Runs frames of `frame` seconds for `seconds` seconds.
  void Run(double seconds, double frame = 0.05) {
    const int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) {
      clock_.Advance(frame);
      UpdateAudio();
    }
  }

  // Renders `frames` frames of the mix (16-bit, the fixture's stereo) and answers them.
  std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(AMixer::Get()->Render(frames, samples.data()), frames);
    return samples;
  }

  eng::ManualClock clock_{100.0};
};

}  // namespace audiotest
