// The destruction marker and the freeplay observer the record benchmarks store: plain objects of
// type 0 whose records are the base classes' own, the load creators that make them while a
// `benchrecord::Creators` lives, and the benchmarks' reference: the same number of bytes written
// through the archive as one block and read back.
#pragma once

#include <cstdint>
#include <string>

#include "baselib/archive.h"
#include "baselib/filesystem.h"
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
  Creators() { Enter(); }
  // Enters the creators (again): the game enters its own observers' creators when the first
  // event kind is made, type 0 the pickpocket's among them, so a bench that makes a freeplay
  // controller enters its stand-in's after it.
  void Enter() {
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

// Writes the payload as one archive block to the file and reads it back; true when the same bytes
// come back.
inline bool CopyThroughArchive(const std::u16string& file, const std::string& payload) {
  {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), "H", 1, BLFM_WRITE)) return false;
    out.WriteBlock(payload.data(), static_cast<int>(payload.size()));
    if (!out.Close()) return false;
  }
  BLArchive in;
  if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, true)) return false;
  std::string back(payload.size(), '\0');
  return in.ReadBlock(back.data(), static_cast<int>(back.size())) == 4 + static_cast<int>(back.size()) &&
         back == payload;
}

}  // namespace benchrecord
