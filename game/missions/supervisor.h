// ESupervisor: the supervisor who talks to the player during a mission. It queues hints (a
// spoken line with its text in the message ticker) and supervisor messages (a video clip in the
// HUD's supervisor window with a separate voice) and presents them one after another: hints
// before waiting messages, never while a voice still speaks or the window is busy, nothing while
// a cut-scene holds it, and after a release only once its delay has passed. Supervisor videos
// started on a host are sent to its peers.
//
// One instance (ESupervisor::Create at the game's start, Destroy at shut-down); the game
// session updates it every frame with the frame time. What it needs of the game, the sound
// system and the HUD goes through ESupervisorHost, which the game session installs (the default
// does nothing: no mission, no window, no sound). Main thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "baselib/blstring.h"
#include "baselib/singleton.h"

class ESupervisorHost {
 public:
  virtual ~ESupervisorHost() = default;

  // --- The running game ---
  // A game session with a running mission that has its cut-scene controller.
  virtual bool HasMissionController() const { return false; }
  // The controller plays a cut-scene.
  virtual bool IsCutsceneRunning() const { return false; }
  virtual bool IsGamePaused() const { return false; }
  // This machine hosts a multiplayer game with peers.
  virtual bool IsHostingPeers() const { return false; }
  // Queues the supervisor video event for the peers (narrow file names).
  virtual void SendPlayVideo(const BLString& videoFile, const BLString& voiceFile) {
    (void)videoFile;
    (void)voiceFile;
  }
  virtual float GetScreenWidth() const { return 1024.0f; }
  // The game's own hint presentation (the voice found by name and its text on screen): whether
  // the game has it, and playing one (stops the old handle first; answers the new handle, 0
  // when no voice started).
  virtual bool HasGameHint() const { return false; }
  virtual int32_t PlayGameHint(const BLString& name, int32_t oldHandle, float x, float y) {
    (void)name;
    (void)oldHandle;
    (void)x;
    (void)y;
    return 0;
  }

  // --- Sound ---
  // A 2D sample repeated on the peers of a host; answers its handle, 0 when it did not start.
  virtual int32_t PlaySample2D(const BLWString& file) {
    (void)file;
    return 0;
  }
  // A 2D sample on this machine only.
  virtual int32_t PlayLocalSample2D(const BLWString& file) {
    (void)file;
    return 0;
  }
  virtual void StopSample(int32_t handle) { (void)handle; }
  virtual bool IsSampleAudible(int32_t handle) const {
    (void)handle;
    return false;
  }
  // Puts the sample into a volume category (2 voice, 4 video) and applies its volume.
  virtual void SetSampleCategory(int32_t handle, int32_t category) {
    (void)handle;
    (void)category;
  }

  // --- The HUD ---
  // The supervisor window: whether it exists, playing a video (with the handle of a separate
  // sound that belongs to it, 0 for none), whether it shows a video now, whether it is busy
  // (opening, closing or playing), pausing and resuming its video, and stopping it and closing.
  virtual bool HasWindow() const { return false; }
  virtual void PlayWindowVideo(const BLWString& videoFile, int32_t soundHandle) {
    (void)videoFile;
    (void)soundHandle;
  }
  virtual bool WindowHasVideo() const { return false; }
  virtual bool IsWindowBusy() const { return false; }
  virtual void PauseWindowVideo(bool pause) { (void)pause; }
  virtual void CloseWindow() {}
  // The message ticker shows the text id's text with its three display values.
  virtual void AddTickerText(const BLWString& textId, float first, float second, float third) {
    (void)textId;
    (void)first;
    (void)second;
    (void)third;
  }
  // The objectives window's replay button: the last presentation (true: a supervisor message).
  virtual void SetLastPresentation(const BLWString& textId, bool supervisorMessage) {
    (void)textId;
    (void)supervisorMessage;
  }
};

// Installs the host (null puts the do-nothing default back).
void SetSupervisorHost(ESupervisorHost* host);
ESupervisorHost& GetSupervisorHost();

struct ESupervisorMessage {
  static constexpr int32_t kHint = 0;
  static constexpr int32_t kMessage = 1;
  int32_t kind = kHint;
  BLWString textId;
  BLWString voiceFile;
  BLWString videoFile;
};

class ESupervisor : public BLSingleton<ESupervisor> {
 public:
  // A message named N plays "lang:Supervisor/N.ogv" with the voice
  // "lang:Audio/FX/voices/Supervisor/N.wav"; when its video is missing, one of the general
  // videos "base:video/international_01.ogv" to "_03.ogv" shows instead.
  static constexpr int32_t kGeneralVideos = 3;
  // The volume categories of a hint voice and of a message's separate voice.
  static constexpr int32_t kHintCategory = 2;
  static constexpr int32_t kVideoCategory = 4;

  // A message named after the name (its text id); an empty name, or one that would leave its
  // device, queues nothing.
  void QueueMessage(const BLWString& name);
  // The same with an empty text id (the tutorial shows its own text).
  void QueueMessageWithoutText(const BLWString& name);
  // Needs a running mission with its cut-scene controller. Outside a cut-scene the hint queues
  // before the first waiting message; during one it plays at once and never enters the queue.
  void PlayHint(const BLWString& textId, const BLWString& voiceFile);
  // Held while a cut-scene runs: nothing presents, the window's video pauses.
  void Hold();
  // Lets the queue go on after `delaySeconds` of frames; the window's video continues.
  void Release(float delaySeconds);
  // Plays the video in the window; a video that does not open is replaced by a general one with
  // the voice as its sound (no voice: nothing). A host sends it to its peers.
  void PlayVideo(const BLWString& videoFile, const BLWString& voiceFile);
  // The host's supervisor video arriving on a peer: names that leave their device, lie outside
  // "lang:Supervisor/" and "base:video/" (video) or "lang:Audio/" (voice), or end in anything
  // but ".ogv" (video) or ".wav" (voice) are ignored with one "?" line; false then.
  bool PlayVideoFromHost(const BLString& videoFile, const BLString& voiceFile);
  // Drops the queue, stops a hint voice still audible, stops and closes the window; not held.
  void Clear();
  // Once per frame with the frame's time in seconds.
  void Update(float frameTime);

  int32_t GetQueuedCount() const { return static_cast<int32_t>(mQueue.size()); }
  const std::deque<ESupervisorMessage>& GetQueue() const { return mQueue; }
  int32_t GetVoiceHandle() const { return mVoiceHandle; }
  bool IsHeld() const { return mHeld; }
  float GetDelay() const { return mDelay; }
  // A hint voice still speaks.
  bool IsHintPlaying() const { return mVoiceHandle != -1; }

 private:
  friend class BLSingleton<ESupervisor>;
  ESupervisor() = default;
  ~ESupervisor();

  void Queue(const BLWString& name, bool withText);
  void Present(const ESupervisorMessage& message);

  std::deque<ESupervisorMessage> mQueue;
  int32_t mVoiceHandle = -1;
  bool mHeld = false;
  float mDelay = 0.0f;
};
