// A game session for the weather tests: whether it exists and whether it is paused.
#pragma once

#include "game/scene/scene_seams.h"

namespace weathertest {

class FakeSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool IsPaused() const override { return paused; }
  bool exists = false;
  bool paused = false;
};

}  // namespace weathertest
