/*
 * Draws the sliding radar window: a map picture with icons, a camera marker, filter buttons, pings
 * and camera bookmarks. LoadLayout binds the elements, and SetWorldBounds fits the world rectangle
 * into the picture; until both have succeeded Update does no radar work. At intervals RefreshIcons
 * marks the icons unseen, gathers facts through RadarWorld, turns them into kinds and hands them
 * to PlaceIcon, after which Prune retires what was not reported again. Input goes the other way:
 * CursorToWorld turns the cursor into a world point for camera moves, orders and pings. WorldToMap
 * and MapToWorld share the same drawn area and offsets, so they have to stay exact inverses.
 */
#include "gui/hud/radar.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/radar_world.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace TRVInterface {

namespace {

// Indexed by the kind's number and searched by RadarKindFromName, so an entry's position is its
// kind. The names are also the layout's tags, which makes spelling and case matter.
constexpr const char* kRadarKindNames[kRadarKindCount] = {
    "teammatevehicle", "teammateperson", "ambulanceVehicle", "ambulancePerson", "fireDeptVehicle",
    "fireDeptPerson", "policeVehicle", "policePerson", "civilProtectionVehicle", "civilProtectionPerson",
    "missionSpot", "tfmbSpot", "fgrbSpot", "fire", "injured", "gangster", "border", "mark", "ping"};

// The filter buttons in their order, their pictures' stems and the state numbers of the faces.
constexpr const char* kRadarFilterIds[4] = {"radar_vehicles", "radar_men", "radar_fires", "radar_injuries"};
// The index is shared with kRadarFilterIds, mFilters and the flag list in HandleEvent; reordering
// one means reordering all of them.
constexpr const char* kRadarFilterStems[4] = {"btn_map-vehicles", "btn_map-staff", "btn_map-fire", "btn_map-casualty"};
constexpr int kRadarStateNormal = 1;
constexpr int kRadarStateOver = 2;
constexpr int kRadarStatePressed = 3;

// A layout value as a float raised to 1 when below.
float RadarSizeValue(const char16_t* value) {
  // Text that is no number parses as 0 and so becomes 1, as does "0.5"; infinity and NaN are
  // caught by isfinite.
  const float v = static_cast<float>(std::atof(BLWString(value).ToNarrow().GetText()));
  return std::isfinite(v) && v >= 1.0f ? v : 1.0f;
}

// A layout colour: "AARRGGBB" or "RRGGBB" (opaque) in hexadecimal.
uint32_t RadarColorValue(const char16_t* value) {
  const BLString text = BLWString(value).ToNarrow();
  const char* digits = text.GetText();
  if (digits[0] == '#') ++digits;
  const uint32_t parsed = static_cast<uint32_t>(std::strtoul(digits, nullptr, 16));
  // The length is taken after a leading '#' is skipped. "#FF8000" has six digits and becomes
  // 0xFFFF8000, while "80FF8000" has eight and keeps its own alpha of 0x80.
  return std::strlen(digits) <= 6 ? (0xFF000000u | parsed) : parsed;
}

// Reorders the packed value into red, green, blue, alpha: 0x80FF4000 becomes {255, 64, 0, 128}.
BLColor RadarArgb(uint32_t argb) {
  return BLColor{static_cast<uint8_t>((argb >> 16) & 0xFF), static_cast<uint8_t>((argb >> 8) & 0xFF),
                 static_cast<uint8_t>(argb & 0xFF), static_cast<uint8_t>((argb >> 24) & 0xFF)};
}

// Update calls this and its counterpart every frame, so they act only on a change of state and
// accept null for elements that are not bound.
void RadarWakeElement(UIElement* element) {
  if (element != nullptr && element->IsSleeping()) element->WakeUp();
}
void RadarSleepElement(UIElement* element) {
  if (element != nullptr && !element->IsSleeping()) element->Sleep();
}

// The element's drawn corner on the screen.
void RadarScreenCorner(const UIElement& element, float& x, float& y) {
  UITransform absolute;
  element.GetAbsoluteTransform(absolute);
  x = absolute.GetAbsoluteLeft();
  y = absolute.GetAbsoluteTop();
}

bool RadarFiniteVec(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The squad departments' kinds: 1 fire, 2 police, 3 ambulance, 4 civil protection.
int RadarDepartmentKind(int department) {
  switch (department) {
    case 1:
      return kRadarFireDeptPerson;
    case 2:
      return kRadarPolicePerson;
    case 3:
      return kRadarAmbulancePerson;
    case 4:
      return kRadarCivilProtectionPerson;
    default:
      return kRadarNone;
  }
}

}  // namespace

const char* RadarKindName(int kind) { return kind >= 0 && kind < kRadarKindCount ? kRadarKindNames[kind] : ""; }

// The comparison is exact, unlike that of the attribute names in ProcessAttribute, which ignores
// case.
int RadarKindFromName(const char* name) {
  if (name == nullptr) return kRadarNone;
  for (int kind = 0; kind < kRadarKindCount; ++kind)
    if (std::strcmp(kRadarKindNames[kind], name) == 0) return kind;
  return kRadarNone;
}

// Index 2 with an empty form gives "base:gui/radar/btn_map-fire.dds", and with "down" it gives
// "base:gui/radar/btn_map-fire_down.dds". An index out of range gives an empty string.
BLWString RadarFilterImage(int index, const char* form) {
  if (index < 0 || index > 3) return BLWString();
  BLString name = BLString("base:gui/radar/") + kRadarFilterStems[index];
  if (form != nullptr && form[0] != '\0') name = name + "_" + form;
  return BLWString(name + ".dds");
}

// The order of the tests is the priority. A hidden vehicle is never shown, damage outranks
// ownership, and another player's vehicle outranks its type. A burning vehicle of type 22 is a
// mission spot in freeplay, but an ambulance vehicle elsewhere if nothing earlier applies.
int RadarVehicleKind(const RadarVehicleFacts& vehicle, bool freeplay, bool multiplayer) {
  if (vehicle.hidden) return kRadarNone;
  if (vehicle.wrecked || vehicle.eventDamaged || (freeplay && vehicle.burning)) return kRadarMissionSpot;
  if (multiplayer && vehicle.otherPlayer && !vehicle.civil) return kRadarTeammateVehicle;
  const int t = vehicle.type;
  if (t >= 20 && t <= 24) return kRadarAmbulanceVehicle;
  if ((t >= 5 && t <= 13) || t == 200 || t == 201 || t == 410 || t == 411) return kRadarFireDeptVehicle;
  if ((t >= 14 && t <= 18) || (t >= 300 && t <= 303)) return kRadarPoliceVehicle;
  if ((t >= 1 && t <= 4) || (t >= 100 && t <= 102)) return kRadarCivilProtectionVehicle;
  if (t == 28) return kRadarGangster;
  return kRadarNone;
}

int RadarPersonKind(const RadarPersonFacts& person, bool multiplayer) {
  // Tested before all else, so this flag yields a casualty even for a hidden or held person.
  if (person.radarCasualty) return kRadarInjured;
  constexpr int kCivilian = 1, kSquad = 2, kGangster = 3, kAnimal = 5;
  // A casualty's state outranks the role: a drowning squad member is injured here, not a member of
  // a department. Animals and persons that are hidden, held or otherwise flagged get no icon at
  // all rather than falling back to their role.
  if (person.injury > 0 || person.contaminated || person.drowning) {
    if (person.roleType == kAnimal || person.hidden || person.hiddenFlag || person.topFlag || person.held ||
        person.rescueDog)
      return kRadarNone;
    return kRadarInjured;
  }
  switch (person.roleType) {
    case kSquad:
      if (multiplayer && person.otherPlayer) return kRadarTeammatePerson;
      // For squad persons the behaviour field carries the department number, so a value outside 1
      // to 4 gives no icon.
      return RadarDepartmentKind(person.behaviour);
    case kGangster:
      if (person.escapeMarker) return kRadarGangster;
      if (person.behaviour == 7 || person.behaviour == 11 || person.behaviour == 12) return kRadarMissionSpot;
      return kRadarNone;
    case kAnimal:
      return person.behaviour == 10 || person.behaviour == 41 ? kRadarGangster : kRadarNone;
    case kCivilian:
    // Roles not listed above are treated like civilians.
    default:
      if (person.escapeMarker || person.zombie) return kRadarGangster;
      return person.behaviour == 16 ? kRadarMissionSpot : kRadarNone;
  }
}

// ---------------------------------------------------------------------------------------------
// Life and layout
// ---------------------------------------------------------------------------------------------

Radar::Radar()
    : mVehicleFacts(new std::vector<RadarVehicleFacts>()),
      mPersonFacts(new std::vector<RadarPersonFacts>()),
      mObjectFacts(new std::vector<RadarObjectFacts>()) {}

Radar::~Radar() {
  // The icons are children of "radar_clip" and go with the window's children.
  delete mVehicleFacts;
  // The three lists are allocated in the constructor and filled again on every refresh, so they
  // live exactly as long as the radar.
  delete mPersonFacts;
  delete mObjectFacts;
}

// Accepts the kinds' own tags directly below the root; everything else is left to the base window.
// ProcessAttribute uses the same depth test, and the two must agree for a kind's attributes to
// arrive.
bool Radar::IsValidNode(const UILoadContext& context) {
  if (context.Depth() == 1 && RadarKindFromName(context.Tag(0)) != kRadarNone) return true;
  return CTrvBaseWindow::IsValidNode(context);
}

// Runs while the layout file is loading and fills mKinds, from which PlaceIcon later styles new
// icons. An attribute unknown to a kind still goes to the base window.
bool Radar::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  const int kind = context.Depth() == 1 ? RadarKindFromName(context.Tag(0)) : kRadarNone;
  if (kind == kRadarNone) return CTrvBaseWindow::ProcessAttribute(context, name, value);
  Kind& record = mKinds[kind];
  if (strcasecmp(name, "image") == 0) {
    record.image = BLWString(value);
  } else if (strcasecmp(name, "imagewidth") == 0) {
    record.imageWidth = RadarSizeValue(value);
  } else if (strcasecmp(name, "imageheight") == 0) {
    record.imageHeight = RadarSizeValue(value);
  } else if (strcasecmp(name, "width") == 0) {
    record.width = RadarSizeValue(value);
  } else if (strcasecmp(name, "height") == 0) {
    record.height = RadarSizeValue(value);
  } else if (strcasecmp(name, "color") == 0 || strcasecmp(name, "imagecolor") == 0) {
    // Both spellings write the same field, so the later one in the file wins.
    record.color = RadarColorValue(value);
  } else {
    return CTrvBaseWindow::ProcessAttribute(context, name, value);
  }
  return true;
}

