// TRVInterface: the in-game interface's free operations and one global pointer per HUD window,
// read directly by the game session, missions and the other windows. This holds the part the
// HUD base needs: the element types, the top panel with the windows it drives, the camera icon,
// the interface's reset, showing and hiding, and the shut-down ("DestroyInterface"). Windows
// that later parts of the HUD build are stand-ins that the program creates but never shows.
#pragma once

class CTrvCameraIcon;
class CTrvMessageTicker;
class CTrvObjectives;
class CTrvTopPanel;
class CTrvTutorialInstruction;
class CTrvVehicleInfo;

namespace TRVInterface {

extern CTrvTopPanel* gTopPanel;
extern CTrvVehicleInfo* gVehicleInfo;
extern CTrvMessageTicker* gMessageTicker;
extern CTrvObjectives* gObjectives;
extern CTrvCameraIcon* gCameraIcon;

// The tutorial's instruction box: a static screen, made on first use, reset by Shutdown.
CTrvTutorialInstruction& GetTutorialInstruction();

// Registers the game's element types with the factory registry (each once).
void InitElementTypes();
// Creates the HUD windows: the top panel opened at the root and put to sleep, the others
// closed. False when the top panel's layout failed (the panel then stays closed).
bool CreateIngameGui();
// Every start of a game begins here: the top panel closed at once, its flags cleared,
// auto-open off.
void ResetHud();
// The HUD for a running game: the UI manager active, the top panel open and awake.
void ShowIngameGui();
// Puts the HUD to sleep.
void HideIngameGui();
bool IsIngameGuiShown();
// Closes the UI manager's root elements, deletes the HUD windows, empties the static screens,
// then ends the UI framework (ShutdownUI).
void Shutdown();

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
