// EFPObserverDemonstration (type 11): the demonstration EFPDemonstration started. The leader (the
// watched object) walks to the demonstration area, turns to the target, raises his sign and
// curses; from then on the civilians around him are drawn in, march to the area, face the target
// and curse. The crowd chants; once it is larger than ten, some demonstrators throw molotovs at the
// target. Negotiation calms a demonstrator (or the leader) for a while; a blow by the police, a
// fist fight or an arrest of the leader outside a calm period turns the crowd into a riot. A
// demonstrator arrested while calm, hurt or taken away leaves the crowd; one killed fails the
// event. At the end everyone becomes a civilian again and walks its former path, and the event's
// site is free again.
//
// The demonstrators are kept in a table keyed by person identifier; everything is held by
// identifier and looked up on use. Voice handles live only while the game runs. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "game/freeplay/freeplay_observer.h"

class EFPDemonstration;
class EPerson;

class EFPObserverDemonstration final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 11;
  // A molotov countdown that never runs out.
  static constexpr int32_t kNever = 268435455;
  // The archive version from which the record has the present layout (the table, the waiting
  // point); older records held the members as a list.
  static constexpr int32_t kRecordVersion = 314;

  struct Record {
    int32_t person = -1;
    int32_t molotovCountdown = kNever;
    int32_t calmCountdown = -1;
    int32_t damageMark = -1;
    bool raging = false;
    int32_t formerPath = 0;
    BLWString formerPathName;
  };
  using Table = BLMapTree<int32_t, Record>;
  // The voices: the male one, the female one and the chorus.
  enum Voice { kMaleVoice = 0, kFemaleVoice = 1, kChorus = 2, kVoiceCount = 3 };

  // The leader, the target object and the area (identifiers; the event sent the leader on his
  // way). Done at once when the leader does not exist.
  EFPObserverDemonstration(int32_t leaderId, int32_t targetId, int32_t areaId);
  // The load form.
  EFPObserverDemonstration();
  EFPObserverDemonstration(const EFPObserverDemonstration&) = delete;
  EFPObserverDemonstration& operator=(const EFPObserverDemonstration&) = delete;

  int32_t Update() override;
  // The leader's arrival (his path search ended while nobody demonstrates yet) and negotiation
  // with a demonstrator or the leader.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  // The leader's path search given up before anyone joined ends the demonstration.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool IsDone() const { return mDone; }
  bool IsAnnounced() const { return mAnnounced; }
  bool IsAttracting() const { return mAttracting; }
  bool IsFull() const { return mFull; }
  int32_t GetLeaderDamageMark() const { return mLeaderDamageMark; }
  int32_t GetCalmTimer() const { return mCalmTimer; }
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetAreaId() const { return mAreaId; }
  int32_t GetWaitingPointId() const { return mWaitingPointId; }
  int32_t GetVoice(Voice voice) const { return mVoices[voice]; }
  // Whether the last Update noted police near a full demonstration.
  bool SawPolice() const { return mPolicePresent; }
  const Table& GetTable() const { return mRecords; }
  int32_t CountRecords() const { return mRecords.GetCount(); }
  const Record* FindRecord(int32_t personId) const { return mRecords.FindValue(personId); }

  // Draws the person towards the target: the walk to the area, a turn to the target, a short
  // wait and the curse; nothing for a person injured or linked.
  void DrawTowardsTarget(EPerson& person) const;

 private:
  EFPDemonstration* Event() const;
  void Arrive(EPerson& leader);
  void Negotiated(int32_t personId);
  // Step 3: draws in the civilians around the leader.
  void DrawIn(EPerson& leader, EFPDemonstration& event);
  // Step 7 for one record; true when a riot is provoked.
  bool StepRecord(Record& record, EPerson& person, EPerson* leader, EFPDemonstration& event, float tick);
  // A blow of the police or of a squad vehicle among the person's entries after the mark.
  static bool HitByPolice(const EPerson& person, int32_t& mark);
  void Throw(Record& record, EPerson& person, EFPDemonstration& event, float tick);
  void Riot(EPerson* leader);
  void Release(Record& record, EPerson* person);
  void ReleaseEveryone();
  void UpdateVoices();
  void StopVoice(Voice voice);
  bool IsVoiceAudible(Voice voice) const;
  void PlayVoice(Voice voice, const char16_t* sample, const EPerson& at);
  static int32_t MolotovCountdown(const EFPDemonstration& event, float tick);

  bool mDone = false;
  bool mAnnounced = false;
  bool mAttracting = false;
  bool mFull = false;
  int32_t mLeaderDamageMark = -1;
  int32_t mCalmTimer = -1;
  Table mRecords;
  int32_t mTargetId = -1;
  int32_t mAreaId = -1;
  int32_t mVoices[kVoiceCount] = {-1, -1, -1};
  int32_t mWaitingPointId = -1;
  bool mPolicePresent = false;
};
