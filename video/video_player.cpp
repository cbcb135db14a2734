/*
 * Plays an Ogg file with Theora pictures and Vorbis sound, pulled along by Update. File bytes
 * become pages, pages are queued to the two streams, and packets are decoded a little ahead of the
 * play time into a queue of frames and into the sound output. PickFrame then chooses the frame due
 * and Upload copies it to the plane textures. The sound's position drives the play time while it
 * moves, and a null mFile tells every stage that no more data will be read. Start must succeed
 * before Update does anything, and Close also runs by itself once both streams have ended.
 */
#include "video/video_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/registry.h"
#include "baselib/console.h"
#include "baselib/fsnative.h"
#include "engine/render/texture.h"
#include "video/video_sound.h"

namespace {

constexpr int kReadBytes = 16384;
// How far ahead of the play time the picture and the sound are decoded.
constexpr float kVideoAhead = 0.1f;
constexpr float kAudioAhead = 0.25f;
// Late frames dropped in a row at most, and the slack from which a frame counts as late.
constexpr int kMaxDropRun = 3;
constexpr float kDropSlack = 0.06f;
// Frames of silence written at the end of the sound, so that its decoding ends.
constexpr int kEndSilenceFrames = 4096;
// While it plays the sound output is the clock; an output whose position has not moved for this
// much frame time stands still (no device renders it), and the frame times take over until it
// moves again.
constexpr double kMaxSoundStill = 0.5;

// The coded frame holds the picture rounded up to whole 16-pixel macroblocks; a frame larger than
// that on either side (a damaged or hostile header) is refused before the decoder allocates for
// it, which would take gigabytes for 65535 macroblocks a side.
bool VideoFrameFitsPicture(unsigned frameSide, unsigned picOffset, unsigned picSide) {
  // The sum is made in 64 bits so that it cannot wrap. A picture 1080 high at offset 0 allows a
  // frame of (1080 + 15) / 16 * 16 = 1088, and 1089 is refused.
  const unsigned long long used = static_cast<unsigned long long>(picOffset) + picSide;
  return frameSide <= ((used + 15) / 16) * 16;
}

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { Close(); }

bool VideoPlayer::Start(const char16_t* path, bool noSound) {
  const std::string native = FSNativeFromWide(path);
  return Start(native.c_str(), noSound);
}

bool VideoPlayer::Start(const char* path, bool noSound) {
  if (mOpen) Close();
  // The statistics are cleared here and not in Close, so they can still be read after a video has
  // ended and closed itself.
  mStatCount = 0;
  mStatShortest = mStatLongest = mStatTotal = 0.0f;
  mLongestDropRun = mDroppedTotal = mUploads = mDecodedFrames = 0;
  // Open returns at the first failure and leaves what it has set up so far; Close releases it by
  // the init flags and does not touch the error text.
  if (!Open(path)) {
    Close();
    return false;
  }
  mOpen = true;
  mPaused = false;
  mVideoState = mHasVideo != 0 ? kNotStarted : kEnded;
  // A muted stream counts as ended from the start: QueuePage then gives it no pages, CheckBuffers
  // does not wait for it, and the frame times drive the play time. The output that Open created is
  // given back below.
  mAudioState = noSound || mHasAudio == 0 ? kEnded : kNotStarted;
  if (mAudioState == kEnded && mSound) {
    mSound->Stop();
    mSound.reset();
  }
  return true;
}

// Returns the bytes added to the sync buffer, or 0 at the end of the file or on a read error. In
// both cases the file is closed, and later calls return 0 at once.
int VideoPlayer::ReadData() {
  if (mFile == nullptr) return 0;
  char* buffer = ogg_sync_buffer(&mSync, kReadBytes);
  const size_t read = buffer != nullptr ? std::fread(buffer, 1, kReadBytes, mFile) : 0;
  if (read == 0) {
    std::fclose(mFile);
    mFile = nullptr;
    return 0;
  }
  ogg_sync_wrote(&mSync, static_cast<long>(read));
  return static_cast<int>(read);
}

// The page is offered to both streams; libogg refuses it in the stream whose serial number does
// not match.
void VideoPlayer::QueuePage(ogg_page* page) {
  // A stream that is not played takes no pages, so its data does not pile up.
  if (mHasVideo != 0 && mVideoState != kEnded) ogg_stream_pagein(&mTheoraStream, page);
  if (mHasAudio != 0 && mAudioState != kEnded) ogg_stream_pagein(&mVorbisStream, page);
}

// Reads the headers and sets up the decoders. mHasVideo and mHasAudio count header packets
// meanwhile: 0 means no such stream, 1 that its first header was accepted, and 3 that it is
// complete, since both formats have three.
bool VideoPlayer::Open(const char* path) {
  mFile = path != nullptr && *path != '\0' ? std::fopen(path, "rb") : nullptr;
  if (mFile == nullptr) {
    mErrorText = BLWString(kErrorOpen);
    return false;
  }
  ogg_sync_init(&mSync);
  mSyncInit = true;
  vorbis_info_init(&mVorbisInfo);
  vorbis_comment_init(&mVorbisComment);
  mVorbisInfoInit = true;
  th_info_init(&mTheoraInfo);
  th_comment_init(&mTheoraComment);
  mTheoraInfoInit = true;
  mTheoraSetup = nullptr;
  mHasVideo = mHasAudio = 0;
  // Pages go to the streams found while the headers are read.
  mVideoState = mAudioState = kNotStarted;

  // Beginning-of-stream pages: one per logical stream, the first Theora and the first Vorbis
  // stream are kept.
  ogg_page page;
  ogg_packet packet;
  bool headersDone = false;
  while (!headersDone) {
    if (ReadData() == 0) break;
    while (ogg_sync_pageout(&mSync, &page) > 0) {
      if (!ogg_page_bos(&page)) {
        QueuePage(&page);
        // The first page that does not begin a stream ends the search. It has been queued already,
        // and the pages behind it stay in the sync buffer for the next loop.
        headersDone = true;
        break;
      }
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&page));
      ogg_stream_pagein(&test, &page);
      const bool gotPacket = ogg_stream_packetout(&test, &packet) == 1;
      if (gotPacket && mHasVideo == 0 &&
          th_decode_headerin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet) >= 0) {
        // The copy takes over the buffers that `test` points to, so `test` is not cleared on this
        // path. Only a stream that nobody wants is cleared, in the last branch.
        std::memcpy(&mTheoraStream, &test, sizeof(test));
        mHasVideo = 1;
      } else if (gotPacket && mHasAudio == 0 &&
                 vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) >= 0) {
        std::memcpy(&mVorbisStream, &test, sizeof(test));
        mHasAudio = 1;
      } else {
        ogg_stream_clear(&test);
      }
    }
  }

  // The remaining header packets of the streams found.
  while ((mHasVideo != 0 && mHasVideo < 3) || (mHasAudio != 0 && mHasAudio < 3)) {
    int result = 0;
    while (mHasVideo != 0 && mHasVideo < 3 && (result = ogg_stream_packetout(&mTheoraStream, &packet)) != 0) {
      // A result of 0 from Theora means that picture data has begun. With headers still to come
      // that is as much an error as a gap or a damaged packet.
      if (result < 0 || th_decode_headerin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet) <= 0) {
        mErrorText = BLWString(kErrorTheoraHeaders);
        return false;
      }
      ++mHasVideo;
    }
    while (mHasAudio != 0 && mHasAudio < 3 && (result = ogg_stream_packetout(&mVorbisStream, &packet)) != 0) {
      if (result < 0 || vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) != 0) {
        mErrorText = BLWString(kErrorVorbisHeaders);
        return false;
      }
      ++mHasAudio;
    }
    // This test stands before the next read, so nothing more is pulled from the file once the
    // headers are complete.
    if ((mHasVideo == 0 || mHasVideo >= 3) && (mHasAudio == 0 || mHasAudio >= 3)) break;
    if (ogg_sync_pageout(&mSync, &page) > 0) {
      QueuePage(&page);
    } else if (ReadData() == 0) {
      mErrorText = BLWString(kErrorEarlyEnd);
      return false;
    }
  }
  if (mHasVideo == 0 && mHasAudio == 0) {
    // Not an Ogg file, or one without a stream this player knows.
    mErrorText = BLWString(kErrorEarlyEnd);
    return false;
  }

  if (mHasVideo != 0) {
    const th_info& info = mTheoraInfo;
    // The picture must lie in the frame, be of a size worth showing and have a frame rate.
    if (info.pic_width == 0 || info.pic_height == 0 || info.pic_width > static_cast<unsigned>(kMaxPictureSide) ||
        info.pic_height > static_cast<unsigned>(kMaxPictureSide) || info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height || info.fps_numerator == 0 || info.fps_denominator == 0 ||
        !VideoFrameFitsPicture(info.frame_width, info.pic_x, info.pic_width) ||
        !VideoFrameFitsPicture(info.frame_height, info.pic_y, info.pic_height)) {
      mErrorText = BLWString(kErrorTheoraHeaders);
      return false;
    }
    mTheoraDecoder = th_decode_alloc(&mTheoraInfo, mTheoraSetup);
    if (mTheoraDecoder == nullptr) {
      mErrorText = BLWString(kErrorTheoraHeaders);
      return false;
    }
    th_decode_ctl(mTheoraDecoder, TH_DECCTL_GET_PPLEVEL_MAX, &mPostLevelMax, sizeof(mPostLevelMax));
    // Post-processing starts at the decoder's highest level; DecodeVideo lowers it when decoding
    // falls behind.
    mPostLevel = mPostLevelMax;
    th_decode_ctl(mTheoraDecoder, TH_DECCTL_SET_PPLEVEL, &mPostLevel, sizeof(mPostLevel));
    mPixelFormat = info.pixel_fmt;
    mWidth = static_cast<int>(info.pic_width);
    mHeight = static_cast<int>(info.pic_height);
    mPicX = static_cast<int>(info.pic_x);
    mPicY = static_cast<int>(info.pic_y);
    // Chroma sides are rounded up: a 4:2:0 picture of 5 × 5 has 3 × 3 chroma samples. 4:2:2 halves
    // the width alone, 4:4:4 neither side.
    mChromaWidth = mPixelFormat == TH_PF_444 ? mWidth : (mWidth + 1) / 2;
    mChromaHeight = mPixelFormat == TH_PF_420 ? (mHeight + 1) / 2 : mHeight;
    mFrameDuration = static_cast<float>(static_cast<double>(info.fps_denominator) / info.fps_numerator);
    mAspect = static_cast<float>(mWidth) / static_cast<float>(mHeight);
    // The stream may give its pixels a shape of their own: 720 × 576 with pixels of 16:15 is shown
    // at 1.25 * 1.0667, about 1.33. A zero in either number means that none is given, so pixels
    // count as square.
    if (info.aspect_numerator != 0 && info.aspect_denominator != 0)
      mAspect *= static_cast<float>(info.aspect_numerator) / static_cast<float>(info.aspect_denominator);
  } else {
    th_info_clear(&mTheoraInfo);
    th_comment_clear(&mTheoraComment);
    mTheoraInfoInit = false;
    mAspect = 1.0f;
  }
  // The setup data is needed only to create the decoder. The pointer is set to null so that Close
  // does not free it again.
  th_setup_free(mTheoraSetup);
  mTheoraSetup = nullptr;

  if (mHasAudio != 0) {
    if (vorbis_synthesis_init(&mVorbisDsp, &mVorbisInfo) != 0) {
      mErrorText = BLWString(kErrorVorbisHeaders);
      return false;
    }
    vorbis_block_init(&mVorbisDsp, &mVorbisBlock);
    mVorbisSynthesis = true;
    CreateSoundOutput(static_cast<int>(mVorbisInfo.rate));
  } else {
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    mVorbisInfoInit = false;
  }
  return true;
}

