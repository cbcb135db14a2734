/*
 * Keeps the achievements and three counters in memory, stores them in an XML file and decides when
 * a counted event earns an achievement. Load must run before Save can write, because it sets the
 * file name. Unlock and CountSolvedEvent change the state and save at once; CountSolvedEvent also
 * returns what was newly achieved and opens no popup itself. The constructor makes the store the
 * current one and connects the missions to it through gMissionSeam, whose popups go to the host
 * set at that moment.
 */
#include "game/session/achievements.h"

#include <algorithm>
#include <iterator>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/missions/mission_achievements.h"

namespace {

// The current store, not owned here; null before the first one is constructed and after the
// current one is destroyed.
EAchievements* gAchievements = nullptr;

AchievementPopupHost gDefaultPopupHost;
// Starts at the default host and returns to it on null, so GetAchievementPopupHost can always
// dereference it.
AchievementPopupHost* gPopupHost = &gDefaultPopupHost;

// The multiplayer event kinds whose bits fill counter 3, bit 0 first.
constexpr const char* kMultiplayerEventKinds[] = {
    "EFPBombExplosion",   "EFPRiotMob",        "EFPArsonist",         "EFPEarthquake",
    "EFPGasExplosion",    "EFPRunningAmok",    "EFPEventMassCarambolage", "EFPPunchFest",
    "EFPHydrophobia",     "EFPBlackout",       "EFPTerroristAttack",  "EFPTerrorists",
    "EFPForestFireMP",    "EFPSwineFlu",       "EFPSmog",             "EFPJailbreak",
    "EFPChopperCrash",    "EFPChristmastreeBurn",
};
// The position in the table is the bit number saved in the file as value3, so moving or inserting
// a name would give saved bits another meaning.
static_assert(std::size(kMultiplayerEventKinds) == 18);

// The first index of the group an achievement belongs to.
int32_t AchievementGroupOf(int32_t index) {
  // The first group has twelve entries, the next three have six each, and the last takes the rest:
  // index 17 gives 12, index 20 gives 18.
  if (index < 12) return 0;
  if (index < 18) return 12;
  if (index < 24) return 18;
  if (index < 30) return 24;
  return 30;
}

bool IsAchievementIndex(int32_t index) { return index >= 0 && index < EAchievements::kCount; }

// Counter 3 is a set of bits, so unknown bits are masked off; clamping it as a number would mix up
// the kinds. The other two are plain counts, where a negative value becomes 0.
int32_t BoundAchievementCounter(int32_t number, int32_t value) {
  if (number == 3) return value & EAchievements::kAllKindBits;
  return std::clamp(value, 0, EAchievements::kEventCountLimit);
}

BLXmlElement* AppendAchievementElement(BLXmlNode& parent, const char* name) {
  auto* element = new BLXmlElement(name);
  if (element == nullptr) return nullptr;  // the XML heap is exhausted
  return static_cast<BLXmlElement*>(parent.LinkEndChild(element));
}

// The missions' seam answered from the store; the popup goes to the HUD's popup host.
class StoreMissionAchievements final : public MissionAchievements {
 public:
  // The store is looked up on every call, so the seam may outlive it: without a store nothing
  // counts as achieved and Unlock does nothing.
  bool IsAchieved(int32_t index) const override {
    const EAchievements* achievements = EAchievements::Get();
    return achievements != nullptr && achievements->IsAchieved(index);
  }
  void Unlock(int32_t index) override {
    if (EAchievements* achievements = EAchievements::Get()) achievements->Unlock(index);
  }
  void ShowPopup(int32_t index) override { GetAchievementPopupHost().ShowAchievement(index); }
  bool IsPopupShown() const override { return GetAchievementPopupHost().IsShown(); }
};
StoreMissionAchievements gMissionSeam;

}  // namespace

EAchievements::EAchievements() {
  // Every entry is named by its text identifiers from the start, so that a store that has not
  // read its file yet can still be shown.
  for (int32_t index = 0; index < kCount; ++index) {
    mEntries[index].mTitleId = BLString::FromFormat("Title_Achievement_%d", index + 1);
    mEntries[index].mTextId = BLString::FromFormat("Text_Achievement_%d", index + 1);
  }
  // The store constructed last becomes the current one, replacing any earlier one.
  gAchievements = this;
  SetMissionAchievements(&gMissionSeam);
}

