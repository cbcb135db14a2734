// The shared boarding rules, getting into and out of a vehicle, and the seat check.
#include "game/actions/boarding_actions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/actions/action_reading.h"
#include "game/actions/dog_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/waiting_point.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/missions/mission.h"
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace boarding {

// kRescueHeliType is not in this group. The group decides the send-home rules in
// SendHomeAfterDelivery and the doubled row offset in GetOut.
bool IsAmbulanceType(int32_t type) { return type == kItwType || type == kHeliAmbulanceType || type == kRtwType; }

bool IsPoliceTransportType(int32_t type) {
  return type == kSwType || type == kMtwType || type == kStwType || type == kGtwType;
}

float EnterDoorSeconds(int32_t type) { return type == kItwType ? 1.1f : type == kSwType ? 1.5f : 0.6f; }

// Differs from EnterDoorSeconds only for kRescueHeliType, which takes 1.1 s here and 0.6 s there.
// The leaving action both hands this value to OpenDoor and waits for it, so the person steps out
// when the door is due to be open.
float LeaveDoorSeconds(int32_t type) {
  return type == kItwType || type == kRescueHeliType ? 1.1f : type == kSwType ? 1.5f : 0.6f;
}

// The count > 0 test keeps an empty vehicle with capacity 0 from counting as full: 0 of 0 gives
// false, 2 of 2 gives true.
bool IsFull(const EVehicle& vehicle) {
  const int32_t count = vehicle.GetTransportedCount();
  return count > 0 && count >= vehicle.mTransportCapacity;
}

// Gives null without a scene, for a negative id, or when the object found is not an EVehicle. The
// actions take null as a target that is gone and fail.
EVehicle* FindVehicle(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EVehicle*>(scene->FindVehicle(id)) : nullptr;
}

bool IsSinglePlayerCampaign() {
  const SceneGameSession& session = GetSceneGameSession();
  return !session.IsFreeplayStyle() && !session.IsMultiplayerSession();
}

// Splits the name, strips the ending and joins the parts again with the extension .zqp. For
// example "mod:Units/medic_injured.zqp" splits into "mod:", "Units/" and "medic_injured", and
// comes back as "mod:Units/medic.zqp".
BLWString RestoredStretcherName(const BLWString& fileName) {
  const std::u16string file = fileName.GetText() != nullptr ? fileName.GetText() : u"";
  if (file.empty()) return BLWString();
  // Device, folder and name as a path splits them; the extension is dropped.
  const size_t colon = file.find(u':');
  const size_t slash = file.find_last_of(u"/\\");
  // The name starts after the last slash or backslash, else after the first colon, else at 0. A
  // colon that lies behind the last slash belongs to the name, so the device then stays empty.
  const size_t nameStart = slash != std::u16string::npos ? slash + 1 : colon != std::u16string::npos ? colon + 1 : 0;
  const std::u16string device = colon != std::u16string::npos && colon < nameStart ? file.substr(0, colon + 1) : u"";
  const std::u16string folder = file.substr(device.size(), nameStart - device.size());
  std::u16string name = file.substr(nameStart);
  // The dot is sought in the name alone, so a dot in a folder name does not cut the path. A name
  // without a dot stays whole and still gets .zqp below.
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.erase(dot);
  constexpr size_t kEnding = 7;  // "injured"
  if (name.size() >= kEnding) {
    std::u16string ending = name.substr(name.size() - kEnding);
    // Only the copied ending is lowered, and only for ASCII letters, so "Medic_Injured" matches
    // while the rest keeps its case and becomes "Medic".
    for (char16_t& c : ending)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (ending == u"injured") {
      name.erase(name.size() - kEnding);
      // The carrying variant is named "<pair>_injured": the pair is "<pair>".
      if (!name.empty() && name.back() == u'_') name.pop_back();
    }
  }
  const auto narrow = [](const std::u16string& text) { return BLWString(text.c_str()).ToNarrow(); };
  const BLString deviceText = narrow(device), folderText = narrow(folder), nameText = narrow(name);
  char buffer[1024];
  const int length = std::snprintf(buffer, sizeof buffer, "%s%s%s.zqp", deviceText.GetText(), folderText.GetText(),
                                   nameText.GetText());
  // snprintf returns the length it needed, so 1024 or more means the text was cut. A cut path
  // could name another file, hence the empty result.
  if (length < 0 || length >= static_cast<int>(sizeof buffer)) return BLWString();
  // The name is built from a data path: one that leaves its device is refused.
  if (!BLUrlStaysInDevice(buffer)) return BLWString();
  return BLString(buffer).ToWide();
}

// Callers need not check for the ending first: a unit whose file name lacks it is given its own
// name again, with the extension .zqp. A unit without a prototype is left alone.
void RestoreStretcherPrototype(EGenericObject& unit) {
  const Prototype* own = unit.GetPrototype();
  if (own == nullptr) return;
  const BLWString name = RestoredStretcherName(own->mFileName);
  if (name.IsEmpty()) {
    BLConsolePrintf("?Stretcher prototype of object %d not restored: refused name", unit.GetId());
    return;
  }
  unit.SetPrototype(name.GetText());
}

namespace {
void BoardingSound(const EVehicle& vehicle, const char16_t* sound) {
  if (ESoundSystem* sounds = ESoundSystem::Get())
    sounds->PlaySample3D(sound, vehicle.mPosition.x, vehicle.mPosition.y, vehicle.mPosition.z, false);
}
// The opening and closing functions test this in opposite senses, so a vehicle makes its sound at
// just one end of a door cycle.
bool BoardingHydraulic(const EVehicle& vehicle) {
  const int32_t type = vehicle.GetFunctionType();
  return type == kItwType || type == kGtwType;
}
}  // namespace

void PlayOpeningSound(const EVehicle& vehicle) {
  if (BoardingHydraulic(vehicle)) BoardingSound(vehicle, kHydraulicSound);
}

void PlayClosingSound(const EVehicle& vehicle) {
  if (!BoardingHydraulic(vehicle)) BoardingSound(vehicle, kDoorCloseSound);
}

void LeaveOpenHouse(EGenericObject& person) { person.LeaveOpenHouses(); }

void Stop(EGenericObject& object) { object.SetPath(nullptr, true, 0.0f, false); }

void RemoveFromSelection(EGenericObject& object) {
  if (EScene* scene = EScene::Get()) scene->DeselectForAllPlayers(&object);
}

// Must run while the unit is still selected: once RemoveFromSelection has taken it out, the test
// below fails and the vehicle is not selected in its place.
void AddToSelectionHint(EGenericObject& vehicle, EGenericObject& unit) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const EScene::Selection& selection = scene->GetSelection();
  if (selection.GetCount() == 1 && unit.IsSelectedByPlayer(EScene::GetActivePlayer())) {
    scene->Select(&vehicle, false);
    GetSceneHud().RebuildCommandPanel();
  }
}

