// The network layer's foundation: addresses and the resolver, message buffers, sockets on the
// test's own loopback address, object pools, property sets, the device choice and the start-up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "net/net_address.h"
#include "net/net_pool.h"
#include "net/net_socket.h"
#include "net/net_startup.h"
#include "net/property_set.h"
#include "tests/support/recording_console.h"

namespace netbase {
namespace {

// A resolver that knows a few names and records every question.
class FakeResolver final : public NetResolver {
 public:
  // Records the question before looking it up, so unknown names count in `asked` too. On failure
  // `address` keeps whatever the caller put there.
  bool Resolve(const char* host, uint32_t& address) override {
    asked.emplace_back(host);
    const auto found = names.find(host);
    if (found == names.end()) return false;
    address = found->second.GetAddress();
    return true;
  }
  // The map is keyed by name, so the reverse question walks it and compares addresses; with two
  // names on one address the first in key order would win. These questions are not recorded in
  // `asked`.
  bool ReverseLookup(uint32_t address, BLString& name) override {
    for (const auto& [known, at] : names) {
      if (at.GetAddress() == address) {
        name = known.c_str();
        return true;
      }
    }
    return false;
  }
  std::map<std::string, NetAddress> names{{"master.test", NetAddress(192, 168, 1, 20, 0)}};
  std::vector<std::string> asked;
};

// Installs the fake resolver and a recording console for one test.
class NetBaseTest : public ::testing::Test {
 protected:
  // Resolver and console are process-wide settings that point into this fixture. The earlier
  // console is remembered so that TearDown can put it back; derived fixtures call this before
  // their own set-up.
  void SetUp() override {
    NetSetResolver(&resolver);
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
  }
  // Runs while the members still exist. Without it the process-wide pointers would refer to a
  // destroyed fixture when the next test starts.
  void TearDown() override {
    BLSetConsole(previousConsole);
    NetSetResolver(nullptr);
  }
  FakeResolver resolver;
  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Addresses

struct AddressCase {
  const char* text;
  bool valid;
  const char* withPort;
  int addressClass;
  // True when exactly one question must reach the resolver, false when the text must be settled
  // without it.
  bool asksResolver;
};

// Combines the fixture that installs the fake resolver with the parameter, so each case gets a new
// resolver with an empty question list.
class AddressParse : public NetBaseTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressParse, GivesOctetsPortValidityAndClass) {
  const AddressCase& c = GetParam();
  NetAddress address(c.text);
  EXPECT_EQ(address.IsValid(), c.valid);
  EXPECT_STREQ(address.ToString().GetText(), c.withPort);
  EXPECT_EQ(address.GetClass(), c.addressClass);
  // The resolver belongs to this one case, so the size is the number of questions caused by this
  // address alone. It also shows that formatting and classifying ask nothing.
  EXPECT_EQ(resolver.asked.size(), c.asksResolver ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AddressParse,
    ::testing::Values(AddressCase{"10.0.0.5:8080", true, "10.0.0.5:8080", 1, false},
                      AddressCase{"224.0.0.1", true, "224.0.0.1:0", 4, false},
                      AddressCase{"0.0.0.0:65535", true, "0.0.0.0:65535", 1, false},
                      // Not dotted decimal: looked up by name, and unknown to the resolver.
                      AddressCase{"300.1.1.1", false, "0.0.0.0:0", 1, true},
                      AddressCase{"1.2.3", false, "0.0.0.0:0", 1, true},
                      AddressCase{"1.2.3.4.5:80", false, "0.0.0.0:0", 1, true},
                      AddressCase{"nowhere.test:80", false, "0.0.0.0:0", 1, true},
                      AddressCase{"master.test:27900", true, "192.168.1.20:27900", 3, true},
                      // A port that is not a number 0..65535 fails before any look-up.
                      AddressCase{"x:99999", false, "0.0.0.0:0", 1, false},
                      AddressCase{"10.0.0.5:65536", false, "0.0.0.0:0", 1, false},
                      AddressCase{"10.0.0.5:", false, "0.0.0.0:0", 1, false},
                      AddressCase{"10.0.0.5:-1", false, "0.0.0.0:0", 1, false},
                      AddressCase{"10.0.0.5:80x", false, "0.0.0.0:0", 1, false},
                      AddressCase{"", false, "0.0.0.0:0", 1, false}));

TEST_F(NetBaseTest, AddressClassFollowsTheFirstOctet) {
  // Both ends of each range: 0-127 is class 1, 128-191 class 2, 192-223 class 3, 224-239 class 4,
  // and from 240 on there is no class, given as 0.
  const std::vector<std::pair<int, int>> cases = {{0, 1},   {127, 1}, {128, 2}, {191, 2}, {192, 3},
                                                  {223, 3}, {224, 4}, {239, 4}, {240, 0}, {255, 0}};
  for (const auto& [octet, expected] : cases)
    EXPECT_EQ(NetAddress(static_cast<uint8_t>(octet), 1, 2, 3, 0).GetClass(), expected) << octet;
}

TEST_F(NetBaseTest, AddressFailedParseForgetsTheEarlierAddress) {
  NetAddress address("10.0.0.5:8080");
  ASSERT_TRUE(address.IsValid());
  EXPECT_FALSE(address.Set("10.0.0.5:99999"));
  EXPECT_FALSE(address.IsValid());
  EXPECT_TRUE(address.IsAny());
  EXPECT_EQ(address.GetPort(), 0);
}

TEST_F(NetBaseTest, AddressTextFormsAreValuesOfTheirOwn) {
  const NetAddress first("10.0.0.5:8080");
  const NetAddress second("192.168.7.9:1");
  // Both texts of both addresses held at once: nothing is formatted into a shared buffer.
  const BLString a = first.ToString();
  const BLString b = second.ToString();
  const BLString c = first.ToStringNoPort();
  const BLString d = second.ToStringNoPort();
  EXPECT_STREQ(a.GetText(), "10.0.0.5:8080");
  EXPECT_STREQ(b.GetText(), "192.168.7.9:1");
  EXPECT_STREQ(c.GetText(), "10.0.0.5");
  EXPECT_STREQ(d.GetText(), "192.168.7.9");
}

TEST_F(NetBaseTest, AddressConversionsAndEquality) {
  // The port differs from its byte-swapped form, so a missing htons would show on a little-endian
  // machine.
  const NetAddress address(10, 0, 0, 5, 8080);
  sockaddr_in socketAddress{};
  address.ToSockAddr(socketAddress);
  EXPECT_EQ(socketAddress.sin_family, AF_INET);
  EXPECT_EQ(socketAddress.sin_port, htons(8080));
  EXPECT_EQ(socketAddress.sin_addr.s_addr, htonl(0x0A000005));
  const NetAddress back(socketAddress);
  EXPECT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetPort(), 8080);
  EXPECT_EQ(back.GetOctet(0), 10);
  EXPECT_EQ(back.GetOctet(3), 5);
  // Equality compares the octets only.
  NetAddress otherPort = back;
  // Only the port changes, from 8080 to 1, and the two must still be equal. Code that needs the
  // port to match has to compare it separately, or compare the ToString() texts as the socket
  // tests do.
  otherPort.SetPort(1);
  EXPECT_TRUE(otherPort == address);
  EXPECT_FALSE(NetAddress(10, 0, 0, 6, 8080) == address);
  const NetAddress fromInteger(htonl(0x7F000001));
  EXPECT_STREQ(fromInteger.ToString().GetText(), "127.0.0.1:0");
  EXPECT_TRUE(fromInteger.IsValid());
  EXPECT_FALSE(fromInteger.IsAny());
  EXPECT_FALSE(NetAddress().IsValid());
  EXPECT_TRUE(NetAddress().IsAny());
}

TEST_F(NetBaseTest, ResolveNameAsksTheResolverAndFallsBackToTheDottedText) {
  BLString name;
  EXPECT_TRUE(NetAddress("192.168.1.20:5").ResolveName(name));
  EXPECT_STREQ(name.GetText(), "master.test");
  // The return value tells whether a real name was found, but `name` is filled either way, so a
  // caller can print it without checking.
  EXPECT_FALSE(NetAddress("10.1.2.3").ResolveName(name));
  EXPECT_STREQ(name.GetText(), "10.1.2.3");
}

// ---------------------------------------------------------------------------------------------
// Message buffers

std::vector<uint8_t> Bytes(const NetMessageBuffer& buffer) {
  // Copies GetLength() bytes into a vector, so that a failed comparison shows the contents and the
  // result does not change with later writes.
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

TEST(NetBuffer, WriteThatDoesNotFitEmptiesTheBufferAndStartsOver) {
  NetMessageBuffer buffer;
  ASSERT_EQ(buffer.GetCapacity(), 2048);
  // 2047 of 2048 bytes leave room for one. The two-byte short would need 2049, so the buffer drops
  // the old contents, raises the flag and stores the short at the start: 0x1234 as 34 12.
  const std::vector<uint8_t> fill(2047, 0x55);
  buffer.WriteData(fill.data(), 2047);
  EXPECT_FALSE(buffer.HasWriteOverflow());
  buffer.WriteShort(0x1234);
  EXPECT_TRUE(buffer.HasWriteOverflow());
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x34, 0x12}));
  // A write larger than the whole buffer writes nothing at all.
  const std::vector<uint8_t> huge(4096, 0xAA);
  // 4096 bytes would not fit even into the emptied buffer of 2048, so the length ends at 0. The
  // two bytes of the earlier short are gone as well.
  buffer.WriteData(huge.data(), 4096);
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_TRUE(buffer.HasWriteOverflow());
  // Successful writes do not take the overflow flag back, as the stored short above shows; Clear
  // does.
  buffer.Clear();
  EXPECT_FALSE(buffer.HasWriteOverflow());
}

