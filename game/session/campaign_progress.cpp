// Campaign progress: the campaign data, the progress file, the mission-list queries, results,
// unit upgrades and the developer unlock. The career score and its file are in
// campaign_score.cpp, starting missions and the end sequences in campaign_mission.cpp.
#include "game/session/campaign_progress.h"

#include <algorithm>

#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/xml.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/highscores.h"
#include "game/session/unit_catalogue.h"

namespace {

// Turns the campaign data into a list of mission entries and keeps each mission's results in
// parallel arrays indexed by mission index, not by list position. LoadCampaign comes first: it
// fills the list, sizes the arrays, then reads the progress and score files into them. LoadMission
// sets the current mission, and the Record methods and SetMedal write to that mission's slot in
// memory only; SaveProgress puts them on disk. A score of -1 marks an unplayed mission, which the
// unlock and next-mission queries rely on. An entry's index names its slot, while its order gives
// its place in the campaign, and the two may differ.
ECampaignProgress* gCampaignProgress = nullptr;

// Scores above this count in the medal statistics.
constexpr int32_t kHighScore = 110000;
// Starting value of the searches for the smallest order, and so their answer when no entry carries
// the flag.
constexpr int32_t kNoOrder = 999999;

// The parent owns the linked element, so callers keep plain pointers and free nothing. A null
// answer means the tree could not grow, and SaveProgress then gives up before it writes the file.
BLXmlElement* AppendElement(BLXmlNode& parent, const char* name) {
  auto* element = new BLXmlElement(name);
  if (element == nullptr) return nullptr;  // the XML heap is exhausted
  return static_cast<BLXmlElement*>(parent.LinkEndChild(element));
}

// Leaves the value untouched when the attribute is absent, so callers set their default first and
// may ignore the answer.
bool ReadInt(const BLXmlElement& element, const char* name, int32_t& value) {
  const char16_t* text = element.Attribute(name);
  if (text == nullptr) return false;
  value = BLXmlTextToInt(text);
  return true;
}

// An absent attribute reads as false; any number other than 0 reads as true.
bool ReadFlag(const BLXmlElement& element, const char* name) {
  const char16_t* text = element.Attribute(name);
  return text != nullptr && BLXmlTextToInt(text) != 0;
}

void ReadText(const BLXmlElement& element, const char* name, BLWString& value) {
  if (const char16_t* text = element.Attribute(name)) value = BLWString(text);
}

// The entry of the running mission, or null.
const ECampaignMissionEntry* RunningEntry(const ECampaignProgress& progress) {
  // Asks the running game for its mission index instead of using mCurrentMission, so the answer is
  // null when no mission is running, even if one was started earlier.
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  return mission != nullptr ? progress.FindMission(mission->GetMissionIndex()) : nullptr;
}

}  // namespace

ECampaignProgress::ECampaignProgress()
    : mMissionHighscores(std::make_unique<ECampaignHighscoreTable>()),
      mOnlineHighscores(std::make_unique<ECampaignHighscoreTable>()) {
  gCampaignProgress = this;
  StoreScore(0);
}

ECampaignProgress::~ECampaignProgress() {
  // An instance that is no longer the registered one must not clear the pointer of its successor.
  if (gCampaignProgress == this) gCampaignProgress = nullptr;
}

ECampaignProgress* ECampaignProgress::Get() { return gCampaignProgress; }

// ---------------------------------------------------------------------------------------------
// Campaign data