void RefreshInfoBar(EGenericObject& object) { GetSceneHud().RefreshUnitInfo(&object); }

void PlayIdle(EGenericObject& object) {
  if (auto* person = dynamic_cast<EPerson*>(&object)) person->PlayIdleAnim();
}

// The vehicle is redeployed first and in any case; an owner that is null or not a person only
// skips the prototype and idle steps. The idle animation is played for any person, paramedic or
// not.
void SendHome(EVehicle& vehicle, EGenericObject* owner, bool byAnimation) {
  vehicle.Redeploy();
  auto* person = dynamic_cast<EPerson*>(owner);
  if (person == nullptr) return;
  if (byAnimation ? person->HasAnimation("paramedicget") : person->IsParamedic()) RestoreStretcherPrototype(*person);
  person->PlayIdleAnim();
}

// Even indices stand at y -75 facing 270, odd ones at y -150 facing 90. With an even count they
// pair up at equal x: count 4, index 3 gives x 75, y -150, facing 90. With an odd count the two
// lines are staggered: 0, 75, 150 against 37.5, 107.5. An index outside 0 to 5 keeps x at 0 but
// still gets its y and facing.
RowPlace RowFormation(int32_t count, int32_t index) {
  RowPlace place;
  const bool odd = (index % 2) != 0;
  place.y = odd ? -150.0f : -75.0f;
  place.facing = odd ? 90.0f : 270.0f;
  static constexpr float kEvenX[] = {0.0f, 0.0f, 75.0f, 75.0f, 135.0f, 135.0f};
  static constexpr float kOddX[] = {0.0f, 37.5f, 75.0f, 107.5f, 150.0f, 0.0f};
  if (index >= 0 && index < 6) place.x = (count % 2) == 0 ? kEvenX[index] : kOddX[index];
  return place;
}

// The field order and the signedPhase flag must match ReadDoorRecord, because nothing in the
// record says which form the phase was written in.
void WriteDoorRecord(BLArchive& archive, const DoorRecord& record, bool signedPhase) {
  archive.WriteInt32(record.target);
  if (signedPhase) {
    archive.WriteInt32(record.phase);
  } else {
    archive.WriteUInt32(static_cast<uint32_t>(record.phase));
  }
  archive.WriteFloat(record.timer);
  archive.WriteUInt32(record.door);
}