TEST(NetBuffer, ValuesTravelLowByteFirstAndReadBack) {
  NetMessageBuffer buffer(64);
  buffer.WriteByte(0xFE);
  buffer.WriteShort(0x1234);
  buffer.WriteLong(0x89ABCDEFu);
  buffer.WriteFloat(2.5f);
  // Two bytes for each character and two for the terminator: U+00E9 gives E9 00, z gives 7A 00,
  // then 00 00.
  buffer.WriteWideString(u"\u00e9z");
  // 17 bytes in all: 1 + 2 + 4 + 4 + 6. The float 2.5 has the bit pattern 0x40200000 and so
  // appears as 00 00 20 40. No type marks or lengths are stored, so a reader must ask for the same
  // types in the same order as the writer.
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0xFE, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x00, 0x00, 0x20,
                                                 0x40, 0xE9, 0x00, 0x7A, 0x00, 0x00, 0x00}));
  EXPECT_EQ(buffer.ReadByte(), 0xFE);
  EXPECT_EQ(buffer.ReadShort(), 0x1234);
  // ReadLong returns a signed value, and 0x89ABCDEF has the top bit set; the cast compares the bit
  // pattern instead of a negative number.
  EXPECT_EQ(static_cast<uint32_t>(buffer.ReadLong()), 0x89ABCDEFu);
  EXPECT_EQ(buffer.ReadFloat(), 2.5f);
  char16_t wide[8] = {};
  EXPECT_TRUE(buffer.ReadWideString(wide, 8));
  EXPECT_EQ(std::u16string(wide), u"\u00e9z");
  EXPECT_FALSE(buffer.HasReadOverflow());
}

TEST(NetBuffer, ReadPastTheEndSetsTheFlagAnswersMinusOneAndDoesNotMove) {
  NetMessageBuffer buffer(16);
  buffer.WriteByte(7);
  // One byte is stored and two are wanted. The result is -1 cut to 16 bits, which is also a legal
  // value, so only the overflow flag tells a failed ReadShort from a stored 0xFFFF.
  EXPECT_EQ(buffer.ReadShort(), 0xFFFF);
  EXPECT_TRUE(buffer.HasReadOverflow());
  EXPECT_EQ(buffer.GetReadPosition(), 0);
  EXPECT_EQ(buffer.ReadLong(), -1);
  EXPECT_EQ(buffer.ReadFloat(), -1.0f);
  // Filled with a marker to show that a refused read leaves the target untouched and does not copy
  // the single byte that is available.
  uint8_t target[2] = {9, 9};
  EXPECT_FALSE(buffer.ReadData(target, 2));
  EXPECT_EQ(target[0], 9);
  EXPECT_EQ(buffer.ReadByte(), 7);  // the byte that is there is still read
  // ReadByte returns a type wider than a byte, so -1 for "nothing left" differs from each stored
  // value 0 to 255.
  EXPECT_EQ(buffer.ReadByte(), -1);
  EXPECT_EQ(buffer.GetReadPosition(), 1);
}

