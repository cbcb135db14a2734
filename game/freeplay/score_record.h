// The published score record: the comma-separated text in which a result goes to the online
// ranking service. The single-player form is "1,board,points,seconds,fingerprint,frame ms,1,
// random,random,language,name", the multiplayer form "2,number + 15,points,seconds,fingerprint,
// frame ms,players,random,random,language,career rank,name". The fingerprint is cut to its low
// 24 bits, the two random numbers (drawn anew for every record) to theirs.
//
// What leaves the program is the published text: the record's check value, a comma and the
// record, scrambled into lower-case letters. Both steps are keyless and public (see
// docs/design/freeplay.md): the check value shows a record changed by accident or by a careless
// hand, the scrambling keeps the text to letters and different on every call; neither hides
// anything from someone who reads this code. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class EFreeplay;

// The board number of a single-player record: in a freeplay game the handed-in number plus 15;
// otherwise the number itself, plus 5 above 15 (campaign missions past 15 skip the freeplay
// boards 16 to 20).
int32_t ScoreRecordBoard(int32_t number, bool freeplayGame);

// The plain record of a result. `number` is the freeplay map number or the campaign mission
// index; the form follows the running session (multiplayer or not).
BLString BuildPlainScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                               uint32_t fingerprint);

// The published text of a result: the plain record with its check value in front, scrambled.
BLString FormatScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                           uint32_t fingerprint);

// The record of the running freeplay game: its map number, its players (1 outside a
// multiplayer session), the controller's points, the play time in seconds and the controller's
// data fingerprint; published as FormatScoreRecord does.
BLString BuildScoreRecord(const EFreeplay& freeplay, const BLString& name, int32_t seconds);

// The check value of a record: four signed 32-bit hashes of its characters (the base library's
// hash, each from a fixed public seed), "%d,%d,%d,%d".
BLString ComputeScoreCheckValue(const BLString& record);

// The joined text in lower-case letters: an eight-letter random salt, then two letters a byte,
// each byte masked by a stream drawn from the salt. Differs on every call.
BLString ScrambleScoreRecord(const BLString& joined);
// The joined text back; false (output empty) for a text that no scrambling gives: a length
// that is not 8 plus an even number, a letter outside "a" to "p", a byte 0.
bool UnscrambleScoreRecord(const BLString& scrambled, BLString& joined);
// A published text taken apart into check value (its first four fields) and record; false for
// a text that does not unscramble or has fewer than five fields. The caller compares the check
// value with ComputeScoreCheckValue(record).
bool DecodeScoreRecord(const BLString& published, BLString& checkValue, BLString& record);
