// A freeplay match between a host and two clients in one process: the host's controller books
// its fake kinds and sends what it books; each client in turn reads every message the host sent
// with its own string table, as its connection would deliver them, under a client controller, or
// under a fake freeplay controller where only what reaches the controller counts. A solved
// incident with its timer running earns half its points everywhere, a failure shows its message
// and plays a sound on every machine, the money travels once per change, a lost challenge opens
// the failed screen everywhere, a star shows every active player's award state with one award
// line, and what a host would never send (an end whose texts are no results, an overlong list
// name, a player or stars out of range) changes nothing; the score's publishing reaches the lobby
// finish screen without the host's text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "game/multiplayer/freeplay_events.h"
#include "game/scene/session_kind.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_freeplay.h"
#include "net/mp_events_freeplay.h"
#include "tests/game/freeplay/freeplay_messages_support.h"

namespace fpmessages {
namespace {

using Net::MPEvent;

// A freeplay controller that only writes down what reaches it.
class FakeFreeplay final : public SessionFreeplay {
 public:
  void ShowEventOnClient(int32_t number, int32_t, const eng::Vec4&, const BLWString&) override {
    calls.push_back("show " + std::to_string(number));
  }
  void ShowEventFailed(const BLWString& textId) override { calls.push_back("failed " + Narrow(textId)); }
  void ShowEventResultOnClient(int32_t number, bool solved, int32_t points, const BLWString&) override {
    calls.push_back("result " + std::to_string(number) + (solved ? " solved " : " failed ") + std::to_string(points));
  }
  void OnHostMusicLevel(float) override { calls.emplace_back("music"); }
  void SetMoneyFromHost(int32_t money) override { calls.push_back("money " + std::to_string(money)); }
  void ShowScoreOnClient(int32_t total, int32_t points, const BLWString&) override {
    calls.push_back("score " + std::to_string(total) + " " + std::to_string(points));
  }
  void FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title) override {
    calls.push_back("finish " + std::to_string(score) + " " + Narrow(reason) + " " + Narrow(title));
  }
  static std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }
  std::vector<std::string> calls;
};

class FakeLists final : public freeplay_events::VehicleLists {
 public:
  bool Apply(int32_t type, const BLString& list, int32_t entry) override {
    calls.push_back(std::to_string(type) + " " + list.GetText() + " " + std::to_string(entry));
    return true;
  }
  std::vector<std::string> calls;
};

class FakeFinishScreen final : public freeplay_events::LobbyFinishLink {
 public:
  void ShowScorePublished() override { calls.emplace_back("published"); }
  void ShowScoreNotPublished() override { calls.emplace_back("not published"); }
  std::vector<std::string> calls;
};

class MultiplayerFreeplay : public MessagesWorld {
 protected:
  void SetUp() override {
    MessagesWorld::SetUp();
    ESoundSystem::Create()->Reset();
    for (int slot : {0, 1, 2}) {
      MPPlayerInfo* player = game->GetPlayer(slot);
      player->SetActive(true);
      player->SetName(BLWString(slot == 0 ? u"Ann" : slot == 1 ? u"Ben" : u"Cid"));
    }
  }
  void TearDown() override {
    ESoundSystem::Destroy();
    MessagesWorld::TearDown();
  }

  // The host's queued events go out as one message.
  void HostSends() {
    if (!game->GetEventQueue().empty()) sent.push_back(TakeMessage());
  }
  // Each client in turn: a client controller of its own (or the fake), what it showed cleared,
  // every message the host sent read in order with its own string table, then the check.
  void EachClient(const std::function<void(int client)>& check, SessionFreeplay* fake = nullptr) {
    for (int client = 1; client <= 2; ++client) {
      SCOPED_TRACE(testing::Message() << "client " << client);
      Make(session_kind::kClientMatch, mode);
      game->SetLocalPlayer(client);
      if (fake != nullptr) SetSessionFreeplay(fake);
      hud = RecordingHud();
      host.ticker.clear();
      host.chat.clear();
      game->GetEventQueue().clear();
      sounds = ESoundSystem::Get()->GetCounter();
      NetStringRegistry table;
      for (const auto& message : sent) {
        const Net::MPReceiveResult result = Receive(message, -1, table);
        EXPECT_TRUE(result.Clean()) << Net::DescribeMPReceiveStop(result.stop);
      }
      check(client);
      EXPECT_TRUE(game->GetEventQueue().empty()) << "a client sends nothing on";
    }
  }
  int PlayedSounds() const { return ESoundSystem::Get()->GetCounter() - sounds; }

  int32_t mode = FPM_NEVERENDING_MP;
  std::vector<std::unique_ptr<BLNetArchive>> sent;
  int sounds = 0;
};

