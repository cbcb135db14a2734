/*
 * Moves multiplayer events through an archive and runs them on the receiving side. An outgoing
 * event is written as its type followed by its field list; the receive loop uses that type to
 * check the sender, create the object, read the same list and call the installed handler. MPFields
 * carries one failure flag through a whole list, so a single bad value fails the event. Handlers
 * sit in one process-wide table indexed by type and must be installed before the events they serve
 * arrive.
 */
#include "net/mp_event.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "net/netarchive.h"

namespace Net {

namespace {

// Value-initialised, so every type starts with a null handler and executing it does nothing.
std::array<MPEventHandler, kMPEventTypes> gHandlers{};

// Guards the casts to an unsigned index: a negative type from the wire would otherwise become a
// huge one.
bool InTable(int32_t type) { return type >= 0 && type < kMPEventTypes; }

bool FiniteVector(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields

bool MPFields::Check(bool ok) {
  // The flag only ever goes from true to false, so a later success cannot hide an earlier failure.
  if (!ok) mOk = false;
  return ok;
}

void MPFields::Refuse() { mOk = false; }

void MPFields::Bool(bool& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteBool(v) > 0);
    return;
  }
  // Reading into a local first leaves the field at its old value when the read fails. Most readers
  // below follow this shape.
  bool read = false;
  if (Check(mArchive.ReadBool(read) > 0)) v = read;
}

void MPFields::Int8(int8_t& v, int8_t lo, int8_t hi) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteInt8(v) > 0);
    return;
  }
  int8_t read = 0;
  // The range is tested only after a successful read, and only on this side; the writer sends the
  // value unchecked.
  if (Check(mArchive.ReadInt8(read) > 0 && read >= lo && read <= hi)) v = read;
}

void MPFields::UInt8(uint8_t& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteUInt8(v) > 0);
    return;
  }
  uint8_t read = 0;
  if (Check(mArchive.ReadUInt8(read) > 0)) v = read;
}

void MPFields::UInt16(uint16_t& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteUInt16(v) > 0);
    return;
  }
  uint16_t read = 0;
  if (Check(mArchive.ReadUInt16(read) > 0)) v = read;
}

void MPFields::Int32(int32_t& v) { Int32(v, INT32_MIN, INT32_MAX); }

void MPFields::Int32(int32_t& v, int32_t lo, int32_t hi) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteInt32(v) > 0);
    return;
  }
  int32_t read = 0;
  if (Check(mArchive.ReadInt32(read) > 0 && read >= lo && read <= hi)) v = read;
}

void MPFields::UInt32(uint32_t& v, uint32_t max) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteUInt32(v) > 0);
    return;
  }
  uint32_t read = 0;
  if (Check(mArchive.ReadUInt32(read) > 0 && read <= max)) v = read;
}

void MPFields::Count(int32_t& n, uint32_t max, uint32_t bitsEach) {
  // The cap is clamped before the cast: a max above INT32_MAX would turn negative and refuse every
  // count.
  Int32(n, 0, static_cast<int32_t>(std::min<uint32_t>(max, INT32_MAX)));
  // Stops a short message from announcing a huge list: 100 entries of 32 bits need 3200 unread
  // bits. The product is 64-bit because 2^27 entries of 32 bits would wrap to 0 in 32. A refused n
  // keeps the value read, so field lists must check Ok before sizing or looping by it.
  if (mReading && Go() && static_cast<uint64_t>(n) * bitsEach > mArchive.GetStream().GetUnreadBits()) Refuse();
}

void MPFields::Count(uint32_t& n, uint32_t max, uint32_t bitsEach) {
  UInt32(n, max);
  // Same test as for the signed count; the range check has already been made by UInt32.
  if (mReading && Go() && static_cast<uint64_t>(n) * bitsEach > mArchive.GetStream().GetUnreadBits()) Refuse();
}

void MPFields::Player(int32_t& v, bool allowNone) { Int32(v, allowNone ? -1 : 0, 3); }

