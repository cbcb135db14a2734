// The players' requests on the host, in one process on the test's own loopback address with a
// stepped game clock: the session hosts a running match of two raw clients (Anna, player 1, and
// Ben, player 2) over a scene built in code with a recording command. A client's selection takes
// only its own units; its commands reach those units once per user action, at the clicked offset
// from a target that moved meanwhile; its camera and aim reports land in its player's record; its
// leave requests let only its own persons out of a vehicle. The session as the client of a raw
// host follows the host's selection changes and order acknowledgements.
// Every wait has a deadline; an expectation that something did not happen waits first for a
// later effect of the same message.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action_list.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/multiplayer/request_events.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/command_issue.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "baselib/xml.h"
#include "game/objects/prototype_child.h"
#include "game/session/order_stack.h"
#include "game/session/unit_catalogue.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "tests/support/wait_for.h"
#include "tests/vehicles/vehicle_world.h"

namespace multiplayer_requests_test {
namespace {

using testsupport::WaitFor;

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  bool GetCameraPosition(eng::Vec4& position) const override {
    position = camera;
    return hasCamera;
  }
  double seconds = 500.0;
  bool hasCamera = false;
  eng::Vec4 camera{0.0f, 0.0f, 0.0f, 1.0f};
};

// A command every unit accepts on any target; its pushes as "unit:target@x,y,z" with the
// command position the host gave it.
class RecordingCommand final : public ECommand {
 public:
  RecordingCommand(const char* name, std::vector<std::string>& pushes) : ECommand(name), mPushes(pushes) {}
  bool CheckTargetFiltered(EGenericObject*, EGenericObject*, int32_t) override { return true; }
  bool CheckCallerDispatch(EGenericObject*) override { return true; }
  bool CheckGroupVisibility(const GameObject&) override { return true; }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t) override {
    eng::Vec4 at{};
    Game::Get()->GetCommandTargetPosition(at);
    char text[64];
    std::snprintf(text, sizeof(text), "@%g,%g,%g", static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    mPushes.push_back(std::to_string(caller->GetId()) + ":" + std::to_string(target != nullptr ? target->GetId() : -1) +
                      text);
  }

 private:
  std::vector<std::string>& mPushes;
};

// The running mission the commands ask.
class PlainMission final : public EMission {};

constexpr char16_t kFireEngine[] = u"mod:Prototypes/Vehicles/Fire Department/lf.zqp";

// The fire engine's prototype under its file name.
class EngineLookup final : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    return fileName == BLWString(kFireEngine) ? engine : nullptr;
  }
  Prototype* engine = nullptr;
};

// A raw client: the types of the events it was sent.
class Peer final : public MPSessionLink {
 public:
  explicit Peer(const SteppedHost& clock) : mClock(clock) {}
  int GetBandwidthMethod() const override { return 2; }
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return mClock.seconds; }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override { return 1; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override {}
  void OnPlayerLeft(int) override {}
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive> message) override {
    return OnHostMessage(std::move(message));
  }
  void OnConnectedToHost(bool) override {}
  bool IsLeaving() const override { return false; }
  void OnConnectionTerminated() override {}
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    while (message->GetStream().GetUnreadBits() >= 32) {
      int32_t type = -1;
      if (message->ReadInt32(type) == 0) return false;
      std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
      if (event == nullptr || !event->Read(*message)) return false;
      if (type == Net::MPSetClientIdEvent::kType)
        clientId = static_cast<const Net::MPSetClientIdEvent&>(*event).mPlayer;
      if (type == Net::MPCameraMovedEvent::kType)
        cameras.push_back(static_cast<const Net::MPCameraMovedEvent&>(*event).mPosition.y);
      types.push_back(type);
    }
    return true;
  }

  int kind = session_kind::kClientLobby;
  int clientId = -1;
  std::vector<int32_t> types;  // of every event received
  std::vector<float> cameras;  // the y of every camera report received
  std::unique_ptr<MPClient> client;

 private:
  const SteppedHost& mClock;
};

