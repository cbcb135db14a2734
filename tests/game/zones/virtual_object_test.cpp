// Virtual objects: classes, rebuilds and visibility, the objects inside the prism, the approach
// point inside, stored forms with their versions, and the network delta of class and visibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/mapstream.h"
#include "baselib/rand15.h"
#include "game/actors/virtual_object.h"
#include "game/actors/zone_prism.h"
#include "game/scene/actor_classes.h"
#include "net/net_string_registry.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"
#include "tests/game/zones/zones_test_support.h"

namespace {

// Takes zones through their life against the fixture's grid and terrain registry, while recording
// fakes keep what a zone tells the route finder and the editor. Tests change a class, a point, a
// flag or the selection and then look at the display, the grid and the fakes. The later ones carry
// a zone's state through a file record, an archive and a network delta into a second zone, and
// check that a refused record changes nothing.
class VirtualObjects : public zonetest::ZoneFixture {
 protected:
  // A zone over the square, refreshed.
  static void Place(VirtualObject& zone, const std::vector<eng::Vec3>& points, float height = 512.0f) {
    // Points and height both go in before the single Refresh, so a test sees one rebuild with the
    // final shape, and counts of route finder calls stay predictable.
    SetPoints(*zone.mPolygon, points);
    zone.mHeight = height;
    zone.Refresh();
  }
};

TEST_F(VirtualObjects, StartFreelyAccessibleAndTakeOnlyKnownClasses) {
  VirtualObject::RegisterClass();
  std::unique_ptr<Actor> made(MakeActorOfKind(AK_VIRTUAL_OBJECT, false));
  auto* zone = dynamic_cast<VirtualObject*>(made.get());
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->GetHeight(), 512.0f);
  EXPECT_FALSE(zone->IsVisible());
  EXPECT_EQ(zone->GetTerrainClass().GetName(), BLString("Freely accessible"));
  // Column 1 carries the car value from the fixture's terrain.xml: 1 for this class, 2 for Road
  // below.
  EXPECT_EQ(zone->GetTerrainClass().GetColumn(1), 1.0f);

  // The lookup ignores case, and the name reported afterwards is the registry's spelling, not the
  // one passed in.
  zone->AddTerrainClass("road");
  EXPECT_EQ(zone->GetTerrainClass().GetName(), BLString("Road"));
  SetPoints(*zone->mPolygon, Square(-100, -100, 300));
  zone->mFootprints = true;
  zone->Refresh();
  EXPECT_EQ(zone->GetVirtualTerrain()->car, 2.0f);
  EXPECT_TRUE(zone->GetVirtualTerrain()->footprints);
  EXPECT_EQ(zone->GetVirtualTerrain()->height, 512.0f);
  for (const char* name : {"", "Lava"}) {
    zone->AddTerrainClass(name);
    EXPECT_EQ(zone->GetTerrainClass().GetName(), BLString("Road")) << name;
    EXPECT_EQ(zone->GetTerrainClass().GetColumn(1), 2.0f) << name;
  }
  EXPECT_TRUE(routeFinder_.updatedClasses.empty());
  // Footprint marks stand under the zone while it is in the grid, and go with it.
  EXPECT_NE(Grid().GetVertexMarks(0, 0) & GV_FOOTPRINT, 0);
  // Destroys the actor, so `zone` dangles from here on and only the grid may be asked.
  made.reset();
  EXPECT_EQ(Grid().GetVertexMarks(0, 0) & GV_FOOTPRINT, 0);
}