// Only forgets the pointers; the elements belong to the window. Clearing mLoaded also stops Update
// and HandleEvent from using them.
void Radar::Unbind() {
  mBackground = mBox = mSquare = mDisplay = nullptr;
  mMap = mMapButton = mOpenButton = mCloseButton = nullptr;
  for (UIGeneralButton*& button : mFilters) button = nullptr;
  mClip = nullptr;
  mLoaded = false;
}

void Radar::DropIcons() {
  // The elements belong to "radar_clip"; only the records go.
  mIcons.clear();
  // The pools point at children of the clip too, so keeping them past a reload would leave
  // pointers to elements that are gone.
  for (Kind& kind : mKinds) kind.pool.clear();
}

// Loads and binds the whole window, or returns false with nothing bound. Records and pointers of
// an earlier layout are dropped first, since they refer to its elements.
bool Radar::LoadLayout() {
  DropIcons();
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "TRVInterface::Radar");
  mBackground = bind.Required<UIElement>("radarbackground");
  mBox = bind.Required<UIElement>("radarbox");
  bind.Required("radar_map", mMap);
  bind.Required("radar_map_button", mMapButton);
  mSquare = bind.Required<UIElement>("radar_square");
  for (int i = 0; i < 4; ++i) bind.Required(kRadarFilterIds[i], mFilters[i]);
  mDisplay = bind.Required<UIElement>("radardisplay");
  bind.Required("radar_clip", mClip);
  bind.Required("btnOpen", mOpenButton);
  bind.Required("btnClose", mCloseButton);
  // One missing element fails the whole load, which is why the code after this point uses the
  // bound pointers without null tests.
  if (!bind.Ok()) {
    Unbind();
    Clear();
    return false;
  }
  // The window starts out in the open arrangement, as ToggleOpen leaves it after sliding in: the
  // open button asleep and the close button awake.
  mOpenButton->Sleep();
  // The map button takes presses while the HUD's button filter is on.
  mMapButton->SetUnfiltered(true);
  const float w = eng::kGuiScreenWidth;
  SetSlide(w - kOpenInset, 0.0f, w - kClosedInset, 0.0f, kSlideSeconds, false);
  // Kept to the top right corner of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMax, kUIEdgeMin);
  // Resets the drawn area to the full picture, so it has to come before the bounds are applied
  // again below.
  SetMapSize(mMap->GetWidth(), mMap->GetHeight());
  for (int i = 0; i < 4; ++i) SetFilterImages(i, true);
  mLastRefresh = 0.0;
  // These rules are set in code and not by the layout. PlaceIcon refuses a freeplayOnly kind
  // outside freeplay, Prune keeps persistent kinds without a new report, and fires are not merged,
  // so neighbouring fires each get an icon.
  mKinds[kRadarMissionSpot].freeplayOnly = true;
  mKinds[kRadarTfmbSpot].persistent = true;
  mKinds[kRadarFgrbSpot].persistent = true;
  mKinds[kRadarFire].merge = false;
  if (auto* text = dynamic_cast<UIStaticText*>(FindElement("text"))) text->SetTextId(BLWString(u"ID_HEADLINE_RADAR"));
  mLoaded = true;
  // The picture and the bounds may have been set before the elements existed. They were stored
  // then and are applied now to the new map and clip.
  if (!mMapImage.IsEmpty()) SetMapImage(mMapImage);
  if (mBoundsSet) SetWorldBounds(mMaxX, mMaxY, mMinX, mMinY);
  return true;
}

