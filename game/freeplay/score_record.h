// The published score record: the comma-separated text in which a result goes to the online
// ranking service. The single-player form is "1,board,points,seconds,fingerprint,frame ms,1,
// random,random,language,name", the multiplayer form "2,number + 15,points,seconds,fingerprint,
// frame ms,players,random,random,language,career rank,name". The fingerprint is cut to its low
// 24 bits, the two random numbers (drawn anew for every record) to theirs. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class EFreeplay;

// The board number of a single-player record: in a freeplay game the handed-in number plus 15;
// otherwise the number itself, plus 5 above 15 (campaign missions past 15 skip the freeplay
// boards 16 to 20).
int32_t ScoreRecordBoard(int32_t number, bool freeplayGame);

// The record of a result. `number` is the freeplay map number or the campaign mission index;
// the form follows the running session (multiplayer or not).
BLString FormatScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                           uint32_t fingerprint);

// The record of the running freeplay game: its map number, its players (1 outside a
// multiplayer session), the controller's points and the play time in seconds.
BLString BuildScoreRecord(const EFreeplay& freeplay, const BLString& name, int32_t seconds);