TEST_F(VirtualObjects, EditingDownToTwoPointsHidesAndReleasesTheDisplayButKeepsBoxAndCells) {
  editor_.exists = true;  // the editor, no game: displays are built
  VirtualObject zone;
  Place(zone, Square(0, 0, 1000));
  EXPECT_TRUE(zone.IsVisible());
  ASSERT_TRUE(zone.HasDisplay());
  // A prism over four corners has two caps of 2 triangles and four walls of 2 triangles: 12
  // triangles, 36 vertices.
  EXPECT_EQ(zone.GetDisplay()->GetTriangleVertexCount(), 3 * (2 + 2 + 8));
  EXPECT_EQ(zone.GetBoxMax().z, 512.0f);
  EXPECT_TRUE(Grid().ContainsObject(&zone));
  ASSERT_EQ(routeFinder_.updatedZones.size(), 1u);

  // The higher index goes first, so that GetPoint(2) still names the third corner afterwards.
  zone.mPolygon->RemovePoint(zone.mPolygon->GetPoint(3));
  zone.mPolygon->RemovePoint(zone.mPolygon->GetPoint(2));
  zone.RefreshIfChanged();
  EXPECT_FALSE(zone.IsVisible());
  EXPECT_FALSE(zone.HasDisplay());
  EXPECT_EQ(zone.GetBoxMax().x, 1000.0f);
  // The two points left both have y = 0, so a box rebuilt from them would end there; 1000 shows
  // the last full shape's box.
  EXPECT_EQ(zone.GetBoxMax().y, 1000.0f);
  EXPECT_TRUE(Grid().ContainsObject(&zone));

  // Unchanged: nothing is rebuilt or told.
  const size_t told = routeFinder_.updatedZones.size();
  zone.RefreshIfChanged();
  EXPECT_EQ(routeFinder_.updatedZones.size(), told);
}

TEST_F(VirtualObjects, TheEditorRefusesToHideTheSelectedZoneAndAGameBuildsNoDisplay) {
  editor_.exists = true;
  VirtualObject zone;
  Place(zone, Square(0, 0, 100));
  // SetVisible respects the editor's selection: the same call is ignored while this is set and
  // works once it is cleared.
  editor_.selected = &zone;
  zone.SetVisible(false);
  EXPECT_TRUE(zone.IsVisible());
  editor_.selected = nullptr;
  zone.SetVisible(false);
  EXPECT_FALSE(zone.IsVisible());
  zone.SetVisible(true);
  EXPECT_TRUE(zone.HasDisplay());

  editor_.exists = false;  // a game: no display; hiding leaves the grid
  VirtualObject game;
  Place(game, Square(0, 0, 100));
  EXPECT_TRUE(game.IsVisible());
  EXPECT_FALSE(game.HasDisplay());
  game.SetVisible(false);
  // Unlike the zone above that was hidden by losing points in the editor and kept its cells, this
  // one leaves the grid.
  EXPECT_FALSE(Grid().ContainsObject(&game));
  game.SetVisible(true);
  EXPECT_TRUE(Grid().ContainsObject(&game));
}

TEST_F(VirtualObjects, CheckObjectsFindsStraddlingInsideAndEnclosingObjectsNotThoseAboveOrHidden) {
  VirtualObject zone;
  // A diamond: the straddling box's first corner (min x, min y) lies outside it.
  Place(zone, {{500, 0, 0}, {1000, 500, 0}, {500, 1000, 0}, {0, 500, 0}}, 300.0f);
  // The diamond holds points with |x - 500| + |y - 500| up to 500. Corner (150, 150) gives 700 and
  // is outside, (300, 300) gives 400 and is inside, so testing the first corner alone would miss
  // this box.
  zonetest::Box straddling({150, 150, 0}, {300, 300, 100});
  zonetest::Box inside({450, 450, 0}, {550, 550, 100});
  zonetest::Box above({450, 450, 400}, {550, 550, 500});
  // Lies within the diamond's bounding square, but its nearest corner gives 400 + 400 = 800, more
  // than 500; comparing bounding boxes alone would find it wrongly.
  zonetest::Box outside({900, 900, 0}, {950, 950, 100});
  zonetest::Box hidden({480, 480, 0}, {520, 520, 100});
  hidden.SetHidden(true);
  zonetest::Box person({470, 470, 0}, {490, 490, 100}, AK_PERSON);
  // A hall standing over the whole zone: no edges cross and its first corner lies outside.
  zonetest::Box enclosing({-100, -100, 0}, {1100, 1100, 100});
  zone.CheckObjects(AK_OBJECT);
  const std::vector<Actor*>& found = zone.GetFoundObjects();
  EXPECT_EQ(found.size(), 3u);
  EXPECT_NE(std::find(found.begin(), found.end(), &straddling), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), &inside), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), &enclosing), found.end());
  zone.CheckObjects(AK_OBJECT | AK_PERSON);
  // A second call starts a new list: the three objects plus the person make 4, where appending
  // would give 7.
  EXPECT_EQ(zone.GetFoundObjects().size(), 4u);
  EXPECT_FALSE(Grid().mResultsInUse);
}