void Radar::SetMapSize(float width, float height) {
  // Sizes of zero or less become 1, because SetWorldBounds divides by the height and by the
  // resulting aspect.
  mMapWidth = width > 0.0f ? width : 1.0f;
  mMapHeight = height > 0.0f ? height : 1.0f;
  mDrawWidth = mMapWidth;
  mDrawHeight = mMapHeight;
  mOffsetX = mOffsetY = 0.0f;
}

// The icon records and bound pointers go before the base class clears the window they point into.
// The filters return to on, and the bounds and bookmarks count as unset.
void Radar::Clear() {
  DropIcons();
  Unbind();
  mShowVehicles = mShowMen = mShowFires = mShowInjuries = true;
  mBoundsSet = false;
  for (Bookmark& bookmark : mBookmarks) bookmark.isSet = false;
  CTrvBaseWindow::Clear();
}

void Radar::Sleep() {
  CTrvBaseWindow::Sleep();
  // The square is put to sleep on its own; Update wakes it again once the window is awake, shown
  // and no longer sliding.
  RadarSleepElement(mSquare);
}

// Makes a plain button look like a switch. While a filter is on, its normal face is the "down"
// picture and its pressed face the plain one; while it is off, the two are exchanged.
void Radar::SetFilterImages(int index, bool on) {
  UIGeneralButton* button = mFilters[index];
  if (button == nullptr) return;
  const BLWString plain = RadarFilterImage(index, "");
  const BLWString down = RadarFilterImage(index, "down");
  button->SetStateImage(on ? down : plain, kRadarStateNormal);
  button->SetStateImage(RadarFilterImage(index, "over"), kRadarStateOver);
  button->SetStateImage(on ? plain : down, kRadarStatePressed);
}

// ---------------------------------------------------------------------------------------------
// The map
// ---------------------------------------------------------------------------------------------

void Radar::SetMapImage(const BLWString& url) {
  // Kept even without a map element, so that LoadLayout can apply it later.
  mMapImage = url;
  if (mMap != nullptr) mMap->SetImage(url);
}

