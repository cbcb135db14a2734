// TRVInterface: the in-game interface's free operations and one global pointer per HUD window,
// read directly by the game session, missions and the other windows. This header holds what the
// HUD base's windows need: the element types, the top panel with the windows it drives, the
// camera icon, the HUD's creation, reset, hiding and showing, and the shut-down
// ("DestroyInterface"). The other windows, the game starts and the chat are in
// gui/hud/ingame_interface.h.
#pragma once

class CTrvCameraIcon;
class CTrvMessageTicker;
class CTrvObjectives;
class CTrvTopPanel;
class CTrvTutorialInstruction;
class CTrvVehicleInfo;

namespace TRVInterface {

extern CTrvTopPanel*& gTopPanel;
extern CTrvVehicleInfo*& gVehicleInfo;
extern CTrvMessageTicker*& gMessageTicker;
extern CTrvObjectives*& gObjectives;
extern CTrvCameraIcon*& gCameraIcon;

// The tutorial's instruction box: a static screen, made on first use, reset by Shutdown.
CTrvTutorialInstruction& GetTutorialInstruction();

// Registers the game's element types with the factory registry (each once), deactivates the
// editor's desktop, fills the text palette (the chat colours read once, here), and lets the UI
// manager make its cursor and tooltip style. False when the UI manager cannot start.
bool InitElementTypes();
// Destroys the HUD, then creates its windows in order and leaves each in its start state
// (gui/hud/ingame_interface.h names them). False when the in-game page cannot be built.
bool CreateIngameGui();
// Every start of a game begins here: the windows back in their start-of-game states.
void ResetHud();
// Before a cut scene: the HUD's windows asleep (slid out with `slideOut`), what was awake and
// open remembered for ShowIngameGui (a second hide before that show adds to it).
void HideIngameGui(bool slideOut);
// After a cut scene: what HideIngameGui put away comes back, slid in one after the other
// (0.5 s apart) with `slideIn`; `openObjectives` slides the objectives window in as well.
void ShowIngameGui(bool slideIn, bool openObjectives);
// The top panel is open and awake.
bool IsIngameGuiShown();
// Closes the UI manager's root elements, destroys the HUD and the static screens, then ends
// the UI framework (ShutdownUI). Always true.
bool Shutdown();

// The small static tables.
// Gender names by a person's gender value.
inline constexpr const char* kGenderNames[5] = {"Man", "Woman", "Kid", "Animal", "noGender"};
// The folder of the mission specification files.
inline constexpr const char* kMissionSpecFolder = "base:specs/missions/";
// The server list's sort keys: columns 0 to 5 in order, none reversed.
struct ServerSortKey {
  int column;
  bool reversed;
};
inline constexpr ServerSortKey kServerSortKeys[6] = {{0, false}, {1, false}, {2, false},
                                                     {3, false}, {4, false}, {5, false}};

}  // namespace TRVInterface
