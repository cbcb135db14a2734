// Waiting points: the list of waiting persons and who is sent away when a point is switched off
// or destroyed, the box, the catchment markers, the seat lookup, the setters with their undo
// steps, and the stored forms with their versions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/line_queue.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/waiting_point.h"
#include "input/devices.h"
#include "tests/game/mappoints/mappoints_test_support.h"

namespace {

using maptest::Person;

// Exercises waiting points as lists of persons, as boxes in the scene's grid, as figures in the
// editor and as stored records. The fixture registers a person prototype, and the two exists flags
// switch between game and editor, which decides whether persons are sent away and whether undo
// steps are recorded. Points made through the scene belong to it, while points declared in a test
// do not, so there the test itself takes persons off the list before they go. The small
// application class supplies the pressed keys that the editor drawing asks for.
class KeyApplication : public SceneApplication {
 public:
  bool IsKeyDown(int keyCode) const override { return keys.count(keyCode) != 0; }
  std::set<int> keys;
};

class WaitingPoints : public maptest::MapPointFixture {
 protected:
  void SetUp() override {
    MapPointFixture::SetUp();
    WaitingPoint::RegisterClass();
    personType_ = prototypes_.Add(Prototype::PT_PERSON, "mod:Prototypes/Persons/Civil/man01.zqp");
  }
  void TearDown() override {
    // The application set by a test is a local object, so the pointer is taken back here, even
    // when the test stops early at a failed assertion.
    SetSceneApplication(nullptr);
    MapPointFixture::TearDown();
  }
  // A person of the role added to the scene.
  Person* AddPerson(int role) {
    // The role is handed over through a static member, so it must be set before the scene creates
    // the person. The tests use 1 for a civilian and 2 for a squad member.
    Person::nextRole = role;
    return dynamic_cast<Person*>(scene_->AddObjectFromPrototype(personType_, -1));
  }
  WaitingPoint* AddPoint(int32_t type) {
    auto* point = static_cast<WaitingPoint*>(scene_->CreateWaitingPoint());
    point->SetType(type);
    return point;
  }
  // A record of the given version with the fields that version stores.
  std::string OldRecord(WaitingPoint& sample, uint32_t version) {
    // The old versions share this beginning: actor part, version, two vectors and a float. The
    // second vector is the position (10, 20, 30) and the float is the radius. Fields of later
    // versions are appended by the caller.
    std::string bytes = ActorRecordBytes(sample);
    Append(bytes, version);
    AppendVec(bytes, 0, 1, 0);
    AppendVec(bytes, 10, 20, 30);
    Append(bytes, 40.0f);
    return bytes;
  }