// Fits the world rectangle into the map picture without distortion and centres it. Note the order
// of the arguments: both maxima come before the minima.
void Radar::SetWorldBounds(float maxX, float maxY, float minX, float minY) {
  // The comparisons also rule out equal edges, which would make WorldToMap divide by zero.
  if (!std::isfinite(maxX) || !std::isfinite(maxY) || !std::isfinite(minX) || !std::isfinite(minY) ||
      !(maxX > minX) || !(maxY > minY)) {
    // An empty or broken rectangle maps nothing.
    mBoundsSet = false;
    return;
  }
  mMaxX = maxX;
  mMaxY = maxY;
  mMinX = minX;
  mMinY = minY;
  mBoundsSet = true;
  mAspect = (maxX - minX) / (maxY - minY);
  // For a 200 by 100 picture the limit is 2. A world of 4000 by 1000 has aspect 4 and is drawn 200
  // by 50 with offsetY 25; one of 1000 by 1000 has aspect 1 and is drawn 100 by 100 with offsetX
  // 50.
  if (mAspect >= mMapWidth / mMapHeight) {
    mDrawWidth = mMapWidth;
    mDrawHeight = mMapWidth / mAspect;
    mOffsetX = 0.0f;
    mOffsetY = (mMapHeight - mDrawHeight) * 0.5f;
  } else {
    mDrawHeight = mMapHeight;
    mDrawWidth = mAspect * mMapHeight;
    mOffsetY = 0.0f;
    mOffsetX = (mMapWidth - mDrawWidth) * 0.5f;
  }
  if (mClip != nullptr) {
    // The clip covers just the drawn area, so a child's position is the map position less the
    // offsets. PlaceIcon and Prune subtract them for that reason.
    mClip->SetPosition(mOffsetX, mOffsetY);
    mClip->SetSize(mDrawWidth, mDrawHeight);
  }
}

// World y grows upwards and map y downwards, hence the 1 - v. With a world from 0 to 1000 on both
// axes drawn 100 by 100 at offsetX 50, the point (250, 750) lands at (75, 25). Points outside the
// bounds are not refused; they give positions outside the drawn area.
bool Radar::WorldToMap(float x, float y, float& mapX, float& mapY) const {
  if (!mBoundsSet) return false;
  mapX = (x - mMinX) * mDrawWidth / (mMaxX - mMinX) + mOffsetX;
  mapY = (1.0f - (y - mMinY) / (mMaxY - mMinY)) * mDrawHeight + mOffsetY;
  return true;
}

bool Radar::MapToWorld(float mapX, float mapY, float& x, float& y) const {
  // NaN would pass every range test below, since its comparisons are false, so it has to be caught
  // here.
  if (!mBoundsSet || !std::isfinite(mapX) || !std::isfinite(mapY)) return false;
  if (mapX < 0.0f || mapY < 0.0f || mapX > mMapWidth || mapY > mMapHeight) return false;
  const float u = (mapX - mOffsetX) / mDrawWidth;
  const float v = (mapY - mOffsetY) / mDrawHeight;
  // Refuses the empty strips beside the drawn area. With offsetX 50 and a drawn width of 100, mapX
  // 20 gives u = -0.3.
  if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return false;
  x = mMinX + (mMaxX - mMinX) * u;
  y = mMaxY - (mMaxY - mMinY) * v;
  return true;
}

bool Radar::IsPointOnMap(float x, float y) const {
  if (mMapButton == nullptr || !mBoundsSet) return false;
  float left = 0.0f, top = 0.0f;
  RadarScreenCorner(*mMapButton, left, top);
  const float mapX = x - left;
  const float mapY = y - top;
  if (mapX < 0.0f || mapY < 0.0f || mapX > mMapButton->GetWidth() || mapY > mMapButton->GetHeight()) return false;
  float wx = 0.0f, wy = 0.0f;
  // The world point itself is thrown away; the call only decides whether the point lies on the
  // drawn area rather than in a strip beside it.
  return MapToWorld(mapX, mapY, wx, wy);
}

// ---------------------------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------------------------

int Radar::CountIcons(int kind) const {
  int count = 0;
  for (const Icon& icon : mIcons)
    if (icon.kind == kind && icon.active) ++count;
  return count;
}

