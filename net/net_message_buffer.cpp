/*
 * Stores message fields in a byte array of fixed capacity and reads them back, with separate
 * positions for writing and reading. Each write goes through Reserve and each read through Take,
 * where bounds are checked and overflow is recorded. The flags are sticky: a later call that fits
 * leaves them set until Clear, so a caller can do a run of reads or writes and test once at the
 * end. Fields carry no type or width, so they must be read in the order they were written.
 */
#include <algorithm>
#include <cstring>

#include "net/net_socket.h"

NetMessageBuffer::NetMessageBuffer(int capacity) : mData(static_cast<size_t>(std::max(capacity, 0))) {}

void NetMessageBuffer::Clear() {
  mLength = 0;
  mReadPosition = 0;
  mReadOverflow = false;
  mWriteOverflow = false;
}

void NetMessageBuffer::Resize(int capacity) {
  capacity = std::max(capacity, 0);
  if (capacity != GetCapacity()) std::vector<uint8_t>(static_cast<size_t>(capacity)).swap(mData);
  Clear();
}

void NetMessageBuffer::Compact() {
  if (mReadPosition >= mLength) {
    Clear();
    return;
  }
  // memmove, since the unread tail may overlap its new place: with 10 bytes of which 4 are read,
  // bytes 4 to 9 move to 0 to 5.
  std::memmove(mData.data(), mData.data() + mReadPosition, static_cast<size_t>(mLength - mReadPosition));
  mLength -= mReadPosition;
  mReadPosition = 0;
}

void NetMessageBuffer::SetLength(int length) { mLength = std::clamp(length, 0, GetCapacity()); }

uint8_t* NetMessageBuffer::Reserve(int count) {
  // With capacity 8 and length 6, a count of 4 exceeds the 2 left, so the old bytes are dropped
  // and the new 4 land at 0; a count of 9 returns null with length 0. Subtracting rather than
  // adding keeps a huge count from overflowing int.
  if (count < 0 || count > GetCapacity() - mLength) {
    mLength = 0;
    mWriteOverflow = true;
    if (count < 0 || count > GetCapacity()) return nullptr;
  }
  uint8_t* at = mData.data() + mLength;
  mLength += count;
  return at;
}

const uint8_t* NetMessageBuffer::Take(int count) {
  if (count < 0 || count > mLength - mReadPosition) {
    mReadOverflow = true;
    return nullptr;
  }
  const uint8_t* at = mData.data() + mReadPosition;
  mReadPosition += count;
  return at;
}

void NetMessageBuffer::WriteByte(uint8_t value) { WriteData(&value, 1); }

void NetMessageBuffer::WriteShort(uint16_t value) {
  // Low byte first whatever the host's order: 0x1234 is stored as 34 12.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteData(bytes, 2);
}

void NetMessageBuffer::WriteLong(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteData(bytes, 4);
}

void NetMessageBuffer::WriteFloat(float value) { WriteData(&value, 4); }

void NetMessageBuffer::WriteString(const char* text) {
  if (text == nullptr) text = "";
  WriteData(text, static_cast<int>(std::strlen(text)) + 1);
}

void NetMessageBuffer::WriteWideString(const char16_t* text) {
  if (text == nullptr) text = u"";
  size_t length = 0;
  while (text[length] != 0) ++length;
  // The count is in bytes and includes the terminator: two characters need (2 + 1) * 2 = 6.
  uint8_t* at = Reserve(static_cast<int>((length + 1) * 2));
  if (at == nullptr) return;
  for (size_t i = 0; i <= length; ++i) {
    at[i * 2] = static_cast<uint8_t>(text[i]);
    at[i * 2 + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

void NetMessageBuffer::WriteData(const void* source, int count) {
  uint8_t* at = Reserve(count);
  if (at != nullptr && count > 0) std::memcpy(at, source, static_cast<size_t>(count));
}

void NetMessageBuffer::Append(const NetMessageBuffer& other) { WriteData(other.GetData(), other.GetLength()); }

int NetMessageBuffer::ReadByte() {
  const uint8_t* at = Take(1);
  return at != nullptr ? at[0] : -1;
}

int NetMessageBuffer::ReadShort() {
  const uint8_t* at = Take(2);
  return at != nullptr ? at[0] | (at[1] << 8) : 0xFFFF;
}

int NetMessageBuffer::ReadLong() {
  const uint8_t* at = Take(4);
  // A stored 0xFFFFFFFF also reads as -1; HasReadOverflow tells the two apart.
  if (at == nullptr) return -1;
  const uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
  return static_cast<int>(value);
}

float NetMessageBuffer::ReadFloat() {
  const uint8_t* at = Take(4);
  if (at == nullptr) return -1.0f;
  float value = 0.0f;
  std::memcpy(&value, at, 4);
  return value;
}

namespace {

// The string reads of both widths; `next` gives the next character, or -1 past the end.
template <class Char, class Next>
bool ReadCharacters(Char* target, int max, Next next) {
  if (target == nullptr) return false;
  if (max >= 0 && max < 2) {
    if (max == 1) target[0] = 0;
    return false;
  }
  int copied = 0;
  bool overflow = false;
  // With `max` 4 and "abcdef", a, b and c are copied and the result is true; d stays unread, so
  // the next read begins there.
  while (max < 0 || copied < max - 1) {
    const int c = next();
    if (c < 0) {
      overflow = true;
      break;
    }
    if (c == 0) break;
    target[copied++] = static_cast<Char>(c);
  }
  target[copied] = 0;
  return !overflow;
}

}  // namespace

bool NetMessageBuffer::ReadString(char* target, int max) {
  return ReadCharacters(target, max, [this] {
    const uint8_t* at = Take(1);
    return at != nullptr ? static_cast<int>(at[0]) : -1;
  });
}

bool NetMessageBuffer::ReadWideString(char16_t* target, int max) {
  return ReadCharacters(target, max, [this] {
    // Takes both bytes or neither: a lone last byte counts as overflow and stays unread.
    const uint8_t* at = Take(2);
    return at != nullptr ? at[0] | (at[1] << 8) : -1;
  });
}

bool NetMessageBuffer::ReadData(void* target, int count) {
  const uint8_t* at = Take(count);
  if (at == nullptr) return false;
  if (count > 0) std::memcpy(target, at, static_cast<size_t>(count));
  return true;
}
