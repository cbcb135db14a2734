// Campaign progress: the player's lasting record of the campaign. It reads the campaign's
// mission list ("mod:/Specs/campaignKalen.xml"), keeps the best result of every mission (score,
// efficiency, medal), the medal kinds ever earned, the tutorial and extension flags, the unit
// upgrade levels and the career score, stores them in the progress file and the score file of
// the save folder, answers which mission comes next, starts campaign missions by index and plays
// the end sequences after a final mission (campaign_mission.cpp).
//
// One instance for the program (the shell's `campaignProgress` service), reached through Get
// while it lives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class ECampaignHighscoreTable;

// One mission of the campaign data, with the defaults of a missing attribute.
struct ECampaignMissionEntry {
  BLWString mName = BLWString(u"UNKNOWN");
  int32_t mIndex = 1;
  int32_t mOrder = 0;
  BLWString mMap = BLWString(u"mod:/Maps/default/default.zqm");
  BLWString mScript = BLWString(u"mod:/Scripts/Game/Mission/empty.script");
  BLWString mVideo;
  int32_t mBudget = 999999;
  bool mFinal = false;
  bool mTutorial = false;
  bool mTransEvac = false;
  // Units ordered in the transport menu during the mission come by the transport on the map
  // ("transport" attribute) instead of starting the mission.
  bool mTransport = false;
  int32_t mTransEvacBudget = 10000;
  bool mHasCampaign = false;
  bool mSpecialMission = false;
  bool mSpecialMissionKalen = false;
};

class ECampaignProgress {
 public:
  static constexpr const char16_t* kCampaignUrl = u"mod:/Specs/campaignKalen.xml";
  static constexpr const char16_t* kScoreUrl = u"save:score.sav";
  // Mission indices a campaign file may use (they size the per-mission arrays).
  static constexpr int32_t kMaxMissionIndex = 9999;
  // The budget of an entry without one (or with -1).
  static constexpr int32_t kDefaultBudget = 999999;
  // GetNextMission's answer once the final mission has a score.
  static constexpr int32_t kCampaignComplete = 999999;
  // Medal kinds: 0 none, 1 gold, 2 silver, 3 bronze.
  static constexpr int32_t kMedalKinds = 4;

  // Empty (no mission, career score 0); becomes the global instance while it lives.
  ECampaignProgress();
  ~ECampaignProgress();
  ECampaignProgress(const ECampaignProgress&) = delete;
  ECampaignProgress& operator=(const ECampaignProgress&) = delete;
  static ECampaignProgress* Get();

  // --- Loading and saving ---
  // Reads the campaign data, sizes the per-mission arrays, then the progress and the score file.
  // A missing or damaged campaign file logs why and keeps the previous state (false).
  bool LoadCampaign();
  // Reads the progress file after a full reset; false (reset state) when it cannot be read.
  bool LoadProgress();
  // Writes the progress file (medal statistics recomputed), then the score file.
  bool SaveProgress();
  // Clears score, efficiency, medal and quest flag of the campaign missions of the chosen groups
  // (current edition, special, main), the unit upgrades and the tutorial flag.
  void ResetProgress(bool resetKalen, bool resetSpecial, bool resetMain);
  // The progress file of the active modification ("save:MOD/campaignprogress.xml"), else
  // "save:campaignprogress.xml".
  static BLWString GetProgressUrl();

  // --- Career score and score file ---
  bool LoadScore();
  bool SaveScore() const;
  // Stores the career score and writes the score file.
  void SetScore(uint32_t value);
  uint32_t GetCareerScore() const;
  // The rank title and its level 0 to 3 for the career score (always true).
  bool GetCareerRank(BLWString& title, int32_t& level) const;
  static void GetCareerRankFor(uint32_t score, BLWString& title, int32_t& level);

  // --- Mission list ---
  const std::vector<ECampaignMissionEntry>& GetMissions() const { return mMissions; }
  const ECampaignMissionEntry* FindMission(int32_t index) const;
  const ECampaignMissionEntry* FindMissionByOrder(int32_t order) const;
  const ECampaignMissionEntry* GetCurrentMission() const { return FindMission(mCurrentMission); }
  int32_t GetCurrentMissionIndex() const { return mCurrentMission; }
  void SetCurrentMissionIndex(int32_t index) { mCurrentMission = index; }
  int32_t GetFinalMissionIndex() const { return mFinalMission; }
  int32_t GetTutorialMission() const;
  int32_t GetMainMissionCount() const;
  int32_t CountSpecialMissions() const;
  int32_t CountKalenMissions() const;
  int32_t GetFirstSpecialOrder() const;
  int32_t GetFirstKalenOrder() const;
  bool IsMissionUnlocked(int32_t index) const;
  // The mission to offer next in the main sequence: kCampaignComplete once the final mission has
  // a score, -1 without an entry of order 0.
  int32_t GetNextMission() const;
  // The mission after the running one; -1 without a running campaign mission or a successor.
  int32_t GetFollowingMission() const;
  bool HasProgress() const;
  int32_t GetArrayLength() const { return static_cast<int32_t>(mScores.size()); }

