/*
 * Connects the controls of input devices with named actions and offers this to the program and the
 * console. InitInput creates the one global manager with a mouse and a keyboard, UpdateInput polls
 * them, and DeInitInput or the exit guard deletes everything. RegisterAction must come before
 * Bind, which records the binding in mBindings and also gives the control a copy of the handler.
 * Dispatch then picks the handler by the manager's current context and asks the manager whether to
 * invert the value. Hard handlers sit on the control beside these bindings and ignore contexts.
 */
#include "input/inputmgr.h"

#include <utility>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "input/backend.h"
#include "input/devices.h"
#include "input/engine_backend.h"

namespace {

// Null before InitInput and after DeInitInput, so users of Get() must check it.
InputManager* gInputManager = nullptr;

// Deletes a manager that is still alive at program exit.
struct InputManagerGuard {
  ~InputManagerGuard() {
    InputManager* manager = gInputManager;
    // Cleared before the delete, so that Get() no longer hands out a manager that is being
    // destroyed.
    gInputManager = nullptr;
    delete manager;
  }
};

// "context.action" -> ("context", "action"); without a point the context is empty.
void SplitActionName(const char* name, BLString& context, BLString& action) {
  const BLString text(name);
  const int point = text.Find('.');
  if (point < 0) {
    context = "";
    action = text;
    return;
  }
  context = text.Left(point);
  action = text.Mid(point + 1, text.GetLength());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// InputControl

InputControl::InputControl(const BLString& name, const BLWString& displayId, int type, int code,
                           int maximum)
    : mDisplayId(displayId), mSerialName(""), mName(name), mType(type), mCode(code), mMaximum(maximum) {
  BLConsoleDebugLogPrintf("Control \"%s\": serial name \"%s\"", mName.GetText(), mSerialName.GetText());
}

// Runs at most one handler: the one for the current context hides the global one, which serves
// only as a fallback when the control has no entry for that context.
void InputControl::Dispatch(float value) {
  static const BLString kGlobalContext("");
  const BLString& context = mManager != nullptr ? mManager->GetContext() : kGlobalContext;
  const InputAction* found = mContexts.FindValue(context);
  if (found == nullptr) found = mContexts.FindValue(kGlobalContext);
  if (found == nullptr) return;
  // Copied: the handler may unbind this very control.
  const InputAction handler = *found;
  // An action may be registered with a null handler. Bound in the current context, it silences the
  // control there, since the global handler is then not tried.
  if (handler == nullptr) return;
  // Inversion flips the sign, so 0.5 arrives as -0.5.
  if (mManager != nullptr && mManager->IsInverted(this, context)) value = -value;
  handler(value);
}

// Passes the value on as it is, without context or inversion.
void InputControl::RunHardHandler(float value) {
  if (!mHardHandler) return;
  // Copied: the handler may replace or remove itself while it runs.
  const InputHardHandler handler = mHardHandler;
  handler(value);
}

// The first handler for a context stays until RemoveContext. Bind treats its own record the same
// way, which keeps the two in step.
void InputControl::AddContextHandler(const BLString& context, InputAction handler) {
  if (mContexts.Find(context) != nullptr) return;
  mContexts.Insert(context, handler);
}

void InputControl::RemoveContext(const BLString& context) { mContexts.Remove(context); }

// ---------------------------------------------------------------------------------------------
// InputManager: life cycle and devices

InputManager::InputManager(std::unique_ptr<InputBackend> backend) : mBackend(std::move(backend)) {
  // Passing no back end selects the engine's.
  if (!mBackend) mBackend = std::make_unique<EngineInputBackend>();
  mBackend->Init();
}

InputManager::~InputManager() {
  // Stopped first, so that the back end takes in no more events while the devices are being
  // deleted.
  mBackend->DeInit();
  // Reaches the controls through their pointers, so it has to run while the devices that own them
  // still exist.
  UnbindAll();
  // Devices delete their controls; the control list only referred to them.
  for (auto* node = mDevices.First(); node != nullptr; node = mDevices.Next(node)) delete node->mValue;
  mDevices.Clear();
  mControls.clear();
  mMouse = nullptr;
  mKeyboard = nullptr;
}

InputManager* InputManager::Get() { return gInputManager; }

// Takes ownership: devices still registered are deleted with the manager. The flags only say how
// to count the device; mMouse and mKeyboard are set only if it really is a MouseDevice or
// KeyboardDevice, and the latest one registered wins.
int InputManager::RegisterDevice(InputDevice* device, bool isMouse, bool isKeyboard) {
  if (isMouse) {
    if (auto* mouse = dynamic_cast<MouseDevice*>(device)) mMouse = mouse;
    ++mMouseCount;
  }
  if (isKeyboard) {
    if (auto* keyboard = dynamic_cast<KeyboardDevice*>(device)) mKeyboard = keyboard;
    ++mKeyboardCount;
  }
  const int id = mNextDeviceId++;
  // UnregisterDevice finds the device by this id, so it must equal the key used in mDevices.
  device->SetId(id);
  mDevices.Insert(id, device);
  BLConsoleDebugPrintf("Device %i (\"%s\") registered%s", id, device->GetName().GetText(), "");
  return id;
}

// Only takes the device off the list; deleting it is then up to the caller.
void InputManager::UnregisterDevice(InputDevice* device) {
  if (device == nullptr) return;
  auto* node = mDevices.Find(device->GetId());
  // The pointer is compared too, so a device that was never registered cannot remove another one
  // that has the same id.
  if (node == nullptr || node->mValue != device) return;
  mDevices.RemoveNode(node);
  // The typed pointers must not outlive the registration. No other mouse or keyboard takes the
  // place.
  if (mMouse == device) mMouse = nullptr;
  if (mKeyboard == device) mKeyboard = nullptr;
}

// Returns null for an id that is not registered.
InputDevice* InputManager::GetDevice(int id) const {
  InputDevice* const* device = mDevices.FindValue(id);
  return device != nullptr ? *device : nullptr;
}

void InputManager::ListDevices() const {
  BLConsolePrint("Input devices:\n");
  for (auto* node = mDevices.First(); node != nullptr; node = mDevices.Next(node))
    BLConsolePrint("%i: %s (%i controls)\n", node->mKey, node->mValue->GetName().GetText(),
                   node->mValue->GetControlCount());
}

void InputManager::ForEachDevice(const std::function<void(InputDevice&)>& fn) {
  // A handler run by a device may register or unregister devices.
  mDevices.SetIterating(true);
  for (auto* node = mDevices.First(); node != nullptr; node = mDevices.Next(node)) fn(*node->mValue);
  mDevices.SetIterating(false);
}

// ---------------------------------------------------------------------------------------------
// Controls

void InputManager::AddControl(InputControl* control) {
  if (control == nullptr) return;
  control->mManager = this;
  // This index is the control's key in mBindings, so it must stay the same as long as bindings
  // exist.
  control->mListIndex = static_cast<int>(mControls.size());
  mControls.push_back(control);
}

// Searches the controls given to AddControl, whether or not their device is registered; the first
// with the name wins.
InputControl* InputManager::FindControl(const char* name) const {
  const BLString wanted(name);
  for (InputControl* control : mControls)
    if (control->GetName() == wanted) return control;
  return nullptr;
}

// Asks the registered devices instead of the control list, so each device's own lookup decides
// what matches.
InputControl* InputManager::FindControlInDevices(const char* name) const {
  for (auto* node = mDevices.First(); node != nullptr; node = mDevices.Next(node))
    if (InputControl* control = node->mValue->FindControlByName(name)) return control;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Actions

void InputManager::RegisterAction(const char* name, InputAction handler) {
  const BLString key(name);
  // Registering a name again replaces the handler for later Bind calls only. Controls already
  // bound keep the copy they were given.
  if (InputAction* existing = mActions.FindValue(key)) {
    *existing = handler;
    return;
  }
  mActions.Insert(key, handler);
}

// Null means either an unknown action or one registered without a handler; HasAction tells them
// apart.
InputAction InputManager::GetActionHandler(const char* name) const {
  const InputAction* handler = mActions.FindValue(BLString(name));
  return handler != nullptr ? *handler : nullptr;
}

bool InputManager::HasAction(const char* name) const { return mActions.Find(BLString(name)) != nullptr; }

// Expects the bare action name, as bindings store it, and looks in every context. With "jump"
// bound as "game.jump", asking for "jump" gives true and asking for "game.jump" gives false.
bool InputManager::IsActionBound(const char* action) const {
  const BLString wanted(action);
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    const auto& contexts = entry->mValue.contexts;
    for (auto* binding = contexts.First(); binding != nullptr; binding = contexts.Next(binding))
      if (binding->mValue.action == wanted) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Bindings

bool InputManager::Bind(const char* controlName, const char* actionName) {
  // The control must have been added and the action registered beforehand. The context is not
  // checked, so any name before the point will do.
  InputControl* control = FindControl(controlName);
  if (control == nullptr) {
    BLConsolePrintf("?InputManager::Bind(): unknown control \"%s\"\n", controlName);
    return false;
  }
  BLString context, action;
  SplitActionName(actionName, context, action);
  const InputAction* handler = mActions.FindValue(action);
  if (handler == nullptr) {
    BLConsolePrintf("?InputManager::Bind(): unknown action \"%s\"\n", action.GetText());
    return false;
  }
  const InputAction handlerNow = *handler;

  // A control gets an entry with its first binding and loses it with its last, so the entries in
  // mBindings are the bound controls.
  auto* entry = mBindings.Find(control->mListIndex);
  if (entry == nullptr) {
    entry = mBindings.Insert(control->mListIndex, ControlBindings{});
    entry->mValue.control = control;
  }

  // An action bound to several controls keeps one invert setting.
  InputBinding binding{action, 0};
  // Looks through every control and context. If "look" is already inverted on one control, a
  // second control bound to it starts inverted as well; should the existing settings differ, the
  // last one found counts.
  for (auto* other = mBindings.First(); other != nullptr; other = mBindings.Next(other)) {
    const auto& contexts = other->mValue.contexts;
    for (auto* existing = contexts.First(); existing != nullptr; existing = contexts.Next(existing))
      if (existing->mValue.action == action) binding.invert = existing->mValue.invert;
  }

  // A control keeps its first binding in a context; rebinding means unbinding first.
  if (entry->mValue.contexts.Find(context) == nullptr) entry->mValue.contexts.Insert(context, binding);
  // Does nothing if the context is already taken, just like the insertion above. With "game.jump"
  // on a control, binding "game.fire" to it leaves jump in place in both records, and the call
  // still returns true.
  control->AddContextHandler(context, handlerNow);
  return true;
}

// Removes the action from every control that has it in exactly this context. Only an unknown
// action makes it fail; a known one that is bound nowhere still gives true.
bool InputManager::UnBind(const char* actionName) {
  BLString context, action;
  SplitActionName(actionName, context, action);
  if (!HasAction(action)) {
    BLConsolePrintf("?InputManager::UnBind(): unknown action \"%s\"\n", action.GetText());
    return false;
  }
  // Entries are removed inside the loop, so the list is marked as being walked.
  mBindings.SetIterating(true);
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    auto& contexts = entry->mValue.contexts;
    auto* binding = contexts.Find(context);
    // The control may carry a different action in this context, which must stay.
    if (binding == nullptr || binding->mValue.action != action) continue;
    // Both records have to go. With only the binding removed, Dispatch would still find the
    // handler in the control.
    entry->mValue.control->RemoveContext(context);
    contexts.RemoveNode(binding);
    if (contexts.GetCount() == 0) mBindings.RemoveNode(entry);
  }
  mBindings.SetIterating(false);
  return true;
}

// The controls are cleared first, because mBindings is what leads to them.
void InputManager::UnbindAll() {
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry))
    entry->mValue.control->ClearContexts();
  mBindings.Clear();
}

// A control has one hard handler, and a new one replaces it, unlike Bind, which keeps the first.
bool InputManager::HardBind(const char* controlName, InputHardHandler handler) {
  InputControl* control = FindControl(controlName);
  if (control == nullptr) {
    BLConsolePrintf("?InputManager::HardBind(): unknown control \"%s\"\n", controlName);
    return false;
  }
  control->SetHardHandler(std::move(handler));
  return true;
}

void InputManager::HardUnbind(const char* controlName) {
  InputControl* control = FindControl(controlName);
  if (control == nullptr) {
    BLConsolePrintf("?InputManager::HardUnbind(): unknown control \"%s\"\n", controlName);
    return;
  }
  // An empty handler makes RunHardHandler return without a call.
  control->SetHardHandler(nullptr);
}

void InputManager::HardUnbindAll() {
  for (InputControl* control : mControls) control->SetHardHandler(nullptr);
}

// Returns null if the control has no binding in exactly this context. The pointer leads into
// mBindings, so it must not be kept past an unbind.
InputBinding* InputManager::GetBinding(const InputControl* control, const char* context) const {
  // An index means something only to the manager that gave it out; another manager's control with
  // index 3 would find an unrelated entry here.
  if (control == nullptr || control->mManager != this) return nullptr;
  auto* entry = mBindings.Find(control->mListIndex);
  if (entry == nullptr) return nullptr;
  return entry->mValue.contexts.FindValue(BLString(context));
}

// Several controls may carry the action; the first one found is returned. The context must match
// exactly, with no fallback to the global one.
InputControl* InputManager::FindControlForAction(const char* actionName) const {
  BLString context, action;
  SplitActionName(actionName, context, action);
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    const InputBinding* binding = entry->mValue.contexts.FindValue(context);
    if (binding != nullptr && binding->action == action) return entry->mValue.control;
  }
  return nullptr;
}

