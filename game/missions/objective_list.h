// EObjectiveList: the tasks of a mission, keyed by text id (ignoring case, in id order), each an
// owned EObjective with its shown text, solved flag, two optional supervisor messages and the
// current and target counts its text may show. The HUD's objectives window walks the list with
// ForEach; an objective removed during such a walk is destroyed at once and its node only
// marked until the walk ends (lookups skip it at once). Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class BLArchive;

class EObjective {
 public:
  // Unsolved, no messages, counts 0; the text is the string table's text for the id (the id
  // itself without one), shown as it stands.
  explicit EObjective(const char* objectiveId);
  virtual ~EObjective() = default;

  // The string table's text for the id with the first two "%d" or "%i" replaced by the current
  // and the target count; every other '%' is shown as it stands (texts are never formats).
  void UpdateText();
  // A change of state queues the solved message (became solved) or the unsolved message (became
  // unsolved) with the supervisor when it is set; the same state again changes nothing.
  void SetSolved(bool flag);
  // Null gives an empty name.
  void SetUnsolvedMessage(const char* name);
  void SetSolvedMessage(const char* name);

  // The record: bool solved, id, text as shown, unsolved message, solved message. The counts
  // are not stored. A short record fails and leaves the objective as it was.
  virtual bool SerializeTo(BLArchive& archive) const;
  virtual bool SerializeFrom(BLArchive& archive);

  BLString id;
  BLWString text;
  bool solved = false;
  BLString unsolvedMessage;
  BLString solvedMessage;
  int32_t current = 0;
  int32_t target = 0;
};

// Fills a text's first two "%d" or "%i" with the two counts; every other '%' stays as it is.
BLWString FormatObjectiveText(const BLWString& text, int32_t first, int32_t second);

class EObjectiveList {
 public:
  EObjectiveList() = default;
  EObjectiveList(const EObjectiveList&) = delete;
  EObjectiveList& operator=(const EObjectiveList&) = delete;
  virtual ~EObjectiveList();

  // Enters a new objective under its id and answers it; an id already listed leaves the list as
  // it is and answers null, so that nothing made for the new one reaches the listed one.
  EObjective* Add(const char* id);
  // Add, then the counts and the text with them (an id already listed changes nothing).
  EObjective* AddWithCounts(const char* id, int32_t current, int32_t target);
  // Destroys the objective at once (also the one a ForEach is visiting); during a ForEach its
  // node is only marked.
  void Remove(const char* id);
  void SetSolved(const char* id, bool solved);
  void SetCurrent(const char* id, int32_t count);
  void SetTarget(const char* id, int32_t count);
  void SetSolvedMessage(const char* id, const char* name);
  void SetUnsolvedMessage(const char* id, const char* name);
  // True for an id that is not listed: an objective the mission never added counts as done.
  bool IsSolved(const char* id) const;
  // True when no objective is unsolved (also for an empty list).
  bool AllSolved() const;
  void Clear();
  int32_t GetCount() const { return mObjectives.GetCount(); }
  const EObjective* Find(const char* id) const;

  // Visits every objective in id order; Remove and Clear from inside are safe.
  class Visitor {
   public:
    virtual ~Visitor() = default;
    // False ends the walk.
    virtual bool Visit(EObjective& objective) = 0;
  };
  void ForEach(Visitor& visitor);

  // The stored form: uint32 count, then per objective in id order the id and its record. A read
  // enters each id once (a duplicate is destroyed, the first stays); a count larger than the
  // bytes left, or a short record, fails the read.
  virtual bool SerializeTo(BLArchive& archive) const;
  virtual bool SerializeFrom(BLArchive& archive);
  // Moves in every objective of `other` whose id this list lacks (as a read into this list
  // would enter it); the others are destroyed and `other` is left empty.
  void TakeFrom(EObjectiveList& other);

 private:
  EObjective* FindMutable(const char* id) const;

  BLMapTree<BLString, EObjective*> mObjectives;
};