std::unique_ptr<Net::MPHelloEvent> MakeHello(const char16_t* name) {
  auto hello = std::make_unique<Net::MPHelloEvent>();
  hello->mPlayerName = BLWString(name);
  const JoinVersion version = JoinVersion::OfProgram();
  hello->mVersionMajor = version.major;
  hello->mVersionMinor = version.minor;
  hello->mVersionType = version.type;
  return hello;
}

std::unique_ptr<Net::MPEvent> Selection(std::vector<int32_t> ids) {
  auto event = std::make_unique<Net::MPSelectionChangedEvent>();
  event->mObjectIds = std::move(ids);
  return event;
}

std::unique_ptr<Net::MPEvent> Command(const char* name, int32_t target, const eng::Vec3& position) {
  auto event = std::make_unique<Net::MPCommandEvent>();
  event->mCommand = BLString(name);
  event->mTargetId = target;
  event->mPosition = position;
  return event;
}

std::unique_ptr<Net::MPEvent> Leave(int32_t person, float seconds) {
  auto event = std::make_unique<Net::MPLeaveCarEvent>();
  event->mPersonId = person;
  event->mWaitSeconds = seconds;
  return event;
}

std::unique_ptr<Net::MPEvent> Order(const char16_t* prototype, int32_t cost) {
  auto event = std::make_unique<Net::MPOrderEvent>();
  event->mPrototype = BLWString(prototype);
  event->mCost = cost;
  event->mSpeed = 35.0f;
  return event;
}

std::unique_ptr<Net::MPEvent> Aim(const eng::Vec3& position) {
  auto event = std::make_unique<Net::MPReportCommandPosEvent>();
  event->mPosition = position;
  return event;
}

class MultiplayerRequestsTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    MultiplayerNetwork::Install(&network);
    game = std::make_unique<Game>();
    game->SetMission(new PlainMission());  // the session deletes it
    registry = std::make_unique<ECommandRegistry>();
    new RecordingCommand("Record", pushes);  // the registry deletes it
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
  }
  void TearDown() override {
    peers.clear();
    game.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    scene.reset();
    registry.reset();
    SetSessionHost(nullptr);
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    vehicleworld::World::TearDown();
  }

  bool Pump(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      for (auto& peer : peers) peer->client->Update();
      return done();
    });
  }
  static void Send(Peer& peer, std::vector<std::unique_ptr<Net::MPEvent>> events) {
    BLNetArchive message;
    for (auto& event : events) Net::WriteSingleEvent(message, std::move(event));
    EXPECT_TRUE(peer.client->Send(message));
  }
  static void Send(Peer& peer, std::unique_ptr<Net::MPEvent> event) {
    std::vector<std::unique_ptr<Net::MPEvent>> events;
    events.push_back(std::move(event));
    Send(peer, std::move(events));
  }
  Peer& Join(int player, const char16_t* name) {
    peers.push_back(std::make_unique<Peer>(host));
    Peer& peer = *peers.back();
    peer.client =
        std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), peer);
    EXPECT_TRUE(Pump([&] { return peer.clientId == player; }));
    Send(peer, MakeHello(name));
    EXPECT_TRUE(Pump([&] { return game->GetPlayer(player)->HasName(); })) << "player " << player << " joins";
    peer.kind = session_kind::kClientMatch;
    return peer;
  }
  void HostMatch() {
    ASSERT_TRUE(game->StartServer("Host"));
    Join(1, u"Anna");
    Join(2, u"Ben");
    game->StartMatch();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
  }
  // A controllable unit of the player offered the recording command.
  EPerson* Unit(int player, const eng::Vec3& at = {}) {
    EPerson* person = AddPerson(personPrototype.get(), at);
    person->mPlayerUnit = true;
    person->SetControllable(true, false);
    person->AddCommand("Record", true);
    person->SetPlayer(player);
    return person;
  }
  std::vector<int32_t> SelectedBy(int player) const {
    std::vector<int32_t> ids;
    for (auto* node = scene->GetPlayerSelection(player).GetHead(); node != nullptr; node = node->GetNext())
      ids.push_back(node->mValue->GetId());
    return ids;
  }
  // Anna's aim report, sent after the requests: once it arrived, the messages before it were
  // executed.
  void SendMarker(Peer& peer, float x) {
    Send(peer, Aim({x, 0.0f, 0.0f}));
    ASSERT_TRUE(Pump([&] { return game->GetPlayerCommandPosition(1).x == x; }));
  }
  static std::vector<std::string> Actions(EGenericObject& object) {
    std::vector<std::string> names;
    for (int i = 0; EAction* action = object.GetActionList().GetAt(i); ++i) names.emplace_back(action->GetName());
    return names;
  }
  std::string Push(const EGenericObject* unit, const EGenericObject* target, const char* at) const {
    return std::to_string(unit->GetId()) + ":" + std::to_string(target != nullptr ? target->GetId() : -1) + at;
  }

  SteppedHost host;
  MultiplayerNetwork network;
  std::unique_ptr<Game> game;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::vector<std::string> pushes;
  std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(MultiplayerRequestsTest, ASelectionTakesOnlyTheSendersOwnUnitsAndCountZeroClearsIt) {
  HostMatch();
  Peer& anna = *peers[0];
  EPerson* own = Unit(1);
  EPerson* bens = Unit(2);
  EPerson* loose = Unit(1);
  loose->SetControllable(false, false);
  Send(anna, Selection({bens->GetId(), own->GetId(), 99999, loose->GetId()}));
  ASSERT_TRUE(Pump([&] { return !SelectedBy(1).empty(); }));
  EXPECT_EQ(SelectedBy(1), std::vector<int32_t>{own->GetId()}) << "Ben's unit, a missing and a loose one left out";
  EXPECT_TRUE(SelectedBy(2).empty());
  Send(anna, Selection({}));
  ASSERT_TRUE(Pump([&] { return SelectedBy(1).empty(); }));
}

