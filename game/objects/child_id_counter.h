// ChildIdCounter: a program-wide identifier counter of prototype records (plain children and
// fire children each keep one). A new record takes the next value; a reader raises the counter
// past every identifier it reads from a file. Identifiers come from files, so the counter never
// steps past the top of its range: an identifier of INT32_MAX leaves it where it is, and at
// INT32_MAX it hands out that value again instead of wrapping.
//
// Defined beside the fire child records. Main thread only.
#pragma once

#include <cstdint>

class ChildIdCounter {
 public:
  int32_t Peek() const { return mNext; }
  // The next value; the counter moves on unless it is at the top of its range.
  int32_t Take();
  // Makes the next value at least id + 1 where that value exists.
  void RaisePast(int32_t id);
  void Reset(int32_t next) { mNext = next; }

 private:
  int32_t mNext = 1;
};