void VideoPlayer::CreateSoundOutput(int rate) {
  mSampleRate = rate;
  mWritten = mWrittenTiming = 0;
  mSoundOffset = 0.0;
  mSound = CreateVideoSoundOutput(rate);
  // A missing output is no failure: the sound is still decoded and counted, and the play time
  // follows the frame times.
  if (!mSound) BLConsolePrintf("VideoPlayer: Could not create sound output buffer.");
}

void VideoPlayer::StartSound() {
  if (mSound) mSound->Play();
  mSoundPlaying = true;
  mLastSoundPosition = SoundPosition();
  mSoundStill = 0.0;
}

void VideoPlayer::StopSound() {
  if (mSound) mSound->Stop();
  mSound.reset();
  mSoundPlaying = false;
}

double VideoPlayer::SoundPosition() {
  if (!mSound || mSampleRate <= 0) return 0.0;
  return static_cast<double>(mSound->GetPlayedFrames()) / mSampleRate;
}

// Can be called in any state, also twice or after a failed Open: each release is guarded by a
// flag, a count or a pointer that is reset afterwards.
void VideoPlayer::Close() {
  StopSound();
  mWritten = mWrittenTiming = 0;
  mSampleRate = 0;
  mSoundOffset = 0.0;
  mLastSoundPosition = mSoundStill = 0.0;
  // These queues and mCurrent hold bare pointers to frames that mFrames owns, so they have to be
  // emptied together with it.
  mReady.clear();
  mFree.clear();
  mHeld.clear();
  mFrames.clear();
  mCurrent = nullptr;
  mLastKept = nullptr;
  mLastEnd = 0.0f;
  mLoopEnabled = false;
  mLoopStart = mLoopEnd = -1.0f;
  if (mTheoraDecoder != nullptr) {
    th_decode_free(mTheoraDecoder);
    mTheoraDecoder = nullptr;
  }
  if (mTheoraSetup != nullptr) {
    th_setup_free(mTheoraSetup);
    mTheoraSetup = nullptr;
  }
  if (mHasVideo != 0) ogg_stream_clear(&mTheoraStream);
  if (mTheoraInfoInit) {
    th_comment_clear(&mTheoraComment);
    th_info_clear(&mTheoraInfo);
    mTheoraInfoInit = false;
  }
  if (mVorbisSynthesis) {
    // The block goes before the DSP state and that before the info further down, because each one
    // refers to the next.
    vorbis_block_clear(&mVorbisBlock);
    vorbis_dsp_clear(&mVorbisDsp);
    mVorbisSynthesis = false;
  }
  if (mHasAudio != 0) ogg_stream_clear(&mVorbisStream);
  if (mVorbisInfoInit) {
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    mVorbisInfoInit = false;
  }
  if (mSyncInit) {
    ogg_sync_clear(&mSync);
    mSyncInit = false;
  }
  if (mFile != nullptr) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  mOpen = mPaused = false;
  mPlayTime = 0.0f;
  mDropRun = 0;
  mHasVideo = mHasAudio = 0;
  mVideoState = mAudioState = kEnded;
  mGranule = -1;
  mPostLevel = mPostLevelMax = mPostLevelChange = 0;
  mVideoReady = mAudioReady = false;
  mWidth = mHeight = mChromaWidth = mChromaHeight = 0;
  mPicX = mPicY = 0;
  mFrameDuration = 0.0f;
  mAspect = 1.0f;
}

