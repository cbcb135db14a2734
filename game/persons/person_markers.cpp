// What a person shows over itself on the screen each frame: the health bar of a treated person
// (a dark frame and a coloured fill by its state), the contamination marker, the escape marker
// (over the civil vehicle it sits in) and the special contamination marker. Markers hang above
// the person's box as the main view projects it onto the 2D overlay.
#include <algorithm>

#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/scene_seams.h"

namespace {

// The editor option bit that hides the health bars of persons.
constexpr uint32_t kHideHealthBarsOption = 1u << 2;
// The health bar: the frame 16 × 5 below the marker, the fill 14 wide at most and 3 high.
constexpr float kBarWidth = 14.0f;

PersonMarkerView gDefaultMarkerView;
PersonMarkerView* gMarkerView = &gDefaultMarkerView;

bool MarkersHidden() {
  const EMission* mission = RunningMission();
  return mission != nullptr && mission->HidesMarkers();
}

// The point markers hang from over an object: x of its projected centre, y the highest (the
// smallest screen y) of its box's four upper corners; false when the centre does not project.
bool AnchorOf(const EGenericObject& object, float& x, float& y) {
  const PersonMarkerView& view = GetPersonMarkerView();
  const eng::Vec4 centre = object.GetCenter();
  float cy = 0.0f;
  if (!view.Project2D({centre.x, centre.y, centre.z}, x, cy)) return false;
  const eng::Vec3& lo = object.GetBoxMin();
  const eng::Vec3& hi = object.GetBoxMax();
  const eng::Vec3 corners[4] = {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  bool any = false;
  for (const eng::Vec3& corner : corners) {
    float px = 0.0f;
    float py = 0.0f;
    if (!view.Project2D(corner, px, py)) continue;
    y = any ? std::min(y, py) : py;
    any = true;
  }
  if (!any) y = cy;
  return true;
}

void HidePersonMask(EScreenMask* mask) {
  if (mask != nullptr) mask->Hide();
}

}  // namespace

bool PersonMarkerView::Project2D(const eng::Vec3& world, float& x, float& y) const {
  // The overlay draws in the same screen pixels as the main view's projection (scale 1).
  return GetSceneApplication().ProjectToScreen(world, x, y);
}

void SetPersonMarkerView(PersonMarkerView* view) { gMarkerView = view != nullptr ? view : &gDefaultMarkerView; }
PersonMarkerView& GetPersonMarkerView() { return *gMarkerView; }

bool EPerson::GetMarkerAnchor(float& x, float& y) const { return AnchorOf(*this, x, y); }

void EPerson::PlaceMarker(EScreenMask& marker, float x, float y) {
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  marker.SetRect(ix - 8, iy - 20, ix + 8, iy - 4, 255, 255, 255, 255);
}

EPerson::HealthBar EPerson::GetHealthBar() const {
  HealthBar bar;
  if (mInjuryState == 3) {
    bar.fraction = 1.0f;
    bar.a = 170;
  } else if (mHealth > 0.0f) {
    bar.fraction = mMaxHealth > 0.0f ? mHealth / mMaxHealth : 0.0f;
    bar.r = 80;
    bar.g = 250;
    bar.b = 80;
    bar.a = 170;
  } else {
    bar.fraction = GetLifeFraction();
    bar.r = 250;
    bar.g = mInjuryState == 2 ? 128 : 80;
    bar.b = mInjuryState == 2 ? 128 : 80;
    bar.a = 170;
  }
  // A bar never runs backwards out of its frame, nor beyond it.
  bar.fraction = std::clamp(bar.fraction, 0.0f, 1.0f);
  return bar;
}

void EPerson::UpdateMarkers() {
  const SceneGameSession& session = GetSceneGameSession();
  const SceneEditor& editor = GetSceneEditor();
  const bool inGame = session.Exists();
  const bool hideMarkers = MarkersHidden();
  // 1. The game object's own markers follow in the scene's post-update of every object.
  // 2.
  if (inGame && (IsHidden() || !mTreated || !mClassified || !IsGridVisible())) {
    HidePersonMask(mScreenMaskA);
    HidePersonMask(mScreenMaskB);
  }
  // 3.
  HidePersonMask(mContamMarker);
  HidePersonMask(mEscapeMarker);
  float x = 0.0f;
  float y = 0.0f;
  if (mEscapeMarker != nullptr && !hideMarkers && !IsContaminated()) {
    const EGenericObject* vehicle = GetVehicle();
    const EGenericObject& over = vehicle != nullptr && vehicle->IsCivil() && vehicle->IsGridVisible()
                                     ? *vehicle
                                     : static_cast<const EGenericObject&>(*this);
    if (over.IsGridVisible() && AnchorOf(over, x, y)) {
      PlaceMarker(*mEscapeMarker, x, y);
      mEscapeMarker->Show();
    }
  }
  if (mSpecialContamMarker != nullptr) {
    if (mVehicleId < 0 && !IsInContainer() && GetMarkerAnchor(x, y)) {
      PlaceMarker(*mSpecialContamMarker, x, y);
      mSpecialContamMarker->Show();
    } else {
      mSpecialContamMarker->Hide();
    }
  }
  // 5.
  if (IsHidden() || (!mClassified && !IsContaminated()) || !IsGridVisible()) return;
  if (mTreated && (mInjuryState == 2 || mInjuryState == 3)) return;
  if (!GetMarkerAnchor(x, y)) {
    HidePersonMask(mScreenMaskB);
    HidePersonMask(mScreenMaskA);
    HidePersonMask(mContamMarker);
    HidePersonMask(mEscapeMarker);
    return;
  }
  // 6. The frame lies behind the fill.
  if (mScreenMaskA == nullptr) {
    mScreenMaskA = new EScreenMask(true);
    mScreenMaskA->SetLayer(1);
  }
  if (mScreenMaskB == nullptr) {
    mScreenMaskB = new EScreenMask(false);
    mScreenMaskB->SetLayer(0);
  }
  if (mContamMarker != nullptr && !hideMarkers) {
    PlaceMarker(*mContamMarker, x, y);
    mContamMarker->Show();
  }
  if (mEscapeMarker != nullptr) PlaceMarker(*mEscapeMarker, x, y);
  // 7.
  const EGenericObject* treatedBy = GetTreatedBy();
  const bool showBar = mClassified && ((mTreated && inGame && IsSelected()) ||
                                       (mTreated && treatedBy != nullptr && treatedBy->IsSelected()) ||
                                       (editor.Exists() && (editor.GetOptionBits() & kHideHealthBarsOption) == 0));
  if (!showBar) {
    mScreenMaskB->Hide();
    mScreenMaskA->Hide();
    return;
  }
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  mScreenMaskA->SetRect(ix - 8, iy - 4, ix + 8, iy + 1, 0, 0, 0, 128);
  const HealthBar bar = GetHealthBar();
  const int width = static_cast<int>(kBarWidth * bar.fraction);
  mScreenMaskB->SetRect(ix - 7, iy - 3, ix - 7 + width, iy, bar.r, bar.g, bar.b, bar.a);
  mScreenMaskA->Show();
  mScreenMaskB->Show();
}

void EPerson::DrawDebug() const {
  if (mContamMarker == nullptr) return;
  mContamMarker->Hide();
  float x = 0.0f;
  float y = 0.0f;
  if (GetMarkerAnchor(x, y)) PlaceMarker(*mContamMarker, x, y);
  mContamMarker->Show();
}
