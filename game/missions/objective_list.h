// EObjectiveList: the tasks of a mission, keyed by text id (ignoring case), each with its shown
// text and solved flag. This is the least of the list that the mission base needs (adding,
// solving, the result test and the stored record); the mission services complete it (counts,
// supervisor messages, removal during iteration). Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "baselib/blstring.h"
#include "baselib/stringless.h"

class BLArchive;

struct EObjective {
  BLString id;
  BLWString text;
  bool solved = false;
  BLString unsolvedMessage;
  BLString solvedMessage;
  int32_t current = 0;
  int32_t target = 0;
};

class EObjectiveList {
 public:
  // Enters a new unsolved objective whose text is the string table's text for the id; an id
  // already listed keeps its objective.
  void Add(const char* id);
  void Remove(const char* id);
  void SetSolved(const char* id, bool solved);
  // True for an id that is not listed: an objective the mission never added counts as done.
  bool IsSolved(const char* id) const;
  // True when no objective is unsolved (also for an empty list).
  bool AllSolved() const;
  void Clear() { mObjectives.clear(); }
  int32_t GetCount() const { return static_cast<int32_t>(mObjectives.size()); }
  const EObjective* Find(const char* id) const;

  // The stored form: uint32 count, then per objective in id order the id and its record
  // (solved, id, text, unsolved message, solved message). A read enters each id once (the first
  // stays); a count larger than the bytes left, or a short record, fails the read.
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

 private:
  std::map<BLString, EObjective, BLStringLess> mObjectives;
};
