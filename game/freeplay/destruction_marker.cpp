/*
 * Decides when the damage an incident left may be undone. Once a marker is due, Check asks about
 * the object first and, only when that answers kGoOn, about the surroundings, at a limited rate.
 * Derived types can replace both parts and build them from the static area tests. Clock, view and
 * settings are fetched afresh at each call, so the marker itself holds only plain values that fit
 * a short stored record.
 */
#include "game/freeplay/destruction_marker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/xml.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// Built on first use, so a creator can register from another file's static initialiser in any
// order. Entries start null, meaning no creator.
std::array<DestructionMarkerCreator, EDestructionMarker::kTypeCount>& DestructionMarkerCreators() {
  static std::array<DestructionMarkerCreator, EDestructionMarker::kTypeCount> creators{};
  return creators;
}

// ---- clean-up parameters ----

// The attribute as a number; false (nothing written) when it is missing or not a finite number
// of at least 0.
bool CleanupNumber(const BLXmlElement& element, const char* attribute, double& out) {
  // strtod stops at the first character it cannot use: "12abc" gives 12, while "abc" leaves end at
  // the start and is refused.
  const char16_t* text = element.Attribute(attribute);
  if (text == nullptr) return false;
  const BLString narrow = BLWString(text).ToNarrow();
  char* end = nullptr;
  const double value = std::strtod(narrow.GetText(), &end);
  if (end == narrow.GetText() || !std::isfinite(value) || value < 0.0) return false;
  out = value;
  return true;
}

void CleanupFloat(const BLXmlElement& element, const char* attribute, float& field) {
  double value = 0.0;
  if (CleanupNumber(element, attribute, value) && value <= 1.0e9) field = static_cast<float>(value);
}

// The limit keeps the cast within int32_t; the cast drops fractions, so 2.9 becomes 2.
void CleanupInt(const BLXmlElement& element, const char* attribute, int32_t& field) {
  double value = 0.0;
  if (CleanupNumber(element, attribute, value) && value <= 1.0e6) field = static_cast<int32_t>(value);
}

// ---- area tests ----

// Whether a game object of the square of the half size (metres) around the centre passes the
// test. The route finder's grid hands out the shapes of the cells the square touches; only
// those whose bounds reach into the square count.
template <typename Test>
bool AnyInSquare(const eng::Vec4& centre, float radiusMeters, Test test) {
  // Without a route finder or a scene nothing is found, so the place looks clear to callers.
  ERouteFinder* finder = ERouteFinder::Get();
  const EScene* scene = EScene::Get();
  if (finder == nullptr || scene == nullptr) return false;
  const float r = EDestructionMarker::MetersToUnits(radiusMeters);
  const eng::Vec3 min{centre.x - r, centre.y - r, -1.0e6f};
  const eng::Vec3 max{centre.x + r, centre.y + r, 1.0e6f};
  CollisionShapeSet shapes;
  finder->GetEnvironment().CollectCollisionObjects(min, max, shapes, 0);
  for (ECollisionObject* shape : shapes) {
    const int32_t owner = shape->GetOwner();
    if (owner == -1) continue;
    const eng::Vec3 low = shape->GetBoundsMin();
    const eng::Vec3 high = shape->GetBoundsMax();
    // Touching edges count. With centre.x 1000 and r 200 the square spans 800 to 1200: bounds of
    // 1190 to 1300 pass, bounds of 1210 to 1300 do not. Height is ignored.
    if (high.x < min.x || low.x > max.x || high.y < min.y || low.y > max.y) continue;
    EGenericObject* object = scene->FindGenericObject(owner);
    if (object != nullptr && test(*object)) return true;
  }
  return false;
}

bool IsPersonOrVehicle(const EGenericObject& object) {
  return (object.GetKind() & (AK_PERSON | AK_VEHICLE)) != 0;
}

bool IsBurnable(const EGenericObject& object) {
  return (object.GetKind() & (AK_OBJECT | AK_HOUSE | AK_OPEN_HOUSE)) != 0;
}

constexpr int32_t kBurntOut = 4;

}  // namespace

// ---- CleanupParameters ----

