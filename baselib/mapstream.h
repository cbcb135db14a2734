// Record fields of maps (.zqm) and binary object records: strings, vectors and rotation matrices
// written to and read from an open BLFile as plain little-endian fields, without tags, padding
// or alignment.
//
//   32-bit integer   4           little-endian
//   narrow string    4 + n + 1   32-bit count n, the n characters, one zero byte
//   wide string      4 + 2n + 2  32-bit count n, the n UTF-16 units, one zero unit
//   vector           12          x, y, z as 32-bit floats
//   rotation matrix  36          the nine floats of a 3 x 3 matrix, row by row
//
// Every operation answers true only when all its bytes were moved, and false at once for a null
// file. Nothing is printed. Readers are bounded: a count that the rest of the file cannot hold
// (or above kBLMaxStreamStringLength) fails before anything is allocated and leaves the target
// as it was; vectors and matrices must hold finite numbers, and writing one that does not is
// refused before any byte is written, so that every written record reads back.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLFile;

// Longest string a record may hold, in characters.
inline constexpr int kBLMaxStreamStringLength = 1 << 24;

bool WriteStreamUInt32(BLFile* file, uint32_t value);
bool ReadStreamUInt32(BLFile* file, uint32_t& value);
bool WriteStreamInt32(BLFile* file, int32_t value);
bool ReadStreamInt32(BLFile* file, int32_t& value);
bool WriteStreamString(BLFile* file, const BLString& text);
// The text's length afterwards is the position of its first zero character (at most n).
bool ReadStreamString(BLFile* file, BLString& text);
bool WriteStreamWString(BLFile* file, const BLWString& text);
bool ReadStreamWString(BLFile* file, BLWString& text);
bool WriteStreamVector(BLFile* file, const eng::Vec3& vector);
bool ReadStreamVector(BLFile* file, eng::Vec3& vector);
bool WriteStreamMatrix(BLFile* file, const eng::Mat3& matrix);
bool ReadStreamMatrix(BLFile* file, eng::Mat3& matrix);
