// The freeplay network messages' world: a scene built in code under a freeplay controller in a
// game session with the network link's event handlers installed, a recording HUD and observer,
// the shipped freeplay and session texts plus one event text, and fake event kinds that start with a given
// number. A host's queued events become one message written with the host's string table; a
// client reads it with its own table, as the two ends of a connection do.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/net_event_record.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace fpmessages {

namespace fs = testsupport::fs;

// What the controller shows, written down.
class RecordingHud final : public FreeplayHud {
 public:
  struct Entry {
    std::string textId;
    eng::Vec4 place;
    int32_t objectId;
    int32_t number;
  };
  struct Result {
    bool failed;
    std::string reason;
    std::string title;
  };
  void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t number) override {
    entries.push_back({textId.ToNarrow().GetText(), place, objectId, number});
  }
  void SetEventEntryState(int32_t number, bool solved, int32_t value) override {
    states.push_back({number, solved ? 1 : 0, value});
  }
  void MarkEventOnMinimap(const eng::Vec4& place) override { marks.push_back(place); }
  void ShowMessage(const BLWString& text, float, float, float) override { messages.emplace_back(text.ToNarrow().GetText()); }
  void SetPoints(const BLWString& text) override { points.emplace_back(text.ToNarrow().GetText()); }
  void FlashNavigator(NavigatorElement element, int32_t, float) override { flashes.push_back(element); }
  void ShowResultScreen(bool failed, const BLWString& reason, const BLWString& title) override {
    results.push_back({failed, reason.ToNarrow().GetText(), title.ToNarrow().GetText()});
  }
  std::vector<Entry> entries;
  std::vector<std::array<int32_t, 3>> states;
  std::vector<eng::Vec4> marks;
  std::vector<std::string> messages;
  std::vector<std::string> points;
  std::vector<NavigatorElement> flashes;
  std::vector<Result> results;
};

// The session's host with a clock the test sets, writing down the ticker's and the chat's lines.
class MessagesHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void ShowTickerMessage(const BLWString& text) override { ticker.emplace_back(text.ToNarrow().GetText()); }
  void AddChatSystemLine(const BLWString& text) override { chat.emplace_back(text.ToNarrow().GetText()); }
  double seconds = 100.0;
  std::vector<std::string> ticker;
  std::vector<std::string> chat;
};

// The session's network while the test runs: the network link writes the events, and what the
// host sends to its first client slot is kept (the host has a server with named clients).
class CapturingNetwork final : public SessionNetwork {
 public:
  explicit CapturingNetwork(MultiplayerNetwork& link) : mLink(link) {}
  bool HasServer() const override { return true; }
  void SendToClient(int clientIndex, BLNetArchive& message) override {
    if (clientIndex == 0) sent.push_back(std::make_unique<BLNetArchive>(message.GetStream()));
  }
  void WriteEvent(BLNetArchive& message, const ::MPEvent& event) override { mLink.WriteEvent(message, event); }
  std::unique_ptr<::MPEvent> MakeObjectDataEvent(std::unique_ptr<BLNetArchive> data) override {
    return mLink.MakeObjectDataEvent(std::move(data));
  }
  std::vector<std::unique_ptr<BLNetArchive>> sent;

 private:
  MultiplayerNetwork& mLink;
};

// The events of a message, read one after another with the table (stops at the first that fails).
inline std::vector<std::unique_ptr<Net::MPEvent>> Decode(const BLNetArchive& message, NetStringRegistry& table) {
  table.Install();
  BLNetArchive in(message.GetStream());
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  int32_t type = 0;
  while (in.GetStream().GetUnreadBits() >= 32 && in.ReadInt32(type) > 0) {
    std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
    if (event == nullptr || !event->Read(in)) break;
    events.push_back(std::move(event));
  }
  return events;
}

// The transcript a watcher of the game would write.
class RecordingObserver final : public FreeplayObserver {
 public:
  void OnFreeplayEventStarted(const char* kind, int32_t number) override {
    lines.push_back("started " + std::string(kind) + " nr " + std::to_string(number));
  }
  void OnFreeplayEventFinished(const char* kind, int32_t number, bool solved, int32_t value) override {
    lines.push_back((solved ? "solved " : "failed ") + std::string(kind) + " nr " + std::to_string(number) + " points " +
                    std::to_string(value));
  }
  void OnFreeplayScore(int32_t total, int32_t points) override {
    lines.push_back("score " + std::to_string(total) + " points " + std::to_string(points));
  }
  void OnFreeplayMoney(int32_t money) override { lines.push_back("money " + std::to_string(money)); }
  void OnFreeplayFinished(bool failed) override { lines.push_back(failed ? "freeplay lost" : "freeplay finished"); }
  std::vector<std::string> lines;
};