TEST_F(MultiplayerRequestsTest, ACommandReachesEachOfTheSendersUnitsOnceAtTheOffsetFromItsMovedTarget) {
  HostMatch();
  Peer& anna = *peers[0];
  EPerson* first = Unit(1);
  EPerson* second = Unit(1);
  EPerson* third = Unit(1);
  EPerson* bens = Unit(2);
  EPerson* target = Unit(2, {1000.0f, 0.0f, 0.0f});
  // Anna's selection names Ben's unit too; Ben's own selection holds it.
  ASSERT_TRUE(scene->SelectForPlayer(2, bens, false));
  Send(anna, Selection({first->GetId(), second->GetId(), third->GetId(), bens->GetId()}));
  ASSERT_TRUE(Pump([&] { return SelectedBy(1).size() == 3; }));
  // The target moved 50 units between Anna's click (10 past it) and the command's arrival. The
  // client sends one command per accepting unit: three alike in one message.
  target->mPosition = {1050.0f, 0.0f, 0.0f};
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  for (int i = 0; i < 3; ++i) events.push_back(Command("Record", target->GetId(), {10.0f, 0.0f, 0.0f}));
  Send(anna, std::move(events));
  ASSERT_TRUE(Pump([&] { return pushes.size() >= 3; }));
  SendMarker(anna, 1.0f);
  EXPECT_EQ(pushes, (std::vector<std::string>{Push(first, target, "@1060,0,0"), Push(second, target, "@1060,0,0"),
                                              Push(third, target, "@1060,0,0")}));
  EXPECT_FALSE(game->IsRemoteCommand());
  // A command the host does not know, one on a missing target and one in another message (a
  // second user action) after them: only the last is carried out, once per unit.
  pushes.clear();
  Send(anna, Command("NoSuchCommand", -1, {5.0f, 5.0f, 0.0f}));
  Send(anna, Command("Record", 99999, {5.0f, 5.0f, 0.0f}));
  Send(anna, Command("Record", -1, {5.0f, 5.0f, 0.0f}));
  ASSERT_TRUE(Pump([&] { return pushes.size() >= 3; }));
  SendMarker(anna, 2.0f);
  EXPECT_EQ(pushes, (std::vector<std::string>{Push(first, nullptr, "@5,5,0"), Push(second, nullptr, "@5,5,0"),
                                              Push(third, nullptr, "@5,5,0")}));
}

