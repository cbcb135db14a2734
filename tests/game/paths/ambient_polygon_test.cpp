// Ambient polygons: construction and the kind table, the map record (old narrow names, round
// trip, replaced points, empty polygons, damaged and hostile records, the editor's list) and the
// archive form (appended points, names that leave their folder).
#include <gtest/gtest.h>

#include <string>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/actors/ambient_polygon.h"
#include "game/scene/actor_classes.h"
#include "game/scene/polygon.h"
#include "tests/game/paths/paths_test_support.h"

namespace {

// Takes AmbientPolygon through construction and its two stored forms, the map record and the
// archive. Most tests fill a source with Square, store it, read it into a second object and
// compare fields or whole files. Reading a record replaces the points an object already has, while
// reading an archive adds to them. For damaged input a good record is patched or cut at offsets
// counted from the end of its actor part, which ActorRecordSize gives.
class AmbientPolygons : public pathtest::PathFixture {
 protected:
  // Appends four corners without clearing, so two calls leave eight points. Point 1 is (size, 0),
  // and its x therefore tells which square an object holds.
  static void Square(AmbientPolygon& ambient, float size) {
    ambient.mPolygon->mRecordUndo = false;
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {size, 0.0f}, {size, size}, {0.0f, size}})
      ambient.mPolygon->AddPoint({x, y, 0}, false);
  }
};

TEST_F(AmbientPolygons, AreClosedActorsOfTheirKindMadeThroughTheTable) {
  AmbientPolygon::RegisterClass();
  Actor* made = MakeActorOfKind(AK_AMBIENT_POLYGON, false);
  auto* ambient = dynamic_cast<AmbientPolygon*>(made);
  ASSERT_NE(ambient, nullptr);
  EXPECT_EQ(ambient->AsAmbientPolygon(), ambient);
  EXPECT_TRUE(ambient->mPolygon->mClosed);
  EXPECT_TRUE(ambient->mSoundName.IsEmpty());
  EXPECT_EQ(ambient->GetPolygon(), ambient->mPolygon.get());
  // The actor was never added to a scene, so the test owns it and deletes it through the base
  // pointer.
  delete made;
  Actor* path = MakeActorOfKind(AK_PATH, false);
  EXPECT_NE(dynamic_cast<EPath*>(path), nullptr);
  delete path;
}

TEST_F(AmbientPolygons, AVersion256NarrowNameReadsAsWideAndIsWrittenBackAs257) {
  AmbientPolygon source;
  Square(source, 500);
  source.SetName(u"Beach");
  {
    BLFile* f = BLFileSystem::Open(Name("old.bin").GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    // Lays out the old record by hand: actor part, version 256, polygon, narrow name. The
    // qualified call writes the base part only, and the && chain keeps the order and stops at the
    // first failure.
    ASSERT_TRUE(source.Actor::WriteToStream(f) && WriteStreamUInt32(f, 256) && source.mPolygon->WriteToStream(f) &&
                WriteStreamString(f, BLString("surf\xE9.wav")));
    BLFileSystem::Close(f);
  }
  // With the editor present, reading reports the polygon to it; the name "Beach" noted there shows
  // that the actor part had been read by then.
  editor_.exists = true;
  AmbientPolygon read;
  ASSERT_TRUE(Read(read, "old.bin"));
  EXPECT_TRUE(read.mSoundName == u"surf\u00E9.wav");
  EXPECT_EQ(read.mPolygon->GetPointCount(), 4);
  ASSERT_EQ(editor_.readPolygons.size(), 1u);
  EXPECT_EQ(editor_.readPolygons[0], &read);
  EXPECT_TRUE(editor_.names[0] == u"Beach");

  ASSERT_TRUE(Write(read, "new.bin"));
  const std::string bytes = FileBytes("new.bin");
  // The version follows the actor part, low byte first: 257 is 0x0101, hence 01 01 00 00.
  const size_t at = ActorRecordSize(read);
  EXPECT_EQ(bytes.substr(at, 4), std::string("\x01\x01\x00\x00", 4));
  // The wide name at the end: count 9, nine units and a zero unit.
  const std::string wide("\x09\x00\x00\x00s\0u\0r\0f\0\xE9\0.\0w\0a\0v\0\0\0", 24);
  // The tail is 4 + 9 × 2 + 2 = 24 bytes, and matching it at the very end shows that nothing
  // follows the name.
  EXPECT_EQ(bytes.substr(bytes.size() - wide.size()), wide);
}

TEST_F(AmbientPolygons, RecordsReplacePointsAndTheArchiveAppendsThem) {
  AmbientPolygon source;
  Square(source, 500);
  source.mSoundName = u"forest.wav";
  ASSERT_TRUE(Write(source, "a.bin"));
  AmbientPolygon read;
  Square(read, 100);
  Square(read, 200);
  ASSERT_TRUE(Read(read, "a.bin"));
  EXPECT_EQ(read.mPolygon->GetPointCount(), 4);
  // 500 can come only from the record, since the squares added before had 100 and 200.
  EXPECT_EQ(read.mPolygon->GetPoint(1)->x, 500.0f);
  EXPECT_TRUE(read.mSoundName == u"forest.wav");
  ASSERT_TRUE(Write(read, "b.bin"));
  EXPECT_EQ(FileBytes("a.bin"), FileBytes("b.bin"));

  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
  AmbientPolygon archived;
  Square(archived, 100);
  ASSERT_TRUE(archived.SerializeFrom(*in));
  // Four points from the square of 100 plus four from the archive.
  EXPECT_EQ(archived.mPolygon->GetPointCount(), 8);
  EXPECT_TRUE(archived.mSoundName == u"forest.wav");
}

TEST_F(AmbientPolygons, AnEmptyPolygonRoundTrips) {
  AmbientPolygon empty;
  // The sound name is empty as well, so zero points and a zero-length name are covered together.
  ASSERT_TRUE(Write(empty, "a.bin"));
  AmbientPolygon read;
  ASSERT_TRUE(Read(read, "a.bin"));
  EXPECT_EQ(read.mPolygon->GetPointCount(), 0);
  ASSERT_TRUE(Write(read, "b.bin"));
  EXPECT_EQ(FileBytes("a.bin"), FileBytes("b.bin"));
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(empty.SerializeTo(out)); });
  AmbientPolygon archived;
  EXPECT_TRUE(archived.SerializeFrom(*in));
  EXPECT_EQ(archived.mPolygon->GetPointCount(), 0);
}

