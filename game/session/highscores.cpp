#include "game/session/highscores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/pathcheck.h"
#include "baselib/utility.h"
#include "baselib/xml.h"

namespace {

highscores::FileTimeClock gHighscoreClock = nullptr;

uint64_t HighscoreNow() { return gHighscoreClock != nullptr ? gHighscoreClock() : BLLocalFileTimeNow(); }

BLXmlElement* AppendHighscoreElement(BLXmlNode& parent, const char* name) {
  auto* element = new BLXmlElement(name);
  if (element == nullptr) return nullptr;  // the XML heap is exhausted
  return static_cast<BLXmlElement*>(parent.LinkEndChild(element));
}

// Hexadecimal digits as "%x" reads them (blanks, an optional "0x", then digits); the value keeps
// its low 32 bits. `end` is where reading stopped; no digit gives 0 and leaves `end` at the start.
uint32_t ReadHighscoreHex(const char16_t* text, const char16_t*& end) {
  end = text;
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') ++p;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  uint32_t value = 0;
  bool digits = false;
  for (;; ++p) {
    uint32_t digit = 0;
    if (*p >= u'0' && *p <= u'9') digit = static_cast<uint32_t>(*p - u'0');
    else if (*p >= u'a' && *p <= u'f') digit = static_cast<uint32_t>(*p - u'a' + 10);
    else if (*p >= u'A' && *p <= u'F') digit = static_cast<uint32_t>(*p - u'A' + 10);
    else break;
    value = (value << 4) | digit;
    digits = true;
  }
  if (digits) end = p;
  return value;
}

// "high:low" in hexadecimal, each half of any length; an unreadable half is 0.
void ReadHighscoreDate(const char16_t* text, EHighscoreEntry& entry) {
  const char16_t* end = text;
  entry.mDateHigh = ReadHighscoreHex(text, end);
  entry.mDateLow = 0;
  if (end != text && *end == u':') entry.mDateLow = ReadHighscoreHex(end + 1, end);
}

BLString HighscoreDateText(const EHighscoreEntry& entry) {
  return BLString::FromFormat("%08x:%08x", static_cast<unsigned>(entry.mDateHigh),
                              static_cast<unsigned>(entry.mDateLow));
}

// The attributes of one stored entry; false when one is missing (loading ends there).
bool ReadHighscoreEntry(const BLXmlElement& element, EHighscoreEntry& entry) {
  const char16_t* name = element.Attribute("name");
  const char16_t* score = element.Attribute("score");
  const char16_t* playTime = element.Attribute("playtime");
  const char16_t* date = element.Attribute("date");
  if (name == nullptr || score == nullptr || playTime == nullptr || date == nullptr) return false;
  entry.mName = BLWString(name);
  entry.mScore = BLXmlTextToInt(score);
  entry.mPlayTime = BLXmlTextToInt(playTime);
  ReadHighscoreDate(date, entry);
  return true;
}

bool ReadHighscoreEntry(const BLXmlElement& element, ECampaignHighscoreEntry& entry) {
  const char16_t* percent = element.Attribute("scoreperc");
  const char16_t* medal = element.Attribute("medal");
  if (percent == nullptr || medal == nullptr) return false;
  if (!ReadHighscoreEntry(element, static_cast<EHighscoreEntry&>(entry))) return false;
  const double value = BLXmlTextToDouble(percent);
  entry.mScorePercent = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
  entry.mMedal = BLXmlTextToInt(medal);
  return true;
}

void WriteHighscoreEntry(BLXmlElement& element, const EHighscoreEntry& entry) {
  element.SetAttribute("score", entry.mScore);
  element.SetAttribute("name", entry.mName.GetText());
  element.SetAttribute("playtime", entry.mPlayTime);
  element.SetAttribute("date", HighscoreDateText(entry).GetText());
}

void WriteHighscoreEntry(BLXmlElement& element, const ECampaignHighscoreEntry& entry) {
  element.SetAttribute("score", entry.mScore);
  element.SetAttribute("scoreperc", BLXmlFixedText(entry.mScorePercent, 6).GetText());
  element.SetAttribute("medal", entry.mMedal);
  element.SetAttribute("name", entry.mName.GetText());
  element.SetAttribute("playtime", entry.mPlayTime);
  element.SetAttribute("date", HighscoreDateText(entry).GetText());
}

// A decimal integer as atoi reads it (blanks, a sign, digits up to the first other character),
// held within the 32-bit range.
int32_t ReadRankingInt(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Past the range the value stays there (and the clamp below holds it at the limit).
    if (value <= int64_t{1} << 32) value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A float kept within the 32-bit integer range; not a number gives 0.
int32_t TruncateHighscoreSeconds(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                     static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(value);
}

// The date of file time days since 1 January 1601 (the proleptic Gregorian calendar).
void HighscoreCivilFromDays(int64_t days1601, int64_t& year, int64_t& month, int64_t& day) {
  // Days since 1 March of year 0 (1 January 1601 is day 584694), in 400-year eras of 146097 days.
  const int64_t z = days1601 + 584694;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

namespace highscores {

void SetClock(FileTimeClock clock) { gHighscoreClock = clock; }

BLWString FormatPlayTime(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  return BLWString::FromFormat(u"%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

BLWString FormatDate(uint64_t fileTime) {
  const auto days = static_cast<int64_t>(fileTime / 10000000u / 86400u);
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  HighscoreCivilFromDays(days, year, month, day);
  return BLWString::FromFormat(u"%d.%d.%d", static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
}

}  // namespace highscores

// ---------------------------------------------------------------------------------------------
// The shared list

template <class Entry>
bool EHighscoreTable<Entry>::Qualifies(int32_t score) const {
  return GetCount() < highscores::kMaxEntries || mEntries[GetCount() - 1].mScore < score;
}

template <class Entry>
void EHighscoreTable<Entry>::LoadFrom(const BLWString& fileName) {
  mEntries.Clear();
  mFileName = fileName;
  if (!BLFileSystem::Exists(mFileName.GetText())) return;
  BLXmlDocument document;
  BLXmlElement* root = document.LoadFile(mFileName.GetText()) ? document.FirstChildElement() : nullptr;
  if (root == nullptr) {
    // The next save replaces the file: a copy keeps what it held.
    const BLWString copy = mFileName + BLWString(u".damaged");
    BLFileSystem::Copy(mFileName.GetText(), copy.GetText());
    BLConsolePrintf("!Could not read the highscores \"%s\": the list starts empty, the file is kept as \"%s\"",
                    mFileName.ToNarrow().GetText(), copy.ToNarrow().GetText());
    return;
  }
  for (int32_t position = 0; position < highscores::kMaxEntries; ++position) {
    const BLString name = BLString::FromFormat("entry%02d", position);
    const BLXmlElement* element = root->FirstChildElement(name.GetText());
    if (element == nullptr) break;
    Entry entry;
    if (!ReadHighscoreEntry(*element, entry)) break;
    entry.mRank = position + 1;
    mEntries.Push(entry);
  }
}

template <class Entry>
bool EHighscoreTable<Entry>::Save() const {
  if (mFileName.IsEmpty()) return false;
  BLXmlDocument document;
  BLXmlElement* root = AppendHighscoreElement(document, "highscores");
  if (root == nullptr) return false;
  for (int32_t position = 0; position < GetCount(); ++position) {
    const BLString name = BLString::FromFormat("entry%02d", position);
    BLXmlElement* element = AppendHighscoreElement(*root, name.GetText());
    if (element == nullptr) return false;
    WriteHighscoreEntry(*element, mEntries[position]);
  }
  // A modification's lists live in a folder of its own.
  const BLWString& file = mFileName;
  for (int at = file.GetLength() - 1; at > 0; --at) {
    if (file[at] != u'/') continue;
    BLFileSystem::CreateDirectory(file.Left(at).GetText());
    break;
  }
  return document.SaveFile(mFileName.GetText());
}

template <class Entry>
int32_t EHighscoreTable<Entry>::Insert(Entry entry) {
  entry.SetDate(HighscoreNow());
  entry.mRank = 0;
  std::vector<Entry> all;
  all.reserve(static_cast<size_t>(GetCount()) + 1);
  for (int32_t i = 0; i < GetCount(); ++i) all.push_back(mEntries[i]);
  all.push_back(std::move(entry));
  const size_t added = all.size() - 1;
  // Higher scores first; equal scores by date, the older first; equal both, the one listed
  // first (the new entry last). The new entry is followed by its position, never by its date.
  std::vector<size_t> order(all.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&all](size_t a, size_t b) {
    if (all[a].mScore != all[b].mScore) return all[a].mScore > all[b].mScore;
    return all[a].GetDate() < all[b].GetDate();
  });
  // Refilled from the start of the buffer: the entries lie in one run again.
  mEntries.Clear();
  int32_t rank = 0;
  for (size_t position = 0; position < order.size() && position < static_cast<size_t>(highscores::kMaxEntries);
       ++position) {
    Entry& kept = all[order[position]];
    kept.mRank = static_cast<int32_t>(position) + 1;
    if (order[position] == added) rank = kept.mRank;
    mEntries.Push(kept);
  }
  return rank;
}

template <class Entry>
bool EHighscoreTable<Entry>::ParseRanking(const char* reply) {
  mEntries.Clear();
  if (reply == nullptr) return true;
  const std::string_view text(reply);
  size_t at = 0;
  for (int32_t record = 0; record < highscores::kMaxEntries; ++record) {
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view body = text.substr(open + 1, close - open - 1);
    at = close + 1;
    // Four fields end at a comma; the fifth at a comma or at the record's end.
    std::string_view fields[5];
    size_t start = 0;
    for (int field = 0; field < 4; ++field) {
      const size_t comma = body.find(',', start);
      if (comma == std::string_view::npos) return false;
      fields[field] = body.substr(start, comma - start);
      start = comma + 1;
    }
    const size_t end = body.find(',', start);
    fields[4] = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);

    Entry entry;
    entry.mRank = ReadRankingInt(fields[0]);
    const std::string name(fields[1].substr(0, static_cast<size_t>(highscores::kMaxReplyName)));
    entry.mName = BLWString(name.c_str());
    entry.mScore = ReadRankingInt(fields[2]);
    entry.mPlayTime = ReadRankingInt(fields[3]);
    // A date too short to hold all its fields, or one that does not exist, is 0.
    const std::string date(fields[4]);
    uint64_t fileTime = 0;
    if (!ParseDateText(date.c_str(), fileTime)) fileTime = 0;
    entry.SetDate(fileTime);
    mEntries.Push(entry);
  }
  return true;
}

template class EHighscoreTable<EHighscoreEntry>;
template class EHighscoreTable<ECampaignHighscoreEntry>;

// ---------------------------------------------------------------------------------------------
// Freeplay

BLWString EHighscoreList::FileNameFor(int32_t mode, int32_t playerCount, int32_t mapNumber) {
  const char16_t* modeText = nullptr;
  if (mode == 0 || mode == 3) modeText = u"fp";
  else if (mode == 1 || mode == 4) modeText = u"ch";
  else return BLWString();
  const char16_t* players = u"";
  if (mode == 3 || mode == 4) players = playerCount <= 2 ? u"2" : playerCount == 3 ? u"3" : u"4";
  const BLWString& mod = zq_mod.GetWString();
  if (mod.IsEmpty()) return BLWString::FromFormat(u"save:highscores%d%s%s.xml", mapNumber, modeText, players);
  // The modification's name is a folder of the save folder, never a way out of it.
  if (!BLPathStaysInDevice(mod.GetText())) return BLWString();
  return BLWString::FromFormat(u"save:%s/highscores%s%s.xml", mod.GetText(), modeText, players);
}

void EHighscoreList::Load(int32_t mode, int32_t playerCount, int32_t mapNumber) {
  const BLWString fileName = FileNameFor(mode, playerCount, mapNumber);
  if (fileName.IsEmpty()) {
    mEntries.Clear();
    return;
  }
  LoadFrom(fileName);
}

int32_t EHighscoreList::AddEntry(const BLWString& name, int32_t score, int32_t playSeconds) {
  EHighscoreEntry entry;
  entry.mName = name;
  entry.mScore = score;
  entry.mPlayTime = playSeconds;
  return Insert(std::move(entry));
}

// ---------------------------------------------------------------------------------------------
// Campaign

BLWString ECampaignHighscoreTable::FileNameFor(int32_t missionIndex) {
  return BLWString::FromFormat(u"save:highscores%d.xml", missionIndex);
}

void ECampaignHighscoreTable::Load(int32_t missionIndex) { LoadFrom(FileNameFor(missionIndex)); }

int32_t ECampaignHighscoreTable::AddEntry(const BLWString& name, int32_t score, float efficiency, int32_t medal,
                                          float playMinutes) {
  ECampaignHighscoreEntry entry;
  entry.mName = name;
  entry.mScore = score;
  entry.mScorePercent = std::isfinite(efficiency) ? efficiency * 100.0f : 0.0f;
  entry.mMedal = medal;
  entry.mPlayTime = TruncateHighscoreSeconds(static_cast<double>(playMinutes) * 60.0);
  return Insert(std::move(entry));
}

void ECampaignHighscoreTable::Reset() {
  mEntries.Clear();
  mFileName = BLWString();
}
