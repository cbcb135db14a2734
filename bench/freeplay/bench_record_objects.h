// The destruction marker and the freeplay observer the record benchmarks store: plain objects of
// type 0 whose records are the base classes' own, and the load creators that make them while a
// `benchrecord::Creators` lives.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"

namespace benchrecord {

class Marker final : public EDestructionMarker {
 public:
  explicit Marker(int32_t id) : EDestructionMarker(0, id, eng::Vec4{1.0f * id, 2.0f, 3.0f, 1.0f}) {}
  Marker() : EDestructionMarker(0) {}
  void Apply() override {}
};

class Observer final : public EFreeplayObserver {
 public:
  explicit Observer(int32_t id) : EFreeplayObserver(0, id) {}
  Observer() : EFreeplayObserver(0) {}
  int32_t Update() override { return 0; }
};

inline EDestructionMarker* MakeMarker() { return new Marker(); }
inline EFreeplayObserver* MakeObserver() { return new Observer(); }

struct Creators {
  Creators() {
    RegisterDestructionMarkerCreator(0, &MakeMarker);
    RegisterFreeplayObserverCreator(0, &MakeObserver);
  }
  ~Creators() {
    RegisterDestructionMarkerCreator(0, nullptr);
    RegisterFreeplayObserverCreator(0, nullptr);
  }
  Creators(const Creators&) = delete;
  Creators& operator=(const Creators&) = delete;
};

}  // namespace benchrecord