// Changes this control's binding alone and does nothing if there is none. Other controls with the
// same action keep their setting, which SetInvertForAction would change as well.
void InputManager::SetInvert(const InputControl* control, const char* context, bool invert) {
  if (InputBinding* binding = GetBinding(control, context)) binding->invert = invert ? 1 : 0;
}

void InputManager::ToggleInvert(const InputControl* control, const char* context) {
  if (InputBinding* binding = GetBinding(control, context)) binding->invert = binding->invert ? 0 : 1;
}

// A control without a binding in the context counts as not inverted.
bool InputManager::IsInverted(const InputControl* control, const char* context) const {
  const InputBinding* binding = GetBinding(control, context);
  return binding != nullptr && binding->invert != 0;
}

// Takes context and action separately, not joined by a point, and sets every control that has the
// action in that context.
void InputManager::SetInvertForAction(const char* context, const char* action, bool invert) {
  const BLString wantedContext(context);
  const BLString wantedAction(action);
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    InputBinding* binding = entry->mValue.contexts.FindValue(wantedContext);
    if (binding != nullptr && binding->action == wantedAction) binding->invert = invert ? 1 : 0;
  }
}

// Adds to the map without clearing it, so calls for several contexts can gather into one. An
// action bound to two controls gets two names in its list.
void InputManager::CollectBindings(const char* context,
                                   std::map<BLString, std::vector<BLString>>& out) const {
  const BLString wanted(context);
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    const InputBinding* binding = entry->mValue.contexts.FindValue(wanted);
    if (binding != nullptr) out[binding->action].push_back(entry->mValue.control->GetName());
  }
}

