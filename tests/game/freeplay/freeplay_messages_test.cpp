// The freeplay network messages: every message writes its fields in order and reads them back,
// and a cut one is refused with every field at the factory's default; a host with peers sends an
// activation (object id 0 without an object), a solved event's score before its end, a failure
// before its end with 0 points, the money only when it differs at the end of a tick, and both
// changes of the music level an activation causes; a client executes what its host sent (the
// HUD entry, the silent score, the finished screen with the user's finish renamed, its own music
// level for each message), and drops every message that a peer or the host itself would execute.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/session_kind.h"
#include "net/bitstream.h"
#include "net/mp_events_freeplay.h"
#include "tests/game/freeplay/freeplay_messages_support.h"

namespace fpmessages {
namespace {

using Net::MPEvent;

// A message of the type with values other than its defaults, and the reader of its wire form
// that checks those values in their order.
struct MessageRow {
  const char* name;
  std::function<std::unique_ptr<MPEvent>()> make;
  std::function<void(BLNetArchive&)> expectWire;
};

BLString ReadRegistry(BLNetArchive& in) {
  BLString text;
  EXPECT_GT(in.ReadRegistryString(text, 1024), 0);
  return text;
}

int32_t ReadInt(BLNetArchive& in) {
  int32_t v = 0;
  EXPECT_GT(in.ReadInt32(v), 0);
  return v;
}

std::vector<MessageRow> Rows() {
  return {
      {"5 show",
       [] {
         auto e = std::make_unique<Net::MPShowFreeplayEvent>();
         e->mEventNumber = 7;
         e->mObjectId = 42;
         e->mPlace = eng::Vec4{1.5f, -2.0f, 3.25f, 1.0f};
         e->mTextId = u"ID_FP_CAT";
         return e;
       },
       [](BLNetArchive& in) {
         EXPECT_EQ(ReadInt(in), 7);
         EXPECT_EQ(ReadInt(in), 42);
         eng::Vec3 place;
         EXPECT_GT(in.ReadVec3(place), 0);
         EXPECT_EQ(place.x, 1.5f);
         EXPECT_EQ(place.y, -2.0f);
         EXPECT_EQ(place.z, 3.25f);
         EXPECT_EQ(ReadRegistry(in), BLString("ID_FP_CAT"));
       }},
      {"6 failed",
       [] {
         auto e = std::make_unique<Net::MPShowFreeplayEventFailedEvent>();
         e->mTextId = u"ID_FP_CAT";
         return e;
       },
       [](BLNetArchive& in) { EXPECT_EQ(ReadRegistry(in), BLString("ID_FP_CAT")); }},
      {"7 finish",
       [] {
         auto e = std::make_unique<Net::MPFinishFreeplayEvent>();
         e->mEventNumber = 9;
         e->mSolved = true;
         e->mPoints = 50;
         e->mTypeName = u"EFPCat";
         return e;
       },
       [](BLNetArchive& in) {
         EXPECT_EQ(ReadInt(in), 9);
         uint8_t solved = 0;
         EXPECT_GT(in.ReadUInt8(solved), 0);
         EXPECT_EQ(solved, 1) << "solved travels as a byte";
         EXPECT_EQ(ReadInt(in), 50);
         EXPECT_EQ(ReadRegistry(in), BLString("EFPCat"));
       }},
      {"24 music",
       [] {
         auto e = std::make_unique<Net::MPFreeplayMusicLevel>();
         e->mLevel = 0.7f;
         return e;
       },
       [](BLNetArchive& in) {
         float level = 0.0f;
         EXPECT_GT(in.ReadFloat(level), 0);
         EXPECT_EQ(level, 0.7f);
       }},
      {"25 money",
       [] {
         auto e = std::make_unique<Net::MPFreeplayMoneyLeft>();
         e->mValue = 4200;
         return e;
       },
       [](BLNetArchive& in) { EXPECT_EQ(ReadInt(in), 4200); }},
      {"26 score",
       [] {
         auto e = std::make_unique<Net::MPFreeplayScore>();
         e->mTotal = 1550;
         e->mPoints = 50;
         e->mTextId = u"ID_FP_CAT";
         return e;
       },
       [](BLNetArchive& in) {
         EXPECT_EQ(ReadInt(in), 1550);
         EXPECT_EQ(ReadInt(in), 50);
         EXPECT_EQ(ReadRegistry(in), BLString("ID_FP_CAT"));
       }},
      {"54 match finished",
       [] {
         auto e = std::make_unique<Net::MPMatchFinishedEvent>();
         e->mScore = 9000;
         e->mReason = "ID_FREEPLAY_MISSION_FINISHED";
         e->mTitle = "ID_CHALLENGE_LOST_CONTROL";
         return e;
       },
       [](BLNetArchive& in) {
         EXPECT_EQ(ReadInt(in), 9000);
         BLString reason;
         BLString title;
         EXPECT_GT(in.ReadString(reason), 0);
         EXPECT_GT(in.ReadString(title), 0);
         EXPECT_EQ(reason, BLString("ID_FREEPLAY_MISSION_FINISHED"));
         EXPECT_EQ(title, BLString("ID_CHALLENGE_LOST_CONTROL"));
       }},
  };
}

// The bytes an event writes with a fresh string table.
std::vector<uint8_t> Bytes(MPEvent& event) {
  NetStringRegistry table;
  table.Install();
  BLNetArchive out;
  EXPECT_TRUE(event.Write(out));
  std::vector<uint8_t> bytes((out.GetStream().GetBitLength() + 7) / 8);
  if (!bytes.empty()) out.CopyBytes(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

TEST_F(MessagesWorld, EveryMessageTravelsInFieldOrderAndACutOneKeepsTheFactorysDefaults) {
  for (const MessageRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<MPEvent> sent = row.make();
    const std::vector<uint8_t> wire = Bytes(*sent);
    // The fields in their order and nothing after them.
    {
      NetStringRegistry table;
      table.Install();
      NetBitStream stream;
      stream.WriteBytes(wire.data(), static_cast<uint32_t>(wire.size()));
      BLNetArchive in(stream);
      row.expectWire(in);
      EXPECT_LT(in.GetStream().GetUnreadBits(), 8u);
    }
    // The factory's event reads them back whole.
    {
      NetStringRegistry table;
      table.Install();
      NetBitStream stream;
      stream.WriteBytes(wire.data(), static_cast<uint32_t>(wire.size()));
      BLNetArchive in(stream);
      std::unique_ptr<MPEvent> read = Net::CreateMPEvent(sent->GetType());
      ASSERT_NE(read, nullptr);
      ASSERT_TRUE(read->Read(in));
      EXPECT_EQ(Bytes(*read), wire);
    }
    // Cut anywhere, the read fails and leaves the defaults the factory made it with.
    std::unique_ptr<MPEvent> fresh = Net::CreateMPEvent(sent->GetType());
    const std::vector<uint8_t> defaults = Bytes(*fresh);
    for (size_t cut = 0; cut < wire.size(); ++cut) {
      SCOPED_TRACE(cut);
      NetStringRegistry table;
      table.Install();
      NetBitStream stream;
      if (cut > 0) stream.WriteBytes(wire.data(), static_cast<uint32_t>(cut));
      BLNetArchive in(stream);
      std::unique_ptr<MPEvent> read = Net::CreateMPEvent(sent->GetType());
      EXPECT_FALSE(read->Read(in));
      EXPECT_EQ(Bytes(*read), defaults);
    }
  }
  // The factory's defaults: numbers 0, the place (0, 0, 0, 1), texts empty.
  auto show = Net::CreateMPEvent(Net::MPShowFreeplayEvent::kType);
  const auto& place = static_cast<const Net::MPShowFreeplayEvent&>(*show).mPlace;
  EXPECT_EQ(place.x, 0.0f);
  EXPECT_EQ(place.w, 1.0f);
  // A place that is not finite and a solved byte other than 0 or 1 are refused.
  struct Bad {
    const char* name;
    std::function<void(BLNetArchive&)> write;
    int32_t type;
  };
  const Bad bad[] = {
      {"place", [](BLNetArchive& out) {
         out.WriteInt32(1);
         out.WriteInt32(0);
         out.WriteVec3(eng::Vec3{std::nanf(""), 0.0f, 0.0f});
         out.WriteRegistryString(BLString("ID_FP_CAT"));
       }, Net::MPShowFreeplayEvent::kType},
      {"solved", [](BLNetArchive& out) {
         out.WriteInt32(1);
         out.WriteUInt8(2);
         out.WriteInt32(0);
         out.WriteRegistryString(BLString("EFPCat"));
       }, Net::MPFinishFreeplayEvent::kType},
      {"text", [](BLNetArchive& out) {
         out.WriteRegistryString(BLString(std::string(300, 'x').c_str()));
       }, Net::MPShowFreeplayEventFailedEvent::kType},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    NetStringRegistry table;
    table.Install();
    BLNetArchive out;
    b.write(out);
    NetStringRegistry reading;
    reading.Install();
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(Net::CreateMPEvent(b.type)->Read(in));
  }
}

TEST_F(MessagesWorld, AHostWithPeersSendsItsEventsActivationsAndEnds) {
  Make(session_kind::kHostMatch);
  FakeKind* kind = AddKind("EFPCat", 100);
  game->GetEventQueue().clear();
  // An activation without an object: object id 0, the number, the place and the text id.
  kind->Start(4);
  controller->ActivateEvent(kind, eng::Vec4{10.0f, 20.0f, 30.0f, 1.0f}, nullptr);
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{Net::MPShowFreeplayEvent::kType});
  const auto* show = Queued<Net::MPShowFreeplayEvent>(0);
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->mObjectId, 0);
  EXPECT_EQ(show->mEventNumber, 4);
  EXPECT_EQ(show->mPlace.y, 20.0f);
  EXPECT_EQ(show->mTextId, BLWString(u"ID_FP_CAT"));
  ASSERT_EQ(hud.entries.size(), 1u);
  EXPECT_EQ(hud.entries[0].objectId, -1) << "the host's own entry names no object with -1";
  game->GetEventQueue().clear();
  // Solved: the score, then the end with the points.
  kind->Finish(true, true);
  ASSERT_EQ(QueuedTypes(), (std::vector<int32_t>{Net::MPFreeplayScore::kType, Net::MPFinishFreeplayEvent::kType}));
  EXPECT_EQ(Queued<Net::MPFreeplayScore>(0)->mTotal, 100);
  EXPECT_EQ(Queued<Net::MPFreeplayScore>(0)->mTextId, BLWString(u"ID_FP_CAT"));
  EXPECT_TRUE(Queued<Net::MPFinishFreeplayEvent>(1)->mSolved);
  EXPECT_EQ(Queued<Net::MPFinishFreeplayEvent>(1)->mPoints, 100);
  EXPECT_EQ(Queued<Net::MPFinishFreeplayEvent>(1)->mTypeName, BLWString(u"EFPCat"));
  game->GetEventQueue().clear();
  // Failed: the failure, then the end with 0 points.
  kind->Start(5);
  kind->Finish(false, true);
  ASSERT_EQ(QueuedTypes(),
            (std::vector<int32_t>{Net::MPShowFreeplayEventFailedEvent::kType, Net::MPFinishFreeplayEvent::kType}));
  EXPECT_EQ(Queued<Net::MPShowFreeplayEventFailedEvent>(0)->mTextId, BLWString(u"ID_FP_CAT"));
  EXPECT_FALSE(Queued<Net::MPFinishFreeplayEvent>(1)->mSolved);
  EXPECT_EQ(Queued<Net::MPFinishFreeplayEvent>(1)->mEventNumber, 5);
  EXPECT_EQ(Queued<Net::MPFinishFreeplayEvent>(1)->mPoints, 0);
  game->GetEventQueue().clear();
  // The game's end, in the order of its two texts, goes out at once to the named clients.
  game->GetPlayer(1)->SetName(BLWString(u"Ben"));
  capture.sent.clear();
  controller->FinishFreeplay(BLWString(EFreeplay::kTextMissionFinished), BLWString(EFreeplay::kTextLostControl));
  for (int32_t type : QueuedTypes()) {
    EXPECT_NE(type, Net::MPMatchFinishedEvent::kType) << "it went out at once";
  }
  ASSERT_EQ(capture.sent.size(), 1u);
  NetStringRegistry reading;
  const auto events = Decode(*capture.sent[0], reading);
  const Net::MPMatchFinishedEvent* end = nullptr;
  for (const auto& event : events) {
    if (event->GetType() == Net::MPMatchFinishedEvent::kType) end = static_cast<const Net::MPMatchFinishedEvent*>(event.get());
  }
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->mReason, BLString("ID_FREEPLAY_MISSION_FINISHED"));
  EXPECT_EQ(end->mTitle, BLString("ID_CHALLENGE_LOST_CONTROL"));
  EXPECT_EQ(end->mScore, 100);

