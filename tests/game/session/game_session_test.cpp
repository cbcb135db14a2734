// The game session object: session kinds, players, turn, the outgoing reports, the client's clock
// catch-up, the clock record, timed text, the start fade and the game speed variable, over a
// fake application whose clocks the tests step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/overlay/overlay.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// The application and HUD as the session sees them: clocks the test sets, and a record of what
// the session drew and told the HUD.
class FakeSessionHost final : public SessionHost {
 public:
  // One recorded DrawText call. The colour is packed with alpha in the top byte, so a test reads
  // the opacity with a shift by 24.
  struct Text {
    std::u16string text;
    float x1, y1, x2, depth;
    uint32_t argb;
  };

  // The two clocks are separate fields, and stepping one does not move the other. Tests of
  // intervals between reports step seconds; the start fade test steps milliseconds.
  double GetTimerSeconds() const override { return seconds; }
  uint32_t GetTickCount() const override { return milliseconds; }
  void GetScreenSize(float& width, float& height) const override {
    width = 800.0f;
    height = 600.0f;
  }
  // The font and size checks run on every draw, so any test that draws text also holds the session
  // to this font. Calls are appended in draw order, which lets a test tell the text from its
  // shadow by index.
  void DrawText(const char* font, int sizeOffset, const BLWString& text, float x1, float y1, float x2, float depth,
                uint32_t argb) override {
    EXPECT_STREQ(font, "base:Fonts/small");
    EXPECT_EQ(sizeOffset, -20);
    texts.push_back({std::u16string(text.GetText()), x1, y1, x2, depth, argb});
  }
  void SetTimeScale(float scale) override { timeScale = scale; }
  bool GetCameraPosition(eng::Vec4& position) const override {
    position = camera;
    return true;
  }
  // Besides counting, this notes which kind the session had at the moment of the call. That shows
  // whether the kind was switched before or after the reset, which the final kind alone cannot
  // tell. With no session installed it notes -1.
  void ResetSceneForRestart() override {
    ++restartResets;
    kindsAtReset.push_back(Game::Get() != nullptr ? Game::Get()->GetSessionKind() : -1);
  }
  // The fraction is deliberate input for the turn test, which expects 90 whole seconds from it.
  float GetTurnDuration() const override { return 90.4f; }
  bool IsSelectionAiming() const override { return aiming; }
  bool GetCommandCursorPosition(eng::Vec4& position) const override {
    position = eng::Vec4{7.0f, 8.0f, 9.0f, 1.0f};
    return true;
  }
  void RefreshPlayerDisplay() override { ++playerDisplayRefreshes; }
  void ShowTickerMessage(const BLWString& text) override { tickerLines.emplace_back(text.GetText()); }
  void AddChatSystemLine(const BLWString& text) override { chatLines.emplace_back(text.GetText()); }
  void OpenAwardWindow() override { ++awardWindows; }

  // The clock does not start at zero, so a receive time of 100 in the construction test proves
  // that it was read from here and not just left at its default.
  double seconds = 100.0;
  uint32_t milliseconds = 50000;
  eng::Vec4 camera{0.0f, 0.0f, 0.0f, 1.0f};
  bool aiming = false;
  float timeScale = 0.0f;
  int restartResets = 0;
  std::vector<int> kindsAtReset;
  std::vector<Text> texts;
  int playerDisplayRefreshes = 0;
  std::vector<std::u16string> tickerLines;
  std::vector<std::u16string> chatLines;
  int awardWindows = 0;
};

class SessionTest : public ::testing::Test {
 protected:
  // The host must be installed before the session is built, because construction already reads its
  // clock. The speed variable is global and outlives a test, so it is put back to 1 both here and
  // in TearDown.
  void SetUp() override {
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    game = std::make_unique<Game>();
  }
  // The reverse of SetUp: the session goes first, while the host it may call is still installed,
  // and the host pointer is cleared last, before the fixture and its host member are destroyed.
  void TearDown() override {
    game.reset();
    zq_gamespeed.SetFloat(1.0f);
    SetSessionHost(nullptr);
  }

  // The types of the events on a queue, in order.
  static std::vector<int> Types(const Game::EventQueue& queue) {
    // Comparing this list with an expected one checks number, order and type together. Used with
    // ASSERT_EQ it also guards a following front(), which must not be called on an empty queue.
    std::vector<int> types;
    for (const auto& event : queue) types.push_back(event->GetType());
    return types;
  }

  // A slot counts as occupied through SetActive; the name and the loaded map are separate facts
  // that tests can leave out. A failed ASSERT here ends only this helper, not the test that called
  // it.
  void Occupy(int slot, const char16_t* name, bool mapLoaded) {
    MPPlayerInfo* player = game->GetPlayer(slot);
    ASSERT_NE(player, nullptr);
    player->SetActive(true);
    game->SetPlayerName(slot, BLWString(name));
    if (mapLoaded) game->SetPlayerMapLoaded(slot);
  }

  FakeSessionHost host;
  std::unique_ptr<Game> game;
};

// ---------------------------------------------------------------------------------------------
// Session kinds

struct KindRow {
  // The kind passed to every test function. Some rows use values beyond the named range on
  // purpose, to fix what the functions answer for them.
  int kind;
  // Client, client match, match, host, multiplayer, loading, lobby, script commands, game
  // running, replica, hosting peers, connected client, playing client.
  const char* expected;
};