EAchievements::~EAchievements() {
  // A store that a newer one has replaced must not disconnect its successor from the missions.
  if (gAchievements != this) return;
  gAchievements = nullptr;
  SetMissionAchievements(nullptr);
}

EAchievements* EAchievements::Get() { return gAchievements; }

// Reads the file into the entries and counters. When that fails it writes a file from the state in
// memory and reads it back, so both cases continue on the same path below. If even that cannot be
// read, the store goes on with what it has in memory.
void EAchievements::Load() {
  mFileName = BLWString(kFileUrl);
  // The group and the text identifiers follow from the index; an entry the file lacks gets them
  // too, so every entry can be shown.
  for (int32_t index = 0; index < kCount; ++index) {
    EAchievementEntry& entry = mEntries[index];
    entry.mGroup = AchievementGroupOf(index);
    entry.mTitleId = BLString::FromFormat("Title_Achievement_%d", index + 1);
    entry.mTextId = BLString::FromFormat("Text_Achievement_%d", index + 1);
  }
  // A first start has no file yet: that is no error to report.
  const auto read = [this](BLXmlDocument& document) -> BLXmlElement* {
    if (!BLFileSystem::Exists(mFileName.GetText())) return nullptr;
    return document.LoadFile(mFileName.GetText()) ? document.FirstChildElement() : nullptr;
  };
  BLXmlDocument document;
  BLXmlElement* root = read(document);
  if (root == nullptr) {
    // read answers null both for a missing and for an unreadable file; only the second still
    // exists here and needs the copy, which has to be made before Save overwrites it.
    if (BLFileSystem::Exists(mFileName.GetText())) {
      // The default file replaces it: a copy keeps what it held.
      const BLWString copy = mFileName + BLWString(u".damaged");
      BLFileSystem::Copy(mFileName.GetText(), copy.GetText());
      BLConsolePrintf("!Could not read the achievements \"%s\": they start afresh, the file is kept as \"%s\"",
                      mFileName.ToNarrow().GetText(), copy.ToNarrow().GetText());
    }
    Save();
    root = read(document);
    if (root == nullptr) return;
  }
  for (int32_t index = 0; index < kCount; ++index) {
    const BLString name = BLString::FromFormat("Achievement_%d", index + 1);
    const BLXmlElement* element = root->FirstChildElement(name.GetText());
    // An entry missing from the file keeps its flag in memory, whereas an element without the
    // attribute, or with a value other than 1, clears it.
    if (element == nullptr) continue;
    const char16_t* achieved = element->Attribute("achieved");
    mEntries[index].mAchieved = achieved != nullptr && BLXmlTextToInt(achieved) == 1;
  }
  for (int32_t number = 1; number <= 3; ++number) {
    const BLString name = BLString::FromFormat("value%d", number);
    const BLXmlElement* element = root->FirstChildElement(name.GetText());
    const char16_t* value = element != nullptr ? element->Attribute("value") : nullptr;
    // SetCounter bounds what the file holds, so a value1 of -5 is taken as 0. It never unlocks
    // anything: a count read at the limit earns its achievement with the next counted event of its
    // kind.
    if (value != nullptr) SetCounter(number, BLXmlTextToInt(value));
  }
}

// Writes the complete state under the element names Load looks for. Answers false before Load has
// set the file name, when an element cannot be created, or when the file cannot be written.
bool EAchievements::Save() const {
  if (mFileName.IsEmpty()) return false;
  BLXmlDocument document;
  BLXmlElement* root = AppendAchievementElement(document, "Achievements");
  if (root == nullptr) return false;
  for (int32_t index = 0; index < kCount; ++index) {
    const BLString name = BLString::FromFormat("Achievement_%d", index + 1);
    BLXmlElement* element = AppendAchievementElement(*root, name.GetText());
    if (element == nullptr) return false;
    element->SetAttribute("achieved", mEntries[index].mAchieved ? 1 : 0);
  }
  for (int32_t number = 1; number <= 3; ++number) {
    const BLString name = BLString::FromFormat("value%d", number);
    BLXmlElement* element = AppendAchievementElement(*root, name.GetText());
    if (element == nullptr) return false;
    element->SetAttribute("value", mCounters[number - 1]);
  }
  // An unwritable save folder keeps the achievements in memory only.
  return document.SaveFile(mFileName.GetText());
}

