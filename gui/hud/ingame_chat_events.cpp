#include "gui/hud/ingame_chat_events.h"

#include "baselib/archive.h"
#include "baselib/console.h"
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

// One wide string of a chat event; false when the read failed or the text is too long.
bool TrvReadChatText(BLArchive& archive, BLWString& text, const char* what) {
  text = BLWString();
  archive.ReadWString(text);
  if (archive.HasFailed()) {
    BLConsolePrintf("?chat event: the %s could not be read", what);
    return false;
  }
  if (text.GetLength() > kMaxChatLength) {
    BLConsolePrintf("?chat event: the %s is longer than %d characters", what, kMaxChatLength);
    text = BLWString();
    return false;
  }
  return true;
}

bool ReceiveReportChat(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPReportChatEvent> event = MPReportChatEvent::Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

bool ReceiveChat(BLNetArchive& message, int senderSlot) {
  // Lines come from the host only.
  if (senderSlot != -1) return true;
  const std::unique_ptr<MPChatEvent> event = MPChatEvent::Read(message);
  if (event == nullptr) return false;
  event->Execute();
  return true;
}

}  // namespace

void InstallChatReceivers(bool install) {
  const struct {
    int32_t type;
    NetEventReceiver receiver;
  } receivers[] = {{MPE_REPORT_CHAT, &ReceiveReportChat}, {MPE_CHAT, &ReceiveChat}};
  for (const auto& r : receivers) {
    if (install)
      SetNetEventReceiver(r.type, r.receiver);
    else if (GetNetEventReceiver(r.type) == r.receiver)
      SetNetEventReceiver(r.type, nullptr);
  }
}

MPReportChatEvent::MPReportChatEvent(const BLWString& text) : MPEvent(TrvChatValues(MPE_REPORT_CHAT, BLWString(), text)) {}

void MPReportChatEvent::Write(BLArchive& archive) const { archive.WriteWString(GetText()); }

std::unique_ptr<MPReportChatEvent> MPReportChatEvent::Read(BLArchive& archive) {
  BLWString text;
  if (!TrvReadChatText(archive, text, "text")) return nullptr;
  return std::make_unique<MPReportChatEvent>(text);
}

bool MPReportChatEvent::Execute(int32_t senderSlot) const {
  const Game* game = Game::Get();
  if (game == nullptr || !game->IsHostSession()) return false;
  // The host's own slot never sends a report: a report claiming it is dropped.
  if (senderSlot < 0 || senderSlot >= Game::kPlayerSlots || senderSlot == game->GetLocalPlayer()) return false;
  const MPPlayerInfo* player = game->GetPlayer(senderSlot);
  if (player == nullptr || !player->IsActive() || !player->HasName()) return false;
  const BLWString clean = TRVInterface::CleanChatText(GetText());
  BLWString line;
  for (int i = 0; i < clean.GetLength() && i < kMaxRelayedChatLength; ++i) {
    const char16_t one[2] = {clean[i], 0};
    line.Append(one);
  }
  TRVInterface::SendChatLine(player->GetName(), line);
  return true;
}

MPChatEvent::MPChatEvent(const BLWString& sender, const BLWString& text)
    : MPEvent(TrvChatValues(MPE_CHAT, sender, text)) {}

void MPChatEvent::Write(BLArchive& archive) const {
  archive.WriteWString(GetSender());
  archive.WriteWString(GetText());
}

std::unique_ptr<MPChatEvent> MPChatEvent::Read(BLArchive& archive) {
  BLWString sender;
  BLWString text;
  if (!TrvReadChatText(archive, sender, "sender") || !TrvReadChatText(archive, text, "text")) return nullptr;
  return std::make_unique<MPChatEvent>(sender, text);
}

bool MPChatEvent::Execute() const {
  const Game* game = Game::Get();
  if (game == nullptr || !session_kind::IsClient(game->GetSessionKind())) return false;
  TRVInterface::ShowChatLine(GetSender(), GetText());
  return true;
}