void VideoPlayer::SetPlaneTextures(std::shared_ptr<eng::Texture> y, std::shared_ptr<eng::Texture> u,
                                   std::shared_ptr<eng::Texture> v) {
  mPlaneTextures[0] = std::move(y);
  mPlaneTextures[1] = std::move(u);
  mPlaneTextures[2] = std::move(v);
}

void VideoPlayer::GetPictureRect(float rect[4]) const {
  // The planes hold the visible picture alone.
  rect[0] = rect[1] = 0.0f;
  rect[2] = rect[3] = 1.0f;
}

void VideoPlayer::GetDecodeStats(float* shortest, float* longest, float* average, int* count) const {
  if (shortest) *shortest = mStatShortest;
  if (longest) *longest = mStatLongest;
  if (average) *average = mStatCount > 0 ? mStatTotal / static_cast<float>(mStatCount) : 0.0f;
  if (count) *count = mStatCount;
}

void VideoPlayer::Pause() {
  if (!mOpen || mPaused) return;
  mPaused = true;
  if (mSound && mSoundPlaying) mSound->Pause();
}

void VideoPlayer::Resume() {
  if (!mOpen || !mPaused) return;
  mPaused = false;
  if (mSound && mSoundPlaying) mSound->Play();
}

// The range includes its start but not its end: start 2 and length 3 take the frames that begin
// from 2 up to, but not at, 5 seconds. Close forgets it.
void VideoPlayer::SetLoopRange(float start, float length) {
  mLoopEnabled = true;
  mLoopStart = start;
  mLoopEnd = start + length;
}

