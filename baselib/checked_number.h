// Numbers from outside the program (map records, object records, archives, network deltas, raw
// file structs) reach the maths through these readers, which share one rule: a number is taken
// only when it is finite. A refused number leaves the target as it was; an archive that meets one
// is marked failed, so that its reader's usual failure path runs.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLArchive;
class BLFile;

// The rule: true for a finite number.
bool BLNumberAccepted(float value);
bool BLNumberAccepted(const eng::Vec3& value);
bool BLNumberAccepted(const eng::Mat3& value);

// A 32-bit little-endian float of a map or object record; false when cut short or refused.
bool BLReadCheckedFloat(BLFile* file, float& value);
// The float stored little-endian in four bytes of a raw struct; false when refused.
bool BLCheckedFloatFromBytes(const unsigned char* bytes, float& value);

// Archive reads: false (and the archive marked failed) when cut short or refused.
bool BLReadCheckedFloat(BLArchive& archive, float& value);
bool BLReadCheckedVector(BLArchive& archive, eng::Vec3& value);
bool BLReadCheckedMatrix(BLArchive& archive, eng::Mat3& value);

// A name or text taken from a file, made safe for the log and the console: control characters
// (below 32 but the tab, and 127) become \xNN, so that a damaged file can neither break nor forge
// log lines. The log writes every line through it.
BLString BLLogSafe(const char* text);
BLString BLLogSafe(const BLString& text);
// True when BLLogSafe would change the text.
bool BLNeedsLogEscape(const char* text);