bool ReadDoorRecord(BLArchive& archive, DoorRecord& record, bool signedPhase) {
  DoorRecord read;
  archive.ReadInt32(read.target);
  if (signedPhase) {
    archive.ReadInt32(read.phase);
  } else {
    uint32_t phase = 0;
    archive.ReadUInt32(phase);
    read.phase = static_cast<int32_t>(phase);
  }
  // A NaN timer would make both waiting comparisons in the leaving action's Update false, so the
  // action would step on without waiting.
  if (!action_reading::ReadFinite(archive, read.timer)) return false;
  archive.ReadUInt32(read.door);
  if (archive.HasFailed()) return false;
  record = read;
  return true;
}

}  // namespace boarding


namespace {

// A negative id means no person, so the carried and companion ids can be passed in without a test.
EPerson* BoardingPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

void BoardingFailIdle(EPerson& owner) { owner.PlayIdleAnim(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionEnterCar

bool EActionEnterCar::Init(EGenericObject* owner, EGenericObject* vehicle) {
  if (dynamic_cast<EPerson*>(owner) == nullptr || vehicle == nullptr) return false;
  SetOwner(owner);
  mTargetId = vehicle->GetId();
  mPhase = 0;
  mTimer = 0.0f;
  mFirstUpdate = true;
  mNoDoor = false;
  mDoorType = 2;
  return true;
}

// Later assignments overrule earlier ones, so the order of the tests is their priority. A
// paramedic carrying a patient gets 3 from the first tests, yet at a kItwType vehicle ends with 2.
// Door 3 goes with approach point 5 and door 2 with point 4.
uint32_t EActionEnterCar::ChooseDoor(EPerson& owner, EVehicle& vehicle) const {
  const int32_t type = vehicle.GetFunctionType();
  uint32_t door = mDoorType;
  if (owner.IsParamedic() && type != boarding::kHeliAmbulanceType) door = 3;
  if (owner.HasCommand("Heal") && type != boarding::kHeliAmbulanceType) {
    eng::Vec4 back, side;
    vehicle.GetApproachPoint(back, &owner, 5, nullptr);
    vehicle.GetApproachPoint(side, &owner, 4, nullptr);
    const eng::Vec3 at = owner.mPosition;
    const float toBack = (eng::Vec3{back.x, back.y, back.z} - at).Length();
    const float toSide = (eng::Vec3{side.x, side.y, side.z} - at).Length();
    // The nearer approach point wins and a tie goes to 3. With 300 to point 5 and 200 to point 4
    // the result is 2, which also overrules the paramedic's 3 from above; carrying someone sets it
    // back to 3.
    door = toBack <= toSide ? 3 : 2;
  }
  if (owner.GetCarriedPerson() != nullptr) door = 3;
  if ((type == boarding::kDeconType && owner.GetCompanion() != nullptr) || owner.IsContaminated()) door = 3;
  if (type == boarding::kItwType) door = 2;
  if (type == boarding::kRescueHeliType) door = 3;
  return door;
}

// Phase 0 picks and opens the door, phase 1 waits for it and seats everyone, phase 2 waits for it
// to close. The vehicle is looked up and tested for a wreck in every phase, so the action can
// still fail after the persons are seated.
EActionResult EActionEnterCar::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  if (owner == nullptr || vehicle == nullptr || vehicle->IsWrecked()) return AR_FAILED;
  const int32_t type = vehicle->GetFunctionType();
  const bool boat = type == boarding::kBoatType;
  // Tested on each update: a boat that gets an action, or has either of the two highest flag bits
  // set, ends the boarding.
  if (boat && (vehicle->HasActions() || (vehicle->GetFlags() & 0xC0000000u) != 0)) return AR_FAILED;

  // Seats are counted again on each update until the owner is seated, since another person may
  // take the last one while the door opens. Phase 2 skips this, as the seats just filled would
  // otherwise make the action fail.
  if (mPhase != 2) {
    const bool carries = owner->GetCarriedPerson() != nullptr;
    const bool leads = owner->GetCompanion() != nullptr;
    const int32_t freeTransport = vehicle->GetFreeTransportSeats();
    const int32_t freePassenger = vehicle->GetFreePassengerSeats();
    bool failIdle = false;
    if (type == boarding::kDeconType) {
      if (carries || leads) {
        // Two transport seats are needed, one for the person brought along and one for the owner,
        // whom SeatOwner also puts on the transport side after a delivery. One free seat is
        // therefore refused.
        failIdle = freeTransport < 2;
      } else {
        failIdle = owner->IsContaminated() ? freeTransport <= 0 : freePassenger <= 0;
      }
    } else if (type == boarding::kSekType || type == boarding::kFwdfType) {
      // SeatOwner puts the owner of these types in a transport seat, so free passenger seats do
      // not count here.
      failIdle = freeTransport <= 0;
    } else {
      // A free passenger seat is asked for even when the owner will stay outside after delivering
      // someone.
      failIdle = freePassenger <= 0;
    }
    if (failIdle) {
      BoardingFailIdle(*owner);
      return AR_FAILED;
    }
    // Covers the person brought along in the other types: a free passenger seat alone is not
    // enough when someone is carried or led.
    if ((carries || leads) && freeTransport <= 0) return AR_FAILED;
  }

  // Reach is judged once, on the first update. The flag is saved with the action, so loading a
  // game in the middle of boarding does not repeat the test.
  if (mFirstUpdate) {
    mFirstUpdate = false;
    // A diver already in the water is measured against the boat itself, by the edge distance
    // below. Others must stand near the landing point: with a radius of 100 they may be up to 120
    // from it.
    if (boat && !(owner->CanDive() && owner->mInWater)) {
      const EVehicleFunction* function = vehicle->GetFunction();
      const auto* landing = function != nullptr ? dynamic_cast<const WaitingPoint*>(function->FindLandingPoint()) : nullptr;
      if (landing == nullptr) return AR_FAILED;
      const eng::Vec3 at{landing->mPosition.x, landing->mPosition.y, landing->mPosition.z};
      if ((owner->mPosition - at).Length() > boarding::kBoatReachFactor * landing->mRadius) return AR_FAILED;
    } else {
      const float distance = owner->GetEdgeDistance2D(*vehicle);
      if (distance > boarding::kEnterReach) {
        BLConsolePrintf("Too far: %.1f (max %.1f)", static_cast<double>(distance), static_cast<double>(boarding::kEnterReach));
        return AR_FAILED;
      }
    }
  }

  mTimer += GetSceneGameSession().GetTickLength();
  const float opening = boarding::EnterDoorSeconds(type);
  switch (mPhase) {
    case 0:
      mDoorType = ChooseDoor(*owner, *vehicle);
      if (owner->mInWater) {
        mNoDoor = true;
        // The timer starts at its limit, so the next update goes straight on to Seat. Without a
        // door, Seat then finishes the action and phase 2 is never entered.
        mTimer = opening;
      } else if (boat) {
        // Also skips the wait, but mNoDoor stays false, so Seat still calls CloseDoor and phase 2
        // follows.
        mTimer = opening;
      } else {
        unit_actions::PlayAnimation(*owner, "carenter");
        vehicle->OpenDoor(static_cast<int32_t>(mDoorType), opening, owner);
        mTimer = 0.0f;
        boarding::PlayOpeningSound(*vehicle);
      }
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (mTimer < opening) return AR_RUNNING;
      return Seat(*owner, *vehicle);
    case 2:
      if (mTimer <= boarding::kCloseSeconds) return AR_RUNNING;
      boarding::PlayClosingSound(*vehicle);
      return AR_FINISHED;
    default:
      return AR_FAILED;
  }
}

// Runs once, in the order carried person, companion, owner. The owner comes last because where it
// goes depends on whether it delivered someone.
EActionResult EActionEnterCar::Seat(EPerson& owner, EVehicle& vehicle) {
  const bool carried = SeatCarried(owner, vehicle);
  EPerson* companion = BoardingPerson(owner.mCompanionID);
  // Whether the owner brought a contaminated person: taken before the companion is seated.
  const bool contaminatedCompanion = companion != nullptr && companion->IsContaminated();
  const bool led = SeatCompanion(owner, vehicle);
  // True normally leaves the owner outside, or seats it on the transport side of a kDeconType
  // vehicle. False makes it board like a person who came alone.
  bool delivered = carried || led;
  // A unit that sends its dog in, or puts a person in (unless a hazmat firefighter with a
  // contaminated companion), counts as having delivered no one.
  if (led && (owner.HasCommand("SendDog") ||
              (owner.HasCommand("PutInCar") && !(owner.IsHazmatFirefighter() && contaminatedCompanion))))
    delivered = false;
  SeatOwner(owner, vehicle, delivered);
  if (mNoDoor) return AR_FINISHED;
  vehicle.CloseDoor(static_cast<int32_t>(mDoorType), boarding::kCloseSeconds, &owner);
  mTimer = 0.0f;
  // Phase 2 tells OnEnd that the door is already closing, and tells Update to stop counting seats.
  mPhase = 2;
  return AR_RUNNING;
}

// A boat only takes the person off the owner. A paramedic, except at kDeconType, hands the person
// over to the vehicle and drops the stretcher look. In the remaining cases the links to the owner
// are not touched here, and GetOut looks the carried person up again when the owner leaves.
bool EActionEnterCar::SeatCarried(EPerson& owner, EVehicle& vehicle) {
  EPerson* carried = BoardingPerson(owner.GetCarriedPersonID());
  if (carried == nullptr) return false;
  const int32_t type = vehicle.GetFunctionType();
  boarding::LeaveOpenHouse(*carried);
  if (type == boarding::kBoatType) {
    owner.DetachObject(carried);
    carried->SetContainer(nullptr, false);
  } else if (owner.IsParamedic() && type != boarding::kDeconType) {
    owner.DetachObject(carried);
    carried->SetAttachedTo(&vehicle);
    carried->SetContainer(nullptr, false);
    boarding::RestoreStretcherPrototype(owner);
  }
  vehicle.AddTransported(carried);
  boarding::Stop(*carried);
  // Must follow AddTransported, because the IsFull test inside has to count this person.
  SendHomeAfterDelivery(owner, vehicle, *carried);
  return true;
}

// Outside the single-player campaign no vehicle is sent home from here. In the campaign a full
// vehicle returns, and ambulance types also return once no injured person is left to load; boats
// and kDogVehicleType vehicles are left out.
void EActionEnterCar::SendHomeAfterDelivery(EPerson& owner, EVehicle& vehicle, EPerson& carried) {
  const int32_t type = vehicle.GetFunctionType();
  // The unit gets out of an ITW again once this action has ended.
  const auto getOutAgain = [&] {
    if (type == boarding::kItwType) owner.PushAction<EActionLeaveCar>(APM_NOW, static_cast<EGenericObject*>(&vehicle));
  };
  if (!boarding::IsSinglePlayerCampaign()) {
    getOutAgain();
    return;
  }
  if (type == boarding::kBoatType || type == boarding::kDogVehicleType) return;
  if (boarding::IsAmbulanceType(type)) {
    if (EMission* mission = GetSceneGameSession().GetMission()) {
      int32_t notInCar = mission->GetCounter("Injured Persons NotInCar");
      // Takes the person just seated off the local count if its injury state is 1 to 3. A counter
      // of 1 then gives 0 and the loaded transports are redeployed; a counter of 3 gives 2 and
      // only the IsFull test below decides. The mission's own counter is not changed.
      if (carried.mInjuryState >= 1 && carried.mInjuryState <= 3) --notInCar;
      if (notInCar == 0) {
        mission->RedeployLoadedTransports(0);
        return;
      }
    }
    if (boarding::IsFull(vehicle)) {
      boarding::SendHome(vehicle, &owner, false);
    } else {
      getOutAgain();
    }
    return;
  }
  // The owner needs no order to get out here: kItwType is an ambulance type and was handled above.
  if (boarding::IsFull(vehicle)) boarding::SendHome(vehicle, &owner, false);
}

bool EActionEnterCar::SeatCompanion(EPerson& owner, EVehicle& vehicle) {
  EPerson* companion = BoardingPerson(owner.mCompanionID);
  if (companion == nullptr) return false;
  // Ends the leading before the companion is seated. Seat therefore reads the companion's
  // contamination before it calls this method.
  owner.ReleaseCompanion();
  boarding::LeaveOpenHouse(*companion);
  vehicle.AddTransported(companion);
  boarding::RemoveFromSelection(*companion);
  boarding::Stop(*companion);
  return true;
}

// The first case that fits wins: transport seat with decontamination, staying outside, transport
// seat of kSekType or kFwdfType, and last a passenger seat. An uncontaminated person who brings no
// one to a kDeconType vehicle falls through to the passenger seat.
void EActionEnterCar::SeatOwner(EPerson& owner, EVehicle& vehicle, bool delivered) {
  const int32_t type = vehicle.GetFunctionType();
  if (type == boarding::kDeconType && (delivered || owner.IsContaminated())) {
    vehicle.AddTransported(&owner);
    boarding::RemoveFromSelection(owner);
    if (auto* decon = dynamic_cast<EVehicleFunctionDeKon*>(vehicle.GetFunction())) decon->StartDecontamination();
    return;
  }
  // An owner with the "Lift" command boards even after a delivery, except on a boat, where it
  // stays outside like the others.
  if (type != boarding::kDeconType && delivered && !(owner.HasCommand("Lift") && type != boarding::kBoatType)) {
    // The unit stays outside.
    const EScene* scene = EScene::Get();
    if (owner.IsSelected() && scene != nullptr && scene->GetSelection().GetCount() == 1) boarding::RefreshInfoBar(owner);
    if (owner.IsParamedic()) boarding::RestoreStretcherPrototype(owner);
    owner.PlayIdleAnim();
    return;
  }
  if (type == boarding::kSekType || type == boarding::kFwdfType) {
    boarding::RemoveFromSelection(owner);
    vehicle.AddTransported(&owner);
    boarding::Stop(owner);
    vehicle.CancelCommandModes(true);
    return;
  }
  boarding::LeaveOpenHouse(owner);
  owner.SetAttachedTo(&vehicle);
  vehicle.AddPassenger(&owner);
  owner.Hide();
  boarding::Stop(owner);
  // Has to come before RemoveFromSelection, since it checks that the owner is the one selected
  // object. A vehicle on its way back to base is not selected.
  if (!vehicle.HasAction(EActionReturnToBase::kClassName)) boarding::AddToSelectionHint(vehicle, owner);
  boarding::RemoveFromSelection(owner);
}

// Phase 1 is the only phase that can end with the door still open: in phase 0 it was not opened
// yet, and before phase 2 Seat has started to close it. The aborted flag is ignored because a
// failure during the wait, such as a lost seat, needs the door closed too.
void EActionEnterCar::OnEnd(bool aborted) {
  (void)aborted;
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  // A swimmer boarded without a door: there is none to close.
  if (mPhase == 1 && !mNoDoor && vehicle != nullptr)
    vehicle->CloseDoor(static_cast<int32_t>(mDoorType), boarding::kCloseSeconds, dynamic_cast<EPerson*>(mOwner));
}

EActionInfo& EActionEnterCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

// SerializeFrom reads these fields in the same order. The shared door record does not fit, because
// two flags stand between the timer and the door.
bool EActionEnterCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFirstUpdate);
  archive.WriteBool(mNoDoor);
  archive.WriteUInt32(mDoorType);
  return !archive.HasFailed();
}

