#include "game/multiplayer/request_events.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/small_actions.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/command_issue.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "net/mp_events_requests.h"
#include "net/netarchive.h"

namespace request_events {
namespace {

// A command as it arrived: name, target, position and parameter.
using CommandKey = std::tuple<std::string, int32_t, float, float, float, int32_t>;

ChatReportRelay gChatReportRelay = nullptr;
ChatLineShow gChatLineShow = nullptr;

// The commands carried out from the message being executed, and its sender.
std::vector<CommandKey> gCommandsOfMessage;
int gMessageSender = -1;

// The host with the sending client (null for anything else).
Game* HostFor(const Net::MPEvent& event) {
  Game* game = Game::Get();
  if (game == nullptr || !game->IsHostSession() || event.GetSender() < 1 || event.GetSender() >= Game::kPlayerSlots)
    return nullptr;
  return game;
}

// The client with its host's event (null for anything else).
Game* ClientFor(const Net::MPEvent& event) {
  Game* game = Game::Get();
  if (game == nullptr || game->IsHostSession() || !game->IsMultiplayerSession() || event.GetSender() != -1)
    return nullptr;
  return game;
}

// Init of a leave action pushed by name: the person and the vehicle it sits in.
struct LeaveCarInit {
  EGenericObject* person;
  EGenericObject* vehicle;
};
bool InitLeaveCar(void* context, EAction& action) {
  const auto* init = static_cast<const LeaveCarInit*>(context);
  auto* leave = dynamic_cast<EActionLeaveCar*>(&action);
  return leave != nullptr && leave->Init(init->person, init->vehicle);
}

}  // namespace

void SetChatReportRelay(ChatReportRelay relay) { gChatReportRelay = relay; }
ChatReportRelay GetChatReportRelay() { return gChatReportRelay; }
void SetChatLineShow(ChatLineShow show) { gChatLineShow = show; }
ChatLineShow GetChatLineShow() { return gChatLineShow; }

void OnReportChat(Net::MPEvent& event) {
  if (HostFor(event) == nullptr || gChatReportRelay == nullptr) return;
  // The relay checks the sender's player and cleans the text.
  gChatReportRelay(event.GetSender(), static_cast<const Net::MPReportChatEvent&>(event).mText);
}

void OnChat(Net::MPEvent& event) {
  if (ClientFor(event) == nullptr || gChatLineShow == nullptr) return;
  const auto& line = static_cast<const Net::MPChatEvent&>(event);
  gChatLineShow(line.mSenderName, line.mText);
}

void BeginMessage(int senderSlot) {
  gCommandsOfMessage.clear();
  gMessageSender = senderSlot;
}

void OnCommand(Net::MPEvent& event) {
  if (HostFor(event) == nullptr) return;
  const auto& request = static_cast<const Net::MPCommandEvent&>(event);
  const CommandKey key{request.mCommand.GetText(), request.mTargetId, request.mPosition.x, request.mPosition.y,
                       request.mPosition.z,        request.mParameter};
  if (gMessageSender == event.GetSender()) {
    for (const CommandKey& done : gCommandsOfMessage)
      if (done == key) return;
  } else {
    BeginMessage(event.GetSender());
  }
  gCommandsOfMessage.push_back(key);
  // The parameter names the target's part; none travels as 0 or less.
  const int32_t part = request.mParameter > 0 ? request.mParameter : 0;
  const ::MPCommandEvent command(request.mCommand, request.mTargetId, eng::Point(request.mPosition), part);
  command.Execute(event.GetSender());
}

void OnSelectionChanged(Net::MPEvent& event) {
  EScene* scene = EScene::Get();
  if (HostFor(event) == nullptr || scene == nullptr) return;
  const int sender = event.GetSender();
  scene->DeselectAllForPlayer(sender, false);
  for (int32_t id : static_cast<const Net::MPSelectionChangedEvent&>(event).mObjectIds) {
    EGenericObject* object = scene->FindGenericObject(id);
    // Only the sender's own units: another player's never enter its selection.
    if (object == nullptr || !object->IsControllable() || object->GetPlayer() != sender) continue;
    scene->SelectForPlayer(sender, object, false);
  }
}

void OnOrder(Net::MPEvent& event) {
  Game* game = HostFor(event);
  if (game == nullptr) return;
  // Only the player whose turn it is orders.
  const int turn = game->GetTurnPlayer();
  if (turn >= 0 && turn != event.GetSender()) return;
  // The order stack reads the record itself and checks it against the host's own catalogue.
  BLNetArchive fields;
  if (!event.Write(fields)) return;
  BLNetArchive reader(fields.GetStream());
  game->GetOrderStack().ReceiveOrderMessage(reader, event.GetSender());
}

void OnCameraMoved(Net::MPEvent& event) {
  if (Game* game = HostFor(event))
    game->SetPlayerViewPosition(event.GetSender(),
                                eng::Point(static_cast<const Net::MPCameraMovedEvent&>(event).mPosition));
}

void OnReportCommandPos(Net::MPEvent& event) {
  if (Game* game = HostFor(event))
    game->SetPlayerCommandPosition(event.GetSender(),
                                   eng::Point(static_cast<const Net::MPReportCommandPosEvent&>(event).mPosition));
}

void OnLeaveCar(Net::MPEvent& event) {
  EScene* scene = EScene::Get();
  if (HostFor(event) == nullptr || scene == nullptr) return;
  const auto& request = static_cast<const Net::MPLeaveCarEvent&>(event);
  const float seconds = request.mWaitSeconds;
  if (!std::isfinite(seconds) || seconds > kMaxLeaveWaitSeconds) return;
  auto* person = dynamic_cast<EPerson*>(scene->FindPerson(request.mPersonId));
  // The vehicle the person sits in (its seat's link).
  EGenericObject* vehicle = person != nullptr ? person->GetVehicle() : nullptr;
  if (vehicle == nullptr) return;
  // The sender's own person, or one its vehicle carries; another player's stays seated.
  const int sender = event.GetSender();
  if (person->GetPlayer() != sender && vehicle->GetPlayer() != sender) return;
  // A person lying as a ragdoll, or busy with what may not be interrupted, stays (the push
  // refuses both); a failed Init takes the action out again, and a recorded person's stream
  // gets the action's record.
  std::unique_ptr<EAction> leave(CreateActionByName(EActionLeaveCar::kClassName));
  if (leave == nullptr) return;
  LeaveCarInit init{person, vehicle};
  EActionList::Push(*person, APM_REPLACE, EActionLeaveCar::kRefusedWhileRagdoll, std::move(leave),
                    EActionList::Initializer{&InitLeaveCar, &init});
  if (seconds > 0.0f) person->PushAction<EActionWait>(APM_APPEND, seconds);
}

void OnAckOrder(Net::MPEvent& event) {
  if (Game* game = ClientFor(event))
    game->GetOrderStack().LockAircraftOrders(static_cast<const Net::MPAckOrderEvent&>(event).mValue);
}

void OnRemoveFromSelection(Net::MPEvent& event) {
  Game* game = ClientFor(event);
  EScene* scene = EScene::Get();
  if (game == nullptr || scene == nullptr) return;
  if (EGenericObject* object = scene->FindGenericObject(static_cast<const Net::MPRemoveFromSelectionEvent&>(event).mId))
    game->RemoveFromSelection(object);
}

void OnAddToSelectionHint(Net::MPEvent& event) {
  Game* game = ClientFor(event);
  EScene* scene = EScene::Get();
  if (game == nullptr || scene == nullptr) return;
  const auto& hint = static_cast<const Net::MPAddToSelectionHintEvent&>(event);
  EGenericObject* object = scene->FindGenericObject(hint.mObjectId);
  if (object == nullptr) return;
  // A second object named but missing: the hint is about a selection this machine no longer has.
  EGenericObject* second = nullptr;
  if (hint.mSecondId > 0 && (second = scene->FindGenericObject(hint.mSecondId)) == nullptr) return;
  game->AddToSelectionHint(object, second);
}

}  // namespace request_events