TEST_F(VirtualObjects, TheApproachPointLiesInsideOrFallsBackToTheFirstPoint) {
  VirtualObject zone;
  Place(zone, {{0, 0, 10}, {1000, 0, 10}, {0, 1000, 10}});
  BLSeedRand15(7);
  eng::Vec4 out;
  // The triangle fills half of its 1000 by 1000 box, so about every second draw hits; the fallback
  // is rare but allowed.
  for (int i = 0; i < 20; ++i) {
    zone.GetApproachPoint(out, nullptr, VirtualObject::kApproachInside, nullptr);
    const bool inside = zone.mPolygon->Contains(out.x, out.y);
    const bool first = out.x == 0.0f && out.y == 0.0f;
    EXPECT_TRUE(inside || first);
    EXPECT_EQ(out.z, 10.0f);
    EXPECT_EQ(out.w, 1.0f);
  }
  // A sliver: no random point of its box lies inside.
  VirtualObject sliver;
  Place(sliver, {{100, 100, 0}, {5000, 5000, 0}, {100.0001f, 100.0f, 0}});
  BLSeedRand15(1);
  sliver.GetApproachPoint(out, nullptr, VirtualObject::kApproachInside, nullptr);
  EXPECT_EQ(out.x, 100.0f);
  EXPECT_EQ(out.y, 100.0f);
  // Eleven draws of two numbers were made.
  BLSeedRand15(1);
  for (int i = 0; i < 22; ++i) BLRand15();
  // The 23rd number after seed 1. The call below starts from the same seed, so the draw after it
  // matches when it used up 22 numbers, that is, when it made all its tries before falling back.
  const int next = BLRand15();
  BLSeedRand15(1);
  sliver.GetApproachPoint(out, nullptr, VirtualObject::kApproachInside, nullptr);
  EXPECT_EQ(BLRand15(), next);
}

