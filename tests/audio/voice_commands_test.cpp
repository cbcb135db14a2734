// Voice control: the token commands as the console runs them, the queue with its restart policy
// and its nested words, and the sentence rules against a recording fake of the scene, the game
// session, the HUD and the speaker.
#include "audio/voice/voice_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/voice/voice_game.h"
#include "baselib/command.h"
#include "baselib/cvar.h"

namespace {

// Records every call that changes the game and every sample played; answers from its fields.
class FakeGame final : public VoiceScene, public VoiceSession, public VoiceHud, public VoiceSpeaker {
 public:
  // Scene: a grid of 100-unit cells from the origin, `columns` x `rows`.
  bool GetVoiceCellPosition(int column, int row, eng::Vec4& position) override {
    cellLookups.push_back(std::to_string(column) + "," + std::to_string(row));
    if (column < 1 || row < 1 || column > columns || row > rows) return false;
    position.x = 100.0f * static_cast<float>(column) - 50.0f;
    position.y = 100.0f * static_cast<float>(row) - 50.0f;
    position.z = 7.0f;
    return true;
  }
  bool FindVoiceLocation(int32_t identifier, eng::Vec4& position) override {
    if (identifier != locationId) return false;
    position = eng::Vec4{900.0f, 800.0f, 0.0f, 1.0f};
    return true;
  }
  VoiceSelection GetSelection() override { return selection; }
  void GetVehicles(std::vector<VoiceVehicle>& out) override { out = vehicles; }
  void DeselectAll() override {
    Log("deselect");
    selection = {};
  }
  void SelectVehicle(int32_t id) override {
    Log("select " + std::to_string(id));
    for (const VoiceVehicle& vehicle : vehicles)
      if (vehicle.id == id) selection = VoiceSelection{1, true, id, vehicle.number, 0, true};
  }
  bool IsPaused() override { return paused; }
  bool GetCamera(VoiceCamera& out) override {
    out = camera;
    return true;
  }
  float GetDistanceToOuterBoundary(const eng::Vec3& point) override {
    (void)point;
    return edgeDistance;
  }
  void ClearCameraMoves() override { Log("clear camera moves"); }
  void AddCameraMove(const eng::Vec3& target, const eng::Vec4& orientation, float duration, int flag1,
                     int flag2) override {
    cameraTarget = target;
    cameraOrientation = orientation;
    Log("camera move " + std::to_string(duration) + " " + std::to_string(flag1) + " " + std::to_string(flag2));
  }

  // Session.
  bool IssueCommand(const char* name, int32_t targetId, const eng::Vec4* position, int flag) override {
    std::string line = std::string("issue ") + name + " target " + std::to_string(targetId) + " flag " +
                       std::to_string(flag);
    if (position != nullptr)
      line += " at " + std::to_string(static_cast<int>(position->x)) + "," + std::to_string(static_cast<int>(position->y));
    Log(line);
    return acceptedCommands.count(name) > 0;
  }
  bool PlaceOrder(const eng::Vec4& position) override {
    Log("place order at " + std::to_string(static_cast<int>(position.x)) + "," +
        std::to_string(static_cast<int>(position.y)));
    return placeOrder;
  }
  void CancelOrderPlacement() override { ++cancelledPlacements; }
  bool IsOrderPlacementWaiting() override { return placementWaiting; }
  bool HasRunningMission() override { return missionRunning; }
  bool IsVehicleUnitAvailable(const char* unitName) override { return available.count(unitName) > 0; }

