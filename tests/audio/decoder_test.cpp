// The WAV and Ogg Vorbis decoders: choice by extension, header checks, the search for the data
// chunk, reading bounds, and broken or hostile files.
#include <memory>

#include "audio/decoder.h"
#include "audio/openal_util.h"
#include "audio_test_support.h"
#include "tests/support/file_bytes.h"

namespace audiotest {
namespace {

// Runs the WAV and Ogg decoders on real files, because every test builds on a fixture that mounts
// the build tree's sounds and a temporary folder. Hand-made cases go from a WavSpec through
// MakeWav and WriteFile to Open, and then the getters, Read, Reset and Close are checked against
// sizes worked out from the spec. Refusals are checked by the return value and by the text kept in
// console_. That text stays until Clear, so a test that looks for several messages has to mind
// what was printed before.
class DecoderTest : public FileFixture {};

TEST_F(DecoderTest, ExtensionPicksTheDecoderWhateverItsCase) {
  struct Case {
    const char16_t* url;
    bool wav;
    bool ogg;
  };
  const Case cases[] = {
      {u"base:a/b/sound.wav", true, false}, {u"base:sound.WAV", true, false}, {u"x.Wav", true, false},
      {u"base:music.ogg", false, true},     {u"music.OGG", false, true},
  };
  // Nothing is opened in this loop: the choice rests on the URL's text alone, so the files need
  // not exist.
  for (const Case& c : cases) {
    std::unique_ptr<ADecoder> decoder(ADecoder::CreateFromURL(c.url, false));
    ASSERT_NE(decoder, nullptr) << BLWString(c.url).ToNarrow().GetText();
    // Both casts are compared for each URL, so a decoder of the wrong type fails twice, once for
    // the type it is and once for the type it should be.
    EXPECT_EQ(dynamic_cast<ADecoderWAV*>(decoder.get()) != nullptr, c.wav);
    EXPECT_EQ(dynamic_cast<ADecoderOGG*>(decoder.get()) != nullptr, c.ogg);
  }
  EXPECT_EQ(ADecoder::CreateFromURL(u"base:song.mp3", false), nullptr);
  EXPECT_TRUE(console_.Printed("?ADecoder::CreateFromURL(): not suitable decoder found for extension '.mp3'"));
  // The dot belongs to a folder here. The extension must come from the last path part only, so the
  // message shows '' and not '.d/noextension'.
  EXPECT_EQ(ADecoder::CreateFromURL(u"base:folder.d/noextension", false), nullptr);
  EXPECT_TRUE(console_.Printed("not suitable decoder found for extension ''"));
}

TEST_F(DecoderTest, WavOpensAndReadsExactlyTheDataChunk) {
  WavSpec spec;
  // 1000 mono frames of 2 bytes each give the 2000 bytes expected below.
  spec.data = Sine16(1000, 440, 22050, 0.5);
  // A chunk behind the sound shows that reading ends with the data chunk and not with the file.
  spec.after = ListChunk("INFOtrailing bytes that are not sound");
  ADecoderWAV decoder(false);
  ASSERT_TRUE(decoder.Open(WriteFile("plain.wav", MakeWav(spec))));
  EXPECT_EQ(decoder.GetChannels(), 1);
  EXPECT_EQ(decoder.GetSampleRate(), 22050);
  EXPECT_EQ(decoder.GetBitsPerSample(), 16);
  EXPECT_EQ(decoder.GetSize(), 2000);
  EXPECT_EQ(decoder.GetReadBlockSize(), 2000);
  float seconds = 0;
  // An open WAV decoder has no time functions: position and seeking answer false, and the total
  // time is 0.
  EXPECT_FALSE(decoder.GetTime(seconds));
  EXPECT_FALSE(decoder.SeekTime(0.5f));
  EXPECT_EQ(decoder.GetTotalTime(), 0.0f);

  std::string read(4000, '\0');
  // The two reads ask for 4000 bytes in all. The first takes 1500, so the second gets only the 500
  // left of 2000, and the third gets 0, which marks the end.
  EXPECT_EQ(decoder.Read(1500, read.data()), 1500);
  EXPECT_EQ(decoder.Read(2500, read.data() + 1500), 500);  // stops at the chunk's end
  EXPECT_EQ(decoder.Read(100, read.data()), 0);
  EXPECT_EQ(read.substr(0, 2000), spec.data);

  EXPECT_EQ(decoder.Reset(), 0);
  std::string again(2000, '\0');
  EXPECT_EQ(decoder.Read(2000, again.data()), 2000);
  EXPECT_EQ(again, spec.data);

  decoder.Close();
  // A closed decoder answers -1 for size, Reset and Read, which keeps "not open" apart from the 0
  // that Read gives at the end of the sound.
  EXPECT_EQ(decoder.GetSize(), -1);
  EXPECT_EQ(decoder.Reset(), -1);
  EXPECT_EQ(decoder.Read(10, again.data()), -1);
  EXPECT_EQ(decoder.GetChannels(), 0);
}

TEST_F(DecoderTest, WavFindsDataBehindOtherChunks) {
  WavSpec spec;
  spec.channels = 2;
  spec.bits = 8;
  spec.rate = 11025;
  spec.chunksBeforeData = ListChunk("INFOISFT\x05\0\0\0name\0") + "fact" + std::string("\x04\0\0\0\x10\0\0\0", 8);
  // Six bytes are three stereo frames of 8 bits. The bytes of the chunks in front must not show up
  // in the size or in what is read.
  spec.data = std::string("\x10\x20\x30\x40\x50\x60", 6);
  ADecoderWAV decoder(false);
  ASSERT_TRUE(decoder.Open(WriteFile("list.wav", MakeWav(spec))));
  EXPECT_EQ(decoder.GetChannels(), 2);
  EXPECT_EQ(decoder.GetBitsPerSample(), 8);
  EXPECT_EQ(decoder.GetSampleRate(), 11025);
  EXPECT_EQ(decoder.GetSize(), 6);
  std::string read(6, '\0');
  EXPECT_EQ(decoder.Read(6, read.data()), 6);
  EXPECT_EQ(read, spec.data);
}

TEST_F(DecoderTest, BrokenWavFilesFailWithTheirMessage) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  WavSpec noData;
  noData.withDataChunk = false;
  noData.chunksBeforeData = ListChunk("INFO nothing to hear");
  WavSpec emptyData;
  emptyData.data = "";
  WavSpec negativeData;
  // MakeWav stores the low 32 bits, and 0x80000000 is one more than the largest signed 32-bit
  // value, so read as signed the count is negative.
  negativeData.declaredBytes = 0x80000000LL;
  negativeData.data = "abcd";
  WavSpec cutCount;
  cutCount.withDataChunk = false;
  // The file ends after two of the four count bytes. The explicit length 6 keeps the zero byte,
  // which would otherwise end the literal.
  cutCount.after = std::string("data\x10\x00", 6);
  WavSpec floatFormat;
  floatFormat.formatTag = 3;
  floatFormat.bits = 32;
  floatFormat.data = std::string(16, '\0');
  WavSpec threeChannels;
  threeChannels.channels = 3;
  // 12 bytes are two whole frames of three 16-bit channels, so the channel count is the reason for
  // the refusal and not a torn frame.
  threeChannels.data = std::string(12, '\0');
  WavSpec noChannels;
  noChannels.channels = 0;
  noChannels.data = "abcd";
  WavSpec bits24;
  bits24.bits = 24;
  bits24.data = std::string(6, '\0');
  WavSpec zeroRate;
  zeroRate.rate = 0;
  zeroRate.data = "abcd";
  WavSpec hugeRate;
  hugeRate.rate = 0x7FFFFFFF;
  hugeRate.data = "abcd";
  std::string badMagic = MakeWav(WavSpec{});
  // Byte 8 is the first letter of "WAVE", after "RIFF" and the 4-byte size. This file's data chunk
  // is empty too, yet the expected message is the one about the magic, so that check has to come
  // first.
  badMagic[8] = 'X';
  const Case cases[] = {
      {"short.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "has invalid header size"},
      {"empty.wav", std::string(), "has invalid header size"},
      {"magic.wav", badMagic, "invalid magic"},
      {"nodata.wav", MakeWav(noData), "couldn't find 'data' chunk"},
      {"emptydata.wav", MakeWav(emptyData), "couldn't find 'data' chunk"},
      {"negative.wav", MakeWav(negativeData), "couldn't find 'data' chunk"},
      {"cutcount.wav", MakeWav(cutCount), "couldn't find 'data' chunk"},
      {"float.wav", MakeWav(floatFormat), "unsupported format"},
      {"three.wav", MakeWav(threeChannels), "unsupported format"},
      {"nochannels.wav", MakeWav(noChannels), "unsupported format"},
      {"bits24.wav", MakeWav(bits24), "unsupported format"},
      {"zerorate.wav", MakeWav(zeroRate), "unsupported format"},
      {"hugerate.wav", MakeWav(hugeRate), "unsupported format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADecoderWAV decoder(false);
    EXPECT_FALSE(decoder.Open(WriteFile(c.name, c.bytes)));
    EXPECT_TRUE(console_.Printed(std::string("?ADecoderWAV::StreamOpen(): ")));
    EXPECT_TRUE(console_.Printed(c.message));
    // A failed Open leaves the decoder answering just as a closed one does.
    EXPECT_EQ(decoder.GetSize(), -1);
    EXPECT_EQ(decoder.GetChannels(), 0);
    // Several cases share a message, so without this a case could pass on the text printed by the
    // one before it.
    console_.Clear();
  }
  ADecoderWAV decoder(false);
  EXPECT_FALSE(decoder.Open(u"base:Audio/Test/does_not_exist.wav"));
  EXPECT_TRUE(console_.Printed("?ADecoderWAV::StreamOpen(): failed to open 'base:Audio/Test/does_not_exist.wav'"));
}

TEST_F(DecoderTest, WavMessagesNeedDebugLevelOne) {
  // The fixture's SetUp puts the level back to 2 before each test, so this one need not restore
  // it. Open fails at either level; only the message depends on it.
  s_debuglevel.SetInt(0);
  ADecoderWAV decoder(false);
  EXPECT_FALSE(decoder.Open(WriteFile("bad.wav", "RIFF")));
  EXPECT_FALSE(console_.Printed("ADecoderWAV"));
  s_debuglevel.SetInt(1);
  EXPECT_FALSE(decoder.Open(WriteFile("bad.wav", "RIFF")));
  EXPECT_TRUE(console_.Printed("?ADecoderWAV::StreamOpen(): "));
}

// The size in the data chunk's header is only a claim: the decoder answers the bytes that are
// actually there, so a tiny file never turns into a huge sample.
TEST_F(DecoderTest, DeclaredDataSizeIsCutToTheBytesPresent) {
  struct Case {
    const char* name;
    int64_t declared;
    int presentFrames;
    std::string after;
    int size;  // what GetSize answers
  };
  const Case cases[] = {
      {"cut.wav", 100000, 50, "", 100},
      {"lying.wav", 60 * 1024 * 1024, 50, "", 100},  // 144 bytes in all
      {"whole.wav", 100, 50, "", 100},
      {"honest.wav", 40, 50, "", 40},          // less declared than present: the chunk ends first
      {"trailer.wav", 100000, 50, "LIST", 104},  // bytes after the sound count as present
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavSpec spec;
    spec.declaredBytes = c.declared;
    spec.data = Sine16(c.presentFrames, 440, 22050, 0.5);
    spec.after = c.after;
    const std::string bytes = MakeWav(spec);
    // 44 header bytes and 50 frames of 2 bytes make 144, which confirms that the file claiming 60
    // MB really is tiny.
    if (std::string(c.name) == "lying.wav") {
      EXPECT_EQ(bytes.size(), 144u);
    }
    ADecoderWAV decoder(false);
    ASSERT_TRUE(decoder.Open(WriteFile(c.name, bytes)));
    EXPECT_EQ(decoder.GetSize(), c.size);
    EXPECT_EQ(decoder.GetReadBlockSize(), c.size);
    // The buffer is larger than any expected size, so only the decoder's own limit can stop the
    // read.
    std::string read(200000, '\0');
    EXPECT_EQ(decoder.Read(200000, read.data()), c.size);
    EXPECT_EQ(decoder.Read(200000, read.data()), 0);
    EXPECT_EQ(decoder.Reset(), 0);
    // After a rewind the cut size must still hold, not the declared one.
    EXPECT_EQ(decoder.Read(200000, read.data()), c.size);
  }
  // A count with no bytes behind it at all holds no sound.
  WavSpec nothing;
  nothing.declaredBytes = 4096;
  ADecoderWAV decoder(false);
  EXPECT_FALSE(decoder.Open(WriteFile("nothing.wav", MakeWav(nothing))));
  EXPECT_TRUE(console_.Printed("couldn't find 'data' chunk"));
}

TEST_F(DecoderTest, GeneratedWavFilesOpen) {
  ADecoderWAV decoder(false);
  ASSERT_TRUE(decoder.Open(u"base:Audio/Test/tone_stereo16_44k.wav"));
  EXPECT_EQ(decoder.GetChannels(), 2);
  EXPECT_EQ(decoder.GetSampleRate(), 44100);
  // One second at 44100 frames, each 2 channels of 2 bytes.
  EXPECT_EQ(decoder.GetSize(), 44100 * 4);
  // The decoder is opened again without a Close between, and must then describe the second file.
  ASSERT_TRUE(decoder.Open(u"BASE:audio/test/TONE_MONO8.WAV"));  // names ignore case
  EXPECT_EQ(decoder.GetBitsPerSample(), 8);
  EXPECT_EQ(decoder.GetSize(), 11025);
}

TEST_F(DecoderTest, OggDecodesInBlocksAndRewinds) {
  ADecoderOGG decoder(false);
  EXPECT_TRUE(decoder.GetPrecache());
  ASSERT_TRUE(decoder.Open(u"base:Audio/Test/tone_1s.ogg"));
  EXPECT_EQ(decoder.GetChannels(), 1);
  EXPECT_EQ(decoder.GetSampleRate(), 22050);
  EXPECT_EQ(decoder.GetBitsPerSample(), 16);
  // 0 means open but without a size known up front, while -1 means closed. AManager::CreateSample
  // refuses this same file as streaming only.
  EXPECT_EQ(decoder.GetSize(), 0);  // stream only
  EXPECT_EQ(decoder.GetReadBlockSize(), 4096);
  EXPECT_NEAR(decoder.GetTotalTime(), 1.0f, 0.01f);

  // A request larger than one block is served by several; a request past the end answers the
  // bytes that were left.
  std::vector<char> all(200000);
  EXPECT_EQ(decoder.Read(10000, all.data()), 10000);
  const int rest = decoder.Read(190000, all.data() + 10000);
  // One second of 16-bit mono at 22050 Hz is 44100 bytes, so the second read should bring 34100.
  EXPECT_EQ(10000 + rest, 22050 * 2);
  EXPECT_EQ(decoder.Read(1000, all.data()), 0);
  float seconds = 0;
  ASSERT_TRUE(decoder.GetTime(seconds));
  EXPECT_NEAR(seconds, 1.0f, 0.01f);

  EXPECT_EQ(decoder.Reset(), 0);
  std::vector<char> again(10000);
  EXPECT_EQ(decoder.Read(10000, again.data()), 10000);
  // This relies on the read at the end of the stream, which answered 0, having left the start of
  // `all` untouched.
  EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin()));

