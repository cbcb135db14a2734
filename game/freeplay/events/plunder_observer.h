// EFPObserverPlunder (type 29): one plunder of EFPPlunder. The plunderers gather round the leader
// while the ventilation truck drives along "VentilationPath"; the leader sets off for the truck's
// stop (the point of the path nearest to him) when the truck is about as far from it in time as
// he is. The truck stops there, opens its door and the plunder is announced; the plunderers and
// the leader walk to it. From the third arrival on, every plunderer waiting at the truck turns
// gangster, takes loot and flees along the nearest escape path (a tagged person at the end of an
// escape path fails the event: the controller's rule). Once nobody walks or waits, the truck
// closes its door and drives on. The observer ends when the event is over or the truck is gone.
// It watches no object (identifier 0). Everything is held by identifier. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

class EFPPlunder;
class EPerson;
class EVehicle;

class EFPObserverPlunder final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 29;
  // The archive version from which the record has the present layout; older records held the
  // crowd and an announcement timer.
  static constexpr int32_t kRecordVersion = 314;
  // The loot a fleeing plunderer carries (an equipment bit).
  static constexpr int32_t kLoot = 0x400000;
  static constexpr const char16_t* kPathName = u"VentilationPath";

  // The leader, the plunderers, the truck and the event's identifier. Finished when the scene has
  // no "VentilationPath" (any case).
  EFPObserverPlunder(int32_t leaderId, std::vector<int32_t> plunderers, int32_t truckId, int32_t eventId);
  // The load form: empty lists, the stop point at the origin.
  EFPObserverPlunder();

  int32_t Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const std::vector<int32_t>& GetWalking() const { return mWalking; }
  const std::vector<int32_t>& GetArrived() const { return mArrived; }
  int32_t GetLeaderId() const { return mLeaderId; }
  int32_t GetTruckId() const { return mTruckId; }
  int32_t GetEventId() const { return mEventId; }
  const eng::Vec4& GetStopPoint() const { return mStopPoint; }
  int32_t GetArrivedCount() const { return mArrivedCount; }
  bool IsTruckStopped() const { return mTruckStopped; }
  bool IsFinished() const { return mFinished; }

 private:
  EFPPlunder* Event() const;
  // Step 3: the approach; 1 ends the observer.
  int32_t Approach(EVehicle& truck);
  void Stop(EVehicle& truck, EPerson* leader);
  // Step 4: the loading.
  int32_t Load(EVehicle& truck);
  bool AtTruck(const EPerson& person, const EVehicle& truck) const;
  void Flee(EPerson& person);

  std::vector<int32_t> mWalking;
  std::vector<int32_t> mArrived;
  int32_t mLeaderId = -1;
  int32_t mEventId = -1;
  int32_t mTruckId = -1;
  eng::Vec4 mStopPoint{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mArrivedCount = 0;
  bool mTruckStopped = false;
  bool mFinished = false;
};