  // HUD.
  bool IsBrowserShown(int department) override { return department == shownBrowser; }
  void SelectBrowserUnit(int department, const char* unitName) override {
    Log("browser " + std::to_string(department) + " selects " + unitName);
  }
  void CloseBrowsers() override { Log("close browsers"); }
  bool IsVehicleInfoShown() override { return vehicleInfoShown; }
  bool SendVehicleOrder(bool waitForTarget) override {
    Log(waitForTarget ? "send order waiting" : "send order now");
    return sendOrder;
  }
  void CloseVehicleInfo() override {
    Log("close vehicle info");
    vehicleInfoShown = false;
  }
  bool VehicleInfoHasCrewType(const char* crewName) override { return vehicleInfoShown && crew.count(crewName) > 0; }
  bool AddCrew(const char* crewName) override {
    Log(std::string("add crew ") + crewName);
    return vehicleInfoShown;
  }
  bool IsTransEvacShown() override { return transEvacShown; }
  bool TransEvacOffersUnit(const char* unitName) override { return transEvacShown && offered.count(unitName) > 0; }
  bool TransEvacAddVehicle(const char* unitName) override {
    Log(std::string("trans-evac adds ") + unitName);
    return offered.count(unitName) > 0;
  }
  void SetOrderPlacement(bool on) override { Log(on ? "placement on" : "placement off"); }
  void OpenOrderMenu(int department) override { Log("order menu " + std::to_string(department)); }
  bool RecallCameraPosition(int slot) override {
    Log("recall " + std::to_string(slot));
    return true;
  }
  bool StoreCameraPosition(int slot) override {
    Log("store " + std::to_string(slot));
    return true;
  }
  bool DeleteCameraPosition(int slot) override {
    Log("delete " + std::to_string(slot));
    return true;
  }

  // Speaker: the file names, a sequence joined by "+".
  void Play(const char16_t* url) override { samples.push_back(FileName(url)); }
  void PlaySequence(const char16_t* first, const char16_t* second, const char16_t* third,
                    const char16_t* fourth) override {
    std::string line = FileName(first) + "+" + FileName(second);
    if (third != nullptr) line += "+" + FileName(third);
    if (fourth != nullptr) line += "+" + FileName(fourth);
    samples.push_back(line);
  }

  static std::string FileName(const char16_t* url) {
    std::string text;
    for (const char16_t* c = url; c != nullptr && *c != 0; ++c) text += static_cast<char>(*c);
    const size_t speech = text.find("Speech/");
    return speech != std::string::npos ? text.substr(speech + 7) : text.substr(text.rfind('/') + 1);
  }

  void Log(const std::string& line) { calls.push_back(line); }

  int columns = 4;
  int rows = 26;
  int32_t locationId = 5;
  VoiceSelection selection;
  std::vector<VoiceVehicle> vehicles;
  bool paused = false;
  VoiceCamera camera;
  float edgeDistance = 10000.0f;
  eng::Vec3 cameraTarget;
  eng::Vec4 cameraOrientation;
  std::set<std::string> acceptedCommands;
  bool placeOrder = true;
  int cancelledPlacements = 0;
  bool placementWaiting = false;
  bool missionRunning = true;
  std::set<std::string> available;
  int shownBrowser = -1;
  bool vehicleInfoShown = false;
  bool sendOrder = true;
  std::set<std::string> crew;
  bool transEvacShown = false;
  std::set<std::string> offered;

  std::vector<std::string> calls;
  std::vector<std::string> samples;
  std::vector<std::string> cellLookups;
};

class VoiceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EVoiceCommands::Create(), nullptr);
    SetVoiceScene(&game);
    SetVoiceSession(&game);
    SetVoiceHud(&game);
    SetVoiceSpeaker(&game);
    zq_voicecamctrl.SetBool(false);
  }
  void TearDown() override {
    EVoiceCommands::Destroy();
    SetVoiceScene(nullptr);
    SetVoiceSession(nullptr);
    SetVoiceHud(nullptr);
    SetVoiceSpeaker(nullptr);
    zq_voicecamctrl.SetBool(false);
  }
  static void Say(const char* line) { ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute(line)); }
  static int Queued() { return EVoiceCommands::Get()->GetCount(); }

  FakeGame game;
};

