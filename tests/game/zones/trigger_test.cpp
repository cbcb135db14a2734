// Triggers: repeat modes and success counts, objects inside the prism (hidden ones included, not
// those above or below it), area-light placements, stored forms with their versions, the shown
// flag and the editor's display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/mapstream.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "tests/game/zones/zones_test_support.h"

namespace {

// The area-light prototype, answered by the lookup the prototype manager would install.
class Lights final : public PrototypeLookup {
 public:
  // Answers every name with the same prototype and logs the name asked for. The pointer leads into
  // this object, which must therefore outlive its use as the lookup.
  Prototype* GetPrototype(const BLWString& fileName) override {
    asked.push_back(fileName);
    return &light;
  }
  Prototype light{Prototype::PT_OBJECT, "mod:Prototypes/Objects/Dummy/arealight.zqp"};
  std::vector<BLWString> asked;
};

// A bare generic object for the makers registered below, which build it with or without a
// prototype.
class Lamp final : public EGenericObject {
 public:
  explicit Lamp(Prototype* prototype) : EGenericObject(AK_OBJECT, prototype) {}
};

class Triggers : public zonetest::ZoneFixture {
 protected:
  // A trigger over the points with its box from the prism, in the grid.
  static void Place(Trigger& trigger, const std::vector<eng::Vec3>& points, float height = 512.0f) {
    // The box is derived from the polygon and the height, so both are set first. The trigger
    // leaves the grid before its box changes and returns afterwards, so it is never filed under an
    // outdated box.
    SetPoints(*trigger.mPolygon, points);
    trigger.mHeight = height;
    Grid().RemoveObject(&trigger, true);
    SetBoxFromPrism(trigger, *trigger.mPolygon, height);
    Grid().AddObject(&trigger);
  }
};

TEST_F(Triggers, StartActiveShownAndReportingEveryTime) {
  Trigger::RegisterClass();
  std::unique_ptr<Actor> made(MakeActorOfKind(AK_TRIGGER, false));
  auto* trigger = dynamic_cast<Trigger*>(made.get());
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->GetHeight(), 512.0f);
  EXPECT_TRUE(trigger->mActive);
  EXPECT_TRUE(trigger->IsShown());
  EXPECT_FALSE(trigger->mThirdFlag);
  EXPECT_EQ(trigger->mRepeatMode, Trigger::RM_ALWAYS);
  EXPECT_EQ(trigger->GetDisplay(), nullptr);  // no editor
}

TEST_F(Triggers, RepeatModesLimitTheReportsAndEmptyChecksDoNotCount) {
  Trigger trigger;
  Place(trigger, Square(0, 0, 1000));
  auto object = std::make_unique<zonetest::Box>(eng::Vec3{400, 400, 0}, eng::Vec3{500, 500, 100});

  // One row per repeat mode: the limit to set and the number of checks expected to report the
  // object.
  struct Case {
    int mode;
    int limit;
    int reports;
  };
  for (const Case c : {Case{Trigger::RM_ONCE, 0, 1}, Case{Trigger::RM_LIMITED, 3, 3}, Case{Trigger::RM_ALWAYS, 0, 5}}) {
    trigger.mRepeatMode = c.mode;
    trigger.mLimit = c.limit;
    // The same trigger serves all three modes, so successes counted in the previous round must not
    // use up this one's.
    trigger.mSuccessCount = 0;
    int reports = 0;
    // The object is present at i = 0, 2 and 4 and for the two checks after the loop, five in all.
    // RM_ALWAYS reports all five, RM_ONCE only the first, RM_LIMITED the three in the loop. If
    // empty checks counted, the limit of 3 would be used up at i = 2 after only two reports.
    for (int i = 0; i < 6; ++i) {
      // Every other check finds nothing: the object has left.
      if (i % 2 == 1) Grid().RemoveObject(object.get(), true);
      trigger.CheckObjects(AK_OBJECT);
      // This relies on every check replacing the found list, even when the limit suppresses the
      // report; leftovers would be counted as another report.
      if (!trigger.GetFoundObjects().empty()) ++reports;
      if (i % 2 == 1) Grid().AddObject(object.get());
    }
    // The three empty checks in between do not count.
    trigger.CheckObjects(AK_OBJECT);
    if (!trigger.GetFoundObjects().empty()) ++reports;
    trigger.CheckObjects(AK_OBJECT);
    if (!trigger.GetFoundObjects().empty()) ++reports;
    EXPECT_EQ(reports, c.reports) << "mode " << c.mode;
  }
}