// Reads into locals and copies them only after every read has succeeded, so a short record or a
// timer that is not finite leaves this class's members as they were.
bool EActionEnterCar::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, phase = 0;
  float timer = 0.0f;
  bool first = true, noDoor = false;
  uint32_t door = 2;
  archive.ReadInt32(target);
  archive.ReadInt32(phase);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(first);
  archive.ReadBool(noDoor);
  archive.ReadUInt32(door);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mPhase = phase;
  mTimer = timer;
  mFirstUpdate = first;
  mNoDoor = noDoor;
  mDoorType = door;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLeaveCar

bool EActionLeaveCar::Init(EGenericObject* owner, EGenericObject* vehicle, int32_t rowCount, int32_t rowIndex) {
  if (dynamic_cast<EPerson*>(owner) == nullptr || vehicle == nullptr) return false;
  SetOwner(owner);
  mTargetId = vehicle->GetId();
  mPhase = 0;
  mTimer = 0.0f;
  mDoorType = 2;
  mExitRowCount = rowCount;
  mExitRowIndex = rowIndex;
  return true;
}

// Slot 1 holds the vehicle, slot 2 the row count and slot 3 the row index.
bool EActionLeaveCar::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1), args.GetInt(2), args.GetInt(3));
}

// The last two tests overrule the rest: kItwType never uses the back, kRescueHeliType always does.
// GetOut asks again for the exit point, and must do so before it removes the owner from its seat,
// because the kDeconType rule looks that seat up.
bool EActionLeaveCar::WantsBackDoor(const EPerson& owner, const EVehicle& vehicle) const {
  const int32_t type = vehicle.GetFunctionType();
  bool back = false;
  if ((owner.IsParamedic() || (owner.HasCommand("Heal") && vehicle.GetTransportedCount() >= 1)) &&
      type != boarding::kHeliAmbulanceType)
    back = true;
  if (dog_actions::IsDog(owner)) back = true;
  // No passenger seat means the owner rode on the transport side, as contaminated persons and
  // those who delivered someone do.
  if (type == boarding::kDeconType && vehicle.FindPassengerSeat(&owner) < 0) back = true;
  if (type == boarding::kItwType) back = false;
  if (type == boarding::kRescueHeliType) back = true;
  return back;
}

