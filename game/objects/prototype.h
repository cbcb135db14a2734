// Prototype: the template a game object is made from (read from a prototype file). For now it
// holds what the scene reads of it: the object type and the file name. The prototype manager
// completes it.
#pragma once

#include "baselib/blstring.h"

class Prototype {
 public:
  // Object types: 0, 4 and 6 plain object, 1 person, 2 house, 3 vehicle, 5 open house.
  enum Type : int {
    PT_OBJECT = 0,
    PT_PERSON = 1,
    PT_HOUSE = 2,
    PT_VEHICLE = 3,
    PT_OBJECT_4 = 4,
    PT_OPEN_HOUSE = 5,
    PT_OBJECT_6 = 6,
  };

  Prototype() = default;
  Prototype(int type, const BLString& fileName) : mType(type), mFileName(fileName) {}
  virtual ~Prototype() = default;

  int GetType() const { return mType; }
  const BLString& GetFileName() const { return mFileName; }

  int mType = PT_OBJECT;
  BLString mFileName;
};
