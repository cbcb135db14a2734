// EFPPendingKind: the stand-in of a roster slot whose kind is not built yet. It carries the
// slot's type name, reads the common keys and keeps the base record, so that the parameter
// files and savegames always see every kind in its place; it is never drawn (frequency 0) and
// never starts (Trigger 0). Each kind's own class replaces its slots in the roster table.
#pragma once

#include "game/freeplay/events/freeplay_event.h"

class EFPPendingKind final : public EFreeplayEvent {
 public:
  explicit EFPPendingKind(const char* typeName) : EFreeplayEvent(typeName) {}
  float GetAverageFrequency() const override { return 0.0f; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  void Update() override {}
};
