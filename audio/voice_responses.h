// Unit voice responses: units answer orders with a spoken acknowledgement, and persons cry out
// on events (injured, carried, shot, ...). A response table maps a command or reason name to a
// list of short recordings; one is picked at random and played in the speaker's voice, found in
// "mod:/Audio/fx/voices/<voice set>/<variant>/<file>", trying lower variants down to 0 when a
// variant has no such recording.
//
//  audiocommands.xml  <commands><command name="move"><sample file="move1.wav"/>...</command>
//  audioscreams.xml   <screams><reason name="injured"><sample file="ouch.wav"/>...</reason>
//
// Acknowledgements are local 2D sounds, one per command every 4 seconds; cries are 3D sounds
// mirrored to multiplayer peers, at most one per game tick across all units. The time, the game
// tick and the random choice come from a host the game session installs (tests put in a fake).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "engine/math.h"

struct VoiceResponseEntry {
  BLWString name;
  std::vector<BLWString> samples;  // file names in file order
  int sampleCount = 0;
};

// What the responses ask of the running game.
class EVoiceResponseHost {
 public:
  virtual ~EVoiceResponseHost() = default;
  // The engine timer's time in seconds.
  virtual float GetTime() const = 0;
  // The game session's current tick number.
  virtual int GetTickNumber() const = 0;
  // A random number 0..RAND_MAX.
  virtual int Random() = 0;
};

class EVoiceResponses {
 public:
  static constexpr float kCommandSilence = 4.0f;  // seconds between two answers to one command

  EVoiceResponses() = default;
  // A table going away stops being one of the session's.
  ~EVoiceResponses();
  EVoiceResponses(const EVoiceResponses&) = delete;
  EVoiceResponses& operator=(const EVoiceResponses&) = delete;

  // The host of every table; null puts back the default (the steady clock, tick 0, rand()).
  static void SetHost(EVoiceResponseHost* host);
  static EVoiceResponseHost& GetHost();
  // The game session's two tables, the acknowledgements of commands and the cries for reasons,
  // through which every unit speaks; null until their owner installs them (and after it took
  // them back with nulls).
  static void SetSessionTables(EVoiceResponses* commands, EVoiceResponses* screams);
  static EVoiceResponses* GetCommandVoices() { return sCommandVoices; }
  static EVoiceResponses* GetScreamVoices() { return sScreamVoices; }
  // The tick at which a cry last played (0 at program start).
  static int GetLastReasonTick() { return sLastReasonTick; }
  static void SetLastReasonTick(int tick) { sLastReasonTick = tick; }

  // Empty the table and read the file ("command" or "reason" entries); false when it cannot be
  // read or has no root element (the table stays empty).
  bool LoadCommands(const char16_t* url);
  bool LoadReasons(const char16_t* url);
  void Clear();

  // A spoken acknowledgement of a command, heard on this machine only. The position is not used.
  void PlayCommandResponse(const char16_t* command, const char* voiceSet, int variant, const eng::Vec3& position);
  // A cry at the position, mirrored to peers; the sound handle, or 0 when nothing played.
  int PlayReasonResponse(const char16_t* reason, const char* voiceSet, int variant, const eng::Vec3& position);

  const VoiceResponseEntry* Find(const char16_t* name) const;
  int GetEntryCount() const { return mEntries.GetCount(); }

  static constexpr const char16_t* kCommandFile = u"mod:/Specs/audiocommands.xml";
  static constexpr const char16_t* kReasonFile = u"mod:/Specs/audioscreams.xml";

 private:
  bool Load(const char16_t* url, const char* element);
  // The recording of `sample` for the voice set and variant, trying lower variants down to 0;
  // `play` starts it and answers the handle. 0 when none played.
  template <class Play>
  static int PlayVariant(const char* voiceSet, int variant, const BLWString& sample, Play play);

  BLMapTree<BLWString, VoiceResponseEntry> mEntries;
  BLMapTree<BLWString, float> mLastPlayed;  // command table: when a response was last asked for
  static inline int sLastReasonTick = 0;
  static inline EVoiceResponses* sCommandVoices = nullptr;
  static inline EVoiceResponses* sScreamVoices = nullptr;
};
