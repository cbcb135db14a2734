/*
 * Decides and queues the orders that bring persons into and out of vehicles and houses, along with
 * a vehicle's order to evacuate a house. Each command tests caller and target first; PushActions
 * then queues moves, turns and a closing action on the unit, where the first step replaces or
 * clears the old queue and the rest are appended in walking order. Boarding, house entry and
 * seating keep what the target test found in a CommandDecision and take it back when pushing, so
 * both sides must build the key from the same caller, target and child. The makers at the end are
 * the way in from outside.
 */
#include "game/commands/entry_commands.h"

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/return_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_decision.h"
#include "game/commands/command_keys.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

using namespace rescue_terms;

namespace {
// The vehicle types the boarding rules name.
enum EntryVehicleType : int32_t {
  // These values are compared with what GetVehicleType returns, so they must stay equal to the
  // types the vehicles report. kEntryTypeGtw and kEntryTypeTransEvac have no boarding rule in
  // EnterCar and fall to its refusing default; persons get into them through PutInCar.
  kEntryTypeEkw = 3,
  kEntryTypeAsf = 4,
  kEntryTypeDekon = 5,
  kEntryTypeDlk = 6,
  kEntryTypeRw = 7,
  kEntryTypeTlf = 8,
  kEntryTypeLf = 9,
  kEntryTypeFlb = 10,
  kEntryTypeLpf = 11,
  kEntryTypeFmb = 12,
  kEntryTypeTfmb = 13,
  kEntryTypeSw = 14,
  kEntryTypeMtw = 15,
  kEntryTypePhc = 16,
  kEntryTypeStw = 17,
  kEntryTypeItw = 20,
  kEntryTypeNef = 21,
  kEntryTypeRhc = 22,
  kEntryTypeRhf = 23,
  kEntryTypeRtw = 24,
  kEntryTypeBh = 102,
  kEntryTypeGtf = 200,
  kEntryTypeGtw = 300,
  kEntryTypeTransEvac = 400,
};
}  // namespace

// Pure decision on the collected facts, without access to the scene; -1 means that the person
// cannot be put into this vehicle. For example, a policeman leading someone gets the side door at
// kEntryTypeSw and the rear door at kEntryTypeStw, but -1 at kEntryTypePhc while it has not
// landed.
int32_t ChoosePutInCarApproach(const PutInCarCase& facts) {
  const int32_t type = facts.vehicleType;
  bool side = false;  // a case of kind 4 holds
  bool rear = false;  // a case of kind 5 holds
  if (facts.carries && type == kEntryTypeItw) side = true;
  if (facts.leads && facts.police) {
    if (type == kEntryTypeSw || type == kEntryTypeMtw) side = true;
    if (type == kEntryTypeStw || type == kEntryTypeGtw) rear = true;
    if (type == kEntryTypePhc && facts.heliLanded) rear = true;
  }
  // This type asks neither for police nor for a certain unit: carrying or leading someone is
  // enough.
  if (type == kEntryTypeTransEvac && (facts.carries || facts.leads)) side = true;
  // The one case that needs no companion and no carried person. PushActions repeats the same three
  // conditions to choose the action for followers, so the two places must change together.
  if (type == kEntryTypeGtw && facts.megaphoneOnly && facts.leadsFollowers) rear = true;
  // The types of the side cases and those of the rear cases do not overlap, so the order of these
  // two lines decides nothing until a type is added to both.
  if (side) return kEntryApproachSideDoor;
  return rear ? kEntryApproachRearDoor : -1;
}

