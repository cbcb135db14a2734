// The network string registry: texts go once in full and then as indices that both ends count
// alike, letter case folds onto the first spelling, clearing starts over, and a hostile message
// (an index outside the table, an endless or cut-off text, a peer growing the table without end)
// changes nothing or fails the read.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/objects/actor.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace {

// Reads the wire form back: the flag, then the characters (up to the 0) or the index.
struct Wire {
  bool full = false;
  std::string chars;  // with the closing 0 counted in int8s
  int int8s = 0;
  int32_t index = -1;
};

Wire ReadWire(BLNetArchive& in) {
  Wire wire;
  in.ReadBool(wire.full);
  if (!wire.full) {
    in.ReadInt32(wire.index);
    return wire;
  }
  for (;;) {
    int8_t c = 0;
    if (in.ReadInt8(c) == 0) break;
    ++wire.int8s;
    if (c == 0) break;
    wire.chars.push_back(static_cast<char>(c));
  }
  return wire;
}

TEST(NetStringRegistry, SendsATextOnceInFullThenItsIndex) {
  NetStringRegistry sender;
  BLNetArchive out;
  sender.WriteString(out, BLString("Oak"));
  sender.WriteString(out, BLString("Oak"));
  BLNetArchive in(out.GetStream());
  const Wire first = ReadWire(in);
  EXPECT_TRUE(first.full);
  EXPECT_EQ(first.chars, "Oak");
  EXPECT_EQ(first.int8s, 4);
  const Wire second = ReadWire(in);
  EXPECT_FALSE(second.full);
  EXPECT_EQ(second.index, 0);
  EXPECT_FALSE(in.HasFailed());
}