TEST_F(MultiplayerFreeplay, ASolvedIncidentWithItsTimerRunningEarnsHalfItsPointsEverywhere) {
  Make(session_kind::kHostMatch);
  FakeKind* kind = AddKind("EFPCat", 100);
  game->GetEventQueue().clear();
  kind->Start(2, 30.0f);
  controller->ActivateEvent(kind, eng::Vec4{100.0f, 200.0f, 0.0f, 1.0f}, nullptr);
  kind->Finish(true, true);
  EXPECT_EQ(controller->GetScore(), 50);
  HostSends();
  EachClient([&](int) {
    EXPECT_EQ(controller->GetScore(), 50);
    ASSERT_FALSE(hud.points.empty());
    EXPECT_EQ(hud.points.back(), "50");
    ASSERT_EQ(hud.messages.size(), 1u);
    EXPECT_EQ(hud.messages[0], "+50 points: Cat on a roof");
    ASSERT_EQ(hud.states.size(), 1u);
    EXPECT_EQ(hud.states[0], (std::array<int32_t, 3>{2, 1, 50}));
    EXPECT_EQ(PlayedSounds(), 1) << "the points sound";
  });
}

TEST_F(MultiplayerFreeplay, AFailedIncidentShowsItsFailureAndPlaysTheSoundOnEveryMachine) {
  Make(session_kind::kHostMatch);
  FakeKind* kind = AddKind("EFPCat", 100);
  game->GetEventQueue().clear();
  kind->Start(3);
  const int before = ESoundSystem::Get()->GetCounter();
  kind->Finish(false, true);
  ASSERT_EQ(hud.messages.size(), 1u);
  EXPECT_EQ(hud.messages[0], "Failed: Cat on a roof");
  EXPECT_EQ(ESoundSystem::Get()->GetCounter() - before, 1);
  HostSends();
  EachClient([&](int) {
    ASSERT_EQ(hud.messages.size(), 1u);
    EXPECT_EQ(hud.messages[0], "Failed: Cat on a roof");
    ASSERT_EQ(hud.states.size(), 1u);
    EXPECT_EQ(hud.states[0], (std::array<int32_t, 3>{3, 0, 0}));
    EXPECT_EQ(PlayedSounds(), 1) << "the failure sound";
    EXPECT_EQ(controller->GetScore(), 0);
  });
}

TEST_F(MultiplayerFreeplay, TheMoneyTravelsOnceInTheNextTickAndNotWhileItStays) {
  Make(session_kind::kHostMatch);
  controller->SetMoney(5000);
  Tick();
  game->GetEventQueue().clear();
  // An order costs 800.
  controller->SetMoney(4200);
  Tick();
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{Net::MPFreeplayMoneyLeft::kType});
  HostSends();
  Tick(5);
  EXPECT_TRUE(game->GetEventQueue().empty());
  FakeFreeplay fake;
  EachClient([&](int) { EXPECT_EQ(controller->GetMoney(), 4200); });
  EachClient([&](int) { EXPECT_EQ(fake.calls.back(), "money 4200"); }, &fake);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"money 4200", "money 4200"})) << "one message per client";
}

TEST_F(MultiplayerFreeplay, ALostChallengeOpensTheFailedScreenOnEveryMachine) {
  mode = FPM_CHALLENGE_MP;
  Make(session_kind::kHostMatch, mode);
  game->GetEventQueue().clear();
  capture.sent.clear();
  controller->FinishFreeplay(BLWString(EFreeplay::kTextMissionFinished), BLWString(EFreeplay::kTextLostControl));
  ASSERT_EQ(hud.results.size(), 1u);
  EXPECT_TRUE(hud.results[0].failed);
  // The host sent the end at once.
  ASSERT_EQ(capture.sent.size(), 1u);
  sent.push_back(std::move(capture.sent[0]));
  EachClient([&](int) {
    ASSERT_EQ(hud.results.size(), 1u);
    EXPECT_TRUE(hud.results[0].failed);
    EXPECT_EQ(hud.results[0].title, "ID_CHALLENGE_LOST_CONTROL");
    EXPECT_TRUE(controller->IsGameEnded());
  });
  // An end whose texts are no results of freeplay changes nothing.
  sent.clear();
  for (const auto& texts : {std::pair<const char*, const char*>{"ID_HOSTILE", "ID_CHALLENGE_LOST_CONTROL"},
                            std::pair<const char*, const char*>{"ID_FREEPLAY_MISSION_FINISHED", "%s%n"}}) {
    auto bad = std::make_unique<Net::MPMatchFinishedEvent>();
    bad->mScore = 99;
    bad->mReason = texts.first;
    bad->mTitle = texts.second;
    std::vector<std::unique_ptr<MPEvent>> one;
    one.push_back(std::move(bad));
    sent.push_back(Message(std::move(one)));
  }
  FakeFreeplay fake;
  EachClient([&](int) { EXPECT_TRUE(fake.calls.empty()); }, &fake);
  EachClient([&](int) {
    EXPECT_TRUE(hud.results.empty());
    EXPECT_FALSE(controller->IsGameEnded());
    EXPECT_EQ(controller->GetScore(), 0);
  });
}

