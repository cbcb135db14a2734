/*
 * Backs the freeplay event kinds with shared steps that run on the running controller, the scene
 * or a record's archive, none of which this code keeps a pointer to between calls. Lookups fall
 * back to a neutral answer when the controller or scene is absent, and record readers fill
 * temporary storage first so that a failed load leaves the caller's fields untouched. The two
 * per-tick checks read an event's number and countdown and end it through Finish, which resets
 * both, so they take what they need beforehand. Template copying shows a hidden source for as long
 * as it is read, builds the copy by object type, applies the common placement last and hides the
 * source again.
 */
#include "game/freeplay/events/freeplay_event_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/commands/person_handle.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace fpevents {

// The factor is meant to be multiplied into a drawing weight, so 1 leaves the weight unchanged.
// Both indices are checked before use: the factor against the fixed array, the zone against the
// current size of the list.
float TimeZoneFactor(int32_t factor) {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr || factor < 0 || factor >= FreeplayTimeZone::kFactorCount) return 1.0f;
  const std::vector<FreeplayTimeZone>& zones = controller->GetTimeZones();
  const int32_t index = controller->GetTimeZoneIndex();
  if (index < 0 || index >= static_cast<int32_t>(zones.size())) return 1.0f;
  return zones[static_cast<size_t>(index)].factors[factor];
}

int32_t ScoreSetting(fpparams::ScoreKey key, int32_t fallback) {
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetScoreSetting(key) : fallback;
}

bool ReadFiniteFloats(BLArchive& archive, std::initializer_list<float*> fields) {
  // Values are collected here first, because writing straight into the fields would leave a
  // half-loaded record when a later float is missing or not finite.
  std::vector<float> values(fields.size(), 0.0f);
  for (float& value : values) archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  for (float value : values) {
    if (!std::isfinite(value)) {
      archive.SetFailed();
      return false;
    }
  }
  // The order of the list is the order in the record, so a caller must name its fields in the
  // order they were written.
  size_t i = 0;
  for (float* field : fields) *field = values[i++];
  return true;
}

void WriteIdList(BLArchive& archive, const std::vector<int32_t>& ids) {
  archive.WriteInt32(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) archive.WriteInt32(id);
}

bool ReadIdList(BLArchive& archive, std::vector<int32_t>& ids) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  // Checked before the vector is sized: a count of -1 would otherwise turn into a huge size, and a
  // damaged record could demand an enormous allocation.
  if (count < 0 || static_cast<uint32_t>(count) > kMaxRecordIds) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> read(static_cast<size_t>(count), -1);
  for (int32_t& id : read) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  ids = std::move(read);
  return true;
}

EPerson* FindPersonById(int32_t id) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return dynamic_cast<EPerson*>(scene->FindPerson(id));
}

int32_t DrawInRange(int32_t min, int32_t max, bool inclusive) {
  // Computed in 64 bits, since the distance between two int32 values can exceed int32. With min 3,
  // max 7 and inclusive, the span is 5, so a draw of 12 gives 3 + 12 % 5 = 5; exclusive, the span
  // is 4 and the same draw gives 3.
  const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min) + (inclusive ? 1 : 0);
  if (span <= 0) return min;
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(BLRand15()) % span);
}

bool CheckRange(const BLWString& kind, const char* minKey, const char* maxKey, float min, float max) {
  // Equal bounds count as in order; only a maximum strictly below the minimum is logged.
  if (!(max < min)) return true;
  BLConsolePrintf("?%s: %s below %s", kind.ToNarrow().GetText(), maxKey, minKey);
  return false;
}

EPath* FindNearestPathByPrefix(const char* prefix, const eng::Vec3& position) {
  return FindNearestPath(prefix, position, true);
}

