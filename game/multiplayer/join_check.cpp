/*
 * Decides whether a hello passes, which texts and map requests of a peer are acceptable, and when
 * an address is shut out for wrong passwords. CheckJoin stops at the first mismatch and does not
 * touch the JoinPasswordGuard: its caller asks IsLocked before it and reports the outcome with
 * NoteWrong or NoteRight after it. The guard has no clock of its own, so the times passed to it
 * must come from one clock that counts in seconds and does not run backwards.
 */
#include "game/multiplayer/join_check.h"

#include <cstring>

#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "net/mp_events_session.h"

namespace {

// A client shows a reason only if it is listed here, so a new refusal text of CheckJoin or OnHello
// has to be added too.
constexpr const char* kDisconnectionReasons[] = {
    "ID_MULTIPLAYER_WRONGVERSION",  "ID_MULTIPLAYER_WRONGMOD",       "ID_MULTIPLAYER_CONTENTMISMATCH",
    "ID_MULTIPLAYER_WRONGPASSWORD", "ID_MULTIPLAYER_DUPLICATE_NAME", "ID_MULTIPLAYER_CONNECTION_BROKEN",
    "ID_MULTIPLAYER_SERVERCLOSED",  "ID_MULTIPLAYER_KICKED",         "ID_MULTIPLAYER_GAMEBUSY",
    "ID_MULTIPLAYER_GAMEFULL",
};

constexpr const char* kLeaveTexts[] = {"ID_MULTIPLAY_LEAVE", "ID_MULTIPLAYER_LEAVELOBBY"};

bool IsOneOf(const char* text, const auto& list) {
  // strcmp must not see null. The comparison is exact, so a text in another case is not in the
  // list.
  if (text == nullptr) return false;
  for (const char* entry : list)
    if (std::strcmp(text, entry) == 0) return true;
  return false;
}

bool SameNoCase(const BLString& a, const BLString& b) { return BLAnsiCompareNoCase(a.GetText(), b.GetText()) == 0; }

int IntVar(const char* name, int fallback) {
  const BLCVarManager* cvars = BLCVarManager::GetInstance();
  const BLCVar* var = cvars != nullptr ? cvars->Find(name) : nullptr;
  return var != nullptr ? var->GetInt() : fallback;
}

BLString TextVar(const char* name, const char* fallback) {
  const BLCVarManager* cvars = BLCVarManager::GetInstance();
  const BLCVar* var = cvars != nullptr ? cvars->Find(name) : nullptr;
  return var != nullptr ? var->GetString() : BLString(fallback);
}

}  // namespace

JoinVersion JoinVersion::OfProgram() {
  // With none of the variables present the result is "2", "0" and "f".
  return JoinVersion{BLString::FromFormat("%d", IntVar("zq_ver_major", 2)),
                     BLString::FromFormat("%d", IntVar("zq_ver_minor", 0)), TextVar("zq_ver_type", "f")};
}

const char* CheckJoin(const Net::MPHelloEvent& hello, const JoinTerms& terms, bool passwordLocked,
                      bool (*nameTaken)(const BLWString& name), BLWString& cleanName) {
  if (!SameNoCase(hello.mVersionMajor, terms.version.major) || !SameNoCase(hello.mVersionMinor, terms.version.minor) ||
      !SameNoCase(hello.mVersionType, terms.version.type))
    return "ID_MULTIPLAYER_WRONGVERSION";
  if (BLWideCompareNoCase(hello.mModName.GetText(), terms.modName.GetText()) != 0) return "ID_MULTIPLAYER_WRONGMOD";
  // The index is forced into 0 to 2 before it selects a content value: 3 or -1 both select mode 0.
  const int mode = terms.modeIndex >= 0 && terms.modeIndex < 3 ? terms.modeIndex : 0;
  if (hello.mContentValues[mode] != terms.contentValue) return "ID_MULTIPLAYER_CONTENTMISMATCH";
  // The password travels as its digest, which is the same for texts that differ in case only.
  if (passwordLocked || !SameNoCase(hello.mPassword.ToNarrow(), terms.passwordDigest))
    return "ID_MULTIPLAYER_WRONGPASSWORD";
  // The name is cleaned before the lookup, because the cleaned form is the one the caller stores.
  // A refusal further up leaves cleanName untouched.
  cleanName = CleanPlayerName(hello.mPlayerName);
  if (!Game::HasVisibleText(cleanName) || (nameTaken != nullptr && nameTaken(cleanName)))
    return "ID_MULTIPLAYER_DUPLICATE_NAME";
  return nullptr;
}

bool IsDisconnectionReason(const char* textId) { return IsOneOf(textId, kDisconnectionReasons); }

bool IsLeaveText(const char* textId) { return IsOneOf(textId, kLeaveTexts); }

bool IsMatchMapRequest(int32_t startKind, int32_t players, const BLWString& mapName) {
  if (startKind != 3 && startKind != 4) return false;
  if (players < 2 || players > 4) return false;
  // The path test runs on the raw name before a URL is built from it.
  if (mapName.IsEmpty() || !BLPathStaysInDevice(mapName.GetText())) return false;
  const BLWString url = Game::GetStartMapUrl(startKind, mapName);
  const int length = url.GetLength();
  // More than four characters are required, so the extension alone is no map.
  return length > 4 && BLWideCompareNoCase(url.Right(4).GetText(), u".zqm") == 0;
}

// ---------------------------------------------------------------------------------------------
// Wrong passwords

JoinPasswordGuard::Record* JoinPasswordGuard::Find(const BLString& address) {
  for (Record& record : mRecords)
    if (record.address == address) return &record;
  return nullptr;
}

const JoinPasswordGuard::Record* JoinPasswordGuard::Find(const BLString& address) const {
  for (const Record& record : mRecords)
    if (record.address == address) return &record;
  return nullptr;
}

bool JoinPasswordGuard::IsLocked(const BLString& address, double now) const {
  const Record* record = Find(address);
  // The end is exclusive: a lock set at 100 holds at 129.9 and is over at 130.
  return record != nullptr && now < record->lockedUntil;
}

void JoinPasswordGuard::NoteWrong(const BLString& address, double now) {
  Record* record = Find(address);
  if (record == nullptr) {
    // Makes room first, so the count stays at 256. The front is the address entered first; a later
    // wrong password does not move its record back.
    if (mRecords.size() >= kAddresses) mRecords.pop_front();
    mRecords.push_back(Record{address});
    record = &mRecords.back();
  }
  // A negative lockedUntil means that no lock was set.
  if (record->lockedUntil >= 0.0 && now >= record->lockedUntil) {
    // The lock has run out: the address starts afresh.
    record->wrong = 0;
    record->lockedUntil = -1.0;
  }
  // Wrong passwords at 0, 20 and 45 s have gaps of 20 and 25 s, so the third locks until 75. At 0
  // and 31 s the gap is too long, and the second counts as the first again.
  if (record->wrong > 0 && now - record->last > kLockSeconds) record->wrong = 0;
  ++record->wrong;
  record->last = now;
  if (record->wrong >= kAttempts) record->lockedUntil = now + kLockSeconds;
}

void JoinPasswordGuard::NoteRight(const BLString& address) {
  for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
    if (it->address != address) continue;
    mRecords.erase(it);
    // Must leave the loop here, as erasing invalidates the iterator. NoteWrong adds an address
    // only when Find has none, so there is no second record to look for.
    return;
  }
}
