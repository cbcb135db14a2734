#include "tools/guilab/guilab_hud.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/bitmap_manager.h"
#include "baselib/utility.h"
#include "game/actions/action_registry.h"
#include "game/commands/command.h"
#include "game/objects/fire_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/achievement_window.h"
#include "gui/hud/campaign_windows.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/freeplay_dialogs.h"
#include "gui/hud/notice_dialogs.h"
#include "input/inputmgr.h"
#include "game/freeplay/freeplay.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "gui/blink_text.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/interface.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/navigator.h"
#include "gui/hud/objectives.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/quest_box.h"
#include "gui/hud/radar.h"
#include "ui/text_format.h"
#include "tools/guilab/guilab_radar.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/thermal_page.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/transevac_menu.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/vehicle_info.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace {

// The freeplay controller's start kind and score, as the unit catalogue asks them.
class GuilabHudFreeplay final : public UnitCatalogueFreeplay {
 public:
  explicit GuilabHudFreeplay(int32_t kind) : mKind(kind) {}
  int32_t GetStartKind() const override { return mKind; }
  // Every vehicle kind is in the base, one of each in the depot.
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return 1; }
  // The depot has room beyond one of each kind, so that one more can be bought however many
  // kinds the catalogue holds.
  int32_t GetParkingSpace() const override { return 100; }
  int32_t GetScore() const override { return 1234567; }

 private:
  int32_t mKind;
};

// The HUD's windows by name, in creation order (the stand-ins name themselves).
struct GuilabHudWindow {
  const char* name;
  CTrvBaseWindow* window;
};

std::vector<GuilabHudWindow> GuilabHudWindows() {
  namespace ti = TRVInterface;
  std::vector<GuilabHudWindow> windows;
  if (ti::gOrderMenu != nullptr) windows.push_back({"CTrvOrderMenu", ti::gOrderMenu});
  if (ti::gHelpText != nullptr) windows.push_back({"CTrvHelpTextWindow", ti::gHelpText});
  if (ti::gDerrick != nullptr) windows.push_back({"CTrvDerrickWindow", ti::gDerrick});
  if (ti::gGameFiles != nullptr) windows.push_back({"CTrvGameFiles", ti::gGameFiles});
  if (ti::gMPFreeplayScore != nullptr) windows.push_back({ti::gMPFreeplayScore->GetWindowName(), ti::gMPFreeplayScore});
  if (ti::gMedalReward != nullptr) windows.push_back({"CTrvMedalReward", ti::gMedalReward});
  if (ti::gTutorialNotice != nullptr) windows.push_back({"CTrvTutorialNotice", ti::gTutorialNotice});
  if (ti::gTransEvacMenu != nullptr) windows.push_back({"CTrvTransevacMenu", ti::gTransEvacMenu});
  if (ti::gRadar != nullptr) windows.push_back({"CTrvRadar", ti::gRadar});
  windows.push_back({"CTrvChatWindow", ti::gChatWindow});
  windows.push_back({"CTrvAchievementWindow", ti::gAchievementWindow});
  windows.push_back({"CTrvGameSpeedWindow", ti::gGameSpeed});
  if (ti::gSupervisor != nullptr) windows.push_back({"CTrvSupervisor", ti::gSupervisor});
  if (ti::gThermalView != nullptr) windows.push_back({"CTrvThermalView", ti::gThermalView});
  windows.push_back({"CTrvNavigator", ti::gNavigator});
  windows.push_back({"CTrvMPAlarm", ti::gMPAlarm});
  windows.push_back({"CTrvInfos", ti::gInfos});
  windows.push_back({"CTrvActions", ti::gActions});
  windows.push_back({"CTrvObjectives", ti::gObjectives});
  windows.push_back({"CTrvVehicleInfo", ti::gVehicleInfo});
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) windows.push_back({"CTrvVehicleBrowser", browser});
  return windows;
}

// The session of a match: turns last a minute, run down by the real time.
class GuilabHudHost final : public SessionHost {
 public:
  float GetTurnDuration() const override { return 60.0f; }
  double GetTimerSeconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The match's answers: the alarm window as the HUD reports it (the turn runs down while it
// shows), and the vehicle ordering window open all the time.
class GuilabHudMatchFrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsAlarmWindowShown() const override {
    const CTrvMPAlarm* alarm = TRVInterface::gMPAlarm;
    return alarm != nullptr && !alarm->IsSleeping() && alarm->IsShown();
  }
  bool IsOrderWindowOpen() const override { return true; }
  void OnActivePlayerChanged() override { TRVInterface::UpdateMultiplayerAlarm(); }
};

