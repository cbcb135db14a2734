// The in-game interface's windows and group operations: one global pointer per HUD window (null
// before CreateIngameGui and after the HUD is destroyed), the three game starts that follow
// ResetHud, the chat routing, the vehicle browsers' lookups, the text palette and the
// department-keys lock. The creation, reset, hiding and showing of the HUD are declared in
// gui/hud/interface.h. Main thread only.
#pragma once

#include <string>

#include "baselib/blstring.h"

class CTrvAchievementWindow;
class CTrvBasePage;
class CTrvChatWindow;
class CTrvDerrickWindow;
class CTrvKalenEndScreen;
class CTrvKalenProgressWindow;
class CTrvOstrelProgressWindow;
class CTrvGameSpeedWindow;
class CTrvHelpTextWindow;
class CTrvPausePage;
class EGenericObject;
class CTrvBaseWindow;
class CTrvHudWindow;
class CTrvInfos;
class CTrvPopUpMenu;
class CTrvMapIconList;
class CTrvMPAlarm;
class CTrvNavigator;
class CTrvOrderMenu;
class CTrvQuestBox;
class CTrvSupervisorWindow;
class CTrvThermalViewWindow;
class CTrvTipsBox;
class CTrvTutorialNotice;
class CTrvTransevacMenu;
class CTrvVehicleBrowser;
struct VehicleListEntry;

