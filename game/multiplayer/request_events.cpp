#include "game/multiplayer/request_events.h"

#include <string>
#include <tuple>
#include <vector>

#include "game/objects/generic_object.h"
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


}  // namespace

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

}  // namespace request_events