// The key that opens the command popup menu at the mouse, and the one that selects the doctor
// who treats a patient beside the ambulance.
constexpr const char* kGuilabPopupKey = "Keyboard0.Q";
// The key that earns achievement 8 (its popup shows medal 09).
constexpr const char* kGuilabAchievementKey = "Keyboard0.A";
constexpr int32_t kGuilabAchievement = 8;
bool gGuilabAchievementKeyDown = false;

void GuilabEarnAchievement(float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabAchievementKeyDown) GetAchievementPopupHost().ShowAchievement(kGuilabAchievement);
  gGuilabAchievementKeyDown = down;
}
constexpr const char* kGuilabMedicKey = "Keyboard0.E";
// --- unit help --- The key that selects the firefighter beside the ambulance (the info bar's
// help button then explains him), and the one that asks a modal notice question.
constexpr const char* kGuilabFirefighterKey = "Keyboard0.F";
constexpr const char* kGuilabNoticeKey = "Keyboard0.N";
bool gGuilabNoticeKeyDown = false;

void GuilabAskNotice(float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabNoticeKeyDown) TRVInterface::GetNotice().ShowQuestion(BLWString(u"ID_NOTICE_QUIT_QUESTION"), true);
  gGuilabNoticeKeyDown = down;
}
// --- objectives --- The key that reports three incidents (the closed objectives window peeks
// open with their rows) and sends a long message through the ticker.
constexpr const char* kGuilabObjectivesKey = "Keyboard0.O";
bool gGuilabObjectivesKeyDown = false;

void GuilabReportIncidents(float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabObjectivesKeyDown && TRVInterface::gObjectives != nullptr) {
    CTrvObjectives& objectives = *TRVInterface::gObjectives;
    if (EScene* scene = EScene::Get()) scene->SetTimeOfDay(14, 5, 0);
    // The window closes at once, so that the first incident peeks it open.
    objectives.SetClosed();
    static constexpr const char16_t* kIncidents[3] = {u"ID_EVENT_HOUSEFIRE", u"ID_EVENT_ACCIDENT",
                                                      u"ID_EVENT_INJURED"};
    for (int i = 0; i < 3; ++i)
      objectives.AddEventEntry(BLWString(kIncidents[i]), eng::Vec4{1500.0f + 2500.0f * i, 3000.0f, 0.0f, 1.0f}, -1,
                               100 + i);
    if (TRVInterface::gMessageTicker != nullptr)
      TRVInterface::gMessageTicker->AddMessage("ID_TICKER_LONG_REPORT", 1.0f, 0.9f, 0.4f);
  }
  gGuilabObjectivesKeyDown = down;
}
// --- vehicle info --- The key that brings the day's earning in a freeplay game.
constexpr const char* kGuilabEarningKey = "Keyboard0.M";
bool gGuilabEarningKeyDown = false;

// The demonstration stands in for the freeplay controller's noon: the money rises by the day's
// earning up to the limit, and the earning dialog tells the amount.
void GuilabPayEarning() {
  Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  if (mission == nullptr || freeplay == nullptr) return;
  const int64_t money = mission->GetMoney();
  const int64_t raised = std::min<int64_t>(money + freeplay->GetEarnings(), freeplay->GetMoneyLimit());
  if (raised - money < 1) return;
  mission->SetMoney(static_cast<int32_t>(raised));
  CTrvEarningDialog::Get().ShowEarning(
      UIFormatText(UILookupText(BLWString(u"ID_FREEPLAY_EARNING")).GetText(), {static_cast<int>(raised - money)}));
}

void GuilabShowEarning(float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabEarningKeyDown) GuilabPayEarning();
  gGuilabEarningKeyDown = down;
}
// --- transport and evacuation menu --- The key that opens the menu for mission 1 (a campaign
// mission) or the top panel on the freeplay quests.
constexpr const char* kGuilabTransevacKey = "Keyboard0.V";
bool gGuilabTransevacKeyDown = false;