bool ECampaignProgress::ReadCampaign(BLXmlElement& root, std::vector<ECampaignMissionEntry>& missions,
                                     int32_t& largest, int32_t& finalIndex) const {
  // Index of the entry before, from which an entry without its own numbers is placed. With no
  // attributes at all the first entry gets index 1 and order 0, the second index 2 and order 1.
  // After an entry with index 40, the next defaults to index 41 and order 40.
  int32_t previous = 0;
  for (BLXmlElement* element = root.FirstChildElement("mission"); element != nullptr;
       element = element->NextSiblingElement("mission")) {
    ECampaignMissionEntry entry;
    ReadText(*element, "name", entry.mName);
    entry.mIndex = previous + 1;
    // Overwrites the default set just above only when the attribute exists.
    ReadInt(*element, "index", entry.mIndex);
    // A damaged index would size the arrays without bound.
    if (entry.mIndex < 0 || entry.mIndex > kMaxMissionIndex) {
      BLConsolePrintf("?Error in campaign data: index %d", entry.mIndex);
      return false;
    }
    entry.mOrder = previous;
    ReadInt(*element, "order", entry.mOrder);
    ReadText(*element, "map", entry.mMap);
    ReadText(*element, "script", entry.mScript);
    ReadText(*element, "video", entry.mVideo);
    ReadInt(*element, "budget", entry.mBudget);
    // In the data -1 asks for the default budget; other values, 0 included, are taken as they
    // stand.
    if (entry.mBudget == -1) entry.mBudget = kDefaultBudget;
    entry.mFinal = ReadFlag(*element, "final");
    entry.mTutorial = ReadFlag(*element, "tutorial");
    entry.mTransEvac = ReadFlag(*element, "transevac");
    entry.mTransport = ReadFlag(*element, "transport");
    ReadInt(*element, "transevacBudget", entry.mTransEvacBudget);
    entry.mHasCampaign = ReadFlag(*element, "hasCampaign");
    entry.mSpecialMission = ReadFlag(*element, "specialMission");
    entry.mSpecialMissionKalen = ReadFlag(*element, "specialMissionKalen");
    previous = entry.mIndex;
    // The largest index, not the number of entries, decides the length of the result arrays,
    // because indices may have gaps.
    largest = std::max(largest, entry.mIndex);
    if (entry.mFinal) finalIndex = entry.mIndex;
    missions.push_back(entry);
  }
  return true;
}

// Reads into local variables first, so a file that fails to load or holds a bad index leaves the
// present list and results as they were. The answer covers the campaign data only: an absent or
// damaged progress file does not make it false.
bool ECampaignProgress::LoadCampaign() {
  BLXmlDocument document;
  if (!document.LoadFile(kCampaignUrl)) {
    BLConsolePrintf("?Could not load campaign data");
    return false;
  }
  BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) {
    BLConsolePrintf("?Error in campaign data");
    return false;
  }
  std::vector<ECampaignMissionEntry> missions;
  int32_t largest = 0;
  // Stays in place when no entry is marked final.
  int32_t finalIndex = 99999;
  if (!ReadCampaign(*root, missions, largest, finalIndex)) return false;
  mMissions = std::move(missions);
  mFinalMission = finalIndex;
  BLConsolePrintf("Campaign: %i entries loaded", static_cast<int>(mMissions.size()));
  // Every slot starts unplayed, also those no reset reaches (no entry, no campaign flag).
  const auto length = static_cast<size_t>(largest) + 1;
  // One slot more than the largest index, so that the index itself can be used: with a largest
  // index of 45 there are 46 slots, 0 to 45. The four arrays must keep the same length, since one
  // index check serves them all.
  mScores.assign(length, -1);
  mEfficiencies.assign(length, -1.0f);
  mMedals.assign(length, 0);
  mQuestSolved.assign(length, 0);
  mGoldCount = mSilverCount = mBronzeCount = mHighScoreCount = 0;
  // Must come after the arrays are sized, as it writes the stored results into their slots.
  LoadProgress();
  LoadScore();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Progress file

BLWString ECampaignProgress::GetProgressUrl() {
  // The progress of each modification is kept apart: with zq_mod set to "abc" the file is
  // "save:abc/campaignprogress.xml". The name is built anew on each call, so a changed zq_mod
  // takes effect with the next load or save.
  const BLWString& mod = zq_mod.GetWString();
  if (mod.IsEmpty()) return BLWString(u"save:campaignprogress.xml");
  return BLWString(u"save:") + mod + BLWString(u"/campaignprogress.xml");
}

// Brings a slot back to the unplayed state that LoadCampaign gives it; the values here and there
// must agree.
void ECampaignProgress::ClearSlot(int32_t index) {
  if (!ValidIndex(index)) return;
  const auto slot = static_cast<size_t>(index);
  mScores[slot] = -1;
  mEfficiencies[slot] = -1.0f;
  mMedals[slot] = 0;
  mQuestSolved[slot] = 0;
}