  // --- Results of the current mission ---
  void RecordScore(int32_t score);
  void RecordEfficiency(float percent);
  void SetMedal(int32_t kind);
  int32_t GetScore(int32_t index) const;
  float GetEfficiency(int32_t index) const;
  int32_t GetMedal(int32_t index) const;
  bool IsQuestSolved(int32_t index) const;
  // Whether the mission of the index has no stored score.
  bool IsUnplayed(int32_t missionIndex) const;
  // Sets the quest flag of a known index and saves the progress at once.
  void SetQuestSolved(int32_t index);
  bool HasMedalKind(int32_t kind) const;
  bool IsTutorialDone() const { return mTutorialDone; }
  void SetTutorialDone(bool done) { mTutorialDone = done; }
  bool IsExtensionStarted() const { return mExtensionStarted; }
  void SetExtensionStarted(bool started) { mExtensionStarted = started; }
  // The medal statistics of the last save: gold, silver, bronze, scores above 110000.
  int32_t GetGoldCount() const { return mGoldCount; }
  int32_t GetSilverCount() const { return mSilverCount; }
  int32_t GetBronzeCount() const { return mBronzeCount; }
  int32_t GetHighScoreCount() const { return mHighScoreCount; }

  // --- Unit upgrades ---
  // Raises the stored level of a unit (names ignore case); a stored level at least as high stays.
  void SetUnitUpgradeLevel(const BLWString& unitName, int32_t level);
  // The level the unit plays at: from the unit's own data in a special mission and in freeplay
  // outside the campaign of quests, else the stored level (0 when none).
  int32_t GetUnitUpgradeLevel(const BLWString& unitName) const;
  int32_t GetStoredUpgradeLevel(const BLWString& unitName) const;
  int32_t GetUnitUpgradeCount() const { return mUnitUpgrades.GetCount(); }

  // The hidden developer mode: every mission won with 100, every medal, tutorial done.
  void UnlockAll();

  // --- Starting missions and the campaign's end (campaign_mission.cpp) ---
  // Starts the campaign mission of the index; false (nothing changed) without an entry.
  bool LoadMission(int32_t index, bool hudFlag);
  void PlayCampaignEnd();
  void PlaySpecialCampaignEnd();
  void PlayKalenCampaignEnd();
  // The end sequence for a final entry, chosen by its special flags (the result screen's rule).
  void PlayEndSequenceFor(const ECampaignMissionEntry& entry);
  // The main menu, then the credits over it (the end of every campaign).
  void ReturnToMainMenu();
  void SetupMapIcons();

  // --- Highscores of campaign missions (highscores_campaign.cpp) ---
  // The table of the current mission, read from its file (empty and unnamed without a current
  // mission, so nothing is saved then).
  ECampaignHighscoreTable& GetMissionHighscores();
  // Fills the online table from a ranking reply and remembers whether it parsed; an empty or
  // missing reply leaves the table empty and invalid.
  bool ParseOnlineHighscores(const char* reply);
  // The online table when the last reply parsed, else null.
  const ECampaignHighscoreTable* GetOnlineHighscores() const;

 private:
  bool ReadCampaign(class BLXmlElement& root, std::vector<ECampaignMissionEntry>& missions, int32_t& largest,
                    int32_t& finalIndex) const;
  bool ValidIndex(int32_t index) const { return index >= 0 && index < GetArrayLength(); }
  void ClearSlot(int32_t index);
  void StoreScore(uint32_t value);

  std::vector<ECampaignMissionEntry> mMissions;
  int32_t mCurrentMission = -1;
  int32_t mFinalMission = 99999;
  bool mMedalKinds[kMedalKinds] = {};
  std::vector<int32_t> mScores;
  std::vector<float> mEfficiencies;
  std::vector<int32_t> mMedals;
  std::vector<uint8_t> mQuestSolved;
  BLMapTree<BLWString, int32_t> mUnitUpgrades;
  int32_t mGoldCount = 0;
  int32_t mSilverCount = 0;
  int32_t mBronzeCount = 0;
  int32_t mHighScoreCount = 0;
  bool mTutorialDone = false;
  bool mExtensionStarted = false;
  // The career score, held only masked: value XOR mask, the mask drawn anew at every write.
  uint32_t mScoreMasked = 0;
  uint32_t mScoreMask = 0;
  // The current mission's highscores and the last online reply's.
  std::unique_ptr<ECampaignHighscoreTable> mMissionHighscores;
  std::unique_ptr<ECampaignHighscoreTable> mOnlineHighscores;
  bool mOnlineHighscoresValid = false;
};