EActionResult EActionLeaveCar::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  if (owner == nullptr || vehicle == nullptr || vehicle->mPhysicsMode || vehicle->IsWrecked()) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  const int32_t type = vehicle->GetFunctionType();
  // The door is settled before it opens and then kept, so the same door is closed later even if
  // the owner's or vehicle's state changes in between.
  if (mPhase == 0) {
    if (WantsBackDoor(*owner, *vehicle)) {
      mDoorType = 3;
    } else if (type == boarding::kItwType) {
      mDoorType = 2;
    }
  }
  switch (mPhase) {
    case 0:
      boarding::PlayOpeningSound(*vehicle);
      vehicle->OpenDoor(static_cast<int32_t>(mDoorType), boarding::LeaveDoorSeconds(type), nullptr);
      mTimer = 0.0f;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (mTimer < boarding::LeaveDoorSeconds(type)) return AR_RUNNING;
      return GetOut(*owner, *vehicle);
    case 2:
      if (mTimer <= boarding::kCloseSeconds) return AR_RUNNING;
      Finish(*owner, *vehicle);
      return AR_FINISHED;
    default:
      return AR_FAILED;
  }
}

// Starts closing the door, looks for a free spot, and only then takes anyone out of the vehicle.
// If no spot is found, the owner and the person it carries keep their seats.
EActionResult EActionLeaveCar::GetOut(EPerson& owner, EVehicle& vehicle) {
  vehicle.CloseDoor(static_cast<int32_t>(mDoorType), boarding::kCloseSeconds, nullptr);
  mTimer = 0.0f;
  const int32_t type = vehicle.GetFunctionType();
  const int32_t exitKind = type != boarding::kItwType && WantsBackDoor(owner, vehicle) ? 5 : 4;
  // Row offsets are doubled for ambulance types: a place at (75, -150) becomes (150, -300) in the
  // vehicle's own axes.
  const float scale = boarding::IsAmbulanceType(type) ? 2.0f : 1.0f;
  eng::Vec3 offset{0.0f, 0.0f, 0.0f};
  eng::Mat3 facing;
  eng::Vec4 base;
  if (mExitRowCount < 0) {
    vehicle.GetApproachPoint(base, &owner, exitKind, nullptr);
  } else {
    const boarding::RowPlace place = boarding::RowFormation(mExitRowCount, mExitRowIndex);
    // Row places are given in the vehicle's axes, so both offset and facing are turned with its
    // rotation. The base point below is asked for without a person, so it does not depend on which
    // member of the row is leaving.
    offset = vehicle.mRotation * eng::Vec3{place.x, place.y, 0.0f};
    facing = eng::EulerToMatrix({place.facing, 0.0f, 0.0f}) * vehicle.mRotation;
    vehicle.GetApproachPoint(base, nullptr, exitKind, nullptr);
  }
  eng::Vec3 exit = eng::Vec3{base.x, base.y, base.z} + offset * scale;
  const float clearance = owner.IsParamedic() ? boarding::kParamedicLeaveClearance : boarding::kLeaveClearance;
  // Only the first angle is kept, so the person stands upright even when the vehicle is tilted.
  owner.SetRotation(eng::EulerToMatrix({eng::MatrixToEuler(facing).x, 0.0f, 0.0f}));
  // A row place lies up to twice its offset beyond the door: a vehicle parked with that side to a
  // house or a wall has it inside, with nothing free around it. The crew member then gets out by
  // the door itself, as one without a row place does.
  bool room = GetSceneRouteFinder().FindFreePosition(&owner, exit, boarding::kLeaveSearchRadius, clearance, 0);
  if (!room && mExitRowCount >= 0) {
    exit = eng::Vec3{base.x, base.y, base.z};
    room = GetSceneRouteFinder().FindFreePosition(&owner, exit, boarding::kLeaveSearchRadius, clearance, 0);
  }
  if (!room) {
    BLConsolePrintf("?no free position found to leave car");
    // The door is already closing, and phase 2 keeps OnEnd from closing it a second time.
    mPhase = 2;
    return AR_FAILED;
  }
  // Takes the carried person out along with the owner. A paramedic's patient is hidden, while at
  // kDeconType the owner becomes its container again.
  if (EPerson* carried = BoardingPerson(owner.GetCarriedPersonID())) {
    vehicle.RemoveTransported(carried);
    if (owner.IsParamedic()) {
      carried->Hide();
    } else if (type == boarding::kDeconType) {
      carried->SetContainer(&owner, false);
    }
  }
  // The owner may have been seated on either side, depending on the case SeatOwner chose, so it is
  // removed from both.
  vehicle.RemovePassenger(&owner);
  vehicle.RemoveTransported(&owner);
  owner.SetAttachedTo(nullptr);
  const EScene* scene = EScene::Get();
  const auto* container =
      scene != nullptr && owner.mContainerID >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(owner.mContainerID)) : nullptr;
  // A person held by a paramedic stays hidden here, in line with the patient hidden above.
  if (container == nullptr || !container->IsParamedic()) owner.Show();
  // A person placed by mode 0 keeps its height in the offset: it stands on the ground below the
  // exit point (which may lie at the door's height), where an offset of 0 would sink it to
  // height 0 at its next placement.
  if (owner.mPlacement == EGenericObject::kPlaceNone) exit = GetSceneRouteFinder().SnapPointToGround(exit);
  owner.SetPositionVector(exit);
  owner.SetHeightOffset(owner.mPlacement == EGenericObject::kPlaceNone ? exit.z : 0.0f);
  owner.mPlacementPending = true;
  owner.ApplyPlacement();
  if (owner.IsInContainer()) {
    unit_actions::PlayAnimation(owner, "idleinjured02");
  } else {
    owner.PlayIdleAnim();
  }
  // A random start point keeps persons who get out together from idling in step.
  owner.SetAnimationPosition(BLRand15Range(0.0f, 1.0f));
  mPhase = 2;
  return AR_RUNNING;
}