namespace {

constexpr float kEntryTurnTolerance = 0.0f;
constexpr float kEmptyCarWait = 0.05f;
// Share of the maximum energy a vehicle must exceed to be boarded. With a maximum of 1000, a
// vehicle at 100 is refused and one at 101 passes.
constexpr float kEntryEnergyShare = 0.1f;
constexpr float kEnterCarUncoupleSeconds = 1.0f;
constexpr float kLandingStageFraction = -0.2f;
constexpr int32_t kEvacuateApproach = 0;
constexpr const char16_t* kClassifyFirstText = u"ALLM_CLASSIFY_FIRST";

// --- The person and vehicle facts the entry commands read ---

bool EntryAtomicOrChemical(const Person& person) { return person.IsContaminatedBy(0) || person.IsContaminatedBy(1); }
// An invalid handle counts as not seen, so callers that need a real patient must test validity
// themselves.
bool EntrySeenByDoctor(const Person& person) { return person.IsValid() && person.GetPerson()->mClassified; }
bool EntryCarriesObject(const Person& person) {
  return person.IsValid() && !person.GetPerson()->mAttachedObjects.empty();
}
// A leader is marked by his own identifier in mFollowLeaderId, while a follower holds the
// leader's. Person 57 with the value 57 leads; person 12 with the value 57 follows him and gets
// false here.
bool EntryLeadsFollowers(const Person& person) {
  return person.IsValid() && person.GetPerson()->mFollowLeaderId == person.GetId();
}
// The vehicles whose patients must be classified first. kEntryTypeNef is not among them, so the
// refusal below does not apply there.
bool EntryIsAmbulance(int32_t type) { return type == kEntryTypeItw || type == kEntryTypeRhc || type == kEntryTypeRtw; }

// An unclassified patient may not go into an ambulance: the player is told, once per order.
bool EntryRefusesUnclassified(const Person& unit, const Person& carried, int32_t vehicleType) {
  // No carried person, a classified one or another vehicle type lets the order go on without a
  // message. The unit itself is dereferenced below without a test, so it must be valid; both
  // callers check that beforehand. It is called from PushActions and not from the target tests,
  // which keeps the message from appearing while the player merely points at a vehicle.
  if (!carried.IsValid() || EntrySeenByDoctor(carried) || !EntryIsAmbulance(vehicleType)) return false;
  GetActionMessageTicker().AddMessageForPlayer(BLWString(kClassifyFirstText), unit.GetPerson()->GetPlayer(), 1.0f, 1.0f,
                                               1.0f);
  return true;
}

// The enterable house of the identifier (-1 and others: an invalid handle).
OpenHouse EntryHouseById(int32_t id) {
  EScene* scene = EScene::Get();
  if (id == -1 || scene == nullptr) return OpenHouse();
  // An object of another kind becomes null through dynamic_cast and so ends as an invalid handle,
  // too. Callers need to test only IsValid.
  return OpenHouse(dynamic_cast<EOpenHouse*>(scene->FindGenericObject(id)));
}

// --- EmptyCar: everybody out ---

class EmptyCarCommand : public ECommand {
 public:
  EmptyCarCommand() : ECommand("EmptyCar") {
    mTargetKinds = AK_VEHICLE;
    // The vehicle is its own target, which CheckTarget confirms with ValidAndSame.
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 0;
    mClickPriority = 100;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Vehicle vehicle(caller);
    if (!vehicle.IsValid()) return false;
    // Nobody gets out of a helicopter in the air. CheckTarget repeats this and the passenger
    // count, because either can change between offering the command and clicking.
    if (IsHelicopter(vehicle) && !IsHeliLanded(vehicle)) return false;
    return vehicle.GetPassengerCount() > 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    const Vehicle vehicle(caller);
    if (!vehicle.IsValid() || !Vehicle(target).IsValid() || !ValidAndSame(caller, target)) return false;
    if (vehicle.IsDestroyed()) return false;
    if (IsHelicopter(vehicle) && !IsHeliLanded(vehicle)) return false;
    return vehicle.GetPassengerCount() > 0;
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    Vehicle vehicle(caller);
    if (!vehicle.IsValid()) return;
    // A vehicle that cools or extinguishes goes on with it; anything else it was doing ends.
    const EGenericObject* object = vehicle.GetGenericObject();
    // The short wait is pushed with APM_REPLACE to end the vehicle's current work; without it the
    // vehicle would go on with that work while the passengers climb out.
    if (!object->HasAction("EActionCool") && !object->HasAction("EActionExtinguish"))
      vehicle.PushActionWait(APM_REPLACE, kEmptyCarWait);
    // The passengers line up in a row by their seats; the row counts the dogs, who stay aboard.
    const PersonList passengers = vehicle.GetPassengers();
    // The count is the length of the whole list and the index the place in it, so skipped entries
    // leave a gap in the row. With three passengers and a dog at index 1, the others leave as 0 of
    // 3 and 2 of 3.
    const int32_t count = passengers.GetLength();
    for (int32_t index = 0; index < count; ++index) {
      Person* passenger = passengers.Get(index);
      if (passenger == nullptr || !passenger->IsValid() || passenger->HasAnimation("bark")) continue;
      passenger->PushActionLeaveCar(APM_REPLACE, &vehicle, count, index);
    }
    // A rescue helicopter's transported persons get out without a row.
    if (vehicle.GetVehicleType() != kEntryTypeBh) return;
    // Transported persons are a list apart from the passengers, so the loop above has not reached
    // them. For the other vehicle types they stay aboard.
    const PersonList transported = vehicle.GetTransported();
    for (int32_t index = 0; index < transported.GetLength(); ++index) {
      Person* person = transported.Get(index);
      if (person == nullptr || !person->IsValid() || person->HasAnimation("bark")) continue;
      person->PushActionLeaveCar(APM_REPLACE, &vehicle, -1, -1);
    }
  }
};

// --- EnterCar: a person boards a vehicle ---

// What EnterCar's target test found at a fire boat: the landing stage's point, or none.
struct EnterCarStage {
  bool noLandingStage = false;
  eng::Vec3 landingStagePoint{};
};

// Boarding on the person's own feet, including what he brings along: a carried patient, a led
// companion, a dog or a laid hose. The target test holds the seat and type rules; PushActions
// trusts its verdict and works out only the route.
class EnterCarCommand : public ECommand {
 public:
  static constexpr int32_t kNormalPriority = 200;
  static constexpr int32_t kKeyPriority = 2000;

