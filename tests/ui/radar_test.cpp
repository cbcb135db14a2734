// The radar on its layout, headless on the build tree's media, with the game behind a fake
// world: the drawn area and its bands, world to map and back, icon placement (merging, fire,
// pools), the refresh's kind and filter rules, blinking, pings and their network events, the
// camera bookmarks, the saved record, the filters' pictures and the cursor's order and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/bitmap_manager.h"
#include "baselib/archive.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_events.h"
#include "gui/hud/radar_world.h"
#include "tests/persons/person_world.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

namespace ti = TRVInterface;

// The game as the radar sees it: lists of facts, a clock stepped by hand, and a record of what
// the radar asked.
class RadarFakeWorld final : public ti::RadarWorld {
 public:
  // Time moves only when a test writes the field, so blink phases and refresh times come out the
  // same on every run.
  double Now() const override { return now; }
  bool IsMissionRunning() const override { return true; }
  bool IsFreeplayRunning() const override { return freeplay; }
  // Derived from sessionKind, so a test that sets the kind switches the multiplayer answer along
  // with it and the two cannot disagree.
  bool IsMultiplayer() const override { return session_kind::IsMultiplayer(sessionKind); }
  int GetSessionKind() const override { return sessionKind; }
  int GetLocalPlayer() const override { return localPlayer; }
  // A name that was never set reads as 0, so an empty map stands for a campaign with all its
  // counters at 0.
  int32_t GetMissionCounter(const char* name) const override {
    const auto found = counters.find(name);
    return found != counters.end() ? found->second : 0;
  }
  // The collectors assign the whole list instead of appending, so a vector that the caller reuses
  // between refreshes never keeps facts from the previous one.
  void CollectVehicles(std::vector<ti::RadarVehicleFacts>& out) override { out = vehicles; }
  void CollectPersons(std::vector<ti::RadarPersonFacts>& out) override { out = persons; }
  void CollectObjects(std::vector<ti::RadarObjectFacts>& out) override { out = objects; }
  void CollectEventObjects(std::vector<eng::Vec3>& out) override { out = eventObjects; }
  void CollectRailwayObjects(std::vector<eng::Vec3>& out) override { out = railwayObjects; }
  int GetFirstSelectedVehicleType() const override { return selectedType; }
  // Only the points stored under the requested kind are handed out. A test can therefore list
  // points of two kinds and see which kind the radar asked for.
  void CollectWaitingPoints(int kind, std::vector<eng::Vec3>& out) override {
    out.clear();
    for (const auto& [k, point] : waitingPoints)
      if (k == kind) out.push_back(point);
  }
  bool GetCameraView(eng::Vec3& lookAt, float& heading) const override {
    lookAt = cameraLookAt;
    heading = cameraHeading;
    return true;
  }
  // Both borders count as inside. With the default limits of plus and minus 1.0e9 the area holds
  // any point these tests use, until a test narrows it.
  bool IsInCameraArea(float x, float y) const override { return x >= areaMin && x <= areaMax && y >= areaMin && y <= areaMax; }
  // Moves each coordinate to the nearest border on its own: with limits 20 and 200, the point (5,
  // 110) becomes (20, 110).
  bool ClampToCameraArea(float& x, float& y) const override {
    x = std::fmin(std::fmax(x, areaMin), areaMax);
    y = std::fmin(std::fmax(y, areaMin), areaMax);
    return true;
  }
  // Moves the fake camera at once and counts the call, so a test can check both that a move took
  // place and where it ended.
  void MoveCameraTo(float x, float y) override {
    cameraLookAt = eng::Vec3{x, y, 0.0f};
    ++cameraMoves;
  }
  bool GetCameraPose(eng::Vec3& position, eng::Vec3& lookAt) const override {
    position = cameraPosition;
    lookAt = cameraLookAt;
    return true;
  }
  // Records the request without touching cameraPosition or cameraLookAt, so the pose a test set
  // stays in force and the queued target can be compared with it.
  void QueueCameraMove(const eng::Vec3& position, const eng::Vec3& lookAt) override {
    queuedMoves.push_back({position, lookAt});
  }
  bool GetCursor(float& x, float& y) const override {
    x = cursorX;
    y = cursorY;
    return true;
  }
  bool IsCtrlDown() const override { return ctrl; }
  void OrderTo(float x, float y) override { orders.push_back({x, y}); }
  void QueueReportPing(float x, float y) override { reports.push_back({x, y}); }
  // The slot is stored as a float so that one row holds player, x and y and can be compared with a
  // plain vector of floats.
  void QueueAddPing(int player, float x, float y) override { adds.push_back({static_cast<float>(player), x, y}); }
  void PlayPingSound() override { ++sounds; }

  double now = 100.0;
  bool freeplay = false;
  int sessionKind = session_kind::kSinglePlayer;
  int localPlayer = 0;
  std::map<std::string, int32_t> counters;
  std::vector<ti::RadarVehicleFacts> vehicles;
  std::vector<ti::RadarPersonFacts> persons;
  std::vector<ti::RadarObjectFacts> objects;
  std::vector<eng::Vec3> eventObjects;
  std::vector<eng::Vec3> railwayObjects;
  // Each entry pairs a waiting point kind with its position; CollectWaitingPoints filters on the
  // first member.
  std::vector<std::pair<int, eng::Vec3>> waitingPoints;
  int selectedType = 0;
  eng::Vec3 cameraLookAt{50.0f, 50.0f, 0.0f};
  eng::Vec3 cameraPosition{50.0f, 20.0f, 900.0f};
  float cameraHeading = 0.0f;
  float areaMin = -1.0e9f, areaMax = 1.0e9f;
  int cameraMoves = 0;
  std::vector<std::pair<eng::Vec3, eng::Vec3>> queuedMoves;
  float cursorX = 0.0f, cursorY = 0.0f;
  bool ctrl = false;
  std::vector<std::pair<float, float>> orders;
  std::vector<std::pair<float, float>> reports;
  std::vector<std::vector<float>> adds;
  int sounds = 0;
};

// Sets only position, type and the civil flag. The other facts keep the struct's defaults, and a
// test sets those it needs afterwards.
ti::RadarVehicleFacts Vehicle(float x, float y, int type, bool civil = false) {
  ti::RadarVehicleFacts v;
  v.x = x;
  v.y = y;
  v.type = type;
  v.civil = civil;
  return v;
}

ti::RadarObjectFacts Object(float x, float y) {
  ti::RadarObjectFacts o;
  o.x = x;
  o.y = y;
  return o;
}

