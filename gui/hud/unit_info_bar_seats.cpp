// The info bar's clicks: the open, close and help buttons, and the seat icons that make a person
// leave the shown vehicle, with the leave request a multiplayer client sends its host.
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/small_actions.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/unit_info_bar.h"
#include "net/netarchive.h"
#include "ui/button.h"
#include "ui/event.h"

namespace {

// Both sides of the network share these two values: ClickSeat sends one of them, and Read accepts
// exactly these, so a changed wait must change on client and host together.
constexpr float kTransportWait = 10.0f;
constexpr float kPassengerWait = -1.0f;

bool TrvIsMultiplayer() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

bool TrvIsClient() {
  const Game* game = Game::Get();
  return game != nullptr && session_kind::IsClient(game->GetSessionKind());
}

EVehicle* TrvVehicleOf(const EPerson& person) { return dynamic_cast<EVehicle*>(person.GetVehicle()); }

// The identifier and the wait travel in the general fields second and number, the ones GetPersonId
// and GetWait read back.
MPEventValues TrvLeaveValues(int32_t personId, float wait) {
  MPEventValues values;
  values.type = MPE_LEAVE_CAR;
  values.second = personId;
  values.number = wait;
  return values;
}

}  // namespace

// Runs twice for a client's click: on the client with the local player's slot before it asks, and
// on the host with the sender's slot before it obeys. It changes nothing.
bool CTrvInfos::MayLeaveCar(const EPerson& person, SeatKind kind, int playerSlot) {
  const EVehicle* vehicle = TrvVehicleOf(person);
  if (vehicle == nullptr) return false;
  // 1. The vehicle type.
  const int type = vehicle->GetVehicleTypeId();
  if (type == 25 || type == 26 || type == 300) return false;
  // These types let somebody out only while IsAtFlightHeight holds; the three types above never
  // do.
  if ((type == 16 || type == 22 || type == 102 || type == 301) && !vehicle->IsAtFlightHeight()) return false;
  if (type == 12) {
    // A boat lets persons off at a landing point; a diver may go into the water anywhere.
    const EVehicleFunction* function = vehicle->GetFunction();
    const bool landed = function != nullptr && function->FindLandingPoint() != nullptr;
    if (!landed && !(kind == kPassengerSeat && person.IsDiver())) return false;
  }
  // 2. The person.
  if (person.HasFlag(OF_LOCKED)) return false;
  // A transported person must be uninjured, and neither a rescue dog nor a gangster. A passenger
  // is not held to this.
  if (kind == kTransportSeat &&
      (person.GetInjuryState() >= 1 || person.IsRescueDog() || person.GetRoleType() == PRT_GANGSTER))
    return false;
  // 3. Ownership in a multiplayer session.
  if (TrvIsMultiplayer()) {
    // Owning the transported person is not enough: slot 1 cannot unload its person from slot 0's
    // vehicle. For a passenger, owning either the person or the vehicle will do.
    if (kind == kTransportSeat) return vehicle->GetPlayer() == playerSlot;
    return person.GetPlayer() == playerSlot || vehicle->GetPlayer() == playerSlot;
  }
  return true;
}

// Does not check the seat rules itself; both callers ask MayLeaveCar first. ClickSeat lets the
// input lock apply, while the host's Execute passes false, so the host's own lock does not hold
// back a client's passenger.
void CTrvInfos::LeaveSeat(EPerson& person, SeatKind kind, bool inputLockApplies) {
  EVehicle* vehicle = TrvVehicleOf(person);
  if (vehicle == nullptr) return;
  if (kind == kPassengerSeat && inputLockApplies) {
    const Game* game = Game::Get();
    const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
    if (mission != nullptr && mission->IsInputLocked()) return;
  }
  // An action that cannot be interrupted is not replaced; a person with no current action gets the
  // leave action at once.
  const EAction* head = person.GetCurrentAction();
  if (head == nullptr || head->IsInterruptible())
    person.PushAction<EActionLeaveCar>(APM_REPLACE, static_cast<EGenericObject*>(vehicle), int32_t{-1}, int32_t{-1});
  if (kind == kTransportSeat) person.PushAction<EActionWait>(static_cast<EActionPushMode>(0), kTransportWait);
}

