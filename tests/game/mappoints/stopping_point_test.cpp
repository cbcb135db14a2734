// Stopping points: the three areas from position and orientation, the waiting point a bus stop
// or taxi stand places in a game (none for a car halt or in the editor), the stored forms with
// their versions, and the "none" path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/actors/path.h"
#include "game/actors/stopping_point.h"
#include "game/actors/waiting_point.h"
#include "game/scene/polygon.h"
#include "tests/game/mappoints/mappoints_test_support.h"

namespace {

// Checks how a stopping point derives its areas and waiting point, and how it survives being
// stored and read again. The fixture registers the three actor classes involved and offers two
// helpers, one adding a named path and one reading a stored record into the scene. Two stored
// forms are covered: the map file names the path, while the savegame archive holds identifiers
// that are looked up in the scene. The session and editor flags decide which side effects a read
// has, so tests that depend on them set both before reading.
class StoppingPoints : public maptest::MapPointFixture {
 protected:
  void SetUp() override {
    MapPointFixture::SetUp();
    StoppingPoint::RegisterClass();
    WaitingPoint::RegisterClass();
    EPath::RegisterClass();
  }
  // A path named `name` added to the scene.
  EPath* AddPath(const char16_t* name) {
    auto* path = static_cast<EPath*>(scene_->CreatePath());
    path->SetName(BLWString(name));
    return path;
  }
  // The stopping point read back from a file and added to the scene, as the map reader does.
  StoppingPoint* ReadBack(const std::string& file) {
    // The actor belongs to this function until AddActor takes it over, so a failed read frees it
    // here and the scene never holds a half-read point.
    std::unique_ptr<Actor> made(scene_->CreateActor(AK_STOPPING_POINT, -1, false));
    auto* point = dynamic_cast<StoppingPoint*>(made.get());
    if (point == nullptr || !Read(*point, file)) return nullptr;
    return static_cast<StoppingPoint*>(scene_->AddActor(made.release(), false));
  }
};

// The areas lie side by side along the point's y axis. The trigger area is centred 250 behind the
// point, 1000 long and 250 deep, so it covers y from -375 to -125.
TEST_F(StoppingPoints, AtTheOriginTheTriggerAreaLiesBehindAndTheWaitingPointInFront) {
  StoppingPoint point;
  point.SetPosition({0.0f, 0.0f, 37.0f, 1.0f});
  EXPECT_EQ(point.mPosition.z, 0.0f);  // dropped to the ground
  const Polygon& area = point.GetTriggerArea();
  ASSERT_EQ(area.GetPointCount(), 4);
  EXPECT_EQ(area.mBoundsMin.x, -500.0f);
  EXPECT_EQ(area.mBoundsMin.y, -375.0f);
  EXPECT_EQ(area.mBoundsMax.x, 500.0f);
  EXPECT_EQ(area.mBoundsMax.y, -125.0f);
  EXPECT_EQ(point.mTriggerCentre.y, -250.0f);
  EXPECT_TRUE(point.IsInTriggerArea({0.0f, -250.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(point.IsInTriggerArea({-490.0f, -130.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(point.IsInTriggerArea({0.0f, 0.0f, 0.0f, 1.0f}));      // the halt area
  EXPECT_FALSE(point.IsInTriggerArea({510.0f, -250.0f, 0.0f, 1.0f}));  // beyond its end

  // Turned a quarter: the road runs along y, the trigger area lies at +x.
  point.mOrientation = eng::RotationZ(static_cast<float>(M_PI) / 2.0f);
  // Assigning the orientation field rebuilds nothing, so the area has to be updated by hand. The
  // quarter turn takes (x, y) to (-y, x), which moves the centre from (0, -250) to (250, 0).
  point.UpdateTriggerArea();
  EXPECT_NEAR(point.mTriggerCentre.x, 250.0f, 1e-3f);
  // Before the turn this place was (400, -250), inside the half length of 500. The next one was
  // (0, 250), on the waiting side.
  EXPECT_TRUE(point.IsInTriggerArea({250.0f, 400.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(point.IsInTriggerArea({-250.0f, 0.0f, 0.0f, 1.0f}));
}

// Each case writes a record and reads it with either a game or the editor running. The same bus
// stop gives a waiting point in the game and none in the editor, so the running mode counts as
// much as the type.
TEST_F(StoppingPoints, ABusStopOrTaxiStandReadInAGamePlacesItsWaitingPoint) {
  struct Case {
    int32_t type;
    bool game;
    int waitingType;  // -1: none placed
  };
  for (const Case c : {Case{StoppingPoint::ST_BUS_STOP, true, WaitingPoint::WT_BUS_STOP},
                       Case{StoppingPoint::ST_TAXI_STAND, true, WaitingPoint::WT_TAXI_STATION},
                       Case{StoppingPoint::ST_CAR_HALT, true, -1}, Case{StoppingPoint::ST_BUS_STOP, false, -1}}) {
    session_.exists = c.game;
    editor_.exists = !c.game;
    StoppingPoint written;
    written.mType = c.type;
    written.SetPosition({1000.0f, 2000.0f, 0.0f, 1.0f});
    ASSERT_TRUE(Write(written, "stop.bin"));
    // The scene is kept between the cases, so waiting points of earlier cases are still in it and
    // the count is compared with its value before the read.
    const int before = scene_->mWaitingPoints.GetCount();
    StoppingPoint* point = ReadBack("stop.bin");
    ASSERT_NE(point, nullptr);
    if (c.waitingType < 0) {
      EXPECT_EQ(point->mWaitingPoint, nullptr) << "type " << c.type;
      EXPECT_EQ(scene_->mWaitingPoints.GetCount(), before);
      continue;
    }
    WaitingPoint* waiting = point->mWaitingPoint;
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(scene_->FindWaitingPoint(waiting->GetId()), waiting);
    EXPECT_EQ(waiting->mType, c.waitingType);
    EXPECT_EQ(waiting->mPosition.x, 1000.0f);
    // The stop is not turned, so the place is 250 in front of it: 2000 + 250. The direction of -1
    // along y looks back at the stop.
    EXPECT_EQ(waiting->mPosition.y, 2250.0f);
    EXPECT_EQ(waiting->mDirection.y, -1.0f);
    EXPECT_EQ(waiting->mRadius, 125.0f);
    EXPECT_TRUE(waiting->mActive);
  }
  // The editor's tool lists what it read.
  EXPECT_EQ(editor_.readStoppingPoints.size(), 1u);
}

TEST_F(StoppingPoints, TheRecordKeepsEveryFieldAndNoneMeansNoPath) {
  session_.exists = false;
  editor_.exists = true;
  EPath* road = AddPath(u"road");
  StoppingPoint written;
  written.SetName(BLWString(u"stop1"));
  written.mOrientation = eng::RotationZ(0.5f);
  written.SetPosition({10.0f, 20.0f, 30.0f, 1.0f});
  written.mPath = road;
  written.mType = StoppingPoint::ST_TAXI_STAND;
  written.mRandomHalt = false;
  ASSERT_TRUE(Write(written, "stop.bin"));
  StoppingPoint* point = ReadBack("stop.bin");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->mPath, road);
  EXPECT_EQ(point->mType, StoppingPoint::ST_TAXI_STAND);
  EXPECT_FALSE(point->mRandomHalt);
  EXPECT_EQ(point->mPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(point->mTriggerCentre.x, written.mTriggerCentre.x);
  EXPECT_EQ(point->GetTriggerArea().GetPointCount(), 4);
  // Element 1 of a turn about z is plus or minus the sine of 0.5, about 0.48; an identity matrix
  // would have 0 there.
  EXPECT_FLOAT_EQ(point->mOrientation.m[1], written.mOrientation.m[1]);

  // "none" in any case, and a name no path has, both give no path.
  for (const char16_t* name : {u"NONE", u"missing"}) {
    // The name goes into the file during Write. Giving the path its old name back before the read
    // leaves the file with a name that no path in the scene carries.
    road->SetName(BLWString(name));
    written.mPath = road;
    ASSERT_TRUE(Write(written, "stop.bin"));
    road->SetName(BLWString(u"road"));
    StoppingPoint* other = ReadBack("stop.bin");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mPath, nullptr);
  }
  // No path at all is written as "none".
  written.mPath = nullptr;
  ASSERT_TRUE(Write(written, "stop.bin"));
  // The name is stored with two bytes a character, low byte first. The length of 8 must be given
  // because the literal contains zero bytes; without it the string would end after the n.
  EXPECT_NE(FileBytes("stop.bin").find(std::string("n\0o\0n\0e\0", 8)), std::string::npos);
}

// The old record is built piece by piece in the order the reader expects: actor part, version,
// position, trigger centre, orientation, polygon, path name and type.
TEST_F(StoppingPoints, OlderVersionsReadNarrowNamesAndNewerOnesAreRefused) {
  session_.exists = false;
  editor_.exists = true;
  AddPath(u"lane");
  StoppingPoint sample;
  const std::string actor = ActorRecordBytes(sample);
  // Version 256: the path name as narrow text and no random-halt flag.
  std::string old = actor;
  Append(old, uint32_t{256});
  AppendVec(old, 1, 2, 3);
  // The trigger centre that belongs to the position before it: 2 - 250 = -248.
  AppendVec(old, 1, -248, 3);
  for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) Append(old, f);
  Polygon empty;
  {
    // The polygon's bytes come from its own writer, so the test does not repeat that layout.
    Store("poly.bin", "");
    BLFile* f = BLFileSystem::Open(Name("poly.bin").GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(empty.WriteToStream(f));
    BLFileSystem::Close(f);
  }
  old += FileBytes("poly.bin");
  AppendNarrow(old, "lane");
  Append(old, uint32_t{1});
  Store("old.bin", old);
  StoppingPoint* point = ReadBack("old.bin");
  ASSERT_NE(point, nullptr);
  ASSERT_NE(point->mPath, nullptr);
  EXPECT_EQ(point->mType, 1);
  EXPECT_TRUE(point->mRandomHalt);
  EXPECT_EQ(point->mPosition.y, 2.0f);

  // 259 is refused with the message; the record then fails.
  StoppingPoint written;
  ASSERT_TRUE(Write(written, "stop.bin"));
  // The version number follows directly after the actor part, so the length of that part is the
  // offset to overwrite.
  Store("new.bin", WithVersion(FileBytes("stop.bin"), actor.size(), 259));
  StoppingPoint reader;
  EXPECT_FALSE(Read(reader, "new.bin"));
  EXPECT_TRUE(Printed("?Invalid stopping point version"));
  // A record cut short fails as well.
  const std::string whole = FileBytes("stop.bin");
  // stop.bin still holds an accepted version, so the three missing bytes are what makes this read
  // fail.
  Store("cut.bin", whole.substr(0, whole.size() - 3));
  EXPECT_FALSE(Read(reader, "cut.bin"));
}

// Both actors are in the scene before the read, so SerializeFrom finds them at once and no later
// resolving step is needed.
TEST_F(StoppingPoints, TheArchiveFindsWaitingPointAndPathByIdentifier) {
  EPath* road = AddPath(u"road");
  auto* waiting = static_cast<WaitingPoint*>(scene_->CreateWaitingPoint());
  StoppingPoint written;
  written.SetPosition({5.0f, 6.0f, 0.0f, 1.0f});
  written.mPath = road;
  written.mWaitingPoint = waiting;
  written.mFree = false;
  written.mType = StoppingPoint::ST_CAR_HALT;
  auto archive = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(written.SerializeTo(out)); });
  StoppingPoint read;
  ASSERT_TRUE(read.SerializeFrom(*archive));
  EXPECT_EQ(read.mPath, road);
  EXPECT_EQ(read.mWaitingPoint, waiting);
  EXPECT_FALSE(read.mFree);
  EXPECT_EQ(read.mType, StoppingPoint::ST_CAR_HALT);
  EXPECT_EQ(read.GetTriggerArea().GetPointCount(), 4);
  EXPECT_EQ(read.mTriggerCentre.y, -244.0f);

  // Identifiers of -1 give none.
  StoppingPoint bare;
  auto second = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(bare.SerializeTo(out)); });
  StoppingPoint none;
  // A path is set beforehand to show that an identifier of -1 clears an old reference instead of
  // leaving it in place.
  none.mPath = road;
  ASSERT_TRUE(none.SerializeFrom(*second));
  EXPECT_EQ(none.mPath, nullptr);
  EXPECT_EQ(none.mWaitingPoint, nullptr);
}

// When the stopping point is read first, its two identifiers match nothing in the scene yet. They
// must be kept until ResolveReadReferences runs after the last actor is added, and both orders
// have to end with the same pointers.
TEST_F(StoppingPoints, ASavegameKeepsTheWaitingPointAndPathWhicheverIsStoredFirst) {
  // The record names a waiting point and a path by identifier; the savegame holds them before or
  // after the stopping point.
  constexpr int32_t kWaitingId = 777, kPathId = 778;
  for (const bool stopFirst : {false, true}) {
    SCOPED_TRACE(stopFirst ? "stopping point stored first" : "stopping point stored last");
    // The two actors exist but are not in the scene yet; fixed identifiers let the archive name
    // them ahead of time.
    std::unique_ptr<Actor> waitingMade(scene_->CreateActor(AK_WAITING_POINT, kWaitingId, false));
    std::unique_ptr<Actor> pathMade(scene_->CreateActor(AK_PATH, kPathId, false));
    ASSERT_NE(waitingMade, nullptr);
    ASSERT_NE(pathMade, nullptr);
    StoppingPoint written;
    written.mWaitingPoint = dynamic_cast<WaitingPoint*>(waitingMade.get());
    written.mPath = dynamic_cast<EPath*>(pathMade.get());
    auto archive = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(written.SerializeTo(out)); });
    written.mWaitingPoint = nullptr;
    written.mPath = nullptr;

    Actor* waiting = nullptr;
    Actor* path = nullptr;
    const auto addOthers = [&] {
      // Ownership passes to the scene here, so the lambda may run just once in each pass.
      waiting = scene_->AddActor(waitingMade.release(), false);
      path = scene_->AddActor(pathMade.release(), false);
    };
    if (!stopFirst) addOthers();
    std::unique_ptr<Actor> made(scene_->CreateActor(AK_STOPPING_POINT, -1, false));
    auto* read = dynamic_cast<StoppingPoint*>(made.get());
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->SerializeFrom(*archive));
    scene_->AddActor(made.release(), false);
    if (stopFirst) addOthers();
    scene_->ResolveReadReferences();
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(read->mWaitingPoint, waiting);
    EXPECT_EQ(read->mPath, path);
    // Written again, the record still names both.
    auto again = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(read->SerializeTo(out)); });
    StoppingPoint copy;
    ASSERT_TRUE(copy.SerializeFrom(*again));
    EXPECT_EQ(copy.mWaitingPoint, waiting);
    EXPECT_EQ(copy.mPath, path);
    // Empties the scene so that the next pass can create actors with identifiers 777 and 778
    // again.
    scene_->Clear();
  }
}

