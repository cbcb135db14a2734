/*
 * Holds what the event kinds share: reading parameters from XML, writing and restoring the record,
 * testing where an event may take place, and the passage from idle to active and back. Init
 * derives an area from the scene's boundaries, and IsValidPosition tests positions against it,
 * against terrain areas reached through a replaceable pointer, and against the controller's event
 * area. MarkActive takes a number from the running controller; Finish reports the outcome before
 * it drops that number. Scene, route finder and controller are looked up at each use, and the code
 * goes on without them when they are absent.
 */
#include "game/freeplay/events/freeplay_event.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"

namespace {

// The adult civilian models events may take as victims or culprits.
constexpr const char* kFreeplayCivilianModels[] = {
    "Civil Docker 01",     "Civil Man 01",          "Civil Man 01 Blue",     "Civil Man 01 White",
    "Civil Man 01 White 2", "Civil Man 02 Blue",    "Civil Man 02 Silver",   "Civil Man 03 Green",
    "Civil Man 03 Grey",   "Civil Man 03 Red",      "Civil Man 04",          "Civil Sailor",
    "Civil Ski 01",        "Civil Ski 02a",         "Civil Ski 02b",         "Civil Woman 03 Blue",
    "Civil Woman 03 Grey", "Civil Woman 03 Red",    "Civil Woman 03 White",  "Civil Woman 06 Red",
    "Civil Woman 06 Yellow", "Civil Worker 01",     "Street Racer 01",       "Street Racer 02",
    "Street Racer 03",     "Civil Minister",        "Civil Woman 02 Red",
};
constexpr const char* kFreeplayGangsterModels[] = {"Gangster 02",  "Gangster 03", "Gangster 04a", "Gangster 04b",
                                                   "Gangster 04c", "Soldier 01",  "Soldier 02"};
constexpr const char* kFreeplayDogModels[] = {"Dog 01"};

// N is deduced from the table, so a table can grow without a count to maintain. The whole name
// must match apart from case: "gangster 04A" is found, "Gangster 04" is not.
template <size_t N>
bool FreeplayPrototypeIn(const EGenericObject* object, const char* const (&models)[N]) {
  const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
  if (prototype == nullptr) return false;
  const BLString name = prototype->mName.ToNarrow();
  for (const char* model : models) {
    if (BLAnsiCompareNoCase(name.GetText(), model) == 0) return true;
  }
  return false;
}

// The attribute "value" of the key's child element, null when either is missing.
const char16_t* FreeplayParameterValue(const BLXmlElement& element, const char* key) {
  const BLXmlElement* child = element.FirstChildElement(key);
  return child != nullptr ? child->Attribute("value") : nullptr;
}

// A parameter's text as Windows-1252 bytes for the C runtime's number readers: on the stack for
// the short texts numbers are written in, else on the heap.
class NarrowNumberText {
 public:
  // The text must not be null. Up to 63 characters fit into mShort with the closing zero; if the
  // text goes on at that point, mLong takes all of it again from the start, not just the rest.
  explicit NarrowNumberText(const char16_t* text) {
    size_t length = 0;
    while (length < sizeof(mShort) - 1 && text[length] != 0) {
      mShort[length] = BLWideToAnsi(text[length]);
      ++length;
    }
    mShort[length] = 0;
    if (text[length] != 0) mLong = BLWString(text).ToNarrow().GetText();
  }
  // The pointer lives only as long as this object, so callers keep the object in a named local
  // while the number is read.
  const char* Get() const { return mLong.empty() ? mShort : mLong.c_str(); }

