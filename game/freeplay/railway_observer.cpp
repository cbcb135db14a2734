#include "game/freeplay/railway_observer.h"

#include <vector>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

EFreeplayRailwayObserver::EFreeplayRailwayObserver(int32_t trainId, const BLWString& suffix, float trainCycle)
    : EFreeplayObserver(kTypeRailway, trainId), mSuffix(suffix), mTrainCycle(trainCycle) {}

EFreeplayRailwayObserver::EFreeplayRailwayObserver() : EFreeplayObserver(kTypeRailway) {}

void EFreeplayRailwayObserver::SetCrossing(int set, int index, int32_t objectId, bool active) {
  if (set < 0 || set > 1 || index < 0 || index >= kCrossingSlots) return;
  mCrossings[static_cast<size_t>(set)][static_cast<size_t>(index)] = Crossing{active, objectId};
}

EGenericObject* EFreeplayRailwayObserver::GetCrossingObject(int set, int index) const {
  if (set < 0 || set > 1 || index < 0 || index >= kCrossingSlots) return nullptr;
  const Crossing& slot = mCrossings[static_cast<size_t>(set)][static_cast<size_t>(index)];
  const EScene* scene = EScene::Get();
  if (!slot.active || scene == nullptr) return nullptr;
  return scene->FindGenericObject(slot.objectId);
}

EGenericObject* EFreeplayRailwayObserver::PickRandomGate() {
  std::vector<EGenericObject*> gates;
  for (int set = 0; set < 2; ++set)
    for (int index = 0; index < kCrossingSlots; ++index)
      if (EGenericObject* object = GetCrossingObject(set, index)) gates.push_back(object);
  if (gates.empty()) return nullptr;
  return gates[static_cast<size_t>(BLRand15()) % gates.size()];
}

bool EFreeplayRailwayObserver::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteWString(mSuffix);
  archive.WriteFloat(mTrainCycle);
  for (const auto& set : mCrossings) {
    for (const Crossing& slot : set) {
      archive.WriteInt32(slot.active ? 1 : 0);
      archive.WriteInt32(slot.objectId);
    }
  }
  return !archive.HasFailed();
}

bool EFreeplayRailwayObserver::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadWString(mSuffix);
  archive.ReadFloat(mTrainCycle);
  for (auto& set : mCrossings) {
    for (Crossing& slot : set) {
      int32_t active = 0;
      archive.ReadInt32(active);
      archive.ReadInt32(slot.objectId);
      slot.active = active != 0;
    }
  }
  return !archive.HasFailed();
}

void RegisterFreeplayRailwayObserver() {
  RegisterFreeplayObserverCreator(EFreeplayObserver::kTypeRailway,
                                  [] { return static_cast<EFreeplayObserver*>(new EFreeplayRailwayObserver()); });
}
