// NetStringRegistry: the program's table of strings sent over the network. Each distinct text
// goes out once in full and afterwards only as its index in a table that the sender and every
// receiver build in the same order: the sender registers a text when it sends it in full, the
// receiver when it receives it in full, so the n-th full text gets index n on both ends. Texts
// compare without regard to case: a text that differs from a registered one only in case is
// sent as that one's index, and the receiver gets the registered spelling.
//
// Wire form of one text in the message's typed archive:
//   first time   bool true, every character as an int8, an int8 0
//   known text   bool false, int32 index
// Text is Windows-1252 (wide text is converted before it is sent).
//
// Bounds: a text sent in full must be shorter than 1024 characters; a longer one, or one that
// runs past the message, fails the read (the network layer drops the message). An index
// outside the table changes nothing. At kMaxStrings texts both ends stop registering and send
// new texts in full, so a peer cannot grow the table without end and the indices stay in step.
//
// One global instance (Create) installs itself as the table the actor deltas write their
// strings through (net_string_table.h); a sender reading back its own message holds a
// NetStringReadBack meanwhile; the game clears it when a game is set up and whenever
// it starts hosting or joins a multiplayer game, so that both ends start from an empty table.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "net/net_string_table.h"

class NetStringRegistry : public NetStringTable {
 public:
  static constexpr int kMaxStrings = 65536;

  NetStringRegistry();
  // Uninstalls itself when it is the installed table; the global instance clears its pointer.
  ~NetStringRegistry() override;
  NetStringRegistry(const NetStringRegistry&) = delete;
  NetStringRegistry& operator=(const NetStringRegistry&) = delete;

  // The global instance, created on first call and installed as the network string table.
  static NetStringRegistry& Create();
  // The global instance, or null before Create.
  static NetStringRegistry* Get();
  // Destroys the global instance (the full-text default is installed again).
  static void Destroy();
  // Makes this registry the table the deltas write through.
  void Install();

  // Empties the lookup and the list.
  void Clear() override;
  // Appends a copy of the text and answers its index (the number of texts before it); the
  // lookup keeps the first index of equal texts. -1 (nothing stored) when the table is full.
  int Add(const char* text);
  // The index of the text (any letter case), -1 when unknown.
  int Find(const char* text) const;
  int GetCount() const { return static_cast<int>(mStrings.size()); }
  // The text of an index, null outside the table.
  const char* GetString(int index) const;

  void WriteString(BLArchive& archive, const BLString& text) override;
  void WriteString(BLArchive& archive, const char* text);
  // Wide text is converted to Windows-1252 first.
  void WriteStringW(BLArchive& archive, const char16_t* text);
  void WriteStringW(BLArchive& archive, const BLWString& text);
  // True with the text (or, for an index outside the table, the target unchanged); false when
  // the message ends early or a full text is 1024 characters or longer (the archive has then
  // failed).
  bool ReadString(BLArchive& archive, BLString& text) override;
  // ReadString into a narrow text, converted to wide text (actor names).
  bool ReadStringInto(BLArchive& archive, BLWString& text);

 private:
  friend class NetStringReadBack;

  // The case-blind hash of a text (over its letters lowered as the comparison lowers them).
  static uint32_t HashNoCase(const char* text);
  // Files a first index of its text in the lookup, which grows to stay at most half full.
  void Index(int32_t index);

  // The lookup by text, any letter case: open addressing over a power-of-two number of slots,
  // each the index of the first registration of a text or -1, so that a look-up neither makes
  // a string nor walks a tree of comparisons.
  std::vector<int32_t> mLookup;
  // The texts in registration order. Growing moves the strings' handles, never their texts.
  std::vector<BLString> mStrings;
  // Read-backs running (NetStringReadBack): texts read in full are not registered meanwhile.
  int mReadBackDepth = 0;
};

// While one lives, the global registry registers no text it reads in full: a sender that reads
// back what it has just written (to check an event's form before it sends it) registered those
// texts when it wrote them, and registering them again would move its indices past those of the
// receivers, which register each text once.
class NetStringReadBack {
 public:
  NetStringReadBack();
  ~NetStringReadBack();
  NetStringReadBack(const NetStringReadBack&) = delete;
  NetStringReadBack& operator=(const NetStringReadBack&) = delete;

 private:
  NetStringRegistry* mRegistry;
};
