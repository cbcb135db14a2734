// Achievements: the player's 38 achievements and three progress counters, kept in
// "save:achievements.xml" and written again after every change. One instance for the program
// (the shell's `achievements` service, loaded after the campaign progress), reached through Get
// while it lives. While it lives the missions' achievement seam answers from it.
//
// The popup that announces an unlock belongs to the HUD: callers unlock here and then ask
// GetAchievementPopupHost() to show it; the popup window installs itself there. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

// One achievement. The group is the index of the first achievement of its group; the two
// identifiers name its title and description in the string tables.
struct EAchievementEntry {
  bool mAchieved = false;
  int32_t mGroup = -1;
  BLString mTitleId;
  BLString mTextId;
};

// What one solved freeplay event unlocked (at most two achievements).
struct EAchievementUnlocks {
  int32_t count = 0;
  int32_t indices[2] = {};
};

class EAchievements {
 public:
  static constexpr int32_t kCount = 38;
  static constexpr const char16_t* kFileUrl = u"save:achievements.xml";
  // Achievements the freeplay counters unlock.
  static constexpr int32_t kSinglePlayerEvents = 35;
  static constexpr int32_t kAllMultiplayerKinds = 36;
  static constexpr int32_t kMultiplayerEvents = 37;
  // The counters' limits: events solved count to 100, the kinds fill 18 bits.
  static constexpr int32_t kEventCountLimit = 100;
  static constexpr int32_t kAllKindBits = 0x3FFFF;

  // Nothing achieved, groups -1, counters 0, no file, every entry named by its text identifiers
  // ("Title_Achievement_N", "Text_Achievement_N" for index N - 1); becomes the global instance and answers
  // the missions' achievement seam while it lives.
  EAchievements();
  ~EAchievements();
  EAchievements(const EAchievements&) = delete;
  EAchievements& operator=(const EAchievements&) = delete;
  static EAchievements* Get();

  // Names the file and reads it. Without a readable file the defaults are written first (a
  // damaged file is kept beside it as "achievements.xml.damaged"). Missing elements and
  // attributes keep what the entry held; "achieved" counts only when it is 1.
  void Load();
  // Writes every entry and the counters; false (nothing written) while no file is named or
  // when the write fails, which leaves the old file as it was.
  bool Save() const;
  // Achieves 0 to 37 and saves (also an achieved one); other indices are ignored.
  void Unlock(int32_t index);
  // False outside 0 to 37.
  bool IsAchieved(int32_t index) const;
  // The entry; an index outside 0 to 37 gives the first.
  const EAchievementEntry& GetEntry(int32_t index) const;

  // The freeplay counters after a solved event of the kind (its type name, case ignored) in the
  // freeplay mode (3 and 4 multiplayer): counts the event, fills the kind's bit in multiplayer,
  // unlocks 35, 36 or 37 when their counter is full, and saves. Answers what became achieved,
  // for the caller's popup.
  EAchievementUnlocks CountSolvedEvent(int32_t mode, const char* eventKind);
  // Counter 1 (events solved alone), 2 (events solved in multiplayer), 3 (the kinds' bits).
  int32_t GetCounter(int32_t number) const;
  void SetCounter(int32_t number, int32_t value);
  // The bit of a multiplayer event kind in counter 3 (0 to 17), -1 for another kind.
  static int32_t FindEventKindBit(const char* eventKind);

  const BLWString& GetFileName() const { return mFileName; }

 private:
  void Achieve(int32_t index, EAchievementUnlocks& unlocks);

  EAchievementEntry mEntries[kCount];
  BLWString mFileName;
  int32_t mCounters[3] = {};
};

// The HUD's achievement popup. The popup window installs its own; the default shows nothing.
class AchievementPopupHost {
 public:
  virtual ~AchievementPopupHost() = default;
  // Shows the popup of the achievement 0 to 37, or queues it while another is shown.
  virtual void ShowAchievement(int32_t index) { (void)index; }
  // Whether the popup shows an achievement now.
  virtual bool IsShown() const { return false; }
};

// Installs the popup (null puts the do-nothing default back).
void SetAchievementPopupHost(AchievementPopupHost* host);
AchievementPopupHost& GetAchievementPopupHost();
