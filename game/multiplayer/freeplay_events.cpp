/*
 * Applies freeplay, vehicle-list and score events on a multiplayer client. A handler first asks
 * ClientGame or ClientFreeplay, which log and return null for an event it must not act on, then
 * checks the payload where a bad value could matter, and only then calls the controller, the game
 * or an installed link. Nothing is changed before the checks have passed, so a refused event has
 * no partial effect. The two links are shared through plain pointers that may be null, and without
 * one the matching events are dropped silently.
 */
#include "game/multiplayer/freeplay_events.h"

#include "baselib/console.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_freeplay.h"
#include "net/mp_events_freeplay.h"

namespace freeplay_events {
namespace {

// Both pointers are borrowed: nothing here deletes them, so an installer that goes away must first
// install null or another object.
VehicleLists* gVehicleLists = nullptr;
LobbyFinishLink* gLobbyFinish = nullptr;

// The game of a client for an event of its host; anything else is dropped with one line.
Game* ClientGame(const Net::MPEvent& event) {
  Game* game = Game::Get();
  // Sender -1 is the host's connection as a client sees it. An event with sender 2, for example,
  // fails here even on a client.
  if (game != nullptr && !game->IsHostSession() && game->IsMultiplayerSession() && event.GetSender() == -1)
    return game;
  BLConsolePrintf("?%s dropped: only a client takes it, from its host", event.GetName());
  return nullptr;
}

// The running controller's view for an event of the host (null, with one line, for none).
SessionFreeplay* ClientFreeplay(const Net::MPEvent& event) {
  // ClientGame has logged the drop already; returning silently keeps it to one line for an event.
  if (ClientGame(event) == nullptr) return nullptr;
  SessionFreeplay* freeplay = GetSessionFreeplay();
  if (freeplay == nullptr) BLConsolePrintf("?%s dropped: no freeplay game runs", event.GetName());
  return freeplay;
}

// Text a screen may show: no control characters.
bool Printable(const BLWString& text) {
  // Checks each code unit: a space (0x20) passes, a tab (0x09) does not. An empty text passes too,
  // so a handler that needs some text must test for that itself.
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < 0x20 || text[i] == 0x7f) return false;
  }
  return true;
}

// Only logs. It does not end the handler, so a call must be followed by a return.
bool Refused(const Net::MPEvent& event, const char* what) {
  BLConsolePrintf("?%s refused: %s", event.GetName(), what);
  return true;
}

}  // namespace

void SetVehicleLists(VehicleLists* lists) { gVehicleLists = lists; }
VehicleLists* GetVehicleLists() { return gVehicleLists; }
void SetLobbyFinishLink(LobbyFinishLink* link) { gLobbyFinish = link; }
LobbyFinishLink* GetLobbyFinishLink() { return gLobbyFinish; }

// A new result text must be added here as well, or OnMatchFinished refuses the match's end that
// carries it.
bool IsFreeplayResultText(const BLString& textId) {
  return textId == BLString("ID_FREEPLAY_MISSION_FINISHED") || textId == BLString("ID_FREEPLAY_FINISHED_BY_USER") ||
         textId == BLString("ID_CHALLENGE_LOST_CONTROL");
}

void OnShowEvent(Net::MPEvent& event) {
  // The cast is unchecked, here and in the other handlers: a handler must be installed for its own
  // event type only.
  const auto& show = static_cast<const Net::MPShowFreeplayEvent&>(event);
  SessionFreeplay* freeplay = ClientFreeplay(event);
  if (freeplay == nullptr) return;
  // An empty id is refused here, while OnEventFailed and OnScore let one through.
  if (show.mTextId.IsEmpty() || !Printable(show.mTextId)) {
    Refused(event, "the text id is no text");
    return;
  }
  freeplay->ShowEventOnClient(show.mEventNumber, show.mObjectId, show.mPlace, show.mTextId);
}

void OnEventFailed(Net::MPEvent& event) {
  const auto& failed = static_cast<const Net::MPShowFreeplayEventFailedEvent&>(event);
  SessionFreeplay* freeplay = ClientFreeplay(event);
  if (freeplay == nullptr) return;
  if (!Printable(failed.mTextId)) {
    Refused(event, "the text id is no text");
    return;
  }
  freeplay->ShowEventFailed(failed.mTextId);
}

