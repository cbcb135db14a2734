/*
 * Shows the closing screen of a multiplayer freeplay game and passes on whether a score was
 * published. ScorePublished and ScoreNotPublished open the screen if needed, set the message and,
 * when hosting peers, queue a network event for them. On a client, gLobbyFinishLink hands the
 * host's news to ShowHostPublished, which changes the message and sends nothing on. Session
 * queries, score publishing and chat sending go through the object behind gNeighbours, so
 * SetNeighbours can redirect them. The widget pointers are null until Bind and again after Unbind,
 * which is why the methods test them.
 */
#include "gui/frontend/lobby_finish.h"

#include <memory>

#include "baselib/moddevice.h"
#include "game/multiplayer/freeplay_events.h"
#include "game/session/net_event_record.h"
#include "game/session/session_network.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/score_publishing.h"
#include "gui/hud/ingame_interface.h"
#include "gui/scroll_text.h"
#include "net/mp_events_freeplay.h"
#include "net/netarchive.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"

namespace {

CTrvLobbyFinishNeighbours gDefaultNeighbours;
CTrvLobbyFinishNeighbours* gNeighbours = &gDefaultNeighbours;

// The listener is a plain function, so it looks the screen up for each line instead of keeping a
// pointer that could outlive it. Lines that arrive while the screen is closed are dropped.
void TrvLobbyFinishChatLine(const BLWString& sender, const BLWString& text) {
  CTrvLobbyFinish* screen = CTrvLobbyFinish::Get();
  if (screen != nullptr && screen->IsOpen()) screen->AddChatLine(sender, text);
}

// The host's score events on a client (the network link checks that they came from the host):
// the screen says whether the score was published, and nothing of the host's text is used.
class TrvLobbyFinishLink final : public freeplay_events::LobbyFinishLink {
 public:
  void ShowScorePublished() override {
    if (CTrvLobbyFinish* screen = CTrvLobbyFinish::Get()) screen->ShowHostPublished(true);
  }
  void ShowScoreNotPublished() override {
    if (CTrvLobbyFinish* screen = CTrvLobbyFinish::Get()) screen->ShowHostPublished(false);
  }
};
TrvLobbyFinishLink gLobbyFinishLink;

}  // namespace