// The three flags choose which missions lose their results, but the unit upgrades and the tutorial
// mark are cleared whatever the flags say. An entry that carries both special flags is cleared by
// either of them; the main flag reaches only entries with neither.
void ECampaignProgress::ResetProgress(bool resetKalen, bool resetSpecial, bool resetMain) {
  // Each entry's own slot (its index), so that sparse indices clear the right missions.
  for (const ECampaignMissionEntry& entry : mMissions) {
    // Entries without the campaign flag keep their slot through a reset.
    if (!entry.mHasCampaign) continue;
    const bool kalen = entry.mSpecialMissionKalen;
    const bool special = entry.mSpecialMission;
    if ((resetKalen && kalen) || (resetSpecial && special) || (resetMain && !kalen && !special))
      ClearSlot(entry.mIndex);
  }
  // The kinds are rebuilt from the medals still held. If the only gold medal belonged to a cleared
  // mission, kind 1 goes with it; a silver one in a mission that was kept leaves kind 2 set.
  std::fill(std::begin(mMedalKinds), std::end(mMedalKinds), false);
  for (const int32_t medal : mMedals)
    if (medal > 0 && medal < kMedalKinds) mMedalKinds[medal] = true;
  mUnitUpgrades.Clear();
  mTutorialDone = false;
}

// Clears the old state before it looks for the file, so a false answer leaves a fresh campaign
// rather than a mixture of old and new. LoadCampaign must have run, because results whose index
// has no slot are dropped.
bool ECampaignProgress::LoadProgress() {
  ResetProgress(true, true, true);
  const BLWString url = GetProgressUrl();
  // No file yet is the normal case of a new player, so it is passed over without a message or a
  // copy.
  if (!BLFileSystem::Exists(url.GetText())) return false;
  BLXmlDocument document;
  BLXmlElement* root = document.LoadFile(url.GetText()) ? document.FirstChildElement() : nullptr;
  if (root == nullptr) {
    // The next save replaces the file: a copy keeps what it held.
    const BLWString copy = url + BLWString(u".damaged");
    BLFileSystem::Copy(url.GetText(), copy.GetText());
    BLConsolePrintf("!Could not read the campaign progress \"%s\": the campaign starts afresh, the file is kept as \"%s\"",
                    url.ToNarrow().GetText(), copy.ToNarrow().GetText());
    return false;
  }
  if (BLXmlElement* missions = root->FirstChildElement("missions")) {
    for (BLXmlElement* mission = missions->FirstChildElement("mission"); mission != nullptr;
         mission = mission->NextSiblingElement("mission")) {
      int32_t index = -1;
      // An element without a usable index is skipped and the rest are still read. When an index
      // appears twice, the later element overwrites what it provides.
      if (!ReadInt(*mission, "index", index) || !ValidIndex(index)) continue;
      const auto slot = static_cast<size_t>(index);
      int32_t score = 0;
      // The attributes are read in a fixed chain. Without a score the slot stays unplayed and the
      // rest of the element is ignored; with a score but no efficiency the score is kept, while
      // medal and quest mark stay cleared.
      if (!ReadInt(*mission, "score", score)) continue;
      mScores[slot] = score;
      const char16_t* efficiency = mission->Attribute("efficiency");
      if (efficiency == nullptr) continue;
      mEfficiencies[slot] = static_cast<float>(BLXmlTextToDouble(efficiency));
      int32_t medal = 0;
      ReadInt(*mission, "missionmedal", medal);
      // A medal outside the known kinds becomes 0, no medal, since the number is later used as an
      // index into mMedalKinds.
      mMedals[slot] = medal >= 0 && medal < kMedalKinds ? medal : 0;
      mQuestSolved[slot] = ReadFlag(*mission, "questSolved") ? 1 : 0;
    }
  }
  // The kinds have a list of their own and are not worked out from the missions' medals, because a
  // kind once earned stays set when a mission's medal is later replaced.
  if (BLXmlElement* medals = root->FirstChildElement("medals")) {
    for (BLXmlElement* medal = medals->FirstChildElement("medal"); medal != nullptr;
         medal = medal->NextSiblingElement("medal")) {
      int32_t type = 0;
      if (ReadInt(*medal, "type", type) && type >= 1 && type <= 3) mMedalKinds[type] = true;
    }
  }
  const BLXmlElement* tutorial = root->FirstChildElement("TutorialDone");
  mTutorialDone = tutorial != nullptr && ReadFlag(*tutorial, "value");
  const BLXmlElement* extension = root->FirstChildElement("OstrelStarted");
  mExtensionStarted = extension != nullptr && ReadFlag(*extension, "value");
  if (BLXmlElement* upgrades = root->FirstChildElement("unitupgrades")) {
    const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
    for (BLXmlElement* upgrade = upgrades->FirstChildElement("unitupgrade"); upgrade != nullptr;
         upgrade = upgrade->NextSiblingElement("unitupgrade")) {
      const char16_t* id = upgrade->Attribute("id");
      int32_t level = 0;
      // An entry without a level names nothing to keep.
      if (id == nullptr || !ReadInt(*upgrade, "level", level)) continue;
      // Stored levels are forced into 0 to 3: a 7 in the file becomes 3, a -2 becomes 0.
      level = std::clamp(level, 0, 3);
      const BLWString name(id);
      const auto insert = [&](const BLWString& unit) {
        // The first level read for a unit wins. A unit's own element placed before that of its
        // department therefore keeps its level, and one placed after it changes nothing.
        if (mUnitUpgrades.FindValue(unit) == nullptr) mUnitUpgrades.Insert(unit, level);
      };
      // A department's name stands for each of its personnel units.
      if (catalogue != nullptr)
        for (const EPersonnelUnit* unit : catalogue->GetPersonnelOfDepartment(name)) insert(unit->mId);
      // The name itself is stored too, which is what keeps a plain unit name, and keeps names when
      // no catalogue exists yet.
      insert(name);
    }
  }
  return true;
}