// The first element of each name counts, as everywhere in the parameter files.
void CleanupParameters::Read(const BLXmlElement& cleanup) {
  // Each attribute stands alone: a "wait" with only min="60" sets waitMin to 60 and leaves waitMax
  // as it was.
  if (const BLXmlElement* e = cleanup.FirstChildElement("wait")) {
    CleanupFloat(*e, "min", waitMin);
    CleanupFloat(*e, "max", waitMax);
  }
  if (const BLXmlElement* e = cleanup.FirstChildElement("choppedtree")) {
    CleanupFloat(*e, "safetyradius_nopeople", choppedTreeNoPeople);
    CleanupFloat(*e, "safetyradius_nofire", choppedTreeNoFire);
  }
  if (const BLXmlElement* e = cleanup.FirstChildElement("killedperson")) CleanupFloat(*e, "safetyradius", killedPerson);
  if (const BLXmlElement* e = cleanup.FirstChildElement("deleteobject")) CleanupFloat(*e, "safetyradius", deleteObject);
  if (const BLXmlElement* e = cleanup.FirstChildElement("deletewreck")) CleanupFloat(*e, "safetyradius", deleteWreck);
  if (const BLXmlElement* e = cleanup.FirstChildElement("unburnobject")) CleanupFloat(*e, "safetyradius", unburnObject);
  if (const BLXmlElement* e = cleanup.FirstChildElement("restoreposition")) {
    CleanupFloat(*e, "safetyradius_source", restoreSource);
    CleanupFloat(*e, "safetyradius_destination", restoreDestination);
  }
  if (const BLXmlElement* e = cleanup.FirstChildElement("sliceablecar"))
    CleanupInt(*e, "waitmultiplier", sliceableCarWaitMultiplier);
}

// ---- EDestructionMarker ----

EDestructionMarker::EDestructionMarker(int32_t type, const EGenericObject& object)
    : EDestructionMarker(type, object.GetId(), eng::Point(object.mPosition)) {}

// mViewStartTime copies mCreatedTime, so mCreatedTime must stay declared before it in the class:
// members are initialised in declaration order.
EDestructionMarker::EDestructionMarker(int32_t type, int32_t objectId, const eng::Vec4& position)
    : mCreatedTime(Clock()),
      mPosition{position.x, position.y, position.z, 1.0f},
      mObjectId(objectId),
      mViewStartTime(mCreatedTime),
      mType(type) {}

EDestructionMarker::EDestructionMarker(int32_t type) : mType(type) {}

// The order must match SerializeFrom. At four bytes a number, the nine numbers take 36 bytes; the
// type number the queue writes in front makes 40, which is kMinStoredBytes, so the two change
// together.
bool EDestructionMarker::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mCreatedTime);
  archive.WriteVec3(eng::Xyz(mPosition));
  archive.WriteFloat(mViewRadius);
  archive.WriteInt32(mObjectId);
  archive.WriteFloat(mViewStartTime);
  archive.WriteFloat(mLastCheckTime);
  archive.WriteInt32(mType);
  return !archive.HasFailed();
}

// Everything is read into locals first, so a refused record leaves the marker unchanged.
bool EDestructionMarker::SerializeFrom(BLArchive& archive) {
  float created = 0.0f, viewRadius = 0.0f, viewStart = 0.0f, lastCheck = 0.0f;
  eng::Vec3 position;
  int32_t objectId = -1, type = -1;
  archive.ReadFloat(created);
  archive.ReadVec3(position);
  archive.ReadFloat(viewRadius);
  archive.ReadInt32(objectId);
  archive.ReadFloat(viewStart);
  archive.ReadFloat(lastCheck);
  archive.ReadInt32(type);
  // A record of another type would give its fields to the wrong reader; a time that is not a
  // number would never come due and would hold up every marker behind it.
  if (archive.HasFailed() || type != mType) return false;
  for (float value : {created, viewStart, lastCheck, position.x, position.y, position.z})
    if (!std::isfinite(value)) return false;
  // Times ahead of the clock (a savegame whose game clock was not stored, read into a younger
  // game) count from now: the marker waits its time again instead of the old game's length.
  const float now = Clock();
  // Clamping keeps the age order the queue's Update relies on: stored times 90, 5000 and 6000 read
  // at clock 100 become 90, 100 and 100.
  mCreatedTime = std::min(created, now);
  mPosition = eng::Point(position);
  mViewRadius = viewRadius;
  mObjectId = objectId;
  mViewStartTime = std::min(viewStart, now);
  mLastCheckTime = std::min(lastCheck, now);
  return true;
}

int32_t EDestructionMarker::CheckObject() { return HoldWhileViewed(); }

int32_t EDestructionMarker::CheckSurroundings() { return kGoOn; }

bool EDestructionMarker::IsDue() const { return Clock() - mCreatedTime >= Parameters().waitMin; }

int32_t EDestructionMarker::Check() {
  const int32_t object = CheckObject();
  if (object != kGoOn) return object;
  const float now = Clock();
  // After a test at 1300 that found the place occupied, a call at 1306 just keeps waiting and the
  // next test comes at 1310 at the earliest.
  if (now - mLastCheckTime < kSurroundingsInterval) return kKeepWaiting;
  mLastCheckTime = now;
  return CheckSurroundings();
}