  EnterCarCommand() : ECommand("EnterCar") {
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_VEHICLE_INTACT;
    mHighlightIcon = 22;
    mClickPriority = kNormalPriority;
  }
  int GetCursorPriority() const override { return 1; }
  bool CheckCaller(const GameObject& caller) override { return GameScript::CanEnterSomeVehicle(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    EnterCarStage stage;
    const bool accepted = Accepts(caller, target, stage);
    // Stored for refused targets as well, so that the kept stage belongs to the latest test and
    // not to an earlier target.
    mStage.Store(CommandDecisionKey::Of(caller, target, childId), stage);
    return accepted;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    Person person(caller);
    const Vehicle vehicle(target);
    if (!person.IsValid() || !vehicle.IsValid()) return;
    const int32_t type = vehicle.GetVehicleType();
    // Only the fire boat needs what the target test found.
    EnterCarStage stage;
    // Take gets the target test as a callback, so the stage can be found anew if the kept decision
    // does not serve. Other types go on with the default stage, which ApproachKind does not read
    // for them.
    if (type == kEntryTypeFmb &&
        !mStage.Take(CommandDecisionKey::Of(caller, target, childId), [&] { return CheckTarget(caller, target, childId); },
                     stage))
      return;
    // Everything below is appended, so the old queue must be emptied here. This happens before the
    // refusal of an unclassified patient: a refused order still ends what the person was doing.
    person.ClearActions();
    const Person carried = person.GetCarriedPerson();
    if (carried.IsValid()) {
      if (EntryRefusesUnclassified(person, carried, type)) return;
      // Only contaminated patients go into the decontamination unit: the others are put down.
      if (type == kEntryTypeDekon && !EntryAtomicOrChemical(carried)) person.PushActionUnloadPerson(APM_APPEND);
    }
    // With a landing stage the person walks to its point and boards from there. Without one the
    // approach kind leads through the water.
    if (type == kEntryTypeFmb && !stage.noLandingStage) {
      person.MoveToPosition(APM_APPEND, stage.landingStagePoint, false);
    } else {
      const int32_t approach = ApproachKind(person, vehicle, stage);
      // This branch does not use the computed approach: the dog's way needs the rear door first
      // and the side door second. The companion must be in the vehicle before the handler's own
      // EnterCar at the end of the method.
      if (person.HasCommand("SendDog") && person.GetCompanionId() != -1) {
        // The dog goes in through the rear door before the handler walks round to his own.
        person.MoveToObject(APM_APPEND, &vehicle, kEntryApproachRearDoor);
        person.PushActionTurnTo(APM_APPEND, &vehicle, kEntryTurnTolerance);
        person.PushActionPutInCar(APM_APPEND, &vehicle);
        person.MoveToObject(APM_APPEND, &vehicle, kEntryApproachSideDoor);
      } else if (DragsLaidHose(person)) {
        // A dragged hose is first brought to its far end and worked there with the uncoupling
        // time, and only then does the person walk to the vehicle. If no valid end is found, he
        // goes to the vehicle directly.
        const GenericObject end = HoseFarEnd(person);
        if (end.IsValid()) {
          person.PushActionMoveWithHose(APM_APPEND, end.GetPosition());
          PushFireUseEquipment(person, end, childId, kEnterCarUncoupleSeconds, APM_APPEND);
        }
        // This object lives until the end of the branch, so it spans the MoveToObject below but
        // not the turn and the boarding that follow. Moving that call out of the block would
        // change the conditions under which it is made.
        const HoseDetached detached(person);
        person.MoveToObject(APM_APPEND, &vehicle, approach);
      } else {
        person.MoveToObject(APM_APPEND, &vehicle, approach);
      }
    }
    // The shared end of each route. It must stay last, since EnterCar expects the person to have
    // arrived at the door or landing stage.
    person.PushActionTurnTo(APM_APPEND, &vehicle, kEntryTurnTolerance);
    person.PushActionEnterCar(APM_APPEND, &vehicle);
  }

 private:
  bool Accepts(const GameObject& caller, const GameObject& target, EnterCarStage& stage) {
    const Vehicle vehicle(target);
    if (!caller.IsValid() || !vehicle.IsValid()) return false;
    // Boarding wins the click over the vehicle's other commands while E or Delete is held.
    mClickPriority = IsCommandKeyHeld(kCommandKeyE) || IsCommandKeyHeld(kCommandKeyDelete) ? kKeyPriority
                                                                                             : kNormalPriority;
    // The priority above is set before this and the later refusals. It is a member of the command
    // and keeps its value until the next valid target is tested.
    if (vehicle.GetEnergy() <= kEntryEnergyShare * vehicle.GetMaxEnergy()) return false;
    const int32_t type = vehicle.GetVehicleType();
    const Person person(caller);
    // Another player's unit boards only a decontamination unit, and only to be decontaminated.
    if (GetSceneGameSession().IsMultiplayerSession() && GenericObject(caller).GetPlayer() != vehicle.GetPlayer()) {
      if (!person.IsValid() || type != kEntryTypeDekon || !EntryAtomicOrChemical(person)) return false;
    }
    if (!person.IsValid()) return false;
    if (IsAboard(person)) return false;
    // A ladder in use at a house with persons inside takes nobody aboard. A basket without a
    // target gives -1, which becomes an invalid house and does not block boarding.
    if (type == kEntryTypeDlk && vehicle.IsInstalled()) {
      const OpenHouse held = EntryHouseById(vehicle.GetBasketTargetId());
      if (held.IsValid() && held.GetOpenHouse()->HasPersonsInside()) return false;
    }
    const bool leads = person.HasCompanion();
    const bool carries = person.IsCarryingPerson();
    const bool contaminated = EntryAtomicOrChemical(person);
    const bool freePassenger = vehicle.GetFreePassengerSeats() > 0;
    const int32_t freeTransport = vehicle.GetFreeTransportPlaces();
    // Three rules for the decontamination unit. The person needs a free passenger seat, unless he
    // brings someone or is contaminated; a contaminated person alone needs a transport place;
    // whoever brings someone needs two. With one free transport place, a contaminated person alone
    // passes and a person carrying a patient is refused. A person alone and not contaminated
    // passes with no transport place at all if a passenger seat is free.
    if (type == kEntryTypeDekon) {
      if (!(leads || carries || freePassenger || contaminated)) return false;
      if (!(leads || carries || !contaminated || freeTransport > 0)) return false;
      if (!((!leads && !carries) || freeTransport >= 2)) return false;
    } else if (!(freePassenger || leads || carries)) {
      return false;
    }
    // Bringing someone replaces the need for a passenger seat above, but not the place for the
    // person brought. A vehicle with no passenger seat and one transport place can therefore get
    // past this point, and the type rule decides the rest.
    if ((carries || leads) && freeTransport <= 0) return false;
    if (IsHelicopter(vehicle) && !IsHeliLanded(vehicle)) return false;
    if (EntryCarriesObject(person)) return false;
    // The type rule comes after the seat tests, so it can assume a seat or a companion.
    // kAcceptAtOnce leaves here and skips the contamination rule below; only a fire boat with a
    // landing stage returns it.
    switch (TypeRule(person, vehicle, stage)) {
      case kRefuse: return false;
      case kAcceptAtOnce: return true;
      case kAccept: break;
    }
    // Who brings someone along, or is contaminated, goes only into the decontamination unit.
    const bool fireRescuer = person.HasCommand("Extinguish") && (carries || leads);
    if ((fireRescuer || person.IsContaminated()) && type != kEntryTypeDekon) return false;
    return true;
  }

  enum TypeVerdict { kRefuse, kAccept, kAcceptAtOnce };

  // The boarding rule of the vehicle's type.
  static TypeVerdict TypeRule(const Person& person, const Vehicle& vehicle, EnterCarStage& stage) {
    // Decides by the commands a person has, not by a person type. A unit that loses or gains one
    // of the named commands therefore changes which vehicles it may board.
    const auto accept = [](bool ok) { return ok ? kAccept : kRefuse; };
    const bool freePassenger = vehicle.GetFreePassengerSeats() > 0;
    // The police transports take officers; one leading a prisoner needs a transport seat.
    const auto police = [&] { return accept(!person.HasCompanion() || vehicle.GetFreeTransportPlaces() > 0); };
    // Unlike the general seat test, this asks for a free passenger seat even when the person
    // carries or leads someone.
    const auto heals = [&] { return accept(freePassenger && (person.HasCommand("Heal") || person.IsParamedic())); };
    switch (vehicle.GetVehicleType()) {
      case kEntryTypeEkw:
      case kEntryTypeBh:
        return accept(person.HasCommand("Repair"));
      case kEntryTypeAsf:
      case kEntryTypeDlk:
      case kEntryTypeRw:
      case kEntryTypeTlf:
      case kEntryTypeLf:
      case kEntryTypeFlb:
      case kEntryTypeLpf:
      case kEntryTypeTfmb:
      case kEntryTypeGtf:
        return accept(person.HasCommand("Extinguish") || person.HasCommand("GetShears") || person.HasCommand("Dive"));
      case kEntryTypeDekon:
        // Having the right command or being contaminated is not enough: CanEnterDecontamination
        // must agree in both cases.
        return accept((person.HasCommand("DriveAwayPerson") || EntryAtomicOrChemical(person)) &&
                      person.CanEnterDecontamination());
      case kEntryTypeFmb: {
        eng::Vec3 point{};
        // A negative result means no landing stage; the second search runs only if the first found
        // none. A found stage admits whoever passed the earlier tests, and its point is kept for
        // PushActions. Without one, only a person with the "Dive" command is accepted, since the
        // way then leads through the water.
        int32_t found = vehicle.FindLandingStageNear(false, point, kLandingStageFraction);
        if (found < 0) found = vehicle.FindLandingStageNear(true, point, kLandingStageFraction);
        if (found < 0) {
          stage.noLandingStage = true;
          return accept(person.HasCommand("Dive"));
        }
        stage.noLandingStage = false;
        stage.landingStagePoint = point;
        return kAcceptAtOnce;
      }
      case kEntryTypeSw:
      case kEntryTypePhc:
        // "Aim" counts for these two types and not for kEntryTypeMtw, which is why that label
        // stands below the test. Without "Aim" the fall-through applies the same four commands to
        // all three types.
        if (person.HasCommand("Aim")) return police();
        [[fallthrough]];
      case kEntryTypeMtw:
        if (person.HasCommand("Arrest") || person.HasCommand("GetFlashgrenade") || person.HasCommand("Negotiate") ||
            person.HasCommand("ScoutHouse"))
          return police();
        return kRefuse;
      case kEntryTypeStw:
        if ((person.HasCommand("Arrest") || person.HasCommand("Negotiate")) && !person.HasCommand("GetFlashgrenade"))
          return police();
        return kRefuse;
      case kEntryTypeItw:
        // A doctor is accepted before the passenger seat is asked for. With no free seat and one
        // transport place, a doctor leading someone gets kAccept, while a paramedic carrying
        // someone is refused.
        if (person.IsDoctor()) return kAccept;
        if (!person.IsParamedic()) return kRefuse;
        return accept(!person.IsCarryingPerson() || freePassenger);
      case kEntryTypeNef:
        // "Heal" is required here, so being a paramedic without it does not suffice as it does for
        // kEntryTypeRhc; heals then adds the test for a free seat.
        if (!person.HasCommand("Heal")) return kRefuse;
        return heals();
      case kEntryTypeRhc:
        return heals();
      case kEntryTypeRhf:
        return accept(person.HasCommand("SendDog") || person.HasCommand("CallDog"));
      case kEntryTypeRtw:
        if (!freePassenger) return kRefuse;
        return accept(person.IsParamedic());
      default:
        return kRefuse;
    }
  }

  // The approach kind at any vehicle but a fire boat near a landing stage.
  static int32_t ApproachKind(const Person& person, const Vehicle& vehicle, const EnterCarStage& stage) {
    // The first matching rule wins, so the vehicle's type goes before the person's role: a
    // paramedic uses the side door at kEntryTypeItw but the rear door at kEntryTypeRtw. Moving the
    // paramedic test up would change that.
    const int32_t type = vehicle.GetVehicleType();
    const bool bringsSomeone = person.IsCarryingPerson() || person.HasCompanion();
    if (type == kEntryTypeDekon && ((person.HasCommand("Extinguish") && bringsSomeone) || person.IsContaminated()))
      return kEntryApproachRearDoor;
    if (type == kEntryTypeItw) return kEntryApproachSideDoor;
    if (type == kEntryTypeBh) return kEntryApproachRearDoor;
    if (type == kEntryTypeFmb) return stage.noLandingStage ? kEntryApproachFromWater : kEntryApproachSideDoor;
    if (person.IsParamedic()) return kEntryApproachRearDoor;
    // A person with "Heal" goes to the rear door when a patient is already transported, or when
    // the selection holds a paramedic carrying one; otherwise he takes the side door.
    if (person.HasCommand("Heal") &&
        (vehicle.GetTransportedCount() > 0 || GameScript::SelectionHasCarryingParamedic(person)))
      return kEntryApproachRearDoor;
    return kEntryApproachSideDoor;
  }

  CommandDecision<EnterCarStage> mStage;
};

// --- EnterHouse: through the door of a closed enterable house, or from the ladder's basket ---

// How EnterHouse's target test found the way in.
struct EnterHouseWay {
  // If this is set, the remaining fields are not used: the person enters from where he is.
  // Otherwise leaveFirst tells whether currentHouseId and exitPoint were filled.
  bool fromBasket = false;
  bool leaveFirst = false;
  int32_t currentHouseId = -1;
  eng::Vec3 exitPoint{};
};

// Queues the way into a house from the open, from another house or from a ladder's basket. The
// target test picks one of the three and PushActions follows it without judging again.
class EnterHouseCommand : public ECommand {
 public:
  EnterHouseCommand() : ECommand("EnterHouse") {
    mTargetKinds = AK_OPEN_HOUSE;
    mHighlightIcon = 23;
    mClickPriority = 110;
  }
  int GetCursorPriority() const override { return 3; }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    EnterHouseWay way;
    const bool accepted = FindWay(caller, target, way);
    mWay.Store(CommandDecisionKey::Of(caller, target, childId), way);
    return accepted;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    EnterHouseWay way;
    if (!mWay.Take(CommandDecisionKey::Of(caller, target, childId), [&] { return CheckTarget(caller, target, childId); },
                   way))
      return;
    Person person(caller);
    const OpenHouse house(target);
    if (!person.IsValid() || !house.IsValid()) return;
    // No move is queued, because the person is in the basket and not on the ground; walking to an
    // entrance would not fit this way in.
    if (way.fromBasket) {
      person.PushActionEnterHouse(APM_REPLACE, &house);
      return;
    }
    const eng::Vec3 outside = house.GetEntrancePositionAt(true, 0.0f);
    const eng::Vec3 inside = house.GetEntrancePositionAt(false, 0.0f);
    // Leaving the current house takes the place of the first step: go to its exit, leave it, then
    // walk to the new entrance. The first move of either branch uses APM_REPLACE and drops the old
    // queue; the later steps must be appended or they would cancel the walk.
    if (way.leaveFirst) {
      const OpenHouse current = EntryHouseById(way.currentHouseId);
      person.MoveToPosition(APM_REPLACE, way.exitPoint, true);
      person.PushActionLeaveHouse(APM_APPEND, &current);
      person.MoveToPosition(APM_APPEND, outside, true);
    } else {
      person.MoveToPosition(APM_REPLACE, outside, true);
    }
    // The person stands at the outer point and faces the inner one, so that he looks at the door
    // before he enters.
    person.PushActionTurnToPosition(APM_APPEND, inside, kEntryTurnTolerance);
    person.PushActionEnterHouse(APM_APPEND, &house);
  }

