// The action dispatcher: numbered actions with a name and a handler, routed when executed to the
// one active named ActionContext. Activating a context makes its short name the input manager's
// current context. The GUI's context is the UIContext ("UIContext", short name "ui"), whose
// handler is the UI manager's keyboard navigation.
#pragma once

#include <map>

#include "baselib/blstring.h"
#include "baselib/singleton.h"

using UIActionHandler = void (*)(float value);

class ActionContext {
 public:
  // Registers with the dispatcher (when it exists).
  ActionContext(const char* name, const char* shortName);
  // Unregisters (deactivating it when active).
  virtual ~ActionContext();
  ActionContext(const ActionContext&) = delete;
  ActionContext& operator=(const ActionContext&) = delete;

  virtual void HandleAction(int actionId, float value) = 0;
  // The input manager's current context becomes the short name.
  virtual void Activate();
  virtual void Deactivate() {}

  const BLString& GetContextName() const { return mName; }
  const BLString& GetShortName() const { return mShortName; }
  bool IsActive() const { return mActive; }

 private:
  friend class ActionDispatcher;
  BLString mName;
  BLString mShortName;
  bool mActive = false;
};

class ActionDispatcher : public BLSingleton<ActionDispatcher> {
 public:
  ActionDispatcher() = default;
  ~ActionDispatcher();

  // Nothing for a null handler; a known id keeps its record and logs a warning.
  void Add(int id, const char* name, UIActionHandler handler);
  // The active context handles a known id (nothing without one); an unknown id is logged.
  void Execute(int id, float value);
  void RegisterContext(ActionContext* context);
  void UnregisterContext(ActionContext* context);
  void SetActiveContext(ActionContext* context);
  void DeactivateContext(ActionContext* context);
  ActionContext* GetActiveContext() const { return mActive; }
  // Hands every action's name and handler to the input manager.
  void RegisterWithInput();
  void Init() {}
  // Forgets every action and context (the contexts stay alive and unregistered).
  void Clear();

  bool HasAction(int id) const { return mActions.count(id) != 0; }
  const char* GetActionName(int id) const;
  ActionContext* FindContext(const char* name) const;

 private:
  struct Action {
    int id = 0;
    BLString name;
    UIActionHandler handler = nullptr;
  };
  struct NoCaseLess {
    bool operator()(const BLString& a, const BLString& b) const;
  };
  std::map<int, Action> mActions;
  std::map<BLString, ActionContext*, NoCaseLess> mContexts;
  ActionContext* mActive = nullptr;
};

// The GUI's context: its actions go to UIManager::OnAction.
class UIContext final : public ActionContext {
 public:
  UIContext() : ActionContext("UIContext", "ui") {}
  void HandleAction(int actionId, float value) override;
};