bool ReadNameNumber(const BLWString& name, int32_t prefixLength, int32_t& number) {
  const int32_t length = name.GetLength();
  if (prefixLength < 0 || prefixLength >= length) return false;
  const char16_t* text = name.GetText();
  int64_t value = 0;
  for (int32_t i = prefixLength; i < length; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    // Testing after each digit keeps the 64-bit value from overflowing however long the name is.
    // The output is written only after the last digit, so a refused name leaves it unchanged.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  number = static_cast<int32_t>(value);
  return true;
}

bool IsSlotNumber(const BLWString& kind, const BLWString& name, int32_t number, int32_t first, int32_t slots) {
  // The upper bound is added in 64 bits so that it cannot wrap. With first 1 and 4 slots, 1 to 4
  // pass and 5 is refused.
  if (number >= first && static_cast<int64_t>(number) < static_cast<int64_t>(first) + slots) return true;
  BLConsolePrintf("?%s: %s names no slot", kind.ToNarrow().GetText(), name.ToNarrow().GetText());
  return false;
}

bool RemoveBody(EGenericObject& body) { return body.PushAction<EActionDeleteOwner>(APM_REPLACE) != nullptr; }

// With the default minimum of 300 s this gives 270 s.
float DeadBodyCountdown() { return 0.9f * EDestructionMarker::Parameters().waitMin; }

TrackedPersonState CheckTrackedPerson(EFreeplayEvent& event, int32_t personId) {
  if (!event.IsActive()) return TrackedPersonState::kInactive;
  const EScene* scene = EScene::Get();
  auto* person = scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(personId)) : nullptr;
  // A missing scene takes this branch too. Finish runs before the countdown is reset, so a person
  // who leaves while it is still running earns the reduced points.
  if (person == nullptr) {
    event.Finish(true, true);
    return TrackedPersonState::kSolved;
  }
  if (person->GetInjuryState() != 3) return TrackedPersonState::kWaiting;
  const float countdown = event.GetCountdown();
  // A negative countdown means none has been started, so this happens on the first tick that finds
  // injury state 3; later ticks see zero or a positive value and pass on.
  if (countdown < 0.0f) {
    event.SetCountdown(DeadBodyCountdown());
    return TrackedPersonState::kWaiting;
  }
  if (countdown != 0.0f) return TrackedPersonState::kWaiting;
  // The countdown stays at zero while the body is not free, so these conditions are tested again
  // on each tick until it is.
  if (person->GetVehicleId() >= 0 || person->IsInContainer() || EGenericObject::IsObjectHidden(*person) ||
      Person(person).IsBeingTreated()) {
    return TrackedPersonState::kWaiting;
  }
  // Finishing first makes the event inactive before the body goes. Otherwise a later tick would
  // find the person gone and book the loss as solved.
  event.Finish(false, true);
  RemoveBody(*person);
  return TrackedPersonState::kLost;
}