TEST(NetBuffer, ReadStringStopsAtTheMaximumNulOrEnd) {
  NetMessageBuffer buffer(32);
  buffer.WriteString("abcdef");
  char target[16];
  // A filler other than NUL, so the terminators checked below must have been written by ReadString
  // itself.
  std::memset(target, 'x', sizeof target);
  // The maximum counts the terminator: 4 allows three characters and a NUL. The rest stays in the
  // buffer and the position is 3, so a long string can be fetched in pieces, and a cut piece still
  // counts as success.
  EXPECT_TRUE(buffer.ReadString(target, 4));
  EXPECT_STREQ(target, "abc");
  EXPECT_EQ(buffer.GetReadPosition(), 3);
  EXPECT_TRUE(buffer.ReadString(target, -1));  // no limit: the rest up to the NUL, consumed
  EXPECT_STREQ(target, "def");
  // From position 3, "def" and its NUL make four bytes, giving 7. The stored NUL is consumed only
  // when the string is read to its end.
  EXPECT_EQ(buffer.GetReadPosition(), 7);
  // Characters without a NUL: what there is, terminated, and the overflow flag.
  buffer.Clear();
  // A length of 2 leaves out the literal's terminator, so the read runs to the end of the data
  // without meeting a NUL.
  buffer.WriteData("gh", 2);
  EXPECT_FALSE(buffer.ReadString(target, 16));
  EXPECT_STREQ(target, "gh");
  EXPECT_TRUE(buffer.HasReadOverflow());
}

TEST(NetBuffer, StringReadsBelowTwoCopyNothingAndStayInsideTheTarget) {
  NetMessageBuffer buffer(32);
  buffer.WriteString("abc");
  buffer.WriteWideString(u"abc");
  // One guard character on each side of a target of one character.
  char narrow[3] = {'x', 'x', 'x'};
  // A maximum of 1 has room for the terminator only: the target becomes an empty string, the read
  // fails and nothing is consumed.
  EXPECT_FALSE(buffer.ReadString(narrow + 1, 1));
  EXPECT_EQ(narrow[0], 'x');
  EXPECT_EQ(narrow[1], '\0');
  EXPECT_EQ(narrow[2], 'x');
  narrow[1] = 'x';
  // With 0 there is no room even for the terminator, so nothing may be written. The middle
  // character was set back to 'x' to make a stray NUL visible.
  EXPECT_FALSE(buffer.ReadString(narrow + 1, 0));
  EXPECT_EQ(std::string(narrow, 3), "xxx");
  EXPECT_EQ(buffer.GetReadPosition(), 0);
  char skip[8];
  // Consumes the narrow string and its NUL, four bytes in all, so that the wide string is next.
  // The position must still be 4 after the two refused wide reads.
  ASSERT_TRUE(buffer.ReadString(skip, 8));
  char16_t wide[3] = {u'x', u'x', u'x'};
  EXPECT_FALSE(buffer.ReadWideString(wide + 1, 1));
  EXPECT_EQ(wide[0], u'x');
  EXPECT_EQ(wide[1], u'\0');
  EXPECT_EQ(wide[2], u'x');
  EXPECT_FALSE(buffer.ReadWideString(wide + 1, 0));
  EXPECT_EQ(wide[0], u'x');
  EXPECT_EQ(buffer.GetReadPosition(), 4);
  char16_t two[2] = {u'x', u'x'};
  // Two is the smallest maximum that copies anything: one character and the terminator.
  EXPECT_TRUE(buffer.ReadWideString(two, 2));
  EXPECT_EQ(two[0], u'a');
  EXPECT_EQ(two[1], u'\0');
}

TEST(NetBuffer, CompactResizeAndAppend) {
  NetMessageBuffer buffer(8);
  // Stored as 01 02 03 04. Reading one byte moves only the read position; Compact then shifts the
  // three unread bytes to the front and sets the position back to 0.
  buffer.WriteLong(0x04030201);
  EXPECT_EQ(buffer.ReadByte(), 1);
  buffer.Compact();
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{2, 3, 4}));
  EXPECT_EQ(buffer.GetReadPosition(), 0);
  // A read of zero bytes with no target must leave the contents as they are; the comparison after
  // the next append would show a change.
  buffer.ReadData(nullptr, 0);
  NetMessageBuffer other(8);
  other.WriteShort(0x0605);
  // 3 + 2 bytes fit into 8. Append leaves `other` as it was, so the same two bytes can be appended
  // again further down.
  buffer.Append(other);
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{2, 3, 4, 5, 6}));
  // Resize drops the contents as well as setting the new capacity.
  buffer.Resize(4);
  EXPECT_EQ(buffer.GetCapacity(), 4);
  EXPECT_EQ(buffer.GetLength(), 0);
  // Two appends fill the four bytes exactly. The third would make six, so the buffer is emptied
  // and holds only the last two bytes, with the flag set.
  buffer.Append(other);
  buffer.Append(other);
  buffer.Append(other);  // does not fit: starts over
  EXPECT_TRUE(buffer.HasWriteOverflow());
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(buffer.ReadShort(), 0x0605);
  // When everything has been read, Compact acts like Clear and also takes back the overflow flag
  // set above.
  buffer.Compact();  // nothing unread: cleared
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_FALSE(buffer.HasWriteOverflow());
}

// ---------------------------------------------------------------------------------------------
// Sockets, each process on a loopback address of its own (net_bindip)