// Gives every test a loaded, open radar on a square world that answers from the fake, plus helpers
// to step time, find icons and pass data through a real archive file. Tests change the public
// lists of the fake and then step the clock; the radar sees the change at its next refresh.
class RadarTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    // The fake is installed before the radar is created and taken out only after the radar is
    // deleted, so the radar never runs against another world during a test.
    ti::SetRadarWorld(&world);
    radar = new ti::Radar();
    radar->ShowDialog();
    ASSERT_TRUE(radar->IsLoaded());
    radar->SetOpened();
    // A square world of 220 units on the 220-unit map: one map unit per world unit, y flipped.
    radar->SetWorldBounds(220.0f, 220.0f, 0.0f, 0.0f);
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's archive.
    mArchiveFile = std::filesystem::temp_directory_path() / ("zun_radar_" + std::to_string(::getpid()) + ".bin");
  }
  void TearDown() override {
    // Some tests publish their radar through the global pointer. It is reset only when it names
    // this radar, and before the deletion, so nothing can reach the freed object through it.
    if (ti::gRadar == radar) ti::gRadar = nullptr;
    // A radar that still hangs in a parent is closed first, so that the deletion below does not
    // leave its parent with a stale child.
    if (radar->GetParent() != nullptr) radar->Close();
    UIDeleteElement(radar);
    ti::SetRadarWorld(nullptr);
    std::filesystem::remove(mArchiveFile);
    UILayoutFixture::TearDown();
  }
  // One refresh at the fake clock (the blinking of the frame first, as in Update).
  void Refresh() {
    // The extra 0.01 s puts the clock just past the refresh interval, so the update is due for a
    // refresh whatever rounding does to the sum.
    world.now += ti::Radar::kRefreshSeconds + 0.01;
    radar->Update();
  }
  // Sets an absolute time, unlike Refresh. The icon list is rebuilt only if enough time has passed
  // since the last refresh, so small steps exercise the per-frame work alone.
  void At(double time) {
    world.now = time;
    radar->Update();
  }
  // Returns the first icon of the kind, or null. The pointer leads into the radar's own list,
  // which a refresh can change, so look the icon up again after each update instead of keeping it.
  const ti::Radar::Icon* FindIcon(int kind) const {
    for (const ti::Radar::Icon& icon : radar->GetIcons())
      if (icon.kind == kind) return &icon;
    return nullptr;
  }
  // Tells whether the icon is drawn, not just listed: a blinking icon in its off phase is still in
  // the list, but its element sleeps. A missing icon counts as not visible.
  bool Visible(int kind) const {
    const ti::Radar::Icon* icon = FindIcon(kind);
    return icon != nullptr && icon->element != nullptr && !icon->element->IsSleeping();
  }
  // An archive written by `write`, opened for reading.
  template <class W>
  std::unique_ptr<BLArchive> RoundTrip(W write) {
    // Every call writes to the same path, so read what you need from one returned archive before
    // making the next.
    const BLWString name(mArchiveFile.u16string().c_str());
    {
      // The inner scope ends the writing archive before the file is opened for reading, so the
      // reader sees everything that was written.
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(name.GetText(), "R", 1, BLFM_WRITE));
      write(out);
      EXPECT_TRUE(out.Close());
    }
    auto in = std::make_unique<BLArchive>();
    EXPECT_TRUE(in->OpenRead(name.GetText(), nullptr, nullptr, BLFM_READ, false));
    return in;
  }
  // The map button's drawn corner on the screen, where the cursor finds it.
  void MapCorner(float& left, float& top) {
    UITransform absolute;
    radar->GetMapButton()->GetAbsoluteTransform(absolute);
    left = absolute.GetAbsoluteLeft();
    top = absolute.GetAbsoluteTop();
    // On the 1024-unit wide screen the open dialog starts at 1024 − 259 = 765 and the button sits
    // 30 further right, at 795. The check also guards the callers, whose cursor positions are all
    // offsets from this corner.
    EXPECT_FLOAT_EQ(left, 1024.0f - 259.0f + 30.0f);
    EXPECT_FLOAT_EQ(top, 24.0f);
  }
  // Gives the bare file name of a state's picture, or an empty string when the state has none, so
  // a missing picture shows up as a failed comparison and not as a crash.
  std::string FaceImage(UIGeneralButton* button, int state) {
    const ScreenBitmap* image = button->GetRecord(state).image;
    if (image == nullptr) return "";
    const std::string name = image->GetTextureName().ToNarrow().GetText();
    // A name without a slash works too: rfind then gives npos, and adding 1 wraps it to 0, so the
    // whole name is returned.
    return name.substr(name.rfind('/') + 1);
  }

  RadarFakeWorld world;
  ti::Radar* radar = nullptr;
  std::filesystem::path mArchiveFile;
};

// The expected flags are written as conditions on the kind, so a new kind must either take the
// common flags (merging, not persistent, not limited to freeplay) or be added to the conditions
// here.
TEST_F(RadarTest, LayoutBindsTheKindsAndSlides) {
  EXPECT_FLOAT_EQ(radar->GetMapWidth(), 220.0f);
  EXPECT_FLOAT_EQ(radar->GetMapHeight(), 220.0f);
  EXPECT_STREQ(radar->GetTypeName(), "UINonModalDialog");
  // Every kind has its picture; the flags follow the kinds after loading.
  for (int kind = 0; kind < ti::kRadarKindCount; ++kind) {
    SCOPED_TRACE(ti::RadarKindName(kind));
    // Names and kinds must map one to one: two kinds sharing a name would make the lookup return
    // the wrong number for one of them.
    EXPECT_EQ(ti::RadarKindFromName(ti::RadarKindName(kind)), kind);
    EXPECT_FALSE(radar->GetKind(kind).image.IsEmpty());
    EXPECT_GE(radar->GetKind(kind).width, 1.0f);
    EXPECT_EQ(radar->GetKind(kind).freeplayOnly, kind == ti::kRadarMissionSpot);
    EXPECT_EQ(radar->GetKind(kind).persistent, kind == ti::kRadarTfmbSpot || kind == ti::kRadarFgrbSpot);
    EXPECT_EQ(radar->GetKind(kind).merge, kind != ti::kRadarFire);
  }
  // The lookup takes only the kinds' own names; another word gives kRadarNone, not a nearby match.
  EXPECT_EQ(ti::RadarKindFromName("Fire"), ti::kRadarNone);
  // Open at W − 259, closed at W − 23, at the top.
  EXPECT_FLOAT_EQ(radar->GetPositionX(), 1024.0f - 259.0f);
  EXPECT_FLOAT_EQ(radar->GetPositionY(), 0.0f);
  // Closing slides the dialog right by 259 − 23 = 236 units, which leaves a strip of 23 units on
  // the screen.
  radar->SetClosed();
  EXPECT_FLOAT_EQ(radar->GetPositionX(), 1024.0f - 23.0f);
  EXPECT_FLOAT_EQ(radar->GetDuration(), 0.15f);
}