void GuilabOpenTransevac(float value) {
  const bool down = value > 0.0f;
  if (down && !gGuilabTransevacKeyDown) {
    const Game* game = Game::Get();
    if (game != nullptr && game->IsFreeplayStyle()) {
      if (CTrvTopPanel* panel = TRVInterface::gTopPanel) panel->OpenPage(1);
    } else if (CTrvTransevacMenu* menu = TRVInterface::gTransEvacMenu) {
      menu->ShowForMission(1);
      menu->SetupForMission(1);
    }
  }
  gGuilabTransevacKeyDown = down;
}

// The freeplay game's quests: a vehicle to buy, an upgrade beyond the budget and a done one.
void GuilabAddQuests(EFreeplay& freeplay) {
  EFreeplay::Quest vehicle;
  vehicle.kind = EFreeplay::Quest::kKindBuyVehicle;
  vehicle.textId = BLWString(u"ID_QUEST_BUY_TURNTABLE");
  vehicle.unitName = BLWString(u"TFMB");
  vehicle.vehiclePrice = 6500;
  vehicle.blink = true;
  EFreeplay::Quest upgrade;
  upgrade.kind = EFreeplay::Quest::kKindUpgrade;
  upgrade.textId = BLWString(u"ID_QUEST_UPGRADE_FIREFIGHTER");
  upgrade.unitName = BLWString(u"FIREFIGHTER");
  upgrade.upgradePrice = 20000;
  upgrade.upgradeLevel = 2;
  EFreeplay::Quest information;
  information.kind = EFreeplay::Quest::kKindInformation;
  information.textId = BLWString(u"ID_QUEST_INFO_RESCUED");
  information.value = 5;
  information.done = true;
  for (const EFreeplay::Quest& quest : {vehicle, upgrade, information}) freeplay.AddQuest(quest);
}

}  // namespace

// A command of the demonstration's units (outside the file's anonymous namespace: the units
// below hold it): offered everywhere, it does nothing when issued.
class GuilabHudCommand final : public ECommand {
 public:
  explicit GuilabHudCommand(const char* name) : ECommand(name) {}
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)target;
    (void)childId;
    return true;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)target;
    (void)childId;
  }
};

struct GuilabHudUnits {
  std::unique_ptr<PersonPrototype> doctor;
  std::unique_ptr<PersonPrototype> paramedic;
  std::unique_ptr<PersonPrototype> civilian;
  std::unique_ptr<PersonPrototype> civilianWoman;
  std::unique_ptr<VehiclePrototype> ambulance;
  std::unique_ptr<PersonPrototype> firefighter;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<GuilabHudCommand>> commands;
  EVehicle* vehicle = nullptr;
  EPerson* medic = nullptr;
  EPerson* fireman = nullptr;
  bool firefighterKeyBound = false;
  bool noticeKeyBound = false;
  bool keyBound = false;
  bool keyDown = false;
  bool medicKeyBound = false;