// Seats hold identifiers, so the person is looked up again here, and an empty seat (-1) or a
// removed person ends the click.
void CTrvInfos::ClickSeat(SeatKind kind, int index) {
  auto* vehicle = dynamic_cast<EVehicle*>(GetObject());
  if (vehicle == nullptr || !IsShown()) return;
  EScene* scene = EScene::Get();
  const int32_t id = GetSeatPerson(kind, index);
  auto* person = scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindGenericObject(id)) : nullptr;
  // The person may have left or changed vehicles since the seat was drawn, so it must still sit in
  // the shown one.
  if (person == nullptr || TrvVehicleOf(*person) != vehicle) return;
  const Game* game = Game::Get();
  const int local = game != nullptr ? game->GetLocalPlayer() : 0;
  if (!MayLeaveCar(*person, kind, local)) return;
  // A client only sends the request and leaves its own scene and bar untouched; the person's
  // actions are pushed on the host.
  if (TrvIsClient()) {
    Game::Get()->QueueNetEventSecondary(
        std::make_unique<MPLeaveCarEvent>(person->GetId(), kind == kTransportSeat ? kTransportWait : kPassengerWait));
    return;
  }
  LeaveSeat(*person, kind, true);
  SetObject(vehicle, false);
}

bool CTrvInfos::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mOpen || event.sender == mClose) {
      Toggle();
      return true;
    }
    if (event.sender == mHelp) {
      if (CTrvHelpTextWindow* help = TRVInterface::gHelpText) help->ShowHelp(nullptr, 0);
      return true;
    }
    // A passenger seat and a transport seat can have the same index, so the matching icon also
    // decides the seat kind.
    for (int i = 0; i < kSeats; ++i) {
      if (mPassengerSeats[i].icon != nullptr && event.sender == mPassengerSeats[i].icon) {
        ClickSeat(kPassengerSeat, i);
        return true;
      }
      if (mTransportSeats[i].icon != nullptr && event.sender == mTransportSeats[i].icon) {
        ClickSeat(kTransportSeat, i);
        return true;
      }
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

MPLeaveCarEvent::MPLeaveCarEvent(int32_t personId, float wait) : MPEvent(TrvLeaveValues(personId, wait)) {}

void MPLeaveCarEvent::Write(BLArchive& archive) const {
  archive.WriteInt32(GetPersonId());
  archive.WriteFloat(GetWait());
}

// Reads in the order Write uses. The failure check comes before the values are looked at, since a
// short message leaves them without meaning.
std::unique_ptr<MPLeaveCarEvent> MPLeaveCarEvent::Read(BLArchive& archive) {
  int32_t id = -1;
  float wait = 0.0f;
  archive.ReadInt32(id);
  archive.ReadFloat(wait);
  if (archive.HasFailed()) {
    BLConsolePrintf("?leave car event: the message could not be read");
    return nullptr;
  }
  // Comparing floats exactly works because -1 and 10 have exact binary forms and are sent
  // unchanged.
  if (!std::isfinite(wait) || (wait != kPassengerWait && wait != kTransportWait)) {
    BLConsolePrintf("?leave car event: the wait is not one the seats use");
    return nullptr;
  }
  return std::make_unique<MPLeaveCarEvent>(id, wait);
}

// True means the request passed the checks and LeaveSeat was called, not that the person has
// already left.
bool MPLeaveCarEvent::Execute(int32_t senderSlot) const {
  const Game* game = Game::Get();
  EScene* scene = EScene::Get();
  if (game == nullptr || scene == nullptr || !game->IsHostSession()) return false;
  // The slot is compared with the owners in MayLeaveCar, so one outside the player range is
  // refused before that.
  if (senderSlot < 0 || senderSlot >= Game::kPlayerSlots) return false;
  auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(GetPersonId()));
  if (person == nullptr) return false;
  const EVehicle* vehicle = TrvVehicleOf(*person);
  if (vehicle == nullptr) return false;
  // The seat kind comes from the vehicle's own lists, not from the sender's wait.
  CTrvInfos::SeatKind kind = CTrvInfos::kPassengerSeat;
  if (vehicle->FindTransportSeat(person) >= 0)
    kind = CTrvInfos::kTransportSeat;
  else if (vehicle->FindPassengerSeat(person) < 0)
    return false;
  if (!CTrvInfos::MayLeaveCar(*person, kind, senderSlot)) return false;
  CTrvInfos::LeaveSeat(*person, kind, false);
  return true;
}

// A request that was read but refused still counts as received, so Execute's answer is dropped.
bool MPLeaveCarEvent::Receive(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPLeaveCarEvent> event = Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

// Removal clears the entry only while it is still this receiver, so one installed by others in the
// meantime stays.
void MPLeaveCarEvent::InstallReceiver(bool install) {
  if (install)
    SetNetEventReceiver(MPE_LEAVE_CAR, &MPLeaveCarEvent::Receive);
  else if (GetNetEventReceiver(MPE_LEAVE_CAR) == &MPLeaveCarEvent::Receive)
    SetNetEventReceiver(MPE_LEAVE_CAR, nullptr);
}
