// Voice control: the queue of recognised words (tokens) that forms a spoken sentence, the token
// kinds, and the token console commands through which an outside recogniser, a key binding, a
// script or the player hands each recognised word to the game.
//
// Each token command turns its word into a token and queues it with `EVoiceCommands::QueueCommand`.
// The first token of the queue (the head) decides what the sentence means: each new token may act
// at once (`OnQueued`), then the head is asked to carry out the sentence (`Execute`). A sentence
// that is done or rejected empties the queue. The sentence rules (voice_tokens.cpp) reach the game
// through the interfaces of audio/voice/voice_game.h.
//
// Main thread only: the token commands run when the console executes them.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/singleton.h"

class BLCVar;
class EVoiceCommands;

// What a token answers; both VR_DONE and VR_REJECTED end the sentence. VR_RESTART is a queue
// policy only: the queue is emptied before the token is appended.
enum VoiceResult { VR_INCOMPLETE = 0, VR_DONE = 1, VR_REJECTED = 2, VR_RESTART = 3 };

enum VoiceTokenKind {
  VT_COMMAND = 1,
  VT_LETTER = 2,
  VT_NUMBER = 3,
  VT_VEHICLE = 4,
  VT_CREW = 5,
  VT_LOCATION = 6,
  VT_CAMPOS = 7,
};

// The command words (the value of a VT_COMMAND token).
enum VoiceCommand {
  VC_QUIT = 1,
  VC_SELECT = 2,
  VC_GOHOME = 3,
  VC_EMPTYCAR = 4,
  VC_SWITCH_FIRE = 5,
  VC_SWITCH_POLICE = 6,
  VC_SWITCH_AMBULANCE = 7,
  VC_SWITCH_TEC = 8,
  VC_CLOSE = 9,
  VC_SEND = 10,
  VC_SENDTO = 11,
  VC_ADDCREW = 12,
  VC_REMOVECREW = 13,
  VC_ADDVEHICLE = 14,
  VC_REMOVEVEHICLE = 15,
  VC_BRIEFING = 16,
  VC_OBJECTIVES = 17,
  VC_MAP = 18,
  VC_TIPS = 19,
  VC_QUEST = 20,
  VC_MAINMENU = 21,
  VC_CAMERA = 22,
  VC_SET = 23,
  VC_DELETE = 24,
};

// One recognised word. Owned by the queue from the moment it is queued.
class EVoiceToken {
 public:
  EVoiceToken(int32_t kind, int32_t value) : mKind(kind), mValue(value) {}
  virtual ~EVoiceToken() = default;
  EVoiceToken(const EVoiceToken&) = delete;
  EVoiceToken& operator=(const EVoiceToken&) = delete;

  // Carries out the sentence formed by the whole queue (this token is its head).
  virtual VoiceResult Execute(EVoiceCommands& queue) = 0;
  // Right after this token was queued.
  virtual VoiceResult OnQueued(EVoiceCommands& queue) {
    (void)queue;
    return VR_INCOMPLETE;
  }
  // Before this token is appended: VR_RESTART empties the queue first.
  virtual VoiceResult GetQueuePolicy(const EVoiceCommands& queue) const {
    (void)queue;
    return VR_INCOMPLETE;
  }

  int32_t GetKind() const { return mKind; }
  int32_t GetValue() const { return mValue; }

 private:
  int32_t mKind;
  int32_t mValue;
};

class EVoiceCommandToken final : public EVoiceToken {
 public:
  explicit EVoiceCommandToken(int32_t command) : EVoiceToken(VT_COMMAND, command) {}
  // A VC_SENDTO word abandons the vehicle order that waits for its target position.
  ~EVoiceCommandToken() override;
  VoiceResult Execute(EVoiceCommands& queue) override;
  VoiceResult OnQueued(EVoiceCommands& queue) override;
  VoiceResult GetQueuePolicy(const EVoiceCommands& queue) const override;
};