void MPFields::SoundHandle(int32_t& v) {
  // Int32 stores the value before its parity is known, so the old one is kept for restoring. A 6
  // is accepted; a 7 passes the range, is then put back and refused.
  const int32_t before = v;
  Int32(v, 0, INT32_MAX);
  if (mReading && Go() && (v & 1) != 0) {
    v = before;
    Refuse();
  }
}

void MPFields::Float(float& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteFloat(v) > 0);
    return;
  }
  float read = 0.0f;
  if (Check(mArchive.ReadFloat(read) > 0 && std::isfinite(read))) v = read;
}

void MPFields::Double(double& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.Write64(std::bit_cast<uint64_t>(v)) > 0);
    return;
  }
  uint64_t bits = 0;
  // Two checks in turn: the first catches a short message, the second a bit pattern that is
  // infinite or NaN.
  if (!Check(mArchive.Read64(bits) > 0)) return;
  const double read = std::bit_cast<double>(bits);
  if (Check(std::isfinite(read))) v = read;
}

void MPFields::Vec3(eng::Vec3& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteVec3(v) > 0);
    return;
  }
  eng::Vec3 read;
  // One bad component refuses the whole vector, so v never mixes old and new values.
  if (Check(mArchive.ReadVec3(read) > 0 && FiniteVector(read))) v = read;
}

void MPFields::Quaternion(eng::Vec4& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteQuaternion(v) > 0);
    return;
  }
  eng::Vec4 read;
  if (Check(mArchive.ReadQuaternion(read) > 0 && std::isfinite(read.x) && std::isfinite(read.y) &&
            std::isfinite(read.z) && std::isfinite(read.w)))
    v = read;
}

void MPFields::Color(BLColor& v) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteColor(v) > 0);
    return;
  }
  BLColor read;
  if (Check(mArchive.ReadColor(read) > 0)) v = read;
}

void MPFields::String(BLString& v, uint32_t maxChars) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteString(v) > 0);
    return;
  }
  BLString read;
  if (Check(mArchive.ReadString(read, maxChars) > 0)) v = std::move(read);
}

void MPFields::WString(BLWString& v, uint32_t maxChars) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteWString(v) > 0);
    return;
  }
  BLWString read;
  if (Check(mArchive.ReadWString(read, maxChars) > 0)) v = std::move(read);
}

void MPFields::Block(std::vector<uint8_t>& v, uint32_t maxBytes) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteBlock(v) > 0);
    return;
  }
  std::vector<uint8_t> read;
  if (Check(mArchive.ReadBlock(read, maxBytes) > 0)) v = std::move(read);
}

void MPFields::Registry(BLString& v, uint32_t maxChars) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteRegistryString(v) > 0);
    return;
  }
  // The archive reads straight into v here, with no local in between, so what a failed read leaves
  // there is up to ReadRegistryString.
  Check(mArchive.ReadRegistryString(v, maxChars) > 0);
}

void MPFields::Registry(BLWString& v, uint32_t maxChars) {
  if (!Go()) return;
  if (!mReading) {
    Check(mArchive.WriteRegistryString(v) > 0);
    return;
  }
  Check(mArchive.ReadRegistryString(v, maxChars) > 0);
}

// ---------------------------------------------------------------------------------------------
// The base

const char* MPEvent::GetName() const {
  const char* name = GetMPEventName(mType);
  return name != nullptr ? name : "MPEvent";
}

void MPEvent::Execute() {
  if (MPEventHandler handler = GetMPEventHandler(mType)) handler(*this);
}

bool MPEvent::Write(BLNetArchive& archive) {
  MPFields fields(archive, false);
  Fields(fields);
  // Both flags count: fields.Ok covers refused values, HasFailed the archive's own state.
  return fields.Ok() && !archive.HasFailed();
}

bool MPEvent::Read(BLNetArchive& archive) {
  MPFields fields(archive, true);
  Fields(fields);
  return fields.Ok() && !archive.HasFailed();
}

bool MPEvent::UsesSenderId() const { return MPEventUsesSender(mType); }