void InstallLobbyFinishReceivers(bool install) {
  if (install) {
    freeplay_events::SetLobbyFinishLink(&gLobbyFinishLink);
  } else if (freeplay_events::GetLobbyFinishLink() == &gLobbyFinishLink) {
    // Reached only while this link is still the installed one, so taking it out cannot remove a
    // link that someone else has set since.
    freeplay_events::SetLobbyFinishLink(nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// The running program's answers

bool CTrvLobbyFinishNeighbours::IsClient() const {
  const Game* game = Game::Get();
  return game != nullptr && session_kind::IsClient(game->GetSessionKind());
}

bool CTrvLobbyFinishNeighbours::IsHostingPeers() const {
  const Game* game = Game::Get();
  return game != nullptr && session_kind::IsHostingPeers(game->GetSessionKind());
}

void CTrvLobbyFinishNeighbours::ResumeNetwork() {
  if (Game* game = Game::Get()) game->ResumeNetwork();
}

bool CTrvLobbyFinishNeighbours::IsModActive() const { return !zq_mod.GetWString().IsEmpty(); }

// Without a freeplay catalogue the kind is 0, which MessageFor treats as a game with no score to
// publish.
int CTrvLobbyFinishNeighbours::GetStartKind() const {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  return freeplay != nullptr ? freeplay->GetStartKind() : 0;
}

// Ownership of the event moves into the record and then to the game. Without a game, nothing is
// built or sent.
void CTrvLobbyFinishNeighbours::QueueScorePublished(const BLString& scoreText) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPPublishScoreEvent>();
  event->mScoreText = scoreText;
  game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

void CTrvLobbyFinishNeighbours::QueueScoreNotPublished() {
  if (Game* game = Game::Get())
    game->QueueNetEvent(std::make_unique<NetEventRecord>(std::make_unique<Net::MPScoreNotPublished>()));
}

void CTrvLobbyFinishNeighbours::PublishScore(const BLString& scoreText) { PublishFreeplayScore(scoreText); }

// The leading :: is needed: without it the name would find this member first and the call would
// recurse without end.
void CTrvLobbyFinishNeighbours::LeaveFreeplayGame() { ::LeaveFreeplayGame(); }

void CTrvLobbyFinishNeighbours::SendChat(const BLWString& text) {
  const Game* game = Game::Get();
  const BLWString sender = game != nullptr ? game->GetLocalPlayerName().ToWide() : BLWString();
  TRVInterface::SendChatLine(sender, text);
}

// ---------------------------------------------------------------------------------------------
// The screen

CTrvLobbyFinish::CTrvLobbyFinish() : CTrvMenuScreen(kScreenName, kLayoutFile) {}

CTrvLobbyFinish::~CTrvLobbyFinish() = default;

CTrvLobbyFinish* CTrvLobbyFinish::Get() { return dynamic_cast<CTrvLobbyFinish*>(FrontEnd::FindScreen(kScreenName)); }

// The object is not owned: the caller keeps it alive until another one is set. Null brings back
// the running program's answers, so gNeighbours is never null.
void CTrvLobbyFinish::SetNeighbours(CTrvLobbyFinishNeighbours* neighbours) {
  gNeighbours = neighbours != nullptr ? neighbours : &gDefaultNeighbours;
}

CTrvLobbyFinishNeighbours& CTrvLobbyFinish::Neighbours() { return *gNeighbours; }

bool CTrvLobbyFinish::Bind(CTrvMenuBinder& bind) {
  mFinish = bind.Required<UIGeneralButton>("btnFinish");
  mMessage = bind.Required<UIStaticText>("textMessage");
  mChat = bind.Required<UITextEdit>("editChat");
  mScroll = bind.Required<UITrvScrollText>("scrollChat");
  mSendChat = bind.Required<UIGeneralButton>("btnSendChat");
  return bind.Ok();
}

void CTrvLobbyFinish::Unbind() {
  mFinish = mSendChat = nullptr;
  mMessage = nullptr;
  mChat = nullptr;
  mScroll = nullptr;
}

// Kinds 1 and 4 get `otherwise`, but only without a modification. Kind 4 with no modification
// returns `otherwise`; kind 3, or kind 4 with a modification, returns the mission finished text.
const char* CTrvLobbyFinish::MessageFor(const char* otherwise) const {
  const CTrvLobbyFinishNeighbours& n = Neighbours();
  const int kind = n.GetStartKind();
  return n.IsModActive() || (kind != 1 && kind != 4) ? "ID_FREEPLAY_MISSION_FINISHED" : otherwise;
}

// The identifier is stored even when no widget is bound, so GetMessageId still answers with the
// last message set.
void CTrvLobbyFinish::SetMessage(const char* textId) {
  mMessageId = BLWString(textId);
  if (mMessage != nullptr) mMessage->SetTextId(mMessageId);
}

void CTrvLobbyFinish::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // A repeated call on an open screen stops here; otherwise it would replace a published or not
  // published message with the waiting text and take the focus again.
  if (wasOpen || !IsOpen() || mChat == nullptr) return;
  if (Neighbours().IsClient()) Neighbours().ResumeNetwork();
  mChat->SetFocus();
  SetMessage(MessageFor("ID_MULTIPLAYER_WAIT_FOR_PUBLISHING_SCORE"));
  WakeUp();
  TRVInterface::SetChatLineListener(&TrvLobbyFinishChatLine);
}

void CTrvLobbyFinish::Close() {
  // The listener goes first, so no chat line is delivered to this screen once it is closing.
  TRVInterface::SetChatLineListener(nullptr);
  CTrvMenuScreen::Close();
}

// ShowDialog sets the waiting text itself, so the final message has to be set after it.
void CTrvLobbyFinish::ScorePublished(const BLString& scoreText) {
  CTrvLobbyFinishNeighbours& n = Neighbours();
  if (!IsOpen()) ShowDialog();
  SetMessage("ID_MULTIPLAYER_SCORE_PUBLISHED");
  // Only the host publishes; a client was told of the host's publishing.
  if (n.IsClient()) return;
  // A host without peers skips the event but still publishes the score.
  if (n.IsHostingPeers()) n.QueueScorePublished(scoreText);
  n.PublishScore(scoreText);
}

// The client test keeps a host from having its own message changed through the link. Only the
// refusal goes through MessageFor; the published text is shown for every start kind.
void CTrvLobbyFinish::ShowHostPublished(bool published) {
  if (!Neighbours().IsClient()) return;
  if (!IsOpen()) ShowDialog();
  SetMessage(published ? "ID_MULTIPLAYER_SCORE_PUBLISHED" : MessageFor("ID_MULTIPLAYER_SCORE_NOT_PUBLISHED"));
}

// A game without peers only shows the message, as there is nobody to tell.
void CTrvLobbyFinish::ScoreNotPublished() {
  CTrvLobbyFinishNeighbours& n = Neighbours();
  if (!IsOpen()) ShowDialog();
  SetMessage(MessageFor("ID_MULTIPLAYER_SCORE_NOT_PUBLISHED"));
  if (n.IsHostingPeers()) n.QueueScoreNotPublished();
}

// Leaving does not depend on the screen being open, so a call on a closed screen still ends the
// freeplay game.
void CTrvLobbyFinish::Finish() {
  if (IsOpen()) Close();
  Neighbours().LeaveFreeplayGame();
}

// The text is handed over before the field is cleared. Empty input is ignored and leaves the focus
// where it was.
void CTrvLobbyFinish::SendChat() {
  if (mChat == nullptr || mChat->GetText().IsEmpty()) return;
  Neighbours().SendChat(mChat->GetText());
  mChat->SetText(BLWString());
  mChat->SetFocus();
}

void CTrvLobbyFinish::AddChatLine(const BLWString& sender, const BLWString& text) {
  if (mScroll != nullptr) mScroll->AddLine(TRVInterface::FormatChatLine(sender, text), BLColor{255, 255, 255, 255});
}

bool CTrvLobbyFinish::HandleEvent(const UIEvent& event) {
  // Unbound widget pointers are null, so without this test an event with no sender could match a
  // null mSendChat or mChat below.
  if (mFinish == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  if (event.code == kUIEventClick && event.sender == mFinish) {
    Finish();
    return true;
  }
  // Return in the chat field and a click on the send button are the same action.
  if ((event.code == kUIEventClick && event.sender == mSendChat) ||
      (event.code == kUIEventReturn && event.sender == mChat)) {
    SendChat();
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}