 private:
  static bool FindWay(const GameObject& caller, const GameObject& target, EnterHouseWay& way) {
    const Person person(caller);
    const OpenHouse house(target);
    if (!person.IsValid() || !house.IsValid() || person.GetHoseId() >= 1) return false;
    // From the basket of a raised ladder straight in through an upper entrance.
    if (IsAboard(person) && !house.HasGroundEntrance() && person.CanReachFromBasket(&house)) {
      way.fromBasket = true;
      return true;
    }
    way.fromBasket = false;
    // An opened cut-away house is walked into by MoveTo; a locked door held by an axe is the axe's.
    if (house.IsCutawayShown() || !house.HasGroundEntrance() || !house.HasFlag(OF_ACCESSIBLE) ||
        house.GetEntranceDoorId() == 0 || IsAboard(person))
      return false;
    const uint32_t equipment = person.GetEquipment();
    if (house.IsEntranceDoorLocked() && equipment == static_cast<uint32_t>(EQUIP_FIREAXE)) return false;
    // Holding the hose refuses both ways through a ground door, from the open and from another
    // house, even if the house itself could be entered.
    const bool holdsHose = equipment == static_cast<uint32_t>(EQUIP_FIREHOSE);
    const int32_t currentId = HouseOf(person);
    if (currentId == -1) {
      way.leaveFirst = false;
      return !holdsHose;
    }
    const OpenHouse current = EntryHouseById(currentId);
    // A person inside another house must be able to leave it by a ground entrance with a door;
    // otherwise the queued exit could not be walked and the order is refused.
    if (!current.IsValid() || !current.HasGroundEntrance() || current.GetEntranceDoorId() == 0) return false;
    way.leaveFirst = true;
    way.currentHouseId = currentId;
    way.exitPoint = person.GetHouseEntrancePosition(false);
    return !holdsHose;
  }