// A grid column: 0 for "a".
class EVoiceLetterToken final : public EVoiceToken {
 public:
  explicit EVoiceLetterToken(int32_t column) : EVoiceToken(VT_LETTER, column) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
  VoiceResult OnQueued(EVoiceCommands& queue) override;
};

// A grid row or a vehicle number.
class EVoiceNumberToken final : public EVoiceToken {
 public:
  explicit EVoiceNumberToken(int32_t number) : EVoiceToken(VT_NUMBER, number) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
};

// A vehicle word, 0 to 27.
class EVoiceVehicleToken final : public EVoiceToken {
 public:
  explicit EVoiceVehicleToken(int32_t index) : EVoiceToken(VT_VEHICLE, index) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
  VoiceResult OnQueued(EVoiceCommands& queue) override;
};

// A crew word, 0 to 12.
class EVoiceCrewToken final : public EVoiceToken {
 public:
  explicit EVoiceCrewToken(int32_t index) : EVoiceToken(VT_CREW, index) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
  VoiceResult OnQueued(EVoiceCommands& queue) override;
};

// A voice location identifier.
class EVoiceLocationToken final : public EVoiceToken {
 public:
  explicit EVoiceLocationToken(int32_t identifier) : EVoiceToken(VT_LOCATION, identifier) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
};

// A camera position 1 to 3, else 0.
class EVoiceCamPosToken final : public EVoiceToken {
 public:
  explicit EVoiceCamPosToken(int32_t position) : EVoiceToken(VT_CAMPOS, position) {}
  VoiceResult Execute(EVoiceCommands& queue) override;
};

// The one voice command queue, made at the game layer's start-up.
class EVoiceCommands : public BLSingleton<EVoiceCommands> {
 public:
  EVoiceCommands() = default;
  // Deletes every token still queued.
  virtual ~EVoiceCommands();
  EVoiceCommands(const EVoiceCommands&) = delete;
  EVoiceCommands& operator=(const EVoiceCommands&) = delete;

  // Appends the token (after the queue policy) and lets the sentence advance. Takes ownership;
  // null is ignored.
  void QueueCommand(EVoiceToken* token);
  // Puts the token before the head and lets the sentence advance (no queue policy). Takes
  // ownership; null is ignored.
  void QueueCommandFirst(EVoiceToken* token);
  // Deletes every queued token. While a token of this queue is still running (a word that
  // queues another word), the removed tokens are deleted when the outermost queue call returns.
  void Clear();
  // The token at a 0-based position (0 is the head), null past the end.
  EVoiceToken* GetToken(int index) const;
  int GetCount() const { return mQueue.GetCount(); }

 private:
  // Steps after the token is in the queue: its OnQueued, the head's Execute, the clearing.
  void Advance(EVoiceToken* token);
  void DeleteRetired();

  BLList<EVoiceToken*> mQueue;    // owned, head first
  BLList<EVoiceToken*> mRetired;  // owned: cleared while a queue call runs
  int mDepth = 0;                 // queue calls running
};

// When set, a position or location word that no selected vehicle can take moves the camera
// there instead.
extern BLCVar zq_voicecamctrl;

// The numbered speech samples: "mod:Audio/FX/voices/Speech/speech%d.wav", samples 1 to 9 with
// two digits ("speech01.wav").
BLWString VoiceSpeechSampleUrl(int sample);
// A vehicle's radio answer in its voice folder: "mod:Audio/FX/voices/Speech/<folder>/call%d.wav",
// the folder by the prototype's "Gender" (0 "Man", 1 "Woman", 2 "Kid", 3 "Animal", 4 "noGender";
// any other value "Man").
BLWString VoiceCallSampleUrl(int gender, int call);
inline constexpr const char16_t* kVoiceErrorSampleUrl = u"mod:Audio/FX/misc/error.wav";
// Played when no vehicle carries the number asked for.
inline constexpr const char16_t* kVoiceNoVehicleSampleUrl = u"mod:Audio/FX/voices/speech/Woman/call161.wav";
