// The input manager: the one place where device input becomes calls of named game actions.
//
// Input devices (devices.h) own controls: every key, mouse button and mouse axis direction is a
// control with a global name made of the device prefix, a point and the control's own name
// ("Keyboard0.PgUp", "Mouse0.Button0", "Mouse0.Z0+"). Game code registers named actions, each a
// function that receives one float. A binding links a control to an action within a named input
// context ("ui.ZoomIn" is the action ZoomIn in the context "ui"; a name without a point belongs
// to the global context ""); the context that is current when a control changes decides which
// action runs. A control can also carry one hard handler that runs on every change of it,
// whatever the context or the mode.
//
// Values handed to handlers: 1.0 when a control goes down, 0.5 for an automatic key repeat,
// -1.0 when it goes up, a positive magnitude for mouse axis movement.
//
// Input modes (stored here and in every device): 0 actions only; 1 text input only (bindings of
// keys and mouse axes are not dispatched, mouse buttons and hard handlers still run, the
// keyboard queues key and character events); 2 both.
//
// Names of controls, actions and contexts match whatever their case.
//
// Main thread only. Handlers run synchronously inside `UpdateInput`; they may call back into the
// manager (bind, unbind, hard-unbind their own control).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class InputBackend;
class InputDevice;
class InputManager;
class KeyboardDevice;
class MouseDevice;

// An action's handler. A null handler may be registered; it is never called.
using InputAction = void (*)(float value);
// A hard handler: runs on every change of its control. Empty when there is none.
using InputHardHandler = std::function<void(float value)>;

// Control types.
enum InputControlType : int32_t {
  kInputAxisXPositive = 2,
  kInputAxisXNegative = 3,
  kInputAxisYPositive = 4,
  kInputAxisYNegative = 5,
  kInputAxisZPositive = 6,  // mouse wheel away from the user
  kInputAxisZNegative = 7,
  kInputMouseButton = 14,
  kInputKey = 15,
};

// Input modes.
inline constexpr int kInputModeActions = 0;
inline constexpr int kInputModeText = 1;
inline constexpr int kInputModeBoth = 2;

// One control of a device. The device creates and owns it; the manager's control list only
// refers to it.
class InputControl {
 public:
  InputControl(const BLString& name, const BLWString& displayId, int type, int code, int maximum);
  InputControl(const InputControl&) = delete;
  InputControl& operator=(const InputControl&) = delete;

  const BLString& GetName() const { return mName; }
  const BLString& GetSerialName() const { return mSerialName; }
  // The string-table identifier that shows the control to the player.
  const BLWString& GetDisplayId() const { return mDisplayId; }
  int GetType() const { return mType; }
  // The game's key code for keys, 0 for mouse buttons, -1 for axes.
  int GetCode() const { return mCode; }
  int GetMaximum() const { return mMaximum; }

  // Runs the handler of the current context (or of the global context when the current one has
  // none) with the value, negated when the binding of the current context is inverted.
  void Dispatch(float value);
  // Runs the hard handler, if any, with the value.
  void RunHardHandler(float value);

  // Enters context -> handler unless the context has an entry already.
  void AddContextHandler(const BLString& context, InputAction handler);
  void RemoveContext(const BLString& context);
  void ClearContexts() { mContexts.Clear(); }
  // The handler entered for a context, or null when there is none.
  const InputAction* FindContextHandler(const BLString& context) const {
    return mContexts.FindValue(context);
  }

  void SetHardHandler(InputHardHandler handler) { mHardHandler = std::move(handler); }
  bool HasHardHandler() const { return static_cast<bool>(mHardHandler); }

 private:
  friend class InputManager;

  BLMapTree<BLString, InputAction> mContexts;
  BLWString mDisplayId;
  BLString mSerialName;
  BLString mName;
  int mType;
  int mCode;
  int mMaximum;
  InputHardHandler mHardHandler;
  InputManager* mManager = nullptr;  // set when the manager lists the control
  int mListIndex = -1;               // position in the manager's control list
};

// A control's binding in one context.
struct InputBinding {
  BLString action;      // the action's name without its context
  uint8_t invert = 0;   // 1: the value handed to the handler is negated
};

// What `InputManager::LookupDisplayName` answers: the control a name stands for and the text
// that shows it to the player.
struct InputDisplayName {
  const InputControl* control = nullptr;
  BLWString text;
};

class InputManager {
 public:
  // The manager takes the back end, initialises it and polls it.
  explicit InputManager(std::unique_ptr<InputBackend> backend);
  // Stops the back end, removes every binding and deletes the registered devices.
  ~InputManager();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // The one instance made by `InitInput`, or null.
  static InputManager* Get();

  InputBackend& GetBackend() { return *mBackend; }

  // Devices. A registered device is deleted by the manager's destructor.
  // Registers the device under the next identifier (0, 1, ...) and returns it; the device
  // becomes the primary mouse and/or keyboard as flagged.
  int RegisterDevice(InputDevice* device, bool isMouse, bool isKeyboard);
  // Removes the device's identifier (its controls stay listed); the caller owns it again.
  void UnregisterDevice(InputDevice* device);
  InputDevice* GetDevice(int id) const;
  MouseDevice* GetMouse() const { return mMouse; }
  KeyboardDevice* GetKeyboard() const { return mKeyboard; }
  int GetMouseCount() const { return mMouseCount; }
  int GetKeyboardCount() const { return mKeyboardCount; }
  // Prints "Input devices:" and one line per device (console only).
  void ListDevices() const;