// The world is scaled by one factor for both axes, so the longer side fills the 220 units and the
// shorter one is centred. A world of 16000 by 4000 gives 4000 · 220 / 16000 = 55 units of height,
// with bands of (220 − 55) / 2 = 82.5 above and below.
TEST_F(RadarTest, MappingDrawsBandsAndRoundTrips) {
  struct Case {
    const char* name;
    float maxX, maxY, minX, minY;
    float drawW, drawH, offX, offY;
  };
  const Case cases[] = {
      {"wider than high: bands above and below", 8000.0f, 2000.0f, -8000.0f, -2000.0f, 220.0f, 55.0f, 0.0f, 82.5f},
      {"higher than wide: bands left and right", 1000.0f, 4000.0f, 0.0f, 0.0f, 55.0f, 220.0f, 82.5f, 0.0f},
      {"square", 512.0f, 512.0f, -512.0f, -512.0f, 220.0f, 220.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    radar->SetWorldBounds(c.maxX, c.maxY, c.minX, c.minY);
    EXPECT_FLOAT_EQ(radar->GetDrawWidth(), c.drawW);
    EXPECT_FLOAT_EQ(radar->GetDrawHeight(), c.drawH);
    EXPECT_FLOAT_EQ(radar->GetOffsetX(), c.offX);
    EXPECT_FLOAT_EQ(radar->GetOffsetY(), c.offY);
    // The icons' container covers the drawn area.
    EXPECT_FLOAT_EQ(radar->GetClip()->GetWidth(), c.drawW);
    EXPECT_FLOAT_EQ(radar->GetClip()->GetHeight(), c.drawH);
    // Corners and the middle: north is up.
    float mx = 0.0f, my = 0.0f;
    // The smallest x with the largest y must land in the top left corner of the drawn area, since
    // world y grows upwards and map y downwards.
    ASSERT_TRUE(radar->WorldToMap(c.minX, c.maxY, mx, my));
    EXPECT_NEAR(mx, c.offX, 1e-3f);
    EXPECT_NEAR(my, c.offY, 1e-3f);
    ASSERT_TRUE(radar->WorldToMap(c.maxX, c.minY, mx, my));
    EXPECT_NEAR(mx, c.offX + c.drawW, 1e-3f);
    EXPECT_NEAR(my, c.offY + c.drawH, 1e-3f);
    for (const float u : {0.1f, 0.5f, 0.93f}) {
      // The y fraction runs against the x fraction and at another rate: u = 0.1 pairs with 0.93
      // and u = 0.5 with 0.65. Errors on one axis therefore cannot be hidden by equal values on
      // the other.
      const float x = c.minX + (c.maxX - c.minX) * u, y = c.minY + (c.maxY - c.minY) * (1.0f - u * 0.7f);
      float wx = 0.0f, wy = 0.0f;
      ASSERT_TRUE(radar->WorldToMap(x, y, mx, my));
      ASSERT_TRUE(radar->MapToWorld(mx, my, wx, wy));
      // The tolerance grows with the world: at a width of 16000 it is 1.6 units, because a
      // rounding error of the map position is multiplied by the scale on the way back.
      EXPECT_NEAR(wx, x, std::fabs(c.maxX - c.minX) * 1e-4f);
      EXPECT_NEAR(wy, y, std::fabs(c.maxY - c.minY) * 1e-4f);
    }
  }
  // A point on a band maps to nothing, on the map and through IsPointOnMap.
  radar->SetWorldBounds(8000.0f, 2000.0f, -8000.0f, -2000.0f);
  float wx = 0.0f, wy = 0.0f;
  // The drawn rows run from 82.5 to 137.5 here, so 40 lies on the upper band, 200 on the lower one
  // and 110 inside. The last call tries a point left of the map.
  EXPECT_FALSE(radar->MapToWorld(110.0f, 40.0f, wx, wy));
  EXPECT_FALSE(radar->MapToWorld(110.0f, 200.0f, wx, wy));
  EXPECT_TRUE(radar->MapToWorld(110.0f, 110.0f, wx, wy));
  EXPECT_FALSE(radar->MapToWorld(-1.0f, 110.0f, wx, wy));
  float left = 0.0f, top = 0.0f;
  MapCorner(left, top);
  // IsPointOnMap takes screen coordinates, hence the added corner, while MapToWorld counts from
  // the map's own corner. The four points are inside, on the upper band, left of the map and right
  // of it.
  EXPECT_TRUE(radar->IsPointOnMap(left + 110.0f, top + 110.0f));
  EXPECT_FALSE(radar->IsPointOnMap(left + 110.0f, top + 40.0f));
  EXPECT_FALSE(radar->IsPointOnMap(left - 5.0f, top + 110.0f));
  EXPECT_FALSE(radar->IsPointOnMap(left + 300.0f, top + 110.0f));
  // An empty or broken rectangle clears the bounds: nothing maps.
  radar->SetWorldBounds(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(radar->HasWorldBounds());
  EXPECT_FALSE(radar->IsPointOnMap(left + 110.0f, top + 110.0f));
  radar->SetWorldBounds(std::numeric_limits<float>::quiet_NaN(), 10.0f, 0.0f, 0.0f);
  EXPECT_FALSE(radar->HasWorldBounds());
}

// Freeplay is switched on because a campaign shows fires only when one of its counters asks for
// them, and this test is about merging, not about that rule.
TEST_F(RadarTest, FiresStayApartAndVehiclesMergeAtTheClosest) {
  world.freeplay = true;
  world.objects = {Object(100.0f, 100.0f), Object(103.0f, 100.0f)};
  // It is the burning flag that turns an object into a fire icon. The two lie 3 units apart, close
  // enough for vehicles to merge, yet both must keep an icon.
  for (ti::RadarObjectFacts& o : world.objects) o.burning = true;
  // A police car alone, then two of the department 3 units apart near it.
  world.vehicles = {Vehicle(100.0f, 50.0f, 14)};
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFire), 2);
  ASSERT_EQ(radar->CountIcons(ti::kRadarPoliceVehicle), 1);
  // Both list orders must give the same result. The icon starts at 100, so 101 (distance 1) beats
  // 102.5 (distance 2.5); in the second round it already stands at 101 and stays. Taking the last
  // vehicle in the list would give 102.5 in one of the rounds.
  for (const auto& order : {std::vector<float>{102.5f, 101.0f}, std::vector<float>{101.0f, 102.5f}}) {
    world.vehicles = {Vehicle(order[0], 50.0f, 15), Vehicle(order[1], 50.0f, 16)};
    Refresh();
    ASSERT_EQ(radar->CountIcons(ti::kRadarPoliceVehicle), 1);
    // The icon moves to the vehicle reported closest to it (map x = world x here).
    EXPECT_FLOAT_EQ(FindIcon(ti::kRadarPoliceVehicle)->x, 101.0f);
  }
  // Fire icons lie under the others in the container; the others are in front.
  UIContainer* clip = radar->GetClip();
  int fireIndex = -1, policeIndex = -1;
  // The child order decides what covers what: a lower index is drawn in front, so the police icon
  // must come before the fire.
  for (int i = 0; i < clip->GetChildCount(); ++i) {
    if (clip->GetChild(i) == FindIcon(ti::kRadarFire)->element) fireIndex = i;
    if (clip->GetChild(i) == FindIcon(ti::kRadarPoliceVehicle)->element) policeIndex = i;
  }
  EXPECT_LT(policeIndex, fireIndex);
  // A vehicle that leaves takes its icon at the next refresh; its bitmap goes to the pool and
  // serves the next icon of its kind.
  UIStaticBitmap* pooled = FindIcon(ti::kRadarPoliceVehicle)->element;
  world.vehicles.clear();
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarPoliceVehicle), 0);
  // The bitmap stays alive in the pool and only sleeps, which is why the pointer can still be used
  // after its icon has gone.
  EXPECT_TRUE(pooled->IsSleeping());
  world.vehicles = {Vehicle(10.0f, 10.0f, 17)};
  Refresh();
  ASSERT_NE(FindIcon(ti::kRadarPoliceVehicle), nullptr);
  // Reuse goes by kind, not by vehicle: type 17 at another place gets the bitmap that served types
  // 14, 15 and 16, since all of them are police.
  EXPECT_EQ(FindIcon(ti::kRadarPoliceVehicle)->element, pooled);
  EXPECT_FALSE(pooled->IsSleeping());
  // Removing every icon empties the container of them.
  const int before = clip->GetChildCount();
  radar->RemoveAllIcons();
  EXPECT_TRUE(radar->GetIcons().empty());
  EXPECT_LT(clip->GetChildCount(), before);
  EXPECT_EQ(clip->GetChildCount(), 1);  // "radar_square" stays
}

