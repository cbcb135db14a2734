// Multiplayer events: everything the host and its clients tell each other after a connection is
// made. An event is an object of a class derived from Net::MPEvent with a fixed type identifier
// from 0 to 102 (mp_events_*.h declare the 103 classes by family). Producers create an event and
// push it onto an outgoing queue; the send step writes the queue into one message (a
// BLNetArchive), each event as its int32 type identifier followed by its fields, with no length
// and no terminator. The receiver reads the message event by event, creates each from its
// identifier, reads its fields, executes it and destroys it.
//
// Fields are listed once per class (MPEvent::Fields) and the same list writes and reads them
// (MPFields), so writer and reader cannot drift apart. Every read is bounded: lengths and counts
// against the bits left and the field's cap, floats finite, player indices, sound handles and
// other small numbers within their ranges; the first failed check fails the event's read.
//
// The receive loop trusts nothing of a peer: it stops at the first identifier the sending side
// may not send, at an unknown identifier and at the first field that fails, executes nothing
// after it, and answers what stopped it, so that the session owners can drop that peer.
//
// Execute runs the handler installed for the event's identifier (SetMPEventHandler); an event
// without one does nothing. The game installs the handlers where the scene, the objects, the
// session and the freeplay controller are reachable.
//
// Main thread only. The classes live in namespace Net.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "engine/math.h"

class BLNetArchive;

namespace Net {

// Number of event types; identifiers are 0 to kMPEventTypes - 1.
inline constexpr int32_t kMPEventTypes = 103;

// Who may send an event of a type.
enum class MPDirection : uint8_t {
  kHostToClients,  // queued in the host queue, reaches every client
  kHostToOne,      // written into a message of its own for one client
  kClientToHost,   // queued in the client queue, reaches the host only
  kNone,           // no producer; received from either side and executed like any other
};

// Caps of the fields a peer sends (characters, bytes, entries).
inline constexpr uint32_t kMPNameChars = 32;
inline constexpr uint32_t kMPChatChars = 255;
inline constexpr uint32_t kMPTextChars = 256;  // text identifiers, file names, other texts
inline constexpr uint32_t kMPBlockBytes = 1u << 20;
inline constexpr uint32_t kMPSelectionEntries = 16384;
inline constexpr uint32_t kMPOrderNames = 64;
inline constexpr uint32_t kMPMaxBodyIndex = 1023;

// The field list of an event, run once to write and once to read. In write mode every call
// writes its value; in read mode it reads the value and checks it, and after the first failure
// (a short message, a length past its cap or the bits left, a value out of range, a float that is
// not finite) every later call leaves its field alone. The bound arguments mean nothing to the
// writer.
class MPFields {
 public:
  MPFields(BLNetArchive& archive, bool reading) : mArchive(archive), mReading(reading) {}

  bool IsReading() const { return mReading; }
  bool Ok() const { return mOk; }

  void Bool(bool& v);
  void Int8(int8_t& v, int8_t lo = INT8_MIN, int8_t hi = INT8_MAX);
  void UInt8(uint8_t& v);
  void UInt16(uint16_t& v);
  void Int32(int32_t& v);
  void Int32(int32_t& v, int32_t lo, int32_t hi);
  void UInt32(uint32_t& v, uint32_t max = UINT32_MAX);
  // A count of entries of at least `bitsEach` bits each, refused above `max` or beyond the bits
  // left in the message.
  void Count(int32_t& n, uint32_t max, uint32_t bitsEach);
  void Count(uint32_t& n, uint32_t max, uint32_t bitsEach);
  // A player index 0 to 3, or -1 to 3 with `allowNone`.
  void Player(int32_t& v, bool allowNone);
  // A sound handle of a mirrored sound: even and not negative.
  void SoundHandle(int32_t& v);
  // Floats must be finite.
  void Float(float& v);
  // The 64-bit bit pattern of a finite double, as two uint32 with the low word first.
  void Double(double& v);
  void Vec3(eng::Vec3& v);
  // x, y, z, w.
  void Quaternion(eng::Vec4& v);
  void Color(BLColor& v);
  void String(BLString& v, uint32_t maxChars);
  void WString(BLWString& v, uint32_t maxChars);
  void Block(std::vector<uint8_t>& v, uint32_t maxBytes);
  // Through the network string table (NetStringRegistry); wide text travels as Windows-1252.
  void Registry(BLString& v, uint32_t maxChars);
  void Registry(BLWString& v, uint32_t maxChars);
  // Fails the read (a value the field may not hold).
  void Refuse();

 private:
  bool Check(bool ok);
  bool Go() const { return mOk; }

