// TRVInterface::Radar: the slide-out minimap of a running game in the upper right corner. It
// shows the map's picture, a marker where the game camera looks and icons for units,
// casualties, fires, fugitives, incident spots and special points, refreshed every 0.6 s. Four
// filter buttons switch groups of icons; holding the left button on the map moves the camera
// there, a right press orders the selection there, and in multiplayer a press with Ctrl pings
// the point for every player. It keeps three camera bookmarks for the voice control, and its
// shown flag and bookmarks are saved with the scene.
//
// Icons are pooled bitmaps inside "radar_clip", the container sized to the drawn map area; an
// icon is kept by its record (kind, map position, blinking), never by a scene object. What the
// radar reads from the game comes through RadarWorld (gui/hud/radar_world.h). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "gui/hud/base_window.h"

class BLArchive;
class UIContainer;
class UIElement;
class UIGeneralButton;
class UIStaticBitmap;

namespace TRVInterface {

struct RadarVehicleFacts;
struct RadarPersonFacts;
struct RadarObjectFacts;

// The icon kinds, in the order of their names (RadarKindName).
enum RadarKind : int {
  kRadarNone = -1,
  kRadarTeammateVehicle = 0,
  kRadarTeammatePerson,
  kRadarAmbulanceVehicle,
  kRadarAmbulancePerson,
  kRadarFireDeptVehicle,
  kRadarFireDeptPerson,
  kRadarPoliceVehicle,
  kRadarPolicePerson,
  kRadarCivilProtectionVehicle,
  kRadarCivilProtectionPerson,
  kRadarMissionSpot,
  kRadarTfmbSpot,
  kRadarFgrbSpot,
  kRadarFire,
  kRadarInjured,
  kRadarGangster,
  kRadarBorder,
  kRadarMark,
  kRadarPing,
  kRadarKindCount
};

// The kind's layout name ("fire"); "" outside the kinds.
const char* RadarKindName(int kind);
// The kind of a layout name (exact case); kRadarNone for others.
int RadarKindFromName(const char* name);

// The kind rules: the icon of a vehicle, of a person; kRadarNone for none. `freeplay`: a
// freeplay game runs; `multiplayer`: a multiplayer game.
int RadarVehicleKind(const RadarVehicleFacts& vehicle, bool freeplay, bool multiplayer);
int RadarPersonKind(const RadarPersonFacts& person, bool multiplayer);

class Radar : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/radar/radar.xml";
  static constexpr const char* kPingSound = "mod:Audio/FX/misc/72_ecg_heartbeat.wav";
  // The slide: open at (W − 259, 0), closed at (W − 23, 0), in 0.15 s.
  static constexpr float kOpenInset = 259.0f;
  static constexpr float kClosedInset = 23.0f;
  static constexpr float kSlideSeconds = 0.15f;
  static constexpr double kRefreshSeconds = 0.6;
  static constexpr double kBlinkPeriod = 1.5;
  static constexpr double kBlinkOn = 1.0;
  static constexpr double kBlinkSeconds = 10.0;
  static constexpr float kMergeDistance = 4.0f;
  static constexpr float kFarAway = 1.0e12f;
  static constexpr int kBookmarks = 3;
  // The camera marker's corner lies this far from the look-at point (turned by the heading).
  static constexpr float kMarkerOffset = -16.0f;
  // The five mission counters of which one must be set for the campaign's object pass.
  static constexpr const char* kObjectCounters[5] = {"Usable Objects", "Injured Persons Blocked", "AreaLights",
                                                     "Burning Houses", "Burning Objects"};

  // One kind's configuration (from the layout's sub-element of its name) and its pool.
  struct Kind {
    BLWString image;
    float imageWidth = -1.0f, imageHeight = -1.0f;
    float width = -1.0f, height = -1.0f;
    uint32_t color = 0xFFFFFFFFu;
    bool freeplayOnly = false;
    bool persistent = false;
    bool merge = true;
    std::vector<UIStaticBitmap*> pool;  // hidden bitmaps kept for reuse
  };