void VideoPlayer::CheckBuffers() {
  // A stream that is absent or ended counts as ready, so it cannot hold up the other. At play time
  // 1.0 the picture has to be decoded up to 1.1, and the sound, with no offset, up to 1.25
  // seconds.
  mVideoReady = mHasVideo == 0 || mVideoState == kEnded || mLastEnd - mPlayTime >= kVideoAhead;
  mAudioReady = mHasAudio == 0 || mAudioState == kEnded || mSampleRate <= 0 ||
                static_cast<double>(mWrittenTiming) / mSampleRate - (mPlayTime + mSoundOffset) >= kAudioAhead;
}

bool VideoPlayer::TakePages() {
  ogg_page page;
  bool took = false;
  while (ogg_sync_pageout(&mSync, &page) > 0) {
    QueuePage(&page);
    took = true;
  }
  // Pages already in memory are handed out before the file is read again. True after a read does
  // not promise a complete page, so callers loop; false means that neither a page nor file data is
  // left.
  return took || ReadData() > 0;
}

VideoPlayer::Frame* VideoPlayer::TakeFreeFrame() {
  if (!mFree.empty()) {
    Frame* frame = mFree.front();
    mFree.pop_front();
    return frame;
  }
  // Each frame has its own allocation, so the pointers in the queues stay valid when mFrames
  // grows.
  mFrames.push_back(std::make_unique<Frame>());
  return mFrames.back().get();
}