class NetSocketTest : public NetBaseTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so the recording console is already in place for anything the
    // sockets print.
    NetBaseTest::SetUp();
    const std::string own = "127.0.0." + std::to_string(2 + getpid() % 250);
    net_bindip.SetString(own.c_str());
  }
  void TearDown() override {
    // The variable is process-wide; left set, it would steer the binds of later tests to this
    // address.
    net_bindip.SetString("");
    NetBaseTest::TearDown();
  }
  // A socket of `kind` bound to the test's address with a port of the system's choice.
  bool Open(NetSocket& socket, int kind, NetAddress& bound) {
    // Port 0 lets the system pick a free port, so `bound` has to be read back after the bind. The
    // chain stops at the first step that fails, leaving `bound` unfilled by this function.
    return socket.Create(kind) && socket.Bind(NetBindAddress(0)) && socket.GetLocalAddress(bound);
  }
  // Long enough for a loaded machine; Poll returns as soon as the socket is ready.
  static constexpr int kPatience = 30 * 1000 * 1000;
};

TEST_F(NetSocketTest, CreateMakesKindsOneAndTwoOnly) {
  NetSocket socket;
  // An unknown kind is refused through the return value alone; no console line is printed.
  EXPECT_FALSE(socket.Create(3));
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_FALSE(console.PrintedAnything());
  EXPECT_TRUE(socket.Create(NetSocket::kTcp));
  EXPECT_EQ(socket.GetKind(), 1);
  // Create on a socket that is already open succeeds without a Close in between and changes its
  // kind.
  EXPECT_TRUE(socket.Create(NetSocket::kUdp));
  EXPECT_EQ(socket.GetKind(), 2);
  EXPECT_FALSE(socket.IsBlocking());
  EXPECT_TRUE(socket.SetBlocking(true));
  EXPECT_TRUE(socket.IsBlocking());
  EXPECT_TRUE(socket.SetReuseAddress(true));
  EXPECT_TRUE(socket.IsReuseAddress());
  socket.Close();
  EXPECT_FALSE(socket.IsOpen());
  // Polling a closed socket answers with the error value instead of "not ready", so a caller can
  // tell the two apart.
  EXPECT_EQ(socket.Poll(0), NetSocket::kError);
}

TEST_F(NetSocketTest, UdpDatagramArrivesWithItsSenderAndPollShowsIt) {
  NetSocket receiver;
  NetSocket sender;
  NetAddress receiverAddress;
  NetAddress senderAddress;
  ASSERT_TRUE(Open(receiver, NetSocket::kUdp, receiverAddress));
  // The sender is bound as well, so that its address and port are known and can be compared with
  // what the receiver reports.
  ASSERT_TRUE(Open(sender, NetSocket::kUdp, senderAddress));
  EXPECT_STREQ(receiverAddress.ToStringNoPort().GetText(), net_bindip.GetString().GetText());
  ASSERT_TRUE(receiver.SetBlocking(false));
  // Compared for equality, not by bit: nothing has been sent yet, so writable must be the only bit
  // set.
  EXPECT_EQ(receiver.Poll(0), NetSocket::kWritable);
  NetMessageBuffer out(64);
  out.WriteString("hello");
  ASSERT_TRUE(sender.SendTo(receiverAddress, out));
  // Tested by bit, because the writable bit may be set together with the readable one. Poll waits
  // here, so the non-blocking receive that follows finds the datagram.
  EXPECT_NE(receiver.Poll(kPatience) & NetSocket::kReadable, 0);
  NetMessageBuffer in(64);
  NetAddress from;
  ASSERT_TRUE(receiver.ReceiveFrom(from, in));
  // Five letters and the NUL that WriteString stores. That NUL is what allows the data to be
  // compared as a C string on the next line.
  EXPECT_EQ(in.GetLength(), 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(in.GetData()), "hello");
  // Compares the texts and not the addresses, because address equality would ignore the port.
  EXPECT_EQ(from.ToString(), senderAddress.ToString());
  // Nothing more waits: silently -1.
  EXPECT_FALSE(receiver.ReceiveFrom(from, in));
  // A datagram longer than the buffer is refused silently, not cut.
  const std::vector<uint8_t> longer(100, 0x42);
  ASSERT_TRUE(sender.SendTo(receiverAddress, longer.data(), 100));
  EXPECT_NE(receiver.Poll(kPatience) & NetSocket::kReadable, 0);
  uint8_t small[16];
  // 100 bytes wait and the target holds 16. The caller gets -1, the same answer as for an empty
  // queue, and no console line.
  EXPECT_EQ(receiver.ReceiveFrom(from, small, 16), -1);
  EXPECT_FALSE(console.PrintedAnything());
}

TEST_F(NetSocketTest, BindOfATakenAddressReportsTheSystemError) {
  NetSocket first;
  NetAddress taken;
  ASSERT_TRUE(Open(first, NetSocket::kUdp, taken));
  NetSocket second;
  ASSERT_TRUE(second.Create(NetSocket::kUdp));
  // `first` must stay open for this: it holds exactly this address and port, and neither socket
  // asked for address reuse.
  EXPECT_FALSE(second.Bind(taken));
  // 98 is EADDRINUSE on Linux, so the expected text is tied to that platform.
  EXPECT_TRUE(console.Printed("NetSocket::Bind - bind returned INVALID_SOCKET errorcode: 98"));
}