// The clock moves by absolute times from t0 so that the phase of each check can be worked out.
// Refreshes fall due between the steps, so the test also shows that a blinking ping outlives them
// although no fact in the world stands behind it.
TEST_F(RadarTest, BlinkingPingsEndAndLandingStagesBlinkForever) {
  world.sessionKind = session_kind::kHostMatch;
  const double t0 = world.now;
  radar->ShowPing(60.0f, 60.0f);
  radar->PlaceLandingStage(eng::Vec3{30.0f, 30.0f, 0.0f});
  ASSERT_NE(FindIcon(ti::kRadarPing), nullptr);
  // Only the ping makes a sound; placing the landing stage is silent.
  EXPECT_EQ(world.sounds, 1);
  // 1.0 s on, 0.5 s off.
  struct Step {
    double at;
    bool pingVisible;
  };
  // One cycle takes 1.5 s, and an icon shows while the time within the cycle is below 1.0. So 1.6
  // is 0.1 into the second cycle and shows, 2.7 is 1.2 into it and hides, and 9.2 is 0.2 into the
  // seventh and shows.
  for (const Step& step : {Step{0.2, true}, Step{0.9, true}, Step{1.1, false}, Step{1.45, false}, Step{1.6, true},
                           Step{2.7, false}, Step{9.2, true}}) {
    SCOPED_TRACE(step.at);
    At(t0 + step.at);
    EXPECT_EQ(Visible(ti::kRadarPing), step.pingVisible);
  }
  // After 10 s it stops blinking and is gone at the first refresh after that.
  At(t0 + 10.1);
  At(t0 + 10.8);
  EXPECT_EQ(FindIcon(ti::kRadarPing), nullptr);
  // The landing stage blinks without end and stays without refresh.
  At(t0 + 30.5);
  // Twenty cycles end at 30.0, so 30.5 falls 0.5 into the next one and shows, while 31.2 falls 1.2
  // into it and hides.
  ASSERT_NE(FindIcon(ti::kRadarTfmbSpot), nullptr);
  EXPECT_TRUE(Visible(ti::kRadarTfmbSpot));
  At(t0 + 31.2);
  EXPECT_FALSE(Visible(ti::kRadarTfmbSpot));
  // Stopping its blinking hides it at once; starting records the start (visible at once).
  radar->SetLandingStageBlinking(eng::Vec3{30.0f, 30.0f, 0.0f}, false);
  // The icon stays in the list when its blinking stops; only its element goes to sleep, so the
  // same position can find it again later.
  EXPECT_FALSE(FindIcon(ti::kRadarTfmbSpot)->blinking);
  EXPECT_FALSE(Visible(ti::kRadarTfmbSpot));
  radar->SetLandingStageBlinking(eng::Vec3{30.0f, 30.0f, 0.0f}, true);
  EXPECT_TRUE(Visible(ti::kRadarTfmbSpot));
  // The new start time restarts the cycle. By the old phase, 31.2 would still be in the off part
  // and the icon would stay hidden.
  EXPECT_DOUBLE_EQ(FindIcon(ti::kRadarTfmbSpot)->startTime, world.now);
}

// The second vehicle is civil and of type 28, which shows as a gangster. The vehicle filter must
// not hide it, because it covers the player's own services and not the targets.
TEST_F(RadarTest, VehicleFilterKeepsCivilVehiclesAndSwapsPictures) {
  world.vehicles = {Vehicle(40.0f, 40.0f, 14), Vehicle(80.0f, 80.0f, 28, true)};
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarPoliceVehicle), 1);
  EXPECT_EQ(radar->CountIcons(ti::kRadarGangster), 1);
  UIGeneralButton* button = radar->GetFilterButton(0);
  // The states 1 and 3 trade pictures when the filter is switched and state 2 keeps its own, so
  // the button looks pressed in while the filter is on and raised while it is off.
  EXPECT_EQ(FaceImage(button, 1), "btn_map-vehicles_down.dds");
  EXPECT_EQ(FaceImage(button, 2), "btn_map-vehicles_over.dds");
  EXPECT_EQ(FaceImage(button, 3), "btn_map-vehicles.dds");
  UIEvent press;
  press.code = kUIEventPressed;
  press.sender = button;
  EXPECT_TRUE(radar->HandleEvent(press));
  EXPECT_FALSE(radar->IsShowingVehicles());
  EXPECT_EQ(FaceImage(button, 1), "btn_map-vehicles.dds");
  EXPECT_EQ(FaceImage(button, 2), "btn_map-vehicles_over.dds");
  EXPECT_EQ(FaceImage(button, 3), "btn_map-vehicles_down.dds");
  // The counts are checked after a refresh, since it is the refresh that applies the filters to
  // the icon list.
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarPoliceVehicle), 0);
  EXPECT_EQ(radar->CountIcons(ti::kRadarGangster), 1);
  // The other three filters switch their own flag.
  for (int i = 1; i < 4; ++i) {
    // The event keeps its pressed code from above and only the sender changes. All three filters
    // start on, so one press switches each of them off.
    press.sender = radar->GetFilterButton(i);
    EXPECT_TRUE(radar->HandleEvent(press));
  }
  EXPECT_FALSE(radar->IsShowingMen());
  EXPECT_FALSE(radar->IsShowingFires());
  EXPECT_FALSE(radar->IsShowingInjuries());
  EXPECT_EQ(FaceImage(radar->GetFilterButton(2), 1), "btn_map-fire.dds");
}

// The same six objects run through both rule sets, so a difference in the counts comes from the
// mode and the counters and not from the input.
TEST_F(RadarTest, ObjectPassFollowsTheCampaignCountersAndFreeplayRules) {
  auto objects = [] {
    std::vector<ti::RadarObjectFacts> list(6);
    // The objects stand 30 units apart, at x = 20, 50, 80 and so on to 170, so that icons of one
    // kind do not merge and each object can be counted.
    for (int i = 0; i < 6; ++i) list[i] = Object(20.0f + 30.0f * i, 100.0f);
    list[0].burning = true;
    list[1].borderMarker = true;
    list[2].trapsInjured = list[2].pullable = true;
    list[3].trapsInjured = list[3].pullable = list[3].recoverable = true;  // no icon in a campaign
    list[4].usable = list[4].useLink = true;
    list[5].objectType = 30;
    return list;
  };
  world.objects = objects();
  // A campaign with the five counters at 0: no fire, border or trapped-person icons.
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFire), 0);
  EXPECT_EQ(radar->CountIcons(ti::kRadarBorder), 0);
  EXPECT_EQ(radar->CountIcons(ti::kRadarInjured), 0);
  // Each counter alone must be enough. The map is cleared in every round, so the one set before
  // cannot be what makes the icons appear.
  for (const char* counter : ti::Radar::kObjectCounters) {
    SCOPED_TRACE(counter);
    world.counters.clear();
    world.counters[counter] = 2;
    Refresh();
    EXPECT_EQ(radar->CountIcons(ti::kRadarFire), 1);
    EXPECT_EQ(radar->CountIcons(ti::kRadarBorder), 1);
    EXPECT_TRUE(FindIcon(ti::kRadarBorder)->blinking);
    // Two objects trap an injured person, but the recoverable one gives no icon in a campaign,
    // which leaves one.
    EXPECT_EQ(radar->CountIcons(ti::kRadarInjured), 1);
    // Mission spots are freeplay's only.
    EXPECT_EQ(radar->CountIcons(ti::kRadarMissionSpot), 0);
  }
  // Freeplay: the usable object with its link and the object of type 30 are incident spots,
  // both trapping objects give casualties; the event objects, the railway crossings and the fire
  // boat's landing stages follow.
  world.counters.clear();
  world.freeplay = true;
  world.eventObjects = {eng::Vec3{200.0f, 20.0f, 0.0f}};
  // These points lie outside the 220-unit world and still count below: unlike pings, icons from
  // the collected lists are not refused for their position.
  world.railwayObjects = {eng::Vec3{20.0f, 300.0f, 0.0f}, eng::Vec3{300.0f, 300.0f, 0.0f}};
  world.selectedType = 12;
  // With a selected vehicle of type 12 the radar must ask for kind 7. The point of kind 6 is there
  // to show up in the count, or as x = 60, if the wrong kind were asked for.
  world.waitingPoints = {{7, eng::Vec3{10.0f, 200.0f, 0.0f}}, {6, eng::Vec3{60.0f, 200.0f, 0.0f}}};
  // Freeplay starts from an empty list, so the blinking border icon of the campaign rounds cannot
  // be left over and counted.
  radar->RemoveAllIcons();
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFire), 1);
  EXPECT_EQ(radar->CountIcons(ti::kRadarBorder), 0);
  EXPECT_EQ(radar->CountIcons(ti::kRadarInjured), 2);
  // The five are the usable object with its link, the object of type 30, one event object and two
  // railway objects.
  EXPECT_EQ(radar->CountIcons(ti::kRadarMissionSpot), 5);
  ASSERT_EQ(radar->CountIcons(ti::kRadarTfmbSpot), 1);
  EXPECT_FLOAT_EQ(FindIcon(ti::kRadarTfmbSpot)->x, 10.0f);
  // Fires hidden by their filter.
  radar->SetShowFires(false);
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFire), 0);
}