// Builds the whole document in memory and writes it at the end, so running out of XML memory
// leaves the file untouched. On the way it counts the medal and high-score statistics again, which
// is why they are zeroed first.
bool ECampaignProgress::SaveProgress() {
  mGoldCount = mSilverCount = mBronzeCount = mHighScoreCount = 0;
  BLXmlDocument document;
  auto* declaration = new BLXmlDeclaration("1.0", "", "");
  if (declaration == nullptr || document.LinkEndChild(declaration) == nullptr) return false;
  BLXmlElement* root = AppendElement(document, "progress");
  BLXmlElement* missions = root != nullptr ? AppendElement(*root, "missions") : nullptr;
  if (missions == nullptr) return false;
  const int32_t mainCount = GetMainMissionCount();
  for (int32_t i = 0; i < GetArrayLength(); ++i) {
    const auto slot = static_cast<size_t>(i);
    const ECampaignMissionEntry* entry = FindMission(i);
    const bool special = entry != nullptr && (entry->mSpecialMission || entry->mSpecialMissionKalen);
    // A mission of the main sequence whose index lies above the main count (the quests added
    // between the main missions) keeps its results as well.
    const bool main = (i >= 1 && i <= mainCount) ||
                      (entry != nullptr && !special && entry->mOrder >= 0 && entry->mOrder < mainCount);
    if (!main && !special) continue;
    // A mission whose quest is solved but which was never scored is still written, with score -1
    // and efficiency -1, and reads back as unplayed with its quest solved.
    if (mScores[slot] < 0 && mQuestSolved[slot] == 0) continue;
    BLXmlElement* mission = AppendElement(*missions, "mission");
    if (mission == nullptr) return false;
    mission->SetAttribute("index", i);
    mission->SetAttribute("score", mScores[slot]);
    mission->SetAttribute("efficiency", BLXmlFixedText(mEfficiencies[slot], 6).GetText());
    mission->SetAttribute("missionmedal", mMedals[slot]);
    mission->SetAttribute("questSolved", mQuestSolved[slot] != 0 ? 1 : 0);
    // Special missions are stored, but only main missions count in the statistics below. With a
    // main count of 20, a non-special entry with index 45 and order 7 counts as main through its
    // order.
    if (!main) continue;
    if (mScores[slot] > kHighScore) ++mHighScoreCount;
    if (mMedals[slot] == 1) ++mGoldCount;
    if (mMedals[slot] == 2) ++mSilverCount;
    if (mMedals[slot] == 3) ++mBronzeCount;
  }
  BLXmlElement* medals = AppendElement(*root, "medals");
  if (medals == nullptr) return false;
  for (int32_t kind = 0; kind < kMedalKinds; ++kind) {
    if (!mMedalKinds[kind]) continue;
    BLXmlElement* medal = AppendElement(*medals, "medal");
    if (medal == nullptr) return false;
    medal->SetAttribute("type", kind);
  }
  BLXmlElement* tutorial = AppendElement(*root, "TutorialDone");
  BLXmlElement* extension = AppendElement(*root, "OstrelStarted");
  BLXmlElement* upgrades = AppendElement(*root, "UnitUpgrades");
  if (tutorial == nullptr || extension == nullptr || upgrades == nullptr) return false;
  tutorial->SetAttribute("value", mTutorialDone ? 1 : 0);
  extension->SetAttribute("value", mExtensionStarted ? 1 : 0);
  for (auto* node = mUnitUpgrades.First(); node != nullptr; node = mUnitUpgrades.Next(node)) {
    BLXmlElement* upgrade = AppendElement(*upgrades, "UnitUpgrade");
    if (upgrade == nullptr) return false;
    upgrade->SetAttribute("id", node->mKey.GetText());
    upgrade->SetAttribute("level", node->mValue);
  }
  const BLWString url = GetProgressUrl();
  // A modification's progress lives in a folder of its own.
  if (!zq_mod.GetWString().IsEmpty())
    BLFileSystem::CreateDirectory((BLWString(u"save:") + zq_mod.GetWString()).GetText());
  bool saved = document.SaveFile(url.GetText());
  if (!saved) BLConsolePrintf("?Could not write the campaign progress \"%s\"", url.ToNarrow().GetText());
  // SaveScore stands on the left so that it runs even when the progress file could not be written;
  // the answer is true only if both were.
  saved = SaveScore() && saved;
  return saved;
}

