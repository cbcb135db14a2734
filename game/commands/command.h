// ECommand and ECommandRegistry: a named order that a selected unit offers the player, one
// shared object per command name, and the registry that finds a command by name (ignoring case).
//
// A command answers questions about a caller (the selected unit) and a target (the object under
// the cursor, or none) and, when the order is given, pushes actions onto the caller's list. It
// keeps no per-unit state: a decision of its target test that a push needs goes through a
// CommandDecision (game/commands/command_decision.h), keyed by the unit.
//
// Each question and push has a handle form (GameObject, game/commands/object_handle.h) and an
// object form; the rest of the game calls the object forms. The base answers are those of a
// command that offers itself to nobody: a plain ECommand is found by name but never given.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/stringless.h"
#include "engine/math.h"

class EGenericObject;
class GameObject;
class ScreenBitmap;

// mTargetFlags bits (requirements on the target; "model object" bits apply to objects, houses,
// open houses, vehicles and persons).
enum CommandTargetFlag : uint32_t {
  CTF_LOCKED = 0x1,
  CTF_USABLE = 0x2,
  CTF_BULLDOZABLE = 0x4,
  CTF_TRANSPORTABLE = 0x8,
  CTF_ACCESSIBLE = 0x10,
  CTF_COOLABLE = 0x20,
  CTF_SHOOTABLE = 0x40,
  CTF_CUTABLE = 0x80,
  CTF_MEGAPHONE = 0x100,
  CTF_RECOVERABLE = 0x200,
  CTF_FLOTSAM = 0x400,
  CTF_VEHICLE_INTACT = 0x800,  // a vehicle: neither exploded nor showing its fire
  CTF_CARRYABLE = 0x1000,
  CTF_WITH_FIREEXTINGUISHER = 0x2000,
  CTF_WITH_SHEARS = 0x4000,
  CTF_WITH_CHAINSAW = 0x8000,
  CTF_WITH_JUMPPAD = 0x10000,
  CTF_WITH_ROADBLOCK = 0x20000,
  CTF_WITH_FLASHGRENADE = 0x40000,
  CTF_WITH_FIREAXE = 0x80000,
  CTF_PULLABLE = 0x200000,
  CTF_BURNING = 0x400000,
  CTF_NOT_BURNING = 0x800000,
  CTF_HAS_COMPANION = 0x1000000,
  CTF_NO_COMPANION = 0x2000000,
  CTF_INJURED = 0x4000000,      // a person
  CTF_NOT_INJURED = 0x8000000,  // a person
  CTF_LINKED = 0x10000000,      // a person
  CTF_NOT_LINKED = 0x20000000,  // a person
  CTF_IDLE = 0x40000000,
  CTF_SELF = 0x80000000,  // only the caller itself
};

// mTargetFlags2 bits.
enum CommandTargetFlag2 : uint32_t {
  CTF2_HYDRANT = 0x1,          // a hydrant or a hose-connector vehicle (type 200)
  CTF2_SELF_OR_HYDRANT = 0x2,  // the caller itself, a hydrant or a hose-connector vehicle
  CTF2_PICKUP = 0x4,           // something that can be picked up
};

class ECommand {
 public:
  // The four button states, in the order of mIconFiles and mIconBitmaps.
  enum IconState { kIconDisabled = 0, kIconNormal = 1, kIconOver = 2, kIconDown = 3, kIconStates = 4 };

  // Sets the defaults, stores the name and runs Init, so that the command is registered (and
  // has its id, icons and cursor) before a subclass constructor sets its own values.
  explicit ECommand(const char* name);
  ECommand(const ECommand&) = delete;
  ECommand& operator=(const ECommand&) = delete;
  // Releases the four bitmaps and leaves the registry when still registered there.
  virtual ~ECommand();