// Ignores an index out of range. The result of Save is dropped on purpose of play going on: the
// flag stays set in memory even if writing fails.
void EAchievements::Unlock(int32_t index) {
  if (!IsAchievementIndex(index)) return;
  mEntries[index].mAchieved = true;
  Save();
}

bool EAchievements::IsAchieved(int32_t index) const { return IsAchievementIndex(index) && mEntries[index].mAchieved; }

const EAchievementEntry& EAchievements::GetEntry(int32_t index) const {
  // An index out of range gets the first entry, since a reference has to refer to something.
  return mEntries[IsAchievementIndex(index) ? index : 0];
}

int32_t EAchievements::GetCounter(int32_t number) const {
  return number >= 1 && number <= 3 ? mCounters[number - 1] : 0;
}

void EAchievements::SetCounter(int32_t number, int32_t value) {
  if (number < 1 || number > 3) return;
  mCounters[number - 1] = BoundAchievementCounter(number, value);
}

// Compares without regard to case; -1 stands for null or a kind that is not in the table.
int32_t EAchievements::FindEventKindBit(const char* eventKind) {
  if (eventKind == nullptr) return -1;
  for (int32_t bit = 0; bit < static_cast<int32_t>(std::size(kMultiplayerEventKinds)); ++bit)
    if (BLAnsiCompareNoCase(eventKind, kMultiplayerEventKinds[bit]) == 0) return bit;
  return -1;
}

// The index must be valid, as it is not checked here, and saving is left to the caller. An
// achievement already held is not reported again. With the list full the flag is still set, only
// the report is missing.
void EAchievements::Achieve(int32_t index, EAchievementUnlocks& unlocks) {
  if (mEntries[index].mAchieved) return;
  mEntries[index].mAchieved = true;
  if (unlocks.count < static_cast<int32_t>(std::size(unlocks.indices))) unlocks.indices[unlocks.count++] = index;
}

EAchievementUnlocks EAchievements::CountSolvedEvent(int32_t mode, const char* eventKind) {
  EAchievementUnlocks unlocks;
  // Modes 3 and 4 count as multiplayer, every other value as single player.
  const bool multiplayer = mode == 3 || mode == 4;
  if (!multiplayer) {
    // The count stops at the limit. Later events still reach Achieve, which ignores an achievement
    // already held.
    mCounters[0] = std::min(mCounters[0] + 1, kEventCountLimit);
    if (mCounters[0] >= kEventCountLimit) Achieve(kSinglePlayerEvents, unlocks);
  } else {
    mCounters[1] = std::min(mCounters[1] + 1, kEventCountLimit);
    if (mCounters[1] >= kEventCountLimit) Achieve(kMultiplayerEvents, unlocks);
    const int32_t bit = FindEventKindBit(eventKind);
    if (!IsAchieved(kAllMultiplayerKinds) && bit >= 0) {
      // The fifth kind, EFPGasExplosion, has bit 4 and adds 16. Solving it again changes nothing,
      // and once the achievement is held no more bits are collected.
      mCounters[2] |= 1 << bit;
      if ((mCounters[2] & kAllKindBits) == kAllKindBits) Achieve(kAllMultiplayerKinds, unlocks);
    }
  }
  // One save covers the counters and up to two new achievements, as a multiplayer event can
  // complete both the count and the set of kinds.
  Save();
  return unlocks;
}

void SetAchievementPopupHost(AchievementPopupHost* host) {
  // The host is not owned, so it must stay alive until another one or null is set.
  gPopupHost = host != nullptr ? host : &gDefaultPopupHost;
}

AchievementPopupHost& GetAchievementPopupHost() { return *gPopupHost; }