// The view start moves too; otherwise time from before the restart would count towards waitMax and
// end the hold early.
void EDestructionMarker::Restart() {
  mCreatedTime = Clock();
  mViewStartTime = mCreatedTime;
  mLastCheckTime = 0.0f;
}

// The view is sampled only when this runs, so the wait before the first check counts as viewed.
// With the defaults, a marker created at 1000 and in view from its first check at 1300 is let go
// at 1480. If that check finds it out of view and later ones in view, it holds until 1780.
int32_t EDestructionMarker::HoldWhileViewed() {
  const float now = Clock();
  if (!IsInView()) {
    mViewStartTime = now;
    return kGoOn;
  }
  if (now - mViewStartTime < Parameters().waitMax) return kKeepWaiting;
  return kGoOn;
}

bool EDestructionMarker::IsInView() const { return IsPositionInView(mPosition); }

bool EDestructionMarker::IsPositionInView(const eng::Vec4& position) {
  // One screen cannot stand for several players, so the game is asked instead; without a game the
  // place counts as unseen.
  if (GetSceneGameSession().IsMultiplayerSession()) {
    const Game* game = Game::Get();
    return game != nullptr && game->IsNearPlayerView(position);
  }
  const SceneApplication& application = GetSceneApplication();
  float x = 0.0f, y = 0.0f;
  if (!application.ProjectToScreen(eng::Xyz(position), x, y)) return false;
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  // On a screen 1000 wide, x from -200 to 1200 counts, so a change just past the edge is held back
  // too.
  return x >= -kViewMargin * width && x <= (1.0f + kViewMargin) * width && y >= -kViewMargin * height &&
         y <= (1.0f + kViewMargin) * height;
}

bool EDestructionMarker::AnyPlayerUnit(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters,
                     [](const EGenericObject& o) { return IsPersonOrVehicle(o) && o.IsLocalPlayerUnit(); });
}

bool EDestructionMarker::AnyPersonOrVehicle(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters, [](const EGenericObject& o) { return IsPersonOrVehicle(o); });
}

bool EDestructionMarker::AnyFreeInjuredPerson(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters, [](const EGenericObject& o) {
    const auto* person = o.GetKind() == AK_PERSON ? dynamic_cast<const EPerson*>(&o) : nullptr;
    if (person == nullptr || person->GetInjuryState() < 1) return false;
    // The identifiers mark "none" differently: an mAttachedToID of 0 means not carried, while a
    // vehicle id of 0 means inside a vehicle.
    const bool carried = person->mAttachedToID > 0;
    const bool enclosed = person->GetVehicleId() >= 0 || person->IsInContainer() || person->GetOpenHouse() != nullptr;
    return !carried && !enclosed;
  });
}

bool EDestructionMarker::AnyEnclosedPersonCar(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters, [](const EGenericObject& o) {
    const auto* vehicle = o.GetKind() == AK_VEHICLE ? dynamic_cast<const EVehicle*>(&o) : nullptr;
    return vehicle != nullptr && vehicle->HasEnclosedPerson();
  });
}

bool EDestructionMarker::AnyBurning(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters, [](const EGenericObject& o) { return IsBurnable(o) && o.IsBurning(); });
}

bool EDestructionMarker::AnyBurningOrBurnt(const eng::Vec4& centre, float radiusMeters) {
  return AnyInSquare(centre, radiusMeters, [](const EGenericObject& o) {
    // The state test keeps this true after the flames are out, when AnyBurning is already false.
    return IsBurnable(o) && (o.IsBurning() || o.mObjectState == kBurntOut);
  });
}

float EDestructionMarker::Clock() { return GetSceneGameSession().GetGameTime(); }

const CleanupParameters& EDestructionMarker::Parameters() {
  static const CleanupParameters defaults;
  // Looked up on each call, so a controller starting or ending also affects markers already
  // waiting.
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetCleanupParameters() : defaults;
}

// Found again by identifier each time, because the object may be deleted while the marker waits.
EGenericObject* EDestructionMarker::GetObject() const {
  const EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(mObjectId) : nullptr;
}

bool RegisterDestructionMarkerCreator(int32_t type, DestructionMarkerCreator creator) {
  if (type < 0 || type >= EDestructionMarker::kTypeCount) return false;
  DestructionMarkerCreators()[static_cast<size_t>(type)] = creator;
  return true;
}

EDestructionMarker* CreateDestructionMarkerForLoad(int32_t type) {
  // The number can come straight from a stored record, so it is checked before it serves as an
  // index. The caller owns the result.
  if (type < 0 || type >= EDestructionMarker::kTypeCount) return nullptr;
  const DestructionMarkerCreator creator = DestructionMarkerCreators()[static_cast<size_t>(type)];
  return creator != nullptr ? creator() : nullptr;
}
