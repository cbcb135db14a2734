// Streams: the chunk arithmetic, filling and refilling the queue, the end of a stream, looping,
// pause and continue, the stream limit and broken files.
#include "audio/stream.h"
#include "audio_test_support.h"

namespace audiotest {
namespace {

class StreamTest : public AudioFixture {
 protected:
  AStream* Create(const char16_t* url, uint32_t flags = ASC_VOLUME) {
    AStream* stream = AManager::Get()->CreateStream(url, flags);
    EXPECT_NE(stream, nullptr);
    return stream;
  }
  void Destroy(AStream*& stream) { AManager::Get()->DestroyStream(stream); }
};

TEST_F(StreamTest, ChunkArithmetic) {
  struct Case {
    AFormat format;
    uint32_t chunk;
  };
  const Case cases[] = {
      {{2, 44100, 16}, 33072},  // 3 × 44100 × 4 / 16 = 33075, down to whole frames
      {{1, 22050, 8}, 4134},    // 66150 / 16 = 4134.375
      {{1, 22050, 16}, 8268},
      {{2, 48000, 16}, 36000},
      {{1, 11025, 8}, 2067},
      {{0, 22050, 16}, 0},
      {{2, 0, 16}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AStream::ComputeChunkBytes(c.format), c.chunk) << c.format.channels << " " << c.format.sampleRate;
  }
}

TEST_F(StreamTest, StreamOfAStereoFileHasSixteenChunksOfThreeSixteenthsOfASecond) {
  AStream* stream = Create(u"base:Audio/Test/tone_stereo16_44k.wav");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetChunkBytes(), 33072u);
  EXPECT_EQ(stream->GetBufferBytes(), 529152u);
  EXPECT_EQ(stream->GetNotifyCount(), 16);
  EXPECT_EQ(stream->GetNotifyPosition(0), 33071u);
  EXPECT_EQ(stream->GetNotifyPosition(1), 66143u);
  EXPECT_EQ(stream->GetNotifyPosition(2), 99215u);
  EXPECT_EQ(stream->GetNotifyPosition(15), 529151u);
  EXPECT_EQ(stream->GetFormat().sampleRate, 44100);
  // A new stream is silent and does not play.
  EXPECT_EQ(stream->GetVolume(), -10000);
  EXPECT_FALSE(stream->IsPlaying());
  Destroy(stream);
  EXPECT_EQ(stream, nullptr);

  AStream* eight = Create(u"base:Audio/Test/tone_mono8.wav");
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->GetChunkBytes(), 4134u);
  EXPECT_EQ(eight->GetBufferBytes(), 66144u);
  Destroy(eight);
}

TEST_F(StreamTest, LongStreamIsRefilledAndEndsByItself) {
  AStream* stream = Create(u"base:Audio/Test/sweep_5s.ogg");
  ASSERT_NE(stream, nullptr);
  EXPECT_NEAR(stream->GetTotalTime(), 5.0f, 0.01f);
  ASSERT_TRUE(stream->SetVolume(0));
  ASSERT_TRUE(stream->Play(false));
  EXPECT_TRUE(stream->IsPlaying());
  // Past the three seconds of the first fill the sound keeps coming.
  Run(4.0);
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_GT(Rms(Mix(2205), 2, 0), 1000.0);
  Run(1.2);
  EXPECT_FALSE(stream->IsPlaying());  // ended and rewound
  EXPECT_FALSE(stream->HasEnded());
  EXPECT_LT(Rms(Mix(2205), 2, 0), 1.0);
  // And plays again from the start.
  ASSERT_TRUE(stream->Play(false));
  Run(2.0);
  EXPECT_TRUE(stream->IsPlaying());
  Destroy(stream);
}

TEST_F(StreamTest, ShortStreamEndsAfterItsSound) {
  AStream* stream = Create(u"base:Audio/Test/tone_1s.ogg");
  ASSERT_TRUE(stream->Play(false));
  Run(0.8);
  EXPECT_TRUE(stream->IsPlaying());
  Run(0.4);
  EXPECT_FALSE(stream->IsPlaying());
  Destroy(stream);
}

