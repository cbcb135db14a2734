// FreeplayObserver: what a watcher of the running freeplay game hears: an event started, an
// event solved or failed (with the points or money it earned), the day's earnings paid at noon and
// the game's end. The scripted mission player installs one to write its transcript
// ("[03:12.5] solved EFPEventFall nr 4 points 1"); the game has none (the default hears nothing).
// Main thread only.
#pragma once

#include <cstdint>

class FreeplayObserver {
 public:
  virtual ~FreeplayObserver() = default;
  // The event of the kind (its type name) with the number became active.
  virtual void OnFreeplayEventStarted(const char* kind, int32_t number) {
    (void)kind;
    (void)number;
  }
  // The event ended solved or failed; `value` is what it earned (0 for a failure).
  virtual void OnFreeplayEventFinished(const char* kind, int32_t number, bool solved, int32_t value) {
    (void)kind;
    (void)number;
    (void)solved;
    (void)value;
  }
  // The day's earnings were paid: the amount and the finished text the earnings window shows.
  virtual void OnFreeplayEarnings(int32_t amount, const char* text) {
    (void)amount;
    (void)text;
  }
  // A multiplayer client took its host's score (the total and the solved event's points) or
  // money.
  virtual void OnFreeplayScore(int32_t total, int32_t points) {
    (void)total;
    (void)points;
  }
  virtual void OnFreeplayMoney(int32_t money) { (void)money; }
  // The game ended: lost (`failed`) or finished.
  virtual void OnFreeplayFinished(bool failed) { (void)failed; }
};

// Installs the observer (null puts the deaf default back).
void SetFreeplayObserver(FreeplayObserver* observer);
FreeplayObserver& GetFreeplayObserver();