// Reports one sighting. It either confirms an icon of the same kind nearby or adds a new one,
// taking the element from the kind's pool if it can. A kind out of range, a position that is not
// finite or missing bounds are silently ignored.
void Radar::PlaceIcon(const eng::Vec3& position, int kind, bool blink) {
  if (kind < 0 || kind >= kRadarKindCount) return;
  Kind& record = mKinds[kind];
  RadarWorld& world = GetRadarWorld();
  if (record.freeplayOnly && !world.IsFreeplayRunning()) return;
  float x = 0.0f, y = 0.0f;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !WorldToMap(position.x, position.y, x, y)) return;
  const double now = world.Now();
  if (record.merge) {
    // The first active icon within kMergeDistance takes the sighting, even if a later one is
    // nearer. Its position stays put for now: the closest sighting is remembered as the candidate,
    // and Prune moves the icon after all sightings are in.
    for (Icon& icon : mIcons) {
      if (icon.kind != kind || !icon.active) continue;
      const float distance = std::hypot(icon.x - x, icon.y - y);
      if (distance > kMergeDistance) continue;
      icon.seen = true;
      if (!blink || icon.blinking) {
        if (distance < icon.nearest) {
          icon.nearest = distance;
          icon.candidateX = x;
          icon.candidateY = y;
        }
      } else {
        // A request to blink starts a fresh blink period only on an icon that is not blinking yet.
        // Setting nearest to 0 fixes the candidate for this refresh, as no distance is below 0.
        icon.blinking = true;
        icon.startTime = now;
        icon.nearest = 0.0f;
        icon.candidateX = x;
        icon.candidateY = y;
      }
      return;
    }
  }
  // Bounds can be set before a layout is loaded, so there may be no parent for a new icon yet.
  if (mClip == nullptr) return;
  UIStaticBitmap* element = nullptr;
  if (!record.pool.empty()) {
    // Pools are kept per kind, so a reused element already has the right size, colour and picture
    // and only needs waking and placing.
    element = record.pool.back();
    record.pool.pop_back();
  } else {
    UIManager* manager = UIManager::Get();
    element = manager != nullptr ? dynamic_cast<UIStaticBitmap*>(manager->CreateElement("UIStaticBitmap", true)) : nullptr;
    if (element == nullptr) element = new UIStaticBitmap();
    element->SetSize(record.width > 0.0f ? record.width : 8.0f, record.height > 0.0f ? record.height : 8.0f);
    if (record.imageWidth > 0.0f) element->SetImageWidth(record.imageWidth);
    if (record.imageHeight > 0.0f) element->SetImageHeight(record.imageHeight);
    element->SetImageColor(RadarArgb(record.color));
    // Icons lie over the map, but the events that HandleEvent turns into orders and pings come
    // from the map button, so icons must not be picked instead.
    element->SetPickable(false);
    if (!record.image.IsEmpty()) element->SetBitmap(record.image, false);
    // Fire icons lie below; the others are drawn in front of them, next to the square.
    if (kind == kRadarFire || mSquare == nullptr || mSquare->GetParent() != mClip) {
      mClip->AddChildBack(element);
      if (kind != kRadarFire && mSquare == nullptr) mClip->BringChildToFront(element);
    } else {
      // The element has to be a child of the clip before it can be moved within it. The test above
      // has made sure that the square is a child of the same clip.
      mClip->AddChildBack(element);
      mClip->MoveChildBefore(element, mSquare);
    }
  }
  element->WakeUp();
  // Centres the icon on the point in clip coordinates: at x 75 with offsetX 50 and a width of 8,
  // the left edge is 75 - 50 - 4 = 21.
  element->SetPosition(x - mOffsetX - element->GetWidth() * 0.5f, y - mOffsetY - element->GetHeight() * 0.5f);
  Icon icon;
  icon.element = element;
  icon.kind = kind;
  icon.x = icon.candidateX = x;
  icon.y = icon.candidateY = y;
  icon.startTime = now;
  // Counts as reported, so the Prune that ends the current refresh keeps it.
  icon.seen = true;
  icon.blinking = blink;
  icon.active = true;
  mIcons.push_back(icon);
}

void Radar::SetBlinking(const eng::Vec3& position, int kind, bool on) {
  float x = 0.0f, y = 0.0f;
  if (!WorldToMap(position.x, position.y, x, y)) return;
  for (Icon& icon : mIcons) {
    // Exact comparison works because equal input gives equal map coordinates. A point that was
    // merged into a neighbour's icon matches nothing.
    if (icon.kind != kind || icon.x != x || icon.y != y) continue;
    if (on) {
      if (!IsAwakeAndShown()) continue;
      icon.blinking = true;
      icon.startTime = GetRadarWorld().Now();
      if (icon.element != nullptr) icon.element->WakeUp();
    } else {
      icon.blinking = false;
      if (icon.element != nullptr) icon.element->Sleep();
    }
  }
}

// Destroys the elements, unlike DropIcons, which only forgets them. Active icons and pooled ones
// are both children of the clip, so both sets are detached before being deleted.
void Radar::RemoveAllIcons() {
  UIManager* manager = UIManager::Get();
  auto destroy = [&](UIStaticBitmap* element) {
    if (element == nullptr) return;
    if (mClip != nullptr) mClip->DetachChild(element);
    if (manager != nullptr)
      manager->DeleteElement(element);
    else
      delete element;
  };
  for (Icon& icon : mIcons) destroy(icon.element);
  for (Kind& kind : mKinds) {
    for (UIStaticBitmap* element : kind.pool) destroy(element);
    kind.pool.clear();
  }
  mIcons.clear();
}

void Radar::UpdateBlinking() {
  const double now = GetRadarWorld().Now();
  for (Icon& icon : mIcons) {
    if (!icon.blinking || !icon.active) continue;
    const double age = now - icon.startTime;
    // Persistent kinds blink without a time limit; others stop after kBlinkSeconds.
    if (age < kBlinkSeconds || mKinds[icon.kind].persistent) {
      // A negative age is counted as 0, because fmod keeps the sign and would otherwise give a
      // phase below the period's start.
      const bool visible = std::fmod(age < 0.0 ? 0.0 : age, kBlinkPeriod) < kBlinkOn;
      if (icon.element != nullptr) {
        if (visible)
          RadarWakeElement(icon.element);
        else
          RadarSleepElement(icon.element);
      }
    } else {
      // The record stays in the list. The next Prune removes it unless a refresh has reported it
      // again.
      icon.blinking = false;
    }
  }
}

void Radar::RefreshIcons(bool force) {
  RadarWorld& world = GetRadarWorld();
  const double now = world.Now();
  // Called every frame, but the work is done at most once per kRefreshSeconds unless forced.
  if (!force && now - mLastRefresh < kRefreshSeconds) return;
  mLastRefresh = now;
  // Opens the mark and sweep cycle that Prune closes. Resetting nearest lets the first sighting
  // within reach become the candidate.
  for (Icon& icon : mIcons) {
    icon.seen = false;
    icon.nearest = kFarAway;
  }
  RefreshVehicles();
  RefreshPersons();
  RefreshObjects();
  const bool freeplay = world.IsFreeplayRunning();
  if (freeplay) {
    // mPoints is a scratch list shared by all the collecting calls here, so each batch has to be
    // placed before the next call.
    world.CollectEventObjects(mPoints);
    for (const eng::Vec3& point : mPoints) PlaceIcon(point, kRadarMissionSpot, false);
    // The railway lines' crossings.
    world.CollectRailwayObjects(mPoints);
    for (const eng::Vec3& point : mPoints) PlaceIcon(point, kRadarMissionSpot, false);
  }
  const int selected = world.GetFirstSelectedVehicleType();
  if (selected == 12 || selected == 13) {
    world.CollectWaitingPoints(selected == 12 ? 7 : 6, mPoints);
    for (const eng::Vec3& point : mPoints) PlaceIcon(point, kRadarTfmbSpot, false);
  }
  Prune();
}