TEST_F(StreamTest, ShortLoopingStreamLoops) {
  AStream* stream = Create(u"base:Audio/Test/tone_1s.ogg");
  ASSERT_TRUE(stream->SetVolumeLinear(1.0f));
  ASSERT_TRUE(stream->Play(true));
  Run(5.0);
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_FALSE(stream->HasEnded());
  // Every stretch of a few tenths of a second holds the tone: no silence between the passes.
  for (int i = 0; i < 10; ++i) EXPECT_GT(Rms(Mix(2205), 2, 0), 1000.0) << i;
  stream->Stop();
  EXPECT_FALSE(stream->IsPlaying());
  Destroy(stream);

  // A looping WAV stream rewinds its file the same way.
  AStream* wav = Create(u"base:Audio/Test/click_short.wav");
  ASSERT_TRUE(wav->SetVolume(0));
  ASSERT_TRUE(wav->Play(true));
  Run(4.0);
  EXPECT_TRUE(wav->IsPlaying());
  EXPECT_GT(Rms(Mix(2205), 2, 0), 1000.0);
  Destroy(wav);
}

TEST_F(StreamTest, PauseAndContinue) {
  AStream* stream = Create(u"base:Audio/Test/sweep_5s.ogg");
  ASSERT_TRUE(stream->SetVolume(0));
  stream->Pause();  // not playing: nothing happens
  EXPECT_FALSE(stream->IsPaused());
  ASSERT_TRUE(stream->Play(false));
  Run(1.0);
  stream->Pause();
  EXPECT_TRUE(stream->IsPaused());
  EXPECT_FALSE(stream->IsPlaying());
  // A paused stream neither plays nor ends.
  Run(10.0);
  EXPECT_TRUE(stream->IsPaused());
  EXPECT_LT(Rms(Mix(2205), 2, 0), 1.0);
  // A silenced stream stays paused.
  stream->SetVolume(-10000);
  stream->Continue();
  EXPECT_TRUE(stream->IsPaused());
  stream->SetVolume(-100);
  stream->Continue();
  EXPECT_FALSE(stream->IsPaused());
  EXPECT_TRUE(stream->IsPlaying());
  // The rest of the sound: about four seconds.
  Run(3.5);
  EXPECT_TRUE(stream->IsPlaying());
  Run(1.0);
  EXPECT_FALSE(stream->IsPlaying());
  Destroy(stream);
}

TEST_F(StreamTest, StartTimeSkipsTheBeginning) {
  AStream* stream = Create(u"base:Audio/Test/sweep_5s.ogg");
  stream->SetStartTime(4.0f);
  float seconds = 0;
  ASSERT_TRUE(stream->GetTime(seconds));
  EXPECT_NEAR(seconds, 4.0f, 0.01f);
  ASSERT_TRUE(stream->Play(false));
  Run(0.8);
  EXPECT_TRUE(stream->IsPlaying());
  Run(0.4);
  EXPECT_FALSE(stream->IsPlaying());
  Destroy(stream);
}

TEST_F(StreamTest, VolumeNeedsVolumeControl) {
  AStream* plain = Create(u"base:Audio/Test/tone_1s.ogg", ASC_NONE);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(console_.Printed("AStream::CreateBuffer(): No volume Control!"));
  EXPECT_FALSE(plain->SetVolume(-100));
  EXPECT_FALSE(plain->SetVolumeLinear(0.5f));
  EXPECT_EQ(plain->GetVolume(), 0);
  Destroy(plain);
  AStream* spatial = Create(u"base:Audio/Test/tone_1s.ogg", ASC_3D | ASC_VOLUME);
  ASSERT_NE(spatial, nullptr);
  EXPECT_TRUE(spatial->SetVolumeLinear(0.3f));
  EXPECT_EQ(spatial->GetVolume(), -1042);
  Destroy(spatial);
}

