// The record round trip every action class of the unit actions passes: written, read into a new
// instance made by class name and written again, a network archive and typed and plain file
// archives give the same bytes; every cut of a file record fails to read.
#pragma once

#include <filesystem>

class EAction;

namespace recordtest {

// Checks the round trip of the action's record (gtest expectations); the files go into the
// folder, which must exist with the core devices created.
void ExpectRecordRoundTrip(EAction& action, const std::filesystem::path& folder);

}  // namespace recordtest