TEST_F(NetSocketTest, TcpConnectionCarriesBytesAndShowsThePeerClosing) {
  NetSocket listener;
  NetAddress listening;
  ASSERT_TRUE(Open(listener, NetSocket::kTcp, listening));
  // Must come before the client connects, or the connection would be refused.
  ASSERT_TRUE(listener.Listen());
  NetSocket client;
  NetAddress clientAddress;
  ASSERT_TRUE(Open(client, NetSocket::kTcp, clientAddress));
  ASSERT_TRUE(client.SetBlocking(false));
  ASSERT_TRUE(client.Connect(listening, true, 30));
  NetSocket accepted;
  NetAddress peer;
  // Accept follows Connect without a Poll, so the connection has to be established by the time
  // Connect returns, although the client socket is non-blocking.
  ASSERT_TRUE(listener.Accept(accepted, peer));
  EXPECT_EQ(accepted.GetKind(), NetSocket::kTcp);
  // The client was bound explicitly, so the peer reported by Accept can be checked down to the
  // port.
  EXPECT_EQ(peer.ToString(), clientAddress.ToString());
  NetMessageBuffer out(16);
  out.WriteLong(0xC0FFEE);
  // Starts as true, so the check below proves that Send sets it to false itself.
  bool wouldBlock = true;
  ASSERT_TRUE(client.Send(out, wouldBlock));
  EXPECT_FALSE(wouldBlock);
  // A stream gives no arrival guarantee at the moment Send returns, so the test waits for the
  // bytes before receiving.
  ASSERT_NE(accepted.Poll(kPatience) & NetSocket::kReadable, 0);
  NetMessageBuffer in(16);
  ASSERT_TRUE(accepted.Receive(in));
  EXPECT_EQ(in.ReadLong(), 0xC0FFEE);
  client.Close();
  ASSERT_NE(accepted.Poll(kPatience) & NetSocket::kReadable, 0);
  // A peer's close makes the socket readable, and Receive then succeeds with length 0. A caller
  // must look at the length, not the return value, to notice it. `in` held four bytes before, so
  // Receive replaces the contents.
  ASSERT_TRUE(accepted.Receive(in));
  EXPECT_EQ(in.GetLength(), 0);  // the peer closed
}

TEST_F(NetSocketTest, ConnectToAClosedPortFailsWithALine) {
  NetAddress closed;
  {
    // Borrows a port from the system and gives it up at the end of the block. The probe never
    // listens, so `closed` names a port where a connection is refused.
    NetSocket probe;
    ASSERT_TRUE(Open(probe, NetSocket::kTcp, closed));
  }
  NetSocket client;
  NetAddress clientAddress;
  ASSERT_TRUE(Open(client, NetSocket::kTcp, clientAddress));
  ASSERT_TRUE(client.SetBlocking(false));
  EXPECT_FALSE(client.Connect(closed, true, 30));
  // 111 is ECONNREFUSED on Linux. On a non-blocking socket the refusal can come from the connect
  // call itself or appear later as the socket's error, so either line is accepted, but only one of
  // them and only once.
  EXPECT_EQ(console.Count("!NetSocket::Connect(): connect failed, error = 111") +
                console.Count("!NetSocket::Connect(): socket error set, error = 111"),
            1);
}

// ---------------------------------------------------------------------------------------------
// Object pools

// Counts its constructions and destructions; a holder's tag shows when another holder got the
// same item at the same time.
struct PoolItem {
  // Shared by the pools of all tests here, so each test has to give its items back for the next
  // one to start from 0. Atomic because two threads construct and destroy items at once.
  static inline std::atomic<int> alive{0};
  static inline std::atomic<int> mixedUp{0};
  PoolItem() { alive.fetch_add(1); }
  ~PoolItem() { alive.fetch_sub(1); }
  // The holder writes its tag here after Acquire and compares it just before Release.
  int payload = 0;
};

TEST(NetPool, CreatedWithZeroHoldsOneItem) {
  NetObjectPool<PoolItem> pool(0);
  // An empty pool could not grow by the number of items handed out, as that is 0; a minimum of one
  // item gives the doubling a start.
  EXPECT_EQ(pool.Capacity(), 1u);
  EXPECT_EQ(pool.HandedOut(), 0u);
}

TEST(NetPool, GrowsByAsManyAsAreHandedOut) {
  NetObjectPool<PoolItem> pool(1);
  std::vector<PoolItem*> items;
  std::vector<size_t> capacities;
  for (int i = 0; i < 3; ++i) {
    items.push_back(pool.Acquire());
    capacities.push_back(pool.Capacity());
  }
  // The first item fits. The second finds one out and adds one, making 2; the third finds two out
  // and adds two, making 4.
  EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4}));
  EXPECT_EQ(pool.HandedOut(), 3u);
  // Four places but three living objects: the constructor runs at Acquire and the destructor at
  // Release, not when the pool grows.
  EXPECT_EQ(PoolItem::alive.load(), 3);
  for (PoolItem* item : items) pool.Release(item);
  EXPECT_EQ(PoolItem::alive.load(), 0);
  // The item never handed out comes first, then the released ones in the order they came back;
  // the pool never shrinks.
  PoolItem* unused = pool.Acquire();
  // The pointers in `items` refer to destroyed objects by now and are compared as addresses only.
  EXPECT_EQ(std::find(items.begin(), items.end(), unused), items.end());
  PoolItem* again = pool.Acquire();
  // Released memory is reused first in, first out, so the item released first returns first.
  EXPECT_EQ(again, items[0]);
  EXPECT_EQ(pool.Capacity(), 4u);
  pool.Release(unused);
  pool.Release(again);
}

TEST(NetPool, NullDoubleAndForeignReleasesChangeNothing) {
  NetObjectPool<PoolItem> pool(2);
  NetObjectPool<PoolItem> other(1);
  PoolItem* item = pool.Acquire();
  PoolItem* foreign = other.Acquire();
  pool.Release(nullptr);
  // A pointer from another pool is recognised and left alone: its destructor does not run, so two
  // objects stay alive, and `other` can still take it back at the end.
  pool.Release(foreign);
  EXPECT_EQ(pool.HandedOut(), 1u);
  EXPECT_EQ(pool.Capacity(), 2u);
  EXPECT_EQ(PoolItem::alive.load(), 2);
  pool.Release(item);
  pool.Release(item);  // second time: ignored, the destructor ran once
  EXPECT_EQ(PoolItem::alive.load(), 1);
  EXPECT_EQ(pool.HandedOut(), 0u);
  EXPECT_EQ(pool.Capacity(), 2u);
  // The memory is on the free list once: two acquisitions get two different items.
  PoolItem* a = pool.Acquire();
  PoolItem* b = pool.Acquire();
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.Capacity(), 2u);
  pool.Release(a);
  pool.Release(b);
  other.Release(foreign);
  EXPECT_EQ(PoolItem::alive.load(), 0);
  EXPECT_EQ(PoolItem::mixedUp.load(), 0);
}