  CommandDecision<EnterHouseWay> mWay;
};

// --- Evacuate: a vehicle's loudspeaker order to leave a house ---

class EvacuateCommand : public ECommand {
 public:
  EvacuateCommand() : ECommand("Evacuate") {
    SetIcon(u"evacuatebuilding");
    SetCursor(u"phc_evacuate");
    mTargetKinds = AK_HOUSE | AK_OPEN_HOUSE;
    mHighlightIcon = 30;
  }
  // Persons pass here, but CheckTarget accepts only vehicles as callers. The command also needs at
  // least one enterable house in the scene, whatever the mission may allow as a target.
  bool CheckCaller(const GameObject& caller) override {
    if (!IsPersonObject(caller) && !IsVehicleObject(caller)) return false;
    return GameScript::CountActors(AK_OPEN_HOUSE) > 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!caller.IsValid() || !target.IsValid() || !IsVehicleObject(caller)) return false;
    // The mission decides first; a mission may so allow plain houses.
    if (EMission* mission = RunningMission()) {
      bool verdict = false;
      // When the mission answers, its verdict is final in both directions: it can also forbid an
      // enterable house. If it gives no answer, only enterable houses are accepted.
      if (mission->OverrideCommandCheck(verdict, GenericObject(target).GetGenericObject())) return verdict;
    }
    return IsOpenHouseObject(target);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject vehicle(caller);
    if (!vehicle.IsValid() || !target.IsValid()) return;
    const eng::Vec3 point = target.GetApproachPoint(&caller, kEvacuateApproach);
    // The flight replaces the current orders and the evacuation is appended, so the order is given
    // after the approach to the house.
    vehicle.PushActionFlyToPoint(APM_REPLACE, point, false, 0.0f);
    vehicle.PushActionEvacuate(APM_APPEND, &target);
  }
};

