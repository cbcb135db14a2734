/*
 * Resets, stores and restores the tick clock; the record holds four of its six fields, so reading
 * one leaves the previous tick's time and the scaled time as they were.
 */
#include "game/session/session_clock.h"

#include <cmath>

#include "baselib/archive.h"

void SessionClock::Reset(double now) {
  *this = SessionClock();
  previousTickTime = now;
}

void SessionClock::WriteTo(BLArchive& archive) const {
  archive.WriteUInt32(tickCount);
  archive.WriteFloat(gameTime);
  archive.WriteFloat(tickLength);
  archive.WriteFloat(realTimeBetweenTicks);
}

bool SessionClock::ReadFrom(BLArchive& archive) {
  uint32_t ticks = 0;
  float time = 0.0f, length = 0.0f, between = 0.0f;
  if (archive.ReadUInt32(ticks) == 0 || archive.ReadFloat(time) == 0 || archive.ReadFloat(length) == 0 ||
      archive.ReadFloat(between) == 0)
    return false;
  // All values are checked before any is assigned; NaN needs the isfinite test, since it is not
  // below 0.
  for (float value : {time, length, between}) {
    if (!std::isfinite(value) || value < 0.0f) {
      archive.SetFailed();
      return false;
    }
  }
  tickCount = ticks;
  gameTime = time;
  tickLength = length;
  realTimeBetweenTicks = between;
  return true;
}