void Radar::RefreshVehicles() {
  RadarWorld& world = GetRadarWorld();
  const bool freeplay = world.IsFreeplayRunning();
  const bool multiplayer = world.IsMultiplayer();
  world.CollectVehicles(*mVehicleFacts);
  for (const RadarVehicleFacts& vehicle : *mVehicleFacts) {
    const int kind = RadarVehicleKind(vehicle, freeplay, multiplayer);
    if (kind == kRadarNone) continue;
    // The filter hides only vehicles that are not civil; a civil one with a kind is shown
    // regardless.
    if (vehicle.civil || mShowVehicles) PlaceIcon(eng::Vec3{vehicle.x, vehicle.y, 0.0f}, kind, false);
  }
}

void Radar::RefreshPersons() {
  RadarWorld& world = GetRadarWorld();
  const bool multiplayer = world.IsMultiplayer();
  world.CollectPersons(*mPersonFacts);
  constexpr int kSquad = 2, kGangster = 3;
  for (const RadarPersonFacts& person : *mPersonFacts) {
    const int kind = RadarPersonKind(person, multiplayer);
    if (kind == kRadarNone) continue;
    const eng::Vec3 at{person.x, person.y, 0.0f};
    // The split goes by injury and not by kind. The men filter governs uninjured squad persons,
    // the injuries filter governs persons with an injury above 0, and no filter applies to the
    // rest.
    if (person.injury <= 0) {
      if (person.roleType == kSquad) {
        if (person.visible && mShowMen) PlaceIcon(at, kind, false);
      } else if (person.roleType == kGangster && person.inVisibleCivilVehicle) {
        PlaceIcon(eng::Vec3{person.vehicleX, person.vehicleY, 0.0f}, kind, false);
      } else if (person.visible) {
        PlaceIcon(at, kind, false);
      }
    } else if (person.visible && mShowInjuries) {
      PlaceIcon(at, kind, false);
    }
  }
}

void Radar::RefreshObjects() {
  RadarWorld& world = GetRadarWorld();
  const bool freeplay = world.IsFreeplayRunning();
  // Outside freeplay the objects are collected only if at least one of the mission counters is not
  // 0. The || stops asking after the first such counter.
  if (!freeplay) {
    bool any = false;
    for (const char* counter : kObjectCounters) any = any || world.GetMissionCounter(counter) != 0;
    if (!any) return;
  }
  world.CollectObjects(*mObjectFacts);
  int count = 0;
  for (const RadarObjectFacts& object : *mObjectFacts) {
    // Exactly kMaxObjects objects are handled; the next one ends the loop.
    if (++count > RadarWorld::kMaxObjects) break;
    const eng::Vec3 at{object.x, object.y, 0.0f};
    // Fire outranks an object's other roles. With the fire filter off, a burning object gets no
    // icon at all, not one of another kind.
    if (object.burning) {
      if (mShowFires) PlaceIcon(at, kRadarFire, false);
    } else if (!freeplay) {
      if (object.visible && object.borderMarker)
        PlaceIcon(at, kRadarBorder, true);
      else if (object.trapsInjured && object.pullable && !object.recoverable && !object.bulldozable && mShowInjuries)
        PlaceIcon(at, kRadarInjured, false);
    } else if ((object.usable && object.useLink) || (object.usable && object.objectType == 5) ||
               object.objectType == 30) {
      PlaceIcon(at, kRadarMissionSpot, false);
    } else if (object.pullable && object.trapsInjured) {
      PlaceIcon(at, kRadarInjured, false);
    }
  }
}

// Ends a refresh: keeps what was reported, is blinking or is persistent, moves merged icons to
// their best sighting and retires the others. Pings rely on the blinking test, since no refresh
// reports them.
void Radar::Prune() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mIcons.size(); ++i) {
    Icon& icon = mIcons[i];
    if (icon.active && (icon.seen || icon.blinking || mKinds[icon.kind].persistent)) {
      if (icon.candidateX != icon.x || icon.candidateY != icon.y) {
        icon.x = icon.candidateX;
        icon.y = icon.candidateY;
        if (icon.element != nullptr)
          icon.element->SetPosition(icon.x - mOffsetX - icon.element->GetWidth() * 0.5f,
                                    icon.y - mOffsetY - icon.element->GetHeight() * 0.5f);
      }
      // Closes the gaps in place and keeps the order. If the second of five icons goes, the later
      // three move up by one and the list is cut to four.
      if (kept != i) mIcons[kept] = icon;
      ++kept;
    } else if (icon.element != nullptr) {
      // The element stays a sleeping child of the clip, ready for PlaceIcon. Fires pass through
      // here constantly: as they never merge, each refresh adds new records and retires the
      // previous ones.
      icon.element->Sleep();
      mKinds[icon.kind].pool.push_back(icon.element);
    }
  }
  mIcons.resize(kept);
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

bool Radar::IsAwakeAndShown() const { return mLoaded && IsOpen() && !IsSleeping() && IsShown(); }

