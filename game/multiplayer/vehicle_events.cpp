/*
 * Carries out on a client the vehicle events sent by its host, and supplies the host with two
 * senders of its own. Every handler passes through ClientScene first, so an event that arrives on
 * a host or from another sender ends there. After that a handler either finds the vehicle by its
 * id here or hands the event's fields to the vehicle code's own peer call. In the other direction
 * SendRifle and SendModelChange build an event and give it to ToClients; the vehicle code reaches
 * them only after InstallSenders(true).
 */
#include "game/multiplayer/vehicle_events.h"

#include <cmath>
#include <memory>

#include "game/actions/towing_actions.h"
#include "game/session/net_event_record.h"
#include "game/objects/object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "net/mp_events_objects.h"

namespace vehicle_events {
namespace {

// The scene of a client for an event of its host (null for anything else).
EScene* ClientScene(const Net::MPEvent& event) {
  // A sender of -1 stands for the host, so an event with a player's number is dropped even on a
  // client. The scene itself may be null as well, which callers catch with the same test.
  const Game* game = Game::Get();
  if (game == nullptr || game->IsHostSession() || !game->IsMultiplayerSession() || event.GetSender() != -1)
    return nullptr;
  return EScene::Get();
}

EVehicle* FindVehicle(EScene& scene, int32_t id) {
  // A negative id is not looked up. The cast turns both an unknown id and an object of another
  // class into null.
  return id >= 0 ? dynamic_cast<EVehicle*>(scene.FindVehicle(id)) : nullptr;
}

// Takes over the event. When the game hosts no peers, the event is simply destroyed on return.
void ToClients(std::unique_ptr<Net::MPEvent> event) {
  Game* game = Game::Get();
  if (game != nullptr && game->IsHostingPeers()) game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

void SendRifle(int32_t carId) {
  auto event = std::make_unique<Net::MPAddRifleToGetawayCarEvent>();
  event->mId = carId;
  ToClients(std::move(event));
}

void SendModelChange(int32_t vehicleId, int32_t loaded) {
  auto event = std::make_unique<Net::MPChangeModelAsfEvent>();
  event->mVehicleId = vehicleId;
  // Any value but 0 counts as loaded: 1 and 2 send the same event.
  event->mAlternative = loaded != 0;
  ToClients(std::move(event));
}

}  // namespace

void OnBasketAnimation(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& basket = static_cast<const Net::MPPlayDLKBasketAnimEvent&>(event);
  // Checked before the vehicle is looked up: a name of 64 characters passes, an empty one or one
  // of 65 does not.
  const int length = basket.mAnimation.GetLength();
  if (length < 1 || length > kMaxClipName) return;
  EVehicle* vehicle = FindVehicle(*scene, basket.mVehicleId);
  EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  // The type is compared before the cast, and both must agree; a vehicle without a function ends
  // as null here too.
  auto* ladder = module != nullptr && module->GetType() == VT_DLK ? dynamic_cast<EVehicleFunctionDLK*>(module) : nullptr;
  if (ladder == nullptr) return;
  // Both parts get the same clip. A part the ladder lacks is skipped without stopping the other.
  for (int index : {static_cast<int>(EVehicleFunctionDLK::kBasket), static_cast<int>(EVehicleFunctionDLK::kCannon)}) {
    if (EObject* part = ladder->GetPart(index)) part->SetAnimation(basket.mAnimation, true, false, false);
  }
}

void OnCarrierTransfer(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  const auto& pair = static_cast<const Net::MPVehiclePairEvent&>(event);
  // Refused unless the carrier has the event's module and the other vehicle exists.
  EVehicleFunctionCarrier::ExecutePeerEvent(event.GetType(), pair.mVehicleId, pair.mOtherId);
}

void OnCarrierAbort(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  // An abort names only the carrier, so -1 fills the place of the other vehicle.
  EVehicleFunctionCarrier::ExecutePeerEvent(event.GetType(), static_cast<const Net::MPIdEvent&>(event).mId, -1);
}

void OnChangeModel(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& change = static_cast<const Net::MPChangeModelAsfEvent&>(event);
  // The host's own rule: a name too short to lose its ending keeps the model.
  if (EVehicle* vehicle = FindVehicle(*scene, change.mVehicleId)) towing::ChangeTowTruckModel(*vehicle, change.mAlternative);
}

void OnHeliDust(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  EVehicleFunctionHeli::ExecutePeerDustEvent(static_cast<const Net::MPIdEvent&>(event).mId);
}

void OnDoor(Net::MPEvent& event) {
  // The scene serves only as a gate here; the peer call gets the vehicle's id and no scene.
  if (ClientScene(event) == nullptr) return;
  const auto& door = static_cast<const Net::MPDoorEvent&>(event);
  // Both door handlers fill this one structure. Here the door is given by doorType and the name is
  // not set; the event type passed along distinguishes opening from closing.
  EVehicle::DoorEvent peer;
  peer.type = event.GetType();
  peer.vehicleId = door.mVehicleId;
  peer.doorType = door.mDoorType;
  peer.seconds = door.mValue;
  peer.personId = door.mPersonId;
  EVehicle::ExecutePeerDoorEvent(peer);
}

void OnDoorByName(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  const auto& door = static_cast<const Net::MPDoorByNameEvent&>(event);
  EVehicle::DoorEvent peer;
  peer.type = event.GetType();
  peer.vehicleId = door.mVehicleId;
  // Takes the place of doorType, which this form of the event does not carry.
  peer.name = door.mDoorName;
  peer.seconds = door.mValue;
  peer.personId = door.mPersonId;
  EVehicle::ExecutePeerDoorEvent(peer);
}

void OnAddRifle(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  EVehicleFunctionGetawayCar::ExecutePeerRifleEvent(static_cast<const Net::MPIdEvent&>(event).mId);
}

void OnLightAnimation(Net::MPEvent& event) {
  if (ClientScene(event) == nullptr) return;
  const auto& light = static_cast<const Net::MPPlayRwLightAnimationEvent&>(event);
  EVehicleFunctionRW::ExecutePeerLightAnimationEvent(light.mVehicleId, light.mState);
}

// Both senders are switched together; a null pointer removes one.
void InstallSenders(bool install) {
  EVehicleFunctionGetawayCar::SetRifleEventSender(install ? &SendRifle : nullptr);
  towing::SetModelChangeSender(install ? &SendModelChange : nullptr);
}

}  // namespace vehicle_events