void OnEventFinished(Net::MPEvent& event) {
  const auto& finished = static_cast<const Net::MPFinishFreeplayEvent&>(event);
  SessionFreeplay* freeplay = ClientFreeplay(event);
  if (freeplay == nullptr) return;
  if (!Printable(finished.mTypeName)) {
    Refused(event, "the type name is no text");
    return;
  }
  freeplay->ShowEventResultOnClient(finished.mEventNumber, finished.mSolved, finished.mPoints, finished.mTypeName);
}

void OnMusicLevel(Net::MPEvent& event) {
  // The level needs no check of its own here; it goes to the controller as received.
  if (SessionFreeplay* freeplay = ClientFreeplay(event))
    freeplay->OnHostMusicLevel(static_cast<const Net::MPFreeplayMusicLevel&>(event).mLevel);
}

void OnMoneyLeft(Net::MPEvent& event) {
  if (SessionFreeplay* freeplay = ClientFreeplay(event))
    freeplay->SetMoneyFromHost(static_cast<const Net::MPFreeplayMoneyLeft&>(event).mValue);
}

void OnScore(Net::MPEvent& event) {
  const auto& score = static_cast<const Net::MPFreeplayScore&>(event);
  SessionFreeplay* freeplay = ClientFreeplay(event);
  if (freeplay == nullptr) return;
  if (!Printable(score.mTextId)) {
    Refused(event, "the text id is no text");
    return;
  }
  freeplay->ShowScoreOnClient(score.mTotal, score.mPoints, score.mTextId);
}

void OnMatchFinished(Net::MPEvent& event) {
  const auto& finished = static_cast<const Net::MPMatchFinishedEvent&>(event);
  SessionFreeplay* freeplay = ClientFreeplay(event);
  if (freeplay == nullptr) return;
  // Both texts must be known. One unknown text is enough to keep FinishFreeplayOnClient from being
  // called.
  if (!IsFreeplayResultText(finished.mReason) || !IsFreeplayResultText(finished.mTitle)) {
    Refused(event, "the reason or the title is no result of freeplay");
    return;
  }
  freeplay->FinishFreeplayOnClient(finished.mScore, finished.mReason.ToWide(), finished.mTitle.ToWide());
}

void OnVehicleList(Net::MPEvent& event) {
  const auto& list = static_cast<const Net::MPVehicleListEvent&>(event);
  // Asks for the game only, so the lists are updated even while no freeplay controller exists.
  if (ClientGame(event) == nullptr) return;
  // A name of 64 characters passes, one of 65 is refused.
  if (list.mList.GetLength() > kMaxListName) {
    Refused(event, "the list name is too long");
    return;
  }
  // A list or an entry the client does not have changes nothing.
  if (gVehicleLists != nullptr) gVehicleLists->Apply(event.GetType(), list.mList, list.mEntry);
}

void OnReportAwards(Net::MPEvent& event) {
  const auto& awards = static_cast<const Net::MPReportAwardsEvent&>(event);
  Game* game = ClientGame(event);
  if (game == nullptr) return;
  MPPlayerInfo* player = game->GetPlayer(awards.mPlayer);
  // The null test comes first because the slot is the sender's value and may name no player. Stars
  // 0 and 21 pass, -1 and 22 are refused.
  if (player == nullptr || awards.mStars < 0 || awards.mStars > kMaxStars) {
    Refused(event, "no such player or stars");
    return;
  }
  // The stars are stored before the report, so whatever reads them from the player during it finds
  // the new number.
  player->SetStars(awards.mStars);
  game->ReportAwardState(awards.mPlayer);
}

void OnReportAwardReception(Net::MPEvent& event) {
  const int32_t slot = static_cast<const Net::MPReportAwardReceptionEvent&>(event).mPlayer;
  Game* game = ClientGame(event);
  if (game == nullptr) return;
  // The lookup only proves that the slot exists; the game is then given the slot, not the player.
  if (game->GetPlayer(slot) == nullptr) {
    Refused(event, "no such player");
    return;
  }
  game->ReportAward(slot);
}

void OnScorePublished(Net::MPEvent& event) {
  // The host's text stays here: the client only says that the score was published.
  if (ClientGame(event) != nullptr && gLobbyFinish != nullptr) gLobbyFinish->ShowScorePublished();
}

void OnScoreNotPublished(Net::MPEvent& event) {
  if (ClientGame(event) != nullptr && gLobbyFinish != nullptr) gLobbyFinish->ShowScoreNotPublished();
}

}  // namespace freeplay_events
