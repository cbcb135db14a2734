// The host's checks of a client's hello, and the other checks of what peers send while joining
// and starting a match: the texts a refusal and a leaving player may name, and the map a host may
// have its clients load. Pure functions of their inputs, and the record of wrong passwords.
#pragma once

#include <cstdint>
#include <deque>

#include "baselib/blstring.h"

namespace Net {
class MPHelloEvent;
}

// The program's version texts (as the server description publishes them: major and minor in
// decimal, the version type's text).
struct JoinVersion {
  BLString major;
  BLString minor;
  BLString type;
  // From zq_ver_major, zq_ver_minor and zq_ver_type.
  static JoinVersion OfProgram();
};

// What the host holds a hello against.
struct JoinTerms {
  JoinVersion version;
  BLWString modName;
  // The host's game mode index (0 to 2) and its content value for that mode.
  int modeIndex = 0;
  uint32_t contentValue = 0;
  // The host's password as it travels (JoinPasswordDigest; empty: none).
  BLString passwordDigest;
};

// The hello's refusal reason in the order of the checks, null when it passes: the version texts
// each equal ignoring case ("ID_MULTIPLAYER_WRONGVERSION"), the mod name ignoring case
// ("ID_MULTIPLAYER_WRONGMOD"), the content value of the host's mode
// ("ID_MULTIPLAYER_CONTENTMISMATCH"), the password ignoring case, or at once when
// `passwordLocked` ("ID_MULTIPLAYER_WRONGPASSWORD"), and the name: cleaned as every peer's name
// (CleanPlayerName), one that shows nothing or that `nameTaken` holds for
// ("ID_MULTIPLAYER_DUPLICATE_NAME"). `cleanName` receives the cleaned name.
const char* CheckJoin(const Net::MPHelloEvent& hello, const JoinTerms& terms, bool passwordLocked,
                      bool (*nameTaken)(const BLWString& name), BLWString& cleanName);

// One of the ten reasons a host gives for sending a client away.
bool IsDisconnectionReason(const char* textId);
// "ID_MULTIPLAY_LEAVE" or "ID_MULTIPLAYER_LEAVELOBBY", the texts of a player who left.
bool IsLeaveText(const char* textId);
// A match's map to load: start kind 3 or 4, 2 to 4 players, and a name of a map file in the
// maps folder ("mod:Maps/" and the name, with ".zqm" when it has no extension, must stay in its
// device and end in ".zqm").
bool IsMatchMapRequest(int32_t startKind, int32_t players, const BLWString& mapName);

// The wrong passwords of each address (at most 256 addresses, the oldest forgotten first): after
// three in a row, each within 30 s of the one before, the address is refused without a comparison
// for 30 s from the third. A right password clears the address.
class JoinPasswordGuard {
 public:
  static constexpr int kAttempts = 3;
  static constexpr double kLockSeconds = 30.0;
  static constexpr size_t kAddresses = 256;

  bool IsLocked(const BLString& address, double now) const;
  void NoteWrong(const BLString& address, double now);
  void NoteRight(const BLString& address);
  void Clear() { mRecords.clear(); }

 private:
  struct Record {
    BLString address;
    int wrong = 0;
    double last = 0.0;
    double lockedUntil = -1.0;
  };
  Record* Find(const BLString& address);
  const Record* Find(const BLString& address) const;
  std::deque<Record> mRecords;
};