TEST_F(Triggers, FindsHiddenAndEnclosingObjectsButNotThoseAboveOrBelowThePrism) {
  Trigger trigger;
  // A diamond with its base at z = 100 and a height of 200, so the prism spans 100 to 300. Its
  // corners do not fill its bounding box, so the outline matters too.
  Place(trigger, {{500, 0, 100}, {1000, 500, 100}, {500, 1000, 100}, {0, 500, 100}}, 200.0f);
  zonetest::Box inside({450, 450, 150}, {550, 550, 250});
  // The diamond's edge here is the line x + y = 500. The corner (150, 150) lies outside it and
  // (300, 300) inside, so the outlines cross.
  zonetest::Box straddling({150, 150, 150}, {300, 300, 250});
  zonetest::Box hidden({480, 480, 150}, {520, 520, 250});
  hidden.SetHidden(true);
  // This box and the next have the footprint of `inside`, so height alone excludes them: one
  // starts at 320, above the top at 300, the other ends at 90, below the base at 100.
  zonetest::Box onBridge({450, 450, 320}, {550, 550, 400});
  zonetest::Box below({450, 450, 0}, {550, 550, 90});
  // Stands inside the prism as well, but is of another kind, so the first check must pass over it.
  zonetest::Box vehicle({460, 460, 150}, {470, 470, 250}, AK_VEHICLE);
  // An object enclosing the whole zone: no edges cross and its first corner lies outside.
  zonetest::Box enclosing({-100, -100, 150}, {1100, 1100, 250});
  trigger.CheckObjects(AK_OBJECT);
  const std::vector<Actor*>& found = trigger.GetFoundObjects();
  ASSERT_EQ(found.size(), 4u);
  for (const Actor* a : {static_cast<Actor*>(&inside), static_cast<Actor*>(&straddling), static_cast<Actor*>(&hidden),
                         static_cast<Actor*>(&enclosing)})
    EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
  // A check counts as one success however many objects it finds: four here, still one.
  EXPECT_EQ(trigger.mSuccessCount, 1);
  trigger.CheckObjects(AK_VEHICLE);
  ASSERT_EQ(trigger.GetFoundObjects().size(), 1u);
  EXPECT_EQ(trigger.GetFoundObjects()[0], &vehicle);
}

TEST_F(Triggers, AreaLightsStandEverySpacingAlongEachEdgeLookingAlongIt) {
  Trigger trigger;
  SetPoints(*trigger.mPolygon, Square(0, 0, 100));
  // Each edge of 100 takes lights at 30, 60 and 90, which makes 12 on four edges. The distance
  // starts afresh at each corner: after (90, 0) comes (100, 30), not (100, 20), and the corners
  // themselves stay free.
  const std::vector<Trigger::LightPlacement> lights = trigger.GetAreaLightPlacements(30.0f);
  ASSERT_EQ(lights.size(), 12u);
  const eng::Vec3 expected[12] = {{30, 0, 0},   {60, 0, 0},   {90, 0, 0},  {100, 30, 0}, {100, 60, 0}, {100, 90, 0},
                                  {70, 100, 0}, {40, 100, 0}, {10, 100, 0}, {0, 70, 0},   {0, 40, 0},   {0, 10, 0}};
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(lights[i].position.x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(lights[i].position.y, expected[i].y, 1e-3f) << i;
  }
  // The forward axis (first column) runs along the edge.
  const eng::Mat3 along = eng::LookAtRotation({0, 100, 0});
  for (int k = 0; k < 9; ++k) EXPECT_EQ(lights[3].rotation.m[k], along.m[k]);
  // A spacing of zero would never advance along an edge, so it has to yield no lights.
  EXPECT_TRUE(trigger.GetAreaLightPlacements(0.0f).empty());
  EXPECT_TRUE(trigger.GetAreaLightPlacements(100.0f).empty());  // no edge longer than the spacing
  SetPoints(*trigger.mPolygon, {{0, 0, 0}});
  EXPECT_TRUE(trigger.GetAreaLightPlacements(30.0f).empty());
  // Without the prototype nothing is made, and it is said.
  SetPoints(*trigger.mPolygon, Square(0, 0, 100));
  // This test installs no prototype lookup, so the call has nothing to build from and must return
  // 0.
  EXPECT_EQ(trigger.CreateAreaLights(u"Lamp", 30.0f), 0);
  EXPECT_TRUE(Printed("area-light prototype"));
}