bool CheckEventFires(EFreeplayEvent& event) {
  if (!event.IsActive()) return false;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return false;
  // Fetched before Finish, which sets the event's number to -1.
  const int32_t number = event.GetEventId();
  if (controller->CountBurningObjects(number) > 0) return false;
  event.Finish(controller->IsFireEventSuccessful(number), true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Copies of placed templates

namespace {

// The placement and pose of the source (its placed position included), its flags without Hidden.
void CopyPlacement(const EGenericObject& source, EGenericObject& copy) {
  copy.SetPlacement(source.mPlacement);
  copy.SetPositionVector(source.mPosition);
  copy.SetHeightOffset(source.mHeightOffset);
  copy.SetRotation(source.mRotation);
  copy.mHiddenPosition = source.mHiddenPosition;
  copy.SetFlags(source.GetFlags() & ~static_cast<uint32_t>(OF_HIDDEN));
}

BLWString CopyName(const EGenericObject& source, const char16_t* suffix) {
  BLWString name(u"_");
  name.Append(source.GetWideName());
  name.Append(suffix);
  return name;
}

// The life drain's companion value is taken over only while it is set.
void CopyLifeDrain(const EPerson& from, EPerson& to) {
  if (from.mContamLifeDrain > 0.0f) to.mContamLifeDrain = from.mContamLifeDrain;
}

EGenericObject* CopyVehicle(EScene& scene, EVehicle& source) {
  auto* copy = new EVehicle(source.GetPrototype());
  copy->SetName(CopyName(source, u"accident"));
  // Keeps the duration above zero: 0 becomes 0.01, while 2 stays 2.
  copy->mSmokeLevelDuration = std::max(source.mSmokeLevelDuration, 0.01f);
  scene.AddActor(copy, false);
  auto* enclosed = dynamic_cast<EPerson*>(source.FindLinkedObjectInScene());
  // A vehicle whose linked object is absent or is not a person is copied alone.
  if (enclosed == nullptr) return copy;
  auto* person = new EPerson(enclosed->GetPrototype());
  person->SetName(CopyName(*enclosed, u"enclosedperson"));
  scene.AddActor(person, false);
  // Posed where the enclosed person is, then hidden there: Hide keeps that as its placed position.
  person->SetPlacement(enclosed->mPlacement);
  // A hidden person's real place is in mHiddenPosition, so mPosition is used only for a visible
  // one.
  person->SetPositionVector(enclosed->IsHidden() ? eng::Vec3{enclosed->mHiddenPosition.x, enclosed->mHiddenPosition.y,
                                                             enclosed->mHiddenPosition.z}
                                                 : enclosed->mPosition);
  person->SetHeightOffset(enclosed->mHeightOffset);
  person->SetRotation(enclosed->mRotation);
  person->Hide();
  person->mLife = enclosed->mLife;
  person->Injure(3, false, -1);
  CopyLifeDrain(*enclosed, *person);
  // The pair is tied in both directions: the person holds the vehicle's identifier, the vehicle
  // holds the person's name.
  person->SetVehicleId(copy->GetId());
  copy->SetFlag(OF_FLAG_0);
  copy->mEnclosedPerson = person->GetWideName();
  return copy;
}

EGenericObject* CopyPerson(EScene& scene, EPerson& source) {
  auto* copy = new EPerson(source.GetPrototype());
  copy->SetName(CopyName(source, u"copy"));
  scene.AddActor(copy, false);
  copy->mLife = source.mLife;
  copy->SetPositionVector(source.mPosition);
  // Injury states above 0 are not told apart: a source in state 1 and one in state 3 both lead to
  // Injure with 3.
  if (source.GetInjuryState() > 0) copy->Injure(3, false, -1);
  CopyLifeDrain(source, *copy);
  copy->SetOpenHouse(dynamic_cast<EOpenHouse*>(source.GetOpenHouse()));
  return copy;
}

}  // namespace

EGenericObject* DuplicatePlacedObject(EGenericObject* source) {
  EScene* scene = EScene::Get();
  if (source == nullptr || scene == nullptr) return nullptr;
  const bool hidden = source->IsHidden();
  // Shown while it is copied, so that position and flags are read from the placed object and not
  // from its hidden state. The matching Hide below also runs when the kind is unsupported and no
  // copy was made.
  if (hidden) source->Show();
  EGenericObject* copy = nullptr;
  if (auto* vehicle = dynamic_cast<EVehicle*>(source)) {
    copy = CopyVehicle(*scene, *vehicle);
  } else if (auto* person = dynamic_cast<EPerson*>(source)) {
    copy = CopyPerson(*scene, *person);
  } else if (source->GetKind() == AK_OBJECT) {
    copy = new EObject(source->GetPrototype());
    copy->SetName(CopyName(*source, u"debris"));
    scene->AddActor(copy, false);
  }
  if (copy != nullptr) {
    // Applied after the type-specific part, so vehicles, persons and plain objects get their final
    // pose and flags in one place.
    CopyPlacement(*source, *copy);
    copy->Show();
  }
  if (hidden) source->Hide();
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Persons made at a placeholder's place

void PlaceLikePlaceholder(EGenericObject& person, const EGenericObject& placeholder, const eng::Vec3& at,
                          const eng::Mat3& rotation) {
  person.SetPlacement(placeholder.mPlacement);
  // With mode none and a place at height 120 the offset becomes 120; in another mode the
  // placeholder's own offset is kept. Mode and offset are set before the final call, which then
  // places the person with both known.
  person.SetHeightOffset(placeholder.mPlacement == EGenericObject::kPlaceNone ? at.z : placeholder.mHeightOffset);
  person.SetTransformAndPlace(at, rotation);
}

}  // namespace fpevents