TEST_F(VirtualObjects, RecordsKeepEveryFieldAndOldVersionsTakeDefaults) {
  VirtualObject source;
  Place(source, Square(0, 0, 200), 300.0f);
  source.AddTerrainClass("Road");
  source.mFootprints = true;
  source.mDustEffects = true;
  source.mDustEffectFile = "dust.xml";
  ASSERT_TRUE(Write(source, "zone.bin"));
  editor_.exists = true;
  routeFinder_.updatedZones.clear();
  VirtualObject read;
  ASSERT_TRUE(Read(read, "zone.bin"));
  EXPECT_EQ(read.GetHeight(), 300.0f);
  EXPECT_EQ(read.GetTerrainClass().GetName(), BLString("Road"));
  EXPECT_EQ(read.mPolygon->GetPointCount(), 4);
  EXPECT_TRUE(read.mFootprints);
  EXPECT_FALSE(read.mSnowEffects);
  EXPECT_TRUE(read.mDustEffects);
  EXPECT_EQ(read.mDustEffectFile, BLString("dust.xml"));
  EXPECT_TRUE(read.IsVisible());
  ASSERT_EQ(routeFinder_.updatedZones.size(), 1u);
  ASSERT_EQ(editor_.readZones.size(), 1u);
  ASSERT_TRUE(Write(read, "again.bin"));
  EXPECT_EQ(FileBytes("zone.bin"), FileBytes("again.bin"));

  // Version 256: height and polygon only.
  {
    BLFile* f = BLFileSystem::Open(Name("v256.bin").GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    const float height = 100.0f;
    // Built by hand, since the record needs an old version number: actor part, version, four bytes
    // of height, polygon, in the order the reader takes them.
    ASSERT_TRUE(source.Actor::WriteToStream(f) && WriteStreamUInt32(f, 256) && f->Write(&height, 4) == 4 &&
                source.mPolygon->WriteToStream(f));
    BLFileSystem::Close(f);
  }
  VirtualObject old;
  ASSERT_TRUE(Read(old, "v256.bin"));
  EXPECT_EQ(old.GetTerrainClass().GetName(), BLString("Freely accessible"));
  EXPECT_FALSE(old.mFootprints || old.mSnowEffects || old.mDustEffects);
  EXPECT_EQ(old.GetHeight(), 100.0f);

  // Newer versions and cut records are refused and change nothing.
  const std::string bytes = FileBytes("zone.bin");
  BLFile* f = BLFileSystem::Open(Name("v261.bin").GetText(), BLFM_WRITE, false);
  ASSERT_NE(f, nullptr);
  // Nothing follows the version, so missing bytes could fail this read too; the printed message
  // checked below shows that the version was the reason.
  ASSERT_TRUE(source.Actor::WriteToStream(f) && WriteStreamUInt32(f, 261));
  BLFileSystem::Close(f);
  VirtualObject newer;
  EXPECT_FALSE(Read(newer, "v261.bin"));
  EXPECT_TRUE(Printed("newer than this program reads"));
  EXPECT_EQ(newer.mPolygon->GetPointCount(), 0);
  // A dust effect file that leaves its device fails the read, in both forms.
  for (const char* hostile : {"../../outside.xml", "C:\\dust.xml", "/etc/dust.xml"}) {
    VirtualObject bad;
    Place(bad, Square(0, 0, 50));
    bad.mDustEffectFile = hostile;
    // Writing accepts such a name, so the refusal belongs to the readers alone.
    ASSERT_TRUE(Write(bad, "bad.bin"));
    VirtualObject refused;
    EXPECT_FALSE(Read(refused, "bad.bin")) << hostile;
    EXPECT_EQ(refused.mPolygon->GetPointCount(), 0) << hostile;
    auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(bad.SerializeTo(out)); });
    EXPECT_FALSE(refused.SerializeFrom(*in)) << hostile;
    EXPECT_TRUE(refused.mDustEffectFile.IsEmpty()) << hostile;
  }
  EXPECT_TRUE(Printed("dust effect file"));
  // Only the tail is missing, so the record is mostly readable; the untouched polygon and flag
  // show that a failed read applies nothing.
  Store("cut.bin", bytes.substr(0, bytes.size() - 3));
  VirtualObject cut;
  EXPECT_FALSE(Read(cut, "cut.bin"));
  EXPECT_EQ(cut.mPolygon->GetPointCount(), 0);
  EXPECT_FALSE(cut.mFootprints);
}

TEST_F(VirtualObjects, TheArchiveFormRoundTrips) {
  VirtualObject source;
  Place(source, Square(0, 0, 200), 250.0f);
  source.AddTerrainClass("TLRed");
  source.mSnowEffects = true;
  source.mDustEffectFile = "d.xml";
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
  VirtualObject copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.GetHeight(), 250.0f);
  EXPECT_EQ(copy.GetTerrainClass().GetName(), BLString("TLRed"));
  EXPECT_TRUE(copy.mSnowEffects);
  EXPECT_EQ(copy.mDustEffectFile, BLString("d.xml"));
  EXPECT_EQ(copy.mPolygon->GetPointCount(), 4);
  EXPECT_TRUE(copy.IsVisible());
}