bool MayMPEventComeFrom(int32_t type, bool fromHost) {
  // Must come before the direction lookup, which answers kNone outside the table and would let an
  // unknown type through from either side.
  if (!InTable(type)) return false;
  switch (GetMPEventDirection(type)) {
    case MPDirection::kHostToClients:
    // The receiver treats both host directions alike; whether the message was meant for one client
    // or all matters only to the sender.
    case MPDirection::kHostToOne:
      return fromHost;
    case MPDirection::kClientToHost:
      return !fromHost;
    case MPDirection::kNone:
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void SetMPEventHandler(int32_t type, MPEventHandler handler) {
  // One handler per type: a second call replaces the first, and a type outside the table is
  // ignored.
  if (InTable(type)) gHandlers[static_cast<size_t>(type)] = handler;
}

MPEventHandler GetMPEventHandler(int32_t type) {
  return InTable(type) ? gHandlers[static_cast<size_t>(type)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writing and the receive loop

namespace {

void WriteRecord(BLNetArchive& archive, MPEvent& event) {
  // The type goes first because the receiver needs it to choose the class whose fields follow.
  archive.WriteInt32(event.GetType());
  event.Write(archive);
}

}  // namespace

void WriteSingleEvent(BLNetArchive& archive, std::unique_ptr<MPEvent> event) {
  if (event != nullptr) WriteRecord(archive, *event);
}

MPReceiveResult MPReceivePacket(BLNetArchive& archive, int32_t senderSlot) {
  MPReceiveResult result;
  const bool fromHost = senderSlot < 0;
  for (;;) {
    int32_t type = 0;
    // No further identifier is the normal end: stop keeps its default kEnd and type stays -1.
    if (archive.HasFailed() || archive.ReadInt32(type) == 0) return result;
    // Recorded before the checks, so that a stop names the identifier that caused it; reset to -1
    // once the event has run.
    result.type = type;
    if (!InTable(type)) {
      result.stop = MPReceiveStop::kUnknownType;
      return result;
    }
    if (!MayMPEventComeFrom(type, fromHost)) {
      result.stop = MPReceiveStop::kNotAllowed;
      return result;
    }
    std::unique_ptr<MPEvent> event = CreateMPEvent(type);
    if (event == nullptr) {
      result.stop = MPReceiveStop::kUnknownType;
      return result;
    }
    // The sender comes from the caller's slot, not from the message, so a client cannot claim
    // another player's index. It is stamped before Read and Execute, so both can use it.
    if (event->UsesSenderId()) event->SetSender(senderSlot);
    // Records carry no length, so after a failed field the start of the next record is unknown and
    // the loop must end. If the second of three events fails, executed is 1, type names the second
    // and the third is never read.
    if (!event->Read(archive)) {
      result.stop = MPReceiveStop::kBadField;
      return result;
    }
    // Runs before the next record is read, so events ahead of a bad one have already taken effect.
    event->Execute();
    ++result.executed;
    result.type = -1;
  }
}

const char* DescribeMPReceiveStop(MPReceiveStop stop) {
  switch (stop) {
    case MPReceiveStop::kEnd:
      return "end of message";
    case MPReceiveStop::kNotAllowed:
      return "an event the sender may not send";
    case MPReceiveStop::kUnknownType:
      return "an unknown event type";
    case MPReceiveStop::kBadField:
      return "an event field that failed its read";
  }
  return "unknown";
}

// ---------------------------------------------------------------------------------------------
// Queues

MPEventQueue::MPEventQueue() = default;
MPEventQueue::~MPEventQueue() = default;

void MPEventQueue::Push(std::unique_ptr<MPEvent> event) {
  if (event != nullptr) mEvents.push_back(std::move(event));
}

void MPEventQueue::WriteAll(BLNetArchive& archive) {
  std::list<std::unique_ptr<MPEvent>> events;
  // Taking the list out first keeps the loop apart from mEvents: an event pushed during writing
  // waits for the next call.
  events.swap(mEvents);
  for (std::unique_ptr<MPEvent>& event : events) {
    WriteRecord(archive, *event);
    // Frees each event as soon as it is written instead of holding them all until the end.
    event.reset();
  }
}

void MPEventQueue::Clear() { mEvents.clear(); }

}  // namespace Net