TEST_F(MultiplayerRequestsTest, CameraAndAimReportsLandInTheSendersRecord) {
  HostMatch();
  Peer& ben = *peers[1];
  auto camera = std::make_unique<Net::MPCameraMovedEvent>();
  camera->mPosition = {20000.0f, 0.0f, 2000.0f};
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  events.push_back(std::move(camera));
  events.push_back(Aim({7.0f, 8.0f, 9.0f}));
  Send(ben, std::move(events));
  ASSERT_TRUE(Pump([&] { return game->GetPlayerCommandPosition(2).x == 7.0f; }));
  EXPECT_EQ(game->GetPlayerCommandPosition(2).y, 8.0f);
  // The square of 4000 around Ben's camera (the host's view is far from it).
  EXPECT_TRUE(game->IsNearPlayerView({23900.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(game->IsNearPlayerView({24100.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(MultiplayerRequestsTest, ALeaveRequestLetsOnlyTheSendersPersonsOutAndWaitsTheSentSeconds) {
  HostMatch();
  Peer& anna = *peers[0];
  const std::unique_ptr<VehiclePrototype> carPrototype =
      vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Passengers(8));
  EVehicle* annasCar = AddVehicle(carPrototype.get(), {100.0f, 0.0f, 0.0f});
  EVehicle* bensCar = AddVehicle(carPrototype.get(), {500.0f, 0.0f, 0.0f});
  annasCar->SetPlayer(1);
  bensCar->SetPlayer(2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    EVehicle* car;
    int owner;
    float seconds;
    std::vector<std::string> actions;
  } rows[] = {
      {"own, waits", annasCar, 1, 5.0f, {"EActionLeaveCar", "EActionWait"}},
      {"own, a passenger's -1", annasCar, 1, -1.0f, {"EActionLeaveCar"}},
      {"own, no wait", annasCar, 1, 0.0f, {"EActionLeaveCar"}},
      {"Ben's in Anna's car", annasCar, 2, 0.0f, {"EActionLeaveCar"}},
      {"Ben's in Ben's car", bensCar, 2, 5.0f, {}},
      {"beyond a minute", annasCar, 1, 61.0f, {}},
      {"not seated", nullptr, 1, 5.0f, {}},
  };
  std::vector<EPerson*> persons;
  for (const auto& row : rows) {
    EPerson* person = Unit(row.owner);
    if (row.car != nullptr) {
      ASSERT_TRUE(row.car->AddPassenger(person)) << row.name;
    }
    persons.push_back(person);
  }
  // Anna's persons are recorded: the leave action's record goes to the stream.
  BLNetArchive recording;
  persons[0]->mRecordActions = true;
  persons[0]->mRecordStream = &recording;
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  for (size_t i = 0; i < persons.size(); ++i) events.push_back(Leave(persons[i]->GetId(), rows[i].seconds));
  events.push_back(Leave(99999, 5.0f));
  Send(anna, std::move(events));
  SendMarker(anna, 3.0f);
  for (size_t i = 0; i < persons.size(); ++i) EXPECT_EQ(Actions(*persons[i]), rows[i].actions) << rows[i].name;
  BLNetArchive replay(recording.GetStream());
  BLString tag;
  replay.ReadString(tag);
  EXPECT_EQ(std::string(tag.GetText() != nullptr ? tag.GetText() : ""), "action");
  BLString className;
  replay.ReadString(className);
  EXPECT_EQ(std::string(className.GetText() != nullptr ? className.GetText() : ""), "EActionLeaveCar");
  persons[0]->mRecordStream = nullptr;
  persons[0]->mRecordActions = false;
  // A wait that is not a number fails the event's read (the message is refused); executed
  // without a read it changes nothing either.
  EPerson* unread = Unit(1);
  ASSERT_TRUE(annasCar->AddPassenger(unread));
  std::unique_ptr<Net::MPEvent> notANumber = Leave(unread->GetId(), nan);
  notANumber->SetSender(1);
  request_events::OnLeaveCar(*notANumber);
  EXPECT_TRUE(Actions(*unread).empty());
}

TEST_F(MultiplayerRequestsTest, AnOrderPaysTheCataloguesPriceWhateverItClaimsInItsSendersTurnOnly) {
  // The fire engine's unit: price 1000, four seats.
  std::unique_ptr<VehiclePrototype> engine =
      vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(5).Passengers(4));
  engine->mFileName = kFireEngine;
  engine->mFileNameNarrow = engine->mFileName.ToNarrow();
  EngineLookup lookup;
  lookup.engine = engine.get();
  SetPrototypeLookup(&lookup);
  auto catalogue = std::make_unique<EUnitCatalogue>();
  const std::string unit =
      "<unit id=\"LF\"><campaign><missions value=\"0\">"
      "<prototype name=\"mod:Prototypes/Vehicles/Fire Department/lf.zqp\" /><price value=\"1000\" />"
      "<space value=\"4\" /><speed value=\"35\" /></missions></campaign></unit>";
  BLXmlDocument document;
  ASSERT_TRUE(document.LoadBytes(unit.data(), unit.size()));
  ASSERT_TRUE(catalogue->LoadVehicle(document, BLWString(u"mod:Units/Vehicles/Fire Department/LF/unit.xml"), 0));
  HostMatch();
  Peer& anna = *peers[0];
  Peer& ben = *peers[1];
  game->GetMission()->SetMoney(100000);
  game->SetActivePlayerSlot(1);
  // Anna's turn: her order claiming to cost nothing pays the catalogue's 1000; Ben's order out
  // of his turn and an order for a unit the catalogue does not offer are refused.
  Send(ben, Order(kFireEngine, 0));
  Send(ben, Aim({9.0f, 0.0f, 0.0f}));
  ASSERT_TRUE(Pump([&] { return game->GetPlayerCommandPosition(2).x == 9.0f; }));
  EXPECT_EQ(game->GetMission()->GetMoney(), 100000) << "not Ben's turn";
  Send(anna, Order(u"mod:Prototypes/Vehicles/none.zqp", 0));
  Send(anna, Order(kFireEngine, 0));
  SendMarker(anna, 4.0f);
  EXPECT_EQ(game->GetMission()->GetMoney(), 99000);
  game.reset();
  catalogue.reset();
  SetPrototypeLookup(nullptr);
}

// The session as the client of a raw host (a raw server the session joins as player 1).
class MultiplayerRequestsClientTest : public MultiplayerRequestsTest {
 protected:
  void SetUp() override {
    MultiplayerRequestsTest::SetUp();
    SetOrderStackHud(&orderHud);
    rawHost = std::make_unique<Peer>(host);
    rawHost->kind = session_kind::kHostLobby;
    rawServer = std::make_unique<MPServer>(0, *rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(PumpClient([&] { return rawServer->GetPlayerCount() == 1 && Has(rawHost->types, 66); }));
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 1;
    HostSends(std::move(id));
    ASSERT_TRUE(PumpClient([&] { return game->GetLocalPlayer() == 1; }));
    for (int player : {0, 1}) game->GetPlayer(player)->SetActive(true);
    game->OnMatchStarted();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kClientMatch);
  }
  void TearDown() override {
    game.reset();
    rawServer.reset();
    rawHost.reset();
    SetOrderStackHud(nullptr);
    MultiplayerRequestsTest::TearDown();
  }
  static bool Has(const std::vector<int32_t>& types, int32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  }
  bool PumpClient(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      rawServer->Update();
      return done();
    });
  }
  void HostSends(std::unique_ptr<Net::MPEvent> event) {
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
  }
  // A selection hint for the object and the one it replaces (0: none). The client executes the
  // host's messages in order: once a later one shows, the earlier ones were executed.
  static std::unique_ptr<Net::MPEvent> Hint(int32_t object, int32_t second) {
    auto hint = std::make_unique<Net::MPAddToSelectionHintEvent>();
    hint->mObjectId = object;
    hint->mSecondId = second;
    return hint;
  }
  static std::unique_ptr<Net::MPEvent> Removal(int32_t object) {
    auto removal = std::make_unique<Net::MPRemoveFromSelectionEvent>();
    removal->mId = object;
    return removal;
  }
  bool Selected(const EGenericObject* object) const {
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
      if (node->mValue == object) return true;
    return false;
  }

  class RecordingOrderHud final : public OrderStackHud {
   public:
    void SetOrderButtonEnabled(const char* unit, bool enabled) override {
      buttons.push_back(std::string(unit) + (enabled ? " on" : " off"));
    }
    std::vector<std::string> buttons;
  };
  RecordingOrderHud orderHud;
  std::unique_ptr<Peer> rawHost;
  std::unique_ptr<MPServer> rawServer;
};

TEST_F(MultiplayerRequestsClientTest, TheHostsSelectionChangesReachTheLocalSelection) {
  EPerson* first = Unit(1);
  EPerson* second = Unit(1);
  // A hint naming a second object the client does not know, or a missing object, does nothing;
  // one without a second object selects into the empty selection.
  HostSends(Hint(first->GetId(), 99999));
  HostSends(Hint(99998, 0));
  HostSends(Hint(first->GetId(), 0));
  ASSERT_TRUE(PumpClient([&] { return Selected(first); }));
  EXPECT_EQ(scene->GetSelection().GetCount(), 1);
  // The second joins the first while it is the one selected object; a hint about another
  // selection than the client's changes nothing.
  HostSends(Hint(second->GetId(), first->GetId()));
  ASSERT_TRUE(PumpClient([&] { return Selected(second); }));
  EXPECT_TRUE(Selected(first));
  EPerson* third = Unit(1);
  HostSends(Hint(third->GetId(), first->GetId()));
  // Then the host takes them out again (an unknown one changes nothing).
  HostSends(Removal(99997));
  HostSends(Removal(first->GetId()));
  HostSends(Removal(second->GetId()));
  ASSERT_TRUE(PumpClient([&] { return scene->GetSelection().GetCount() == 0; }));
  EXPECT_FALSE(Selected(third));
}

TEST_F(MultiplayerRequestsClientTest, TheHostsAcknowledgementOfAFirePlaneLocksItsOrderButton) {
  auto other = std::make_unique<Net::MPAckOrderEvent>();
  other->mValue = 5;
  HostSends(std::move(other));
  auto plane = std::make_unique<Net::MPAckOrderEvent>();
  plane->mValue = EOrderStack::kAircraftType;
  HostSends(std::move(plane));
  ASSERT_TRUE(PumpClient([&] { return !orderHud.buttons.empty(); }));
  ASSERT_EQ(orderHud.buttons.size(), 1u) << "only the fire plane's order locks a button";
  EXPECT_EQ(orderHud.buttons.front().substr(orderHud.buttons.front().size() - 4), " off");
  EXPECT_TRUE(game->GetEventQueue().empty()) << "a client acknowledges nothing back";
}

TEST_F(MultiplayerRequestsClientTest, TheCameraGoesToTheHostOnceItMovedAThousandUnitsAndASecondPassed) {
  std::vector<float>& reports = rawHost->cameras;
  host.hasCamera = true;
  host.camera = {0.0f, 999.0f, 0.0f, 1.0f};
  for (int step = 0; step < 20; ++step) {
    host.seconds += 0.5;
    game->SendNetwork();
    rawServer->Update();
  }
  // 1000 units from the last report (none yet: the origin) goes out; a report the 999 units had
  // sent would have arrived before it.
  host.camera = {0.0f, 1000.0f, 0.0f, 1.0f};
  ASSERT_TRUE(PumpClient([&] { return !reports.empty(); }));
  EXPECT_EQ(reports, std::vector<float>{1000.0f}) << "999 units sent nothing";
  // 4000 units on half a second later wait for the second to be full; by then the camera is
  // 5100 units on, and that goes.
  host.camera = {0.0f, 5000.0f, 0.0f, 1.0f};
  host.seconds += 0.5;
  for (int step = 0; step < 5; ++step) game->SendNetwork();
  host.camera = {0.0f, 6100.0f, 0.0f, 1.0f};
  host.seconds += 0.5;
  ASSERT_TRUE(PumpClient([&] { return reports.size() >= 2; }));
  EXPECT_EQ(reports, (std::vector<float>{1000.0f, 6100.0f}));
}

}  // namespace
}  // namespace multiplayer_requests_test