// RadarVehicleKind needs only the facts and two mode flags, so this test runs without the layout
// or the fake world.
TEST(RadarKinds, VehicleKindTable) {
  struct Case {
    const char* name;
    int type;
    bool hidden, wrecked, damaged, burning, civil, other;
    bool freeplay, multiplayer;
    int kind;
  };
  // The first rows fix the order of the rules: hidden beats wrecked, and wrecks, event damage and
  // fire in freeplay beat the department. Another player's vehicle shows as a teammate's in a
  // match unless it is civil. The last rows try types beside the accepted ones, such as 19 after
  // police 18 and 202 after fire 201, which must give nothing.
  const Case cases[] = {
      {"hidden wins over all", 20, true, true, false, false, false, false, false, false, ti::kRadarNone},
      {"wreck", 20, false, true, false, false, false, false, false, false, ti::kRadarMissionSpot},
      {"damaged by an event", 0, false, false, true, false, true, false, false, false, ti::kRadarMissionSpot},
      {"burning in freeplay", 14, false, false, false, true, false, false, true, false, ti::kRadarMissionSpot},
      {"burning in a campaign", 14, false, false, false, true, false, false, false, false, ti::kRadarPoliceVehicle},
      {"teammate's", 5, false, false, false, false, false, true, false, true, ti::kRadarTeammateVehicle},
      {"own in a match", 5, false, false, false, false, false, false, false, true, ti::kRadarFireDeptVehicle},
      {"other player's civil", 28, false, false, false, false, true, true, false, true, ti::kRadarGangster},
      {"ambulance 20", 20, false, false, false, false, false, false, false, false, ti::kRadarAmbulanceVehicle},
      {"ambulance 24", 24, false, false, false, false, false, false, false, false, ti::kRadarAmbulanceVehicle},
      {"fire 13", 13, false, false, false, false, false, false, false, false, ti::kRadarFireDeptVehicle},
      {"fire 201", 201, false, false, false, false, false, false, false, false, ti::kRadarFireDeptVehicle},
      {"fire 411", 411, false, false, false, false, false, false, false, false, ti::kRadarFireDeptVehicle},
      {"police 18", 18, false, false, false, false, false, false, false, false, ti::kRadarPoliceVehicle},
      {"police 303", 303, false, false, false, false, false, false, false, false, ti::kRadarPoliceVehicle},
      {"civil protection 1", 1, false, false, false, false, false, false, false, false, ti::kRadarCivilProtectionVehicle},
      {"civil protection 102", 102, false, false, false, false, false, false, false, false,
       ti::kRadarCivilProtectionVehicle},
      {"getaway car", 28, false, false, false, false, true, false, false, false, ti::kRadarGangster},
      {"plain civil car", 25, false, false, false, false, true, false, false, false, ti::kRadarNone},
      {"type 19", 19, false, false, false, false, false, false, false, false, ti::kRadarNone},
      {"type 202", 202, false, false, false, false, false, false, false, false, ti::kRadarNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ti::RadarVehicleFacts v = Vehicle(0.0f, 0.0f, c.type, c.civil);
    v.hidden = c.hidden;
    v.wrecked = c.wrecked;
    v.eventDamaged = c.damaged;
    v.burning = c.burning;
    v.otherPlayer = c.other;
    EXPECT_EQ(ti::RadarVehicleKind(v, c.freeplay, c.multiplayer), c.kind);
  }
}

// The table covers the order of the rules as well as the kinds, so moving a check inside
// RadarPersonKind can fail rows that seem unrelated to it.
TEST(RadarKinds, PersonKindTable) {
  enum Flag : unsigned {
    // One bit per fact keeps the rows short. kMatch is the exception: it is not a fact about the
    // person but becomes the function's multiplayer argument.
    kInjured = 1, kContaminated = 2, kDrowning = 4, kHidden = 8, kHiddenFlag = 16, kTopFlag = 32, kHeld = 64,
    kDog = 128, kEscape = 256, kZombie = 512, kOther = 1024, kCasualty = 2048, kMatch = 4096,
  };
  struct Case {
    const char* name;
    int role, behaviour;
    unsigned flags;
    int kind;
  };
  // The mission's answer comes first and wins even over hidden. An injured person who is hidden,
  // held or otherwise ruled out gets no icon at all: the injured rescue dog has the role and
  // behaviour of a paramedic and still gives kRadarNone. Behaviour numbers depend on the role: 7
  // is a mission spot for role 3, and 3 is a paramedic for role 2 but nothing for role 5.
  const Case cases[] = {
      {"mission casualty", 1, 0, kCasualty | kHidden, ti::kRadarInjured},
      {"injured civilian", 1, 0, kInjured, ti::kRadarInjured},
      {"contaminated squad member", 2, 1, kContaminated, ti::kRadarInjured},
      {"drowning person", 4, 0, kDrowning, ti::kRadarInjured},
      {"injured animal", 5, 10, kInjured, ti::kRadarNone},
      {"injured but hidden", 1, 0, kInjured | kHidden, ti::kRadarNone},
      {"injured with the Hidden flag", 1, 0, kInjured | kHiddenFlag, ti::kRadarNone},
      {"injured with the top flag", 1, 0, kInjured | kTopFlag, ti::kRadarNone},
      {"injured and held", 1, 0, kInjured | kHeld, ti::kRadarNone},
      {"injured rescue dog", 2, 3, kInjured | kDog, ti::kRadarNone},
      {"fire fighter", 2, 1, 0, ti::kRadarFireDeptPerson},
      {"police officer", 2, 2, 0, ti::kRadarPolicePerson},
      {"paramedic", 2, 3, 0, ti::kRadarAmbulancePerson},
      {"engineer", 2, 4, 0, ti::kRadarCivilProtectionPerson},
      {"no department", 2, 0, 0, ti::kRadarNone},
      {"teammate", 2, 1, kOther | kMatch, ti::kRadarTeammatePerson},
      {"other player's outside a match", 2, 1, kOther, ti::kRadarFireDeptPerson},
      {"fleeing gangster", 3, 0, kEscape, ti::kRadarGangster},
      {"gangster 7", 3, 7, 0, ti::kRadarMissionSpot},
      {"gangster 11", 3, 11, 0, ti::kRadarMissionSpot},
      {"gangster 12", 3, 12, 0, ti::kRadarMissionSpot},
      {"quiet gangster", 3, 1, 0, ti::kRadarNone},
      {"animal 10", 5, 10, 0, ti::kRadarGangster},
      {"animal 41", 5, 41, 0, ti::kRadarGangster},
      {"animal 3", 5, 3, 0, ti::kRadarNone},
      {"fleeing civilian", 1, 0, kEscape, ti::kRadarGangster},
      {"zombie", 1, 7, kZombie, ti::kRadarGangster},
      {"civilian 16", 1, 16, 0, ti::kRadarMissionSpot},
      {"plain civilian", 1, 0, 0, ti::kRadarNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ti::RadarPersonFacts p;
    p.roleType = c.role;
    p.behaviour = c.behaviour;
    // The injured rows use level 2, while the test with the whole radar uses level 1, so between
    // them both levels are shown to count as injured.
    p.injury = (c.flags & kInjured) != 0 ? 2 : 0;
    p.contaminated = (c.flags & kContaminated) != 0;
    p.drowning = (c.flags & kDrowning) != 0;
    p.hidden = (c.flags & kHidden) != 0;
    p.hiddenFlag = (c.flags & kHiddenFlag) != 0;
    p.topFlag = (c.flags & kTopFlag) != 0;
    p.held = (c.flags & kHeld) != 0;
    p.rescueDog = (c.flags & kDog) != 0;
    p.escapeMarker = (c.flags & kEscape) != 0;
    p.zombie = (c.flags & kZombie) != 0;
    p.otherPlayer = (c.flags & kOther) != 0;
    p.radarCasualty = (c.flags & kCasualty) != 0;
    EXPECT_EQ(ti::RadarPersonKind(p, (c.flags & kMatch) != 0), c.kind);
  }
}

// The visible and the invisible squad member differ only in x and in the visible flag. They stand
// 40 units apart, so a count of one comes from the flag and not from merging.
TEST_F(RadarTest, PersonsFollowVisibilityFiltersAndTheGetawayCar) {
  ti::RadarPersonFacts squad;
  squad.roleType = 2;
  squad.behaviour = 1;
  squad.x = squad.y = 20.0f;
  ti::RadarPersonFacts hiddenSquad = squad;
  hiddenSquad.x = 60.0f;
  hiddenSquad.visible = false;
  ti::RadarPersonFacts victim;
  victim.roleType = 1;
  victim.injury = 1;
  victim.x = victim.y = 120.0f;
  ti::RadarPersonFacts driver;
  driver.roleType = 3;
  driver.escapeMarker = true;
  driver.visible = false;  // inside the car
  driver.x = driver.y = 0.0f;
  // An invisible person normally has no icon. Sitting in a visible civil vehicle is the exception,
  // and the icon then takes the vehicle's position instead of the person's own (0, 0).
  driver.inVisibleCivilVehicle = true;
  driver.vehicleX = 180.0f;
  driver.vehicleY = 40.0f;
  world.persons = {squad, hiddenSquad, victim, driver};
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFireDeptPerson), 1);
  EXPECT_EQ(radar->CountIcons(ti::kRadarInjured), 1);
  ASSERT_EQ(radar->CountIcons(ti::kRadarGangster), 1);
  EXPECT_FLOAT_EQ(FindIcon(ti::kRadarGangster)->x, 180.0f);
  // The world's y of 40 becomes 220 − 40 = 180 on the map, because the map counts from the top.
  EXPECT_FLOAT_EQ(FindIcon(ti::kRadarGangster)->y, 220.0f - 40.0f);
  radar->SetShowMen(false);
  radar->SetShowInjuries(false);
  Refresh();
  EXPECT_EQ(radar->CountIcons(ti::kRadarFireDeptPerson), 0);
  EXPECT_EQ(radar->CountIcons(ti::kRadarInjured), 0);
  // The gangster belongs to neither filter and stays when both are off.
  EXPECT_EQ(radar->CountIcons(ti::kRadarGangster), 1);
}

