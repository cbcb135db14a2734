// The map's conditions: the map block with its record versions, the grouping kept over a save
// and a load, the refused versions and counts, a map too old to carry the block, and the
// savegame form.
#include <gtest/gtest.h>

#include <memory>

#include "baselib/archive.h"
#include "game/actors/conditions.h"
#include "tests/game/maplogic/maplogic_test_support.h"

namespace {

using maplogictest::Bytes;

// Drives one Conditions list through scratch files. ReadBlock feeds hand-built bytes straight to
// the block reader, while WriteBlock and ReadWritten share out.bin, so WriteBlock has to run
// first. SetUp empties the list, so no test sees records left by another.
class ConditionsTest : public maplogictest::MapLogicFixture {
 protected:
  void SetUp() override {
    MapLogicFixture::SetUp();
    list_ = Conditions::Create();
    // A failed ASSERT returns from SetUp here, so Clear is not reached through a null pointer.
    ASSERT_NE(list_, nullptr);
    list_->Clear();
  }
  void TearDown() override {
    Conditions::Destroy();
    MapLogicFixture::TearDown();
  }

  // A version-256 record: operator, narrow subject, subject kind, reference value.
  static Bytes& Old256(Bytes& b, int32_t op, const std::string& subject, int32_t kind, int32_t value) {
    // Appends to the caller's buffer and returns it, so block headers and further records can be
    // chained around it.
    return b.U32(256).I32(op).Str(subject).I32(kind).I32(value);
  }
  // The caller owns the condition until it is handed to Add. Group 0 puts it in the any-of list,
  // another value in the all-of list.
  static std::unique_ptr<Condition> Make(const char* name, int32_t group, int32_t value) {
    auto c = std::make_unique<Condition>();
    c->mName = BLString(name);
    c->mGroup = group;
    c->mReference = value;
    c->mSubject = BLString("Counter").ToWide();
    return c;
  }
  bool ReadBlock(const Bytes& bytes) {
    Store("block.bin", bytes.Text());
    BLFile* f = Open("block.bin", BLFM_READ);
    if (f == nullptr) return false;
    // The result is held until the file is closed, so a refused block does not leave the file
    // open.
    const bool ok = list_->ReadFromStream(f);
    BLFileSystem::Close(f);
    return ok;
  }
  bool WriteBlock() {
    BLFile* f = Open("out.bin", BLFM_WRITE);
    if (f == nullptr) return false;
    const bool ok = list_->WriteMapBlock(f);
    BLFileSystem::Close(f);
    return ok;
  }
  bool ReadWritten() {
    BLFile* f = Open("out.bin", BLFM_READ);
    if (f == nullptr) return false;
    // 259 is the map's version, not the block's; from the tests below, a map of version 257 has no
    // block and one of 258 does.
    const bool ok = list_->ReadMapBlock(f, 259);
    BLFileSystem::Close(f);
    return ok;
  }

  // Not owned by the fixture: Conditions::Destroy in TearDown ends its life.
  Conditions* list_ = nullptr;
};

TEST_F(ConditionsTest, OldRecordTakesDefaultsAndIsWrittenBackAsTheCurrentVersion) {
  Bytes block;
  // A block opens with its own version, 256, and then the number of records; each record carries a
  // separate version.
  block.U32(256).U32(1);
  Old256(block, 3, "Fires", 1, 42);
  ASSERT_TRUE(ReadBlock(block));
  ASSERT_EQ(list_->GetAllOf().size(), 1u);
  EXPECT_TRUE(list_->GetAnyOf().empty());
  const Condition& c = *list_->GetAllOf()[0];
  EXPECT_TRUE(c.mName.IsEmpty());
  EXPECT_EQ(c.mOperator, 3);
  EXPECT_EQ(c.mSubject, BLString("Fires").ToWide());
  EXPECT_EQ(c.mSubjectKind, Condition::kTriggers);
  EXPECT_EQ(c.mReference, 42);
  EXPECT_EQ(c.mGroup, Condition::kAllOf);

  ASSERT_TRUE(WriteBlock());
  Bytes expected;
  // The block version stays 256 while the record moves from 256 to 260. The record gains an empty
  // name, a wide subject, group 1 (the all-of default), an empty extra text and a zero flag.
  expected.U32(256).U32(1).U32(260).Str("").I32(3).WStr("Fires").I32(1).I32(42).I32(1).Str("").U8(0);
  EXPECT_EQ(FileBytes("out.bin"), expected.Text());
}

TEST_F(ConditionsTest, FieldsArriveWithTheirVersions) {
  struct Case {
    uint32_t version;
    bool named;
    bool grouped;
    bool extra;
  } cases[] = {{257, false, true, false}, {258, true, true, false}, {259, true, true, true}};
  // Each pass expects exactly one record, so a read has to replace what the pass before it loaded.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    Bytes block;
    block.U32(256).U32(1).U32(k.version);
    // The name came with version 258 but sits in front of the operator, so a reader must know the
    // version before it takes the first field. The subject is still narrow up to 259.
    if (k.named) block.Str("Name");
    block.I32(1).Str("Subject").I32(0).I32(5);
    if (k.grouped) block.I32(0);
    if (k.extra) block.Str("note").U8(1);
    ASSERT_TRUE(ReadBlock(block));
    ASSERT_EQ(list_->GetAnyOf().size(), 1u);
    const Condition& c = *list_->GetAnyOf()[0];
    EXPECT_EQ(c.mName, BLString(k.named ? "Name" : ""));
    EXPECT_EQ(c.mSubject, BLString("Subject").ToWide());
    EXPECT_EQ(c.mExtraText, BLString(k.extra ? "note" : ""));
    EXPECT_EQ(c.mExtraFlag, k.extra);
  }
}

