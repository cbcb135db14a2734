// EFPObserverRailway: the observer of one train line (observer type 4), made by the start-up
// for each distinct suffix S of the trains' names ("train" + S, compared in lower case). It runs
// the line's train on a fixed cycle: the train waits parked out of sight, then runs along the
// path "train" + S and off beyond its end; while it approaches, the crossings' gates close as far
// as their barrier areas are clear and their lights turn red, pedestrians at the crossings'
// triggers wait; after the run the gates open again. The train wrecks vehicles and injures persons
// it runs into. One crossing may break on the controller's request (gates stay open, lights
// yellow) until a unit uses one of its gates, which reports the repair to the crossing-failure
// event.
//
// The line's map objects, by lower-case name (side letter "a" for side a, any other for side b;
// crossing numbers 0 to 9): gates "railgate_<side><n>S" (plain objects), warning lights
// "railgatelight_<side><n>S" (plain objects), barrier areas "railgatearea_<side><n>S" (virtual
// objects) and pedestrian triggers "railtrigger_<n>S". The watched object is the engine, the
// vehicle of the line's name met first; further vehicles of that name are its cars.
//
// Everything is held by identifier (0: absent) and looked up on use. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

class EFPObserverRailway final : public EFreeplayObserver {
 public:
  // Crossings per line, cars per train.
  static constexpr int kCrossingSlots = 10;
  static constexpr int kMaxCars = 10;
  // How far behind the path's start the cars wait between runs, and how far the train runs on
  // past the path's end.
  static constexpr float kParkingDistance = 8000.0f;
  static constexpr float kRunOffDistance = 5000.0f;
  // Energy the train's vehicles get for a run, so that nothing they hit stops them.
  static constexpr float kRunEnergy = 10000000.0f;
  // Seconds a unit needs to repair a broken crossing's gate.
  static constexpr float kRepairSeconds = 10.0f;
  // Warning-light states.
  static constexpr int32_t kLightOff = 0;
  static constexpr int32_t kLightYellow = 2;
  static constexpr int32_t kLightRed = 3;

  // One crossing: its lights, gates, triggers and barrier areas by identifier (0 absent) and the
  // state of each side.
  struct Crossing {
    int32_t lightA = 0, lightB = 0;
    int32_t gateA = 0, gateB = 0;
    int32_t trigger1 = 0, trigger2 = 0;
    int32_t areaA = 0, areaB = 0;
    bool closedA = false, closedB = false;
    bool brokenA = false, brokenB = false;
    bool HasBothGates() const { return gateA != 0 && gateB != 0; }
  };

  // The observer of the engine's line: the suffix after "train" and the seconds between runs
  // ("TrainCycle"). Finds the path, the cars and the crossings and parks the cars.
  EFPObserverRailway(int32_t engineId, const BLWString& suffix, float trainCycle);
  // For loading.
  EFPObserverRailway();

  // One tick of the cycle; 1 (finished) once the engine is gone or the observer is stopped.
  int32_t Update() override;
  // The engine at the end of its path runs straight on and off (answer 3: the path is dropped).
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // The engine's run-off move ending ends the run: the crossings open, pedestrians walk on.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  // A repair takes kRepairSeconds.
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  // The engine wrecks vehicles and knocks down persons in its way (answer 1: handled).
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  // Pedestrians entering a crossing's trigger wait there.
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  // A broken crossing's gate used to the end is repaired.
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  // The controller's crossing failure: BreakRandomCrossing.
  EGenericObject* PickRandomGate() override { return BreakRandomCrossing(); }

  // Breaks a random crossing (gates usable, lights yellow) when it is open and nothing
  // approaches; its side-a gate, or null.
  EGenericObject* BreakRandomCrossing();

  // The base record, then the line, the run state, the cars and the crossings.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const BLWString& GetSuffix() const { return mSuffix; }
  float GetTrainCycle() const { return mTrainCycle; }
  bool IsRunning() const { return mRunning; }
  bool IsApproaching() const { return mApproaching; }
  int32_t GetCarCount() const { return mCarCount; }
  int32_t GetCrossingCount() const { return mCrossingCount; }
  // Crossing n (0 to 9; null outside).
  const Crossing* GetCrossing(int n) const;
  // The gates of crossing n that exist (null when absent or outside 0 to 9).
  EGenericObject* GetGateA(int n) const;
  EGenericObject* GetGateB(int n) const;
  bool IsBrokenA(int n) const;
  bool IsBrokenB(int n) const;
  // The gate of side 0 (a) or 1 (b) of crossing `index`, null when absent.
  EGenericObject* GetCrossingObject(int set, int index) const;
  // Sets the gate of side 0 (a) or 1 (b) of a crossing (a test seam; `present` false clears it;
  // indices outside are ignored).
  void SetCrossing(int set, int index, int32_t objectId, bool present);

 private:
  void SetUpPath();
  void AddCar(int32_t carId, bool restoring);
  void ScanLineObjects();
  void StartRun();
  void CloseCrossings();
  void OpenCrossings();
  // The crossing whose gate a or b is the object, with both lights and gate a; -1 otherwise.
  int FindRepairableCrossing(int32_t objectId) const;

  bool mStopped = false;
  BLWString mSuffix;
  float mTrainCycle = 0.0f;
  bool mRunning = false;
  int32_t mTickCounter = 0;
  uint32_t mLastRunEnd = 0;
  std::array<int32_t, kMaxCars> mCars{};
  int32_t mCarCount = 0;
  int32_t mCrossingCount = 0;
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  std::array<eng::Vec4, kMaxCars> mParking{};
  std::array<Crossing, kCrossingSlots> mCrossings{};
  bool mApproaching = false;
};

// Registers the class's load creator (type 4) with the observer table.
void RegisterFreeplayRailwayObserver();
