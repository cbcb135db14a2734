/*
 * Feeds the HUD's radar from a fixed scene and logs how the radar responds. Start installs the
 * scene as the radar's world and then gives the radar its map, bounds and a ping; the radar asks
 * the scene for its facts and moves the camera through it. Update turns the radar's state into
 * three text lines and writes the ones that differ from the last time. The scene has to be taken
 * out of the radar before it is freed.
 */
#include "tools/guilab/guilab_radar.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "gui/hud/ingame_interface.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_world.h"
#include "ui/element.h"

namespace ti = TRVInterface;

// The made-up scene: a freeplay game without a map; guilab has no game application, so the
// clock is the program's own steady clock.
class GuilabRadarWorld final : public ti::RadarWorld {
 public:
  // Seconds since the scene was made, plus one: the first reading is about 1.0, not 0, and the
  // steady clock keeps it from running backwards.
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count() + 1.0;
  }
  bool IsMissionRunning() const override { return true; }
  bool IsFreeplayRunning() const override { return true; }
  bool IsMultiplayer() const override { return false; }
  int GetSessionKind() const override { return 0; }
  int GetLocalPlayer() const override { return 0; }
  // The name is ignored, so a counter reads 1 whichever is asked for.
  int32_t GetMissionCounter(const char* name) const override {
    (void)name;
    return 1;
  }
  // The list is cleared before it is filled, so a vector passed in again holds the same six
  // vehicles and not twelve.
  void CollectVehicles(std::vector<ti::RadarVehicleFacts>& out) override {
    out.clear();
    const struct {
      float x, y;
      int type;
      bool civil;
    } vehicles[] = {{-3000.0f, 1500.0f, 5, false}, {-2600.0f, 1300.0f, 8, false}, {1800.0f, -900.0f, 20, false},
                    {2500.0f, 2200.0f, 14, false}, {-500.0f, -2500.0f, 2, false}, {4200.0f, 3000.0f, 28, true}};
    for (const auto& v : vehicles) {
      ti::RadarVehicleFacts facts;
      facts.x = v.x;
      facts.y = v.y;
      facts.type = v.type;
      facts.civil = v.civil;
      out.push_back(facts);
    }
  }
  void CollectPersons(std::vector<ti::RadarPersonFacts>& out) override {
    out.clear();
    const struct {
      float x, y;
      int role, behaviour, injury;
    } persons[] = {{-2000.0f, 500.0f, 2, 1, 0}, {1500.0f, -300.0f, 2, 3, 0}, {2900.0f, 1800.0f, 2, 2, 0},
                   {-700.0f, -1800.0f, 2, 4, 0}, {600.0f, 600.0f, 1, 0, 2}, {-3500.0f, -500.0f, 1, 0, 1}};
    for (const auto& p : persons) {
      ti::RadarPersonFacts facts;
      facts.x = p.x;
      facts.y = p.y;
      facts.roleType = p.role;
      facts.behaviour = p.behaviour;
      facts.injury = p.injury;
      out.push_back(facts);
    }
  }
  void CollectObjects(std::vector<ti::RadarObjectFacts>& out) override {
    out.clear();
    for (const float x : {-1200.0f, -900.0f, -600.0f}) {
      ti::RadarObjectFacts fire;
      fire.x = x;
      fire.y = 2500.0f;
      fire.burning = true;
      out.push_back(fire);
    }
  }
  void CollectEventObjects(std::vector<eng::Vec3>& out) override { out = {eng::Vec3{3500.0f, -2800.0f, 0.0f}}; }
  int GetFirstSelectedVehicleType() const override { return 0; }
  void CollectWaitingPoints(int kind, std::vector<eng::Vec3>& out) override {
    (void)kind;
    out.clear();
  }
  bool GetCameraView(eng::Vec3& lookAt, float& heading) const override {
    lookAt = mLookAt;
    // The demonstration's camera looks north-east.
    heading = kGuilabRadarHeading;
    return true;
  }
  bool IsInCameraArea(float x, float y) const override { return std::fabs(x) <= 6000.0f && std::fabs(y) <= 4500.0f; }
  // Uses the limits that IsInCameraArea tests, so a clamped point passes that test: (7000, -5000)
  // becomes (6000, -4500). The two must change together.
  bool ClampToCameraArea(float& x, float& y) const override {
    x = std::fmin(std::fmax(x, -6000.0f), 6000.0f);
    y = std::fmin(std::fmax(y, -4500.0f), 4500.0f);
    return true;
  }
  void MoveCameraTo(float x, float y) override { mLookAt = eng::Vec3{x, y, 0.0f}; }
  // The position is derived from the look-at point, 1500 units back along y and 1500 up: looking
  // at (1200, -300) puts the camera at (1200, -1800, 1500).
  bool GetCameraPose(eng::Vec3& position, eng::Vec3& lookAt) const override {
    position = eng::Vec3{mLookAt.x, mLookAt.y - 1500.0f, 1500.0f};
    lookAt = mLookAt;
    return true;
  }
  // The move takes effect at once. The position can be dropped because GetCameraPose works it out
  // from the look-at point.
  void QueueCameraMove(const eng::Vec3& position, const eng::Vec3& lookAt) override {
    (void)position;
    mLookAt = lookAt;
  }
  bool IsCtrlDown() const override { return false; }
  // Rounds to whole units, so 2399.6 is logged as 2400. The line is not flushed here; the demo's
  // Update flushes the same log.
  void OrderTo(float x, float y) override {
    if (mLog != nullptr) std::fprintf(mLog, "radar order %d %d\n", static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  }
  void QueueReportPing(float x, float y) override {
    (void)x;
    (void)y;
  }
  void QueueAddPing(int player, float x, float y) override {
    (void)player;
    (void)x;
    (void)y;
  }
  void PlayPingSound() override {}

  // The scene's only state that the radar can change: both camera moves write it, the camera
  // getters and the "radar camera" line read it.
  eng::Vec3 mLookAt{0.0f, 0.0f, 0.0f};
  std::FILE* mLog = nullptr;
  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

GuilabRadarDemo::GuilabRadarDemo() = default;

// Runs before the members are destroyed, so the radar lets go of the world while it still exists.
// Without a Start there is nothing to take out.
GuilabRadarDemo::~GuilabRadarDemo() {
  if (mWorld != nullptr) ti::SetRadarWorld(nullptr);
}

void GuilabRadarDemo::Start(std::FILE* log) {
  mLog = log;
  mWorld = std::make_unique<GuilabRadarWorld>();
  mWorld->mLog = log;
  ti::SetRadarWorld(mWorld.get());
  if (ti::Radar* radar = ti::gRadar) {
    radar->SetMapImage(BLWString(u"base:gui/radar/demo_map.dds"));
    // The positive corner comes first. The values match the limits of the scene's camera area.
    radar->SetWorldBounds(6000.0f, 4500.0f, -6000.0f, -4500.0f);
    // A ping in the south-east, blinking for its ten seconds.
    radar->ShowPing(4800.0f, -3600.0f);
  }
}

void GuilabRadarDemo::Update() {
  const ti::Radar* radar = ti::gRadar;
  if (mLog == nullptr || radar == nullptr || mWorld == nullptr) return;
  const std::string icons = "radar icons " + std::to_string(radar->GetIcons().size()) + "\n";
  const std::string camera = "radar camera " + std::to_string(static_cast<int>(std::lround(mWorld->mLookAt.x))) + " " +
                             std::to_string(static_cast<int>(std::lround(mWorld->mLookAt.y))) + "\n";
  std::string marker = "radar marker none\n";
  if (const UIElement* display = radar->GetCameraMarker()) {
    // The marker's place is its anchor plus its offset, rounded: anchor 90 and offset 4.3 log as
    // 94.
    const UITransform& t = display->GetTransform();
    marker = "radar marker " + std::to_string(static_cast<int>(std::lround(t.mAnchorX + t.mOffsetX))) + " " +
             std::to_string(static_cast<int>(std::lround(t.mAnchorY + t.mOffsetY)));
    marker += "\n";
  }
  // Text and last logged text are paired by index, so both arrays need the same order. The logged
  // texts start empty, so the first call writes all three lines.
  const std::string* texts[3] = {&icons, &camera, &marker};
  std::string* loggedTexts[3] = {&mIconsLogged, &mCameraLogged, &mMarkerLogged};
  for (int i = 0; i < 3; ++i) {
    const std::string* text = texts[i];
    std::string* logged = loggedTexts[i];
    if (*text == *logged) continue;
    *logged = *text;
    std::fputs(text->c_str(), mLog);
  }
  std::fflush(mLog);
}