  // One icon on the map, kept in placement order.
  struct Icon {
    UIStaticBitmap* element = nullptr;
    int kind = kRadarNone;
    float x = 0.0f, y = 0.0f;
    double startTime = 0.0;
    bool seen = false;
    bool blinking = false;
    float nearest = kFarAway;
    float candidateX = 0.0f, candidateY = 0.0f;
    bool active = true;
  };

  struct Bookmark {
    eng::Vec3 position{0.0f, 0.0f, 0.0f};
    eng::Vec3 lookAt{0.0f, 0.0f, 0.0f};
    eng::Vec3 up{0.0f, 0.0f, 1.0f};
    bool isSet = false;
  };

  Radar();
  ~Radar() override;

  // --- layout ---
  // The kind sub-elements' attributes; anything else goes to the base.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // The nineteen kind names are sub-elements of the radar.
  bool IsValidNode(const UILoadContext& context) override;
  // Loads the layout and binds every element; false (the window stays closed) when the file
  // fails or a name is missing.
  bool LoadLayout() override;
  // Forgets the bound elements and the icons, sets all filters on, clears the world bounds and
  // the bookmarks, then clears the children.
  void Clear() override;
  // The window sleeps, then "radar_square".
  void Sleep() override;
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // The shown flag, then per bookmark its three vectors and its flag. Reading refuses a short
  // record and vectors that are not finite (the archive fails, nothing changes).
  bool ReadState(BLArchive& archive) override;
  bool WriteState(BLArchive& archive) override;

  // --- the map ---
  void SetMapImage(const BLWString& url);
  void SetWorldBounds(float maxX, float maxY, float minX, float minY);
  // World to map (false without bounds); map to world (false outside the drawn area).
  bool WorldToMap(float x, float y, float& mapX, float& mapY) const;
  bool MapToWorld(float mapX, float mapY, float& x, float& y) const;
  // The point of the 1024 x 768 space lies on "radar_map_button" and inside the drawn area.
  bool IsPointOnMap(float x, float y) const;

  // --- icons ---
  void PlaceIcon(const eng::Vec3& position, int kind, bool blink);
  void PlaceMissionSpot(const eng::Vec3& position) { PlaceIcon(position, kRadarMissionSpot, true); }
  void PlaceMark(const eng::Vec3& position) { PlaceIcon(position, kRadarMark, true); }
  void PlaceLandingStage(const eng::Vec3& position) { PlaceIcon(position, kRadarTfmbSpot, true); }
  void PlaceBridgePoint(const eng::Vec3& position) { PlaceIcon(position, kRadarFgrbSpot, true); }
  void SetLandingStageBlinking(const eng::Vec3& position, bool on) { SetBlinking(position, kRadarTfmbSpot, on); }
  void SetBridgePointBlinking(const eng::Vec3& position, bool on) { SetBlinking(position, kRadarFgrbSpot, on); }
  void RemoveAllIcons();
  // The refresh (at most every 0.6 s; `force` at once) and the per-frame blinking.
  void RefreshIcons(bool force);
  void UpdateBlinking();

  // --- pings ---
  // A ping from the local player (player < 0) or another: a client reports it to the host, a
  // host with peers sends it on, then it shows here. Points that are not finite or lie outside
  // the world bounds are ignored.
  void SendPing(float x, float y, int player);
  void ShowPing(float x, float y);

  // --- camera bookmarks (slots 0 to 2) ---
  bool StoreCameraBookmark(int slot);
  bool GoToCameraBookmark(int slot);
  bool ClearCameraBookmark(int slot);

  // --- filters ---
  bool IsShowingVehicles() const { return mShowVehicles; }
  bool IsShowingMen() const { return mShowMen; }
  bool IsShowingFires() const { return mShowFires; }
  bool IsShowingInjuries() const { return mShowInjuries; }
  void SetShowVehicles(bool on) { mShowVehicles = on; }
  void SetShowMen(bool on) { mShowMen = on; }
  void SetShowFires(bool on) { mShowFires = on; }
  void SetShowInjuries(bool on) { mShowInjuries = on; }