// Character n of a row answers for function n of the array, so both must keep the same order. For
// kind 7 the ones stand at 3, 4, 6 and 10: host, multiplayer, lobby and hosting peers. A function
// added to the array needs a character at the same place in every row.
TEST(SessionKinds, EachTestPassesExactlyItsKinds) {
  using namespace session_kind;
  bool (*const tests[])(int) = {IsClient,  IsClientMatch,        IsMatch,       IsHost,    IsMultiplayer,
                                IsLoading, IsLobby,              AllowsScriptCommands, IsGameRunning, IsReplica,
                                IsHostingPeers, IsConnectedClient, IsPlayingClient};
  // Kinds 3, 9 and 12 have equal rows, so these functions cannot tell them apart. The values 13,
  // 255 and -1 pass the replica test alone, which means an unknown kind is treated as a replica
  // and not as a local game.
  const KindRow rows[] = {
      {0, "0000000110000"},  {1, "0001110100000"},  {2, "0001100000000"},  {3, "0011100110100"},
      {4, "1000110001000"},  {5, "1000100001000"},  {6, "1110100011011"},  {7, "0001101000100"},
      {8, "1000101001010"},  {9, "0011100110100"},  {10, "1110100011010"}, {11, "1110100110011"},
      {12, "0011100110100"}, {13, "0000000001000"}, {255, "0000000001000"}, {-1, "0000000001000"},
  };
  for (const KindRow& row : rows) {
    for (size_t test = 0; test < std::size(tests); ++test)
      EXPECT_EQ(tests[test](row.kind), row.expected[test] == '1') << "kind " << row.kind << ", test " << test;
  }
}

TEST_F(SessionTest, RestartKindsPassThroughTheLoadingKindWithOneSceneReset) {
  // The expected number of resets, and the kind that is current during each of them.
  struct Case {
    int kind;
    int resets;
    std::vector<int> kindsAtReset;
  };
  // Kind 9 resets the scene while the kind is 1, and kind 10 while it is 4; those are the two
  // kinds that pass the loading test. One session runs through all cases, so each starts from the
  // kind the last one left, and only the host's records are cleared in between.
  for (const Case& c : {Case{9, 1, {1}}, Case{10, 1, {4}}, Case{3, 0, {}}, Case{0, 0, {}}}) {
    host.restartResets = 0;
    host.kindsAtReset.clear();
    game->SetSessionKind(c.kind);
    EXPECT_EQ(game->GetSessionKind(), c.kind);
    EXPECT_EQ(host.restartResets, c.resets) << c.kind;
    EXPECT_EQ(host.kindsAtReset, c.kindsAtReset) << c.kind;
  }
}

// ---------------------------------------------------------------------------------------------
// Players

TEST_F(SessionTest, AllPlayersMapLoadedNeedsEveryOccupiedSlotNamedAndLoaded) {
  // With no slot occupied there is nobody to wait for, so the answer is true. Callers that need at
  // least one player must check for that themselves.
  EXPECT_TRUE(game->AllPlayersMapLoaded()) << "no slot occupied";
  Occupy(0, u"Host", true);
  EXPECT_TRUE(game->AllPlayersMapLoaded());
  // Slot 2 has its map loaded but no name yet, which separates the two conditions: a loaded map
  // alone is not enough. Slot 3 below tests the opposite, a name without a map.
  game->GetPlayer(2)->SetActive(true);
  game->SetPlayerMapLoaded(2);
  EXPECT_FALSE(game->AllPlayersMapLoaded()) << "an occupied slot without a name";
  game->SetPlayerName(2, BLWString(u"Guest"));
  EXPECT_TRUE(game->AllPlayersMapLoaded());
  Occupy(3, u"Late", false);
  EXPECT_FALSE(game->AllPlayersMapLoaded());
}

// The search begins after the given slot and wraps past 3 to 0, reaching the given slot last. With
// 0 and 2 occupied, 2 leads to 0 and 3 also leads to 0. The starting slot need not be occupied
// itself, as 1 and 3 show.
TEST_F(SessionTest, NextPlayerSlotWrapsToTheNextOccupiedSlot) {
  EXPECT_EQ(game->NextPlayerSlot(2), 2) << "none occupied: the slot itself";
  Occupy(0, u"A", false);
  Occupy(2, u"B", false);
  EXPECT_EQ(game->NextPlayerSlot(0), 2);
  EXPECT_EQ(game->NextPlayerSlot(2), 0);
  EXPECT_EQ(game->NextPlayerSlot(3), 0);
  EXPECT_EQ(game->NextPlayerSlot(1), 2);
}