// A ping takes one of three ways: a client reports it to the host, a host adds it for the others,
// and in any other session it stays local. The sender sees its own icon in all three.
TEST_F(RadarTest, PingsGoToTheHostOrThePeersAndRefuseBadPoints) {
  struct Case {
    const char* name;
    int kind;
    int reports, adds;
  };
  const Case cases[] = {
      {"client in a match", session_kind::kClientMatch, 1, 0},
      {"client kind 11", 11, 1, 0},
      {"host with peers", session_kind::kHostMatch, 0, 1},
      {"host lobby", session_kind::kHostLobby, 0, 1},
      {"host restart", session_kind::kHostRestart, 0, 1},
      {"host kind 12", 12, 0, 1},
      {"single player", session_kind::kSinglePlayer, 0, 0},
      {"client loading", session_kind::kClientLoading, 0, 0},
  };
  // A slot other than 0 makes the check below meaningful: SendPing is given −1 as the player, and
  // the event must carry the local slot 2 in its place.
  world.localPlayer = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.sessionKind = c.kind;
    world.reports.clear();
    world.adds.clear();
    // Every round uses the same point, so without this the previous ping would still be there and
    // could be counted in place of the new one.
    radar->RemoveAllIcons();
    radar->SendPing(70.0f, 80.0f, -1);
    EXPECT_EQ(static_cast<int>(world.reports.size()), c.reports);
    ASSERT_EQ(static_cast<int>(world.adds.size()), c.adds);
    if (c.adds == 1) {
      EXPECT_EQ(world.adds[0], (std::vector<float>{2.0f, 70.0f, 80.0f}));
    }
    EXPECT_EQ(radar->CountIcons(ti::kRadarPing), 1);
  }
  // Points that are not finite or lie outside the world: no icon, no event, no sound.
  world.sessionKind = session_kind::kHostMatch;
  world.adds.clear();
  radar->RemoveAllIcons();
  const int sounds = world.sounds;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Each point has one bad coordinate and one good one, so both axes are checked separately. The
  // last lies a single unit beyond the 220-unit world.
  for (const auto& point : {std::pair{nan, 10.0f}, std::pair{10.0f, inf}, std::pair{-5.0f, 10.0f},
                            std::pair{10.0f, 221.0f}}) {
    // Both entries are tried, because a ping can come from the local player through SendPing or
    // from an event through ShowPing, and each must refuse the point.
    radar->SendPing(point.first, point.second, 1);
    radar->ShowPing(point.first, point.second);
  }
  EXPECT_TRUE(world.adds.empty());
  EXPECT_EQ(radar->CountIcons(ti::kRadarPing), 0);
  EXPECT_EQ(world.sounds, sounds);
  // The press with Ctrl pings at the cursor, only in a multiplayer game.
  float left = 0.0f, top = 0.0f;
  MapCorner(left, top);
  world.cursorX = left + 100.0f;
  world.cursorY = top + 20.0f;
  world.ctrl = true;
  UIEvent press;
  press.sender = radar->GetMapButton();
  // The left and the middle press both ping while Ctrl is held, so two events are expected.
  for (const int code : {static_cast<int>(kUIEventPressed), static_cast<int>(kUIEventMiddlePressed)}) {
    press.code = code;
    EXPECT_TRUE(radar->HandleEvent(press));
  }
  ASSERT_EQ(world.adds.size(), 2u);
  // The cursor is 100 right of the map corner and 20 below it, which is the world point (100, 220
  // − 20) = (100, 200).
  EXPECT_EQ(world.adds[1], (std::vector<float>{2.0f, 100.0f, 200.0f}));
  world.sessionKind = session_kind::kSinglePlayer;
  world.adds.clear();
  // The event still counts as handled in single player, so the press does not go on to other
  // elements; it just sends no ping.
  EXPECT_TRUE(radar->HandleEvent(press));
  EXPECT_TRUE(world.adds.empty());
}