TEST_F(AmbientPolygons, DamagedOrHostileRecordsFailTheRead) {
  AmbientPolygon source;
  Square(source, 500);
  source.SetName(u"Crowd");
  source.mSoundName = u"crowd.wav";
  ASSERT_TRUE(Write(source, "a.bin"));
  const std::string good = FileBytes("a.bin");
  const size_t at = ActorRecordSize(source);
  // Overwrites as many bytes as it is given, so the record keeps its length and later fields stay
  // in place.
  auto patched = [&](size_t offset, const std::string& bytes) {
    std::string out = good;
    out.replace(offset, bytes.size(), bytes);
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The patched version is 0x0102 = 258, one above the current 257. The count becomes 0x0FFFFFFF,
  // about 268 million points, and four FF bytes form a float NaN. The last cut removes the closing
  // zero unit and half of the final letter.
  const Case cases[] = {
      {"newer version", patched(at, std::string("\x02\x01\x00\x00", 4))},
      {"point count beyond the bytes", patched(at + 8, std::string("\xFF\xFF\xFF\x0F", 4))},
      {"a coordinate that is no number", patched(at + 12, std::string("\xFF\xFF\xFF\xFF", 4))},
      {"cut inside the polygon", good.substr(0, at + 20)},
      {"cut inside the name", good.substr(0, good.size() - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store("bad.bin", c.bytes);
    AmbientPolygon read;
    Square(read, 100);
    EXPECT_FALSE(Read(read, "bad.bin"));
    EXPECT_EQ(read.mPolygon->GetPoint(1)->x, 100.0f);  // the points stay
    // Holds for the cut name too: a partly read name must not be left behind.
    EXPECT_TRUE(read.mSoundName.IsEmpty());
    // The actor part was read before the polygon failed.
    EXPECT_TRUE(read.GetWideName() == u"Crowd");
  }
}

TEST_F(AmbientPolygons, SoundNamesThatLeaveTheirFolderAreRefused) {
  for (const char16_t* name : {u"../../../home/user/.ssh/id_rsa", u"/etc/passwd", u"C:\\sound.wav", u"mod:x.wav"}) {
    AmbientPolygon source;
    Square(source, 500);
    source.mSoundName = name;
    // Writing stores such a name unchanged; the refusal happens on reading, in the record and in
    // the archive form alike.
    ASSERT_TRUE(Write(source, "a.bin"));
    AmbientPolygon read;
    EXPECT_FALSE(Read(read, "a.bin"));
    EXPECT_TRUE(read.mSoundName.IsEmpty());
    auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
    AmbientPolygon archived;
    EXPECT_FALSE(archived.SerializeFrom(*in));
    EXPECT_TRUE(archived.mSoundName.IsEmpty());
  }
  EXPECT_TRUE(console_.Printed("the sound name leaves its folder"));
}

}  // namespace
