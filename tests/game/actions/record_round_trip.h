// The record round trip every action class of the unit actions passes: written, read into a new
// instance made by class name and written again, a network archive and typed and plain file
// archives give the same bytes; every cut of a file record fails to read.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

class EAction;

namespace recordtest {

// Checks the round trip of the action's record (gtest expectations); the files go into the
// folder, which must exist with the core devices created.
void ExpectRecordRoundTrip(EAction& action, const std::filesystem::path& folder);

// A row of a table of records: the class name, the push that makes one, and whether the action
// is stepped once before its record is taken.
struct RecordRow {
  const char* name;
  std::function<EAction*()> push;
  bool step = false;
};
// Pushes each row's action, checks its name and its row of the type table, steps it once when
// the row or the table asks, checks its round trip (in a temporary folder with the core devices)
// and clears its owner's list.
void ExpectRecordRows(const std::vector<RecordRow>& rows, bool stepEvery);

}  // namespace recordtest