TEST_F(SessionTest, NearPlayerViewIsASquareAroundOccupiedSlots) {
  // The position is stored although the slot is still unoccupied; it begins to count once the slot
  // becomes active.
  game->SetPlayerViewPosition(1, eng::Vec4{1000.0f, 1000.0f, 0.0f, 1.0f});
  const eng::Vec4 corner{5000.0f, 5000.0f, 0.0f, 1.0f};
  EXPECT_FALSE(game->IsNearPlayerView(corner)) << "slot 1 is not occupied";
  game->GetPlayer(1)->SetActive(true);
  // The limit is 4000 units on each axis, inclusive. From 1000 to 5000 is exactly 4000 on both
  // axes, so the corner passes although its straight distance is 4000 times the root of 2. The
  // next two points are 4001 away on one axis and fail.
  EXPECT_TRUE(game->IsNearPlayerView(corner)) << "the corner of the square, 5657 away";
  EXPECT_FALSE(game->IsNearPlayerView(eng::Vec4{5001.0f, 1000.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(game->IsNearPlayerView(eng::Vec4{1000.0f, -3001.0f, 0.0f, 1.0f}));
}

// Valid slots are 0 to 3. The values just above and just below the range are both tried, since a
// check of one end only would let the other index outside the player array.
TEST_F(SessionTest, PlayerSlotsOutsideTheFourAreRefused) {
  for (int slot : {4, -1, 100}) {
    EXPECT_EQ(game->GetPlayer(slot), nullptr) << slot;
    EXPECT_FALSE(game->SetLocalPlayer(slot)) << slot;
    if (slot != -1) {  // -1: nobody's turn
      EXPECT_FALSE(game->SetTurnPlayer(slot)) << slot;
    }
    EXPECT_FALSE(game->SetPlayerName(slot, BLWString(u"x"))) << slot;
    EXPECT_FALSE(game->SetPlayerPing(12.0f, slot)) << slot;
    EXPECT_FALSE(game->SetPlayerMapLoaded(slot)) << slot;
    EXPECT_FALSE(game->SetPlayerCommandPosition(slot, eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f})) << slot;
    EXPECT_FALSE(game->SetPlayerViewPosition(slot, eng::Vec4{})) << slot;
    EXPECT_FALSE(game->ReportAward(slot)) << slot;
    EXPECT_FALSE(game->ReportAwardState(slot)) << slot;
    EXPECT_FALSE(game->KickPlayer(slot, "ID_MULTIPLAYER_SERVERCLOSED")) << slot;
    EXPECT_FALSE(game->IsPlayerPresent(slot)) << slot;
  }
  // Slot 0 is a valid slot but cannot be kicked, so this refusal is a rule of its own and not part
  // of the range check.
  EXPECT_FALSE(game->KickPlayer(0, "ID_MULTIPLAYER_SERVERCLOSED")) << "slot 0 is the host";
  // After all the refused calls the local player and the turn still hold their starting values, so
  // a refusal must leave no partial change behind.
  EXPECT_EQ(game->GetLocalPlayer(), 0);
  EXPECT_EQ(game->GetTurnPlayer(), -1);
  EXPECT_TRUE(game->SetLocalPlayer(3));
  EXPECT_EQ(game->GetLocalPlayer(), 3);
}

TEST_F(SessionTest, PeerNamesLoseTheMarkupEscapesAndAreCut) {
  struct Case {
    std::u16string given;
    std::u16string stored;
  };
  // The control characters 0x1b and 0x1c each become one question mark, and the name is limited to
  // 32 characters. In the last case 31 letters, one escape and two more letters make 34; the first
  // 32 are kept, ending in the replaced escape. The letters after the escape are Z because a C++
  // hex escape would swallow any following hex digit.
  const Case cases[] = {
      {u"Anna", u"Anna"},
      {u"A\x1b(5)B\x1c", u"A?(5)B?"},
      {std::u16string(40, u'x'), std::u16string(32, u'x')},
      {std::u16string(31, u'y') + u"\x1bZZ", std::u16string(31, u'y') + u"?"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(game->SetPlayerName(1, BLWString(c.given.c_str())));
    EXPECT_EQ(std::u16string(game->GetPlayer(1)->GetName().GetText()), c.stored);
  }
  // The local player's own name is a narrow string set through a different method, so its limit of
  // 32 is checked separately.
  game->SetLocalPlayerName(BLString(std::string(40, 'n').c_str()));
  EXPECT_EQ(game->GetLocalPlayerName().GetLength(), 32);
}

TEST_F(SessionTest, NameTakenComparesOccupiedNamedSlotsWithCase) {
  Occupy(1, u"Anna", false);
  EXPECT_TRUE(game->IsPlayerNameTaken(BLWString(u"Anna")));
  EXPECT_FALSE(game->IsPlayerNameTaken(BLWString(u"anna")));
  // Leaving the slot frees the name for somebody else, even though nobody renamed the player.
  game->GetPlayer(1)->SetActive(false);
  EXPECT_FALSE(game->IsPlayerNameTaken(BLWString(u"Anna")));
}

TEST_F(SessionTest, PlayerNamesListSlotZeroThenTheNamedOccupiedSlots) {
  Occupy(0, u"Host", false);
  Occupy(2, u"Two", false);
  game->GetPlayer(1)->SetActive(true);  // occupied without a name: left out
  // The flag only adds the markup in front of slot zero's name. The separator stands between
  // listed names, so the skipped slot 1 leaves no empty entry or doubled comma.
  EXPECT_EQ(std::u16string(game->GetPlayerNames(true).GetText()), u"\u00a7(10)Host, Two");
  EXPECT_EQ(std::u16string(game->GetPlayerNames(false).GetText()), u"Host, Two");
}

TEST_F(SessionTest, ActingPlayerIsTheRemoteCommandsWhileOneIsIssued) {
  game->SetLocalPlayer(1);
  EXPECT_EQ(game->GetActivePlayer(), 1);
  // While a remote command is being carried out its sender takes precedence over the local player.
  // ClearRemoteCommand has to follow, or later local actions would still be credited to slot 2.
  game->OnRemoteCommand(eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f}, 2);
  EXPECT_TRUE(game->IsRemoteCommand());
  EXPECT_EQ(game->GetActivePlayer(), 2);
  game->ClearRemoteCommand();
  EXPECT_EQ(game->GetActivePlayer(), 1);
}

TEST_F(SessionTest, CommandPositionIsFreshForOneSecond) {
  ASSERT_TRUE(game->SetPlayerCommandPosition(2, eng::Vec4{5.0f, 6.0f, 7.0f, 1.0f}));
  // The steps land at 0.99 and 1.01 seconds, on either side of the limit. The exact second is
  // avoided, as sums of such fractions are not exact in floating point.
  host.seconds += 0.99;
  EXPECT_TRUE(game->IsPlayerCommandPositionFresh(2));
  EXPECT_FLOAT_EQ(game->GetPlayerCommandPosition(2).y, 6.0f);
  host.seconds += 0.02;
  EXPECT_FALSE(game->IsPlayerCommandPositionFresh(2));
}

TEST(SessionVoiceSets, GenderValuesNameTheirVoiceSets) {
  EXPECT_STREQ(Game::GetVoiceSetName(0), "Man");
  EXPECT_STREQ(Game::GetVoiceSetName(4), "noGender");
  // An unknown gender gives an empty string, not null, so the result can be used as text without a
  // check.
  for (int gender : {5, 79, -1}) EXPECT_STREQ(Game::GetVoiceSetName(gender), "") << gender;
}

// ---------------------------------------------------------------------------------------------
// Turn and reports

TEST_F(SessionTest, TurnChangesAreReportedOnlyByAHostWithPeers) {
  // The kind is still 0 here, so the change takes effect and restarts the turn time but queues
  // nothing.
  ASSERT_TRUE(game->SetTurnPlayer(1));
  EXPECT_TRUE(game->GetEventQueue().empty()) << "single player";
  EXPECT_EQ(game->GetTurnSeconds(), 90);
  game->SetSessionKind(3);
  ASSERT_TRUE(game->SetTurnPlayer(2));
  // Setting the slot that already has the turn succeeds without an effect. Three calls therefore
  // make two display refreshes, one for slot 1 and one for slot 2, and a single event.
  ASSERT_TRUE(game->SetTurnPlayer(2));
  ASSERT_EQ(Types(game->GetEventQueue()), std::vector<int>{MPE_SET_ACTIVE_PLAYER}) << "the same slot again: no event";
  EXPECT_EQ(game->GetEventQueue().front()->GetValues().slot, 2);
  EXPECT_EQ(host.playerDisplayRefreshes, 2);
}

TEST_F(SessionTest, OrdersAndTurnsFollowTheLocalPlayerInMultiplayer) {
  EXPECT_TRUE(game->IsLocalPlayersTurn()) << "single player: always";
  // The count must be above zero for the later refusal: with no order counted yet, placing one is
  // allowed whoever has the turn.
  game->CountOrderPush();
  EXPECT_TRUE(game->MayPlaceOrders());
  // In a client match the turn matters. Slot 1 is local and slot 2 has the turn, so only the order
  // count decides whether an order may still be placed.
  game->SetSessionKind(6);
  game->SetLocalPlayer(1);
  game->SetTurnPlayer(2);
  EXPECT_FALSE(game->IsLocalPlayersTurn());
  EXPECT_FALSE(game->MayPlaceOrders()) << "an order was placed and it is another player's turn";
  game->ResetOrderPushCount();
  EXPECT_TRUE(game->MayPlaceOrders()) << "the first order of a mission is free";
  game->SetTurnPlayer(1);
  EXPECT_TRUE(game->IsLocalPlayersTurn());
}

TEST_F(SessionTest, KickingAPlayerNamesItsClientToTheNetwork) {
  class RecordingNetwork final : public SessionNetwork {
   public:
    void KickClient(int clientIndex, const char* textId) override {
      kicked.push_back(clientIndex);
      reason = textId;
    }
    std::vector<int> kicked;
    std::string reason;
  } network;
  // The session layer is given the address of a local object, so the pointer is set back to null
  // before the test ends and the object goes out of scope.
  SetSessionNetwork(&network);
  EXPECT_TRUE(game->KickPlayer(3, "ID_MULTIPLAYER_SERVERCLOSED"));
  EXPECT_TRUE(game->KickPlayer(1, "ID_MULTIPLAYER_SERVERCLOSED"));
  EXPECT_FALSE(game->KickPlayer(0, "ID_MULTIPLAYER_SERVERCLOSED"));
  SetSessionNetwork(nullptr);
  // Slot 0 is the host and has no client, so client indexes run one behind the slots: slot 3 is
  // client 2 and slot 1 is client 0.
  EXPECT_EQ(network.kicked, (std::vector<int>{2, 0}));
  EXPECT_EQ(network.reason, "ID_MULTIPLAYER_SERVERCLOSED");
}

TEST_F(SessionTest, NetworkTimeoutIsAtLeastTwoSeconds) {
  EXPECT_FLOAT_EQ(game->GetNetTimeout(), 15.0f) << "the default";
  // The minimum applies when the value is read, so the variable itself may hold 0.5 while the
  // session uses 2.
  zq_mptimeout.SetFloat(0.5f);
  EXPECT_FLOAT_EQ(game->GetNetTimeout(), 2.0f);
  zq_mptimeout.SetFloat(30.0f);
  EXPECT_FLOAT_EQ(game->GetNetTimeout(), 30.0f);
  // The variable is global, so the default goes back for later tests. The checks above are
  // EXPECTs, which do not end the test, so this is reached even if one of them fails.
  zq_mptimeout.SetFloat(15.0f);
}

TEST_F(SessionTest, ParticleEffectRemovalIsQueuedOnlyInTheHostingKinds) {
  ParticleManager* particles = ParticleManager::Create();
  ASSERT_NE(particles, nullptr);
  // The session made before the manager registers with the next session.
  game.reset();
  game = std::make_unique<Game>();
  // Registration happens in the session's constructor, so a manager created afterwards has no
  // listener until another session is built.
  ASSERT_NE(particles->GetListener(), nullptr);
  for (int kind = 0; kind <= 13; ++kind) {
    game->SetSessionKind(kind);
    // The queue is emptied after the kind change, so whatever is found at the end of the pass was
    // put there by the releases alone.
    game->GetEventQueue().clear();
    ParticleEffect* mirrored = particles->CreateEffect("missing");
    ASSERT_NE(mirrored, nullptr);
    // Only this effect gets a network id. Both are released, yet at most one event is expected, so
    // an effect without an id is never announced to the peers.
    mirrored->SetNetworkId(particles->NextNetworkId());
    ParticleEffect* local = particles->CreateEffect("missing");
    particles->ReleaseEffect(local);
    particles->ReleaseEffect(mirrored);
    // These are the kinds that pass the hosting peers test in the table above. Kinds 1 and 2 pass
    // the host test but have no peers, and they queue nothing.
    const bool hosting = kind == 3 || kind == 7 || kind == 9 || kind == 12;
    EXPECT_EQ(Types(game->GetEventQueue()), hosting ? std::vector<int>{MPE_REMOVE_PARTICLE_EFFECT} : std::vector<int>{})
        << "kind " << kind;
  }
  // The session must go before the manager, since its destructor takes itself off as the listener.
  game.reset();
  EXPECT_EQ(particles->GetListener(), nullptr);
  particles->DestroyAll();
  ParticleManager::Destroy();
}

TEST_F(SessionTest, ACameraMoveBelowAThousandUnitsIsNeverReported) {
  game->SetSessionKind(6);
  host.camera = eng::Vec4{999.0f, 0.0f, 0.0f, 1.0f};
  // A hundred seconds pass, so the interval is no obstacle and only the distance of 999 holds the
  // report back. Repeated calls must not add up to a move.
  for (int second = 0; second < 100; ++second) {
    host.seconds += 1.0;
    game->QueueCameraReport();
  }
  EXPECT_TRUE(game->GetHostEventQueue().empty());
  // Exactly 1000 units is enough. The next move is far larger but comes half a second later, so it
  // waits; at exactly one second it goes out. Halves are exact in binary, so the boundary can be
  // tested without rounding.
  host.camera = eng::Vec4{0.0f, 1000.0f, 0.0f, 1.0f};
  game->QueueCameraReport();
  host.camera = eng::Vec4{0.0f, 5000.0f, 0.0f, 1.0f};
  host.seconds += 0.5;
  game->QueueCameraReport();
  ASSERT_EQ(Types(game->GetHostEventQueue()), std::vector<int>{MPE_CAMERA_MOVED}) << "at most one a second";
  EXPECT_FLOAT_EQ(game->GetHostEventQueue().front()->GetValues().position.y, 1000.0f);
  host.seconds += 0.5;
  game->QueueCameraReport();
  EXPECT_EQ(game->GetHostEventQueue().size(), 2u);
  // The queue is not emptied by the change of kind. Distance and time would both allow a report
  // here, so the unchanged size of 2 is due to the kind alone.
  game->SetSessionKind(7);
  host.camera = eng::Vec4{0.0f, -5000.0f, 0.0f, 1.0f};
  host.seconds += 10.0;
  game->QueueCameraReport();
  EXPECT_EQ(game->GetHostEventQueue().size(), 2u) << "the lobby reports no camera";
}

TEST_F(SessionTest, PingGoesOutOnceASecond) {
  // The calls come at 0, 0.5 and 1 second. The first queues at once, the second is too early and
  // the third is exactly due, giving two events.
  game->QueuePingEvent();
  host.seconds += 0.5;
  game->QueuePingEvent();
  host.seconds += 0.5;
  game->QueuePingEvent();
  EXPECT_EQ(Types(game->GetEventQueue()), (std::vector<int>{MPE_PING, MPE_PING}));
}

TEST_F(SessionTest, SyncStartsAtTickOneAndNeedsASpeedOfATenth) {
  game->QueueSyncEvent();
  EXPECT_TRUE(game->GetEventQueue().empty()) << "tick 0";
  // Each step lifts one condition only: first the tick, then the speed. The limit of 0.1 is
  // inclusive, and the event carries the tick count.
  game->SetTickCount(1);
  zq_gamespeed.SetFloat(0.09f);
  game->QueueSyncEvent();
  EXPECT_TRUE(game->GetEventQueue().empty()) << "speed below 0.1";
  zq_gamespeed.SetFloat(0.1f);
  game->QueueSyncEvent();
  ASSERT_EQ(Types(game->GetEventQueue()), std::vector<int>{MPE_SYNC});
  EXPECT_EQ(game->GetEventQueue().front()->GetValues().integer, 1);
}

TEST_F(SessionTest, CommandCursorIsReportedWhileAimingAtMostTenTimesASecond) {
  game->SetSessionKind(6);
  game->QueueCommandPosition();
  EXPECT_TRUE(game->GetHostEventQueue().empty()) << "not aiming";
  host.aiming = true;
  game->QueueCommandPosition();
  // The second call comes 0.05 seconds after the first report and is dropped; the third comes 0.11
  // seconds after it and passes. The sum stays clear of exactly 0.1, which these fractions would
  // not reach reliably.
  host.seconds += 0.05;
  game->QueueCommandPosition();
  host.seconds += 0.06;
  game->QueueCommandPosition();
  EXPECT_EQ(Types(game->GetHostEventQueue()), (std::vector<int>{MPE_REPORT_COMMAND_POS, MPE_REPORT_COMMAND_POS}));
  EXPECT_FLOAT_EQ(game->GetHostEventQueue().front()->GetValues().position.z, 9.0f);
}

TEST_F(SessionTest, AwardReportsGoToTheChatThePeersAndTheLocalAwardWindow) {
  Occupy(1, u"Anna", false);
  game->SetSessionKind(7);
  ASSERT_TRUE(game->ReportAward(1));
  EXPECT_EQ(host.chatLines.size(), 1u);
  EXPECT_EQ(Types(game->GetEventQueue()), std::vector<int>{MPE_REPORT_AWARD_RECEPTION});
  // The award window opens for the local player only. The local slot is 0 and this award went to
  // slot 1, so it stays closed until slot 0 gets one below.
  EXPECT_EQ(host.awardWindows, 0);
  game->SetSessionKind(0);
  ASSERT_TRUE(game->ReportAward(0));
  EXPECT_EQ(host.awardWindows, 1);
  // Still the one event from the lobby: in single player the award is shown but not sent to
  // anyone.
  EXPECT_EQ(game->GetEventQueue().size(), 1u);
  ASSERT_TRUE(game->ReportAwardState(1));
  // One ticker line in all, so it came from the state report; the two award reports before it
  // added none.
  EXPECT_EQ(host.tickerLines.size(), 1u);
}

TEST_F(SessionTest, ResumingTheNetworkTellsTheHost) {
  game->ResumeNetwork();
  EXPECT_EQ(Types(game->GetHostEventQueue()), std::vector<int>{MPE_NETWORK_RESUMED});
}

// ---------------------------------------------------------------------------------------------
// Client clock catch-up

TEST_F(SessionTest, ClientCatchUpSlowsTheTicksAndJumpsForward) {
  game->SetSessionKind(6);
  game->SetSyncTick(100);
  struct Case {
    int tick;
    float factor;
    bool tooFar;
  };
  // Being up to 5 ticks ahead costs nothing, and each further tick takes 0.05 off the factor, down
  // to 0.25. At 112 that is 7 ticks over, 1 - 0.35 = 0.65; at 119 it is 14 over, giving 0.3. At
  // 121 the sum would be 0.2 and is held at 0.25.
  for (const Case& c : {Case{112, 0.65f, false}, Case{104, 1.0f, false}, Case{105, 1.0f, false},
                        Case{121, 0.25f, true}, Case{125, 0.25f, true}, Case{119, 0.3f, false}}) {
    game->SetTickCount(c.tick);
    EXPECT_NEAR(game->GetClientSpeedFactor(), c.factor, 1e-6f) << c.tick;
    EXPECT_EQ(game->IsTooFarAhead(), c.tooFar) << c.tick;
  }
  // The jump happens inside SetSyncTick, so the tick count has to be set first. Ten ticks behind
  // moves it to 5 short of the sync tick, 95. The next sync at 98 is only 3 ahead and leaves it
  // there.
  game->SetTickCount(90);
  game->SetSyncTick(100);
  EXPECT_EQ(game->GetTickCount(), 95);
  game->SetSyncTick(98);
  EXPECT_EQ(game->GetTickCount(), 95) << "close enough: no jump";
  // The same 12 ticks ahead that gave a client 0.65 leave a host at full speed.
  game->SetSessionKind(3);
  game->SetTickCount(112);
  game->SetSyncTick(100);
  EXPECT_FLOAT_EQ(game->GetClientSpeedFactor(), 1.0f) << "a host never slows down";
}

TEST_F(SessionTest, InterpolationStepsToExactlyOne) {
  // One network update every third tick: the phase starts at a third.
  EXPECT_FLOAT_EQ(game->GetInterpolationStep(), 1.0f / 3.0f);
  game->AdvanceInterpolation();
  // The factor is not the phase itself: at a phase of two thirds it is one half, and both meet at
  // 1.
  EXPECT_FLOAT_EQ(game->GetInterpolationStep(), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(game->GetInterpolationFactor(), 0.5f);
  game->AdvanceInterpolation();
  // EXPECT_EQ compares exactly here, where the other checks allow for rounding. Adding a third
  // twice need not give 1 in floats, so the phase has to be set to it.
  EXPECT_EQ(game->GetInterpolationStep(), 1.0f) << "0.999... becomes exactly 1";
  EXPECT_FLOAT_EQ(game->GetInterpolationFactor(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Clock record and game speed

TEST_F(SessionTest, ClockIsReadFromArchivesAboveVersion271Only) {
  game->GetClock().tickCount = 77;
  game->GetClock().gameTime = 3.85f;
  game->GetClock().tickLength = 0.05f;
  BLNetArchive written;
  ASSERT_TRUE(game->WriteClock(written));

  // A value different from the written 77, so that a skipped read and a successful one can be told
  // apart. Game::Get() is the same session as the fixture's.
  Game::Get()->GetClock().tickCount = 5;
  BLNetArchive old(written.GetStream());
  old.SetVersion(271);
  // The call succeeds without taking anything from the archive, because for this version there is
  // nothing to read at this point.
  EXPECT_TRUE(game->ReadClock(old));
  EXPECT_EQ(game->GetClock().tickCount, 5u) << "version 271 carries the clock in the session record";

  // A second archive over the same stream, so reading begins at the start of the record whatever
  // the first one did.
  BLNetArchive current(written.GetStream());
  current.SetVersion(272);
  EXPECT_TRUE(game->ReadClock(current));
  EXPECT_EQ(game->GetClock().tickCount, 77u);
  EXPECT_FLOAT_EQ(game->GetClock().gameTime, 3.85f);

  // The record is an unsigned tick count followed by three floats. The count of 9 is valid and
  // comes first, so keeping 77 shows that the whole record is checked before any of it is stored.
  BLNetArchive bad;
  bad.WriteUInt32(9);
  bad.WriteFloat(std::numeric_limits<float>::quiet_NaN());
  bad.WriteFloat(0.05f);
  bad.WriteFloat(0.05f);
  BLNetArchive badReader(bad.GetStream());
  badReader.SetVersion(272);
  EXPECT_FALSE(game->ReadClock(badReader));
  EXPECT_EQ(game->GetClock().tickCount, 77u) << "a refused record changes nothing";
  // A record that ends too early is refused too, not read as zeros.
  BLNetArchive empty;
  BLNetArchive emptyReader(empty.GetStream());
  emptyReader.SetVersion(300);
  EXPECT_FALSE(game->ReadClock(emptyReader));
}

TEST_F(SessionTest, GameSpeedRefusesValuesTheTickCannotDivideBy) {
  // The interval figures below are worked out with 20 ticks a second, so a different default must
  // stop the test here.
  ASSERT_EQ(zq_tickspersecond.GetInt(), 20);
  // The new speed reaches the application at once through the host; no tick or frame is needed in
  // between.
  ASSERT_TRUE(zq_gamespeed.SetFloat(2.0f));
  EXPECT_FLOAT_EQ(host.timeScale, 2.0f);
  // Zero would make the tick interval infinite and a negative speed would make it negative. 1e40
  // is a valid number but too large for a float, and 2x begins with one, so the text must be taken
  // as a whole. Each refusal returns false and keeps the old speed of 2.
  for (const char* text : {"0", "-1", "nan", "inf", "-inf", "abc", "", "1e40", "2x"}) {
    EXPECT_FALSE(zq_gamespeed.SetString(BLString(text))) << text;
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 2.0f) << text;
  }
  // The typed setters obey the same rule as the text one; false would otherwise store a speed of
  // zero.
  EXPECT_FALSE(zq_gamespeed.SetFloat(0.0f));
  EXPECT_FALSE(zq_gamespeed.SetFloat(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(zq_gamespeed.SetBool(false));
  // The ticks come twice as often in real time; each simulates the same twentieth of a second.
  EXPECT_FLOAT_EQ(game->GetTickInterval(), 1.0f / 20.0f / 2.0f);
  EXPECT_FLOAT_EQ(game->GetTickLength(), 1.0f / 20.0f);
  ASSERT_TRUE(zq_gamespeed.SetString(BLString("0.5")));
  // At half speed the interval is 0.05 / 0.5 = 0.1 seconds, while the simulated length of a tick
  // stays at 0.05.
  EXPECT_FLOAT_EQ(game->GetTickInterval(), 0.1f);
  EXPECT_FLOAT_EQ(game->GetTickLength(), 1.0f / 20.0f);
}

TEST_F(SessionTest, SpeedChangesAreReportedByAMatchHost) {
  for (int kind : {0, 3, 6, 7, 9, 12}) {
    game->SetSessionKind(kind);
    // Going back to 1 at the end of a pass is itself a change that a match host reports, so the
    // queue is emptied before the next one is measured.
    game->GetEventQueue().clear();
    ASSERT_TRUE(zq_gamespeed.SetFloat(kind == 3 ? 3.0f : 2.0f));
    // Kind 7 hosts peers as well, but it is the lobby and no match, so a speed change there is not
    // sent.
    const bool reported = kind == 3 || kind == 9 || kind == 12;
    EXPECT_EQ(game->GetEventQueue().size(), reported ? 1u : 0u) << kind;
    zq_gamespeed.SetFloat(1.0f);
  }
}

TEST_F(SessionTest, VersionReplyWithAnAddressReplacesTheMasterServer) {
  BLCVar& address = master_server_addr;
  ASSERT_TRUE(address.GetString().IsEmpty()) << "no master server by default";
  game->OnVersionReply(BLString("10.0.0.1:2700"));
  EXPECT_STREQ(address.GetString().GetText(), "10.0.0.1:2700");
  // Only a complete address with a port is taken. The refused texts have three parts, a part above
  // 255, a port above 65535 or something after the port, besides the plain words and nothing at
  // all. Each one leaves the earlier value in place.
  for (const char* text : {"", "NACK", "10.0.0:1", "10.0.0.256:1", "1.2.3.4:70000", "1.2.3.4:5 and more"}) {
    game->OnVersionReply(BLString(text));
    EXPECT_STREQ(address.GetString().GetText(), "10.0.0.1:2700") << text;
  }
  // Put back to empty, since the variable is global and the test's first assertion relies on that.
  address.SetString(BLString(""));
}

// ---------------------------------------------------------------------------------------------
// Timed text and start fade

TEST_F(SessionTest, TimedTextDrawsOverItsShadowAndFadesInItsLastSecond) {
  // No text is found for this id in the test, so the id itself is shown and can be compared.
  game->ShowTimedText("ID_QUICKSAVE", 1.5f);
  EXPECT_STREQ(game->GetTimedText().ToNarrow().GetText(), "ID_QUICKSAVE");
  game->DrawTimedText(0.1f);
  ASSERT_EQ(host.texts.size(), 2u);
  // References into the host's vector, usable only until the next draw or clear changes it. All
  // checks on them therefore come before the next DrawTimedText.
  const FakeSessionHost::Text& text = host.texts[0];
  const FakeSessionHost::Text& shadow = host.texts[1];
  EXPECT_EQ(text.argb, 0xFFFFFFFFu);
  EXPECT_EQ(shadow.argb, 0xFF000000u);
  EXPECT_FLOAT_EQ(text.x1, 50.0f);
  EXPECT_FLOAT_EQ(text.y1, 40.0f);
  EXPECT_FLOAT_EQ(text.x2, 700.0f);
  EXPECT_FLOAT_EQ(shadow.x1, 51.0f);
  EXPECT_FLOAT_EQ(shadow.y1, 41.0f);
  EXPECT_FLOAT_EQ(shadow.x2, 701.0f);
  EXPECT_LT(text.depth, shadow.depth) << "the text lies in front of its shadow";
  EXPECT_FALSE(eng::IsGuiLayer(static_cast<int>(text.depth)) || eng::IsGuiLayer(static_cast<int>(shadow.depth)))
      << "outside the GUI's band, drawn in the window's pixels";
  EXPECT_LT(shadow.depth, static_cast<float>(eng::kGuiLayerFirst)) << "in front of the GUI";
  EXPECT_FLOAT_EQ(game->GetTimedTextTime(), 1.4f);
  // A long frame counts as 0.2 s, at double speed as 0.1 s.
  zq_gamespeed.SetFloat(2.0f);
  // The frame time is first capped at 0.2 and then divided by the speed of 2, so 1.4 falls to 1.3.
  // Without the cap one long stall would use up the whole text.
  game->DrawTimedText(5.0f);
  EXPECT_FLOAT_EQ(game->GetTimedTextTime(), 1.3f);
  zq_gamespeed.SetFloat(1.0f);
  // Four frames of 0.8 are each capped to 0.2, which takes 1.3 down to 0.5.
  for (int frame = 0; frame < 4; ++frame) game->DrawTimedText(0.8f);
  host.texts.clear();
  game->DrawTimedText(0.2f);
  ASSERT_EQ(host.texts.size(), 2u);
  // The opacity comes from the time left before this frame is taken off: 0.5 * 255 = 127.5, cut to
  // 127. Anything from about 0.498 to 0.501 gives the same number, so small rounding errors in the
  // countdown do not matter.
  EXPECT_EQ(host.texts[0].argb >> 24, static_cast<uint32_t>(0.5f * 255.0f)) << "half a second left";
  // From 0.3 the capped frames lead to 0.1 and then to zero, where the time stops instead of going
  // negative. At zero nothing is drawn, neither text nor shadow.
  game->DrawTimedText(1.0f);
  game->DrawTimedText(1.0f);
  game->DrawTimedText(1.0f);
  EXPECT_FLOAT_EQ(game->GetTimedTextTime(), 0.0f);
  host.texts.clear();
  game->DrawTimedText(0.1f);
  EXPECT_TRUE(host.texts.empty());
}

TEST_F(SessionTest, StartFadeHoldsThenFadesAndEndsIdle) {
  // One moment of a fade, in milliseconds from its start, with what the mask and the state should
  // be right after StartFade has run.
  struct Step {
    uint32_t elapsed;
    bool shown;
    int alpha;  // -1: not checked
    int state;
  };
  struct Case {
    int start;
    std::vector<Step> steps;
  };
  // The hold case already reports FADE_IN at its first call and goes idle at 4000. The out case
  // lasts 2000: halfway through, half of 255 is 127.5, cut to 127, and at the end the mask is
  // hidden instead of staying at zero opacity.
  const Case cases[] = {
      {Game::FADE_START_HOLD,
       {{0, true, 255, Game::FADE_IN}, {1999, true, 255, Game::FADE_IN}, {3000, true, 127, Game::FADE_IN},
        {3999, true, 254, Game::FADE_IN}, {4000, false, -1, Game::FADE_IDLE}}},
      {Game::FADE_START_OUT,
       {{0, true, 255, Game::FADE_OUT}, {1000, true, 127, Game::FADE_OUT}, {2000, false, -1, Game::FADE_IDLE}}},
  };
  for (const Case& c : cases) {
    // Each case counts from the clock's present value, because the case before it has moved the
    // clock on.
    const uint32_t start = host.milliseconds;
    game->SetFadeState(c.start);
    for (const Step& step : c.steps) {
      host.milliseconds = start + step.elapsed;
      game->StartFade();
      // The mask is looked up after StartFade, and the assertion keeps the checks below from going
      // through a null pointer.
      ASSERT_NE(game->GetFadeMask(), nullptr);
      EXPECT_EQ(game->GetFadeMask()->IsShown(), step.shown) << c.start << " at " << step.elapsed;
      if (step.alpha >= 0) {
        EXPECT_EQ(game->GetFadeMask()->GetColor().a, step.alpha) << c.start << " at " << step.elapsed;
      }
      EXPECT_EQ(game->GetFadeState(), step.state) << c.start << " at " << step.elapsed;
    }
  }
  // Idle: nothing changes.
  host.milliseconds += 100000;
  game->StartFade();
  EXPECT_FALSE(game->GetFadeMask()->IsShown());
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TEST_F(SessionTest, ConstructionSetsTheStartValuesAndInstallsTheSession) {
  EXPECT_EQ(Game::Get(), game.get());
  EXPECT_EQ(&GetSceneGameSession(), game.get());
  EXPECT_FALSE(game->Exists()) << "no game is played yet";
  EXPECT_EQ(game->GetSessionKind(), 0);
  EXPECT_EQ(game->GetTurnPlayer(), -1);
  EXPECT_EQ(game->GetSyncTick(), -1);
  EXPECT_EQ(game->GetMaxPlayers(), 4);
  EXPECT_STREQ(game->GetServerName().GetText(), "ZUN_server");
  EXPECT_STREQ(game->GetWatchedList().GetText(), "Injured Persons");
  // This is one million million as the nearest float, widened to double; the difference of 4096
  // comes from float precision. A double constant in the session would not compare equal.
  EXPECT_DOUBLE_EQ(game->GetSessionStartTime(), 999999995904.0);
  // Both times come from the host's clock at construction, for the session and for each player, so
  // a timeout counts from here and not from zero.
  EXPECT_DOUBLE_EQ(game->GetLastReceiveTime(), 100.0);
  EXPECT_DOUBLE_EQ(game->GetPlayer(3)->GetLastReceiveTime(), 100.0);
  EXPECT_TRUE(game->IsSelectionEnabled());
  EXPECT_EQ(game->GetLastJumpUnit(), -1);
  for (int which = 0; which < 4; ++which) EXPECT_TRUE(game->GetCameraPermission(which));
  EXPECT_FLOAT_EQ(game->GetCameraVelocity().w, 1.0f);
  EXPECT_TRUE(game->GetScriptFlag());
  EXPECT_EQ(game->GetFadeState(), 0);
  // The selection rectangle: ten 16-byte vertices in one strip, hidden, drawn late.
  ASSERT_NE(game->GetSelectRectMesh(), nullptr);
  EXPECT_EQ(game->GetSelectRectMesh()->GetVertexCount(), Game::kSelectRectVertices);
  EXPECT_EQ(game->GetSelectRectMesh()->GetDescriptor().stride, 16);
  EXPECT_EQ(game->GetSelectRectMesh()->GetTopology(), eng::MeshTopology::TriangleStrip);
  // With no indices the strip is drawn straight from the vertices in their order.
  EXPECT_EQ(game->GetSelectRectMesh()->GetIndexCount(), 0);
  ASSERT_NE(game->GetSelectRectObject(), nullptr);
  EXPECT_EQ(game->GetSelectRectObject()->GetOrder(), Game::kSelectRectOrder);
  EXPECT_EQ(game->GetSelectRectObject()->GetVisibleBitmask(), 0u);
  // The profiling elements, each its own number.
  const int32_t* ids = game->GetProfilingIds();
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) EXPECT_NE(ids[i], ids[j]);
  EXPECT_GE(gUpdateMouseCursorProfilingId, 0);
}

TEST_F(SessionTest, DestructionWithoutMissionNetworkOrRecordingRestoresTheDefaults) {
  // One event is left on each queue, so the destructor also has to deal with reports that were
  // never sent.
  game->QueueNetEvent(std::make_unique<MPEvent>(MPEventValues{MPE_PING}));
  game->QueueNetEventSecondary(std::make_unique<MPEvent>(MPEventValues{MPE_NETWORK_RESUMED}));
  game.reset();
  EXPECT_EQ(Game::Get(), nullptr);
  // The scene still gets a valid object when no session is installed: a default that reports no
  // game and kind 0, so callers need no null check.
  EXPECT_FALSE(GetSceneGameSession().Exists());
  EXPECT_EQ(GetSceneGameSession().GetSessionKind(), 0);
}

TEST_F(SessionTest, AMissionMakesTheSessionARunningGameAndGoesWithIt) {
  // A mission that counts its own destruction in a variable of the test. It holds a reference, so
  // the counter must outlive the session that owns the mission.
  class CountedMission final : public EMission {
   public:
    explicit CountedMission(int& deleted) : mDeleted(deleted) {}
    ~CountedMission() override { ++mDeleted; }

   private:
    int& mDeleted;
  };
  int deleted = 0;
  // The session takes ownership of the raw pointer, so the test never deletes it. The count of
  // exactly 1 after the reset shows that it is neither leaked nor deleted twice.
  game->SetMission(new CountedMission(deleted));
  EXPECT_TRUE(game->Exists());
  EXPECT_TRUE(GetSceneGameSession().Exists());
  EXPECT_EQ(RunningMission(), game->GetMission());
  EXPECT_EQ(game->GetLastMissionResult(), 0);
  game.reset();
  EXPECT_EQ(deleted, 1);
  // The global pointer is cleared along with the mission, so nothing can reach the deleted object
  // through it.
  EXPECT_EQ(RunningMission(), nullptr);
}

}  // namespace