  // A single player's game sends nothing.
  Make(session_kind::kSinglePlayer, FPM_NEVERENDING);
  kind = AddKind("EFPCat", 100);
  game->GetEventQueue().clear();
  kind->Start(6);
  controller->ActivateEvent(kind, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
  kind->Finish(false, true);
  controller->SetMoney(1234);
  Tick();
  EXPECT_TRUE(game->GetEventQueue().empty());
}

TEST_F(MessagesWorld, TheHostsTickSendsTheMoneyAndEachMusicLevelOnlyWhenChanged) {
  Make(session_kind::kHostMatch);
  FakeKind* kind = AddKind("EFPCat", 100);
  controller->SetMoney(5000);
  game->GetEventQueue().clear();
  // The first tick sends the starting money.
  Tick();
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{Net::MPFreeplayMoneyLeft::kType});
  EXPECT_EQ(Queued<Net::MPFreeplayMoneyLeft>(0)->mValue, 5000);
  game->GetEventQueue().clear();
  Tick(3);
  EXPECT_TRUE(game->GetEventQueue().empty()) << "unchanged money is not sent again";
  // Changed and changed back within one tick: nothing.
  controller->SetMoney(4200);
  controller->SetMoney(5000);
  Tick();
  EXPECT_TRUE(game->GetEventQueue().empty());
  // Changed: one message with the new money in the next tick, none while it stays.
  controller->SetMoney(4200);
  Tick();
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{Net::MPFreeplayMoneyLeft::kType});
  EXPECT_EQ(Queued<Net::MPFreeplayMoneyLeft>(0)->mValue, 4200);
  EXPECT_EQ(controller->GetSentMoney(), 4200);
  game->GetEventQueue().clear();
  Tick();
  EXPECT_TRUE(game->GetEventQueue().empty());