// --- PutInCar: the carried or led person, or the followers, into a vehicle ---

class PutInCarCommand : public ECommand {
 public:
  PutInCarCommand() : ECommand("PutInCar") {
    SetIcon(u"putintocar");
    SetCursor(u"entercar");
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_VEHICLE_INTACT;
    mHighlightIcon = 42;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && (EntryLeadsFollowers(person) || person.HasCompanion() || person.IsCarryingPerson());
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    // The approach kind is also the verdict: -1 refuses, and any other value is kept as the door
    // that PushActions walks to.
    const int32_t approach = FindApproach(caller, target);
    mApproachKind.Store(CommandDecisionKey::Of(caller, target, childId), approach);
    return approach != -1;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    int32_t approach = -1;
    if (!mApproachKind.Take(CommandDecisionKey::Of(caller, target, childId),
                            [&] { return CheckTarget(caller, target, childId); }, approach))
      return;
    Person person(caller);
    const Vehicle vehicle(target);
    if (!person.IsValid() || !vehicle.IsValid()) return;
    const int32_t type = vehicle.GetVehicleType();
    // The refusal stands before the first APM_REPLACE, so a person turned away here goes on with
    // what he was doing, unlike in EnterCar, which clears the queue first.
    if (EntryRefusesUnclassified(person, person.GetCarriedPerson(), type)) return;
    const eng::Vec3 point = vehicle.GetApproachPoint(&person, approach);
    person.MoveToPosition(APM_REPLACE, point, false);
    person.PushActionTurnTo(APM_APPEND, &vehicle, kEntryTurnTolerance);
    // The same facts that gave this vehicle its rear door for followers. Anyone else hands over a
    // carried or led person with the ordinary action.
    if (type == kEntryTypeGtw && IsMegaphoneOnly(person) && EntryLeadsFollowers(person)) {
      // The followers are seated one after another.
      person.GetGenericObject()->PushAction<EActionPutFollowerInCar>(APM_APPEND, vehicle.GetGenericObject());
    } else {
      person.PushActionPutInCar(APM_APPEND, &vehicle);
    }
  }