TEST_F(StreamTest, BrokenFilesGiveNoStream) {
  AManager* manager = AManager::Get();
  EXPECT_EQ(manager->CreateStream(u"base:Audio/Test/missing.ogg", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("?AStream::Prepare(): failed to open stream file 'base:Audio/Test/missing.ogg'"));
  EXPECT_EQ(manager->CreateStream(u"base:Audio/Test/tone.flac", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("?AStream::Prepare(): no decoder found for 'base:Audio/Test/tone.flac'"));
  EXPECT_EQ(manager->GetStreamCount(), 0);

  // A WAV file whose data ends early streams what is there and then ends.
  WavSpec spec;
  spec.declaredBytes = 1000000;
  spec.data = Sine16(2205, 440, 22050, 0.5);
  AStream* stream = Create(WriteFile("cut.wav", MakeWav(spec)));
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->Play(false));
  Run(0.5);
  EXPECT_FALSE(stream->IsPlaying());
  // Looping it cannot hang on a file that gives nothing.
  ASSERT_TRUE(stream->Play(true));
  Run(4.0);
  EXPECT_TRUE(stream->IsPlaying());
  Destroy(stream);
}

// Every stream that waits is refilled in the frame: at ten frames a second six streams (music
// slots, ambience, voices) all keep sounding, none starves behind the others.
TEST_F(StreamTest, EveryStreamIsRefilledAtALowFrameRate) {
  const char16_t* files[] = {u"base:Audio/Test/sweep_5s.ogg", u"base:Audio/Test/tone_1s.ogg",
                             u"base:Audio/Test/tone_stereo16_44k.wav", u"base:Audio/Test/sweep_5s.ogg",
                             u"base:Audio/Test/chord_10s_44k.ogg", u"base:Audio/Test/tone_mono16.wav"};
  std::vector<AStream*> streams;
  for (const char16_t* file : files) {
    AStream* stream = Create(file);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->SetVolume(-10000));
    ASSERT_TRUE(stream->Play(true));
    streams.push_back(stream);
  }
  Run(10.0, 0.1);
  for (size_t solo = 0; solo < streams.size(); ++solo) {
    SCOPED_TRACE(solo);
    EXPECT_TRUE(streams[solo]->IsPlaying());
    for (size_t i = 0; i < streams.size(); ++i) ASSERT_TRUE(streams[i]->SetVolume(i == solo ? 0 : -10000));
    Run(0.1, 0.1);
    Mix(1024);  // the gains glide to their new values
    EXPECT_GT(Rms(Mix(2205), 2, 0), 500.0);
    Run(0.1, 0.1);
  }
  for (AStream*& stream : streams) Destroy(stream);
}

TEST_F(StreamTest, AtMostThirtyTwoStreams) {
  AManager* manager = AManager::Get();
  std::vector<AStream*> streams;
  for (int i = 0; i < AManager::kMaxStreams; ++i) {
    AStream* stream = manager->CreateStream(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
    ASSERT_NE(stream, nullptr) << i;
    streams.push_back(stream);
  }
  EXPECT_EQ(manager->CreateStream(u"base:Audio/Test/click_short.wav", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("too many streams"));
  // Ids come from the counter shared with samples.
  ASample* sample = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
  EXPECT_EQ(sample->GetId(), streams.back()->GetId() + 1);
  manager->ReleaseSample(sample);
  for (AStream*& stream : streams) manager->DestroyStream(stream);
  EXPECT_EQ(manager->GetStreamCount(), 0);
  // Streams that outlive the game are destroyed at shut-down.
  AStream* left = manager->CreateStream(u"base:Audio/Test/tone_1s.ogg", ASC_VOLUME);
  ASSERT_NE(left, nullptr);
  left->Play(true);
}

}  // namespace
}  // namespace audiotest