// ---------------------------------------------------------------------------------------------
// Mission list

const ECampaignMissionEntry* ECampaignProgress::FindMission(int32_t index) const {
  // -1 stands for no mission, which the queries below also return, so their answers can be passed
  // in directly.
  if (index == -1) return nullptr;
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mIndex == index) return &entry;
  return nullptr;
}

// Orders need not be unique or without gaps: the first entry in file order wins, and an unused
// order gives null.
const ECampaignMissionEntry* ECampaignProgress::FindMissionByOrder(int32_t order) const {
  if (order == -1) return nullptr;
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mOrder == order) return &entry;
  return nullptr;
}

int32_t ECampaignProgress::GetTutorialMission() const {
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mTutorial) return entry.mIndex;
  return -1;
}

// Derived from the final mission's order, not by counting entries: a final mission with order 19
// gives 20. Without a final mission the answer is 0, and GetNextMission then falls back to the
// mission of order 0.
int32_t ECampaignProgress::GetMainMissionCount() const {
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mFinal) return entry.mOrder + 1;
  return 0;
}

int32_t ECampaignProgress::CountSpecialMissions() const {
  return static_cast<int32_t>(std::count_if(mMissions.begin(), mMissions.end(),
                                            [](const ECampaignMissionEntry& e) { return e.mSpecialMission; }));
}

int32_t ECampaignProgress::CountKalenMissions() const {
  return static_cast<int32_t>(std::count_if(mMissions.begin(), mMissions.end(),
                                            [](const ECampaignMissionEntry& e) { return e.mSpecialMissionKalen; }));
}

int32_t ECampaignProgress::GetFirstSpecialOrder() const {
  int32_t first = kNoOrder;
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mSpecialMission) first = std::min(first, entry.mOrder);
  return first;
}

int32_t ECampaignProgress::GetFirstKalenOrder() const {
  int32_t first = kNoOrder;
  for (const ECampaignMissionEntry& entry : mMissions)
    if (entry.mSpecialMissionKalen) first = std::min(first, entry.mOrder);
  return first;
}

