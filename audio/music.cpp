/*
 * Plays a soundtrack's pieces in three slots, each holding a stream, the piece it plays, a state
 * and a fade. Update drives everything: at most every 100 ms it applies a changed music volume,
 * advances each filled slot through its fade or on to its next piece, and last compares
 * zq_musiclevel with mCurrentLevel to switch pieces. Slots hold raw pointers into the loaded
 * soundtracks or to mTransitionPiece, so the slots must be emptied before those soundtracks go. A
 * global pause stops Update altogether, while silent music pauses the single slots and lets Update
 * run on to notice the volume returning.
 */
#include "audio/music.h"

#include <algorithm>
#include <cmath>

#include "audio/manager.h"
#include "audio/registry.h"
#include "audio/stream.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "engine/timer.h"

// Written from both sides: the game sets it to ask for a level, and the player sets it when a
// chained piece of another level starts.
BLCVar zq_musiclevel("zq_musiclevel", 0.0f, 0u);

namespace {

// The audio manager's stream behind the player's interface. The stream is looked up by its id
// on every call, so a stream the manager destroyed at its shut-down is never touched again.
class ManagerMusicStream final : public AMusicStream {
 public:
  explicit ManagerMusicStream(int id) : mId(id) {}
  // Once the manager has dropped the stream, or is gone itself, Get answers null and nothing is
  // destroyed twice.
  ~ManagerMusicStream() override {
    if (AStream* stream = Get()) AManager::Get()->DestroyStream(stream);
  }
  bool Play(bool loop) override {
    AStream* stream = Get();
    return stream != nullptr && stream->Play(loop);
  }
  void Stop() override {
    if (AStream* stream = Get()) stream->Stop();
  }
  void Pause() override {
    if (AStream* stream = Get()) stream->Pause();
  }
  void Continue() override {
    if (AStream* stream = Get()) stream->Continue();
  }
  bool IsPlaying() const override {
    const AStream* stream = Get();
    // A stream that no longer exists counts as not playing, so a slot in kPlaying treats its piece
    // as ended.
    return stream != nullptr && stream->IsPlaying();
  }
  void SetVolume(int hundredthsDb) override {
    if (AStream* stream = Get()) stream->SetVolume(hundredthsDb);
  }
  bool GetTime(float& seconds) const override {
    const AStream* stream = Get();
    return stream != nullptr && stream->GetTime(seconds);
  }
  void SetStartTime(float seconds) override {
    if (AStream* stream = Get()) stream->SetStartTime(seconds);
  }
  float GetTotalTime() const override {
    const AStream* stream = Get();
    return stream != nullptr ? stream->GetTotalTime() : 0.0f;
  }

 private:
  AStream* Get() const {
    AManager* manager = AManager::Get();
    return manager != nullptr ? manager->FindStream(mId) : nullptr;
  }
  int mId;
};

// Hands out wrappers that keep only the stream's id. The wrapper owns the manager's stream, as its
// destructor destroys it. ASC_VOLUME is asked for because the fades work through SetVolume.
class ManagerMusicStreamSource final : public AMusicStreamSource {
 public:
  std::unique_ptr<AMusicStream> CreateStream(const char16_t* url) override {
    AManager* manager = AManager::Get();
    AStream* stream = manager != nullptr ? manager->CreateStream(url, ASC_VOLUME) : nullptr;
    if (stream == nullptr) return nullptr;
    return std::make_unique<ManagerMusicStream>(stream->GetId());
  }
};

ManagerMusicStreamSource gManagerStreams;
const eng::SteadyClock gSteadyClock;

// A float attribute as the XML reader reads numbers; `fallback` when it is missing.
float FloatAttribute(const BLXmlElement& element, const char* name, float fallback) {
  const char16_t* text = element.Attribute(name);
  if (text == nullptr) return fallback;
  BLXmlAttribute value;
  value.SetValue(text);
  const double number = value.DoubleValue();
  // Infinity and NaN are replaced too: a NaN target would break the ordering of the transitions
  // map, and a NaN level would fail each comparison in FindEntryForLevel.
  return std::isfinite(number) ? static_cast<float>(number) : fallback;
}

BLString NarrowAttribute(const BLXmlElement& element, const char* name) {
  const char16_t* text = element.Attribute(name);
  return text != nullptr ? BLWString(text).ToNarrow() : BLString();
}

// A piece loops when it names itself as next. One with neither id nor next loops as well, since
// both strings are then empty and equal.
bool Loops(const MusicEntry& piece) { return piece.next == piece.id; }

// The pause holds until ResumeAll, also for a soundtrack started meanwhile. Without a player the
// command does nothing and still answers true.
bool CmdPauseMusic(const BLString& /*args*/) {
  if (MusicPlayer* player = MusicPlayer::Get()) player->PauseAll();
  return true;
}

bool CmdResumeMusic(const BLString& /*args*/) {
  if (MusicPlayer* player = MusicPlayer::Get()) player->ResumeAll();
  return true;
}

BLConsoleCommand gPauseMusicCommand("zq_pausemusic", &CmdPauseMusic);
BLConsoleCommand gResumeMusicCommand("zq_resumemusic", &CmdResumeMusic);

}  // namespace

