/*
 * Turns WAV and Ogg Vorbis files into PCM bytes behind one interface. CreateFromURL picks the
 * class, then the caller opens the decoder, calls Read until it answers 0 and closes it. The WAV
 * side copies bytes straight from the file and bounds them with mDataStart, mDataBytes and
 * mDataRead. The Ogg side loads the file into mMemory, and vorbisfile pulls it through static
 * callbacks that share the cursor of mStream. Both open methods close first and publish the format
 * fields last, so a failed open leaves those fields at zero.
 */
#include "audio/decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/openal_util.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"

namespace {

// The returned temporary lives until the end of the full expression, so its GetText() can go
// straight into a print call but must not be stored.
BLString Narrow(const char16_t* text) { return BLWString(text).ToNarrow(); }

// Reads a file byte by byte through a block buffer.
class ByteReader {
 public:
  explicit ByteReader(BLFile* file) : mFile(file) {}
  // False at the end of the file.
  bool Next(uint8_t& byte) {
    // Both indexes start at 0, so the first call already fills the block. A failed read sets both
    // back to 0, and the next call tries the file again.
    if (mIndex == mCount) {
      mCount = mFile->Read(mBlock, static_cast<int>(sizeof(mBlock)));
      mIndex = 0;
      if (mCount <= 0) {
        mCount = 0;
        return false;
      }
    }
    byte = mBlock[mIndex++];
    // Counts bytes handed out, not bytes loaded: the file's own position can be almost a whole
    // block further on. StreamOpen needs this count to work out where the sound begins.
    ++mConsumed;
    return true;
  }
  // Bytes handed out so far.
  int GetConsumed() const { return mConsumed; }

 private:
  BLFile* mFile;
  uint8_t mBlock[4096];
  int mIndex = 0;
  int mCount = 0;
  int mConsumed = 0;
};

}  // namespace