TEST_F(VoiceCommandsTest, SelectThenPositionMovesOrElseFliesTheVehicleWithItsRadioAnswer) {
  // Two vehicles carry the number 7: the one with the lower identifier is taken.
  game.vehicles = {{2, 3}, {4, 7}, {9, 7}};
  game.acceptedCommands = {"FlyTo"};
  Say("selecttoken 7");
  EXPECT_EQ(Queued(), 0);  // both tokens came with one command, and the sentence is complete
  EXPECT_EQ(game.selection.vehicleId, 4);

  Say("postoken c12");
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.cellLookups, (std::vector<std::string>{"3,12"}));
  const std::vector<std::string> expected = {"deselect", "select 4", "issue MoveTo target 0 flag 0 at 250,1150",
                                             "issue FlyTo target 0 flag 0 at 250,1150"};
  EXPECT_EQ(game.calls, expected);
  // In the vehicle's voice folder: its number (54 + 7), "moves to", column c (106 + 2), row 12.
  EXPECT_EQ(game.samples, (std::vector<std::string>{"Man/call61.wav+Man/call105.wav+Man/call108.wav+Man/call143.wav"}));
}

TEST_F(VoiceCommandsTest, SelectingANumberNoVehicleCarriesSaysSo) {
  game.vehicles = {{2, 3}};
  Say("selecttoken 8");
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.samples, (std::vector<std::string>{"call161.wav"}));
  EXPECT_TRUE(game.calls.empty());
}

TEST_F(VoiceCommandsTest, RestartPolicyKeepsOneEarlierWordAndDropsLonger) {
  struct Case {
    const char* before;
    bool goHomeIssued;
    int cameraMoves;  // samples of the camera words
  };
  // One earlier word ("cameratoken"): the go-home word joins its sentence, which it ends as a
  // rejected camera sentence. Two earlier words: the queue is emptied and the go-home word runs.
  const Case cases[] = {{"", true, 0}, {"cameratoken", false, 1}, {"cameratoken $ settoken", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    game.calls.clear();
    game.samples.clear();
    game.selection = VoiceSelection{1, true, 12, 3, 0, true};
    game.acceptedCommands = {"GoHome"};
    if (*c.before != '\0') Say(c.before);
    Say("gohometoken");
    EXPECT_EQ(Queued(), 0);
    const bool issued = !game.calls.empty() && game.calls.back() == "issue GoHome target 12 flag 1";
    EXPECT_EQ(issued, c.goHomeIssued);
    EXPECT_EQ(static_cast<int>(game.samples.size()), c.cameraMoves);
  }
}

TEST_F(VoiceCommandsTest, FailedGoHomeAndEmptyCarSoundTheErrorAndStillEnd) {
  game.selection = VoiceSelection{1, true, 12, 3, 0, true};
  Say("gohometoken");
  Say("emptycartoken");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"issue GoHome target 12 flag 1", "issue EmptyCar target 12 flag 1"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"error.wav", "error.wav"}));
  EXPECT_EQ(Queued(), 0);
}

TEST_F(VoiceCommandsTest, LetterWhileOrderingAVehiclePutsSendToInFrontAndPlacesTheOrder) {
  game.vehicleInfoShown = true;
  Say("postoken b7");
  EXPECT_EQ(Queued(), 0);
  const std::vector<std::string> expected = {"send order waiting", "placement on", "close vehicle info",
                                             "place order at 150,650"};
  EXPECT_EQ(game.calls, expected);
  // Send-to, column b (49 + 1), row 7 (75 + 7).
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech48.wav+speech50.wav+speech82.wav"}));
  // The send-to word went with its sentence.
  EXPECT_EQ(game.cancelledPlacements, 1);
}

TEST_F(VoiceCommandsTest, LetterWhoseSendToIsRejectedOutlivesItsOwnCall) {
  // The send-to word the letter puts in front is rejected at once, which empties the queue while
  // the letter's own OnQueued still runs; the letter is deleted only afterwards (ASan checks).
  game.vehicleInfoShown = true;
  game.sendOrder = false;
  Say("postoken b7");
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"send order waiting"}));
  EXPECT_TRUE(game.samples.empty());
  EXPECT_EQ(game.cancelledPlacements, 1);
}