void InputManager::ListBindings() const {
  BLConsolePrint("!Actions bound:\n");
  for (auto* entry = mBindings.First(); entry != nullptr; entry = mBindings.Next(entry)) {
    const char* control = entry->mValue.control->GetName().GetText();
    const auto& contexts = entry->mValue.contexts;
    for (auto* binding = contexts.First(); binding != nullptr; binding = contexts.Next(binding)) {
      // The key of this inner list is the context; global bindings are printed without a prefix.
      if (binding->mKey.IsEmpty())
        BLConsolePrint("%s: %s", binding->mValue.action.GetText(), control);
      else
        BLConsolePrint("%s.%s: %s", binding->mKey.GetText(), binding->mValue.action.GetText(), control);
    }
  }
  BLConsolePrint("--------");
  BLConsolePrint("!Actions unbound:\n");
  // Bound in any context is enough to keep an action off this list.
  for (auto* action = mActions.First(); action != nullptr; action = mActions.Next(action))
    if (!IsActionBound(action->mKey)) BLConsolePrint("%s", action->mKey.GetText());
  BLConsolePrint("--------");
}

// A control's name takes precedence over an action of the same name. The answer is empty if the
// name is neither a control nor a bound action.
std::optional<InputDisplayName> InputManager::LookupDisplayName(const char* name) const {
  const InputControl* control = FindControl(name);
  // Not a control: an action, split into context and action as Bind splits it.
  if (control == nullptr) control = FindControlForAction(name);
  if (control == nullptr) return std::nullopt;
  InputDisplayName answer;
  answer.control = control;
  // Without a string table the display id itself serves as the text.
  const BLStringTable* table = BLStringTable::GetInstance();
  answer.text = table != nullptr ? BLWString(table->Lookup(control->GetDisplayId().GetText()))
                                 : control->GetDisplayId();
  return answer;
}

