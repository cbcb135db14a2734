// The video player: plays one Ogg file holding a Theora picture stream, a Vorbis sound stream,
// or both (intro videos, menu backgrounds, video messages).
//
// The file is read with plain file calls (not through the virtual file system) in blocks of
// 16384 bytes and driven through libogg, libtheora and libvorbis. Decoded frames wait in a
// queue with their presentation times; late frames are decoded but not copied (at most three
// in a row), and the decoder's post-processing level follows the time it has left. The sound
// is converted to 16-bit stereo at the `a_videovolume` volume and written at most 0.25 s ahead
// into a sound output (video_sound.h). While that output plays, its played position is the
// play time, so picture and sound stay together whatever the frame times say. The due frame's
// Y, U and V planes are uploaded into three 8-bit textures that the owner gives; a YUV-to-RGB
// shader draws them.
//
// Plane sizes are those of the visible picture: the luma plane is the picture's width and
// height, the chroma planes half of it in both directions for 4:2:0, in width for 4:2:2, and
// the same for 4:4:4 (rounded up).
//
// Main thread only.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "baselib/blstring.h"

namespace eng {
class Texture;
}
class VideoSoundOutput;

class VideoPlayer {
 public:
  // Stream states.
  static constexpr int kNotStarted = 0;
  static constexpr int kPlaying = 1;
  static constexpr int kEnded = 2;

  // Error texts of a failed open.
  static constexpr const char16_t* kErrorOpen = u"Konnte Datei nicht oeffnen!";
  static constexpr const char16_t* kErrorTheoraHeaders = u"Fehler beim Auslesen der Theora-Headers!";
  static constexpr const char16_t* kErrorVorbisHeaders = u"Fehler beim Auslesen der Vorbis-Headers!";
  static constexpr const char16_t* kErrorEarlyEnd = u"EOF bevor alle Header ausgelesen werden konnten!";

  // Pictures larger than this on either side are refused as damaged headers.
  static constexpr int kMaxPictureSide = 4096;

  // One decoded frame. The planes are allocated on first use and kept for reuse.
  struct Frame {
    std::vector<uint8_t> planes[3];
    float start = -1.0f;
    float end = -1.0f;
    bool dropped = false;
  };

  VideoPlayer();
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Closes what is open, opens the file and reads its headers. On success the player is open
  // and not paused; a stream the file lacks, or the sound when `noSound` is set, starts ended.
  // False with the reason in GetErrorText.
  bool Start(const char* path, bool noSound);
  bool Start(const char16_t* path, bool noSound);
  // Stops the sound, frees every frame, clears the decoders and closes the file.
  void Close();

  // Advances playback by the frame's time (seconds).
  void Update(float seconds);
  // Decodes forward to `seconds` of play time (a start past the beginning), in steps of at most
  // 0.1 s while the sound does not lead; the first step starts the clock at 0.
  void SkipTo(float seconds);
  // Decodes the picture ahead to `seconds` without dropping, then sets the play time back to 0.
  void Prebuffer(float seconds);
  void Pause();
  void Resume();
  // Frames whose start lies in [start, start + length) are kept once shown; reaching the end
  // goes back to the start and shows them again without decoding them again.
  void SetLoopRange(float start, float length);

  // The three plane textures (8 bits, the plane sizes below) that due frames are uploaded into.
  void SetPlaneTextures(std::shared_ptr<eng::Texture> y, std::shared_ptr<eng::Texture> u,
                        std::shared_ptr<eng::Texture> v);
  const std::shared_ptr<eng::Texture>& GetPlaneTexture(int plane) const { return mPlaneTextures[plane]; }

  // Texture coordinates of the visible picture inside the planes: (left, top, right, bottom).
  void GetPictureRect(float rect[4]) const;
  float GetAspectRatio() const { return mAspect; }
  // Shortest, longest and average decode time of a frame in milliseconds, and the number of
  // decoded frames (each optional; the average is 0 before the first frame).
  void GetDecodeStats(float* shortest, float* longest, float* average, int* count) const;

  bool IsOpen() const { return mOpen; }
  bool IsPaused() const { return mPaused; }
  bool IsVideoActive() const { return mOpen && mVideoState != kEnded; }
  bool IsAudioActive() const { return mOpen && mAudioState != kEnded; }
  float GetPlayTime() const { return mOpen ? mPlayTime : 0.0f; }
  const BLWString& GetErrorText() const { return mErrorText; }

  bool HasVideo() const { return mHasVideo != 0; }
  bool HasAudio() const { return mHasAudio != 0; }
  int GetVideoState() const { return mVideoState; }
  int GetAudioState() const { return mAudioState; }
  int GetPlaneWidth(int plane) const { return plane == 0 ? mWidth : mChromaWidth; }
  int GetPlaneHeight(int plane) const { return plane == 0 ? mHeight : mChromaHeight; }
  float GetFrameDuration() const { return mFrameDuration; }
  int GetSampleRate() const { return mSampleRate; }
  bool HasSoundOutput() const { return mSound != nullptr; }