  static std::unique_ptr<PersonPrototype> Person(const char16_t* name, int32_t role, int32_t gender) {
    auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(name), BLWString(u"demo.zqp"));
    prototype->mRole = role;
    prototype->mGender = gender;
    prototype->mMaterial = "Person";
    return prototype;
  }
  EPerson* AddPerson(Prototype* prototype) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
    person->mPlayerUnit = true;
    person->SetControllable(true, false);
    return person;
  }
  void Build() {
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    EnsureActionClassesRegistered();
    // The two commands with the pictures of the game's unloading and evacuation buttons.
    // --- unit help --- The firefighter's commands, by which his role is told.
    for (const char* name : {"Extinguish", "GetShears"})
      if (ECommandRegistry::Find(name) == nullptr) commands.push_back(std::make_unique<GuilabHudCommand>(name));
    const char* const names[2] = {"GuilabUnload", "GuilabPark"};
    const char16_t* const icons[2] = {u"emptycar", u"evacuate"};
    for (int k = 0; k < 2; ++k) {
      if (ECommandRegistry::Find(names[k]) != nullptr) continue;
      commands.push_back(std::make_unique<GuilabHudCommand>(names[k]));
      const char16_t* const suffixes[ECommand::kIconStates] = {u"_disabled", u"", u"_over", u"_down"};
      for (int i = 0; i < ECommand::kIconStates; ++i)
        commands.back()->mIconFiles[i] =
            BLWString::FromFormat(u"base:gui/Icons/Commands/btn_action-%ls%ls.dds", icons[k], suffixes[i]);
    }
    doctor = Person(u"Emergency doctor", 2, 0);
    paramedic = Person(u"Paramedics", 2, 1);
    civilian = Person(u"Civilian man", 1, 0);
    civilianWoman = Person(u"Civilian woman", 1, 1);
    ambulance = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"RTW"), BLWString(u"rtw.zqp"));
    ambulance->mMaterial = "Car";
    scene = std::make_unique<EScene>(false);
    vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(ambulance.get()), false));
    vehicle->SetFunctionType(VT_LF);
    vehicle->SetPassengerCapacity(4, false);
    vehicle->SetTransportCapacity(2, false);
    vehicle->mPlayerUnit = true;
    vehicle->SetControllable(true, false);
    vehicle->mEnergy = 0.8f * vehicle->mMaxEnergy;
    for (const char* name : {"GuilabUnload", "GuilabPark"}) vehicle->AddCommand(name, true);
    EPerson* first = AddPerson(doctor.get());
    EPerson* second = AddPerson(paramedic.get());
    second->mHealth = 0.6f * second->mMaxHealth;
    EPerson* patient = AddPerson(civilian.get());
    patient->mClassified = true;
    vehicle->AddPassenger(first);
    vehicle->AddPassenger(second);
    vehicle->AddTransported(patient);
    // Beside it a doctor treats an injured woman, diagnosed and able to be transported.
    medic = AddPerson(doctor.get());
    EPerson* victim = AddPerson(civilianWoman.get());
    victim->mPlayerUnit = false;
    victim->mInjuryState = 2;
    victim->mClassified = true;
    victim->mTreated = true;
    victim->mLife = 0.8f * victim->mMaxLife;
    medic->SetTreatTarget(victim->GetId());
    victim->SetTreatedBy(medic);
    // --- unit help --- A firefighter with gloves, drawn with the game's firefighter model.
    firefighter = Person(u"Firefighter", 2, 0);
    firefighter->mModelName = BLWString(u"mod:Models/Persons/Squad/firefighter01.model");
    for (const char* command : {"Extinguish", "GetShears"}) firefighter->mCommands.emplace_back(command);
    fireman = AddPerson(firefighter.get());
    scene->Select(vehicle, false);
    if (CTrvInfos* infos = TRVInterface::gInfos) infos->SetObject(vehicle, true);
    if (InputManager* input = InputManager::Get()) {
      keyBound = input->HardBind(kGuilabPopupKey, [this](float value) {
        if (value > 0.0f && !keyDown) OpenPopup();
        keyDown = value > 0.0f;
      });
      medicKeyBound = input->HardBind(kGuilabMedicKey, [this](float value) {
        if (value > 0.0f) SelectMedic();
      });
      firefighterKeyBound = input->HardBind(kGuilabFirefighterKey, [this](float value) {
        if (value > 0.0f) SelectOnly(fireman);
      });
      noticeKeyBound = input->HardBind(kGuilabNoticeKey, &GuilabAskNotice);
    }
  }
  // The doctor alone is selected: the bar shows him with his patient and the ECG.
  void SelectMedic() { SelectOnly(medic); }
  void SelectOnly(EPerson* person) {
    if (scene == nullptr || person == nullptr) return;
    scene->DeselectAll(false);
    scene->Select(person, false);
    if (CTrvInfos* infos = TRVInterface::gInfos) infos->SetObject(person, true);
  }
  static void OpenPopup() {
    CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
    UIManager* manager = UIManager::Get();
    if (menu == nullptr || manager == nullptr) return;
    float x = 0.0f;
    float y = 0.0f;
    manager->GetMousePosition(x, y);
    menu->OpenAt(x, y);
  }
  ~GuilabHudUnits() {
    if (InputManager* input = InputManager::Get()) {
      if (keyBound) input->HardUnbind(kGuilabPopupKey);
      if (medicKeyBound) input->HardUnbind(kGuilabMedicKey);
      if (firefighterKeyBound) input->HardUnbind(kGuilabFirefighterKey);
      if (noticeKeyBound) input->HardUnbind(kGuilabNoticeKey);
    }
    scene.reset();
  }
};

GuilabHudDemo::GuilabHudDemo() = default;
GuilabHudDemo::~GuilabHudDemo() { Destroy(); }

