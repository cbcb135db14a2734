// What the person benchmarks share: seeded random placement, a running session with game ticks
// and person sounds that play nothing (the cost of the behaviours, not of the audio layer).
#pragma once

#include "baselib/rand15.h"
#include "game/persons/person.h"
#include "game/scene/scene_seams.h"

namespace personbench {

// A uniform value in [0, scale] from the game's seeded generator.
inline float Random(float scale) { return static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max) * scale; }

// A running session of 20 ticks a second whose fire-turn counter a benchmark may turn.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
  int GetFireTurnCounter() const override { return fireTurn; }
  int fireTurn = 0;
};

// Records nothing.
class Silence : public PersonSounds {
 public:
  int PlayReason(const EPerson&, const char16_t*) override { return 0; }
  int PlaySample3D(const char16_t*, const eng::Vec3&) override { return 0; }
  bool IsAudible(int) const override { return false; }
};

}  // namespace personbench