TEST_F(MultiplayerFreeplay, APlayersSecondStarShowsEveryAwardStateAndOneAwardLineEverywhere) {
  Make(session_kind::kHostMatch);
  game->GetEventQueue().clear();
  game->GetPlayer(1)->SetStars(2);
  game->NotifyStarGained(*game->GetPlayer(1));
  const std::vector<std::string> states = {"Ann has earned 0 stars.", "Ben has earned 2 stars.",
                                           "Cid has earned 0 stars."};
  EXPECT_EQ(host.ticker, states);
  EXPECT_EQ(host.chat, std::vector<std::string>{"Ben receives an award."});
  HostSends();
  EachClient([&](int) {
    EXPECT_EQ(game->GetPlayer(1)->GetStars(), 2);
    EXPECT_EQ(host.ticker, states);
    EXPECT_EQ(host.chat, std::vector<std::string>{"Ben receives an award."});
  });
  // A player or stars out of range change nothing.
  sent.clear();
  {
    auto awards = std::make_unique<Net::MPReportAwardsEvent>();
    awards->mPlayer = 1;
    awards->mStars = 22;
    std::vector<std::unique_ptr<MPEvent>> one;
    one.push_back(std::move(awards));
    sent.push_back(Message(std::move(one)));
  }
  EachClient([&](int) {
    EXPECT_EQ(game->GetPlayer(1)->GetStars(), 2);
    EXPECT_TRUE(host.ticker.empty());
  });
  // A player index beyond the four records, or stars below 0, fail the event's read: the message
  // is refused.
  for (const auto& [player, stars] : {std::pair<int32_t, int32_t>{4, 1}, std::pair<int32_t, int32_t>{1, -1}}) {
    hostTable.Install();
    BLNetArchive out;
    out.WriteInt32(Net::MPReportAwardsEvent::kType);
    out.WriteInt32(player);
    out.WriteInt32(stars);
    NetStringRegistry table;
    EXPECT_EQ(Receive(std::make_unique<BLNetArchive>(out.GetStream()), -1, table).stop, Net::MPReceiveStop::kBadField);
  }
  EXPECT_EQ(game->GetPlayer(1)->GetStars(), 2);
}

TEST_F(MultiplayerFreeplay, TheVehicleListsAndTheScoresPublishingReachTheirScreensOnly) {
  Make(session_kind::kHostMatch);
  FakeLists lists;
  FakeFinishScreen screen;
  freeplay_events::SetVehicleLists(&lists);
  freeplay_events::SetLobbyFinishLink(&screen);
  std::vector<std::unique_ptr<MPEvent>> events;
  for (int32_t type : {61, 62, 63, 64, 65}) {
    auto event = Net::CreateMPEvent(type);
    auto& list = static_cast<Net::MPVehicleListEvent&>(*event);
    list.mList = "Fire Dept";
    list.mEntry = type - 60;
    events.push_back(std::move(event));
  }
  auto overlong = std::make_unique<Net::MPVehicleOrderedEvent>();
  overlong->mList = BLString(std::string(65, 'x').c_str());
  events.push_back(std::move(overlong));
  auto published = std::make_unique<Net::MPPublishScoreEvent>();
  published->mScoreText = "score=1234&name=Ann\r\nX-Forged: 1";
  events.push_back(std::move(published));
  events.push_back(std::make_unique<Net::MPScoreNotPublished>());
  sent.push_back(Message(std::move(events)));
  // The host itself takes none of them.
  NetStringRegistry table;
  ASSERT_TRUE(Receive(sent[0], -1, table).Clean());
  EXPECT_TRUE(lists.calls.empty());
  EXPECT_TRUE(screen.calls.empty());
  EachClient([&](int) {});
  const std::vector<std::string> perClient = {"61 Fire Dept 1", "62 Fire Dept 2", "63 Fire Dept 3", "64 Fire Dept 4",
                                              "65 Fire Dept 5"};
  std::vector<std::string> both = perClient;
  both.insert(both.end(), perClient.begin(), perClient.end());
  EXPECT_EQ(lists.calls, both) << "the overlong name reaches no list";
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"published", "not published", "published", "not published"}));
  freeplay_events::SetLobbyFinishLink(nullptr);
  freeplay_events::SetVehicleLists(nullptr);
}

}  // namespace
}  // namespace fpmessages