TEST(NetStringRegistry, BothEndsCountAlikeAndCaseFoldsOntoTheFirstSpelling) {
  NetStringRegistry sender, receiver;
  BLNetArchive out;
  for (const char* text : {"Standard", "Wood", "STANDARD", "", "wood", ""}) sender.WriteString(out, text);
  BLNetArchive in(out.GetStream());
  std::vector<std::string> got;
  for (int k = 0; k < 6; ++k) {
    BLString text("unchanged");
    ASSERT_TRUE(receiver.ReadString(in, text)) << k;
    got.emplace_back(text.GetText());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Standard", "Wood", "Standard", "", "Wood", ""}));
  EXPECT_EQ(sender.GetCount(), 3);
  EXPECT_EQ(receiver.GetCount(), 3);
  EXPECT_EQ(receiver.Find("wOoD"), 1);
  // Wide text is sent as Windows-1252.
  BLNetArchive wide;
  sender.WriteStringW(wide, BLWString(u"Stra\u00dfe"));
  BLNetArchive wideIn(wide.GetStream());
  BLWString read;
  ASSERT_TRUE(receiver.ReadStringInto(wideIn, read));
  EXPECT_TRUE(read == u"Stra\u00dfe");
}

// Many texts, the table growing on the way: every one is found in any letter case (Windows-1252
// letters too) under its first registration, a later spelling of a known text keeps that index,
// and texts never registered are not found.
TEST(NetStringRegistry, FindsEverySpellingOfManyTextsUnderTheFirstIndex) {
  NetStringRegistry registry;
  const auto text = [](int k, bool upper) {
    std::string name = (upper ? "\xC4RMEL_" : "\xE4rmel_") + std::to_string(k);
    if (upper)
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(registry.Add(text(k, false).c_str()), k);
  ASSERT_EQ(registry.Add(text(7, true).c_str()), 1000);
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(registry.Find(text(k, true).c_str()), k) << k;
    ASSERT_EQ(registry.Find(text(k, false).c_str()), k) << k;
  }
  EXPECT_EQ(registry.Find("\xC4rmel_1000"), -1);
  EXPECT_EQ(registry.Find("rmel_1"), -1);
  EXPECT_EQ(registry.Find(""), -1);
  EXPECT_EQ(registry.Add(nullptr), 1001);
  EXPECT_EQ(registry.Find(""), 1001);
}

TEST(NetStringRegistry, ClearStartsOverAtIndexZero) {
  NetStringRegistry registry;
  EXPECT_EQ(registry.Add("first"), 0);
  EXPECT_EQ(registry.Add("second"), 1);
  registry.Clear();
  EXPECT_EQ(registry.GetCount(), 0);
  BLNetArchive out;
  registry.WriteString(out, BLString("second"));
  BLNetArchive in(out.GetStream());
  EXPECT_TRUE(ReadWire(in).full);
  EXPECT_EQ(registry.Find("second"), 0);
}

TEST(NetStringRegistry, AnIndexOutsideTheTableChangesNothing) {
  NetStringRegistry registry;
  for (const char* text : {"a", "b", "c"}) registry.Add(text);
  for (int32_t index : {7, 3, -1, INT32_MIN}) {
    BLNetArchive out;
    out.WriteBool(false);
    out.WriteInt32(index);
    BLNetArchive in(out.GetStream());
    BLString text("kept");
    EXPECT_TRUE(registry.ReadString(in, text)) << index;
    EXPECT_EQ(text, "kept") << index;
    EXPECT_EQ(registry.GetCount(), 3);
  }
}

TEST(NetStringRegistry, AnEndlessOrCutOffTextFailsTheRead) {
  NetStringRegistry registry;
  struct Case {
    int chars;
    bool closed;
    bool accepted;
  };
  // 1023 characters and the 0 fill the receiver's buffer; 1024 do not fit; a text that runs
  // past the message fails too.
  const Case cases[] = {{1023, true, true}, {1024, true, false}, {5000, true, false}, {10, false, false}};
  for (const Case& c : cases) {
    BLNetArchive out;
    out.WriteBool(true);
    for (int k = 0; k < c.chars; ++k) out.WriteInt8('x');
    if (c.closed) out.WriteInt8(0);
    BLNetArchive in(out.GetStream());
    BLString text("kept");
    const int before = registry.GetCount();
    EXPECT_EQ(registry.ReadString(in, text), c.accepted) << c.chars;
    EXPECT_EQ(registry.GetCount(), before + (c.accepted ? 1 : 0)) << c.chars;
    if (!c.accepted) {
      EXPECT_TRUE(in.HasFailed()) << c.chars;
      EXPECT_EQ(text, "kept") << c.chars;
    }
  }
}

TEST(NetStringRegistry, AFullTableRegistersNoMoreOnEitherEnd) {
  NetStringRegistry sender, receiver;
  for (int k = 0; k < NetStringRegistry::kMaxStrings; ++k) {
    const std::string text = "name" + std::to_string(k);
    ASSERT_EQ(sender.Add(text.c_str()), k);
    ASSERT_EQ(receiver.Add(text.c_str()), k);
  }
  EXPECT_EQ(sender.Add("more"), -1);
  BLNetArchive out;
  sender.WriteString(out, BLString("late"));
  sender.WriteString(out, BLString("late"));
  sender.WriteString(out, BLString("NAME5"));
  BLNetArchive in(out.GetStream());
  BLString a, b, c;
  ASSERT_TRUE(receiver.ReadString(in, a));
  ASSERT_TRUE(receiver.ReadString(in, b));
  ASSERT_TRUE(receiver.ReadString(in, c));
  EXPECT_EQ(a, "late");
  EXPECT_EQ(b, "late");
  EXPECT_STREQ(c.GetText(), "name5");
  EXPECT_EQ(sender.GetCount(), NetStringRegistry::kMaxStrings);
  EXPECT_EQ(receiver.GetCount(), NetStringRegistry::kMaxStrings);
}

TEST(NetStringRegistry, TheGlobalInstanceCarriesTheActorDeltas) {
  NetStringRegistry& registry = NetStringRegistry::Create();
  EXPECT_EQ(&GetNetStringTable(), &registry);
  EXPECT_EQ(NetStringRegistry::Get(), &registry);
  // An actor's name goes in full once, then as its index.
  Actor actor(AK_PATH, 3);
  actor.SetName(u"Hose");
  BLNetArchive out;
  actor.WriteDelta(out, DM_WRITE);
  actor.SetName(u"Hose");
  actor.WriteDelta(out, DM_WRITE);
  EXPECT_EQ(registry.Find("Hose"), 0);
  // A receiver (the same table here, cleared as a joining client's would be) reads the name.
  Actor mirror(AK_PATH, 3);
  BLNetArchive in(out.GetStream());
  registry.Clear();
  ASSERT_TRUE(mirror.ReadDelta(in));
  EXPECT_TRUE(mirror.GetWideName() == u"Hose");
  ASSERT_TRUE(mirror.ReadDelta(in));
  EXPECT_TRUE(mirror.GetWideName() == u"Hose");
  NetStringRegistry::Destroy();
  EXPECT_EQ(NetStringRegistry::Get(), nullptr);
  EXPECT_EQ(dynamic_cast<NetStringRegistry*>(&GetNetStringTable()), nullptr);
}

}  // namespace