// A word that queues another word in front of itself, which is rejected at once and so empties
// the queue while the first word's OnQueued still runs.
class NestingToken final : public EVoiceToken {
 public:
  NestingToken(bool& deleted, bool& deletedDuringCall)
      : EVoiceToken(VT_LETTER, VR_INCOMPLETE), mDeleted(deleted), mDeletedDuringCall(deletedDuringCall) {}
  ~NestingToken() override { mDeleted = true; }
  VoiceResult OnQueued(EVoiceCommands& queue) override {
    bool& deleted = mDeleted;
    bool& seen = mDeletedDuringCall;
    queue.QueueCommandFirst(new EVoiceNumberToken(1));  // a number as the head is rejected
    seen = deleted;
    return static_cast<VoiceResult>(GetValue());  // the word reads itself after the nested call
  }
  VoiceResult Execute(EVoiceCommands& queue) override {
    (void)queue;
    return VR_INCOMPLETE;
  }

 private:
  bool& mDeleted;
  bool& mDeletedDuringCall;
};

TEST_F(VoiceCommandsTest, WordEmptiedFromTheQueueDuringItsOwnCallIsDeletedAfterIt) {
  bool deleted = false;
  bool deletedDuringCall = true;
  EVoiceCommands::Get()->QueueCommand(new NestingToken(deleted, deletedDuringCall));
  EXPECT_FALSE(deletedDuringCall);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Queued(), 0);
}

TEST_F(VoiceCommandsTest, SendToALocationOrACellAndDroppingItAbandonsTheOrder) {
  Say("sendtotoken");  // no vehicle information window: rejected
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.cancelledPlacements, 1);

  game.vehicleInfoShown = true;
  Say("sendtotoken $ loctoken 5");
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech48.wav+speech132.wav"}));
  EXPECT_EQ(game.calls.back(), "place order at 900,800");
  EXPECT_EQ(game.cancelledPlacements, 2);

  game.vehicleInfoShown = true;
  Say("sendtotoken");
  EXPECT_EQ(Queued(), 1);
  Say("gohometoken");  // ends the send-to sentence, so its order placement is abandoned
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.cancelledPlacements, 3);
}