TEST_F(VirtualObjects, AClassChangeGoesOutOnceInFullThenByIndexAndTheReaderTellsTheRouteFinder) {
  NetStringRegistry sender, receiver;
  SetNetStringTable(&sender);
  // `zone` is the sending side, `shadow` the state last sent, and `mirror` the receiver's copy.
  // They start alike, so the first question finds nothing to send.
  VirtualObject zone, shadow, mirror;
  Place(zone, Square(0, 0, 100));
  Place(shadow, Square(0, 0, 100));
  Place(mirror, Square(0, 0, 100));
  zone.mNetShadow = &shadow;
  BLNetArchive ask;
  EXPECT_EQ(zone.WriteDelta(ask, DM_ASK), 0);
  zone.AddTerrainClass("Road");
  // Asking reports a difference but leaves the shadow alone; DM_WRITE below brings the shadow up
  // to date, after which asking gives 0 again.
  EXPECT_EQ(zone.WriteDelta(ask, DM_ASK), 2);

  BLNetArchive first;
  EXPECT_EQ(zone.WriteDelta(first, DM_WRITE), 1);
  EXPECT_EQ(shadow.GetTerrainClass().GetName(), BLString("Road"));
  EXPECT_EQ(zone.WriteDelta(ask, DM_ASK), 0);
  EXPECT_EQ(sender.Find("Road"), 0);

  // The string table is global, so the test swaps it whenever it changes sides. With one shared
  // table the receiver would not have to learn the names from the deltas.
  SetNetStringTable(&receiver);
  BLNetArchive in(first.GetStream());
  routeFinder_.updatedClasses.clear();
  ASSERT_TRUE(mirror.ReadDelta(in));
  EXPECT_EQ(mirror.GetTerrainClass().GetName(), BLString("Road"));
  ASSERT_EQ(routeFinder_.updatedClasses.size(), 1u);
  EXPECT_EQ(routeFinder_.updatedClasses[0], &mirror);

  // Back and forth: the second time the name is known and goes as its index, so the delta is
  // shorter.
  SetNetStringTable(&sender);
  zone.AddTerrainClass("Freely accessible");
  BLNetArchive second;
  zone.WriteDelta(second, DM_WRITE);
  zone.AddTerrainClass("Road");
  BLNetArchive third;
  zone.WriteDelta(third, DM_WRITE);
  EXPECT_LT(third.GetStream().GetBitLength(), first.GetStream().GetBitLength());
  SetNetStringTable(&receiver);
  BLNetArchive in2(second.GetStream());
  ASSERT_TRUE(mirror.ReadDelta(in2));
  EXPECT_EQ(mirror.GetTerrainClass().GetName(), BLString("Freely accessible"));
  BLNetArchive in3(third.GetStream());
  ASSERT_TRUE(mirror.ReadDelta(in3));
  EXPECT_EQ(mirror.GetTerrainClass().GetName(), BLString("Road"));

  // Visibility goes out and is applied.
  SetNetStringTable(&sender);
  zone.SetVisible(false);
  BLNetArchive hide;
  EXPECT_EQ(zone.WriteDelta(hide, DM_WRITE), 1);
  EXPECT_FALSE(shadow.IsVisible());
  SetNetStringTable(&receiver);
  BLNetArchive in4(hide.GetStream());
  ASSERT_TRUE(mirror.ReadDelta(in4));
  EXPECT_FALSE(mirror.IsVisible());
  // The registries are locals, so the global table must let go of them before they die. `shadow`,
  // declared after `zone`, is destroyed first, so the zone must drop its pointer as well.
  SetNetStringTable(nullptr);
  zone.mNetShadow = nullptr;
}

}  // namespace