  BLNetArchive& mArchive;
  bool mReading;
  bool mOk = true;
};

class MPEvent {
 public:
  explicit MPEvent(int32_t type) : mType(type) {}
  virtual ~MPEvent() = default;
  MPEvent(const MPEvent&) = delete;
  MPEvent& operator=(const MPEvent&) = delete;

  int32_t GetType() const { return mType; }
  // -1 after construction; the receive loop stamps the sending player's index for the classes
  // that use it. Never written to the wire.
  int32_t GetSender() const { return mSender; }
  void SetSender(int32_t sender) { mSender = sender; }

  // The class name, for example "MPObjectDataEvent".
  virtual const char* GetName() const;
  // Runs the handler installed for the type; nothing without one.
  virtual void Execute();
  // Writes or reads the fields (not the type identifier); false when the archive failed or a
  // read field was refused.
  virtual bool Write(BLNetArchive& archive);
  virtual bool Read(BLNetArchive& archive);
  // Whether the receive loop stamps the sender.
  virtual bool UsesSenderId() const;
  // The fields in wire order; the base has none.
  virtual void Fields(MPFields& fields) { (void)fields; }

 private:
  int32_t mType;
  int32_t mSender = -1;
};

// The class of a type identifier on a base that holds its fields (a base shared by several
// types takes the type in its constructor), constructed with its defaults.
template <class Base, int32_t Type>
class MPEventAs : public Base {
 public:
  static constexpr int32_t kType = Type;
  MPEventAs() : Base(Type) {}
};
template <int32_t Type>
using MPEventOf = MPEventAs<MPEvent, Type>;

// Shared bases of events with the same fields.
// One identifier: an object, actor, vehicle, hose or effect.
class MPIdEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mId = -1;

 protected:
  using MPEvent::MPEvent;
};

// One int32 value without a range (ticks, times, money, types).
class MPValueEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mValue = 0;

 protected:
  using MPEvent::MPEvent;
};

// A new event of the type with its defaults; null outside 0 to 102.
std::unique_ptr<MPEvent> CreateMPEvent(int32_t type);
// The name, direction and sender flag of a type (null name, kNone and false outside the table).
const char* GetMPEventName(int32_t type);
MPDirection GetMPEventDirection(int32_t type);
bool MPEventUsesSender(int32_t type);
// Whether the side may send the type: the host (sender -1) the host-to-client types, a client
// the client-to-host ones, both the types without a producer.
bool MayMPEventComeFrom(int32_t type, bool fromHost);

// What runs when an event is executed on the receiving machine. Null removes the handler.
using MPEventHandler = void (*)(MPEvent& event);
void SetMPEventHandler(int32_t type, MPEventHandler handler);
MPEventHandler GetMPEventHandler(int32_t type);

// Why the receive loop stopped.
enum class MPReceiveStop : uint8_t {
  kEnd,          // the message ended (fewer than 32 bits left for an identifier)
  kNotAllowed,   // an identifier the sending side may not send
  kUnknownType,  // an identifier outside the table
  kBadField,     // a field of the event failed its read
};

struct MPReceiveResult {
  MPReceiveStop stop = MPReceiveStop::kEnd;
  int32_t executed = 0;  // events executed before the stop
  int32_t type = -1;     // the identifier that stopped the loop (-1 at the end of the message)
  bool Clean() const { return stop == MPReceiveStop::kEnd; }
};

// The receive loop over a received message. `senderSlot` is -1 for a message from the host, else
// the sending client's player index (1 to 3), stamped into the events that use it.
MPReceiveResult MPReceivePacket(BLNetArchive& archive, int32_t senderSlot);
// Text of a stop reason, for the log.
const char* DescribeMPReceiveStop(MPReceiveStop stop);

// Writes one event as one record (type identifier, then its fields) and destroys it; a null
// event writes nothing.
void WriteSingleEvent(BLNetArchive& archive, std::unique_ptr<MPEvent> event);

// The ordered list of owned outgoing events.
class MPEventQueue {
 public:
  MPEventQueue();
  // Destroys what is still queued without writing it.
  ~MPEventQueue();
  MPEventQueue(const MPEventQueue&) = delete;
  MPEventQueue& operator=(const MPEventQueue&) = delete;

  // Appends the event (null is ignored); the queue owns it from then on.
  void Push(std::unique_ptr<MPEvent> event);
  // Writes every event in order as a record and destroys it; the queue is empty afterwards.
  void WriteAll(BLNetArchive& archive);
  bool IsEmpty() const { return mEvents.empty(); }
  size_t GetCount() const { return mEvents.size(); }
  // Destroys every event without writing it.
  void Clear();

 private:
  std::list<std::unique_ptr<MPEvent>> mEvents;
};

}  // namespace Net