TEST_F(VoiceCommandsTest, CameraSlotsRecallStoreAndDelete) {
  struct Case {
    const char* words;
    const char* call;  // "" for none
    std::vector<std::string> samples;
  };
  const Case cases[] = {
      {"cameratoken $ campostoken 2", "recall 1", {"speech118.wav", "speech123.wav"}},
      {"cameratoken $ settoken $ campostoken 3", "store 2", {"speech118.wav", "speech121.wav"}},
      {"cameratoken $ deletetoken $ campostoken 1", "delete 0", {"speech118.wav", "speech125.wav"}},
      // 4 and 0 both become camera position 0, which no slot has.
      {"cameratoken $ campostoken 4", "", {"speech118.wav"}},
      {"cameratoken $ settoken $ campostoken 0", "", {"speech118.wav"}},
      // A camera word after another word ends the sentence.
      {"cameratoken $ cameratoken", "", {"speech118.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    game.calls.clear();
    game.samples.clear();
    Say(c.words);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(game.calls, *c.call == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_EQ(game.samples, c.samples);
  }
}

TEST_F(VoiceCommandsTest, PositionWordsParseTheirLetterAndRow) {
  struct Case {
    const char* words;
    const char* lookup;
  };
  // b7: the second column and row 7; "b" alone: row 0; an upper-case letter: a negative column.
  const Case cases[] = {{"postoken b7", "2,7"}, {"postoken b", "2,0"}, {"postoken B7", "-30,7"},
                        {"postoken z99", "26,99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    game.cellLookups.clear();
    game.samples.clear();
    Say(c.words);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(game.cellLookups, (std::vector<std::string>{c.lookup}));
    EXPECT_EQ(game.samples, (std::vector<std::string>{"error.wav"}));  // nothing selected, no camera control
  }
}

TEST_F(VoiceCommandsTest, CameraControlLooksAtTheCellUnlessAlreadyThere) {
  zq_voicecamctrl.SetBool(true);
  game.camera.a = 90.0f;  // facing +y
  game.camera.b = 0.0f;
  game.camera.d = 4.0f;
  Say("postoken a5");  // cell (1, 5) at (50, 450)
  EXPECT_TRUE(game.samples.empty());
  ASSERT_EQ(game.calls, (std::vector<std::string>{"clear camera moves", "camera move 1.000000 1 0"}));
  EXPECT_NEAR(game.cameraTarget.x, 50.0f, 1e-3f);
  EXPECT_NEAR(game.cameraTarget.y, 450.0f - 2000.0f, 1e-2f);
  EXPECT_NEAR(game.cameraOrientation.w, 4.0f, 1e-6f);

  // Within 50 of the place: no move.
  game.calls.clear();
  game.camera.position = game.cameraTarget + eng::Vec3{30.0f, 0.0f, 0.0f};
  Say("postoken a5");
  EXPECT_TRUE(game.calls.empty());
  EXPECT_TRUE(game.samples.empty());

  // Near the map's edge the alternative second value is used.
  game.camera.position = {};
  game.camera.b2 = 45.0f;
  game.edgeDistance = 100.0f;
  Say("postoken a5");
  EXPECT_FLOAT_EQ(game.cameraOrientation.y, 45.0f);

  // A cell outside the grid, a paused game, or a selection: the error sound.
  game.samples.clear();
  Say("postoken e1");
  game.paused = true;
  Say("postoken a5");
  EXPECT_EQ(game.samples, (std::vector<std::string>{"error.wav", "error.wav"}));
}

TEST_F(VoiceCommandsTest, LocationsMoveTheVehicleAndIgnoreIdentifierZero) {
  game.selection = VoiceSelection{1, true, 12, 3, 0, true};
  game.acceptedCommands = {"MoveTo"};
  Say("loctoken 0");
  EXPECT_TRUE(game.calls.empty());
  EXPECT_TRUE(game.samples.empty());
  Say("loctoken 5");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"issue MoveTo target 0 flag 0 at 900,800"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech103.wav+speech132.wav"}));
  EXPECT_EQ(Queued(), 0);
}

TEST_F(VoiceCommandsTest, VehicleAndCrewWordsInTheOrderWindowsAndTheTransEvacMenu) {
  // The fire brigade's browser: "FLB" is selected with its browser sample 5, then 29.
  game.shownBrowser = VD_FIRE;
  game.available = {"FLB"};
  Say("vehicletoken 4");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"browser 0 selects FLB"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech05.wav+speech29.wav"}));
  // "FLIGHT" sits in the police browser with browser sample 17 but menu sample 16.
  game.samples.clear();
  Say("vehicletoken 15");  // police browser not open
  EXPECT_TRUE(game.samples.empty());

  // The trans-evac menu: the word first, then "add vehicle".
  game.samples.clear();
  game.calls.clear();
  game.shownBrowser = -1;
  game.transEvacShown = true;
  game.offered = {"FLB", "DOG LEADER"};
  Say("vehicletoken 4");
  EXPECT_EQ(Queued(), 1);
  Say("addvehicletoken");
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"trans-evac adds FLB"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech05.wav+speech42.wav", "speech45.wav"}));

  // Crew word 12 speaks 169 before 42; crew words outside the windows are rejected.
  game.samples.clear();
  Say("crewtoken 12");
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech169.wav+speech42.wav"}));
  Say("removevehicletoken");  // not a crew word's sentence
  EXPECT_EQ(Queued(), 0);
  game.transEvacShown = false;
  Say("crewtoken 3");
  EXPECT_EQ(Queued(), 0);
}

TEST_F(VoiceCommandsTest, CrewWordThenAddCrewInTheVehicleInformationWindow) {
  game.vehicleInfoShown = true;
  game.crew = {"DIVER"};
  Say("crewtoken 3");
  EXPECT_EQ(Queued(), 1);
  Say("addcrewtoken");
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"add crew DIVER"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech33.wav+speech42.wav", "speech43.wav"}));
}

TEST_F(VoiceCommandsTest, SwitchWordsOpenTheOrderMenuOnlyForKnownDepartments) {
  Say("switchtoken police");  // only "pol" is known
  EXPECT_TRUE(game.calls.empty());
  Say("switchtoken FIRE");
  Say("switchtoken tec");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"order menu 0", "order menu 3"}));
  EXPECT_EQ(game.samples, (std::vector<std::string>{"speech165.wav", "speech168.wav"}));
  game.missionRunning = false;
  Say("switchtoken amb");
  EXPECT_EQ(game.calls.size(), 2u);
  // "close" closes the browsers unless an order waits for its target.
  Say("switchtoken close");
  EXPECT_EQ(game.calls.back(), "close browsers");
  game.calls.clear();
  game.placementWaiting = true;
  Say("switchtoken close");
  EXPECT_TRUE(game.calls.empty());
}

TEST_F(VoiceCommandsTest, WordsThatEndTheirSentenceAtOnce) {
  // Numbers and camera positions without a sentence, and the words with nothing to do.
  for (const char* words : {"campostoken 2", "briefingtoken", "objectivestoken", "maptoken", "tipstoken",
                            "questtoken", "addcrewtoken", "settoken", "deletetoken", "sendtoken"}) {
    SCOPED_TRACE(words);
    Say(words);
    EXPECT_EQ(Queued(), 0);
  }
  EXPECT_TRUE(game.calls.empty());
  EXPECT_TRUE(game.samples.empty());
  EXPECT_EQ(EVoiceCommands::Get()->GetToken(0), nullptr);
}

TEST_F(VoiceCommandsTest, QuitDeselectsOnlyTheLocalPlayersVehicle) {
  game.selection = VoiceSelection{1, true, 12, 3, 0, false};
  Say("quittoken");
  EXPECT_TRUE(game.calls.empty());
  game.selection.localPlayerUnit = true;
  Say("quittoken");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"deselect"}));
  EXPECT_EQ(Queued(), 0);
}