// The events ask the real Game for the session kind while the radar asks the fake world, so both
// are set to the same kind before the events run.
TEST_F(RadarTest, PingEventsCarryTheSendersSlotAndRefuseBadMessages) {
  Game game;
  game.SetSessionKind(session_kind::kHostMatch);
  world.sessionKind = session_kind::kHostMatch;
  // Execute is given no radar, so the global pointer must name this one. TearDown resets it.
  ti::gRadar = radar;
  // The host takes the player from the sender's connection.
  MPReportRadarPingEvent report(50.0f, 60.0f);
  EXPECT_TRUE(report.Execute(3));
  ASSERT_EQ(world.adds.size(), 1u);
  EXPECT_EQ(world.adds[0], (std::vector<float>{3.0f, 50.0f, 60.0f}));
  // Refused senders are a slot below the range, the first one past its end, and the host's own
  // slot, which cannot arrive over a connection. None of them may add a ping, so the count stays
  // at 1.
  EXPECT_FALSE(report.Execute(-1));
  EXPECT_FALSE(report.Execute(Game::kPlayerSlots));
  EXPECT_FALSE(report.Execute(game.GetLocalPlayer()));
  EXPECT_EQ(world.adds.size(), 1u);
  // The add event: a client shows another player's ping, not its own.
  EXPECT_FALSE(MPAddRadarPingEvent(1, 30.0f, 30.0f).Execute());  // the host
  game.SetSessionKind(session_kind::kClientMatch);
  radar->RemoveAllIcons();
  // A player's own ping is already on its map, since SendPing shows it when it is sent; showing it
  // again from the event would double it.
  EXPECT_FALSE(MPAddRadarPingEvent(game.GetLocalPlayer(), 30.0f, 30.0f).Execute());
  EXPECT_EQ(radar->CountIcons(ti::kRadarPing), 0);
  EXPECT_TRUE(MPAddRadarPingEvent(game.GetLocalPlayer() + 1, 30.0f, 30.0f).Execute());
  EXPECT_EQ(radar->CountIcons(ti::kRadarPing), 1);
  // The messages round-trip; a short one or a point that is not finite is refused.
  {
    // The y of −2.5 lies outside the world set up here, and the message is still read. Reading
    // checks the form of the message only; the radar refuses points outside the world when it
    // shows them.
    auto in = RoundTrip([](BLArchive& out) { MPAddRadarPingEvent(2, 1.5f, -2.5f).Write(out); });
    const auto read = MPAddRadarPingEvent::Read(*in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPlayer(), 2);
    EXPECT_FLOAT_EQ(read->GetX(), 1.5f);
    EXPECT_FLOAT_EQ(read->GetY(), -2.5f);
  }
  {
    auto in = RoundTrip([](BLArchive& out) { out.WriteFloat(1.0f); });
    EXPECT_EQ(MPReportRadarPingEvent::Read(*in), nullptr);
  }
  {
    auto in = RoundTrip([](BLArchive& out) {
      out.WriteFloat(std::numeric_limits<float>::quiet_NaN());
      out.WriteFloat(1.0f);
    });
    EXPECT_EQ(MPReportRadarPingEvent::Read(*in), nullptr);
  }
  {
    auto in = RoundTrip([](BLArchive& out) {
      out.WriteFloat(1.0f);
      out.WriteFloat(2.0f);
    });
    EXPECT_EQ(MPAddRadarPingEvent::Read(*in), nullptr);  // the player is missing
  }
}

// The limit works on a sliding second per player, measured on the session host's clock and not on
// the radar's, so this test steps its own host.
TEST_F(RadarTest, TheHostRelaysAtMostTwoPingsOfAPlayerASecond) {
  struct SteppedHost final : SessionHost {
    double GetTimerSeconds() const override { return seconds; }
    double seconds = 1000.0;
  } stepped;
  // The host object lives on this test's stack and must be taken out again before the function
  // returns, or the global pointer would outlast it. The checks in between do not abort the test,
  // so the last line is reached.
  SetSessionHost(&stepped);
  Game game;
  game.SetSessionKind(session_kind::kHostMatch);
  world.sessionKind = session_kind::kHostMatch;
  ti::gRadar = radar;
  // One event object is run again and again, so the count of recent pings must be kept outside the
  // event.
  const MPReportRadarPingEvent report(50.0f, 60.0f);
  EXPECT_TRUE(report.Execute(2));
  stepped.seconds += 0.4;
  EXPECT_TRUE(report.Execute(2));
  stepped.seconds += 0.4;
  EXPECT_FALSE(report.Execute(2)) << "a third within the second";
  EXPECT_TRUE(report.Execute(1)) << "another player's own two";
  stepped.seconds += 0.25;
  // Now 1001.05: the first ping at 1000.0 is more than a second old, which leaves only the one at
  // 1000.4 in the window and room for a second.
  EXPECT_TRUE(report.Execute(2)) << "a second after the first";
  // Three pings of player 2 and one of player 1. The refused one must not have reached the others.
  EXPECT_EQ(world.adds.size(), 4u);
  SetSessionHost(nullptr);
}

// The valid slots are 0 to 2. The loop also runs over 3, so the number past the end is tried on
// going and clearing as well as on storing.
TEST_F(RadarTest, BookmarksAndTheSavedRecord) {
  // Slot 3 and empty slots answer false.
  EXPECT_FALSE(radar->StoreCameraBookmark(3));
  EXPECT_FALSE(radar->StoreCameraBookmark(-1));
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_FALSE(radar->GoToCameraBookmark(slot));
    EXPECT_FALSE(radar->ClearCameraBookmark(slot));
  }
  EXPECT_TRUE(world.queuedMoves.empty());
  ASSERT_TRUE(radar->StoreCameraBookmark(1));
  EXPECT_TRUE(radar->GetBookmark(1).isSet);
  EXPECT_FLOAT_EQ(radar->GetBookmark(1).up.z, 1.0f);
  // Going to it queues the one-second move to the stored pose.
  world.cameraPosition = eng::Vec3{0.0f, 0.0f, 5.0f};
  ASSERT_TRUE(radar->GoToCameraBookmark(1));
  ASSERT_EQ(world.queuedMoves.size(), 1u);
  // The height is the stored 900, not the 5 the camera has now, so the bookmark holds a copy of
  // the pose.
  EXPECT_FLOAT_EQ(world.queuedMoves[0].first.z, 900.0f);
  EXPECT_FLOAT_EQ(world.queuedMoves[0].second.x, 50.0f);
  // The record round-trips: shown flag, then per slot three vectors and the flag.
  auto in = RoundTrip([&](BLArchive& out) { EXPECT_TRUE(radar->WriteState(out)); });
  // The live state is changed after the write, with the bookmark cleared and the radar closed, so
  // the checks below can pass only if the read restores both.
  ASSERT_TRUE(radar->ClearCameraBookmark(1));
  radar->SetClosed();
  ASSERT_TRUE(radar->ReadState(*in));
  EXPECT_TRUE(radar->GetBookmark(1).isSet);
  EXPECT_FLOAT_EQ(radar->GetBookmark(1).position.z, 900.0f);
  EXPECT_FALSE(radar->GetBookmark(0).isSet);
  EXPECT_TRUE(radar->IsShown());
  // A vector that is not finite, or a short record, fails the read with a "?" line and changes
  // nothing.
  ASSERT_TRUE(radar->ClearCameraBookmark(1));
  auto bad = RoundTrip([](BLArchive& out) {
    out.WriteBool(false);
    for (int slot = 0; slot < 3; ++slot) {
      // The infinity stands in the last slot, after two slots that read well. If the read applied
      // slots as they came, slot 0 would be set by the time it failed; instead the whole record
      // must be accepted before anything changes.
      out.WriteVec3(eng::Vec3{0.0f, slot == 2 ? std::numeric_limits<float>::infinity() : 0.0f, 0.0f});
      out.WriteVec3(eng::Vec3{0.0f, 0.0f, 0.0f});
      out.WriteVec3(eng::Vec3{0.0f, 0.0f, 1.0f});
      out.WriteBool(true);
    }
  });
  // Earlier output is dropped so that the line found below comes from this read.
  console.Clear();
  EXPECT_FALSE(radar->ReadState(*bad));
  EXPECT_TRUE(bad->HasFailed());
  EXPECT_FALSE(radar->GetBookmark(0).isSet);
  EXPECT_TRUE(radar->IsShown());
  bool refused = false;
  for (const std::string& line : Printed()) refused = refused || (line[0] == '?' && line.find("Radar") != std::string::npos);
  EXPECT_TRUE(refused);
  // This record ends after the shown flag and a single vector, so the first slot is already
  // incomplete.
  auto shortRecord = RoundTrip([](BLArchive& out) {
    out.WriteBool(true);
    out.WriteVec3(eng::Vec3{1.0f, 2.0f, 3.0f});
  });
  EXPECT_FALSE(radar->ReadState(*shortRecord));
  EXPECT_FALSE(radar->GetBookmark(0).isSet);
}