void Radar::Update() {
  CTrvBaseWindow::Update();
  RadarWorld& world = GetRadarWorld();
  if (!mLoaded || !mBoundsSet || !world.IsMissionRunning()) return;
  if (IsAwakeAndShown()) {
    UpdateBlinking();
    RefreshIcons(false);
  }
  // Waits for the end of the slide, so the square does not show while the window is still moving.
  if (!IsSleeping() && !IsSliding() && IsShown()) RadarWakeElement(mSquare);
  if (IsShown()) UpdateCameraMarker();
  // Holding the button drags the camera along frame by frame. Ctrl is excluded because a press
  // with Ctrl is a ping.
  if (mMapButton != nullptr && mMapButton->GetState() == kRadarStatePressed && !world.IsCtrlDown())
    MoveCameraToCursor();
}

void Radar::UpdateCameraMarker() {
  // The flag is taken and cleared before any early return, so it lasts for one call.
  // MoveCameraToCursor sets it later in Update, and the marker therefore holds still in the
  // following frame.
  const bool movedByRadar = mCameraMovedByRadar;
  mCameraMovedByRadar = false;
  eng::Vec3 lookAt{0.0f, 0.0f, 0.0f};
  float heading = 0.0f;
  RadarWorld& world = GetRadarWorld();
  if (mDisplay == nullptr || !world.GetCameraView(lookAt, heading)) return;
  if (!world.IsInCameraArea(lookAt.x, lookAt.y)) return;
  float x = 0.0f, y = 0.0f;
  if (!WorldToMap(lookAt.x, lookAt.y, x, y)) return;
  // Brings the heading into 0 to 360: -90 stays -90 after fmod and becomes 270.
  heading = std::fmod(heading, 360.0f);
  if (heading < 0.0f) heading += 360.0f;
  // The marker is drawn turned about its corner the way every turned element is: by the heading
  // anticlockwise on the screen (north up, the heading counted anticlockwise from east). The
  // corner's offset turns alike, so that the picture's middle stays on the look-at point.
  const float radians = heading * 3.14159265f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  // At heading 0 the offset is added to both x and y; at 90 it is added to x and subtracted from
  // y.
  x += kMarkerOffset * c + kMarkerOffset * s;
  y += kMarkerOffset * c - kMarkerOffset * s;
  if (movedByRadar) return;
  x = std::fmin(x, mOffsetX + mDrawWidth - 1.0f);
  y = std::fmin(y, mOffsetY + mDrawHeight - 1.0f);
  mDisplay->SetRotation(heading);
  mDisplay->SetPosition(x, y);
}

// ---------------------------------------------------------------------------------------------
// Events and the cursor
// ---------------------------------------------------------------------------------------------

void Radar::ToggleOpen() {
  // The square disappears before the window slides out. When sliding in it is not woken here, as
  // Update does that after the slide.
  if (IsShown()) {
    RadarSleepElement(mSquare);
    SlideOut();
    RadarWakeElement(mOpenButton);
    RadarSleepElement(mCloseButton);
  } else {
    SlideIn(0.0f);
    RadarSleepElement(mOpenButton);
    RadarWakeElement(mCloseButton);
  }
}

bool Radar::HandleEvent(const UIEvent& event) {
  if (!mLoaded || event.sender == nullptr) return CTrvBaseWindow::HandleEvent(event);
  RadarWorld& world = GetRadarWorld();
  // A plain left press is not consumed here: Update moves the camera from the button's pressed
  // state.
  if (event.sender == mMapButton) {
    if ((event.code == kUIEventPressed || event.code == kUIEventMiddlePressed) && world.IsCtrlDown()) {
      PingAtCursor();
      return true;
    }
    if (event.code == kUIEventRightPressed) {
      OrderAtCursor();
      return true;
    }
  }
  if (event.code == kUIEventPressed) {
    for (int i = 0; i < 4; ++i) {
      if (event.sender != mFilters[i]) continue;
      // Only the flag and the pictures change now. Icons follow at the next refresh, when
      // sightings of a filtered sort are no longer placed and Prune retires them.
      bool* filters[4] = {&mShowVehicles, &mShowMen, &mShowFires, &mShowInjuries};
      *filters[i] = !*filters[i];
      SetFilterImages(i, *filters[i]);
      return true;
    }
  }
  if (event.code == kUIEventClick && (event.sender == mOpenButton || event.sender == mCloseButton)) {
    ToggleOpen();
    return true;
  }
  return CTrvBaseWindow::HandleEvent(event);
}

bool Radar::CursorToWorld(float& x, float& y) const {
  if (mMapButton == nullptr) return false;
  float cx = 0.0f, cy = 0.0f;
  if (!GetRadarWorld().GetCursor(cx, cy)) return false;
  // Element corners are in virtual coordinates, so the cursor has to be converted before the two
  // are subtracted.
  cx = UIManager::ScreenToVirtualX(cx);
  cy = UIManager::ScreenToVirtualY(cy);
  float left = 0.0f, top = 0.0f;
  RadarScreenCorner(*mMapButton, left, top);
  // Measured from the map button but scaled by the map picture's size, so the layout has to give
  // both the same corner.
  const float mapX = cx - left, mapY = cy - top;
  if (mapX < 0.0f || mapY < 0.0f || mapX > mMapButton->GetWidth() || mapY > mMapButton->GetHeight()) return false;
  return MapToWorld(mapX, mapY, x, y);
}

void Radar::OrderAtCursor() {
  float x = 0.0f, y = 0.0f;
  if (CursorToWorld(x, y)) GetRadarWorld().OrderTo(x, y);
}