MusicPlayer::MusicPlayer() = default;

MusicPlayer::~MusicPlayer() { StopAll(); }

// The source is not owned and must outlive its use here. Streams already in the slots stay; only
// later ones come from the new source.
void MusicPlayer::SetStreamSource(AMusicStreamSource* source) { mSource = source; }

AMusicStreamSource& MusicPlayer::Streams() {
  return mSource != nullptr ? *mSource : static_cast<AMusicStreamSource&>(gManagerStreams);
}

void MusicPlayer::SetClock(const eng::Clock* clock) {
  mClock = clock;
  // The next Update takes the new clock's time as its base. Otherwise the gap between two
  // unrelated clocks would count as elapsed time and could finish a fade in one step.
  mStarted = false;
}

// The count wraps after about 49.7 days. Update subtracts unsigned values, so a step across the
// wrap is still right: 50 − 4294967246 gives 100.
uint32_t MusicPlayer::NowMs() const {
  const eng::Clock& clock = mClock != nullptr ? *mClock : static_cast<const eng::Clock&>(gSteadyClock);
  return static_cast<uint32_t>(std::llround(std::max(clock.Now(), 0.0) * 1000.0));
}

// Fade 1 gives 0, 0.5 gives -949 and 0 gives -2500. A fade of 0 is therefore only 25 dB down,
// which is why the callers set -10000 themselves where they need silence.
int MusicPlayer::FadeAttenuation(float fade) { return ALogCurveVolume(fade, 2500.0); }

int MusicPlayer::ParseMode(const BLWString& text) {
  if (text == u"fade_start") return kMusicFadeStart;
  if (text == u"fade_sync") return kMusicFadeSync;
  if (text == u"shortfade_start") return kMusicShortFadeStart;
  if (text == u"shortfade_sync") return kMusicShortFadeSync;
  return kMusicStart;
}

// ---------------------------------------------------------------------------------------------
// Soundtracks