  // One activation: the new level at the end of its tick, then 0 once it was applied.
  kind->Start(3);
  controller->ActivateEvent(kind, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
  const float level = controller->GetPendingMusicLevel();
  ASSERT_GT(level, 0.0f);
  game->GetEventQueue().clear();
  std::vector<float> levels;
  for (int i = 0; i < 4; ++i) {
    controller->SyncToClients();
    for (size_t q = 0; q < game->GetEventQueue().size(); ++q) {
      if (const auto* music = Queued<Net::MPFreeplayMusicLevel>(q)) levels.push_back(music->mLevel);
    }
    game->GetEventQueue().clear();
    Tick();
  }
  EXPECT_EQ(levels, (std::vector<float>{level, 0.0f}));

  // The client draws a level of its own for each of the two messages: each draw stamps the
  // application time and leaves a level of 0.1 to 0.8 pending, whatever the host's was.
  Make(session_kind::kClientMatch);
  NetStringRegistry clientTable;
  for (float sent : levels) {
    SCOPED_TRACE(sent);
    auto music = std::make_unique<Net::MPFreeplayMusicLevel>();
    music->mLevel = sent;
    std::vector<std::unique_ptr<MPEvent>> one;
    one.push_back(std::move(music));
    const auto message = Message(std::move(one));
    host.seconds += 10.0;
    controller->SetPendingMusicLevel(0.0f);
    ASSERT_TRUE(Receive(message, -1, clientTable).Clean());
    EXPECT_EQ(controller->GetMusicLevelTime(), static_cast<float>(host.seconds));
    EXPECT_GE(controller->GetPendingMusicLevel(), 0.1f - 1e-6f);
    EXPECT_LE(controller->GetPendingMusicLevel(), 0.8f + 1e-6f);
  }
}

TEST_F(MessagesWorld, AClientShowsWhatItsHostSent) {
  // The host's events, as its peers get them.
  Make(session_kind::kHostMatch);
  FakeKind* kind = AddKind("EFPCat", 100);
  controller->SetMoney(4200);
  game->GetEventQueue().clear();
  kind->Start(4, 12.0f);
  controller->ActivateEvent(kind, eng::Vec4{10.0f, 20.0f, 30.0f, 1.0f}, nullptr);
  kind->Finish(true, true);
  Tick();
  const auto hostMessage = TakeMessage();

  Make(session_kind::kClientMatch);
  hud = RecordingHud();
  observer.lines.clear();
  NetStringRegistry clientTable;
  const Net::MPReceiveResult result = Receive(hostMessage, -1, clientTable);
  ASSERT_TRUE(result.Clean()) << Net::DescribeMPReceiveStop(result.stop);
  // The entry with object id 0, the place and the number; the result; the score; the money.
  ASSERT_EQ(hud.entries.size(), 1u);
  EXPECT_EQ(hud.entries[0].objectId, 0);
  EXPECT_EQ(hud.entries[0].number, 4);
  EXPECT_EQ(hud.entries[0].textId, "ID_FP_CAT");
  EXPECT_EQ(hud.entries[0].place.z, 30.0f);
  ASSERT_EQ(hud.marks.size(), 1u);
  EXPECT_EQ(controller->GetActivatedEventCount(), 1);
  ASSERT_EQ(hud.states.size(), 1u);
  EXPECT_EQ(hud.states[0], (std::array<int32_t, 3>{4, 1, 50}));
  EXPECT_EQ(hud.flashes, std::vector<FreeplayHud::NavigatorElement>{FreeplayHud::kNavigatorCountdown});
  EXPECT_EQ(controller->GetScore(), 50);
  EXPECT_EQ(hud.points.back(), "50");
  ASSERT_EQ(hud.messages.size(), 1u);
  EXPECT_NE(hud.messages[0].find("50"), std::string::npos) << hud.messages[0];
  EXPECT_NE(hud.messages[0].find("Cat on a roof"), std::string::npos) << hud.messages[0];
  EXPECT_EQ(controller->GetMoney(), 4200);
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"started ID_FP_CAT nr 4", "score 50 points 50",
                                                       "solved EFPCat nr 4 points 50", "money 4200"}));
  EXPECT_TRUE(game->GetEventQueue().empty()) << "a client sends nothing on";

  // A score with an empty text id is taken silently.
  {
    auto score = std::make_unique<Net::MPFreeplayScore>();
    score->mTotal = 70;
    score->mPoints = 20;
    std::vector<std::unique_ptr<MPEvent>> events;
    events.push_back(std::move(score));
    hud.messages.clear();
    ASSERT_TRUE(Receive(Message(std::move(events)), -1, clientTable).Clean());
    EXPECT_EQ(controller->GetScore(), 70);
    EXPECT_EQ(hud.points.back(), "70");
    EXPECT_TRUE(hud.messages.empty());
  }
  // The user's finish is shown as the mission's: the finished screen, the host's score.
  {
    auto end = std::make_unique<Net::MPMatchFinishedEvent>();
    end->mScore = 321;
    end->mReason = "ID_FREEPLAY_FINISHED_BY_USER";
    end->mTitle = "ID_FREEPLAY_MISSION_FINISHED";
    std::vector<std::unique_ptr<MPEvent>> events;
    events.push_back(std::move(end));
    ASSERT_TRUE(Receive(Message(std::move(events)), -1, clientTable).Clean());
    EXPECT_EQ(controller->GetScore(), 321);
    EXPECT_TRUE(controller->IsGameEnded());
    ASSERT_EQ(hud.results.size(), 1u);
    EXPECT_FALSE(hud.results[0].failed);
    EXPECT_EQ(hud.results[0].reason, "ID_FREEPLAY_MISSION_FINISHED");
    EXPECT_EQ(hud.results[0].title, "ID_FREEPLAY_MISSION_FINISHED");
  }
}