TEST_F(RadarTest, CursorOrdersAndDragsTheCameraAndTheMarkerFollows) {
  float left = 0.0f, top = 0.0f;
  MapCorner(left, top);
  // A right press on the map orders at the world point under the cursor.
  world.cursorX = left + 40.0f;
  world.cursorY = top + 30.0f;
  UIEvent press;
  press.code = kUIEventRightPressed;
  press.sender = radar->GetMapButton();
  EXPECT_TRUE(radar->HandleEvent(press));
  ASSERT_EQ(world.orders.size(), 1u);
  EXPECT_FLOAT_EQ(world.orders[0].first, 40.0f);
  // The cursor is 30 below the map's top, which is y = 220 − 30 = 190 in the world.
  EXPECT_FLOAT_EQ(world.orders[0].second, 190.0f);
  // Off the drawn area: nothing.
  radar->SetWorldBounds(880.0f, 220.0f, 0.0f, 0.0f);
  // A world of 880 by 220 draws 55 units high with bands of 82.5, so 10 below the top is on a
  // band. The press is still taken as handled, but gives no order.
  world.cursorY = top + 10.0f;
  EXPECT_TRUE(radar->HandleEvent(press));
  EXPECT_EQ(world.orders.size(), 1u);
  radar->SetWorldBounds(220.0f, 220.0f, 0.0f, 0.0f);
  // Moving the camera: a point outside the camera area goes to its border.
  world.areaMin = 20.0f;
  world.areaMax = 200.0f;
  world.cursorX = left + 5.0f;
  world.cursorY = top + 110.0f;
  radar->MoveCameraToCursor();
  EXPECT_EQ(world.cameraMoves, 1);
  // The cursor points at x = 5, which the fake moves to its border at 20, while y = 220 − 110 =
  // 110 is inside the area and stays.
  EXPECT_FLOAT_EQ(world.cameraLookAt.x, 20.0f);
  EXPECT_FLOAT_EQ(world.cameraLookAt.y, 110.0f);
  // The marker: the look-at point plus (−16, −16) turned by the heading, turned itself. A
  // heading of 90 (north) turns anticlockwise on the screen: the corner goes left and down.
  world.cameraLookAt = eng::Vec3{100.0f, 120.0f, 0.0f};
  // More than a full turn, so that the marker's rotation also has to be brought back into range:
  // 450 − 360 = 90.
  world.cameraHeading = 450.0f;
  At(world.now + 0.01);  // the frame after the radar's move keeps the marker
  At(world.now + 0.01);
  UIElement* marker = radar->GetCameraMarker();
  const UITransform& placed = marker->GetTransform();
  // The look-at point (100, 120) is (100, 100) on the map. Turned by 90 degrees, the offset (−16,
  // −16) becomes (−16, 16), so the corner lies at (84, 116).
  EXPECT_NEAR(placed.mAnchorX + placed.mOffsetX, 100.0f - 16.0f, 1e-3f);
  EXPECT_NEAR(placed.mAnchorY + placed.mOffsetY, 100.0f + 16.0f, 1e-3f);
  EXPECT_NEAR(placed.mRotation, 90.0f, 1e-3f);
  // Whatever the heading, the picture's middle, turned about the corner the way the element is
  // drawn, stays on the look-at point: the corner and the picture turn alike.
  for (const float heading : {0.0f, 30.0f, 135.0f, 200.0f, -60.0f}) {
    world.cameraHeading = heading;
    At(world.now + 0.01);
    const UITransform& turned = marker->GetTransform();
    const float* m = turned.mMatrix;
    // The matrix has three values to a row, so 0, 1 and 3, 4 are its turning part. It is applied
    // to (16, 16), the way from the corner to the picture's middle. At heading 0 the corner is
    // (84, 84) and the sum is (100, 100).
    const float middleX = turned.mAnchorX + turned.mOffsetX + m[0] * 16.0f + m[1] * 16.0f;
    const float middleY = turned.mAnchorY + turned.mOffsetY + m[3] * 16.0f + m[4] * 16.0f;
    EXPECT_NEAR(middleX, 100.0f, 1e-3f) << "heading " << heading;
    EXPECT_NEAR(middleY, 100.0f, 1e-3f) << "heading " << heading;
  }
}

// Closing must leave just one of the two buttons awake, or the player could not open the radar
// again.
TEST_F(RadarTest, OpenAndCloseButtonsSwapAndClearForgets) {
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = radar->FindElement("btnClose");
  ASSERT_NE(click.sender, nullptr);
  EXPECT_TRUE(radar->HandleEvent(click));
  EXPECT_TRUE(radar->FindElement("btnClose")->IsSleeping());
  EXPECT_FALSE(radar->FindElement("btnOpen")->IsSleeping());
  EXPECT_TRUE(radar->FindElement("radar_square")->IsSleeping());
  // A bookmark and a switched-off filter give Clear something to reset; with the defaults in
  // place, the checks below would pass without it.
  ASSERT_TRUE(radar->StoreCameraBookmark(0));
  radar->SetShowFires(false);
  radar->Clear();
  EXPECT_FALSE(radar->IsLoaded());
  EXPECT_FALSE(radar->HasWorldBounds());
  EXPECT_TRUE(radar->IsShowingFires());
  EXPECT_FALSE(radar->GetBookmark(0).isSet);
  EXPECT_TRUE(radar->GetIcons().empty());
  // Without a layout nothing is placed and nothing reaches a freed element.
  radar->PlaceMark(eng::Vec3{10.0f, 10.0f, 0.0f});
  EXPECT_TRUE(radar->GetIcons().empty());
}

// The running game's radar world asks the mission which persons it counts as casualties; the
// base mission counts none, so an unhurt person shows as one only when the mission says so.
class RadarCasualtyMission final : public EMission {
 public:
  // Compares ids rather than pointers, so a test picks its casualty by number and −1 stands for
  // nobody.
  bool IsRadarCasualty(EPerson* person) override { return person != nullptr && person->mID == casualtyId; }
  int32_t casualtyId = -1;
};

// Uses the real RadarWorld with a game, a mission and a scene, so it covers what the fake skips:
// how the persons' facts are filled in.
TEST(RadarGameWorld, ThePersonsFactsTakeTheMissionsCasualtyAnswer) {
  EPerson::RegisterClass();
  auto game = std::make_unique<Game>();
  // The test never deletes the mission: it passes to the game here, and the pointer may be used
  // only until the game is reset.
  auto* mission = new RadarCasualtyMission();
  game->SetMission(mission);
  auto scene = std::make_unique<EScene>(false);
  const std::unique_ptr<PersonPrototype> prototype = personworld::MakePrototype(personworld::PrototypeTraits{});
  auto* marked = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
  auto* other = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
  mission->casualtyId = marked->mID;
  ti::RadarWorld world;
  std::vector<ti::RadarPersonFacts> facts;
  world.CollectPersons(facts);
  ASSERT_EQ(facts.size(), 2u);
  // Counting keeps the check independent of the order in which the world lists the persons.
  int casualties = 0;
  for (const ti::RadarPersonFacts& person : facts) casualties += person.radarCasualty ? 1 : 0;
  EXPECT_EQ(casualties, 1);
  // The base mission's answer is no for every person.
  EXPECT_FALSE(static_cast<EMission*>(mission)->EMission::IsRadarCasualty(other));
  mission->casualtyId = -1;
  world.CollectPersons(facts);
  // The same vector is used again with the earlier casualty still in it, so this also fails if
  // CollectPersons adds to the list instead of replacing it.
  for (const ti::RadarPersonFacts& person : facts) EXPECT_FALSE(person.radarCasualty);
  // The order matters: the prototype is declared after the scene and would otherwise be destroyed
  // first, while the scene's persons were made from it. The game goes last, after the persons are
  // gone.
  scene.reset();
  game.reset();
}

}  // namespace
