// The form a join password travels in: never the text itself, but the hexadecimal SHA-256
// digest of a fixed prefix and the password's UTF-16 code units in lower case (low byte first),
// so the host compares digests, passwords that differ only in case match, and a listener on the
// line never reads the password. An empty password gives the empty text (no password).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "baselib/blstring.h"

BLString JoinPasswordDigest(const BLWString& password);

// SHA-256 of the bytes.
std::array<uint8_t, 32> Sha256(const uint8_t* data, size_t size);
