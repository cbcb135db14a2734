// CommandPanel: the in-game command panel's model. It works out which commands the current
// selection offers (at most kButtons of them, one button each), evaluates every offered command
// against the object under the cursor, and keeps the armed command: the one a click in the world
// gives, shown held down on its button.
//
// The session, the cursor and the scripts reach the one panel through Game::GetCommandPanel. The
// buttons themselves belong to the HUD: it attaches a CommandPanelButtons view (none: the model
// works alone, headless). The picking ray and the ground under a screen point come through a
// CommandPanelWorld (the default asks the scene's application and world services).
//
// What outlives a call is held by identifier (the picked object, the cached selection); commands
// belong to the registry, which outlives the session. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/math.h"

class ECommand;
class EGenericObject;
struct CommandEntry;

enum CommandButtonState : int32_t { CBS_NORMAL = 0, CBS_DISABLED = 1, CBS_TARGET = 2, CBS_HIDDEN = 3 };

// The panel's buttons: kButtons command buttons and kEquipmentButtons equipment buttons, each
// addressed by index. A missing button answers false to Exists and ignores every call.
class CommandPanelButtons {
 public:
  enum Kind { kCommand = 0, kEquipment = 1 };
  virtual ~CommandPanelButtons() = default;
  virtual bool Exists(Kind kind, int index) const = 0;
  virtual bool IsAwake(Kind kind, int index) const = 0;
  virtual void SetAwake(Kind kind, int index, bool awake) = 0;
  virtual void SetEnabled(int index, bool enabled) = 0;
  // The disabled, normal, highlighted and pressed looks, in that order (the command's image
  // index of ECommand::IconState for each).
  virtual void SetImages(int index, const ECommand& command, const int (&looks)[4]) = 0;
  // The tooltip shows the command's name; the held look is its pressed image.
  virtual void SetTooltipAndHeldImage(int index, const ECommand& command) = 0;
  virtual void SetPosition(Kind kind, int index, float left, float top) = 0;
  virtual bool IsToggled(int index) const = 0;
  virtual void SetToggled(int index, bool toggled) = 0;
  // Blinking on or off; a button that stops blinking keeps its held look.
  virtual void SetBlinking(Kind kind, int index, bool blinking) = 0;
  // The button stays usable while the GUI's button filter is on.
  virtual void SetUnfiltered(int index) = 0;
  // The point (screen pixels) lies inside the area that holds the buttons.
  virtual bool IsInsideBox(float x, float y) const = 0;
};

// What the panel asks of the world to pick the target under a screen point.
class CommandPanelWorld {
 public:
  virtual ~CommandPanelWorld() = default;
  // The first hit of the picking ray through the screen point: its point and the entity hit
  // (null for plain world geometry). False when the ray hits nothing.
  virtual bool TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object, int32_t& childId);
  // The ground under the screen point; false when there is none.
  virtual bool TerrainUnderScreenPoint(float x, float y, eng::Vec3& point);
};
// The installed world (null restores the default).
void SetCommandPanelWorld(CommandPanelWorld* world);
CommandPanelWorld& GetCommandPanelWorld();

class CommandPanel {
 public:
  static constexpr int kButtons = 50;
  static constexpr int kEquipmentButtons = 10;
  // A hit this far or more below the ground under the cursor counts as the ground.
  static constexpr float kTerrainMargin = 50.0f;
  // The button row: first x, the step of command and of equipment buttons.
  static constexpr float kRowStart = 10.0f;
  static constexpr float kButtonStep = 52.0f;
  static constexpr float kEquipmentStep = 46.0f;

  CommandPanel() { mButtonStates.fill(CBS_HIDDEN); }
  CommandPanel(const CommandPanel&) = delete;
  CommandPanel& operator=(const CommandPanel&) = delete;

  // The HUD's buttons (null: none). Attaching puts the equipment buttons to sleep.
  void AttachButtons(CommandPanelButtons* buttons);
  CommandPanelButtons* GetButtons() const { return mButtons; }