  // --- the cursor ---
  // The world point under the cursor; false off the map.
  bool CursorToWorld(float& x, float& y) const;
  void OrderAtCursor();
  void MoveCameraToCursor();
  void PingAtCursor();

  // --- inspection ---
  bool IsLoaded() const { return mLoaded; }
  bool HasWorldBounds() const { return mBoundsSet; }
  const std::vector<Icon>& GetIcons() const { return mIcons; }
  int CountIcons(int kind) const;
  const Kind& GetKind(int kind) const { return mKinds[kind]; }
  const Bookmark& GetBookmark(int slot) const { return mBookmarks[slot]; }
  const BLWString& GetMapImage() const { return mMapImage; }
  float GetDrawWidth() const { return mDrawWidth; }
  float GetDrawHeight() const { return mDrawHeight; }
  float GetOffsetX() const { return mOffsetX; }
  float GetOffsetY() const { return mOffsetY; }
  float GetMapWidth() const { return mMapWidth; }
  float GetMapHeight() const { return mMapHeight; }
  UIElement* GetCameraMarker() const { return mDisplay; }
  UIContainer* GetClip() const { return mClip; }
  UIGeneralButton* GetMapButton() const { return mMapButton; }
  UIGeneralButton* GetFilterButton(int index) const { return index >= 0 && index < 4 ? mFilters[index] : nullptr; }

 private:
  void Unbind();
  void DropIcons();
  void SetBlinking(const eng::Vec3& position, int kind, bool on);
  void SetFilterImages(int index, bool on);
  void RefreshVehicles();
  void RefreshPersons();
  void RefreshObjects();
  void Prune();
  void UpdateCameraMarker();
  void ToggleOpen();
  bool IsAwakeAndShown() const;
  // The map size used before a layout names one (and by tests without a layout).
  void SetMapSize(float width, float height);

  Kind mKinds[kRadarKindCount];
  std::vector<Icon> mIcons;
  BLWString mMapImage;
  bool mShowVehicles = true, mShowMen = true, mShowFires = true, mShowInjuries = true;
  double mLastRefresh = 0.0;
  float mMaxX = 0.0f, mMaxY = 0.0f, mMinX = 0.0f, mMinY = 0.0f;
  bool mBoundsSet = false;
  float mAspect = 1.0f;
  float mMapWidth = 220.0f, mMapHeight = 220.0f;
  float mDrawWidth = 220.0f, mDrawHeight = 220.0f;
  float mOffsetX = 0.0f, mOffsetY = 0.0f;
  Bookmark mBookmarks[kBookmarks];
  // The camera moved to the cursor in this frame: the marker keeps its place until the next.
  bool mCameraMovedByRadar = false;
  bool mLoaded = false;

  UIElement* mBackground = nullptr;
  UIElement* mBox = nullptr;
  UIGeneralButton* mMap = nullptr;
  UIGeneralButton* mMapButton = nullptr;
  UIElement* mSquare = nullptr;
  // radar_vehicles, radar_men, radar_fires, radar_injuries.
  UIGeneralButton* mFilters[4] = {};
  UIElement* mDisplay = nullptr;
  UIContainer* mClip = nullptr;
  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;

  // Reused between refreshes.
  std::vector<RadarVehicleFacts>* mVehicleFacts = nullptr;
  std::vector<RadarPersonFacts>* mPersonFacts = nullptr;
  std::vector<RadarObjectFacts>* mObjectFacts = nullptr;
  std::vector<eng::Vec3> mPoints;
};

// The filter buttons' pictures: plain, "_over" and "_down" forms per filter.
BLWString RadarFilterImage(int index, const char* form);

}  // namespace TRVInterface
