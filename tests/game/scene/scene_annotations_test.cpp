// The scene's map annotations: camera points and message lists under shared names, voice
// locations and the voice grid, entry and exit points, ground marks with their network event,
// traffic-light groups, and what clearing the scene empties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actors/entry_exit_point.h"
#include "game/actors/ground_spot.h"
#include "game/scene/camera_registry.h"
#include "scene_test_support.h"

namespace {

using scenetest::SceneFixture;

// Flattens a list into narrow strings in link order, so one comparison checks both content and
// order. A null list gives an empty vector, the same result as a list without messages.
std::vector<std::string> Messages(const MessageList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (auto* node = list->mMessages.GetHead(); node != nullptr; node = node->GetNext())
    out.emplace_back(node->mValue.ToNarrow().GetText());
  return out;
}

class SceneAnnotations : public SceneFixture {
 protected:
  // Appends straight to the scene's own list, so the points stand there in call order, which the
  // "first wins" check relies on. Only x varies, so the distance between two points is the
  // difference of their x values.
  EntryExitPoint* Point(uint32_t exit, uint32_t medium, uint32_t vehicleType, float x) {
    auto* point = new EntryExitPoint();
    point->mExit = exit;
    point->mMedium = medium;
    point->mVehicleType = vehicleType;
    point->mPosition = eng::Vec4{x, 0.0f, 0.0f, 1.0f};
    scene_->mEntryExitPoints.AddTail(point);
    return point;
  }
};

// Names match without regard to case, so "Bridge" and "bridge" share one name. Lookup, jump and
// removal by that name act on the earliest point still filed.
TEST_F(SceneAnnotations, CameraPointsOfOneNameKeepTheirFilingOrder) {
  CameraPoint* first = scene_->AddCameraPoint("Bridge", {1.0f, 2.0f, 3.0f, 1.0f}, {90.0f, 30.0f, 0.0f, 1.0f});
  CameraPoint* second = scene_->AddCameraPoint("bridge", {4.0f, 5.0f, 6.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  scene_->AddCameraPoint("Alley", {}, {});
  // Adding under a taken name makes a further point instead of returning the one already there.
  ASSERT_NE(first, second);
  EXPECT_EQ(scene_->FindCameraPoint("BRIDGE"), first);
  EXPECT_EQ(scene_->FindCameraPoint("nowhere"), nullptr);
  EXPECT_EQ(scene_->FindCameraPoint(nullptr), nullptr);

  // The camera must land on the first point, x 1 and z 3; choosing the second would give 4 and 6.
  scene_->JumpToCameraPoint("Bridge");
  const eng::Vec4 position = scene_->mCamera->GetPosition();
  EXPECT_EQ(position.x, 1.0f);
  EXPECT_EQ(position.z, 3.0f);
  scene_->JumpToCameraPoint("nowhere");
  EXPECT_TRUE(console_.Printed("nowhere not found!"));

  // Each removal takes one point, not the whole name: the first call uncovers the second point,
  // the second empties the name, and the third has nothing left and returns false.
  EXPECT_TRUE(scene_->RemoveCameraPoint("Bridge"));
  EXPECT_EQ(scene_->FindCameraPoint("Bridge"), second);
  EXPECT_TRUE(scene_->RemoveCameraPoint("Bridge"));
  EXPECT_EQ(scene_->FindCameraPoint("Bridge"), nullptr);
  EXPECT_FALSE(scene_->RemoveCameraPoint("Bridge"));
  EXPECT_NE(scene_->FindCameraPoint("Alley"), nullptr);
}

// Two lists share a name and only the first is reached through it. The second stays hidden and
// empty until the rename takes the first one away.
TEST_F(SceneAnnotations, MessageLists) {
  MessageList* radio = scene_->CreateMessageList("Radio");
  MessageList* twin = scene_->CreateMessageList("radio");
  scene_->AddMessage("RADIO", u"one");
  scene_->AddMessage("Radio", u"two");
  scene_->AddMessage("Radio", u"three");
  // No list has this name, and the checks below show that the text does not end up in either
  // existing list.
  scene_->AddMessage("none", u"lost");
  EXPECT_EQ(scene_->FindMessageList("Radio"), radio);
  EXPECT_EQ(Messages(radio), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(twin->mMessages.IsEmpty());

  // Replacing moves the new text to the end; an absent old text changes nothing.
  scene_->ReplaceMessage("Radio", u"ONE", u"uno");
  // The old text is matched without regard to case, so "ONE" finds "one". From one, two, three the
  // entry goes and "uno" joins at the tail, giving two, three, uno.
  EXPECT_EQ(Messages(radio), (std::vector<std::string>{"two", "three", "uno"}));
  scene_->ReplaceMessage("Radio", u"four", u"cuatro");
  EXPECT_EQ(Messages(radio), (std::vector<std::string>{"two", "three", "uno"}));
  EXPECT_TRUE(scene_->RemoveMessage("Radio", u"Three"));
  // The call before already took "three" through the spelling "Three", so a second removal finds
  // nothing and returns false.
  EXPECT_FALSE(scene_->RemoveMessage("Radio", u"three"));
  EXPECT_EQ(Messages(radio), (std::vector<std::string>{"two", "uno"}));

  // Renaming files the first list of the name again under the new one.
  scene_->RenameMessageList("radio", "Alarm");
  // The rename keeps the same list object, so pointers to it stay valid and its messages stay with
  // it.
  EXPECT_EQ(scene_->FindMessageList("Alarm"), radio);
  EXPECT_EQ(radio->mName, BLString("Alarm"));
  // With the first list filed elsewhere, the old name now leads to the second one, which the
  // deletion below then removes.
  EXPECT_EQ(scene_->FindMessageList("Radio"), twin);
  scene_->DeleteMessageList("Radio");
  EXPECT_EQ(scene_->FindMessageList("Radio"), nullptr);
  EXPECT_EQ(scene_->FindMessageList("Alarm"), radio);
}

TEST_F(SceneAnnotations, VoiceLocationsAndGridCells) {
  VoiceLocation* harbour = scene_->AddVoiceLocation("Harbour", {1.0f, 1.0f, 0.0f, 1.0f}, 7);
  VoiceLocation* again = scene_->AddVoiceLocation("HARBOUR", {}, 8);
  VoiceLocation* alpha = scene_->AddVoiceLocation("Alpha", {}, 8);
  EXPECT_EQ(scene_->FindVoiceLocation("harbour"), harbour);
  // Number 8 belongs to both "HARBOUR" and "Alpha"; Alpha is found although it was added last.
  EXPECT_EQ(scene_->FindVoiceLocationByNumber(8), alpha);  // name order
  EXPECT_EQ(scene_->FindVoiceLocationByNumber(9), nullptr);
  EXPECT_TRUE(scene_->RemoveVoiceLocation("Harbour"));
  EXPECT_EQ(scene_->FindVoiceLocation("Harbour"), again);

  // The default grid: 26 x 26 cells of 1200 from the origin.
  const float height = scene_->mGrid.GetTerrainHeight(600.0f, 600.0f);
  // Cells count from 1 and a centre is (n - 1) * 1200 + 600. Column 26 gives 25 * 1200 + 600 =
  // 30600 and row 2 gives 1800, while 0, 27 and negative numbers lie outside.
  struct Case {
    int column, row;
    bool inside;
    float x, y;
  } cases[] = {
      {1, 1, true, 600.0f, 600.0f}, {26, 2, true, 30600.0f, 1800.0f}, {27, 1, false, 0, 0},
      {1, 27, false, 0, 0},         {0, 1, false, 0, 0},              {1, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting every component at -1 shows whether the call wrote to it: a refused cell must leave
    // x at -1, and an accepted one must set w to 1.
    eng::Vec4 centre{-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_EQ(scene_->GetVoiceCellCentre(c.column, c.row, centre), c.inside) << c.column << "," << c.row;
    if (c.inside) {
      EXPECT_EQ(centre.x, c.x);
      EXPECT_EQ(centre.y, c.y);
      EXPECT_EQ(centre.w, 1.0f);
    } else {
      EXPECT_EQ(centre.x, -1.0f) << "untouched";
    }
  }
  eng::Vec4 centre;
  ASSERT_TRUE(scene_->GetVoiceCellCentre(1, 1, centre));
  // The centre's z is the terrain height, sampled above at (600, 600), the middle of cell 1, 1.
  EXPECT_EQ(centre.z, height);
}

// Entries are matched by medium and vehicle type, exits by medium and distance from a position.
TEST_F(SceneAnnotations, EntryAndNearestExitPoints) {
  EntryExitPoint* entryLand = Point(EntryExitPoint::kEntry, 0, 500, 0.0f);
  EntryExitPoint* entryLandTruck = Point(EntryExitPoint::kEntry, 0, 12, 50.0f);
  Point(EntryExitPoint::kEntry, 0, 500, 10.0f);  // a second entry of the same keys: the first wins
  EntryExitPoint* nearExit = Point(EntryExitPoint::kExit, 0, 500, 900.0f);
  Point(EntryExitPoint::kExit, 0, 500, 5000.0f);
  // This exit is the closest to the origin, so a search that ignored the medium would return it
  // instead of the one at 900.
  Point(EntryExitPoint::kExit, 1, 500, 1.0f);           // sea
  Point(EntryExitPoint::kExit, 2, 500, 100000.0f);     // 100000 away: too far
  EXPECT_EQ(scene_->FindEntryPoint(0, 500), entryLand);
  EXPECT_EQ(scene_->FindEntryPoint(0, 12), entryLandTruck);
  EXPECT_EQ(scene_->FindEntryPoint(1, 500), nullptr);
  EXPECT_EQ(scene_->FindNearestExitPoint(0, {0.0f, 0.0f, 0.0f, 1.0f}), nearExit);  // entries ignored
  EXPECT_EQ(scene_->FindNearestExitPoint(2, {0.0f, 0.0f, 0.0f, 1.0f}), nullptr);
  // Moving the position by one unit brings the same exit within reach, so the limit excludes
  // exactly 100000. Floats hold both whole numbers exactly, which keeps the comparison sharp.
  EXPECT_NE(scene_->FindNearestExitPoint(2, {1.0f, 0.0f, 0.0f, 1.0f}), nullptr);  // 99999 away
}

TEST_F(SceneAnnotations, SpotsSendTheirEventOnlyWhenHosting) {
  scene_->AddSpot(new EBloodSpot());
  EXPECT_EQ(log_.Count("net.bloodspot"), 0);
  // All four flags are set together, so the test shows the event with a full hosting session but
  // not which flag decides.
  session_.exists = true;
  session_.multiplayer = true;
  session_.host = true;
  session_.hostingPeers = true;
  scene_->AddSpot(new EBloodSpot());
  EXPECT_EQ(log_.Count("net.bloodspot"), 1);
  scene_->AddSpot(nullptr);
  // Both real spots are filed, including the one added without an event; the null one adds
  // nothing.
  EXPECT_EQ(scene_->mBloodSpots.GetCount(), 2);
}

// Groups are keyed by number. The passed group only supplies the starting values when the number
// is new.
TEST_F(SceneAnnotations, TrafficLightGroupsAreMadeOnce) {
  TrafficLightGroup initial;
  initial.mActivePhase = 3;
  initial.mPhases.Insert(1, nullptr);
  TrafficLightGroup* group = scene_->GetTrafficLightGroup(4, initial);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->mActivePhase, 3);
  EXPECT_EQ(group->mPhases.GetCount(), 1);
  group->mActivePhase = 2;
  TrafficLightGroup other;
  other.mActivePhase = 9;
  // If the second call applied its argument, the active phase would become 9; it must keep the 2
  // set on the live group.
  EXPECT_EQ(scene_->GetTrafficLightGroup(4, other), group);
  EXPECT_EQ(group->mActivePhase, 2);
  EXPECT_NE(scene_->GetTrafficLightGroup(5, other), group);
  EXPECT_EQ(scene_->mTrafficLightGroups.GetCount(), 2);
}

TEST_F(SceneAnnotations, ClearingTheSceneEmptiesEveryAnnotation) {
  scene_->AddCameraPoint("a", {}, {});
  scene_->CreateMessageList("b");
  // Moved away from its usual value first, so that the reset to "Default" after clearing can be
  // seen.
  scene_->mDefaultMessageList = "b";
  scene_->AddVoiceLocation("c", {}, 1);
  Point(EntryExitPoint::kEntry, 0, 500, 0.0f);
  scene_->AddSpot(new EBloodSpot());
  scene_->mDirtSpots.AddTail(new EDirtSpot());
  scene_->mPrints.AddTail(new TrackMark());
  scene_->GetTrafficLightGroup(1, TrafficLightGroup());
  scene_->Clear();
  EXPECT_TRUE(scene_->mCameraPoints.IsEmpty());
  EXPECT_TRUE(scene_->mMessageLists.IsEmpty());
  EXPECT_EQ(scene_->mDefaultMessageList, "Default");
  EXPECT_TRUE(scene_->mVoiceLocations.IsEmpty());
  EXPECT_TRUE(scene_->mEntryExitPoints.IsEmpty());
  EXPECT_TRUE(scene_->mBloodSpots.IsEmpty());
  EXPECT_TRUE(scene_->mDirtSpots.IsEmpty());
  EXPECT_TRUE(scene_->mPrints.IsEmpty());
  EXPECT_TRUE(scene_->mTrafficLightGroups.IsEmpty());
  // The scene's end deletes what is left (the sanitizer finds leaks).
  scene_->AddCameraPoint("d", {}, {});
  // Filed after the clearing, so the scene's destruction has something to free in these two lists.
  scene_->mDirtSpots.AddTail(new EDirtSpot());
}

TEST_F(SceneAnnotations, WaypointsAndGridStartAtTheirDefaults) {
  EXPECT_EQ(scene_->mVoiceGridColumns, 26);
  EXPECT_EQ(scene_->mVoiceGridRows, 26);
  EXPECT_EQ(scene_->mVoiceGridCellSize, 1200.0f);
  EXPECT_EQ(scene_->mWaypointTargetName, "");
  // The default base point of the console variables.
  EXPECT_EQ(scene_->mWaypointBase.x, 219.0f);
  EXPECT_EQ(scene_->mWaypointBase.y, 70.0f);
  for (const BLList<MapWaypoint>& list : scene_->mWaypointLists) EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