  // Collects the selection's commands and evaluates them against the target under the screen
  // point (-1, -1: no cursor position; with `targetIsSelection` the first selected object is the
  // target). Answers the commands usable on the target when `wantTargetList` is not 0, else the
  // offered commands in position order.
  const std::vector<ECommand*>& CollectCommands(float x, float y, float wantTargetList, bool targetIsSelection);
  // Arms a command (null disarms); the offered command's button is held down.
  void SetBlinkCommand(ECommand* command);
  // Arms the offered command of that name (case ignored); nothing without one.
  void SetBlinkCommandByName(const char* name);
  // Picks the target under the screen point and checks the armed command against it; the armed
  // command is dropped when no selected unit can use it any more.
  bool CheckBlinkCommandAt(float x, float y);
  // Whether every selected unit of the acting player may use the command on the target (true for
  // an empty selection). Reads no panel state.
  static bool CanSelectionExecute(ECommand* command, EGenericObject* target, int32_t childId, bool useDispatch);
  // The object whose commands a selected object offers: a carried person's carrier, a person's
  // vehicle or house (the container wins), else the object itself. With `swaps`, a person with a
  // holder is listed there (person, holder) instead of being swapped in the selection at once;
  // ApplySourceSwaps does the swaps. Answers whether the source is a unit of the player.
  static bool ResolveCommandSource(EGenericObject* object, EGenericObject*& source,
                                   std::vector<std::pair<int32_t, int32_t>>* swaps);
  // A carried person's carrier, or the vehicle or house a person sits in (the container wins),
  // each looked up by identifier; null for everything else.
  static EGenericObject* FindCommandHolder(EGenericObject& object);
  // The listed persons leave the acting player's selection and their holders join it.
  static void ApplySourceSwaps(const std::vector<std::pair<int32_t, int32_t>>& swaps);
  void RefreshButtons(bool reset);
  bool IsOverCommandBox(float x, float y) const;
  void SetButtonUnfiltered(int index);
  void SetBlinkingButton(int index);
  void SetBlinkingButtonByName(const char* name);
  void SetBlinkingEquipmentButton(int index);
  void SetBlinkingEquipmentButtonByName(const char* name);
  // The button of the offered command of that name (case ignored), or with `equipment` the
  // equipment button of that equipment command; -1 without one.
  int FindButtonByName(const char* name, bool equipment) const;
  bool IsEquipmentOpen() const { return mEquipmentMode; }
  // Empties the lists; an armed command is disarmed with its buttons untoggled (mission end).
  void Reset();
  // A command button was pressed (index counted as the buttons are); false when it is none of
  // the panel's offered commands.
  bool OnButtonPressed(int index);
  // Wakes the first mCommandCount command buttons and sleeps the rest.
  void WakeButtons();
  // Sleeps every command and equipment button.
  void SleepButtons();

  // --- State read by the session, the cursor and the scripts ---
  ECommand* GetBlinkCommand() const { return mBlinkCommand; }
  // The object under the cursor at the last pick (looked up by identifier), or null.
  EGenericObject* GetTargetObject() const;
  int32_t GetTargetObjectId() const { return mTargetObjectId; }
  int32_t GetTargetChildId() const { return mTargetChildId; }
  // The world point of the last pick (w = 1): the clicked point the commands read, kept as the
  // command cursor (game/commands/command_cursor.h) so that both are one.
  eng::Vec4 GetTargetPosition() const;
  void SetTargetPosition(const eng::Vec4& position);
  bool IsTargetSelectedUnit() const { return mTargetIsSelectedUnit; }
  void SetTargetIsSelectedUnit(bool on) { mTargetIsSelectedUnit = on; }
  const std::vector<ECommand*>& GetOfferedCommands() const { return mOfferedList; }
  const std::vector<ECommand*>& GetTargetCommands() const { return mTargetCommands; }
  int32_t GetCommandCount() const { return mCommandCount; }
  CommandButtonState GetButtonState(int index) const {
    return index >= 0 && index < kButtons ? mButtonStates[static_cast<size_t>(index)] : CBS_HIDDEN;
  }
  int32_t GetBlinkingButton() const { return mBlinkingButton; }
  int32_t GetBlinkingEquipmentButton() const { return mBlinkingEquipmentButton; }
  bool IsAsleep() const { return mAsleep; }
  void SetAsleep(bool asleep) { mAsleep = asleep; }

 private:
  struct Record {
    ECommand* command = nullptr;  // set whenever a unit's table names it in this call
    int32_t level = 0;
    int32_t position = 0;
  };
  Record& RecordOf(ECommand* command);
  void BuildTable();
  // The pick of step 7: point, object and child under the screen point.
  void Pick(float x, float y);
  // The button of a list index (one further on while equipment commands are listed).
  int ButtonOf(int listIndex) const;
  void UntoggleAll();

  CommandPanelButtons* mButtons = nullptr;
  std::array<CommandButtonState, kButtons> mButtonStates{};
  // Offered commands in position order; equal positions keep their insertion order.
  std::multimap<int32_t, ECommand*> mOfferedCommands;
  std::vector<ECommand*> mOfferedList;
  std::vector<ECommand*> mTargetCommands;
  std::vector<ECommand*> mEquipmentCommands;
  // One record per command, keyed by command identifier.
  std::map<int32_t, Record> mCommandTable;
  int32_t mCommandCount = 0;
  bool mTableBuilt = false;
  int32_t mTargetObjectId = -1;
  int32_t mTargetChildId = 0;
  bool mTargetIsSelectedUnit = false;
  ECommand* mBlinkCommand = nullptr;
  int32_t mBlinkingButton = -1;
  int32_t mBlinkingEquipmentButton = -1;
  bool mEquipmentMode = false;
  bool mAsleep = false;
  // The selection the buttons were last built for, by identifier.
  std::vector<int32_t> mSelectionCache;
  // Scratch of one collection (kept to spare allocations per frame).
  std::vector<EGenericObject*> mUnits;
  std::vector<std::pair<int32_t, int32_t>> mSwaps;
};