TEST(NetPool, TwoThreadsTakingAndGivingBackLoseNothing) {
  NetObjectPool<PoolItem> pool(1);
  constexpr int kItems = 100000;
  const auto work = [&pool](int tag) {
    std::vector<PoolItem*> held;
    for (int i = 0; i < kItems; ++i) {
      PoolItem* item = pool.Acquire();
      // Marks the item as this thread's. If the pool gave the same item to both threads, one tag
      // would overwrite the other and the comparison before the release could notice it.
      item->payload = tag;
      held.push_back(item);
      // Hold up to eight at a time so that the threads' items interleave in the pool.
      if (held.size() == 8) {
        for (PoolItem* h : held) {
          // The check has to come before Release; afterwards the item may already belong to the
          // other thread.
          if (h->payload != tag) PoolItem::mixedUp.fetch_add(1);
          pool.Release(h);
        }
        held.clear();
      }
    }
    // 100000 is a multiple of 8, so nothing is left here at present; the loop keeps the counts
    // right for other values of kItems.
    for (PoolItem* h : held) pool.Release(h);
  };
  std::thread first(work, 1);
  std::thread second(work, 2);
  // Both threads must have ended before the counters are read, or items still held would be
  // counted.
  first.join();
  second.join();
  EXPECT_EQ(pool.HandedOut(), 0u);
  EXPECT_EQ(PoolItem::alive.load(), 0);
  EXPECT_EQ(PoolItem::mixedUp.load(), 0);
  // At most sixteen were out at once; the pool doubled up to that and no further.
  EXPECT_LE(pool.Capacity(), 16u);
}

// ---------------------------------------------------------------------------------------------
// Property sets

struct ParseCase {
  const char* text;
  bool parses;
  const char* form;  // ToString after the parse
};

class PropertySetParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PropertySetParse, AcceptsKeyValuePairsJoinedBySemicolons) {
  NetPropertySetPtr set = NetPropertySet::Acquire();
  // Parse starts on a set that already holds a pair. The expected forms, such as "a=1;b=2", do not
  // contain it, so Parse replaces the contents instead of adding to them.
  ASSERT_TRUE(set->Set("old", "pair"));
  EXPECT_EQ(set->Parse(GetParam().text), GetParam().parses);
  EXPECT_STREQ(set->ToString().GetText(), GetParam().form);
}

// Pairs come out sorted by key whatever their order in the text, and of two equal keys the last
// wins. Parse accepts a key without a value ("a=;b=2"), but neither a trailing nor a doubled
// semicolon, nor a second '=' within a pair.
INSTANTIATE_TEST_SUITE_P(Texts, PropertySetParse,
                         ::testing::Values(ParseCase{"a=1;b=2", true, "a=1;b=2"},
                                           ParseCase{"b=2;a=1", true, "a=1;b=2"},
                                           ParseCase{"a=;b=2", true, "a=;b=2"},
                                           ParseCase{"a=1;a=3", true, "a=3"},
                                           ParseCase{"a=1;", false, ""},
                                           ParseCase{"", false, ""},
                                           ParseCase{"=1", false, ""},
                                           ParseCase{"a", false, ""},
                                           ParseCase{"a=b=c", false, ""},
                                           ParseCase{"a=1;;b=2", false, ""}));

TEST(NetProperties, KeysAreOrderedByteByByteAndComparedExactly) {
  NetPropertySetPtr set = NetPropertySet::Acquire();
  EXPECT_TRUE(set->Set("b", "2"));
  EXPECT_TRUE(set->Set("a", "1"));
  EXPECT_STREQ(set->ToString().GetText(), "a=1;b=2");
  // 'B' is 0x42 and 'a' is 0x61, so plain byte order puts it first. No case folding takes place:
  // "B" and "b" hold different values below.
  EXPECT_TRUE(set->Set("B", "3"));  // a key of its own, before the lower-case ones
  EXPECT_STREQ(set->ToString().GetText(), "B=3;a=1;b=2");
  EXPECT_EQ(set->Count(), 3);
  BLString value;
  EXPECT_TRUE(set->Get("B", value));
  EXPECT_STREQ(value.GetText(), "3");
  EXPECT_TRUE(set->Get("b", value));
  EXPECT_STREQ(value.GetText(), "2");
  EXPECT_TRUE(set->Remove("B"));
  EXPECT_FALSE(set->Remove("B"));
  EXPECT_FALSE(set->Get("B", value));
  EXPECT_STREQ(value.GetText(), "2");  // a failed Get leaves the value alone
  EXPECT_EQ(set->Count(), 2);
}

TEST(NetProperties, SetRefusesWhatTheTextFormCannotCarry) {
  NetPropertySetPtr set = NetPropertySet::Acquire();
  // '=' and ';' separate keys and pairs in the text form, so a key or value such as "1;b=2" would
  // read back as something else. Null pointers are refused in the same way, without a crash.
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
           {"", "1"}, {"a", ""}, {"a=b", "1"}, {"a", "1;b=2"}, {"a;", "1"}, {nullptr, "1"}, {"a", nullptr}})
    EXPECT_FALSE(set->Set(key, value)) << (key ? key : "null") << " " << (value ? value : "null");
  EXPECT_EQ(set->Count(), 0);
  ASSERT_TRUE(set->Set("a", "1"));
  // Setting an existing key replaces its value and adds no second pair.
  ASSERT_TRUE(set->Set("a", "2"));
  EXPECT_STREQ(set->ToString().GetText(), "a=2");
}