// An entry with the campaign flag opens once its own quest mark is set; other known entries are
// open from the start, and an unknown index is locked.
bool ECampaignProgress::IsMissionUnlocked(int32_t index) const {
  const ECampaignMissionEntry* entry = FindMission(index);
  if (entry == nullptr) return false;
  if (entry->mHasCampaign) return IsQuestSolved(index);
  return true;
}

// Goes by the furthest mission with a score, not by the first gap. With orders 0, 1 and 3 played
// and 2 left out, the search continues after 3. A score of 0 counts as played.
int32_t ECampaignProgress::GetNextMission() const {
  const ECampaignMissionEntry* last = nullptr;
  const int32_t count = GetMainMissionCount();
  for (int32_t order = 0; order < count; ++order) {
    const ECampaignMissionEntry* entry = FindMissionByOrder(order);
    if (entry != nullptr && GetScore(entry->mIndex) >= 0) last = entry;
  }
  if (last != nullptr) {
    // The campaign is complete once the final mission is won; a main mission with an index above
    // the final one's (a quest added between them) is followed by the next in order.
    if (last->mIndex != mFinalMission) {
      const ECampaignMissionEntry* next = nullptr;
      // Takes the smallest order above the last one instead of adding 1, so gaps do no harm: after
      // order 3, with 5 and 8 in the list, 5 follows.
      for (const ECampaignMissionEntry& entry : mMissions)
        if (entry.mOrder > last->mOrder && (next == nullptr || entry.mOrder < next->mOrder)) next = &entry;
      if (next != nullptr) return next->mIndex;
    } else {
      return kCampaignComplete;
    }
  }
  // Reached when no main mission has a score, or when nothing follows the last one played.
  const ECampaignMissionEntry* first = FindMissionByOrder(0);
  return first != nullptr ? first->mIndex : -1;
}

int32_t ECampaignProgress::GetFollowingMission() const {
  const ECampaignMissionEntry* current = RunningEntry(*this);
  if (current == nullptr) return -1;
  // The tutorial stands outside the order, so the campaign's first mission comes after it.
  if (current->mTutorial) {
    const ECampaignMissionEntry* first = FindMissionByOrder(0);
    return first != nullptr ? first->mIndex : -1;
  }
  const int32_t specialFirst = GetFirstSpecialOrder();
  const int32_t kalenFirst = GetFirstKalenOrder();
  const bool mainLine =
      current->mIndex != mFinalMission && !current->mSpecialMission && !current->mSpecialMissionKalen;
  const bool inSpecial = current->mIndex >= specialFirst && current->mIndex < specialFirst + CountSpecialMissions();
  const bool inKalen = current->mIndex >= kalenFirst && current->mIndex < kalenFirst + CountKalenMissions();
  const ECampaignMissionEntry* best = nullptr;
  for (const ECampaignMissionEntry& entry : mMissions) {
    if (current->mOrder >= entry.mOrder) continue;
    if (!mainLine && !inSpecial && !inKalen) continue;
    if (best == nullptr || entry.mOrder < best->mOrder) best = &entry;
  }
  return best != nullptr ? best->mIndex : -1;
}

// A score of 0 already counts as progress, as only -1 means unplayed. Scores of entries marked as
// special missions are passed over.
bool ECampaignProgress::HasProgress() const {
  if (mTutorialDone) return true;
  for (int32_t i = 0; i < GetArrayLength(); ++i) {
    const ECampaignMissionEntry* entry = FindMission(i);
    if (entry != nullptr && entry->mSpecialMission) continue;
    if (mScores[static_cast<size_t>(i)] != -1) return true;
  }
  return std::any_of(std::begin(mMedalKinds), std::end(mMedalKinds), [](bool set) { return set; });
}

// ---------------------------------------------------------------------------------------------
// Results

void ECampaignProgress::RecordScore(int32_t score) {
  if (!ValidIndex(mCurrentMission)) return;
  int32_t& stored = mScores[static_cast<size_t>(mCurrentMission)];
  stored = std::max(stored, score);
}

void ECampaignProgress::RecordEfficiency(float percent) {
  if (!ValidIndex(mCurrentMission)) return;
  float& stored = mEfficiencies[static_cast<size_t>(mCurrentMission)];
  stored = std::max(stored, percent);
}

