// CommandDecision: what a command's target test decided for one unit (a chosen landing stage, a
// hose-coupling plan) and that the push for the same unit needs. A command object is shared by
// every unit, so the decision is stored with its key: the caller, the target, the child id and
// the position the command was given at. A push whose key does not match (the push of another
// unit, or a push without its target test, as scripts and the command action may make) first
// runs the command's own target test for its unit again, which stores the decision anew.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math.h"

class GameObject;

struct CommandDecisionKey {
  int32_t callerId = -1;
  int32_t targetId = -1;
  int32_t childId = 0;
  eng::Vec3 position{};

  // The key of the caller and target handles (an invalid handle counts as none), the child id
  // and the position the command is given at (GetCursorPosition, command_cursor.h).
  static CommandDecisionKey Of(const GameObject& caller, const GameObject& target, int32_t childId);
  bool operator==(const CommandDecisionKey& other) const;
};

template <typename T>
class CommandDecision {
 public:
  // Keeps the decision of the target test for the key.
  void Store(const CommandDecisionKey& key, const T& value) {
    mKey = key;
    mValue = value;
    mHeld = true;
  }
  // The decision for the key: the stored one when its key matches, else the one `test` stores
  // (the command's target test for that unit). False when the test fails or stores none for the
  // key; `out` is then left alone.
  bool Take(const CommandDecisionKey& key, const std::function<bool()>& test, T& out) {
    if (!Matches(key)) {
      mHeld = false;
      if (!test() || !Matches(key)) return false;
    }
    out = mValue;
    return true;
  }
  bool Matches(const CommandDecisionKey& key) const { return mHeld && mKey == key; }
  void Clear() { mHeld = false; }

 private:
  CommandDecisionKey mKey;
  T mValue{};
  bool mHeld = false;
};