TEST(NetProperties, EqualsCloneMergeAndDiff) {
  NetPropertySetPtr base = NetPropertySet::Acquire();
  ASSERT_TRUE(base->Parse("host=alpha;map=harbour;players=2"));
  NetPropertySetPtr copy = base->Clone();
  EXPECT_TRUE(copy->Equals(*base));
  // No difference is reported as a null pointer, not as an empty set, so callers must test the
  // result before using it.
  EXPECT_EQ(base->Diff(*copy), nullptr);
  // The clone is a set of its own.
  ASSERT_TRUE(copy->Set("players", "3"));
  EXPECT_FALSE(copy->Equals(*base));
  EXPECT_STREQ(base->ToString().GetText(), "host=alpha;map=harbour;players=2");

  NetPropertySetPtr update = NetPropertySet::Acquire();
  ASSERT_TRUE(update->Parse("players=3;mode=endless;host=alpha"));
  // Diff collects the pairs of its argument that are new or have another value: players changed
  // from 2 to 3 and mode is new. host is equal and left out; map exists only in `base` and is not
  // reported, so a removed key cannot be seen this way.
  NetPropertySetPtr changed = base->Diff(*update);
  ASSERT_NE(changed, nullptr);
  EXPECT_STREQ(changed->ToString().GetText(), "mode=endless;players=3");
  // Merge overwrites and adds but removes nothing, so map survives. Diff against the same update
  // then finds nothing more to apply.
  base->Merge(*update);
  EXPECT_STREQ(base->ToString().GetText(), "host=alpha;map=harbour;mode=endless;players=3");
  EXPECT_EQ(base->Diff(*update), nullptr);
  // Same count, other pairs.
  NetPropertySetPtr left = NetPropertySet::Acquire();
  NetPropertySetPtr right = NetPropertySet::Acquire();
  ASSERT_TRUE(left->Parse("a=1"));
  ASSERT_TRUE(right->Parse("b=1"));
  // Both sets hold one pair, so a comparison of the counts alone would wrongly call them equal.
  EXPECT_FALSE(left->Equals(*right));
}

TEST(NetProperties, ASetFromThePoolStartsEmpty) {
  NetPropertySet* first = nullptr;
  {
    NetPropertySetPtr set = NetPropertySet::Acquire();
    ASSERT_TRUE(set->Parse("a=1"));
    // Kept purely as an address to recognise the memory later; the set goes back to the pool when
    // the block ends.
    first = set.get();
  }
  // The pool is the process's: the released set comes back after the free ones ahead of it.
  std::vector<NetPropertySetPtr> sets;
  bool reused = false;
  // The acquired sets are held in the vector, so each round draws a further one from the pool
  // until the released one turns up. The limit of 256 ends the loop with a failed test if it never
  // does.
  while (!reused && sets.size() < 256) {
    sets.push_back(NetPropertySet::Acquire());
    EXPECT_EQ(sets.back()->Count(), 0);
    reused = sets.back().get() == first;
  }
  EXPECT_TRUE(reused);
}

// ---------------------------------------------------------------------------------------------
// Device choice and start-up

std::vector<Net::Interface> gFakeInterfaces;
// Makes the fake source report failure; process-wide, so DeviceChoice::SetUp resets it.
bool gFakeListFails = false;

// Fills the list even when it reports failure. A caller that ignored the return value would
// therefore find a usable device and be caught.
bool FakeInterfaces(std::vector<Net::Interface>& out) {
  out = gFakeInterfaces;
  return !gFakeListFails;
}

// Yields network byte order, like GetAddress. The constants below call it before any test has
// installed a resolver, so it must be given dotted text, which needs no look-up.
uint32_t Ip(const char* dotted) { return NetAddress(dotted).GetAddress(); }

constexpr uint32_t kUp = Net::Interface::kUp;
constexpr uint32_t kLoop = Net::Interface::kLoopback;
constexpr uint32_t kPpp = Net::Interface::kPointToPoint;
constexpr uint32_t kBcast = Net::Interface::kBroadcast;
constexpr uint32_t kMcast = Net::Interface::kMulticast;

const Net::Interface kLoopback{kUp | kLoop, Ip("127.0.0.1"), Ip("255.0.0.0"), 0};
const Net::Interface kEthernet{kUp | kBcast | kMcast, Ip("192.168.1.10"), Ip("255.255.255.0"), Ip("192.168.1.255")};
// Complete except for the kUp flag, so it can be rejected only for being down.
const Net::Interface kEthernetDown{kBcast | kMcast, Ip("10.0.0.2"), Ip("255.0.0.0"), Ip("10.255.255.255")};
const Net::Interface kDialUp{kUp | kPpp | kMcast, Ip("10.64.0.7"), Ip("255.255.255.255"), 0};

class DeviceChoice : public NetBaseTest {
 protected:
  void SetUp() override {
    NetBaseTest::SetUp();
    // Has to be set before a manager initializes, or the choice would depend on the machine's real
    // devices.
    Net::DeviceManager::SetInterfaceSource(&FakeInterfaces);
    gFakeListFails = false;
  }
  void TearDown() override {
    // Ends the layer first, also for tests whose start-up failed. Destroy then covers the tests
    // that made a manager directly, and the interface source is taken back last.
    NetShutdown();
    Net::DeviceManager::Destroy();
    Net::DeviceManager::SetInterfaceSource(nullptr);
    NetBaseTest::TearDown();
  }
  // Puts the list in place before Initialize reads it through the fake source. The result is false
  // when no device in the list is suitable.
  bool Choose(std::vector<Net::Interface> interfaces) {
    gFakeInterfaces = std::move(interfaces);
    Net::DeviceManager* devices = Net::DeviceManager::Create();
    return devices->Initialize();
  }
};