// A kind with its points; it starts with a given number and an optional running timer.
class FakeKind final : public EFreeplayEvent {
 public:
  explicit FakeKind(const char* type, int32_t points) : EFreeplayEvent(type), mPoints(points) {
    mTextId = u"ID_FP_CAT";
  }
  float GetAverageFrequency() const override { return 0.0f; }
  int32_t Trigger(eng::Vec4&, EGenericObject*&, bool) override { return 0; }
  int32_t GetPoints() const override { return mPoints; }
  void Update() override {}
  void Start(int32_t number, float countdown = -1.0f) {
    mEventId = number;
    MarkActive();
    mCountdown = countdown;
  }

 private:
  int32_t mPoints;
};

class MessagesWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zun-fpmessages");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "Strings");
    for (const char* file : {"freeplay.xml", "session.xml"})
      fs::copy_file(fs::path(ZUN_SOURCE_MEDIA) / "Tables" / "Strings" / file, dir / "Strings" / file);
    testsupport::WriteBytes(dir / "Strings" / "event.xml",
                            "<strings><string name=\"ID_FP_CAT\">Cat on a roof</string></strings>");
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    BLStringTable* strings = BLStringTable::CreateInstance();
    ASSERT_TRUE(strings->AddFile("base:Strings/freeplay.xml"));
    ASSERT_TRUE(strings->AddFile("base:Strings/session.xml"));
    ASSERT_TRUE(strings->AddFile("base:Strings/event.xml"));
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    SetFreeplayObserver(&observer);
    SetAchievementPopupHost(&popup);
    MultiplayerNetwork::Install(&network);
    SetSessionNetwork(&capture);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    MultiplayerNetwork::Install(nullptr);
    BLStringTable::DestroyInstance();
    SetAchievementPopupHost(nullptr);
    SetFreeplayObserver(nullptr);
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
  }

  // A controller of the mode in a session of the kind (the session deletes the last one).
  EFreeplay* Make(int32_t kind, int32_t mode = FPM_NEVERENDING_MP) {
    game->SetSessionKindValue(kind);
    controller = new EFreeplay(mode);
    game->SetMission(controller);
    return controller;
  }
  FakeKind* AddKind(const char* type = "EFPCat", int32_t points = 100) {
    auto* kind = new FakeKind(type, points);
    controller->AddEvent(kind);
    return kind;
  }
  // One host tick of 0.05 s of game time.
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      game->GetClock().gameTime += 0.05f;
      host.seconds += 0.05;
      controller->Tick();
    }
  }
  std::vector<int32_t> QueuedTypes() {
    std::vector<int32_t> types;
    for (const auto& event : game->GetEventQueue()) types.push_back(event->GetType());
    return types;
  }
  // The network event of a queued record (null when it holds none of the type).
  template <class Event>
  const Event* Queued(size_t index) {
    if (index >= game->GetEventQueue().size()) return nullptr;
    const auto* record = dynamic_cast<const NetEventRecord*>(std::next(game->GetEventQueue().begin(), static_cast<long>(index))->get());
    return record != nullptr ? dynamic_cast<const Event*>(&record->GetEvent()) : nullptr;
  }
  // The host's queued events as one message (the queue is emptied), in the host's string table.
  std::unique_ptr<BLNetArchive> TakeMessage() {
    hostTable.Install();
    auto message = std::make_unique<BLNetArchive>();
    for (const auto& event : game->GetEventQueue()) GetSessionNetwork().WriteEvent(*message, *event);
    game->GetEventQueue().clear();
    return message;
  }
  // Network events written into one message in the host's string table.
  std::unique_ptr<BLNetArchive> Message(std::vector<std::unique_ptr<Net::MPEvent>> events) {
    hostTable.Install();
    auto message = std::make_unique<BLNetArchive>();
    for (auto& event : events) Net::WriteSingleEvent(*message, std::move(event));
    return message;
  }
  // This machine receives the message from the sender (-1 the host) with its own string table.
  Net::MPReceiveResult Receive(const std::unique_ptr<BLNetArchive>& message, int32_t sender, NetStringRegistry& table) {
    table.Install();
    BLNetArchive in(message->GetStream());
    return Net::MPReceivePacket(in, sender);
  }

  fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  MessagesHost host;
  RecordingHud hud;
  RecordingObserver observer;
  fptest::RecordingPopup popup;
  MultiplayerNetwork network;
  CapturingNetwork capture{network};
  NetStringRegistry hostTable;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
};

}  // namespace fpmessages