void Radar::MoveCameraToCursor() {
  float x = 0.0f, y = 0.0f;
  if (!CursorToWorld(x, y)) return;
  RadarWorld& world = GetRadarWorld();
  // A point outside the camera area is used only if it could be clamped; otherwise the camera
  // stays where it is.
  if (!world.IsInCameraArea(x, y) && !world.ClampToCameraArea(x, y)) return;
  world.MoveCameraTo(x, y);
  mCameraMovedByRadar = true;
}

void Radar::PingAtCursor() {
  if (!GetRadarWorld().IsMultiplayer()) return;
  float x = 0.0f, y = 0.0f;
  // The -1 stands for the local player, whose number SendPing looks up.
  if (CursorToWorld(x, y)) SendPing(x, y, -1);
}

// ---------------------------------------------------------------------------------------------
// Pings
// ---------------------------------------------------------------------------------------------

void Radar::SendPing(float x, float y, int player) {
  // The point may come from a peer: it must be a point of this map.
  if (!std::isfinite(x) || !std::isfinite(y) || !mBoundsSet || x < mMinX || x > mMaxX || y < mMinY || y > mMaxY)
    return;
  RadarWorld& world = GetRadarWorld();
  if (player < 0) player = world.GetLocalPlayer();
  // The session kind decides how the ping is passed on: as a report without a player number, as an
  // added ping with one, or not at all. It is shown locally in every case.
  const int kind = world.GetSessionKind();
  if (kind == 6 || kind == 11)
    world.QueueReportPing(x, y);
  else if (kind == 3 || kind == 7 || kind == 9 || kind == 12)
    world.QueueAddPing(player, x, y);
  ShowPing(x, y);
}

void Radar::ShowPing(float x, float y) {
  // Repeats the check because this can be called without SendPing, and PlaceIcon itself would
  // accept a finite point outside the bounds.
  if (!std::isfinite(x) || !std::isfinite(y) || !mBoundsSet || x < mMinX || x > mMaxX || y < mMinY || y > mMaxY)
    return;
  PlaceIcon(eng::Vec3{x, y, 0.0f}, kRadarPing, true);
  GetRadarWorld().PlayPingSound();
}

// ---------------------------------------------------------------------------------------------
// Bookmarks and the saved state
// ---------------------------------------------------------------------------------------------

bool Radar::StoreCameraBookmark(int slot) {
  if (slot < 0 || slot >= kBookmarks) return false;
  Bookmark& bookmark = mBookmarks[slot];
  // On failure the slot is not marked as set, so GoToCameraBookmark cannot use a pose that was
  // never read.
  if (!GetRadarWorld().GetCameraPose(bookmark.position, bookmark.lookAt)) return false;
  bookmark.up = eng::Vec3{0.0f, 0.0f, 1.0f};
  bookmark.isSet = true;
  return true;
}

bool Radar::GoToCameraBookmark(int slot) {
  if (slot < 0 || slot >= kBookmarks || !mBookmarks[slot].isSet) return false;
  GetRadarWorld().QueueCameraMove(mBookmarks[slot].position, mBookmarks[slot].lookAt);
  return true;
}

bool Radar::ClearCameraBookmark(int slot) {
  // False means that there was nothing to clear.
  if (slot < 0 || slot >= kBookmarks || !mBookmarks[slot].isSet) return false;
  mBookmarks[slot].isSet = false;
  return true;
}

// The order of the fields is the format and must match ReadState. Unset slots are written too, so
// the number of values is fixed.
bool Radar::WriteState(BLArchive& archive) {
  archive.WriteBool(IsShown());
  for (const Bookmark& bookmark : mBookmarks) {
    archive.WriteVec3(bookmark.position);
    archive.WriteVec3(bookmark.lookAt);
    archive.WriteVec3(bookmark.up);
    archive.WriteBool(bookmark.isSet);
  }
  return !archive.HasFailed();
}

// Everything is read into locals and checked before anything is applied, so a failed read leaves
// the window and the bookmarks as they were.
bool Radar::ReadState(BLArchive& archive) {
  bool shown = false;
  Bookmark read[kBookmarks];
  archive.ReadBool(shown);
  for (Bookmark& bookmark : read) {
    archive.ReadVec3(bookmark.position);
    archive.ReadVec3(bookmark.lookAt);
    archive.ReadVec3(bookmark.up);
    archive.ReadBool(bookmark.isSet);
  }
  if (archive.HasFailed()) {
    BLConsolePrintf("?TRVInterface::Radar: the saved state is short");
    return false;
  }
  for (const Bookmark& bookmark : read) {
    // All slots are tested, including unset ones. A NaN from the archive would otherwise reach the
    // camera through a bookmark.
    if (!RadarFiniteVec(bookmark.position) || !RadarFiniteVec(bookmark.lookAt) || !RadarFiniteVec(bookmark.up)) {
      BLConsolePrintf("?TRVInterface::Radar: a saved camera bookmark is not finite");
      archive.SetFailed();
      return false;
    }
  }
  for (int slot = 0; slot < kBookmarks; ++slot) mBookmarks[slot] = read[slot];
  // Sets the state directly instead of sliding, and only if it differs from the present one. The
  // two buttons are switched the same way as in ToggleOpen.
  if (shown) {
    if (!IsShown()) {
      SetOpened();
      RadarSleepElement(mOpenButton);
      RadarWakeElement(mCloseButton);
    }
  } else if (IsShown()) {
    SetClosed();
    RadarSleepElement(mSquare);
    RadarWakeElement(mOpenButton);
    RadarSleepElement(mCloseButton);
  }
  return true;
}

}  // namespace TRVInterface