TEST_F(Triggers, AreaLightsAreObjectsOfTheLightPrototypeInTheScene) {
  // Both makers are supplied: one for an object without a prototype and one for an object built
  // from a given prototype.
  RegisterActorClass(
      AK_OBJECT, []() -> Actor* { return new Lamp(nullptr); },
      [](Prototype* prototype) -> EGenericObject* { return new Lamp(prototype); });
  Lights lights;
  SetPrototypeLookup(&lights);
  Trigger trigger;
  SetPoints(*trigger.mPolygon, Square(0, 0, 100));
  EXPECT_EQ(trigger.CreateAreaLights(u"Lamp", 30.0f), 12);
  ASSERT_FALSE(lights.asked.empty());
  EXPECT_TRUE(lights.asked[0] == Trigger::kAreaLightPrototype);
  EXPECT_EQ(scene_->GetGenericObjectCount(), 12);
  int placed = 0;
  // The placements depend only on the polygon and the spacing, so asking again gives exactly the
  // positions used for the objects, and they can be matched without a tolerance.
  for (const Trigger::LightPlacement& place : trigger.GetAreaLightPlacements(30.0f)) {
    // The ids handed out are not known here, so a range is searched; ids without an object give
    // null and are skipped. The 12 positions are distinct, so each placement can match only its
    // own lamp.
    for (int id = 0; id < 100; ++id) {
      const EGenericObject* object = scene_->FindGenericObject(id);
      if (object == nullptr || !(object->mPosition == place.position)) continue;
      EXPECT_TRUE(object->GetWideName() == u"Lamp");
      for (int k = 0; k < 9; ++k) EXPECT_EQ(object->mRotation.m[k], place.rotation.m[k]);
      ++placed;
      break;
    }
  }
  EXPECT_EQ(placed, 12);
  // The lookup is a local of this test; left installed, it would be a dangling pointer for
  // whatever runs next.
  SetPrototypeLookup(nullptr);
}

TEST_F(Triggers, RecordsKeepTheirFieldsAndOldVersionsReadTheirFilters) {
  Trigger source;
  Place(source, Square(0, 0, 300), 250.0f);
  source.mFlags = Trigger::TF_VEHICLES | Trigger::TF_BY_NAME;
  // A letter outside ASCII shows whether the filter survives the record as wide text.
  source.mNameFilter = u"Engine\u00E9";
  ASSERT_TRUE(Write(source, "t.bin"));
  // Switched on only after the source was made and written, so `read` is the trigger that gets a
  // display and is announced to the editor.
  editor_.exists = true;
  Trigger read;
  ASSERT_TRUE(Read(read, "t.bin"));
  EXPECT_EQ(read.GetHeight(), 250.0f);
  EXPECT_EQ(read.mFlags, source.mFlags);
  EXPECT_TRUE(read.mNameFilter == u"Engine\u00E9");
  EXPECT_EQ(read.mPolygon->GetPointCount(), 4);
  ASSERT_EQ(editor_.readTriggers.size(), 1u);
  ASSERT_NE(read.GetDisplay(), nullptr);
  EXPECT_TRUE(read.GetDisplay()->IsVisible());
  // The box follows from what was read: the base at 0 plus the height of 250.
  EXPECT_EQ(read.GetBoxMax().z, 250.0f);
  editor_.exists = false;

  // Writes an older layout by hand: the actor part, the version, the height, flags of 5, the name
  // filter for 257 only, and the polygon last. 259 carries the same fields as 256 and must be
  // refused for its number.
  const auto writeVersion = [&](uint32_t version, const std::string& file) {
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    const float height = 100.0f;
    bool ok = source.Actor::WriteToStream(f) && WriteStreamUInt32(f, version) && f->Write(&height, 4) == 4 &&
              WriteStreamUInt32(f, 5);
    // This version holds the filter as narrow text; the byte E9 has to come back as the wide
    // character U+00E9.
    if (version == 257) ok = ok && WriteStreamString(f, BLString("Pump\xE9"));
    ok = ok && source.mPolygon->WriteToStream(f);
    BLFileSystem::Close(f);
    ASSERT_TRUE(ok);
  };
  writeVersion(256, "v256.bin");
  Trigger v256;
  ASSERT_TRUE(Read(v256, "v256.bin"));
  EXPECT_TRUE(v256.mNameFilter.IsEmpty());
  EXPECT_EQ(v256.mFlags, 5);
  // The polygon follows the optional filter, so four points show that the reader neither looked
  // for a filter in 256 nor, below, missed the one in 257.
  EXPECT_EQ(v256.mPolygon->GetPointCount(), 4);
  writeVersion(257, "v257.bin");
  Trigger v257;
  ASSERT_TRUE(Read(v257, "v257.bin"));
  EXPECT_TRUE(v257.mNameFilter == u"Pump\u00E9");
  EXPECT_EQ(v257.mPolygon->GetPointCount(), 4);

  writeVersion(259, "v259.bin");
  Trigger newer;
  EXPECT_FALSE(Read(newer, "v259.bin"));
  EXPECT_TRUE(Printed("newer than this program reads"));
  EXPECT_EQ(newer.mPolygon->GetPointCount(), 0);
  const std::string bytes = FileBytes("t.bin");
  // Five bytes short, the record breaks off before its end. The trigger must then look untouched,
  // with no points and no flags, not half filled.
  Store("cut.bin", bytes.substr(0, bytes.size() - 5));
  Trigger cut;
  EXPECT_FALSE(Read(cut, "cut.bin"));
  EXPECT_EQ(cut.mPolygon->GetPointCount(), 0);
  EXPECT_EQ(cut.mFlags, 0);
}

