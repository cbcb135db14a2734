/*
 * Checks that an action's record survives writing and reading by comparing written bytes, never
 * the action's members. The table check creates the temporary folder and the core devices, then
 * hands each pushed action to the round trip, which leaves its files in that folder. Both helpers
 * work on whole files, so a record must be closed before its bytes are taken.
 */
#include "tests/game/actions/record_round_trip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/actions/action_registry.h"
#include "net/netarchive.h"
#include "tests/support/temp_tree.h"
#include "tests/vehicles/vehicle_world.h"

namespace recordtest {

namespace {

std::vector<char> RecordFileBytes(const std::string& file) {
  std::vector<char> data(std::filesystem::file_size(file));
  std::FILE* f = std::fopen(file.c_str(), "rb");
  const size_t got = f != nullptr ? std::fread(data.data(), 1, data.size(), f) : 0;
  if (f != nullptr) std::fclose(f);
  // Shrinks to the count really read, so a short read shows up as a size difference instead of
  // trailing zeros.
  data.resize(got);
  return data;
}

// Uses EXPECT rather than ASSERT, so the archive is still closed after a failed write.
void WriteRecordFile(EAction& source, const std::string& file, bool typed) {
  BLArchive out;
  out.SetTyped(typed);
  EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
  EXPECT_TRUE(source.SerializeTo(out));
  EXPECT_TRUE(out.Close());
}

}  // namespace

void ExpectRecordRoundTrip(EAction& action, const std::filesystem::path& folder) {
  const std::string name = action.GetName();
  // Network archive.
  BLNetArchive first;
  ASSERT_TRUE(action.SerializeTo(first));
  std::unique_ptr<EAction> copy(CreateActionByName(name.c_str()));
  ASSERT_NE(copy, nullptr);
  {
    BLNetArchive in(first.GetStream());
    ASSERT_TRUE(copy->SerializeFrom(in));
  }
  BLNetArchive second;
  ASSERT_TRUE(copy->SerializeTo(second));
  // The first message comes from the original and the second from its copy, so a value lost in
  // reading but written again differs here.
  EXPECT_EQ(vehicleworld::MessageBits(first), vehicleworld::MessageBits(second));
  // Typed and plain file archives, and every cut of the plain one.
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "plain");
    const std::string path = (folder / (name + (typed ? ".typed" : ".plain"))).string();
    const std::string again = path + ".again";
    WriteRecordFile(action, path, typed);
    std::unique_ptr<EAction> read(CreateActionByName(name.c_str()));
    {
      BLArchive in;
      ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
      ASSERT_TRUE(read->SerializeFrom(in));
    }
    WriteRecordFile(*read, again, typed);
    const std::vector<char> written = RecordFileBytes(path);
    EXPECT_EQ(written, RecordFileBytes(again));
    const std::string cut = path + ".cut";
    // Lengths run from 1 to one below the full size: a 10-byte record gives nine cuts, without the
    // empty and the complete file.
    for (size_t length = 1; length < written.size(); ++length) {
      std::FILE* f = std::fopen(cut.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(written.data(), 1, length, f);
      std::fclose(f);
      BLArchive in;
      // A cut that is refused on opening already counts as failing; only those that open must fail
      // in SerializeFrom.
      if (!in.OpenRead(cut.c_str(), nullptr, nullptr, BLFM_READ, false)) continue;
      std::unique_ptr<EAction> cutRead(CreateActionByName(name.c_str()));
      EXPECT_FALSE(cutRead->SerializeFrom(in)) << "cut at " << length;
    }
  }
}

void ExpectRecordRows(const std::vector<RecordRow>& rows, bool stepEvery) {
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-records");
  ASSERT_FALSE(folder.empty());
  FSCreateCoreDevices();
  for (const RecordRow& row : rows) {
    SCOPED_TRACE(row.name);
    EAction* action = row.push();
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetName(), row.name);
    EXPECT_EQ(action->GetTypeId(), EActionTypeRegistry::Get().FindByName(row.name)) << "its row of the type table";
    // Taken before the step and kept for clearing the list after the round trip.
    EGenericObject* owner = action->GetOwner();
    if (stepEvery || row.step) action->Update();
    ExpectRecordRoundTrip(*action, folder);
    if (owner != nullptr) owner->ClearActions();
  }
  FSDestroyCoreDevices();
  testsupport::RemoveTree(folder);
}

}  // namespace recordtest
