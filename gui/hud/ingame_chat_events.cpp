/*
 * Runs chat lines that arrive over the network: on the host a player's reported line is cleaned,
 * cut to length and sent on under the name held for that slot, and on a client the host's line is
 * shown. The installed receivers build the matching event and execute it at once. Execute answers
 * false and does nothing in a session of the wrong kind.
 */
#include "gui/hud/ingame_chat_events.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/multiplayer/request_events.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "net/netarchive.h"
#include "gui/hud/ingame_interface.h"

namespace {

MPEventValues TrvChatValues(int32_t type, const BLWString& sender, const BLWString& text) {
  MPEventValues values;
  values.type = type;
  values.text = text;
  values.secondText = sender;
  return values;
}

// The network link's chat handlers hand the lines here.
void RelayReportedChat(int32_t senderSlot, const BLWString& text) { MPReportChatEvent(text).Execute(senderSlot); }

void ShowHostChatLine(const BLWString& sender, const BLWString& text) { MPChatEvent(sender, text).Execute(); }

}  // namespace

void InstallChatReceivers(bool install) {
  if (install) {
    request_events::SetChatReportRelay(&RelayReportedChat);
    request_events::SetChatLineShow(&ShowHostChatLine);
    return;
  }
  // Each receiver is cleared only while it is still the one set here, so a replacement installed
  // since then stays in place.
  if (request_events::GetChatReportRelay() == &RelayReportedChat) request_events::SetChatReportRelay(nullptr);
  if (request_events::GetChatLineShow() == &ShowHostChatLine) request_events::SetChatLineShow(nullptr);
}

MPReportChatEvent::MPReportChatEvent(const BLWString& text) : MPEvent(TrvChatValues(MPE_REPORT_CHAT, BLWString(), text)) {}

// The sender is not written; the host takes it from the slot number handed to Execute.
void MPReportChatEvent::Write(BLArchive& archive) const { archive.WriteWString(GetText()); }

bool MPReportChatEvent::Execute(int32_t senderSlot) const {
  const Game* game = Game::Get();
  if (game == nullptr || !game->IsHostSession()) return false;
  // The host's own slot never sends a report: a report claiming it is dropped.
  if (senderSlot < 0 || senderSlot >= Game::kPlayerSlots || senderSlot == game->GetLocalPlayer()) return false;
  const MPPlayerInfo* player = game->GetPlayer(senderSlot);
  if (player == nullptr || !player->IsActive() || !player->HasName()) return false;
  const BLWString clean = TRVInterface::CleanChatText(GetText());
  BLWString line;
  // The limit counts after cleaning: a line longer than kMaxRelayedChatLength loses its tail but
  // is still sent.
  for (int i = 0; i < clean.GetLength() && i < kMaxRelayedChatLength; ++i) {
    const char16_t one[2] = {clean[i], 0};
    line.Append(one);
  }
  TRVInterface::SendChatLine(player->GetName(), line);
  return true;
}

MPChatEvent::MPChatEvent(const BLWString& sender, const BLWString& text)
    : MPEvent(TrvChatValues(MPE_CHAT, sender, text)) {}

// A reader must take the sender first, then the text.
void MPChatEvent::Write(BLArchive& archive) const {
  archive.WriteWString(GetSender());
  archive.WriteWString(GetText());
}

bool MPChatEvent::Execute() const {
  const Game* game = Game::Get();
  if (game == nullptr || !session_kind::IsClient(game->GetSessionKind())) return false;
  TRVInterface::ShowChatLine(GetSender(), GetText());
  return true;
}