ADecoder* ADecoder::CreateFromURL(const char16_t* url, bool precache) {
  // Kept as a named local because `extension` may refer into it and is still used in the message
  // below.
  const BLWPath path{BLWString(url)};
  const BLWString& extension = path.GetExtension();
  if (extension == u".wav") return new ADecoderWAV(precache);
  if (extension == u".ogg") return new ADecoderOGG(precache);
  BLConsolePrintf("?ADecoder::CreateFromURL(): not suitable decoder found for extension '%s'",
                  extension.ToNarrow().GetText());
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// RIFF WAVE

ADecoderWAV::~ADecoderWAV() { Close(); }

bool ADecoderWAV::StreamOpen(const char16_t* url) {
  Close();
  mFile = BLFileSystem::Open(url, BLFM_READ, true, 0);
  if (mFile == nullptr) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): failed to open '%s'", Narrow(url).GetText());
    return false;
  }
  // 12 bytes of RIFF head, 8 of chunk head and 16 of basic format fields make 36. The "fmt " chunk
  // must therefore be the first one in the file.
  uint8_t header[36];
  if (mFile->Read(header, 36) < 36) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): '%s' has invalid header size", Narrow(url).GetText());
    Close();
    return false;
  }
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0 ||
      std::memcmp(header + 12, "fmt ", 4) != 0) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): invalid magic in '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  const int formatTag = BLGetLE16(header + 20);
  const int channels = BLGetLE16(header + 22);
  const uint32_t rate = BLGetLE32(header + 24);
  const int bits = BLGetLE16(header + 34);
  // Format tag 1 is uncompressed PCM. The rate is compared while still unsigned: 0xFFFFFFFF is
  // refused here, whereas a cast to int first would make it -1 and pass the upper limit.
  if (formatTag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0 ||
      rate > static_cast<uint32_t>(kMaxSampleRate)) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): unsupported format in '%s'", Narrow(url).GetText());
    Close();
    return false;
  }

  // The "data" chunk is searched with a sliding window of four bytes, which also steps over any
  // chunk ("LIST", "fact", a longer "fmt ") between the header and the sound.
  ByteReader reader(mFile);
  uint8_t window[4];
  int filled = 0;
  bool found = false;
  uint8_t byte = 0;
  while (reader.Next(byte)) {
    if (filled < 4) {
      window[filled++] = byte;
    } else {
      // Shifts the window left by one byte. For the input "xdata" it holds "xdat" after four
      // bytes, then drops the "x" and takes the last "a" to match "data".
      std::memmove(window, window + 1, 3);
      window[3] = byte;
    }
    if (filled == 4 && std::memcmp(window, "data", 4) == 0) {
      found = true;
      break;
    }
  }
  int32_t count = 0;
  // The size field has to come from the same reader, since the file position is already past it by
  // whatever the block has buffered.
  if (found) {
    uint8_t size[4];
    int got = 0;
    while (got < 4 && reader.Next(size[got])) ++got;
    // An incomplete size field leaves the count at 0, and a value of 2^31 or more turns negative.
    // Both end in the refusal below.
    if (got == 4) count = static_cast<int32_t>(BLGetLE32(size));
  }
  if (count <= 0) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): couldn't find 'data' chunk in '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  // The declared size is only a claim: a file cut short (or lying) holds no more sound than the
  // bytes that follow the count, and a sample is never made larger than what is there.
  const int dataStart = 36 + reader.GetConsumed();
  // With the common 44-byte header the reader has consumed 8 bytes ("data" and the size), so
  // dataStart is 36 + 8 = 44. If the file has 1044 bytes, 1000 are present, and a declared size of
  // 5000 is cut to 1000.
  const int present = std::max(mFile->GetSize() - dataStart, 0);
  count = std::min(count, static_cast<int32_t>(present));
  // Catches a file that ends right after the size field, where the declared size was positive but
  // no sound follows.
  if (count <= 0) {
    ADebugLevelPrintf("?ADecoderWAV::StreamOpen(): couldn't find 'data' chunk in '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  mChannels = channels;
  mSampleRate = static_cast<int>(rate);
  mBitsPerSample = bits;
  mDataStart = dataStart;
  mDataBytes = count;
  mDataRead = 0;
  // The reader has buffered past the start of the sound, so the file must be moved back before the
  // first Read.
  mFile->Seek(mDataStart, 0);
  return true;
}

// Runs at the start of each open, after a failed one and in the destructor. With no file open it
// only resets the fields.
void ADecoderWAV::Close() {
  if (mFile != nullptr) BLFileSystem::Close(mFile);
  mChannels = 0;
  mSampleRate = 0;
  mBitsPerSample = 0;
  mDataStart = -1;
  mDataBytes = 0;
  mDataRead = 0;
}

int ADecoderWAV::Reset() {
  if (mFile == nullptr) return -1;
  // The seek and the counter belong together: Read takes its limit from mDataRead, not from the
  // file position.
  mFile->Seek(mDataStart, 0);
  mDataRead = 0;
  return 0;
}

// With 1000 data bytes, 900 of them delivered, a request for 512 is cut to 100 and the next call
// answers 0. A file read that fails also answers 0, so a negative result means only that nothing
// is open.
int ADecoderWAV::Read(int size, void* buffer) {
  if (mFile == nullptr) return -1;
  // Reading stops at the end of the data chunk: whatever follows it is not sound.
  const int wanted = std::min(size, mDataBytes - mDataRead);
  if (wanted <= 0) return 0;
  const int got = mFile->Read(buffer, wanted);
  if (got <= 0) return 0;
  mDataRead += got;
  return got;
}

int ADecoderWAV::GetSize() { return mFile != nullptr ? mDataBytes : -1; }

// PCM needs no decoding step, so the whole data chunk counts as one block.
int ADecoderWAV::GetReadBlockSize() { return mFile != nullptr ? mDataBytes : -1; }

// Leaves `seconds` untouched, so callers must look at the result before using it.
bool ADecoderWAV::GetTime(float& /*seconds*/) { return false; }

bool ADecoderWAV::SeekTime(float /*seconds*/) { return false; }

float ADecoderWAV::GetTotalTime() { return 0.0f; }

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis

ADecoderOGG::ADecoderOGG(bool /*precache*/) : ADecoder(true) {}

ADecoderOGG::~ADecoderOGG() { Close(); }

// Works like fread on the memory copy. vorbisfile asks with an item size of 1, so the byte count
// returned is also the item count.
size_t ADecoderOGG::CallbackRead(void* buffer, size_t size, size_t count, void* source) {
  auto* self = static_cast<ADecoderOGG*>(source);
  if (self->mMemory == nullptr || size == 0) return 0;
  const size_t remaining = static_cast<size_t>(self->mStream.GetRemaining());
  // Dividing instead of multiplying first keeps size * count from overflowing. With size 1, count
  // 8500 and 3000 bytes left, it copies 3000.
  const size_t bytes = count > remaining / size ? remaining : size * count;
  if (bytes == 0) return 0;
  std::memcpy(buffer, self->mStream.GetCursor(), bytes);
  self->mStream.SetOffset(self->mStream.GetOffset() + static_cast<int>(bytes));
  return bytes;
}

// Computes the target in 64 bits and checks it before narrowing to int; a refused seek leaves the
// cursor where it was.
int ADecoderOGG::CallbackSeek(void* source, int64_t offset, int origin) {
  auto* self = static_cast<ADecoderOGG*>(source);
  if (self->mMemory == nullptr) return -1;
  const int64_t size = self->mStream.GetSize();
  int64_t target = 0;
  switch (origin) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = self->mStream.GetOffset() + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return 0;
  }
  // The end itself is a valid target, because vorbisfile seeks there to measure the stream. For
  // 5000 bytes, 5000 is accepted and 5001 refused.
  if (target < 0 || target > size) return -1;
  self->mStream.SetOffset(static_cast<int>(target));
  return 0;
}