namespace TRVInterface {

class Radar;

// The HUD's windows in the order of their creation (the top panel, the vehicle info window,
// the objectives window, the message ticker and the camera icon are in interface.h): names for
// the windows of the interface's one state, which ingame_interface.cpp keeps.
extern CTrvBasePage*& gIngamePage;
extern CTrvPopUpMenu*& gPopupMenu;
extern CTrvChatWindow*& gChatWindow;
extern CTrvNavigator*& gNavigator;
extern CTrvAchievementWindow*& gAchievementWindow;
extern CTrvOrderMenu*& gOrderMenu;
extern CTrvInfos*& gInfos;
extern CTrvBaseWindow*& gActions;
extern CTrvSupervisorWindow*& gSupervisor;
extern CTrvMPAlarm*& gMPAlarm;
extern CTrvTipsBox*& gTipsBox;
extern CTrvMapIconList*& gMapIconList;
extern CTrvQuestBox*& gQuestBox;
extern CTrvHelpTextWindow*& gHelpText;
inline constexpr int kVehicleBrowsers = 4;
extern CTrvVehicleBrowser* (&gVehicleBrowsers)[kVehicleBrowsers];
extern Radar*& gRadar;
extern CTrvDerrickWindow*& gDerrick;
extern CTrvBaseWindow*& gGameFiles;
// The maker of the game files screen, installed by the front end above this layer (null: a
// closed stand-in window). The start-up opens the screen it makes and puts it to sleep.
void SetGameFilesMaker(CTrvBaseWindow* (*maker)());
extern CTrvThermalViewWindow*& gThermalView;
extern CTrvHudWindow*& gMPFreeplayScore;
// The medal reward screen, made by the maker the front end installs (null: a closed stand-in
// window); the start-up opens it and puts it to sleep.
extern CTrvBaseWindow*& gMedalReward;
void SetMedalRewardMaker(CTrvBaseWindow* (*maker)());
extern CTrvTutorialNotice*& gTutorialNotice;
extern CTrvGameSpeedWindow*& gGameSpeed;
extern CTrvTransevacMenu*& gTransEvacMenu;
extern CTrvPausePage*& gPausePage;
extern CTrvOstrelProgressWindow*& gExtendedProgress;
extern CTrvKalenProgressWindow*& gCurrentProgress;
extern CTrvKalenEndScreen*& gCurrentEndScreen;

// The departments of the four browsers, in creation order.
inline constexpr const char16_t* kBrowserDepartments[kVehicleBrowsers] = {u"Ambulance", u"Fire Dept", u"Police",
                                                                           u"THW"};
// The chat's system sender: a one-character name holding U+0001.
inline constexpr const char16_t* kSystemChatSender = u"\u0001";
// The text palette entries the interface sets.
inline constexpr int kSystemChatPalette = 5;
inline constexpr int kFirstPlayerChatPalette = 6;

// Destroys every HUD window in its order (closing the open ones first); null globals and
// closed windows are skipped. Always true.
bool DestroyIngameGui();

// The three starts of a game, each beginning with ResetHud. A start decides which windows a
// player sees: what it puts to sleep or closes stays so through the ShowIngameGui that brings
// the HUD back after the loading screen, whether a HideIngameGui came before the start or not.
enum class HudStart { kFreeplay, kFreeplayCampaign, kMission };
void StartHud(HudStart kind);
// The start for the running game: a campaign mission (not `freeplay`), the freeplay
// controller's campaign kind (`campaign`), or any other freeplay game.
void StartHudForGame(bool campaign, bool freeplay);
void StartFreeplayHud();
void StartFreeplayCampaignHud();
void StartMissionHud();

// The chat line in the text markup: the system sender's text in palette colour 5, anyone
// else's name in angle brackets and the text in the colour of the player slot of that name
// (the last of equal names; slot 0 when none matches). Name and text come from peers: their
// control characters and "§" are removed, so they can neither leave the literal stretch nor
// select colours.
BLWString FormatChatLine(const BLWString& sender, const BLWString& text);
// Shows a received or local chat line (the objectives window's chat box, and the listener the
// front end's lobby screens install) and logs it cleaned.
void ShowChatLine(const BLWString& sender, const BLWString& text);
using ChatLineListener = void (*)(const BLWString& sender, const BLWString& text);
// The listener that ShowChatLine tells too (null: none).
void SetChatLineListener(ChatLineListener listener);
// Sends a line the local player typed: a client reports it to the host, a host sends it to
// every peer and shows it; a single-player game does nothing.
void SendChatLine(const BLWString& sender, const BLWString& text);
// Text from a peer with U+0000 to U+001F and "§" removed.
BLWString CleanChatText(const BLWString& text);

// The first of the four browsers whose department equals `department` (ignoring case).
CTrvVehicleBrowser* FindVehicleBrowser(const BLWString& department);
// The first browser entry for the prototype, browsers 1 to 4; null when none has it.
VehicleListEntry* FindVehicleEntry(const BLWString& prototype);
// The browsers' highlight of new vehicles; always off while zq_highlightnewvehicles is off.
void HighlightNewVehicles(bool on);
// The running mission's money changed: a shown vehicle info window refreshes its prices.
void RefreshMoney();
// An object leaves the map. In a freeplay game other than the campaign kind a vehicle leaving
// goes back to the browsers: a wrecked one is only no longer in use, a whole one can be ordered
// again.
void OnObjectRemoved(EGenericObject* object);
// The HUD's values for the scripted player's "gui" condition: "awake.WINDOW" (1 when the window
// is open and awake; WINDOW one of page, popup, chat, navigator, achievement, ordermenu,
// infobar, commandpanel, supervisor, mpalarm, toppanel, objectives, helptext, vehicleinfo,
// radar, derrick, gamefiles, thermal, mpscore, medalreward, tutorialnotice, gamespeed,
// transevac, pausepage, cameraicon, extendedprogress, currentprogress, endscreen, freeplayquit,
// browser1 to browser4), "shown.WINDOW" (awake and slid in), "toppanel.state" (0 closed, 1 half open, 2
// open), "toppanel.page" (the page whose contents show, 0 none), "vehicleinfo.budget" (the
// budget the vehicle info window shows), "navigator.points" (the score the navigator shows) and
// "navigator.speed" (the navigator's lit game-speed button, 0 pause to 3, -1 none). False with
// `why` for another name.
bool HudWindowValue(const std::string& name, double& value, std::string& why);
void SetDepartmentKeysLocked(bool locked);
bool AreDepartmentKeysLocked();

// The text palette: all 100 entries transparent black, then the game's colours and the four
// players' chat colours from zq_chatcolor0 to 3.
void SetupTextPalette();

}  // namespace TRVInterface

namespace hud {

// The command panel (window 8): a CTrvActions, with the HUD's answers to the session's
// selection questions installed (gui/hud/trv_actions.cpp).
CTrvBaseWindow* CreateCommandBar();
// Removes those answers again; called when the interface deletes its windows.
void DestroyCommandBar();

}  // namespace hud