 private:
  char mShort[64];
  std::string mLong;
};

// The C runtime's wide integer reading: leading blanks, a sign and digits; 0 without digits,
// held to the int32 range.
int32_t FreeplayWideToInt(const char16_t* text) {
  const NarrowNumberText narrow(text);
  errno = 0;
  const long long value = std::strtoll(narrow.Get(), nullptr, 10);
  // Values are held to the limits instead of being cut to 32 bits: "3000000000" gives 2147483647,
  // where a plain cast would turn negative. Reading stops at the first character that is no digit,
  // so "12abc" gives 12.
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

class RouteFinderTerrainAreas final : public FreeplayTerrainAreas {};
RouteFinderTerrainAreas gRouteFinderTerrainAreas;
// Never null, since SetFreeplayTerrainAreas puts the default back for a null argument;
// IsValidPosition relies on this and uses it unchecked.
FreeplayTerrainAreas* gTerrainAreas = &gRouteFinderTerrainAreas;

// The string fields of the record: a stored count of 0 leaves the string as it was, so it is
// emptied first; a longer text than kMaxRecordString fails the archive.
bool FreeplayReadRecordString(BLArchive& archive, BLWString& text) {
  text = BLWString();
  archive.ReadWString(text);
  if (archive.HasFailed()) return false;
  if (text.GetLength() > EFreeplayEvent::kMaxRecordString) {
    // Failing the archive as well as returning false lets callers that look only at HasFailed
    // notice the refusal. A text of exactly kMaxRecordString characters still passes.
    archive.SetFailed();
    return false;
  }
  return true;
}

bool FreeplayFinite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Without a route finder this is false, and IsValidPosition then refuses no position on account of
// the terrain.
bool FreeplayTerrainAreas::IsInAreaOutline(const eng::Vec3& point) const {
  const ERouteFinder* finder = ERouteFinder::Get();
  return finder != nullptr && finder->GetBoxAreaAt2D(point) != nullptr;
}

bool FreeplayTerrainAreas::IsInArea(const eng::Vec3& point) const {
  const ERouteFinder* finder = ERouteFinder::Get();
  return finder != nullptr && finder->GetBoxAreaAt(point) != nullptr;
}

// Returns the areas in use before, so that a caller can put them back later. Ownership is not
// taken: the object passed in must outlive its use here.
FreeplayTerrainAreas* SetFreeplayTerrainAreas(FreeplayTerrainAreas* areas) {
  FreeplayTerrainAreas* before = gTerrainAreas;
  gTerrainAreas = areas != nullptr ? areas : &gRouteFinderTerrainAreas;
  return before;
}

// A null name becomes an empty one. An event with an empty name accepts a record of any kind in
// SerializeFrom and takes over the name found there.
EFreeplayEvent::EFreeplayEvent(const char16_t* typeName) : mTypeName(typeName != nullptr ? typeName : u"") {}

EFreeplayEvent::EFreeplayEvent(const char* typeName) : mTypeName(BLString(typeName != nullptr ? typeName : "").ToWide()) {}

bool EFreeplayEvent::HasTypeName(const char* typeName) const {
  return typeName != nullptr && mTypeName == BLString(typeName).ToWide();
}

// ---------------------------------------------------------------------------------------------
// Record

bool EFreeplayEvent::SerializeTo(BLArchive& archive) {
  // The fields carry no names in the record, so their order and types are the format:
  // SerializeFrom must read exactly this sequence, and a new field has to go into both methods at
  // the same place.
  archive.WriteWString(mTextId);
  archive.WriteWString(mTypeName);
  archive.WriteWString(mSupervisorStart);
  archive.WriteWString(mSupervisorFinish);
  archive.WriteVec3(mAreaMin);
  archive.WriteVec3(mAreaMax);
  archive.WriteBool(mEnabled);
  archive.WriteBool(mMayAppearAsFirstEvent);
  archive.WriteFloat(mAverageFrequency);
  archive.WriteInt32(mPlacedStarts);
  archive.WriteInt32(mOtherTriggers);
  archive.WriteInt32(mHiddenStarts);
  archive.WriteBool(mHiddenStartPending);
  archive.WriteInt32(mResolveValue);
  archive.WriteBool(mActive);
  archive.WriteInt32(mEventId);
  archive.WriteFloat(mWorth);
  archive.WriteBool(mHiddenWorth);
  archive.WriteFloat(mMinDurationBetweenEventsOffset);
  archive.WriteFloat(mCountdown);
  archive.WriteBool(mTextIdInRecentKey);
  return !archive.HasFailed();
}

// Everything is read into locals first, so a refused record leaves the event as it was.
bool EFreeplayEvent::SerializeFrom(BLArchive& archive) {
  BLWString textId, typeName, supervisorStart, supervisorFinish;
  eng::Vec3 areaMin, areaMax;
  bool enabled = false, firstEvent = false, hiddenPending = false, active = false, hiddenWorth = false,
       recentKey = false;
  float frequency = 0.0f, worth = 0.0f, offset = 0.0f, countdown = 0.0f;
  int32_t placed = 0, other = 0, hidden = 0, resolve = 0, eventId = -1;
  if (!FreeplayReadRecordString(archive, textId) || !FreeplayReadRecordString(archive, typeName) ||
      !FreeplayReadRecordString(archive, supervisorStart) || !FreeplayReadRecordString(archive, supervisorFinish))
    return false;
  archive.ReadVec3(areaMin);
  archive.ReadVec3(areaMax);
  archive.ReadBool(enabled);
  archive.ReadBool(firstEvent);
  archive.ReadFloat(frequency);
  archive.ReadInt32(placed);
  archive.ReadInt32(other);
  archive.ReadInt32(hidden);
  archive.ReadBool(hiddenPending);
  archive.ReadInt32(resolve);
  archive.ReadBool(active);
  archive.ReadInt32(eventId);
  archive.ReadFloat(worth);
  archive.ReadBool(hiddenWorth);
  archive.ReadFloat(offset);
  archive.ReadFloat(countdown);
  archive.ReadBool(recentKey);
  // One check covers all the reads since the strings; none of the values is used before it.
  if (archive.HasFailed()) return false;
  // The event reads the record of its own kind: a record of another name would rename the slot,
  // and the kind it stood for would be out of reach for the rest of the game.
  if (!mTypeName.IsEmpty() && !(typeName == mTypeName)) {
    BLConsolePrintf("?EFreeplayEvent::SerializeFrom: the record of %s names the kind %s",
                    mTypeName.ToNarrow().GetText(), typeName.ToNarrow().GetText());
    archive.SetFailed();
    return false;
  }
  // A NaN in the area would make all four comparisons in IsValidPosition false, and the bounds
  // would then let every position through.
  if (!FreeplayFinite(areaMin) || !FreeplayFinite(areaMax) || !std::isfinite(frequency) || !std::isfinite(worth) ||
      !std::isfinite(offset) || !std::isfinite(countdown)) {
    BLConsolePrintf("?EFreeplayEvent::SerializeFrom: %s holds a value that is not finite",
                    typeName.ToNarrow().GetText());
    archive.SetFailed();
    return false;
  }
  // Nothing below can fail, so the event changes either completely or not at all.
  mTextId = std::move(textId);
  mTypeName = std::move(typeName);
  mSupervisorStart = std::move(supervisorStart);
  mSupervisorFinish = std::move(supervisorFinish);
  mAreaMin = areaMin;
  mAreaMax = areaMax;
  mEnabled = enabled;
  mMayAppearAsFirstEvent = firstEvent;
  mAverageFrequency = frequency;
  mPlacedStarts = placed;
  mOtherTriggers = other;
  mHiddenStarts = hidden;
  mHiddenStartPending = hiddenPending;
  mResolveValue = resolve;
  mActive = active;
  mEventId = eventId;
  mWorth = worth;
  mHiddenWorth = hiddenWorth;
  mMinDurationBetweenEventsOffset = offset;
  mCountdown = countdown;
  mTextIdInRecentKey = recentKey;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Parameters

bool EFreeplayEvent::ReadIntParameter(const BLXmlElement& element, const char* key, int32_t& value) {
  // A missing key leaves the value untouched and returns false, which is how defaults survive. A
  // key that is present but holds no digits counts as read and gives 0.
  const char16_t* text = FreeplayParameterValue(element, key);
  if (text == nullptr) return false;
  value = FreeplayWideToInt(text);
  return true;
}

bool EFreeplayEvent::ReadFloatParameter(const BLXmlElement& element, const char* key, float& value) {
  const char16_t* text = FreeplayParameterValue(element, key);
  if (text == nullptr) return false;
  const NarrowNumberText narrow(text);
  const float read = std::strtof(narrow.Get(), nullptr);
  // Catches "nan" and "inf" as well as numbers too large for a float, such as "1e60", which strtof
  // returns as infinity. The earlier value stays in that case.
  if (!std::isfinite(read)) {
    BLConsolePrintf("?Freeplay: %s=\"%s\" is not a number", key, BLWString(text).ToNarrow().GetText());
    return false;
  }
  value = read;
  return true;
}

bool EFreeplayEvent::ReadBoolParameter(const BLXmlElement& element, const char* key, bool& value) {
  int32_t number = 0;
  if (!ReadIntParameter(element, key, number)) return false;
  // Only numbers above 0 mean true: "1" and "2" do, while "0", "-1" and the word "true", which
  // reads as 0, give false.
  value = number > 0;
  return true;
}

// Without reset, only the keys present in the element overwrite, so a later element can change
// single values of an earlier one. The result tells whether Enabled, AverageFrequency and Worth
// were all read; the values that were read are kept even when it is false.
bool EFreeplayEvent::LoadParameters(const BLXmlElement& element, bool reset) {
  if (reset) {
    mEnabled = false;
    mMayAppearAsFirstEvent = false;
    mAverageFrequency = 10.0f;
    mWorth = 10.0f;
    mResolveValue = 10000;
    mSupervisorStart = BLWString();
    mSupervisorFinish = BLWString();
    mMinDurationBetweenEventsOffset = 0.0f;
  }
  // The results go into locals first because chaining the calls with && would skip the remaining
  // keys after the first missing one.
  const bool enabled = ReadBoolParameter(element, "Enabled", mEnabled);
  ReadBoolParameter(element, "MayAppearAsFirstEvent", mMayAppearAsFirstEvent);
  const bool frequency = ReadFloatParameter(element, "AverageFrequency", mAverageFrequency);
  const bool worth = ReadFloatParameter(element, "Worth", mWorth);
  ReadIntParameter(element, "ResolveValue", mResolveValue);
  if (const char16_t* text = FreeplayParameterValue(element, "SupervisorStart")) mSupervisorStart = BLWString(text);
  if (const char16_t* text = FreeplayParameterValue(element, "SupervisorFinish")) mSupervisorFinish = BLWString(text);
  ReadFloatParameter(element, "MinDurationBetweenEventsOffset", mMinDurationBetweenEventsOffset);
  return enabled && frequency && worth;
}

// ---------------------------------------------------------------------------------------------
// Placement

void EFreeplayEvent::Init() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Fewer than three points enclose no surface, so the outer boundary stands in for an inner one
  // that was not drawn.
  const Polygon& boundary =
      scene->mMapInnerBoundaries.GetPointCount() >= 3 ? scene->mMapInnerBoundaries : scene->mMapOuterBoundaries;
  const std::vector<eng::Vec3> points = PointPositions(boundary);
  eng::Vec3 low, high;
  if (!points.empty()) {
    // Starting from the first point rather than from zero keeps the origin out of the box: points
    // with x from 500 to 900 give exactly that range, not 0 to 900.
    low = high = points.front();
    for (const eng::Vec3& p : points) {
      low = eng::Vec3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
      high = eng::Vec3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
    }
  }
  // Only x and y are drawn in; the heights stay as found. On a map narrower than two insets the
  // minimum ends up above the maximum, and IsValidPosition then refuses every position.
  mAreaMin = eng::Vec3(low.x + kAreaInset, low.y + kAreaInset, low.z);
  mAreaMax = eng::Vec3(high.x - kAreaInset, high.y - kAreaInset, high.z);
}

// The tests run from the plain bounds, whose borders count as inside, through the terrain to the
// controller's area. Height plays no part in the bounds.
bool EFreeplayEvent::IsValidPosition(const eng::Vec4& position, bool checkEventArea) const {
  if (position.x < mAreaMin.x || position.x > mAreaMax.x || position.y < mAreaMin.y || position.y > mAreaMax.y)
    return false;
  const eng::Vec3 point(position.x, position.y, position.z);
  // Only a point within an area's outline but not in the area itself is refused; a point outside
  // all outlines passes.
  if (gTerrainAreas->IsInAreaOutline(point) && !gTerrainAreas->IsInArea(point)) return false;
  if (!checkEventArea) return true;
  const EFreeplay* controller = EFreeplay::Running();
  // With no controller running there is no event area to restrict the place, so the position
  // counts as valid.
  return controller == nullptr || controller->IsInEventArea(position);
}

// Returns the first person that fits in the order of the collected shapes, not the nearest one.
// Null means that nobody fits or that the scene or route finder is absent.
EPerson* EFreeplayEvent::FindPersonNear(const EGenericObject* excluded, const eng::Vec4& centre, float radius,
                                        int32_t roleType) {
  ERouteFinder* finder = ERouteFinder::Get();
  EScene* scene = EScene::Get();
  // Written as a negated comparison so that a NaN radius is refused too; radius < 0.0f would let
  // it through.
  if (finder == nullptr || scene == nullptr || !(radius >= 0.0f)) return nullptr;
  CollisionShapeSet shapes;
  // This box is only a coarse choice, and its height range is wide enough to leave the height to
  // the distance test below. With radius 100, a person 90 away in both x and y is collected here
  // but dropped later, being about 127 away.
  finder->GetEnvironment().CollectCollisionObjects(eng::Vec3(centre.x - radius, centre.y - radius, -1.0e6f),
                                                   eng::Vec3(centre.x + radius, centre.y + radius, 1.0e6f),
                                                   shapes, 0);
  const eng::Vec3 from(centre.x, centre.y, centre.z);
  for (ECollisionObject* shape : shapes) {
    const int32_t owner = shape->GetOwner();
    if (owner == -1 || (excluded != nullptr && owner == excluded->GetId())) continue;
    EGenericObject* object = scene->FindGenericObject(owner);
    // The kind must be checked before the cast below, because shapes can belong to objects that
    // are not persons.
    if (object == nullptr || object == excluded || object->GetKind() != AK_PERSON) continue;
    auto* person = static_cast<EPerson*>(object);
    // Persons in a vehicle or linked to something are passed over.
    if (person->GetVehicleId() != -1 || person->GetVehicle() != nullptr || person->IsLinked()) continue;
    if (person->GetRoleType() != roleType) continue;
    bool carried = false;
    // Being carried is found from the carrier's side, by searching the scene's persons for one
    // whose carried id is this owner. The search runs through the whole list for a person nobody
    // carries, so it comes after the cheaper tests.
    for (auto* node = scene->mPersons.First(); node != nullptr && !carried; node = scene->mPersons.Next(node)) {
      const auto* carrier = static_cast<const EGenericObject*>(node->mValue);
      carried = carrier != nullptr && carrier != person && carrier->GetCarriedPersonID() == owner;
    }
    if (carried) continue;
    const eng::Vec3 p = person->mPosition;
    const float dx = p.x - from.x, dy = p.y - from.y, dz = p.z - from.z;
    // The distance includes height: someone 200 above the centre is out of reach for a radius of
    // 150. A person exactly at the radius counts.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius) return person;
  }
  return nullptr;
}

bool EFreeplayEvent::IsCivilianPrototype(const EGenericObject* object) {
  // Decided by the prototype's name alone; the person's role type is not consulted.
  return FreeplayPrototypeIn(object, kFreeplayCivilianModels);
}

bool EFreeplayEvent::IsGangsterPrototype(const EGenericObject* object) {
  return FreeplayPrototypeIn(object, kFreeplayGangsterModels);
}

bool EFreeplayEvent::IsDogPrototype(const EGenericObject* object) { return FreeplayPrototypeIn(object, kFreeplayDogModels); }

// ---------------------------------------------------------------------------------------------
// Running state

void EFreeplayEvent::MarkActive() {
  // A repeated call changes nothing, so a running event never draws a second number here.
  if (mActive) return;
  mActive = true;
  // A number taken earlier, for instance when a fire was tagged before activation, is kept; a new
  // one would cut the event off from the objects carrying the old tag.
  if (mEventId >= 0) return;
  if (EFreeplay* controller = EFreeplay::Running()) mEventId = controller->TakeEventNumber();
}

void EFreeplayEvent::CountTrigger(bool placed) {
  // A pending hidden start takes precedence over the placed flag and is used up by one trigger:
  // two calls with placed true after a hidden start add one to mHiddenStarts, then one to
  // mPlacedStarts.
  if (mHiddenStartPending) {
    mHiddenStartPending = false;
    ++mHiddenStarts;
  } else if (placed) {
    ++mPlacedStarts;
  } else {
    ++mOtherTriggers;
  }
}

void EFreeplayEvent::EndHiddenStart() {
  // Once active, the event is ended by Finish instead; clearing the number here would detach it
  // from its running state.
  if (mActive) return;
  // Called first, while the event number and the pending flag still hold their values for the
  // kind's own release.
  ReleaseHiddenStart();
  mHiddenWorth = false;
  mHiddenStartPending = false;
  mEventId = -1;
  mCountdown = -1.0f;
}

void EFreeplayEvent::Finish(bool success, bool announce) {
  // Cleared before the check, so that a call on an event that is not active still drops the hidden
  // worth.
  mHiddenWorth = false;
  if (!mActive) return;
  // Cleared before the controller is told, so a further Finish from within that call returns at
  // the check above and the end is reported once.
  mActive = false;
  if (EFreeplay* controller = EFreeplay::Running()) controller->OnEventFinished(*this, success, announce);
  // The number is dropped only after the report, as the controller receives the event itself and
  // can still read the number from it.
  mEventId = -1;
  mCountdown = -1.0f;
}