  ASSERT_TRUE(decoder.SeekTime(0.5f));
  ASSERT_TRUE(decoder.GetTime(seconds));
  EXPECT_NEAR(seconds, 0.5f, 0.01f);
  // Half a second remains: 11025 frames of 2 bytes. The exact count requires the seek to land on
  // the very frame, not just near it.
  EXPECT_EQ(decoder.Read(200000, all.data()), 22050);

  // Requests that are not whole sample frames still deliver whole frames.
  decoder.Reset();
  // A frame is 2 bytes here, so the odd byte of 4097 is dropped. A request for 1 byte gives 0
  // although sound is left, so 0 alone does not prove the end.
  EXPECT_EQ(decoder.Read(4097, all.data()), 4096);
  EXPECT_EQ(decoder.Read(1, all.data()), 0);

  decoder.Close();
  EXPECT_EQ(decoder.GetSize(), -1);
  EXPECT_EQ(decoder.Reset(), -1);
  EXPECT_EQ(decoder.Read(10, all.data()), -1);
  EXPECT_FALSE(decoder.GetTime(seconds));
  EXPECT_EQ(decoder.GetTotalTime(), 0.0f);
}

TEST_F(DecoderTest, BrokenOggFilesFailCleanly) {
  ADecoderOGG decoder(false);
  EXPECT_FALSE(decoder.Open(u"base:Audio/Test/missing.ogg"));
  EXPECT_TRUE(console_.Printed("?ADecoderOGG::OpenStream(): failed to open 'base:Audio/Test/missing.ogg'"));
  EXPECT_FALSE(decoder.Open(WriteFile("garbage.ogg", std::string(5000, 'x'))));
  EXPECT_TRUE(console_.Printed("?ADecoderOGG::OpenStream(): failed to initialize ogg stream of"));
  EXPECT_FALSE(decoder.Open(WriteFile("empty.ogg", "")));
  EXPECT_EQ(decoder.GetSize(), -1);

  // A file cut in the middle decodes at most what is there (vorbisfile drops a torn page).
  const std::string whole =
      testsupport::ReadFileBytes(ZUN_BINARY_DIR "/media/Audio/Test/sweep_5s.ogg").value_or(std::string());
  ASSERT_GT(whole.size(), 4000u);
  // Either outcome of Open is accepted for the cut file; the bounds are checked only if it opens.
  if (decoder.Open(WriteFile("cut.ogg", whole.substr(0, whole.size() * 3 / 4)))) {
    // Room for six seconds of a five-second sound, so a result below five seconds comes from the
    // missing data and not from a full buffer.
    std::vector<char> pcm(22050 * 2 * 6);
    const int got = decoder.Read(static_cast<int>(pcm.size()), pcm.data());
    EXPECT_GE(got, 0);
    EXPECT_LT(got, 22050 * 2 * 5);
  }
  // Headers alone: nothing to decode.
  EXPECT_FALSE(decoder.Open(WriteFile("head.ogg", whole.substr(0, 200))));
}

TEST_F(DecoderTest, OggLargerThanTheCapIsRefused) {
  const fs::path path = temp_ / "huge.ogg";
  { std::ofstream out(path, std::ios::binary); }
  // resize_file needs an existing file, so an empty one is created and closed first. One byte over
  // the cap is the smallest size that must be refused.
  fs::resize_file(path, static_cast<uintmax_t>(kADecodedSizeCap) + 1);  // sparse: costs no disk
  ADecoderOGG decoder(false);
  EXPECT_FALSE(decoder.Open(Wide(path.string())));
  // The file holds only zeros and would fail as Ogg data anyway; this text shows that its size was
  // the reason.
  EXPECT_TRUE(console_.Printed("is too large"));
}

TEST_F(DecoderTest, MemoryCallbacksKeepTheirBounds) {
  ADecoderOGG decoder(false);
  // Without an open file every callback answers "nothing".
  char buffer[8];
  EXPECT_EQ(ADecoderOGG::CallbackRead(buffer, 1, 8, &decoder), 0u);
  EXPECT_EQ(ADecoderOGG::CallbackSeek(&decoder, 0, SEEK_SET), -1);
  EXPECT_EQ(ADecoderOGG::CallbackTell(&decoder), -1);
  EXPECT_EQ(ADecoderOGG::CallbackClose(&decoder), -1);

  ASSERT_TRUE(decoder.Open(u"base:Audio/Test/tone_1s.ogg"));
  const auto size = static_cast<int64_t>(fs::file_size(ZUN_BINARY_DIR "/media/Audio/Test/tone_1s.ogg"));
  struct Case {
    int64_t offset;
    int origin;
    int result;
    long position;  // NOLINT(google-runtime-int)
  };
  // The rows depend on their order, as each starts where the one before left the position.
  // Positions 0 to size are valid, the end included. From size - 10, a step of 11 would reach size
  // + 1, so it is refused and the position stays.
  const Case cases[] = {
      {0, SEEK_SET, 0, 0},
      {size, SEEK_SET, 0, static_cast<long>(size)},           // NOLINT(google-runtime-int)
      {size + 1, SEEK_SET, -1, static_cast<long>(size)},      // NOLINT(google-runtime-int)
      {-1, SEEK_SET, -1, static_cast<long>(size)},            // NOLINT(google-runtime-int)
      {-10, SEEK_CUR, 0, static_cast<long>(size - 10)},       // NOLINT(google-runtime-int)
      {11, SEEK_CUR, -1, static_cast<long>(size - 10)},       // NOLINT(google-runtime-int)
      {0, SEEK_END, 0, static_cast<long>(size)},              // NOLINT(google-runtime-int)
      {-size, SEEK_END, 0, 0},
      {1, SEEK_END, -1, 0},
      {5, 7, 0, 0},  // unknown origin: nothing happens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ADecoderOGG::CallbackSeek(&decoder, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    EXPECT_EQ(ADecoderOGG::CallbackTell(&decoder), c.position);
  }
  ADecoderOGG::CallbackSeek(&decoder, -4, SEEK_END);
  // Only 4 bytes lie ahead of the end, so a request for 8 is cut to 4, and the next one gets 0.
  EXPECT_EQ(ADecoderOGG::CallbackRead(buffer, 1, 8, &decoder), 4u);
  EXPECT_EQ(ADecoderOGG::CallbackRead(buffer, 1, 8, &decoder), 0u);
  // With a file open, closing through the callback rewinds to the start and keeps the bytes, as
  // the read that follows shows.
  EXPECT_EQ(ADecoderOGG::CallbackClose(&decoder), 0);
  EXPECT_EQ(ADecoderOGG::CallbackTell(&decoder), 0);
  // The answer counts bytes, not items as fread does: 2 items of 4 bytes give 8. The earlier reads
  // used items of 1 byte, where the two counts are equal.
  EXPECT_EQ(ADecoderOGG::CallbackRead(buffer, 4, 2, &decoder), 8u);
  // An Ogg page begins with this mark, so the read did start at the first byte of the file.
  EXPECT_EQ(std::string(buffer, 4), "OggS");
}

}  // namespace
}  // namespace audiotest