TEST_F(DeviceChoice, PointToPointFirstThenAnyOtherThenLoopbackAlone) {
  struct Case {
    std::vector<Net::Interface> list;
    const char* ip;
    const char* mask;
    const char* broadcast;
    bool broadcasts, multicasts, pointToPoint;
  };
  // The preferred device stands last in the first two lists, so picking by position would fail. In
  // the second, the first non-loopback device is down and must be passed over; in the third,
  // loopback is the only one up.
  const std::vector<Case> cases = {
      {{kLoopback, kEthernet, kDialUp}, "10.64.0.7", "255.255.255.255", "0.0.0.0", false, true, true},
      {{kLoopback, kEthernetDown, kEthernet}, "192.168.1.10", "255.255.255.0", "192.168.1.255", true, true, false},
      {{kEthernetDown, kLoopback}, "127.0.0.1", "255.0.0.0", "0.0.0.0", false, false, false},
      // A loopback device never counts as point-to-point or as another device.
      {{Net::Interface{kUp | kLoop | kPpp, Ip("127.0.0.2"), 0, 0}, kEthernet}, "192.168.1.10", "255.255.255.0",
       "192.168.1.255", true, true, false},
  };
  for (const Case& c : cases) {
    // Stops the test on failure, because the variables would still describe the device of the
    // previous case.
    ASSERT_TRUE(Choose(c.list)) << c.ip;
    EXPECT_STREQ(net_localip.GetString().GetText(), c.ip);
    EXPECT_STREQ(net_devicenetmask.GetString().GetText(), c.mask) << c.ip;
    EXPECT_STREQ(net_devicebcastaddr.GetString().GetText(), c.broadcast) << c.ip;
    EXPECT_EQ(net_devicebcastsupp.GetBool(), c.broadcasts) << c.ip;
    EXPECT_EQ(net_devicemcastsupp.GetBool(), c.multicasts) << c.ip;
    EXPECT_EQ(net_deviceppp.GetBool(), c.pointToPoint) << c.ip;
  }
  EXPECT_FALSE(console.PrintedAnything());
}

TEST_F(DeviceChoice, NoDeviceThatIsUpFailsWithALine) {
  // A known value to start from: failed choices must leave the variable as it is, which the last
  // line checks.
  net_localip.SetString("127.0.0.1");
  for (const std::vector<Net::Interface>& list :
       {std::vector<Net::Interface>{}, std::vector<Net::Interface>{kEthernetDown},
        std::vector<Net::Interface>{Net::Interface{kLoop, Ip("127.0.0.1"), 0, 0}}})
    EXPECT_FALSE(Choose(list));
  gFakeListFails = true;
  // The Ethernet device is up and suitable, so only the source's reported failure can make this
  // false. With the three lists above it brings the expected line to four times.
  EXPECT_FALSE(Choose({kEthernet}));
  EXPECT_EQ(console.Count("?Net::DeviceManager: no suitable network device found"), 4);
  EXPECT_STREQ(net_localip.GetString().GetText(), "127.0.0.1");
}

TEST_F(DeviceChoice, StartupNamesTheHostAndShutdownEndsTheDeviceManager) {
  gFakeInterfaces = {kLoopback};
  ASSERT_TRUE(NetStartup());
  char host[257] = {};
  // One byte less than the array, so that the final zero remains as terminator even for a name
  // that fills the rest.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_STREQ(net_localhostname.GetString().GetText(), host);
  ASSERT_NE(Net::DeviceManager::Get(), nullptr);
  EXPECT_TRUE(Net::DeviceManager::Get()->IsInitialized());
  EXPECT_TRUE(NetIsStarted());
  NetShutdown();
  EXPECT_EQ(Net::DeviceManager::Get(), nullptr);
  EXPECT_FALSE(NetIsStarted());
  NetShutdown();  // a second end does nothing
  // Without a device the start fails and the layer still ends cleanly.
  gFakeInterfaces = {};
  EXPECT_FALSE(NetStartup());
  // A failed start still counts as started, so NetShutdown is needed after it too; here TearDown
  // calls it.
  EXPECT_TRUE(NetIsStarted());
}

TEST_F(DeviceChoice, TheConsoleCannotChangeTheDeviceAndHostVariables) {
  struct Variable {
    // A reference, so the flags and types are read from the real variables and not from copies.
    const BLCVar& var;
    const char* type;
    bool readOnly;
  };
  const std::vector<Variable> variables = {
      {net_protocolversion, "i", true},  {net_generictimeout, "i", false}, {net_relaxedtimeout, "i", false},
      {net_localip, "s", true},          {net_localhostname, "s", true},   {net_devicenetmask, "s", true},
      {net_devicebcastaddr, "s", true},  {net_devicebcastsupp, "b", true}, {net_devicemcastsupp, "b", true},
      {net_deviceppp, "b", true},        {net_bindip, "s", false}};
  for (const Variable& v : variables) {
    EXPECT_STREQ(v.var.GetType().GetText(), v.type) << v.var.GetName();
    EXPECT_EQ(v.var.HasFlags(BLCVF_READONLY), v.readOnly) << v.var.GetName();
    EXPECT_FALSE(v.var.HasFlags(BLCVF_SAVE)) << v.var.GetName();
  }
  EXPECT_EQ(net_protocolversion.GetInt(), 2);
  const std::string before = net_localip.GetString().GetText();
  // Execute returns true although the value is refused: the command itself was recognised. The
  // refusal shows only in the unchanged value and the console line.
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("set net_localip 10.9.9.9"));
  EXPECT_EQ(net_localip.GetString().GetText(), before);
  EXPECT_EQ(console.Count("?net_localip is read only."), 1);
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("set net_generictimeout 25"));
  EXPECT_EQ(net_generictimeout.GetInt(), 25);
  // The variable outlives the test, so the 25 set through the console must not remain for later
  // tests.
  net_generictimeout.SetInt(20);
}

TEST_F(NetBaseTest, BindAddressIsTheBindVariableOrAnyAddress) {
  EXPECT_STREQ(NetBindAddress(27900).ToString().GetText(), "0.0.0.0:27900");
  net_bindip.SetString("127.0.0.9");
  EXPECT_STREQ(NetBindAddress(5).ToString().GetText(), "127.0.0.9:5");
  // The port is above 65535, so the whole text fails to parse and its address part is not used
  // either. The bind falls back to any address, keeps the requested port 5 and prints a line.
  net_bindip.SetString("10.0.0.1:99999");
  EXPECT_STREQ(NetBindAddress(5).ToString().GetText(), "0.0.0.0:5");
  EXPECT_TRUE(console.Printed("?net_bindip: \"10.0.0.1:99999\" is not an address; binding any address"));
  // This fixture does not touch net_bindip in its TearDown, unlike the socket fixture, so the test
  // has to undo its change itself.
  net_bindip.SetString("");
}

}  // namespace
}  // namespace netbase