TEST_F(ConditionsTest, SaveAndLoadKeepGroupingAndOrder) {
  list_->Add(Make("all1", 1, 1));
  list_->Add(Make("any1", 0, 2));
  list_->Add(Make("all2", 7, 3));  // any group but 0 is all-of
  list_->Add(Make("any2", 0, 4));
  ASSERT_TRUE(WriteBlock());
  // The any-of records come first in the file.
  const std::string bytes = FileBytes("out.bin");
  // Compares the last any-of name with the first all-of name, so it covers both groups although
  // they were added alternately.
  EXPECT_LT(bytes.find("any2"), bytes.find("all1"));
  list_->Clear();
  // If loading appended instead of replacing, the all-of list would hold three entries below.
  list_->Add(Make("stale", 1, 9));
  ASSERT_TRUE(ReadWritten());
  ASSERT_EQ(list_->GetAllOf().size(), 2u);
  ASSERT_EQ(list_->GetAnyOf().size(), 2u);
  EXPECT_EQ(list_->GetAllOf()[0]->mName, BLString("all1"));
  EXPECT_EQ(list_->GetAllOf()[1]->mName, BLString("all2"));
  EXPECT_EQ(list_->GetAnyOf()[0]->mName, BLString("any1"));
  EXPECT_EQ(list_->GetAnyOf()[1]->mName, BLString("any2"));
  EXPECT_EQ(list_->GetAllOf()[1]->mReference, 3);
}

TEST_F(ConditionsTest, NewerVersionsAndImpossibleCountsFail) {
  Bytes newBlock;
  // One above the accepted block version; it is refused even with no records to read.
  newBlock.U32(257).U32(0);
  EXPECT_FALSE(ReadBlock(newBlock));

  // The first record is kept, the refused second one is not.
  Bytes newRecord;
  newRecord.U32(256).U32(2);
  Old256(newRecord, 0, "A", 0, 1);
  // Record version 261 is one above the current 260. Its group is 1, so had it been accepted the
  // all-of list would hold two.
  newRecord.U32(261).Str("x").I32(0).WStr("B").I32(0).I32(0).I32(1).Str("").U8(0);
  EXPECT_FALSE(ReadBlock(newRecord));
  EXPECT_EQ(list_->GetAllOf().size(), 1u);

  // A count that the bytes left cannot hold makes no record.
  Bytes huge;
  // Claims 268,435,456 records with one valid record behind it. The empty list shows that the
  // count is checked before that record is kept, and that the record from the previous read is
  // gone.
  huge.U32(256).U32(0x10000000u);
  Old256(huge, 0, "A", 0, 1);
  EXPECT_FALSE(ReadBlock(huge));
  EXPECT_TRUE(list_->GetAllOf().empty());

  // A record cut short fails.
  Bytes cut;
  // Stops after the reference value, so the group, extra text and flag are missing.
  cut.U32(256).U32(1).U32(260).Str("n").I32(0).WStr("S").I32(0).I32(0);
  EXPECT_FALSE(ReadBlock(cut));
}

TEST_F(ConditionsTest, EveryMapLoadStartsFromAnEmptyList) {
  list_->Add(Make("previous map", 1, 1));
  Store("empty.bin", "");
  BLFile* f = Open("empty.bin", BLFM_READ);
  ASSERT_NE(f, nullptr);
  // Succeeds on an empty file, so no block is expected at this version, yet the previous map's
  // condition must still go.
  EXPECT_TRUE(list_->ReadMapBlock(f, 257));  // a map too old to carry the block
  BLFileSystem::Close(f);
  EXPECT_TRUE(list_->GetAllOf().empty());
  EXPECT_TRUE(list_->GetAnyOf().empty());

  // Map version 258 carries the block, so its unknown version 300 is read and refused.
  Store("bad.bin", Bytes().U32(300).Text());
  f = Open("bad.bin", BLFM_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(list_->ReadMapBlock(f, 258));
  BLFileSystem::Close(f);
  EXPECT_TRUE(Printed("?Load conditions failed"));
}

TEST_F(ConditionsTest, ArchiveKeepsGroupsResultsAndUnmetFlags) {
  auto first = Make("a", 1, 1);
  first->mUnmet = true;
  first->mExtraFlag = true;
  first->mExtraText = BLString("x");
  // The move leaves first null, so its fields have to be set before this line.
  list_->Add(std::move(first));
  list_->Add(Make("b", 0, 2));
  list_->mAllOfResult = true;
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(list_->SerializeTo(out)); });
  list_->Clear();
  // Flipped before loading, so the true checked below can come only from the archive.
  list_->mAllOfResult = false;
  ASSERT_TRUE(list_->SerializeFrom(*in));
  ASSERT_EQ(list_->GetAllOf().size(), 1u);
  ASSERT_EQ(list_->GetAnyOf().size(), 1u);
  EXPECT_TRUE(list_->GetAllOf()[0]->mUnmet);
  EXPECT_TRUE(list_->GetAllOf()[0]->mExtraFlag);
  EXPECT_EQ(list_->GetAllOf()[0]->mExtraText, BLString("x"));
  EXPECT_EQ(list_->GetAnyOf()[0]->mName, BLString("b"));
  EXPECT_TRUE(list_->mAllOfResult);
  EXPECT_FALSE(list_->mAnyOfResult);

  // A list whose record is cut short fails the whole read.
  auto cut = ArchiveOf([](BLArchive& out) {
    out.WriteUInt32(1);
    out.WriteString(BLString("only a name"));
  });
  EXPECT_FALSE(list_->SerializeFrom(*cut));
}

}  // namespace