// The waiting point is created with identifier 901 but stays outside the scene, so there is
// nothing to find at the read or when references are resolved. The read still succeeds and the
// pointer stays null.
TEST_F(StoppingPoints, AReferenceTheSavegameNeverHoldsStaysEmpty) {
  std::unique_ptr<Actor> waitingMade(scene_->CreateActor(AK_WAITING_POINT, 901, false));
  StoppingPoint written;
  written.mWaitingPoint = dynamic_cast<WaitingPoint*>(waitingMade.get());
  auto archive = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(written.SerializeTo(out)); });
  written.mWaitingPoint = nullptr;
  std::unique_ptr<Actor> made(scene_->CreateActor(AK_STOPPING_POINT, -1, false));
  auto* read = dynamic_cast<StoppingPoint*>(made.get());
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->SerializeFrom(*archive));
  scene_->AddActor(made.release(), false);
  scene_->ResolveReadReferences();
  EXPECT_EQ(read->mWaitingPoint, nullptr);
  EXPECT_EQ(read->mPath, nullptr);
}

TEST_F(StoppingPoints, TheEditorDrawsThreeLabelledAreas) {
  // Both queues are reached through global functions, so they are emptied before the counting and
  // again at the end for whatever runs next.
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
  StoppingPoint point;
  point.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
  point.Draw();
  // Three rectangles of four edges each.
  ASSERT_EQ(eng::GetLineQueue().GetLines().size(), 12u);
  const auto& labels = eng::GetMessageQueue3D().GetMessages();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "Trigger area");
  EXPECT_EQ(labels[1].text, "Halt area");
  EXPECT_EQ(labels[2].text, "Wait area");
  EXPECT_EQ(labels[2].position.y, 250.0f);
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
}

}  // namespace