// ---------------------------------------------------------------------------------------------
// Mode, polling and device state

void InputManager::SetMode(int mode) {
  // Devices hear only of real changes, not of the same mode set again.
  if (mode == mMode) return;
  mMode = mode;
  ForEachDevice([mode](InputDevice& device) { device.SetMode(mode); });
}

void InputManager::Update() {
  // A stopped back end leaves the devices unpolled and the frame time as it was.
  if (!mBackend->IsInitialized()) return;
  const uint32_t now = mBackend->GetTickCount();
  if (mFrameTimeSource) {
    mFrameTime = mFrameTimeSource();
  } else {
    // The subtraction is unsigned and so survives the wrap of the tick count: from 4294967290 to
    // 10 is 16 ms, or 0.016 s. The first update has nothing to compare with and takes 0.
    mFrameTime = mUpdatedOnce ? static_cast<float>(now - mLastUpdateTick) / 1000.0f : 0.0f;
  }
  // Kept up to date even when mFrameTimeSource supplies the time, so that removing the source
  // causes no huge step.
  mLastUpdateTick = now;
  mUpdatedOnce = true;
  // Polled last, so that handlers run by a device read the new frame time.
  ForEachDevice([](InputDevice& device) { device.Poll(); });
}

void InputManager::ResetDevices() {
  ForEachDevice([](InputDevice& device) { device.Reset(); });
}

