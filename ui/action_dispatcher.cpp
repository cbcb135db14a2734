/*
 * Keeps two registries, actions by number and contexts by name, plus a pointer to the one active
 * context. Contexts enter and leave their registry from their own constructor and destructor, so
 * the dispatcher holds plain pointers and owns none of them. Execute checks the number against the
 * action registry and passes it to the active context. The handler stored with an action is not
 * called here; it goes to the input manager through RegisterWithInput.
 */
#include "ui/action_dispatcher.h"

#include <strings.h>

#include "baselib/console.h"
#include "input/inputmgr.h"
#include "ui/manager.h"

// ---------------------------------------------------------------------------------------------
// ActionContext

ActionContext::ActionContext(const char* name, const char* shortName) : mName(name), mShortName(shortName) {
  // Only the pointer may be stored at this point, because the derived part of the object is not
  // built yet.
  if (ActionDispatcher* dispatcher = ActionDispatcher::Get()) dispatcher->RegisterContext(this);
}

ActionContext::~ActionContext() {
  ActionDispatcher* dispatcher = ActionDispatcher::Get();
  // A context refused for a duplicate name is not the one found under that name, so it must leave
  // the other's entry alone and is only deactivated when active. The derived part is already gone
  // here, so Deactivate runs as the empty base version.
  if (dispatcher != nullptr && dispatcher->FindContext(mName.GetText()) == this) dispatcher->UnregisterContext(this);
  else if (dispatcher != nullptr && dispatcher->GetActiveContext() == this) dispatcher->DeactivateContext(this);
}

void ActionContext::Activate() {
  if (InputManager* input = InputManager::Get()) input->SetContext(mShortName);
}

// ---------------------------------------------------------------------------------------------
// ActionDispatcher

bool ActionDispatcher::NoCaseLess::operator()(const BLString& a, const BLString& b) const {
  // Names that differ only in case are one key: "Menu" and "menu" cannot both be registered.
  return strcasecmp(a.GetText(), b.GetText()) < 0;
}

ActionDispatcher::~ActionDispatcher() { Clear(); }

void ActionDispatcher::Add(int id, const char* name, UIActionHandler handler) {
  if (handler == nullptr) return;
  const auto it = mActions.find(id);
  if (it != mActions.end()) {
    BLConsolePrintf("!ActionDispatcher::Add(): Action ID %d(\"%s\") already registered as \"%s\"", id,
                    name != nullptr ? name : "", it->second.name.GetText());
    return;
  }
  mActions[id] = Action{id, BLString(name != nullptr ? name : ""), handler};
  BLConsoleDebugLogPrintf("ActionDispatcher: action %s(%d) registered", name != nullptr ? name : "", id);
}

void ActionDispatcher::Execute(int id, float value) {
  if (mActions.count(id) == 0) {
    BLConsolePrintf("?ActionDispatcher::Execute(): unknown action %d", id);
    return;
  }
  if (mActive != nullptr) mActive->HandleAction(id, value);
}

const char* ActionDispatcher::GetActionName(int id) const {
  const auto it = mActions.find(id);
  return it != mActions.end() ? it->second.name.GetText() : nullptr;
}

ActionContext* ActionDispatcher::FindContext(const char* name) const {
  const auto it = mContexts.find(BLString(name != nullptr ? name : ""));
  return it != mContexts.end() ? it->second : nullptr;
}

void ActionDispatcher::RegisterContext(ActionContext* context) {
  if (context == nullptr) return;
  if (mContexts.count(context->mName) != 0) {
    BLConsolePrintf("!ActionDispatcher::RegisterContext(): context \"%s\" already registered", context->mName.GetText());
    return;
  }
  mContexts[context->mName] = context;
  BLConsoleDebugPrintf("ActionDispatcher: context \"%s\" registered", context->mName.GetText());
}

void ActionDispatcher::UnregisterContext(ActionContext* context) {
  if (context == nullptr) return;
  const auto it = mContexts.find(context->mName);
  // Another context under the same name counts as unknown too.
  if (it == mContexts.end() || it->second != context) {
    BLConsolePrintf("?ActionDispatcher::UnregisterContext(): unknown context \"%s\"", context->mName.GetText());
    return;
  }
  // Deactivated before the entry goes, so mActive does not keep pointing at a context that is
  // being destroyed.
  if (context == mActive || context->mActive) DeactivateContext(context);
  mContexts.erase(it);
  BLConsoleDebugPrintf("ActionDispatcher: context \"%s\" unregistered", context->mName.GetText());
}

void ActionDispatcher::SetActiveContext(ActionContext* context) {
  if (context == nullptr) return;
  // Setting the context that is already active takes it through Deactivate and Activate again.
  if (mActive != nullptr) {
    mActive->Deactivate();
    mActive->mActive = false;
  }
  // Both marks are set before Activate runs, so an override that asks the dispatcher finds itself
  // active.
  mActive = context;
  context->mActive = true;
  context->Activate();
}

void ActionDispatcher::DeactivateContext(ActionContext* context) {
  if (context == nullptr) return;
  context->Deactivate();
  context->mActive = false;
  if (context == mActive) mActive = nullptr;
}

void ActionDispatcher::RegisterWithInput() {
  InputManager* input = InputManager::Get();
  if (input == nullptr) return;
  // Hands over the actions added so far; one added later needs another call.
  for (const auto& [id, action] : mActions) input->RegisterAction(action.name.GetText(), action.handler);
}

void ActionDispatcher::Clear() {
  mActions.clear();
  mContexts.clear();
  mActive = nullptr;
}

// ---------------------------------------------------------------------------------------------
// UIContext

void UIContext::HandleAction(int actionId, float value) {
  if (UIManager* manager = UIManager::Get()) manager->OnAction(actionId, value);
}