  // Gives the command the next id (the first command made gets 1), registers it and loads icon
  // and cursor for its name.
  virtual void Init();
  // The command's own target test (handle form); the base accepts nothing.
  virtual bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId);
  // The common filters (target kinds, the pinned and helicopter-only bits, the flag tables) and
  // then CheckTarget. A null target is a click on the ground.
  virtual bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId);
  // Whether the target marker of the command shows over the target; the base asks
  // CheckTargetFiltered.
  virtual bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId);
  // Pushes the caller's actions (handle form); the base pushes nothing.
  virtual void PushActions(const GameObject& caller, const GameObject& target, int32_t childId);
  // Wraps caller and target in handles (an invalid one for a null target) and calls PushActions.
  virtual void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId);
  virtual void PushActionsAt(const GameObject& caller, float x, float y, float z);
  virtual void PushActionsAtDispatch(EGenericObject* caller, const eng::Vec4& position);
  // Told once for every unit the command was issued to.
  virtual void OnIssued(EGenericObject* caller, EGenericObject* target, int32_t childId);
  virtual bool CheckGroupVisibility(const GameObject& caller);
  virtual bool CheckGroupVisibilityDispatch(EGenericObject* caller);
  virtual bool CheckCaller(const GameObject& caller);
  virtual bool CheckCallerDispatch(EGenericObject* caller);
  // 0 or more: a cursor command (the highest value among the ready ones is armed); below 0: a
  // button command.
  virtual int GetCursorPriority() const { return 2; }
  // The priority with which the command competes to be armed for this caller over this target,
  // among the cursor commands ready for it; the base answers GetCursorPriority. A command may
  // rank higher over the targets a click on which should give it rather than an equal one.
  virtual int GetCursorPriorityOn(EGenericObject* caller, EGenericObject* target) const;
  // A command that never counts as ready for the object under the cursor.
  virtual bool IsPanelOnly() const { return false; }

  // A positioning command removes the preview object it placed in the scene; the others have
  // nothing to cancel.
  virtual void CancelPlacement() {}

  // Loads the four button bitmaps of the token ("base:/gui/Icons/Commands/btn_action-TOKEN*.dds");
  // a missing file is reported and named by the missing picture, and its bitmap stays.
  void SetIcon(const BLWString& token);
  // Names the cursor of the token ("cur_TOKEN.dds", else "TOKEN.dds", else the missing one).
  void SetCursor(const BLWString& token);

  const BLString& GetName() const { return mName; }
  int32_t GetGroup() const { return mGroup; }
  int32_t GetId() const { return mId; }

  // The command's state.
  int32_t mId = 0;
  bool mRegistered = false;
  BLWString mIconFiles[kIconStates];
  BLWString mCursorFile;
  int32_t mHighlightIcon = -1;
  int32_t mTargetKinds = 0;
  bool mPreferredByClickScheme = false;
  int32_t mGroup = 0;  // button group: the commands of one group share a slot of the panel
  bool mGroupLeader = false;
  uint32_t mTargetFlags = 0;
  uint32_t mTargetFlags2 = 0;
  bool mShowHighlight = true;
  bool mStaysArmed = false;
  uint32_t mEquipmentSource = 0;
  int32_t mClickPriority = 0;
  bool mNeedsPickedTarget = false;
  ScreenBitmap* mIconBitmaps[kIconStates] = {nullptr, nullptr, nullptr, nullptr};
  BLString mName;

  static constexpr const char16_t* kMissingIcon = u"base:/gui/Icons/Commands/missing.dds";
  static constexpr const char16_t* kMissingCursor = u"base:/gui/Icons/Cursor/missing.dds";

 private:
  // The flag tables of the filter: the first bit of mTargetFlags (other than the self bit) or of
  // mTargetFlags2 bits 0x1 and 0x4 that the target does not meet fails it.
  bool PassesFlagTables(EGenericObject* target) const;
  // CheckTargetFiltered past the kind mask (which a target has passed): the rest of the filters
  // and CheckTarget.
  [[gnu::noinline]] bool CheckTargetPastKinds(EGenericObject* caller, EGenericObject* target, int32_t childId);
};

// How a command's button bitmaps are made and released: the application installs the bitmap
// manager's; the default makes none (a command then keeps only its file names).
class CommandBitmaps {
 public:
  virtual ~CommandBitmaps() = default;
  virtual ScreenBitmap* CreateBitmap(const BLWString& file) {
    (void)file;
    return nullptr;
  }
  virtual void ReleaseBitmap(ScreenBitmap* bitmap) { (void)bitmap; }
};
CommandBitmaps& GetCommandBitmaps();
// Null restores the default.
void SetCommandBitmaps(CommandBitmaps* bitmaps);

// The registry of the commands. The application makes one at start-up, before the commands, and
// destroys it after the game session; while it lives it is the registry that the static calls
// (Find, Register, ...) reach. Without one they reach a program-wide registry that is never
// destroyed (tests make their commands there).
class ECommandRegistry {
 public:
  // Becomes the current registry.
  ECommandRegistry();
  // Destroys every command it holds, registered and displaced, clears the four defaults, and
  // hands the current registry back to the one before.
  ~ECommandRegistry();
  ECommandRegistry(const ECommandRegistry&) = delete;
  ECommandRegistry& operator=(const ECommandRegistry&) = delete;

  static ECommandRegistry& Get();

  // Null when no command has that name.
  static ECommand* Find(const char* name);
  static ECommand* Find(const BLString& name) { return Find(name.GetText()); }
  // Enters the command under its name. A different command of that name (compared ignoring
  // case) is displaced: it leaves the map, stays alive in the displaced list and comes back when
  // the newer one leaves. The first command named "MoveTo", "FlyTo", "FlyToLanding" or
  // "DroneFlyTo" becomes that default. False for null.
  static bool Register(ECommand* command);
  // Called by a registered command's destructor: the command leaves the defaults, and the map
  // (the last displaced command of its name returning) or the displaced list.
  static void Unregister(ECommand* command);
  static int GetCount();
  // The registered commands in the registry's name order (case ignored).
  static std::vector<ECommand*> GetAll();
  // Counts a new command: its id (the first command made while this registry is current gets 1).
  static int32_t NextId();

  // The four remembered default movement commands (null when none).
  ECommand* GetDefaultMoveTo() const { return mDefaultMoveTo; }
  ECommand* GetDefaultFlyTo() const { return mDefaultFlyTo; }
  ECommand* GetDefaultFlyToLanding() const { return mDefaultFlyToLanding; }
  ECommand* GetDefaultDroneFlyTo() const { return mDefaultDroneFlyTo; }
  int GetDisplacedCount() const { return static_cast<int>(mDisplaced.size()); }
  bool IsDestroying() const { return mDestroying; }

  // Creates the 89 built-in commands, then all 111, in the table's order (command_table.h).
  static void CreateBuiltinCommands();
  static void CreateAllCommands();

 private:
  explicit ECommandRegistry(bool fallback);

  std::map<BLString, ECommand*, BLStringLess> mCommands;
  std::list<ECommand*> mDisplaced;
  ECommand* mDefaultMoveTo = nullptr;
  ECommand* mDefaultFlyTo = nullptr;
  ECommand* mDefaultFlyToLanding = nullptr;
  ECommand* mDefaultDroneFlyTo = nullptr;
  bool mDestroying = false;
  int32_t mLastId = 0;  // the id of the command made last
  ECommandRegistry* mPrevious = nullptr;
};
