// The freeplay network messages of the controller. A host with peers (session kinds 3, 7, 9, 12)
// queues them where its events are announced, finished and failed, where the game ends, and at
// the end of every tick for the money and the music level that changed since they were last sent
// (SyncToClients). A client executes what its host sent through the session's freeplay view
// (SessionFreeplay), which the network link calls only on a client and only for the host's
// connection.
#include <cstdio>
#include <memory>

#include "baselib/text_format.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/net_event_record.h"
#include "net/mp_events_freeplay.h"

void EFreeplay::SendToPeers(std::unique_ptr<Net::MPEvent> event) {
  if (event == nullptr || !GetSceneGameSession().IsHostingPeers()) return;
  if (Game* game = Game::Get()) game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

int32_t EFreeplay::SyncToClients() {
  // 1. The money, whenever it differs from what was sent last.
  if (GetMoney() != mSentMoney) {
    mSentMoney = GetMoney();
    auto money = std::make_unique<Net::MPFreeplayMoneyLeft>();
    money->mValue = mSentMoney;
    SendToPeers(std::move(money));
  }
  // 2. The pending music level, every change (its reset to 0 once applied included).
  if (mPendingMusicLevel != mSentMusicLevel) {
    mSentMusicLevel = mPendingMusicLevel;
    auto level = std::make_unique<Net::MPFreeplayMusicLevel>();
    level->mLevel = mSentMusicLevel;
    SendToPeers(std::move(level));
  }
  return 0;
}

void EFreeplay::SendShowEvent(const EFreeplayEvent& event, const eng::Vec4& place, const EGenericObject* object) {
  auto show = std::make_unique<Net::MPShowFreeplayEvent>();
  show->mEventNumber = event.GetEventId();
  show->mObjectId = object != nullptr ? object->GetId() : 0;
  show->mPlace = eng::Vec4{place.x, place.y, place.z, 1.0f};
  show->mTextId = event.GetTextId();
  SendToPeers(std::move(show));
}

void EFreeplay::SendScore(int32_t points, const BLWString& textId) {
  auto score = std::make_unique<Net::MPFreeplayScore>();
  score->mTotal = mScore;
  score->mPoints = points;
  score->mTextId = textId;
  SendToPeers(std::move(score));
}

void EFreeplay::SendEventFailed(const BLWString& textId) {
  auto failed = std::make_unique<Net::MPShowFreeplayEventFailedEvent>();
  failed->mTextId = textId;
  SendToPeers(std::move(failed));
}

void EFreeplay::SendEventFinished(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName) {
  auto finished = std::make_unique<Net::MPFinishFreeplayEvent>();
  finished->mEventNumber = eventNumber;
  finished->mSolved = solved;
  finished->mPoints = points;
  finished->mTypeName = typeName;
  SendToPeers(std::move(finished));
}

bool EFreeplay::SendMatchFinished(const BLWString& reason, const BLWString& title) {
  if (!GetSceneGameSession().IsHostingPeers()) return false;
  auto finished = std::make_unique<Net::MPMatchFinishedEvent>();
  finished->mScore = mScore;
  finished->mReason = reason.ToNarrow();
  finished->mTitle = title.ToNarrow();
  SendToPeers(std::move(finished));
  return true;
}

// ---------------------------------------------------------------------------------------------
// A client's side

void EFreeplay::ShowEventOnClient(int32_t eventNumber, int32_t objectId, const eng::Vec4& place,
                                  const BLWString& textId) {
  FreeplayHud& hud = GetFreeplayHud();
  hud.MarkEventOnMinimap(place);
  hud.AddEventEntry(textId, place, objectId, eventNumber);
  ++mActivatedEventCount;
  GetFreeplayObserver().OnFreeplayEventStarted(textId.ToNarrow().GetText(), eventNumber);
}

void EFreeplay::OnHostMusicLevel(float level) {
  // The host's level is not used: the client's music follows a level of its own.
  (void)level;
  ChooseMusicLevel();
}

void EFreeplay::ShowScoreOnClient(int32_t total, int32_t points, const BLWString& textId) {
  mScore = total;
  ShowScore();
  GetFreeplayObserver().OnFreeplayScore(mScore, points);
  if (textId.IsEmpty()) return;
  GetFreeplayHud().ShowMessage(
      BLFormatText(BLLookupText(BLWString(kTextPoints)).GetText(), {points, BLLookupText(textId)}), 1.0f, 1.0f, 1.0f);
}

void EFreeplay::SetMoneyFromHost(int32_t money) {
  SetMoney(money);
  GetFreeplayObserver().OnFreeplayMoney(money);
}

void EFreeplay::FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title) {
  mScore = score;
  FinishFreeplay(reason, title);
}
