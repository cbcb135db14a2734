// EFreeplayRailwayObserver: the observer of one train line (observer type 4), made by the start-up
// for each distinct suffix of the trains' names ("train", "train_a", ...). It watches the train
// and keeps two sets of up to ten crossing objects (the gates on either side of each crossing),
// which the radar marks and the railway-gate event breaks.
//
// This class holds the line's identity and its crossings only: the train's cycle along its line
// and the crossings' own behaviour come with the railway events. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"
#include "game/freeplay/freeplay_observer.h"

class EFreeplayRailwayObserver final : public EFreeplayObserver {
 public:
  // Crossing slots per set.
  static constexpr int kCrossingSlots = 10;

  // One crossing slot: the object's identifier (-1 none) and whether the slot is in use.
  struct Crossing {
    bool active = false;
    int32_t objectId = -1;
  };

  // The observer of the train's line: the train (its identifier), the suffix of its name after
  // "train" (lower case) and the seconds of one cycle ("TrainCycle").
  EFreeplayRailwayObserver(int32_t trainId, const BLWString& suffix, float trainCycle);
  // For loading.
  EFreeplayRailwayObserver();

  int32_t Update() override { return 0; }
  // A random active crossing object that still exists, null without one.
  EGenericObject* PickRandomGate() override;

  // The base record, then the suffix, the cycle and both crossing sets.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const BLWString& GetSuffix() const { return mSuffix; }
  float GetTrainCycle() const { return mTrainCycle; }
  // Sets a slot of set 0 or 1 (indices outside are ignored).
  void SetCrossing(int set, int index, int32_t objectId, bool active);
  // The object of an active slot that still exists, null otherwise.
  EGenericObject* GetCrossingObject(int set, int index) const;

 private:
  BLWString mSuffix;
  float mTrainCycle = 0.0f;
  std::array<std::array<Crossing, kCrossingSlots>, 2> mCrossings{};
};

// Registers the class's load creator (type 4) with the observer table.
void RegisterFreeplayRailwayObserver();