TEST_F(Triggers, TheArchiveKeepsTheStateAndAppliesTheShownFlag) {
  Trigger source;
  Place(source, Square(0, 0, 300), 250.0f);
  // The height, active flag, third flag, repeat mode and shown flag all differ from what a new
  // trigger starts with, so a field left out by the writer or the reader cannot pass unnoticed.
  source.mFlags = 7;
  source.mNameFilter = u"Hose";
  source.mActive = false;
  source.mThirdFlag = true;
  source.mRepeatMode = Trigger::RM_LIMITED;
  source.mLimit = 4;
  source.mSuccessCount = 2;
  source.SetShown(false);
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
  Trigger copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.GetHeight(), 250.0f);
  EXPECT_EQ(copy.mFlags, 7);
  EXPECT_TRUE(copy.mNameFilter == u"Hose");
  EXPECT_FALSE(copy.mActive);
  EXPECT_TRUE(copy.mThirdFlag);
  EXPECT_EQ(copy.mRepeatMode, Trigger::RM_LIMITED);
  EXPECT_EQ(copy.mLimit, 4);
  EXPECT_EQ(copy.mSuccessCount, 2);
  EXPECT_FALSE(copy.IsShown());
  // The copy stands in the grid by its box and is checked there.
  zonetest::Box inside({100, 100, 0}, {120, 120, 50});
  // Nothing here places the copy, so reading must have set its box and put it in the grid. With a
  // limit of 4 and 2 successes it may still report. It is also inactive and not shown, yet finds
  // the box: CheckObjects does not look at either flag.
  copy.CheckObjects(AK_OBJECT);
  EXPECT_EQ(copy.GetFoundObjects().size(), 1u);
}

TEST_F(Triggers, TheEditorDisplayFollowsTheShownFlagAndThePointCount) {
  // Must be set before the trigger is constructed, since the display is already expected right
  // after construction.
  editor_.exists = true;
  Trigger trigger;
  ASSERT_NE(trigger.GetDisplay(), nullptr);
  // The shown flag starts out true, but without points there is no prism to draw; two points,
  // below, are still too few.
  EXPECT_FALSE(trigger.GetDisplay()->IsVisible());
  SetPoints(*trigger.mPolygon, {{0, 0, 0}, {100, 0, 0}});
  trigger.Refresh();
  EXPECT_FALSE(trigger.GetDisplay()->IsVisible());
  SetPoints(*trigger.mPolygon, Square(0, 0, 100));
  // No Refresh is needed here: SetHeight itself brings both the display and the box up to date.
  trigger.SetHeight(300.0f);
  EXPECT_TRUE(trigger.GetDisplay()->IsVisible());
  // Two triangles each for the bottom and the top of the square and two for each of the four
  // sides: 12 triangles, 36 vertices.
  EXPECT_EQ(trigger.GetDisplay()->GetTriangleVertexCount(), 3 * (2 + 2 + 8));
  EXPECT_EQ(trigger.GetBoxMax().z, 300.0f);
  EXPECT_EQ(trigger.GetDisplay()->GetFill().GetOrder(), ZonePrism::kRenderOrder);
  trigger.SetShown(false);
  EXPECT_FALSE(trigger.GetDisplay()->IsVisible());
  trigger.SetShown(true);
  EXPECT_TRUE(trigger.GetDisplay()->IsVisible());
}

}  // namespace