// Besides the closing sound this matters only to an owner with the "SendDog" command at a
// kDogVehicleType vehicle that still transports someone. The walk to approach point 5, the turn
// and the fetching are appended, so they run in that order.
void EActionLeaveCar::Finish(EPerson& owner, EVehicle& vehicle) {
  boarding::PlayClosingSound(vehicle);
  if (vehicle.GetFunctionType() != boarding::kDogVehicleType || !owner.HasCommand("SendDog") || vehicle.GetTransportedCount() <= 0)
    return;
  // The handler fetches the dog still in the van: neither answers orders until the dog is out.
  owner.SetControllable(false, false);
  vehicle.SetControllable(false, false);
  eng::Vec4 door;
  vehicle.GetApproachPoint(door, &owner, 5, nullptr);
  owner.MoveTo(APM_APPEND, eng::Vec4{door.x, door.y, door.z, 1.0f});
  owner.PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(&vehicle), 0.0f);
  owner.PushAction<EActionGetDog>(APM_APPEND, static_cast<EGenericObject*>(&vehicle));
}

// Acts only on an abort before phase 2, since GetOut has started the closing by then. The 0
// seconds shut the door without the usual closing time.
void EActionLeaveCar::OnEnd(bool aborted) {
  if (!aborted || mPhase >= 2) return;
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  if (vehicle != nullptr && !vehicle->IsWrecked()) vehicle->CloseDoor(static_cast<int32_t>(mDoorType), 0.0f, nullptr);
}