void InputManager::ClearDeviceStates() {
  ForEachDevice([](InputDevice& device) { device.ClearState(); });
}

void InputManager::ReleaseAll() {
  ForEachDevice([](InputDevice& device) { device.ReleaseAll(); });
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool InitInput(bool /*unused*/, std::unique_ptr<InputBackend> backend) {
  // With a manager already running, the back end passed in is not used and is destroyed on return.
  if (gInputManager != nullptr) return true;
  auto* manager = new InputManager(std::move(backend));
  // Set before the devices are built, so Get() already works while BuildControls runs.
  gInputManager = manager;
  // Made after the back end started, so that it runs before the engine's event state goes.
  static InputManagerGuard guard;

  // The manager owns both devices once they are registered, and each has built its controls by
  // then.
  auto* mouse = new MouseDevice(*manager, manager->GetBackend());
  mouse->BuildControls();
  manager->RegisterDevice(mouse, true, false);
  auto* keyboard = new KeyboardDevice(*manager, manager->GetBackend());
  keyboard->BuildControls();
  manager->RegisterDevice(keyboard, false, true);
  return true;
}

// Returns true even when there is no manager to update.
bool UpdateInput() {
  if (gInputManager != nullptr) gInputManager->Update();
  return true;
}

// May be called without a manager, since deleting null does nothing. InitInput can build a new one
// afterwards, and the exit guard covers that one too.
void DeInitInput() {
  InputManager* manager = gInputManager;
  gInputManager = nullptr;
  delete manager;
}

void ResetOrClearDevices(bool reset) {
  if (gInputManager == nullptr) return;
  if (reset)
    gInputManager->ResetDevices();
  else
    gInputManager->ClearDeviceStates();
}

// ---------------------------------------------------------------------------------------------
// Console commands

namespace {

// An argument as typed; a quoted one ("Keyboard0.," names the comma key) loses its quotes.
BLString Unquote(const BLString& arg) {
  const int length = arg.GetLength();
  // The length check keeps a lone quote as it is. The example above has 13 characters with its
  // quotes, so the 11 from position 1 on remain.
  if (length >= 2 && arg[0] == '"' && arg[length - 1] == '"') return arg.Mid(1, length - 2);
  return arg;
}

// Takes the action first and then its controls, the reverse of the order in InputManager::Bind.
// Without arguments it lists the bindings.
bool CmdBind(const BLString& text) {
  InputManager* manager = InputManager::Get();
  if (manager == nullptr) return false;
  const BLCmdArgs args(text);
  if (args.GetCount() == 0) {
    manager->ListBindings();
    return true;
  }
  if (args.GetCount() == 1) {
    BLConsolePrint("Usage: bind <action> <control> [more controls]\n");
    return false;
  }
  const BLString action = Unquote(args.GetArg(0));
  bool allBound = true;
  for (int i = 1; i < args.GetCount(); ++i) {
    const BLString control = Unquote(args.GetArg(i));
    // A control that fails does not stop the rest: if the first of two is unknown, the second is
    // still bound and the command returns false.
    if (manager->Bind(control, action)) {
      BLConsoleDebugLogPrintf("Action %s bound to %s\n", action.GetText(), control.GetText());
    } else {
      BLConsolePrintf("?Could not bind action %s to %s\n", action.GetText(), control.GetText());
      allBound = false;
    }
  }
  return allBound;
}

// Each argument is an action of its own, with its context if it has one. An unknown action does
// not keep the others from being unbound, but makes the result false.
bool CmdUnbind(const BLString& text) {
  InputManager* manager = InputManager::Get();
  if (manager == nullptr) return false;
  const BLCmdArgs args(text);
  if (args.GetCount() == 0) {
    manager->ListBindings();
    return true;
  }
  bool allUnbound = true;
  for (int i = 0; i < args.GetCount(); ++i) {
    const BLString action = Unquote(args.GetArg(i));
    if (manager->UnBind(action))
      BLConsolePrint("%s unbound\n", action.GetText());
    else
      allUnbound = false;
  }
  return allUnbound;
}

// These objects exist from program start, before InitInput has run, so both commands check for a
// missing manager.
BLConsoleCommand gBindCommand("bind", &CmdBind);
BLConsoleCommand gUnbindCommand("unbind", &CmdUnbind);

}  // namespace
