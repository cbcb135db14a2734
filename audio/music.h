// The music player. The music follows the game through one number, the music level
// (`zq_musiclevel`, 0 calm to 1 hectic). A soundtrack is a set of pieces, each written for a
// level; when the level moves, the player switches to the piece that fits, at once or by
// fading, optionally through a short transition piece. Pieces chain to named next pieces when
// they end. Up to three music streams play at once, so that an outgoing piece fades out while
// the incoming one fades in.
//
// Soundtracks come from "mod:Audio/Soundtracks/soundtracks.xml":
//   <soundtracks>
//     <soundtrack name="...">
//       <music file="url" level="0.5" id="..." next="...">
//         <transition target="0.5" mode="start" file="url"/>
//
// Slot states: 0 idle, 1 fading in slowly, 2 fading in quickly, 3 playing, 4 paused, 5 fading
// out slowly, 6 fading out quickly. A slot at fade f plays at the music volume plus
// A(f) = 2500 × ln(1 + 1.7182819 × f) − 2500 hundredths of a decibel, the sum kept within
// -10000..0.
//
// The player works at most ten times a second (Update returns at once within 100 ms of its last
// step). Its streams and its clock are seams: the game uses the audio manager's streams and the
// steady clock, tests put in fakes. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/singleton.h"

namespace eng {
class Clock;
}

// One music stream as the player drives it (the audio manager's AStream in the game).
class AMusicStream {
 public:
  virtual ~AMusicStream() = default;  // destroys the stream
  virtual bool Play(bool loop) = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Continue() = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetVolume(int hundredthsDb) = 0;
  // Position in seconds; false when the stream cannot tell.
  virtual bool GetTime(float& seconds) const = 0;
  virtual void SetStartTime(float seconds) = 0;
  virtual float GetTotalTime() const = 0;
};

// Makes the player's streams.
class AMusicStreamSource {
 public:
  virtual ~AMusicStreamSource() = default;
  // A prepared, silent stream of the file with volume control; null on failure.
  virtual std::unique_ptr<AMusicStream> CreateStream(const char16_t* url) = 0;
};

// Transition modes.
inline constexpr int kMusicFadeStart = 0;
inline constexpr int kMusicFadeSync = 1;
inline constexpr int kMusicShortFadeStart = 2;
inline constexpr int kMusicShortFadeSync = 3;
inline constexpr int kMusicStart = 4;

struct MusicTransition {
  float target = 0.5f;
  BLWString file;  // a transition piece, may be empty
  int mode = kMusicStart;
};

struct MusicEntry {
  BLWString file;
  float level = 0.5f;
  BLString id;
  BLString next;
  std::map<float, MusicTransition> transitions;  // by exact target; the first of a target wins
};

struct Soundtrack {
  BLString name;
  std::vector<MusicEntry> pieces;  // in file order
};

class MusicPlayer : public BLSingleton<MusicPlayer> {
 public:
  static constexpr int kSlotCount = 3;
  static constexpr uint32_t kUpdateIntervalMs = 100;

  enum SlotState { kIdle = 0, kFadeIn = 1, kQuickFadeIn = 2, kPlaying = 3, kPaused = 4, kFadeOut = 5, kQuickFadeOut = 6 };

  struct Slot {
    std::unique_ptr<AMusicStream> stream;
    const MusicEntry* piece = nullptr;
    int state = kIdle;
    int savedState = kIdle;
    float fade = 0.0f;
  };

  // The streams and the clock; null puts back the audio manager's streams and the steady clock.
  void SetStreamSource(AMusicStreamSource* source);
  void SetClock(const eng::Clock* clock);

  // Reads "mod:Audio/Soundtracks/soundtracks.xml" (or another file); prints
  // "?Could not open ..." when it cannot be read. Soundtracks already loaded stay.
  bool LoadSoundtracks(const char16_t* url = kSoundtrackFile);
  // Stops the music, forgets every soundtrack and loads the file again.
  bool ReloadSoundtracks();
  const Soundtrack* FindSoundtrack(const char* name) const;
  int GetSoundtrackCount() const { return static_cast<int>(mSoundtracks.size()); }

  // Starts a soundtrack at a level; a name that is not loaded does nothing.
  void PlaySoundtrack(const char* name, float level, bool noLoop = false);
  // Sets `zq_musiclevel`; the next update reacts.
  void SetLevel(float level);
  // Of the pieces at most 0.01 above the current level, the nearest (the first on a tie).
  const MusicEntry* FindEntryForLevel(const Soundtrack& soundtrack) const;
  void PauseAll();
  void ResumeAll();
  void StopAll();
  // Total time minus position of the active slot's stream; 0 without one.
  float GetRemainingTime() const;
  BLString GetSoundtrackName() const;

  // Every frame.
  void Update();

  // The fade attenuation A(f) in hundredths of a decibel, truncated toward zero.
  static int FadeAttenuation(float fade);
  // The mode of a transition's text ("fade_start" ... "start", case ignored; others "start").
  static int ParseMode(const BLWString& text);

  const Slot& GetSlot(int i) const { return mSlots[i]; }
  int GetActiveSlot() const { return mActiveSlot; }
  float GetCurrentLevel() const { return mCurrentLevel; }
  bool IsPaused() const { return mPaused; }
  const BLString& GetPreviousId() const { return mPreviousId; }

  static constexpr const char16_t* kSoundtrackFile = u"mod:Audio/Soundtracks/soundtracks.xml";

 private:
  friend class BLSingleton<MusicPlayer>;
  MusicPlayer();
  ~MusicPlayer();

  uint32_t NowMs() const;
  AMusicStreamSource& Streams();
  // Music category volume in hundredths of a decibel.
  static int CurrentMusicVolume();
  void SetSlotVolume(Slot& slot, int hundredthsDb);
  void ApplyVolumeChange(int musicDS, float linear);
  void PauseSlot(Slot& slot);
  void DestroySlot(Slot& slot);
  // The slot weight for choosing where a new piece goes: its fade, doubled while fading in.
  static float Weight(const Slot& slot);
  const MusicEntry* FindPieceById(const BLString& id) const;
  BLString ResolveNext(const MusicEntry& piece) const;
  void NotePrevious(const MusicEntry& piece);
  void UpdateSlot(int i, uint32_t elapsed, int musicDS);
  void ChangeLevel(int musicDS);

  std::vector<std::unique_ptr<Soundtrack>> mSoundtracks;
  const Soundtrack* mCurrent = nullptr;
  Slot mSlots[kSlotCount];
  float mCurrentLevel = 0.0f;
  int mActiveSlot = 0;
  MusicEntry mTransitionPiece;
  bool mPaused = false;
  int mMusicDS = 0;
  float mMusicLinear = -1.0f;
  bool mVolumeApplied = false;
  BLString mPreviousId;
  uint32_t mLastUpdate = 0;
  bool mStarted = false;
  AMusicStreamSource* mSource = nullptr;
  const eng::Clock* mClock = nullptr;
};

extern BLCVar zq_musiclevel;