// Decodes until the picture is kVideoAhead past the play time or the packets run out. `neverDrop`
// keeps the picture of frames that are already late.
void VideoPlayer::DecodeVideo(bool neverDrop) {
  if (mVideoState == kEnded || mTheoraDecoder == nullptr) return;
  float lead = mLastEnd - mPlayTime;
  const float slack = kVideoAhead - lead;
  const float d = mFrameDuration;
  // The picture quality follows the reserve. At 25 frames a second (d = 0.04) a shortfall above
  // 0.03 seconds lowers the level by one and one below 0.01 raises it; between the two it stays,
  // so that it does not swing with each frame.
  if (slack > 0.75f * d) {
    mPostLevelChange = -1;
  } else if (slack < 0.25f * d) {
    mPostLevelChange = 1;
  }
  if (lead >= kVideoAhead) return;

  ogg_packet packet;
  while (lead < kVideoAhead) {
    const int result = ogg_stream_packetout(&mTheoraStream, &packet);
    if (result == 0) break;
    if (result < 0) continue;  // a gap in the data: the next packet follows
    if (mPostLevelChange != 0) {
      const int level = std::clamp(mPostLevel + mPostLevelChange, 0, mPostLevelMax);
      if (level != mPostLevel) {
        mPostLevel = level;
        th_decode_ctl(mTheoraDecoder, TH_DECCTL_SET_PPLEVEL, &mPostLevel, sizeof(mPostLevel));
      }
      mPostLevelChange = 0;
    }
    // The decoder is told the position before it gets the packet, so that frame times stay right
    // after a gap. Packets without a position carry -1.
    if (packet.granulepos >= 0)
      th_decode_ctl(mTheoraDecoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof(packet.granulepos));
    const auto before = std::chrono::steady_clock::now();
    const int decoded = th_decode_packetin(mTheoraDecoder, &packet, &mGranule);
    if (decoded != 0) continue;  // a repeated frame, or a packet the decoder refused
    const float ms =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - before).count();
    if (mStatCount == 0) {
      mStatShortest = mStatLongest = ms;
    } else {
      mStatShortest = std::min(mStatShortest, ms);
      mStatLongest = std::max(mStatLongest, ms);
    }
    mStatTotal += ms;
    ++mStatCount;
    ++mDecodedFrames;

    Frame* frame = TakeFreeFrame();
    // The granule time is the frame's end; its index gives the start.
    frame->start = static_cast<float>(static_cast<double>(th_granule_frame(mTheoraDecoder, mGranule)) * d);
    frame->end = frame->start + d;
    const bool inLoop = mLoopEnabled && frame->start >= mLoopStart && frame->start < mLoopEnd;
    // Only a frame that is over before it could be shown is left uncopied: frames decoded ahead
    // in a burst (the first update of a video) are on time however small their lead.
    frame->dropped = !neverDrop && !inLoop && mLastKept != nullptr && mDropRun < kMaxDropRun &&
                     slack > kDropSlack && frame->end < mPlayTime;
    th_ycbcr_buffer planes;
    th_decode_ycbcr_out(mTheoraDecoder, planes);
    if (!frame->dropped) {
      const int hShift = mPixelFormat == TH_PF_444 ? 0 : 1;
      const int vShift = mPixelFormat == TH_PF_420 ? 1 : 0;
      for (int p = 0; p < 3; ++p) {
        const int w = GetPlaneWidth(p);
        const int h = GetPlaneHeight(p);
        // The picture's offset counts luma pixels, so it is halved where the chroma is: mPicX = 8
        // begins at chroma column 4 in 4:2:0.
        const int x0 = p == 0 ? mPicX : mPicX >> hShift;
        const int y0 = p == 0 ? mPicY : mPicY >> vShift;
        std::vector<uint8_t>& out = frame->planes[p];
        out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Limits the copy to what the decoder's plane holds, since the rounded-up chroma size can
        // reach beyond it.
        const int rowBytes = std::max(0, std::min(w, planes[p].width - x0));
        const int rows = std::max(0, std::min(h, planes[p].height - y0));
        for (int y = 0; y < rows; ++y) {
          // The stride can be negative in libtheora, hence the signed offset. The copy is packed,
          // with rows of exactly w bytes, as Upload expects.
          const unsigned char* src = planes[p].data + static_cast<ptrdiff_t>(y0 + y) * planes[p].stride + x0;
          std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(w), src, static_cast<size_t>(rowBytes));
        }
      }
    }
    mReady.push_back(frame);
    mLastEnd = frame->end;
    if (frame->dropped) {
      ++mDropRun;
      ++mDroppedTotal;
      mLongestDropRun = std::max(mLongestDropRun, mDropRun);
    } else {
      mLastKept = frame;
      mDropRun = 0;
    }
    lead = mLastEnd - mPlayTime;
  }
}