TEST_F(MessagesWorld, MessagesFromAPeerOrOnTheHostAreDropped) {
  const std::vector<MessageRow> rows = Rows();
  struct Side {
    const char* name;
    int32_t kind;
    int32_t sender;
  };
  const Side sides[] = {
      {"a client hears another peer", session_kind::kClientMatch, 2},
      {"a client's host connection is refused on the host", session_kind::kHostMatch, -1},
      {"a client's message reaches the host", session_kind::kHostMatch, 1},
  };
  for (const Side& side : sides) {
    for (const MessageRow& row : rows) {
      SCOPED_TRACE(std::string(side.name) + " " + row.name);
      Make(side.kind);
      controller->SetMoney(777);
      hud = RecordingHud();
      game->GetEventQueue().clear();
      std::vector<std::unique_ptr<MPEvent>> events;
      events.push_back(row.make());
      const int before = console.Count("?");
      NetStringRegistry table;
      const Net::MPReceiveResult result = Receive(Message(std::move(events)), side.sender, table);
      // A peer's message stops at the receive loop; the host's own side drops it in its handler.
      if (side.sender >= 0) {
        EXPECT_EQ(result.stop, Net::MPReceiveStop::kNotAllowed);
      } else {
        EXPECT_TRUE(result.Clean());
        EXPECT_EQ(console.Count("?"), before + 1) << "one line for the dropped message";
      }
      EXPECT_TRUE(hud.entries.empty());
      EXPECT_TRUE(hud.states.empty());
      EXPECT_TRUE(hud.messages.empty());
      EXPECT_TRUE(hud.results.empty());
      EXPECT_FALSE(controller->IsGameEnded());
      EXPECT_EQ(controller->GetScore(), 0);
      EXPECT_EQ(controller->GetMoney(), 777);
      EXPECT_EQ(controller->GetActivatedEventCount(), 0);
    }
  }
}

}  // namespace
}  // namespace fpmessages
