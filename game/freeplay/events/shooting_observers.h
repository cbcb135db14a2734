// The observers of the armed culprits of freeplay: the passer-by turned gunman (type 17), the
// saboteur who wrecks the player's vehicles (type 22) and the sniper (type 24). Each watches its
// culprit by identifier, finds it on use and talks to the controller's instance of its kind, on
// the base the street observers share.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/freeplay/events/culprit_observer.h"

class EPerson;
class EVehicle;

namespace fpevents {
// Enters the load creators of the three observers; repeatable.
void RegisterShootingObservers();
}  // namespace fpevents

// Type 17: the gunman. A shot at a target inside the event's area tags the target; one outside
// it is refused, and he drops his weapon. Turning gangster announces the event; reaching a
// path's end as a gangster fails it.
class EFPObserverMurderer final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 17;
  static constexpr const char* kFinishedMessage = "EFPObserverMurderer finished.";
  static constexpr const char* kEventType = "EFPBecomingMurderer";
  explicit EFPObserverMurderer(int32_t culpritId) : EFPCulpritObserver(kType, culpritId, kEventType) {}
  EFPObserverMurderer() : EFPCulpritObserver(kType, kEventType) {}
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  // 1 for every aborted action of the culprit, so that a list stop ends there.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};

// Type 22: the saboteur walks to a vehicle of the player, works on it for the work time and
// wrecks it; the first wreck announces the event and turns him gangster; after the fourth he
// runs off along the nearest escape path.
class EFPObserverSaboteur final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 22;
  static constexpr const char* kEventType = "EFPSaboteur";
  // The archive version from which the record carries the wrecked-vehicle count.
  static constexpr int32_t kWreckCountVersion = 290;
  // How near the saboteur must stand to work on his target (edge distance).
  static constexpr float kReach = 100.0f;
  // How far he gets away from a vehicle he wrecked.
  static constexpr float kGetAwayDistance = 100.0f;
  static constexpr const char* kFindTargetTag = "findtarget";
  static constexpr const char* kDestroyTag = "destroy";
  static constexpr const char* kWorkAnimation = "useobjmidloop";
  EFPObserverSaboteur(int32_t saboteurId, float workTime, float idleTime, float strength);
  EFPObserverSaboteur() : EFPCulpritObserver(kType, kEventType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetWreckedCount() const { return mWrecked; }
  float GetTimer() const { return mTimer; }
  float GetStrength() const { return mStrength; }
  bool IsAnnouncePending() const { return mAnnouncePending; }
  // The vehicles a saboteur goes for: not civil, not wrecked or burnt out, and none of the
  // spared types (helicopters, boats, the crane and the like).
  static bool IsTargetVehicle(const EVehicle& vehicle);

 private:
  EPerson* Saboteur() const;
  void WalkTo(EPerson& saboteur, EVehicle& target);
  void ChooseTarget(EPerson& saboteur);
  void ResetTarget(EPerson& saboteur);
  void Wreck(EPerson& saboteur, EVehicle& target);

  float mWorkTime = 15.0f;
  float mIdleTime = 20.0f;
  float mTimer = 0.1f;
  int32_t mTargetId = -1;
  float mStrength = 60.0f;
  bool mAnnouncePending = true;
  int32_t mWrecked = 0;
  // Not stored: the work on the target is queued (the animation tells it after a load).
  bool mWorking = false;
};

// Type 24: the sniper. Turning gangster at his spot announces the event, arms him with a rifle
// and gives his gangster role the event's shooting values; a person he hits is badly hurt for
// his event (a unit that can shoot keeps more of its life).
class EFPObserverSniper final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 24;
  static constexpr const char* kEventType = "EFPSniper";
  // The life a person hit keeps: a unit with a firearm command, anyone else.
  static constexpr float kArmedLifeShare = 0.75f;
  static constexpr float kUnarmedLifeShare = 0.25f;
  EFPObserverSniper(int32_t sniperId, float actionRange, float shootRange, float civilsFleeRange);
  EFPObserverSniper() : EFPCulpritObserver(kType, kEventType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  // The shot hook: a person the sniper hits is injured for the event. Always true.
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override;

 private:
  float mActionRange = 30.0f;
  float mShootRange = 35.0f;
  float mCivilsFleeRange = 12.0f;
};