// Converts to 16-bit stereo for the output. A null `pcm` writes silence, and `countsForTiming` is
// false for the padding that must not lengthen the sound.
void VideoPlayer::WriteAudio(float** pcm, int channels, int frames, bool countsForTiming) {
  if (frames <= 0) return;
  if (mSound) {
    // The output never holds more than its ring: frames beyond it are counted, not written.
    const int64_t held = mWritten - mSound->GetPlayedFrames();
    const int room = static_cast<int>(std::clamp<int64_t>(VideoSoundOutput::kCapacityFrames - held, 0, frames));
    if (room > 0) {
      const float scale = a_videovolume.GetFloat() * 32767.0f;
      mConvert.resize(static_cast<size_t>(room) * 2);
      for (int i = 0; i < room; ++i) {
        for (int c = 0; c < 2; ++c) {
          float value = 0.0f;
          if (pcm != nullptr && channels > 0) {
            // Mono goes to both sides; of more than two channels the first two are heard.
            const int source = c < channels ? c : 0;
            // At volume 1 a sample of 0.5 gives trunc(16383.5 + 0.5) = 16384. Louder samples such
            // as 1.2 are held at 32767 below instead of wrapping round.
            value = std::trunc(pcm[source][i] * scale + 0.5f);
          }
          value = std::clamp(value, -32768.0f, 32767.0f);
          mConvert[static_cast<size_t>(i) * 2 + static_cast<size_t>(c)] = static_cast<int16_t>(value);
        }
      }
      mSound->Write(mConvert.data(), room);
    }
  }
  // Counted even without an output or when frames did not fit; otherwise the loop in DecodeAudio
  // would never reach its target.
  mWritten += frames;
  if (countsForTiming) mWrittenTiming += frames;
}