  // The frame shown now (null before the first), the frames decoded ahead, the longest run of
  // frames dropped in a row so far, the number of frames dropped in all and of uploads made.
  const Frame* GetCurrentFrame() const { return mCurrent; }
  int GetQueuedFrameCount() const { return static_cast<int>(mReady.size()); }
  int GetLongestDropRun() const { return mLongestDropRun; }
  int GetDroppedFrameCount() const { return mDroppedTotal; }
  int GetUploadCount() const { return mUploads; }
  // Frames decoded from the file (a frame shown again by the loop range is not decoded again).
  int GetDecodedFrameCount() const { return mDecodedFrames; }
  int GetPostProcessingLevel() const { return mPostLevel; }
  int GetMaxPostProcessingLevel() const { return mPostLevelMax; }
  // Sample frames written to the sound output, and those that count for its timing.
  int64_t GetWrittenFrames() const { return mWritten; }
  int64_t GetTimingFrames() const { return mWrittenTiming; }

 private:
  bool Open(const char* path);
  // Appends up to 16384 bytes of the file to the sync buffer; 0 at the end (the file closes).
  int ReadData();
  void QueuePage(ogg_page* page);
  void CheckBuffers();
  // True when some packet or page could still come (the file is open or pages are buffered).
  bool TakePages();
  void DecodeVideo(bool neverDrop);
  void DecodeAudio();
  void WriteAudio(float** pcm, int channels, int frames, bool countsForTiming);
  bool PickFrame();
  void Upload(const Frame& frame);
  void CreateSoundOutput(int rate);
  void StartSound();
  void StopSound();
  Frame* TakeFreeFrame();
  void ReleaseFrames();
  double SoundPosition();

  std::shared_ptr<eng::Texture> mPlaneTextures[3];
  int mWidth = 0, mHeight = 0, mChromaWidth = 0, mChromaHeight = 0;
  // Where the picture lies in the decoder's planes (luma pixels).
  int mPicX = 0, mPicY = 0;
  int mPixelFormat = TH_PF_420;

  // Sound output.
  std::unique_ptr<VideoSoundOutput> mSound;
  bool mSoundPlaying = false;
  int mSampleRate = 0;
  int64_t mWritten = 0;
  int64_t mWrittenTiming = 0;
  // Seconds that the loop range took back from the picture's time while the sound went on.
  double mSoundOffset = 0.0;
  // The output's last position, and the frame time summed up since it last moved.
  double mLastSoundPosition = 0.0;
  double mSoundStill = 0.0;
  std::vector<int16_t> mConvert;

  // Frame queue.
  std::deque<std::unique_ptr<Frame>> mFrames;  // every frame made, owner of them all
  std::deque<Frame*> mReady;
  std::deque<Frame*> mFree;
  std::deque<Frame*> mHeld;
  Frame* mCurrent = nullptr;
  float mLastEnd = 0.0f;
  bool mLoopEnabled = false;
  float mLoopStart = -1.0f;
  float mLoopEnd = -1.0f;

  std::FILE* mFile = nullptr;
  bool mOpen = false;
  bool mPaused = false;
  BLWString mErrorText;
  float mPlayTime = 0.0f;
  int mDropRun = 0;
  int mLongestDropRun = 0;
  int mDroppedTotal = 0;
  int mUploads = 0;
  int mDecodedFrames = 0;
  int mHasVideo = 0;
  int mHasAudio = 0;
  int mVideoState = kEnded;
  int mAudioState = kEnded;
  int64_t mGranule = -1;
  Frame* mLastKept = nullptr;
  int mPostLevel = 0;
  int mPostLevelMax = 0;
  int mPostLevelChange = 0;
  bool mVideoReady = false;
  bool mAudioReady = false;
  float mFrameDuration = 0.0f;

  ogg_sync_state mSync{};
  bool mSyncInit = false;
  ogg_stream_state mTheoraStream{};
  ogg_stream_state mVorbisStream{};
  th_info mTheoraInfo{};
  th_comment mTheoraComment{};
  th_setup_info* mTheoraSetup = nullptr;
  th_dec_ctx* mTheoraDecoder = nullptr;
  bool mTheoraInfoInit = false;
  vorbis_info mVorbisInfo{};
  vorbis_comment mVorbisComment{};
  vorbis_dsp_state mVorbisDsp{};
  vorbis_block mVorbisBlock{};
  bool mVorbisInfoInit = false;
  bool mVorbisSynthesis = false;

  float mAspect = 1.0f;
  int mStatCount = 0;
  float mStatShortest = 0.0f;
  float mStatLongest = 0.0f;
  float mStatTotal = 0.0f;
};