bool MusicPlayer::LoadSoundtracks(const char16_t* url) {
  BLXmlDocument document;
  if (!document.LoadFile(url)) {
    BLConsolePrintf("?Could not open %s", BLWString(url).ToNarrow().GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  // An XML file without a root element counts as loaded, with no soundtracks added.
  if (root == nullptr) return true;
  for (const BLXmlElement* track = root->FirstChildElement("soundtrack"); track != nullptr;
       track = track->NextSiblingElement("soundtrack")) {
    if (track->Attribute("name") == nullptr) continue;
    auto soundtrack = std::make_unique<Soundtrack>();
    soundtrack->name = NarrowAttribute(*track, "name");
    // This also finds soundtracks from earlier loads, so loading a second file adds new names but
    // does not replace known ones.
    if (FindSoundtrack(soundtrack->name) != nullptr) continue;  // the first of a name wins
    for (const BLXmlElement* music = track->FirstChildElement("music"); music != nullptr;
         music = music->NextSiblingElement("music")) {
      const char16_t* file = music->Attribute("file");
      if (file == nullptr) continue;
      MusicEntry piece;
      piece.file = file;
      piece.level = FloatAttribute(*music, "level", 0.5f);
      piece.id = NarrowAttribute(*music, "id");
      piece.next = NarrowAttribute(*music, "next");
      for (const BLXmlElement* transition = music->FirstChildElement("transition"); transition != nullptr;
           transition = transition->NextSiblingElement("transition")) {
        MusicTransition entry;
        entry.target = FloatAttribute(*transition, "target", 0.5f);
        const char16_t* mode = transition->Attribute("mode");
        entry.mode = mode != nullptr ? ParseMode(BLWString(mode)) : kMusicStart;
        if (const char16_t* transitionFile = transition->Attribute("file")) entry.file = transitionFile;
        piece.transitions.emplace(entry.target, entry);  // keeps the first of a target
      }
      soundtrack->pieces.push_back(std::move(piece));
    }
    // Each soundtrack has its own allocation and its pieces are complete by now, so mCurrent and
    // the slots' piece pointers stay valid when the vector grows.
    mSoundtracks.push_back(std::move(soundtrack));
  }
  return true;
}

bool MusicPlayer::ReloadSoundtracks() {
  // The slots go first because their piece pointers lead into the soundtracks cleared below.
  // mCurrent is reset for the same reason.
  StopAll();
  mCurrent = nullptr;
  mTransitionPiece = MusicEntry();
  mSoundtracks.clear();
  return LoadSoundtracks();
}

const Soundtrack* MusicPlayer::FindSoundtrack(const char* name) const {
  for (const auto& soundtrack : mSoundtracks)
    if (soundtrack->name == name) return soundtrack.get();
  return nullptr;
}

BLString MusicPlayer::GetSoundtrackName() const { return mCurrent != nullptr ? mCurrent->name : BLString(); }

// At level 0.5 with pieces at 0.3, 0.505 and 0.7, the last is too far above and is skipped, and
// 0.505 wins with a distance of 0.005. Null when all the pieces lie too far above the level.
const MusicEntry* MusicPlayer::FindEntryForLevel(const Soundtrack& soundtrack) const {
  const MusicEntry* best = nullptr;
  float distance = 1000.0f;
  for (const MusicEntry& piece : soundtrack.pieces) {
    if (piece.level - mCurrentLevel > 0.01f) continue;
    const float d = std::fabs(piece.level - mCurrentLevel);
    if (d < distance) {
      distance = d;
      best = &piece;
    }
  }
  return best;
}

const MusicEntry* MusicPlayer::FindPieceById(const BLString& id) const {
  if (mCurrent == nullptr) return nullptr;
  for (const MusicEntry& piece : mCurrent->pieces)
    if (piece.id == id) return &piece;
  return nullptr;
}

// "prev" stands for the piece noted by NotePrevious. While none is noted the word itself is
// returned and looked up like an ordinary id.
BLString MusicPlayer::ResolveNext(const MusicEntry& piece) const {
  if (piece.next == "prev" && !mPreviousId.IsEmpty()) return mPreviousId;
  return piece.next;
}

// A piece that leads back is not noted itself. If "a" plays and then a piece whose next is "prev",
// mPreviousId stays "a", and "a" follows again.
void MusicPlayer::NotePrevious(const MusicEntry& piece) {
  if (!(piece.next == "prev")) mPreviousId = piece.id;
}

// ---------------------------------------------------------------------------------------------
// Slots

int MusicPlayer::CurrentMusicVolume() {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return LinearToDSoundVolume(registry != nullptr ? registry->GetCategoryVolume(kASoundCategoryMusic) : 1.0f);
}

void MusicPlayer::SetSlotVolume(Slot& slot, int hundredthsDb) {
  // The music volume plus the fade can fall below silence: the stream gets the sum kept in range.
  if (slot.stream) slot.stream->SetVolume(std::clamp(hundredthsDb, -10000, 0));
}

// Needs a slot with a stream that is not yet paused: a second call would store kPaused as the
// saved state, and the slot could not return to its fade or to playing.
void MusicPlayer::PauseSlot(Slot& slot) {
  slot.savedState = slot.state;
  slot.state = kPaused;
  slot.stream->Pause();
}

void MusicPlayer::DestroySlot(Slot& slot) {
  if (slot.stream) slot.stream->Stop();
  slot.stream.reset();
  slot.piece = nullptr;
  slot.state = kIdle;
  slot.fade = 0.0f;
}

// The doubling protects incoming music: a piece fading in at 0.4 weighs 0.8 and is kept over one
// fading out at 0.6.
float MusicPlayer::Weight(const Slot& slot) {
  return slot.state == kFadeIn || slot.state == kQuickFadeIn ? slot.fade * 2.0f : slot.fade;
}

void MusicPlayer::PauseAll() {
  for (Slot& slot : mSlots)
    if (slot.stream && slot.state != kIdle && slot.state != kPaused) PauseSlot(slot);
  mPaused = true;
}

void MusicPlayer::ResumeAll() {
  for (Slot& slot : mSlots) {
    if (!slot.stream || slot.state != kPaused) continue;
    slot.state = slot.savedState;
    slot.stream->Continue();
  }
  mPaused = false;
}

void MusicPlayer::StopAll() {
  for (Slot& slot : mSlots) DestroySlot(slot);
}

float MusicPlayer::GetRemainingTime() const {
  // The active slot is the one filled last, so during a crossfade the time is that of the incoming
  // piece.
  const Slot& slot = mSlots[mActiveSlot];
  if (!slot.stream) return 0.0f;
  float position = 0.0f;
  slot.stream->GetTime(position);
  return slot.stream->GetTotalTime() - position;
}

void MusicPlayer::SetLevel(float level) { zq_musiclevel.SetFloat(level); }

void MusicPlayer::PlaySoundtrack(const char* name, float level, bool noLoop) {
  zq_musiclevel.SetFloat(level);
  if (const Soundtrack* soundtrack = FindSoundtrack(name)) {
    // Set before the search because FindEntryForLevel reads mCurrentLevel. It also matches the
    // variable set above, so the next Update sees no change of level.
    mCurrentLevel = level;
    mCurrent = soundtrack;
    StopAll();
    const MusicEntry* piece = FindEntryForLevel(*soundtrack);
    if (piece == nullptr) {
      BLConsolePrintf("?No music entry found for level %f", static_cast<double>(level));
    } else if (std::unique_ptr<AMusicStream> stream = Streams().CreateStream(piece->file.GetText())) {
      const int musicDS = CurrentMusicVolume();
      Slot& slot = mSlots[0];
      slot.stream = std::move(stream);
      slot.piece = piece;
      mActiveSlot = 0;
      slot.stream->Play(Loops(*piece) && !noLoop);
      slot.fade = 1.0f;
      slot.state = kPlaying;
      SetSlotVolume(slot, musicDS);
      // mMusicLinear dates from the last applied volume and is -1 before the first, so the volume
      // just read is tested too. The paused slot continues through ApplyVolumeChange once the
      // music is audible.
      if (mMusicLinear == 0.0f || musicDS == -10000) PauseSlot(slot);
      NotePrevious(*piece);
    }
  }
  // Music started during a global pause is held at once and begins with ResumeAll.
  if (mPaused) PauseAll();
}

// ---------------------------------------------------------------------------------------------
// Update

void MusicPlayer::ApplyVolumeChange(int musicDS, float linear) {
  if (linear <= 0.0f) {
    if (mMusicLinear != 0.0f) {
      for (Slot& slot : mSlots)
        if (slot.stream && slot.state != kIdle && slot.state != kPaused) PauseSlot(slot);
    }
    return;
  }
  // The volumes are set before the paused slots continue: a stream still at silence would
  // refuse to continue, and its piece would then count as ended.
  for (Slot& slot : mSlots)
    if (slot.stream) SetSlotVolume(slot, musicDS + FadeAttenuation(slot.fade));
  if (mMusicLinear == 0.0f) {
    for (Slot& slot : mSlots) {
      if (!slot.stream || slot.state != kPaused) continue;
      slot.state = slot.savedState;
      slot.stream->Continue();
    }
  }
}

void MusicPlayer::Update() {
  if (mPaused) return;
  const uint32_t now = NowMs();
  if (!mStarted) {
    mStarted = true;
    mLastUpdate = now;
  }
  // mLastUpdate stays put on an early return, so short frames add up: at 16 ms a frame, the
  // seventh one makes a step of 112 ms.
  const uint32_t elapsed = now - mLastUpdate;
  if (elapsed < kUpdateIntervalMs) return;

  const int musicDS = CurrentMusicVolume();
  if (!mVolumeApplied || musicDS != mMusicDS) {
    const ASoundRegistry* registry = ASoundRegistry::Get();
    const float linear = std::max(registry != nullptr ? registry->GetCategoryVolume(kASoundCategoryMusic) : 1.0f, 0.0f);
    ApplyVolumeChange(musicDS, linear);
    mMusicDS = musicDS;
    mMusicLinear = linear;
    mVolumeApplied = true;
  }
  for (int i = 0; i < kSlotCount; ++i)
    if (mSlots[i].stream) UpdateSlot(i, elapsed, musicDS);
  mLastUpdate = now;
  // Runs after the slots: a chained piece sets zq_musiclevel and mCurrentLevel to the same value,
  // so its start is not mistaken for a request from the game.
  ChangeLevel(musicDS);
}

void MusicPlayer::UpdateSlot(int i, uint32_t elapsed, int musicDS) {
  Slot& slot = mSlots[i];
  const auto ms = static_cast<float>(elapsed);
  AMusicStreamSource& source = Streams();

  if (slot.state == kFadeIn || slot.state == kQuickFadeIn) {
    if (slot.fade > 0.99f) {
      SetSlotVolume(slot, musicDS);
      slot.state = kPlaying;
      slot.fade = 1.0f;
    } else {
      // A 100 ms step adds 0.04 to a slow fade and about 0.11 to a quick one. The slot turns to
      // kPlaying on the step after the fade passes 0.99.
      slot.fade = std::min(slot.fade + ms / (slot.state == kFadeIn ? 2500.0f : 900.0f), 1.0f);
      SetSlotVolume(slot, musicDS + FadeAttenuation(slot.fade));
    }
  } else if (slot.state == kPlaying) {
    SetSlotVolume(slot, musicDS);
  } else if (slot.state == kFadeOut || slot.state == kQuickFadeOut) {
    if (slot.fade < 0.01f) {
      SetSlotVolume(slot, -10000);
      DestroySlot(slot);
    } else {
      // A full slow fade-out takes five seconds, 0.02 per 100 ms, and a quick one 1.8 seconds. The
      // slot is emptied on a later step, once the fade is below 0.01.
      slot.fade = std::max(slot.fade - ms / (slot.state == kFadeOut ? 5000.0f : 1800.0f), 0.0f);
      SetSlotVolume(slot, musicDS + FadeAttenuation(slot.fade));
    }
  }

  // A transition piece: three seconds before its end the piece it leads to fades in elsewhere.
  if (slot.stream && slot.piece != nullptr && slot.piece->id == "-1" && !(slot.piece->next == "stop")) {
    const BLString target = ResolveNext(*slot.piece);
    float position = 0.0f;
    slot.stream->GetTime(position);
    if (slot.stream->GetTotalTime() - position <= 3.0f) {
      // Takes the last slot that is empty or lighter than the best so far. If slot 0 holds the
      // transition piece and the other two have full weight, k stays 0 and the transition piece
      // itself gives way.
      int k = 0;
      float best = 1.0f;
      if (i != 0 && mSlots[0].stream) best = std::min(best, Weight(mSlots[0]));
      for (int j = 1; j < kSlotCount; ++j) {
        if (j == i) continue;
        if (!mSlots[j].stream) {
          k = j;
        } else if (Weight(mSlots[j]) < best) {
          k = j;
          best = Weight(mSlots[j]);
        }
      }
      // The player owns its soundtracks, so the piece may be changed.
      auto* transition = const_cast<MusicEntry*>(slot.piece);
      DestroySlot(mSlots[k]);
      const MusicEntry* piece = FindPieceById(target);
      std::unique_ptr<AMusicStream> stream = piece != nullptr ? source.CreateStream(piece->file.GetText()) : nullptr;
      if (stream) {
        Slot& incoming = mSlots[k];
        incoming.stream = std::move(stream);
        incoming.piece = piece;
        incoming.stream->Play(Loops(*piece));
        incoming.state = kFadeIn;
        incoming.fade = 0.0f;
        SetSlotVolume(incoming, -10000);
        zq_musiclevel.SetFloat(piece->level);
        mCurrentLevel = piece->level;
        mActiveSlot = k;
        NotePrevious(*piece);
      }
      // Keeps later steps from starting the same piece again during the last three seconds, and
      // lets this slot simply empty when its stream ends. With k equal to i the transition piece
      // has already left the slot.
      if (k != i) transition->next = "stop";
    }
  }

  // A piece that does not loop has ended: its next piece starts in the same slot.
  if (slot.stream && slot.state == kPlaying && !slot.stream->IsPlaying()) {
    // Resolved before DestroySlot clears slot.piece. "stop", an unknown id or a failed stream
    // leaves the slot empty.
    const BLString target = slot.piece != nullptr ? ResolveNext(*slot.piece) : BLString("stop");
    SetSlotVolume(slot, -10000);
    DestroySlot(slot);
    if (mCurrent == nullptr || target == "stop") return;
    const MusicEntry* piece = FindPieceById(target);
    if (piece == nullptr) return;
    std::unique_ptr<AMusicStream> stream = source.CreateStream(piece->file.GetText());
    if (!stream) return;
    slot.stream = std::move(stream);
    slot.piece = piece;
    slot.stream->Play(Loops(*piece));
    slot.state = kPlaying;
    slot.fade = 1.0f;
    SetSlotVolume(slot, musicDS);
    zq_musiclevel.SetFloat(piece->level);
    mCurrentLevel = piece->level;
    mActiveSlot = i;
    NotePrevious(*piece);
  }
}

void MusicPlayer::ChangeLevel(int musicDS) {
  const float level = zq_musiclevel.GetFloat();
  // Small moves are not taken over, so they add up: from 0.50, a level of 0.53 does nothing, but
  // 0.56 is then 0.06 away and switches.
  if (std::fabs(level - mCurrentLevel) < 0.05f) return;
  // Taken over before the checks below, so a level without a fitting piece or stream is not tried
  // again at each update.
  mCurrentLevel = level;
  if (mCurrent == nullptr) return;
  const MusicEntry* piece = FindEntryForLevel(*mCurrent);
  if (piece == nullptr) return;

  int mode = kMusicStart;
  if (const MusicEntry* active = mSlots[mActiveSlot].piece) {
    // The key must equal the level exactly: a transition with target 0.5 is found at 0.5 but not
    // at 0.51. Without a match the switch is immediate.
    const auto found = active->transitions.find(mCurrentLevel);
    if (found != active->transitions.end()) {
      const MusicTransition& transition = found->second;
      mode = transition.mode;
      if (!transition.file.IsEmpty()) {
        MusicEntry bridge;
        bridge.file = transition.file;
        // UpdateSlot knows a transition piece by this id and fades in the piece named by next near
        // its end.
        bridge.id = "-1";
        bridge.next = piece->id;
        bridge.level = mCurrentLevel;
        // Kept in a member because the slot stores only a pointer, which must outlive this call.
        mTransitionPiece = std::move(bridge);
        piece = &mTransitionPiece;
      }
    }
  }

  // With slot 0 playing at 1.0, slot 1 fading out at 0.3 and slot 2 fading in at 0.2, the weights
  // are 1.0, 0.3 and 0.4, so slot 1 is replaced. If all weigh 1 or more, slot 0 is.
  int k = 0;
  float best = 1.0f;
  for (int i = 0; i < kSlotCount; ++i) {
    const Slot& slot = mSlots[i];
    if (slot.piece == piece) return;
    if (!slot.stream) {
      k = i;
    } else if (Weight(slot) < best) {
      k = i;
      best = Weight(slot);
    }
  }

  // Read before any slot is emptied, since the active one may be among them. The sync modes start
  // the new piece at this position.
  float position = 0.0f;
  if (mSlots[mActiveSlot].stream) mSlots[mActiveSlot].stream->GetTime(position);
  if (mode == kMusicStart) {
    StopAll();
    k = 0;
  } else {
    DestroySlot(mSlots[k]);
  }

  AMusicStreamSource& source = Streams();
  std::unique_ptr<AMusicStream> stream = source.CreateStream(piece->file.GetText());
  if (!stream) return;
  Slot& slot = mSlots[k];
  slot.stream = std::move(stream);
  if (mode == kMusicFadeSync || mode == kMusicShortFadeSync) slot.stream->SetStartTime(position);
  slot.stream->Play(Loops(*piece));
  // Relies on the order of the mode constants: 0 and 1 fade slowly, 2 and 3 quickly, and 4 starts
  // at once.
  slot.state = mode == kMusicStart ? kPlaying : (mode <= kMusicFadeSync ? kFadeIn : kQuickFadeIn);
  slot.piece = piece;
  if (mode == kMusicStart) {
    slot.fade = 1.0f;
    SetSlotVolume(slot, musicDS);
  } else {
    slot.fade = 0.0f;
    SetSlotVolume(slot, -10000);
  }
  // Must follow the setting of the state, which PauseSlot saves so that a fade-in can begin when
  // the volume returns.
  if (mMusicLinear == 0.0f) PauseSlot(slot);
  mActiveSlot = k;
  NotePrevious(*piece);

  // Outgoing pieces fade from where they are: one at 0.4 is gone after about two seconds of a slow
  // fade. After an immediate start the other slots are already empty.
  for (int i = 0; i < kSlotCount; ++i) {
    if (i == k || !mSlots[i].stream) continue;
    mSlots[i].state = mode <= kMusicFadeSync ? kFadeOut : kQuickFadeOut;
  }
}