// Frees nothing: the memory belongs to the decoder and is deleted in Close, after ov_clear has
// made this call.
int ADecoderOGG::CallbackClose(void* source) {
  auto* self = static_cast<ADecoderOGG*>(source);
  if (self->mMemory == nullptr) return -1;
  self->mStream.Rewind();
  return 0;
}

long ADecoderOGG::CallbackTell(void* source) {  // NOLINT(google-runtime-int): vorbisfile's type
  auto* self = static_cast<ADecoderOGG*>(source);
  if (self->mMemory == nullptr) return -1;
  return self->mStream.GetOffset();
}

bool ADecoderOGG::OpenStream(const char16_t* url) {
  Close();
  mFile = BLFileSystem::Open(url, BLFM_READ, true, 0);
  if (mFile == nullptr) {
    BLConsolePrintf("?ADecoderOGG::OpenStream(): failed to open '%s'", Narrow(url).GetText());
    return false;
  }
  const int size = mFile->GetSize();
  // Checked before allocating, so a huge file costs no memory.
  if (size > kADecodedSizeCap) {
    BLConsolePrintf("?ADecoderOGG::OpenStream(): '%s' is too large (%d bytes)", Narrow(url).GetText(), size);
    Close();
    return false;
  }
  // An empty file still gets one byte, so mMemory is set and the callbacks report an empty stream.
  // Opening then fails in vorbisfile.
  const int allocation = std::max(size, 1);
  mMemory = new (std::nothrow) uint8_t[static_cast<size_t>(allocation)];
  if (mMemory == nullptr) {
    BLConsolePrintf("?ADecoderOGG::OpenStream(): failed to precache '%s', out of memory", Narrow(url).GetText());
    Close();
    return false;
  }
  mFile->Seek(0, 0);
  const int got = size > 0 ? mFile->Read(mMemory, size) : 0;
  BLFileSystem::Close(mFile);
  // Attaches only the bytes really read, which keeps the unfilled tail of a short read out of the
  // decoder's sight.
  mStream.Attach(mMemory, std::max(got, 0), true);

  mVorbis = new OggVorbis_File;
  std::memset(mVorbis, 0, sizeof(OggVorbis_File));
  const ov_callbacks callbacks = {&ADecoderOGG::CallbackRead, &ADecoderOGG::CallbackSeek,
                                  &ADecoderOGG::CallbackClose, &ADecoderOGG::CallbackTell};
  // Parses the headers at once through the callbacks, so mStream must be attached by now.
  // vorbisfile keeps `this` as its data source until ov_clear.
  if (ov_open_callbacks(this, mVorbis, nullptr, 0, callbacks) != 0) {
    // vorbisfile has cleared the state itself.
    delete mVorbis;
    // Must be null before Close runs, or ov_clear would be called on the deleted structure.
    mVorbis = nullptr;
    BLConsolePrintf("?ADecoderOGG::OpenStream(): failed to initialize ogg stream of '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  const vorbis_info* info = ov_info(mVorbis, -1);
  if (info == nullptr) {
    BLConsolePrintf("?ADecoderOGG::OpenStream(): failed to retrieve information from '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  // At least one channel is also what Read relies on: it takes a remainder by the frame size,
  // which must not be 0.
  if (info->channels < 1 || info->channels > 8 || info->rate < 1 || info->rate > ADecoderWAV::kMaxSampleRate) {
    BLConsolePrintf("?ADecoderOGG::OpenStream(): unsupported format in '%s'", Narrow(url).GetText());
    Close();
    return false;
  }
  mChannels = info->channels;
  mSampleRate = static_cast<int>(info->rate);
  mBitsPerSample = 16;
  return true;
}

void ADecoderOGG::Close() {
  if (mVorbis != nullptr) {
    // Comes before the memory is released, because ov_clear calls CallbackClose, which still uses
    // mMemory and mStream.
    ov_clear(mVorbis);
    delete mVorbis;
    mVorbis = nullptr;
  }
  if (mFile != nullptr) BLFileSystem::Close(mFile);
  mStream.Detach();
  delete[] mMemory;
  mMemory = nullptr;
  mChannels = 0;
  mSampleRate = 0;
  mBitsPerSample = 0;
}

// Seeks to byte 0 of the compressed data. A failed seek is printed but still answers 0; -1 means
// only that no stream is open.
int ADecoderOGG::StreamReset() {
  if (mVorbis == nullptr) return -1;
  const int result = ov_raw_seek(mVorbis, 0);
  switch (result) {
    case 0:
      break;
    case OV_ENOSEEK:
      BLConsolePrintf("!ADecoderOGG::StreamReset(): Bitstream is not seekable.");
      break;
    case OV_EBADLINK:
      BLConsolePrintf("!ADecoderOGG::StreamReset(): Invalid stream section supplied to libvorbisfile, or the "
                      "requested link is corrupt.");
      break;
    case OV_EINVAL:
      BLConsolePrintf("!ADecoderOGG::StreamReset(): Invalid argument value; possibly called with an "
                      "OggVorbis_File structure that isn't open.");
      break;
    case OV_EFAULT:
      BLConsolePrintf("!ADecoderOGG::StreamReset(): Internal logic fault; indicates a bug or heap/stack "
                      "corruption.");
      break;
    case OV_EREAD:
      BLConsolePrintf("!ADecoderOGG::StreamReset(): A read from media returned an error.");
      break;
    default:
      BLConsolePrintf("!ADecoderOGG:StreamReset(): unknown error");
      break;
  }
  return 0;
}

int ADecoderOGG::Read(int size, void* buffer) {
  if (mVorbis == nullptr) return -1;
  // vorbisfile answers an error for a request smaller than one sample frame, so requests are
  // whole frames.
  const int frame = mChannels * 2;
  auto* out = static_cast<char*>(buffer);
  int total = 0;
  long last = 0;  // NOLINT(google-runtime-int): vorbisfile's type
  while (total < size) {
    int wanted = std::min(kReadBlock, size - total);
    // With 6 channels a frame has 12 bytes, so 4096 becomes 4092. A stereo request for 10 bytes
    // yields 8, and the 2 left over end the loop.
    wanted -= wanted % frame;
    if (wanted <= 0) break;
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples. One call often delivers less than wanted,
    // hence the loop.
    last = ov_read(mVorbis, out + total, wanted, 0, 2, 1, &section);
    if (last == OV_HOLE || last == OV_EBADLINK) {
      BLConsolePrintf("!ADecoderOGG:Read(): error reading corrupt bitstream");
      // Reports the error even if earlier rounds have already put sound into the buffer.
      return -1;
    }
    if (last <= 0) break;
    total += static_cast<int>(last);
  }
  // Other vorbisfile errors are passed on as their negative code. After a normal end or a full
  // buffer, `last` is not negative and the total counts.
  return last < 0 ? static_cast<int>(last) : total;
}

// The 0 makes AManager::DecodeToBuffer refuse Ogg files as whole samples.
int ADecoderOGG::GetSize() { return mVorbis != nullptr ? 0 : -1; }

bool ADecoderOGG::GetTime(float& seconds) {
  if (mVorbis == nullptr) return false;
  seconds = static_cast<float>(ov_time_tell(mVorbis));
  return true;
}

bool ADecoderOGG::SeekTime(float seconds) {
  if (mVorbis == nullptr) return false;
  return ov_time_seek(mVorbis, seconds) == 0;
}

float ADecoderOGG::GetTotalTime() {
  if (mVorbis == nullptr) return 0.0f;
  // The -1 asks for the length of all links together. Errors come back negative and are turned
  // into 0 below.
  const double total = ov_time_total(mVorbis, -1);
  return total > 0.0 ? static_cast<float>(total) : 0.0f;
}