bool GuilabHudDemo::Build(std::FILE* log, const std::string& kind) {
  const bool mission = kind == "mission";
  const bool campaign = kind == "campaign";
  const bool match = kind == "multiplayer";
  if (!mission && !campaign && !match && kind != "freeplay") return false;
  mLog = log;
  mHost = std::make_unique<GuilabHudHost>();
  SetSessionHost(mHost.get());
  mGame = std::make_unique<Game>();
  mGame->SetSessionKind(match ? session_kind::kHostMatch : session_kind::kSinglePlayer);
  mGame->SetFreeplay(!mission);
  if (!mission) {
    mFreeplay = std::make_unique<GuilabHudFreeplay>(campaign ? 2 : match ? 3 : 0);
    SetUnitCatalogueFreeplay(mFreeplay.get());
  }
  // --- transport and evacuation menu --- a freeplay game runs on a freeplay controller with its
  // quests; the guilab's own answers to the unit catalogue stay installed.
  EFreeplay* controller = mission ? nullptr : new EFreeplay(campaign ? 2 : match ? 3 : 0);
  EMission* running = controller != nullptr ? controller : new EMission();
  if (controller != nullptr) {
    GuilabAddQuests(*controller);
    SetUnitCatalogueFreeplay(mFreeplay.get());
  }
  running->SetMoney(12345);
  running->GetObjectives().AddWithCounts("ID_OBJ_FIRES", 1, 3);
  running->GetObjectives().Add("ID_OBJ_INJURED");
  mGame->SetMission(running);
  // A campaign mission 1 minute 5 seconds in.
  mGame->SetTickCount(1300);
  mUnitCatalogue = std::make_unique<EUnitCatalogue>();
  mUnitCatalogue->ScanUnits();
  if (!TRVInterface::CreateIngameGui()) return false;
  mBuilt = true;
  if (match) {
    // Two players, the local one (slot 0) on turn.
    const char16_t* names[2] = {u"Anna", u"Ben"};
    for (int slot = 0; slot < 2; ++slot) {
      MPPlayerInfo* player = mGame->GetPlayer(slot);
      player->SetActive(true);
      player->SetName(BLWString(names[slot]));
    }
    mFrontEnd = std::make_unique<GuilabHudMatchFrontEnd>();
    SetMultiplayerFrontEnd(mFrontEnd.get());
  }
  if (mission)
    TRVInterface::StartMissionHud();
  else if (campaign)
    TRVInterface::StartFreeplayCampaignHud();
  else
    TRVInterface::StartFreeplayHud();
  // The demo shows the windows in their start states: the freeplay's top panel, which would open
  // by itself on its quests, stays closed until the key V opens it.
  if (CTrvTopPanel* panel = TRVInterface::gTopPanel) panel->SetAutoOpenPage(0, 0.0f);
  if (match) mGame->SetTurnPlayer(0);
  if (!mission) {
    mUnits = std::make_unique<GuilabHudUnits>();
    mUnits->Build();
    mRadar = std::make_unique<GuilabRadarDemo>();
    mRadar->Start(log);
  }
  if (EAchievements::Get() == nullptr) mAchievements = std::make_unique<EAchievements>();
  if (InputManager* input = InputManager::Get()) {
    mAchievementKeyBound = input->HardBind(kGuilabAchievementKey, &GuilabEarnAchievement);
    if (!mission) mObjectivesKeyBound = input->HardBind(kGuilabObjectivesKey, &GuilabReportIncidents);
    if (!mission) mEarningKeyBound = input->HardBind(kGuilabEarningKey, &GuilabShowEarning);
    mTransevacKeyBound = input->HardBind(kGuilabTransevacKey, &GuilabOpenTransevac);
  }
  // The transport and evacuation menu reads the campaign list's budgets.
  if (ECampaignProgress::Get() == nullptr) {
    mCampaign = std::make_unique<ECampaignProgress>();
    mCampaign->LoadCampaign();
  }
  mShown.assign(GuilabHudWindows().size(), -1);
  return true;
}