EActionInfo& EActionLeaveCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionLeaveCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // True stores the phase as a signed integer; SerializeFrom has to pass the same flag.
  boarding::WriteDoorRecord(archive, {mTargetId, mPhase, mTimer, mDoorType}, true);
  return !archive.HasFailed();
}

bool EActionLeaveCar::SerializeFrom(BLArchive& archive) {
  boarding::DoorRecord record;
  if (!EAction::SerializeFrom(archive) || !boarding::ReadDoorRecord(archive, record, true)) return false;
  mTargetId = record.target;
  mPhase = record.phase;
  mTimer = record.timer;
  mDoorType = record.door;
  // The row is not stored: a loaded action gets out plainly.
  mExitRowCount = -1;
  mExitRowIndex = -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionCheckSeat

bool EActionCheckSeat::Init(EGenericObject* owner, const Actor* waitingPoint) {
  if (waitingPoint == nullptr) return false;
  SetOwner(owner);
  mTargetId = waitingPoint->GetId();
  return true;
}

// Decides on a single update and never keeps running. Height is ignored, and the limit itself
// still counts as reached: an edge distance of 50 finishes, 60 fails.
EActionResult EActionCheckSeat::Update() {
  const EScene* scene = EScene::Get();
  const auto* point =
      scene != nullptr && mTargetId >= 0 ? dynamic_cast<const WaitingPoint*>(scene->FindWaitingPoint(mTargetId)) : nullptr;
  if (point == nullptr || mOwner == nullptr) return AR_FAILED;
  return mOwner->GetEdgeDistance2DToXY(point->mPosition.x, point->mPosition.y) > boarding::kCheckSeatReach ? AR_FAILED
                                                                                                 : AR_FINISHED;
}

EActionInfo& EActionCheckSeat::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionCheckSeat::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  return !archive.HasFailed();
}

bool EActionCheckSeat::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // The local copy keeps the old target when the read fails.
  int32_t target = -1;
  archive.ReadInt32(target);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  return true;
}