void VideoPlayer::DecodeAudio() {
  if (mAudioState == kEnded || !mVorbisSynthesis || mSampleRate <= 0) return;
  while (static_cast<double>(mWritten) / mSampleRate < mPlayTime + mSoundOffset + kAudioAhead) {
    float** pcm = nullptr;
    const int frames = vorbis_synthesis_pcmout(&mVorbisDsp, &pcm);
    if (frames > 0) {
      WriteAudio(pcm, mVorbisInfo.channels, frames, true);
      // Releases the samples in the decoder, so it has to come after WriteAudio has read them.
      vorbis_synthesis_read(&mVorbisDsp, frames);
      continue;
    }
    ogg_packet packet;
    const int result = ogg_stream_packetout(&mVorbisStream, &packet);
    if (result > 0) {
      if (vorbis_synthesis(&mVorbisBlock, &packet) == 0) vorbis_synthesis_blockin(&mVorbisDsp, &mVorbisBlock);
      continue;
    }
    if (result < 0) continue;
    if (mFile != nullptr) return;  // more data is needed
    // The file has ended: pages still buffered come first.
    ogg_page page;
    bool took = false;
    while (ogg_sync_pageout(&mSync, &page) > 0) {
      QueuePage(&page);
      took = true;
    }
    if (took) continue;
    // The silence moves mWritten on until the loop ends: from nothing buffered at 44100 Hz, 0.25
    // seconds are 11025 frames, which takes three rounds of 4096.
    WriteAudio(nullptr, 0, kEndSilenceFrames, false);
  }
}

// Moves to the frame due at the play time and returns whether the current frame changed. A current
// frame that has not run out stays, even past the loop's end.
bool VideoPlayer::PickFrame() {
  float t = mPlayTime;
  if (mCurrent != nullptr && mCurrent->end >= t) return false;
  if (mLoopEnabled && t >= mLoopEnd) {
    // Back to the start of the range: the frames shown in it come again, without decoding.
    std::deque<Frame*> again(mHeld.begin(), mHeld.end());
    if (mCurrent != nullptr) again.push_back(mCurrent);
    again.insert(again.end(), mReady.begin(), mReady.end());
    mReady.swap(again);
    mHeld.clear();
    mCurrent = nullptr;
    // The sound's clock goes on; the picture's time starts the range again.
    mSoundOffset += static_cast<double>(t - mLoopStart);
    mPlayTime = t = mLoopStart;
  }
  bool changed = false;
  // One call may pass several frames; only the last becomes current. Those passed are held for the
  // next round of the loop or recycled.
  while (!mReady.empty() && t >= mReady.front()->start) {
    if (mCurrent != nullptr) {
      if (mLoopEnabled && mCurrent->start >= mLoopStart && mCurrent->start < mLoopEnd) {
        mHeld.push_back(mCurrent);
      } else {
        mFree.push_back(mCurrent);
      }
    }
    mCurrent = mReady.front();
    mReady.pop_front();
    changed = true;
  }
  return changed;
}

void VideoPlayer::Upload(const Frame& frame) {
  for (int p = 0; p < 3; ++p) {
    eng::Texture* texture = mPlaneTextures[p].get();
    if (texture == nullptr || frame.planes[p].empty()) continue;
    const int w = GetPlaneWidth(p);
    const int h = GetPlaneHeight(p);
    // A texture smaller than the plane gets only the part that fits; w remains the row length of
    // the source.
    texture->UpdateRect(0, 0, std::min(w, texture->GetWidth()), std::min(h, texture->GetHeight()),
                        frame.planes[p].data(), w);
  }
  ++mUploads;
}