  Prototype* personType_ = nullptr;
};

// The same person may be listed more than once. From a, b, a the removal leaves b, a, which is the
// order the pops then return.
TEST_F(WaitingPoints, TheListKeepsArrivalOrderAndAnswersMissingPersons) {
  WaitingPoint point;
  Actor a(AK_PERSON), b(AK_PERSON);
  EXPECT_EQ(point.PopFirstPerson(), nullptr);
  EXPECT_FALSE(point.RemovePerson(&a));
  point.AddPerson(&a);
  point.AddPerson(&b);
  point.AddPerson(&a);
  EXPECT_TRUE(point.RemovePerson(&a));  // the first entry only
  ASSERT_EQ(point.GetPersons().size(), 2u);
  EXPECT_EQ(point.GetPersons()[0], &b);
  EXPECT_EQ(point.PopFirstPerson(), &b);
  EXPECT_EQ(point.PopFirstPerson(), &a);
  EXPECT_EQ(point.PopFirstPerson(), nullptr);
}

// In a game, switching a point off empties its list for each type tried here, but just the two
// gazer types send the civilian away. Destroying does so for the bus stop and the taxi station and
// not for seating. With no game running, switching off leaves the list as it is.
TEST_F(WaitingPoints, SwitchingOffOrDestroyingSendsTheRightCiviliansAway) {
  struct Case {
    int32_t type;
    bool game;
    bool destroy;
    int civilianLeaves;
    size_t listAfter;
  };
  const Case cases[] = {
      {WaitingPoint::WT_GAZER_LOCATION, true, false, 1, 0}, {WaitingPoint::WT_GAZER_TARGET, true, false, 1, 0},
      {WaitingPoint::WT_BUS_STOP, true, false, 0, 0},       {WaitingPoint::WT_CIVIL_WAIT, true, false, 0, 0},
      {WaitingPoint::WT_GAZER_LOCATION, false, false, 0, 3}, {WaitingPoint::WT_BUS_STOP, true, true, 1, 0},
      {WaitingPoint::WT_TAXI_STATION, true, true, 1, 0},    {WaitingPoint::WT_SEATING, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    session_.exists = true;
    editor_.exists = false;
    Person* civilian = AddPerson(1);
    Person* squad = AddPerson(2);
    ASSERT_NE(civilian, nullptr);
    ASSERT_NE(squad, nullptr);
    // An entry that is not a person at all: the point has to pass over it when it sends people
    // away.
    Actor other(AK_OBJECT);
    WaitingPoint* point = AddPoint(c.type);
    point->AddPerson(civilian);
    point->AddPerson(squad);
    point->AddPerson(&other);
    // In the editor no game runs.
    session_.exists = c.game;
    editor_.exists = !c.game;
    if (c.destroy) {
      scene_->RemoveWaitingPoint(point);
    } else {
      point->SetActive(false);
      EXPECT_FALSE(point->mActive);
      EXPECT_EQ(point->GetPersons().size(), c.listAfter) << "type " << c.type;
    }
    EXPECT_EQ(civilian->leaves, c.civilianLeaves) << "type " << c.type << " destroyed " << c.destroy;
    EXPECT_EQ(squad->leaves, 0);
    // other dies at the end of this pass while the point stays in the scene, and in the editor
    // case it is still listed. After a destroy the pointer is dead and must not be used.
    if (!c.destroy) point->ForgetPerson(&other);
    session_.exists = true;
    editor_.exists = false;
    scene_->RemoveActor(civilian);
    scene_->RemoveActor(squad);
  }
}

// Unlike RemovePerson, removing the actor from the scene drops each entry it has: person, stays,
// person becomes just stays.
TEST_F(WaitingPoints, APersonLeavingTheSceneLeavesEveryList) {
  Person* person = AddPerson(1);
  Person* stays = AddPerson(1);
  ASSERT_NE(person, nullptr);
  WaitingPoint* first = AddPoint(WaitingPoint::WT_CIVIL_WAIT);
  WaitingPoint* second = AddPoint(WaitingPoint::WT_BUS_STOP);
  first->AddPerson(person);
  first->AddPerson(stays);
  first->AddPerson(person);
  second->AddPerson(person);
  scene_->RemoveActor(person);
  ASSERT_EQ(first->GetPersons().size(), 1u);
  EXPECT_EQ(first->GetPersons()[0], stays);
  EXPECT_TRUE(second->GetPersons().empty());
}

// The box is the position plus and minus the larger of the two radii, in z as well. With 50 and
// 300 it reaches from 700 to 1300 in x.
TEST_F(WaitingPoints, TheBoxReachesTheLargerRadiusAndFollowsEveryChange) {
  WaitingPoint* point = AddPoint(WaitingPoint::WT_GAZER_LOCATION);
  point->SetPosition({1000.0f, 2000.0f, 0.0f, 1.0f});
  point->SetRadius(50.0f);
  point->SetCatchmentRadius(300.0f);
  EXPECT_EQ(point->GetBoxMin().x, 700.0f);
  EXPECT_EQ(point->GetBoxMax().y, 2300.0f);
  EXPECT_EQ(point->GetBoxMax().z, 300.0f);
  // x = 1250 lies beyond the radius of 50 but inside the catchment radius of 300, so the point is
  // found here if the grid knows the larger box.
  EXPECT_TRUE(Grid().AnyObjectInSquare(1250.0f, 2000.0f, 0.0f, 10.0f, nullptr, AK_WAITING_POINT));
  point->SetRadius(400.0f);
  EXPECT_EQ(point->GetBoxMax().x, 1400.0f);
  // Move adds to the position. The left edge is then 1100 - 400 = 700.
  point->Move({100.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(point->mPosition.x, 1100.0f);
  EXPECT_EQ(point->GetBoxMin().x, 700.0f);
  // A probability outside 0..1 is ignored.
  point->SetProbability(1.5f);
  EXPECT_EQ(point->mProbability, 1.0f);
  point->SetProbability(-0.1f);
  EXPECT_EQ(point->mProbability, 1.0f);
  point->SetProbability(0.25f);
  EXPECT_EQ(point->mProbability, 0.25f);
}

// Markers stand every ten degrees from 0 to 360 with both ends counted, hence 37. A marker is kept
// where the callback's answer equals the sense.
TEST_F(WaitingPoints, ACircleInsideAnAreaGives37MarkersAndNoChord) {
  auto inside = [](void*, float, float) { return true; };
  EXPECT_EQ(WaitingPoint::ComputeMarkerPlaces(0.0f, 0.0f, 300.0f, true, inside, nullptr).size(), 37u);
  // Outside every area with sense true: nothing; with sense false the whole circle again.
  auto outside = [](void*, float, float) { return false; };
  EXPECT_TRUE(WaitingPoint::ComputeMarkerPlaces(0.0f, 0.0f, 300.0f, true, outside, nullptr).empty());
  EXPECT_EQ(WaitingPoint::ComputeMarkerPlaces(0.0f, 0.0f, 300.0f, false, outside, nullptr).size(), 37u);

  // The half at +x lies in an area: its tenth points (0..80 and 280..360 degrees) and a chord of
  // 17 squares across the circle from the last entry to the last exit.
  auto eastern = [](void*, float x, float) { return x > 500.0f; };
  // At 90 and 270 degrees x is 500, which is not above 500, so nine points from 0 to 80 and nine
  // from 280 to 360 remain. The chord squares follow these 18 in the result.
  const std::vector<eng::Vec3> places = WaitingPoint::ComputeMarkerPlaces(500.0f, 0.0f, 300.0f, true, eastern, nullptr);
  ASSERT_EQ(places.size(), 18u + 17u);
  for (size_t k = 18; k < places.size(); ++k) EXPECT_NEAR(places[k].x, 500.0f, 12.0f) << k;
  // The chord runs from the entry near 270 degrees, at the low y, to the exit near 90 degrees, so
  // y grows along it.
  EXPECT_LT(places[18].y, places.back().y);
}

TEST_F(WaitingPoints, TheSameMarkerPairTwiceRebuildsNothing) {
  WaitingPoint* point = AddPoint(WaitingPoint::WT_TFMB_LANDING);
  point->SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
  point->SetCatchmentRadius(400.0f);
  // No marked area anywhere: with sense false the whole circle is on.
  point->ShowCatchmentMarkers(true, false);
  EXPECT_EQ(point->GetMarkerBuilds(), 1);
  EXPECT_EQ(point->GetMarkerCount(), 37);
  ASSERT_NE(point->GetMarkerMesh(), nullptr);
  EXPECT_EQ(point->GetMarkerMesh()->GetVertexCount(), 37 * 6);
  point->ShowCatchmentMarkers(true, false);
  EXPECT_EQ(point->GetMarkerBuilds(), 1);
  // Sense true finds no marker: the earlier mesh stays.
  point->ShowCatchmentMarkers(true, true);
  EXPECT_EQ(point->GetMarkerBuilds(), 1);
  EXPECT_NE(point->GetMarkerMesh(), nullptr);
  point->ShowCatchmentMarkers(false, false);
  EXPECT_EQ(point->GetMarkerMesh(), nullptr);
}

// The marker sense follows the right Ctrl key at the moment of drawing: true while it is up, false
// while it is held.
TEST_F(WaitingPoints, TheEditorDrawsTheFigureAndCtrlTurnsTheMarkerSense) {
  KeyApplication application;
  SetSceneApplication(&application);
  editor_.exists = true;
  session_.exists = false;
  WaitingPoint* point = AddPoint(WaitingPoint::WT_GAZER_LOCATION);
  point->SetRadius(50.0f);
  ASSERT_NE(point->GetSphereMesh(), nullptr);
  EXPECT_EQ(point->GetSphereMesh()->GetVertexCount(), WaitingPoint::kSphereVertices);
  eng::GetLineQueue().Clear();
  point->DrawEditor();
  // Cross (3), arrow with barbs (3), the two circles (20 each), white cross (3).
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 49u);
  EXPECT_TRUE(point->mMarkersShown);
  EXPECT_TRUE(point->mMarkersSense);
  application.keys.insert(kKeyRCtrl);
  point->DrawEditor();
  EXPECT_FALSE(point->mMarkersSense);
  // Hidden markers: nothing drawn, the markers released.
  point->SetMarkerVisible(false);
  // The sphere goes as soon as the point is hidden, while the catchment mesh is checked after the
  // next draw.
  EXPECT_EQ(point->GetSphereMesh(), nullptr);
  eng::GetLineQueue().Clear();
  point->DrawEditor();
  EXPECT_TRUE(eng::GetLineQueue().GetLines().empty());
  EXPECT_EQ(point->GetMarkerMesh(), nullptr);
  eng::GetLineQueue().Clear();
}

TEST_F(WaitingPoints, TheEditorsOptionHidesEverySphere) {
  editor_.exists = true;
  session_.exists = false;
  WaitingPoint* first = AddPoint(WaitingPoint::WT_CIVIL_WAIT);
  WaitingPoint* second = AddPoint(WaitingPoint::WT_BUS_STOP);
  first->Rebuild();
  second->Rebuild();
  editor_.options = 0x800;
  UpdateWaitingPointDisplays(*scene_);
  EXPECT_FALSE(first->mMarkerVisible);
  EXPECT_EQ(second->GetSphereMesh(), nullptr);
  editor_.options = 0;
  UpdateWaitingPointDisplays(*scene_);
  EXPECT_TRUE(second->mMarkerVisible);
  EXPECT_NE(second->GetSphereMesh(), nullptr);
  // In a game the spheres are left alone.
  session_.exists = true;
  // The bit that hid the spheres above is set again. With a session it must have no effect,
  // although the editor flag is still on.
  editor_.options = 0x800;
  UpdateWaitingPointDisplays(*scene_);
  EXPECT_TRUE(first->mMarkerVisible);
}

// The file name alone decides: the object with the wrong name stands right at the point and the
// seat 60 away, both within the radius of 100, and the farther one must be chosen.
TEST_F(WaitingPoints, ASeatIsAnObjectWhoseFileEndsInSeatBeforeTheExtension) {
  Prototype* bench = prototypes_.Add(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Street/bench_seat.zqp");
  Prototype* benches = prototypes_.Add(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Street/bench_seats.zqp");
  auto place = [&](Prototype* prototype, float x) {
    auto* object = static_cast<EGenericObject*>(scene_->AddObjectFromPrototype(prototype, -1));
    // Taken out of the grid before the box changes and put back after, so that the grid's entry
    // matches the new box.
    Grid().RemoveObject(object, true);
    object->SetBox({x - 20, -20, 0}, {x + 20, 20, 40});
    Grid().AddObject(object);
    return object;
  };
  EGenericObject* wrong = place(benches, 0.0f);
  WaitingPoint* point = AddPoint(WaitingPoint::WT_SEATING);
  point->SetRadius(100.0f);
  point->FindSeat();
  EXPECT_EQ(point->mAssociatedObject, nullptr);
  EGenericObject* seat = place(bench, 60.0f);
  point->FindSeat();
  EXPECT_EQ(point->mAssociatedObject, seat);
  EXPECT_NE(point->mAssociatedObject, wrong);
}

// Undo and redo exchange the live point with the snapshot in the step, so one step can go back and
// forth: the radius runs 100, 200, 100, 200.
TEST_F(WaitingPoints, UndoAndRedoSwapTheSnapshot) {
  editor_.exists = true;
  session_.exists = false;
  WaitingPoint* point = AddPoint(WaitingPoint::WT_CIVIL_WAIT);
  point->SetRadius(200.0f);
  ASSERT_EQ(editor_.steps.size(), 1u);
  EXPECT_EQ(std::string(editor_.steps[0]->GetName().GetText()), "Edit WaitingPoint: Radius");
  EXPECT_EQ(point->mRadius, 200.0f);
  editor_.steps[0]->Undo();
  EXPECT_EQ(point->mRadius, 100.0f);
  // The box has to follow the undone radius: 0 + 100, with the catchment radius at its default of
  // 100.
  EXPECT_EQ(point->GetBoxMax().x, 100.0f);
  editor_.steps[0]->Redo();
  EXPECT_EQ(point->mRadius, 200.0f);
  EXPECT_EQ(editor_.refreshes, 2);
  // The snapshot never shows and never keeps its own grid entry.
  auto* step = dynamic_cast<WaitingPointEditStep*>(editor_.steps[0].get());
  ASSERT_NE(step, nullptr);
  EXPECT_FALSE(step->GetSnapshot().mMarkerVisible);
  EXPECT_EQ(step->GetSnapshot().GetSphereMesh(), nullptr);
  // The other setters name their steps; the probability records none.
  point->SetDirection({0.0f, 1.0f, 0.0f, 1.0f});
  point->MoveCenterToFloor();
  point->SetProbability(0.5f);
  // One step each from the radius, the direction and the move to the floor.
  ASSERT_EQ(editor_.steps.size(), 3u);
  EXPECT_EQ(std::string(editor_.steps[2]->GetName().GetText()), "Edit WaitingPoint: MoveCenterToFloor");
  // Without an editor nothing is recorded.
  editor_.exists = false;
  point->SetRadius(10.0f);
  EXPECT_EQ(editor_.steps.size(), 3u);
  editor_.steps.clear();
}

// Snapshots copy the list of persons, so destroying them must not have the effect that destroying
// the real point has. One step is undone and the other left as recorded, which covers both states.
TEST_F(WaitingPoints, DroppingAnUndoStepSendsNobodyAway) {
  Person* civilian = AddPerson(1);
  ASSERT_NE(civilian, nullptr);
  editor_.exists = true;
  session_.exists = false;
  WaitingPoint* stop = AddPoint(WaitingPoint::WT_BUS_STOP);
  stop->AddPerson(civilian);
  stop->SetRadius(150.0f);
  stop->SetRadius(175.0f);
  ASSERT_EQ(editor_.steps.size(), 2u);
  editor_.steps[1]->Undo();
  // The swap must neither lose the waiting person nor list them twice.
  EXPECT_EQ(stop->GetPersons().size(), 1u);
  // The snapshots and the undo's temporary copy held the list too; only the point itself may
  // send its civilians away.
  editor_.steps.clear();
  EXPECT_EQ(civilian->leaves, 0);
  editor_.exists = false;
  session_.exists = true;
  scene_->RemoveWaitingPoint(stop);
  EXPECT_EQ(civilian->leaves, 1);
}

// A field that a version does not store must be set to its default, not left alone; the two values
// changed before the first read would otherwise survive it.
TEST_F(WaitingPoints, OldRecordsTakeTheDefaultsAndNewerOnesAreRefused) {
  WaitingPoint sample;
  Store("v256.bin", OldRecord(sample, 256));
  WaitingPoint old;
  old.mActive = false;
  old.mType = 5;
  ASSERT_TRUE(Read(old, "v256.bin"));
  EXPECT_TRUE(old.mActive);
  EXPECT_EQ(old.mType, 0);
  EXPECT_EQ(old.mProbability, 1.0f);
  EXPECT_EQ(old.mDuration, 5.0f);
  EXPECT_EQ(old.mDurationVariance, 3.0f);
  EXPECT_EQ(old.mCatchmentRadius, 100.0f);
  EXPECT_EQ(old.mRadius, 40.0f);
  EXPECT_EQ(old.mPosition.z, 30.0f);
  // The box uses the default catchment radius, which is larger than the stored 40: 10 + 100 = 110.
  EXPECT_EQ(old.GetBoxMax().x, 110.0f);

  // Version 258: type and probability, not yet the variance.
  std::string v258 = OldRecord(sample, 258);
  // One zero byte for the inactive flag, then type 8, probability 0.5 and duration 9. The variance
  // is missing and falls back to 3.
  v258.push_back('\0');
  Append(v258, uint32_t{8});
  Append(v258, 0.5f);
  Append(v258, 9.0f);
  Store("v258.bin", v258);
  WaitingPoint middle;
  ASSERT_TRUE(Read(middle, "v258.bin"));
  EXPECT_FALSE(middle.mActive);
  EXPECT_EQ(middle.mType, WaitingPoint::WT_SEATING);
  EXPECT_EQ(middle.mDuration, 9.0f);
  EXPECT_EQ(middle.mDurationVariance, 3.0f);

  // The current record round-trips; 261 is refused.
  WaitingPoint written;
  written.SetPosition({1, 2, 3, 1});
  written.SetCatchmentRadius(700.0f);
  written.mDurationVariance = 1.5f;
  written.mType = WaitingPoint::WT_FMB_LANDING;
  ASSERT_TRUE(Write(written, "wp.bin"));
  WaitingPoint back;
  ASSERT_TRUE(Read(back, "wp.bin"));
  EXPECT_EQ(back.mCatchmentRadius, 700.0f);
  EXPECT_EQ(back.mDurationVariance, 1.5f);
  EXPECT_EQ(back.mType, WaitingPoint::WT_FMB_LANDING);
  Store("v261.bin", WithVersion(FileBytes("wp.bin"), ActorRecordBytes(sample).size(), 261));
  EXPECT_FALSE(Read(back, "v261.bin"));
  EXPECT_TRUE(Printed("?Invalid waiting point version"));
}

// Persons are stored as identifiers and looked up in the scene at the read; one that has left by
// then is skipped without failing the read. Reading appends, so the earlier entry stays in front.
TEST_F(WaitingPoints, TheArchiveKeepsPersonsByIdentifierAndDropsTheGone) {
  Person* stays = AddPerson(1);
  Person* goes = AddPerson(1);
  ASSERT_NE(stays, nullptr);
  WaitingPoint written;
  written.SetPosition({5, 6, 7, 1});
  written.mType = WaitingPoint::WT_GAZER_TARGET;
  written.mProbability = 0.3f;
  written.AddPerson(stays);
  written.AddPerson(goes);
  auto archive = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(written.SerializeTo(out)); });
  // written is not in the scene, so its list is emptied by hand before one of the persons is
  // removed.
  written.ForgetPerson(stays);
  written.ForgetPerson(goes);
  scene_->RemoveActor(goes);
  WaitingPoint read;
  Actor earlier(AK_PERSON);
  read.AddPerson(&earlier);  // the list is not emptied first
  ASSERT_TRUE(read.SerializeFrom(*archive));
  ASSERT_EQ(read.GetPersons().size(), 2u);
  EXPECT_EQ(read.GetPersons()[1], stays);
  EXPECT_EQ(read.mType, WaitingPoint::WT_GAZER_TARGET);
  EXPECT_EQ(read.mProbability, 0.3f);
  EXPECT_EQ(read.mPosition.y, 6.0f);
  // earlier was declared after read and is destroyed before it, so it has to leave the list while
  // it still exists.
  read.ForgetPerson(&earlier);
  read.ForgetPerson(stays);

  // A person count beyond the data fails the read.
  auto cut = ArchiveOf([&](BLArchive& out) {
    Actor part(AK_WAITING_POINT);
    EXPECT_TRUE(part.SerializeTo(out));
    out.WriteVec3({});
    out.WriteVec3({});
    out.WriteFloat(1.0f);
    out.WriteFloat(1.0f);
    out.WriteBool(true);
    out.WriteBool(true);
    out.WriteInt32(0);
    // The count announces 2147483647 persons and a single identifier follows, so the read has to
    // stop at the end of the data and leave the list empty.
    out.WriteUInt32(0x7fffffffu);
    out.WriteInt32(1);
  });
  WaitingPoint refused;
  EXPECT_FALSE(refused.SerializeFrom(*cut));
  EXPECT_TRUE(refused.GetPersons().empty());
}

}  // namespace