// Unlike score and efficiency, the new medal replaces the old one whatever its rank. Kind 0 takes
// the mission's medal away but leaves the earned kinds as they are.
void ECampaignProgress::SetMedal(int32_t kind) {
  if (!ValidIndex(mCurrentMission) || kind < 0 || kind >= kMedalKinds) return;
  mMedals[static_cast<size_t>(mCurrentMission)] = kind;
  if (kind > 0) mMedalKinds[kind] = true;
}

int32_t ECampaignProgress::GetScore(int32_t index) const {
  return ValidIndex(index) ? mScores[static_cast<size_t>(index)] : -1;
}

float ECampaignProgress::GetEfficiency(int32_t index) const {
  return ValidIndex(index) ? mEfficiencies[static_cast<size_t>(index)] : -1.0f;
}

int32_t ECampaignProgress::GetMedal(int32_t index) const {
  return ValidIndex(index) ? mMedals[static_cast<size_t>(index)] : 0;
}

bool ECampaignProgress::IsQuestSolved(int32_t index) const {
  return ValidIndex(index) && mQuestSolved[static_cast<size_t>(index)] != 0;
}

// An index without a slot also counts as unplayed, since GetScore answers -1 for it.
bool ECampaignProgress::IsUnplayed(int32_t missionIndex) const { return GetScore(missionIndex) < 0; }

// Saves at once, unlike the Record methods, and so also writes any results recorded since the last
// save.
void ECampaignProgress::SetQuestSolved(int32_t index) {
  if (FindMission(index) == nullptr || !ValidIndex(index)) return;
  mQuestSolved[static_cast<size_t>(index)] = 1;
  SaveProgress();
}

bool ECampaignProgress::HasMedalKind(int32_t kind) const { return kind >= 0 && kind < kMedalKinds && mMedalKinds[kind]; }

// ---------------------------------------------------------------------------------------------
// Unit upgrades

void ECampaignProgress::SetUnitUpgradeLevel(const BLWString& unitName, int32_t level) {
  if (int32_t* stored = mUnitUpgrades.FindValue(unitName)) {
    if (*stored < level) *stored = level;
    return;
  }
  mUnitUpgrades.Insert(unitName, level);
}

int32_t ECampaignProgress::GetStoredUpgradeLevel(const BLWString& unitName) const {
  const int32_t* stored = mUnitUpgrades.FindValue(unitName);
  return stored != nullptr ? *stored : 0;
}

// Special missions, and freeplay with a start kind other than 2, ignore the stored upgrades and
// take the highest level the unit's current variant offers. A variant with levels 2 and 3 gives 3,
// one with only level 2 gives 2, and one with neither gives 0, as does a unit the catalogue does
// not know.
int32_t ECampaignProgress::GetUnitUpgradeLevel(const BLWString& unitName) const {
  const ECampaignMissionEntry* running = RunningEntry(*this);
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const bool ownData = (running != nullptr && running->mSpecialMission) ||
                       (freeplay != nullptr && freeplay->GetStartKind() != 2);
  if (!ownData) return GetStoredUpgradeLevel(unitName);
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EPersonnelUnit* unit = catalogue != nullptr ? catalogue->FindPersonnel(unitName) : nullptr;
  const EPersonnelVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  if (variant == nullptr) return 0;
  // The sharp shooter never plays at the third level.
  if (variant->FindLevel(3) != nullptr && !(unitName == BLWString(u"SHARP SHOOTER"))) return 3;
  // The sharp shooter also ends here, so a variant of it with levels 2 and 3 gives 2.
  return variant->FindLevel(2) != nullptr ? 2 : 0;
}

// ---------------------------------------------------------------------------------------------
// Developer mode

void ECampaignProgress::UnlockAll() {
  std::fill(mScores.begin(), mScores.end(), 100);
  std::fill(mEfficiencies.begin(), mEfficiencies.end(), 100.0f);
  std::fill(mQuestSolved.begin(), mQuestSolved.end(), 1);
  std::fill(std::begin(mMedalKinds), std::end(mMedalKinds), true);
  mTutorialDone = true;
}