  // Controls: appended by the devices as they build them.
  void AddControl(InputControl* control);
  // The first listed control of that name, or null.
  InputControl* FindControl(const char* name) const;
  // The same search, device by device.
  InputControl* FindControlInDevices(const char* name) const;
  const std::vector<InputControl*>& GetControls() const { return mControls; }

  // Actions. Registering a known name replaces its handler; bindings made earlier keep the
  // handler they copied.
  void RegisterAction(const char* name, InputAction handler);
  InputAction GetActionHandler(const char* name) const;
  bool HasAction(const char* name) const;
  // True when any control has a binding, in any context, to the action (name without context).
  bool IsActionBound(const char* action) const;

  // Binds a control to an action ("context.action" or "action"). False, with a message, for an
  // unknown control or action. A control bound in that context already stays as it is (true).
  bool Bind(const char* controlName, const char* actionName);
  // Removes the action's bindings in its context from every control. False, with a message, for
  // an unknown action; true also when nothing was bound.
  bool UnBind(const char* actionName);
  // Removes every binding.
  void UnbindAll();
  // Sets or clears a control's hard handler. Unknown controls are reported.
  bool HardBind(const char* controlName, InputHardHandler handler);
  void HardUnbind(const char* controlName);
  void HardUnbindAll();

  InputBinding* GetBinding(const InputControl* control, const char* context) const;
  // The first control (in control order) whose binding in the name's context names its action.
  InputControl* FindControlForAction(const char* actionName) const;
  void SetInvert(const InputControl* control, const char* context, bool invert);
  void ToggleInvert(const InputControl* control, const char* context);
  bool IsInverted(const InputControl* control, const char* context) const;
  // Sets the flag on every binding of the context whose action is `action`.
  void SetInvertForAction(const char* context, const char* action, bool invert);
  // For every binding of the context, adds the control's name under the binding's action.
  void CollectBindings(const char* context, std::map<BLString, std::vector<BLString>>& out) const;
  // Prints the bound and the unbound actions (console only).
  void ListBindings() const;

  // The display text of a control name ("Keyboard0.PgUp") or of the control bound to an action
  // ("ui.ZoomIn"): the string table's text of the control's display identifier (the identifier
  // itself when the table has no text). Nothing when the name matches neither.
  std::optional<InputDisplayName> LookupDisplayName(const char* name) const;

  // The current input context ("" is the global context).
  const BLString& GetContext() const { return mContext; }
  void SetContext(const BLString& context) { mContext = context; }

  // Sets the mode of the manager and of every device (when it changed).
  void SetMode(int mode);
  int GetMode() const { return mMode; }

  // Polls every device in identifier order (mouse first, then keyboard), unless the back end
  // is not initialised.
  void Update();
  void ResetDevices();
  void ClearDeviceStates();
  // Every held control reports its release.
  void ReleaseAll();

  // The frame time the keyboard's key repeat counts with, in seconds. The application installs
  // its own frame time; without one, the time between two updates on the back end's clock.
  void SetFrameTimeSource(std::function<float()> source) { mFrameTimeSource = std::move(source); }
  float GetFrameTime() const { return mFrameTime; }

 private:
  // A control's bindings by context.
  struct ControlBindings {
    InputControl* control = nullptr;
    BLMapTree<BLString, InputBinding> contexts;
  };
  using BindingRegistry = BLMapTree<int, ControlBindings>;

  void ForEachDevice(const std::function<void(InputDevice&)>& fn);

  std::unique_ptr<InputBackend> mBackend;
  BLMapTree<int, InputDevice*> mDevices;
  int mNextDeviceId = 0;
  int mMouseCount = 0;
  int mKeyboardCount = 0;
  MouseDevice* mMouse = nullptr;
  KeyboardDevice* mKeyboard = nullptr;
  std::vector<InputControl*> mControls;
  BLMapTree<BLString, InputAction> mActions;
  // Keyed by the control's position in the control list, so that bindings are visited in
  // control order.
  BindingRegistry mBindings;
  BLString mContext;
  int mMode = 0;
  std::function<float()> mFrameTimeSource;
  float mFrameTime = 0.0f;
  uint32_t mLastUpdateTick = 0;
  bool mUpdatedOnce = false;
};

// Creates the input manager with its mouse (device 0) and keyboard (device 1) unless it exists.
// Without a back end the engine's window events are used. The application announces the start
// ("Init Input...") and the end ("Destroy Input...") itself.
bool InitInput(bool unused = false, std::unique_ptr<InputBackend> backend = nullptr);
// Polls the devices; always true (the frame's update chain goes on).
bool UpdateInput();
// Deletes the input manager.
void DeInitInput();
// ResetDevices when the flag is set, else ClearDeviceStates.
void ResetOrClearDevices(bool reset);