TEST_F(VoiceCommandsTest, QueueGivesTokensByPositionAndDeletesWhatIsLeft) {
  Say("cameratoken $ settoken");
  ASSERT_EQ(Queued(), 2);
  EXPECT_EQ(EVoiceCommands::Get()->GetToken(0)->GetValue(), VC_CAMERA);
  EXPECT_EQ(EVoiceCommands::Get()->GetToken(1)->GetValue(), VC_SET);
  EXPECT_EQ(EVoiceCommands::Get()->GetToken(2), nullptr);
  EXPECT_EQ(EVoiceCommands::Get()->GetToken(-1), nullptr);
  // Without a queue the words are dropped.
  EVoiceCommands::Destroy();
  Say("cameratoken");
  EXPECT_EQ(EVoiceCommands::Get(), nullptr);
}

TEST(VoiceSampleNames, NumbersOneToNineHaveTwoDigits) {
  EXPECT_EQ(FakeGame::FileName(VoiceSpeechSampleUrl(1)), "speech01.wav");
  EXPECT_EQ(FakeGame::FileName(VoiceSpeechSampleUrl(9)), "speech09.wav");
  EXPECT_EQ(FakeGame::FileName(VoiceSpeechSampleUrl(10)), "speech10.wav");
  const BLWString url = VoiceSpeechSampleUrl(118);
  EXPECT_EQ(FakeGame::FileName(url), "speech118.wav");
  EXPECT_EQ(BLWString(u"mod:Audio/FX/voices/Speech/speech118.wav"), url);
  EXPECT_EQ(BLWString(u"mod:Audio/FX/voices/Speech/Kid/call105.wav"), VoiceCallSampleUrl(2, 105));
  EXPECT_EQ(BLWString(u"mod:Audio/FX/voices/Speech/noGender/call60.wav"), VoiceCallSampleUrl(4, 60));
}

}  // namespace