void GuilabHudDemo::Update() {
  if (!mBuilt) return;
  // A match's turn runs down by the session clock's time, as after each network send step.
  if (mFrontEnd != nullptr) mGame->UpdateActivePlayerTimer();
  if (mLog == nullptr) return;
  const std::vector<GuilabHudWindow> windows = GuilabHudWindows();
  if (windows.size() != mShown.size()) mShown.assign(windows.size(), -1);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const CTrvBaseWindow* w = windows[i].window;
    if (w == nullptr) continue;
    const int shown = w->IsShown() ? 1 : 0;
    const int sliding = w->IsSliding() ? 1 : 0;
    if (shown * 2 + sliding == mShown[i]) continue;
    mShown[i] = shown * 2 + sliding;
    std::fprintf(mLog, "window %s open %d asleep %d shown %d sliding %d x %d\n", windows[i].name, w->IsOpen() ? 1 : 0,
                 w->IsSleeping() ? 1 : 0, shown, sliding, static_cast<int>(w->GetPositionX()));
  }
  // The toggled speed button and the alarm's countdown, when they change.
  int speed = -1;
  if (const CTrvNavigator* navigator = TRVInterface::gNavigator)
    for (int j = 0; j < CTrvNavigator::kSpeeds; ++j)
      if (navigator->GetSpeedButton(j) != nullptr && navigator->GetSpeedButton(j)->IsToggled()) speed = j;
  if (speed != mSpeed) {
    mSpeed = speed;
    std::fprintf(mLog, "navigator speed %d\n", speed);
  }
  const CTrvMPAlarm* alarm = TRVInterface::gMPAlarm;
  if (alarm != nullptr && alarm->IsAlarm() && alarm->IsShown() && alarm->GetCountdownText() != nullptr) {
    const std::string text = alarm->GetCountdownText()->GetText().ToNarrow().GetText();
    if (text != mCountdown) {
      mCountdown = text;
      std::fprintf(mLog, "alarm %s\n", text.c_str());
    }
  }
  // --- unit info bar --- what the bar shows, the first passenger's actions and the popup.
  if (mUnits != nullptr && TRVInterface::gInfos != nullptr && mUnits->vehicle != nullptr) {
    const CTrvInfos& infos = *TRVInterface::gInfos;
    const EVehicle& vehicle = *mUnits->vehicle;
    const EGenericObject* first = nullptr;
    if (!vehicle.GetPassengers().empty() && mUnits->scene != nullptr)
      first = mUnits->scene->FindGenericObject(vehicle.GetPassengers().front());
    const CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
    char line[256];
    std::snprintf(line, sizeof(line), "infobar object %d passengers %d transported %d seat0 %d actions %d line %s\n",
                  infos.GetObjectId(), static_cast<int>(vehicle.GetPassengers().size()),
                  static_cast<int>(vehicle.GetTransported().size()), infos.GetSeatPerson(CTrvInfos::kPassengerSeat, 0),
                  first != nullptr ? first->GetActionCount() : 0, infos.GetInfoLine().ToNarrow().GetText());
    std::string text(line);
    // The ECG of the doctor's patient: the heartbeat strip running.
    const UIElement* beat = infos.FindPart("ekg1");
    if (infos.GetRelatedPersonId() >= 0)
      text += "infobar patient " + std::to_string(infos.GetRelatedPersonId()) + " ecg " +
              std::string(beat != nullptr && !beat->IsSleeping() && infos.IsEcgHeartbeat() ? "beat" : "none") +
              " victim " + infos.GetVictimText().ToNarrow().GetText() + "\n";
    if (menu != nullptr && menu->IsMenuShown()) text += "popup shown " + std::to_string(menu->GetEntryCount()) + "\n";
    if (text != mInfoLogged) {
      mInfoLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  // --- transport and evacuation menu --- its squad, and the top panel's quest rows.
  {
    std::string text;
    if (const CTrvTransevacMenu* menu = TRVInterface::gTransEvacMenu; menu != nullptr && menu->IsShown()) {
      const UITrvBlinkText* remaining = menu->GetRemainingBudgetText();
      text += "transevac shown 1 mission " + std::to_string(menu->GetMission()) + " vehicles " +
              std::to_string(menu->GetVehicleCount()) + " persons " + std::to_string(menu->GetPersonCount()) +
              " remaining " + std::string(remaining != nullptr ? remaining->GetText().ToNarrow().GetText() : "") +
              " department " + menu->GetDepartment().ToNarrow().GetText() + "\n";
    }
    const CTrvQuestBox* quests = TRVInterface::gQuestBox;
    const CTrvTopPanel* panel = TRVInterface::gTopPanel;
    if (quests != nullptr && panel != nullptr && panel->GetState() == CTrvTopPanel::kOpen && !panel->IsSlidingPanel()) {
      int rows = 0;
      for (int k = 0; k < CTrvQuestBox::kRows; ++k)
        if (quests->GetText(k) != nullptr && !quests->GetText(k)->IsSleeping()) ++rows;
      text += "quests panel " + std::to_string(TRVInterface::gTopPanel->GetState()) + " rows " + std::to_string(rows) + "\n";
    }
    if (text != mTransevacLogged) {
      mTransevacLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  // --- unit help --- The help window's page and the notice, when they change.
  {
    std::string text = "helptext closed\n";
    if (const CTrvHelpTextWindow* help = TRVInterface::gHelpText; help != nullptr && help->IsShown())
      text = "helptext page " + std::to_string(help->GetPage() + 1) + " of " + std::to_string(help->GetPageCount()) +
             " mode " + std::to_string(help->GetTextMode()) + "\n";
    const CTrvNotice& notice = TRVInterface::GetNotice();
    text += notice.IsOpen() && !notice.IsSleeping()
                ? "notice shown modal " + std::to_string(notice.IsModal() ? 1 : 0) + " cancel " +
                      std::to_string(notice.IsCancelOffered() ? 1 : 0) + "\n"
                : std::string("notice closed\n");
    if (text != mHelpLogged) {
      mHelpLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  // The pause page and the achievement popup, when they change.
  if (const CTrvPausePage* page = TRVInterface::gPausePage) {
    char line[128];
    std::snprintf(line, sizeof(line), "window CTrvPausePage open %d asleep %d captions %d\n",
                  page->GetParent() != nullptr ? 1 : 0, page->IsSleeping() ? 1 : 0, page->AreCaptionsHidden() ? 0 : 1);
    if (line != mPauseLogged) {
      mPauseLogged = line;
      std::fputs(line, mLog);
    }
  }
  if (const CTrvAchievementWindow* popup = TRVInterface::gAchievementWindow) {
    std::string text = "achievement none\n";
    if (popup->IsOpen() && popup->GetShownIndex() >= 0) {
      // The picture the popup's bitmap holds.
      const UIStaticBitmap* bitmap = popup->GetPicture();
      std::string name = bitmap != nullptr && bitmap->GetBitmap() != nullptr
                             ? std::string(bitmap->GetBitmap()->GetTextureName().ToNarrow().GetText())
                             : std::string("none");
      name = name.substr(name.rfind('/') + 1);
      name = name.substr(0, name.rfind('.'));
      text = "achievement " + std::to_string(popup->GetShownIndex()) + " picture " + name + " paused " +
             std::to_string(mGame != nullptr && mGame->IsPaused() ? 1 : 0) + "\n";
    }
    if (text != mAchievementLogged) {
      mAchievementLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  // --- objectives --- the incident list, the window's peek and the ticker, when they change.
  if (const CTrvObjectives* objectives = TRVInterface::gObjectives) {
    std::string text = "objectives entries " + std::to_string(objectives->GetEntryCount()) + " peek " +
                       std::to_string(objectives->IsPeeking() ? 1 : 0) + " y " +
                       std::to_string(static_cast<int>(objectives->GetPositionY())) + " sliding " +
                       std::to_string(objectives->IsSliding() ? 1 : 0);
    for (int i = 0; i < CTrvObjectives::kEventRows; ++i) {
      const UIStaticText* row = objectives->GetEventText(i);
      if (row != nullptr && !row->IsSleeping() && !row->GetText().IsEmpty())
        text += " row" + std::to_string(i) + " '" + row->GetText().ToNarrow().GetText() + "'";
    }
    const EScene* scene = EScene::Get();
    text += " moves " + std::to_string(scene != nullptr ? scene->mCameraMoves.GetCount() : 0) + "\n";
    if (text != mObjectivesLogged) {
      mObjectivesLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  if (const CTrvMessageTicker* ticker = TRVInterface::gMessageTicker) {
    // The state, and whether the line has come 100 pixels into the box with more of it to come.
    const float box = ticker->GetBox() != nullptr ? ticker->GetBox()->GetWidth() : 0.0f;
    const float x = ticker->GetTextX() - ticker->GetTextStartX();
    const bool midScroll = ticker->GetState() == CTrvMessageTicker::kStateScrolling && x < box - 100.0f &&
                           ticker->GetText() != nullptr && x + ticker->MeasureText(ticker->GetText()->GetText()) > box;
    const std::string text = "ticker state " + std::to_string(ticker->GetState()) + " messages " +
                             std::to_string(ticker->GetMessageCount()) + " midscroll " + std::to_string(midScroll ? 1 : 0) + "\n";
    if (text != mTickerLogged) {
      mTickerLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  // --- order menu and vehicle browsers --- each shown browser's rows (unit, price, owned count),
  // the vehicle info window's unit and the money, when they change.
  {
    std::string text;
    for (const CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers) {
      const UITrvVehicleList* list = browser != nullptr ? browser->GetList() : nullptr;
      if (list == nullptr || !browser->IsShown()) continue;
      text += "browser " + std::string(browser->GetDepartment().ToNarrow().GetText()) + " shown 1 entries " +
              std::to_string(list->GetEntryCount()) + " first " + std::to_string(list->GetFirstVisible()) +
              " selected " + std::to_string(list->GetSelected());
      for (int i = 0; i < list->GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const UITrvVehicleListElement*>(list->GetRow(i));
        const VehicleListEntry* entry = row != nullptr ? list->GetEntry(row->GetEntryIndex()) : nullptr;
        if (entry == nullptr || row->IsSleeping()) continue;
        text += " row '" + std::string(entry->unitId.ToNarrow().GetText()) + " " +
                row->GetPriceText()->GetText().ToNarrow().GetText() + " " +
                row->GetCountText()->GetText().ToNarrow().GetText() + "'";
      }
      text += "\n";
    }
    if (const CTrvVehicleInfo* info = TRVInterface::gVehicleInfo)
      if (info->IsShown())
        text += "vehicleinfo unit " + std::string(info->GetShownUnit().ToNarrow().GetText()) + " crew " +
                std::to_string(info->CountChosenCrew()) + "\n";
    // --- vehicle info --- the orders waiting for their target and the earning dialog's text.
    if (mGame != nullptr) {
      const auto& pending = mGame->GetOrderStack().GetPendingOrders();
      text += "orders pending " + std::to_string(pending.size());
      if (!pending.empty())
        text += " last " + std::string(pending.back().orderName.ToNarrow().GetText()) + " crew " +
                std::to_string(pending.back().crew.size());
      text += "\n";
    }
    if (const CTrvEarningDialog& earning = CTrvEarningDialog::Get(); earning.IsShown() && earning.GetMessageText())
      text += "earning '" + std::string(earning.GetMessageText()->GetText().ToNarrow().GetText()) + "'\n";
    if (mGame != nullptr && mGame->GetMission() != nullptr)
      text += "money " + std::to_string(mGame->GetMission()->GetMoney()) + "\n";
    if (text != mBrowsersLogged) {
      mBrowsersLogged = text;
      std::fputs(text.c_str(), mLog);
    }
  }
  if (mRadar != nullptr) mRadar->Update();
  std::fflush(mLog);
}

void GuilabHudDemo::Destroy() {
  if (mAchievementKeyBound)
    if (InputManager* input = InputManager::Get()) input->HardUnbind(kGuilabAchievementKey);
  mAchievementKeyBound = false;
  if (mObjectivesKeyBound)
    if (InputManager* input = InputManager::Get()) input->HardUnbind(kGuilabObjectivesKey);
  mObjectivesKeyBound = false;
  if (mEarningKeyBound)
    if (InputManager* input = InputManager::Get()) input->HardUnbind(kGuilabEarningKey);
  mEarningKeyBound = false;
  if (mTransevacKeyBound)
    if (InputManager* input = InputManager::Get()) input->HardUnbind(kGuilabTransevacKey);
  mTransevacKeyBound = false;
  mRadar.reset();
  if (mBuilt) TRVInterface::DestroyIngameGui();
  mAchievements.reset();
  mUnits.reset();
  mBuilt = false;
  if (mFrontEnd != nullptr) SetMultiplayerFrontEnd(nullptr);
  mFrontEnd.reset();
  mGame.reset();
  mUnitCatalogue.reset();
  mCampaign.reset();
  if (mFreeplay != nullptr) SetUnitCatalogueFreeplay(nullptr);
  mFreeplay.reset();
  if (mHost != nullptr) SetSessionHost(nullptr);
  mHost.reset();
}