 private:
  static bool IsMegaphoneOnly(const Person& person) {
    return person.GetEquipment() == static_cast<uint32_t>(EQUIP_MEGAPHONE);
  }
  static int32_t FindApproach(const GameObject& caller, const GameObject& target) {
    const Vehicle vehicle(target);
    const Person person(caller);
    if (!caller.IsValid() || !vehicle.IsValid() || !person.IsValid()) return -1;
    const int32_t type = vehicle.GetVehicleType();
    // One free transport place is enough to start, also for a leader with several followers; the
    // number of followers is not compared with the places here.
    if (type == 0 || vehicle.GetFreeTransportPlaces() < 1 || vehicle.IsDestroyed()) return -1;
    if (IsAboard(person) || person.IsContaminated()) return -1;
    // Contamination of the person or of his companion refuses the order. GetCompanion may give an
    // invalid handle, so it is tested before it is asked.
    const Person companion = person.GetCompanion();
    if (companion.IsValid() && companion.IsContaminated()) return -1;
    PutInCarCase facts;
    facts.vehicleType = type;
    facts.carries = person.IsCarryingPerson();
    facts.leads = person.HasCompanion();
    // Shooters count as police here, so they can put a led person into the police vehicles.
    facts.police = person.IsPoliceman() || person.IsShooter();
    facts.heliLanded = IsHeliLanded(vehicle);
    facts.megaphoneOnly = IsMegaphoneOnly(person);
    facts.leadsFollowers = EntryLeadsFollowers(person);
    return ChoosePutInCarApproach(facts);
  }

  CommandDecision<int32_t> mApproachKind;
};

}  // namespace

// Each maker returns a new object and keeps no pointer to it, so the receiver holds the only one.
// Kept decisions are members of that object and are not shared between two commands made here.
ECommand* MakeEmptyCarCommand() { return new EmptyCarCommand(); }
ECommand* MakeEnterCarCommand() { return new EnterCarCommand(); }
ECommand* MakeEnterHouseCommand() { return new EnterHouseCommand(); }
ECommand* MakeEvacuateCommand() { return new EvacuateCommand(); }
ECommand* MakePutInCarCommand() { return new PutInCarCommand(); }
