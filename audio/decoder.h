// Sound file decoders: each turns one file of the virtual file system into interleaved PCM.
// Whole samples ask a decoder for the total PCM size and read everything at once; streams read
// the PCM in chunks while they play and rewind the decoder at the end of a looping sound.
//
//  ADecoderWAV  RIFF WAVE files holding PCM (1 or 2 channels, 8 or 16 bits), read from the file
//  ADecoderOGG  Ogg Vorbis, decoded with vorbisfile from a copy of the whole file in memory;
//               stream-only (GetSize answers 0)
//
// The decoder is chosen by the file name's extension alone (ADecoder::CreateFromURL).
#pragma once

#include <cstdint>

#include "baselib/binarystream.h"
#include "baselib/blstring.h"

class BLFile;
struct OggVorbis_File;

class ADecoder {
 public:
  explicit ADecoder(bool precache) : mPrecache(precache) {}
  ADecoder(const ADecoder&) = delete;
  ADecoder& operator=(const ADecoder&) = delete;
  virtual ~ADecoder() = default;

  // A new, closed decoder for the URL's extension (".wav", ".ogg", case ignored), or null with
  // "?ADecoder::CreateFromURL(): not suitable decoder found for extension '...'". The caller
  // opens it with the same URL and deletes it.
  static ADecoder* CreateFromURL(const char16_t* url, bool precache);

  // True when the file is open and the format fields are set; closes first.
  virtual bool Open(const char16_t* url) = 0;
  // Releases the file and all decoding state.
  virtual void Close() = 0;
  // Rewinds to the first PCM byte: 0, or -1 when nothing is open.
  virtual int Reset() = 0;
  // Copies up to `size` bytes of PCM into `buffer`: the bytes copied (0 at the end), negative
  // on error.
  virtual int Read(int size, void* buffer) = 0;
  // Total PCM bytes; 0 when the file can only be streamed; -1 when nothing is open.
  virtual int GetSize() = 0;
  // The most bytes one internal read step delivers.
  virtual int GetReadBlockSize() = 0;
  // Play position in seconds; false when the decoder cannot tell.
  virtual bool GetTime(float& seconds) = 0;
  // True when the position was set.
  virtual bool SeekTime(float seconds) = 0;
  // Length in seconds; 0 when the decoder knows no length.
  virtual float GetTotalTime() = 0;

  int GetChannels() const { return mChannels; }
  int GetSampleRate() const { return mSampleRate; }
  int GetBitsPerSample() const { return mBitsPerSample; }
  bool GetPrecache() const { return mPrecache; }

 protected:
  int mChannels = 0;
  int mSampleRate = 0;
  int mBitsPerSample = 0;
  bool mPrecache;
};

// RIFF WAVE. Only uncompressed PCM with 1 or 2 channels, 8 or 16 bits and a rate of 1 to
// 192000 Hz is accepted; reading stops at the end of the "data" chunk.
class ADecoderWAV : public ADecoder {
 public:
  // Highest sample rate a file may give.
  static constexpr int kMaxSampleRate = 192000;

  explicit ADecoderWAV(bool precache) : ADecoder(precache) {}
  ~ADecoderWAV() override;

  bool Open(const char16_t* url) override { return StreamOpen(url); }
  bool StreamOpen(const char16_t* url);
  void Close() override;
  int Reset() override;
  int Read(int size, void* buffer) override;
  int GetSize() override;
  int GetReadBlockSize() override;
  bool GetTime(float& seconds) override;
  bool SeekTime(float seconds) override;
  float GetTotalTime() override;

 private:
  BLFile* mFile = nullptr;
  int mDataStart = -1;  // file position of the first PCM byte
  int mDataBytes = 0;   // PCM bytes of the data chunk
  int mDataRead = 0;    // PCM bytes delivered since the first PCM byte
};

// Ogg Vorbis through vorbisfile. The whole file is copied into memory when it is opened (at
// most kADecodedSizeCap bytes); vorbisfile reads the copy through the decoder's own callbacks.
class ADecoderOGG : public ADecoder {
 public:
  // Largest request handed to vorbisfile at once.
  static constexpr int kReadBlock = 4096;

  // The decoder always works on a memory copy, whatever `precache` says.
  explicit ADecoderOGG(bool precache);
  ~ADecoderOGG() override;

  bool Open(const char16_t* url) override { return OpenStream(url); }
  bool OpenStream(const char16_t* url);
  void Close() override;
  int Reset() override { return StreamReset(); }
  int StreamReset();
  int Read(int size, void* buffer) override;
  int GetSize() override;
  int GetReadBlockSize() override { return kReadBlock; }
  bool GetTime(float& seconds) override;
  bool SeekTime(float seconds) override;
  float GetTotalTime() override;

  // The vorbisfile callbacks (data source: the decoder).
  static size_t CallbackRead(void* buffer, size_t size, size_t count, void* source);
  static int CallbackSeek(void* source, int64_t offset, int origin);
  static int CallbackClose(void* source);
  static long CallbackTell(void* source);

 private:
  BLFile* mFile = nullptr;           // open only while the file is copied into memory
  OggVorbis_File* mVorbis = nullptr;  // owned; set while a stream is open
  uint8_t* mMemory = nullptr;        // the memory copy of the file (owned)
  BLMemoryReader mStream;            // reads the copy with its own cursor
};