void VideoPlayer::SkipTo(float seconds) {
  // The first update sets the play time to 0, so it has to happen before any skipping.
  Update(0.0f);
  // Limits the updates, because the play time can stand still while it waits for the sound output:
  // 10 seconds allow 116 steps.
  const int steps = static_cast<int>(seconds / 0.1f) + 16;
  for (int i = 0; i < steps && IsVideoActive() && GetPlayTime() < seconds - 1e-4f; ++i)
    Update(std::min(0.1f, seconds - GetPlayTime()));
}

void VideoPlayer::Update(float seconds) {
  if (!mOpen || mPaused) return;
  // Written this way round, the test also turns a NaN into 0.
  if (!(seconds >= 0.0f)) seconds = 0.0f;
  // Without the sound as clock, a stall of 2 seconds moves the video on by only 0.1.
  if (mAudioState != kPlaying) seconds = std::min(seconds, 0.1f);
  const float before = mPlayTime;
  mPlayTime += seconds;
  // While the sound plays, its position is the clock (unless the output stands still).
  if (mAudioState == kPlaying && mSound && mSoundPlaying) {
    const double position = SoundPosition();
    if (position != mLastSoundPosition) {
      // An output that plays again after standing still is the clock from here on.
      if (mSoundStill > kMaxSoundStill) mSoundOffset = position - static_cast<double>(before);
      mLastSoundPosition = position;
      mSoundStill = 0.0;
      // The play time never runs backwards here, even if the output reports an earlier position.
      mPlayTime = std::max(before, static_cast<float>(position - mSoundOffset));
    } else {
      mSoundStill += seconds;
      if (mSoundStill <= kMaxSoundStill) mPlayTime = before;  // waits for the output
    }
  }

  // Both streams decode what is queued before more pages are taken. The loop ends when both are
  // far enough ahead or the data is used up.
  for (;;) {
    CheckBuffers();
    if (!mVideoReady) DecodeVideo(false);
    if (!mAudioReady) DecodeAudio();
    CheckBuffers();
    if (mVideoReady && mAudioReady) break;
    if (!TakePages()) break;
  }

  // Playback starts only now, after the buffers were filled, and at time 0, so the first frame is
  // not late because of the time spent loading.
  if (mVideoState == kNotStarted) {
    mVideoState = kPlaying;
    if (mAudioState == kNotStarted) {
      StartSound();
      mAudioState = kPlaying;
    }
    mPlayTime = 0.0f;
  }
  if (mAudioState == kNotStarted) {
    StartSound();
    mAudioState = kPlaying;
    mPlayTime = 0.0f;
  }

  if (mVideoState == kPlaying) {
    // Past the last frame the video has ended only if the file has too; otherwise more frames may
    // still come.
    if (mPlayTime > mLastEnd && mFile == nullptr) {
      mVideoState = kEnded;
    } else if (PickFrame() && mCurrent != nullptr && !mCurrent->dropped) {
      Upload(*mCurrent);
    }
  }
  // The end is measured by mWrittenTiming, which leaves out the silence added at the end.
  if (mAudioState == kPlaying && mFile == nullptr &&
      static_cast<double>(mPlayTime) + mSoundOffset > static_cast<double>(mWrittenTiming) / mSampleRate) {
    StopSound();
    mWritten = mWrittenTiming = 0;
    mAudioState = kEnded;
  }
  if (mVideoState == kEnded && mAudioState == kEnded) Close();
}

// Decodes pictures in advance without starting playback. The play time is moved only to make
// CheckBuffers ask for more: 2 seconds decode up to 2.1. Dropping is off, since frames before the
// moved time would count as late.
void VideoPlayer::Prebuffer(float seconds) {
  if (!mOpen) return;
  mPlayTime = seconds;
  for (;;) {
    CheckBuffers();
    if (!mVideoReady) DecodeVideo(true);
    CheckBuffers();
    if (mVideoReady) break;
    if (!TakePages()) break;
  }
  mPlayTime = 0.0f;
}
