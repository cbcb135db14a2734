// Shared pieces of the action tests: a scripted test action whose steps and ends are logged, a
// mission whose hook answers the test sets, a session with a clock, and a fixture with one scene
// holding units.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "tests/game/scene/scene_test_support.h"

namespace actiontest {

// What happened, in order: "A.update", "A.end(1)", "A.destroy", "start:A", "end:A", "abort:A".
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
inline bool Logged(const std::string& line) {
  for (const std::string& entry : Log())
    if (entry == line) return true;
  return false;
}
inline int IndexOf(const std::string& line) {
  for (size_t k = 0; k < Log().size(); ++k)
    if (Log()[k] == line) return static_cast<int>(k);
  return -1;
}

// An action named by its label that answers a scripted result per step (the last one repeats)
// and may run a callback inside its Update.
class TestAction : public EActionClass<TestAction> {
 public:
  static constexpr const char* kClassName = "ETestAction";

  TestAction() = default;
  ~TestAction() override { Log().push_back(Label() + ".destroy"); }
  bool Init(EGenericObject* owner, const char* label, std::vector<EActionResult> results = {AR_RUNNING}) {
    SetOwner(owner);
    SetLabel(label);
    mResults = std::move(results);
    return true;
  }
  EActionResult Update() override {
    Log().push_back(Label() + ".update");
    ++updates;
    if (onUpdate) onUpdate(*this);
    if (mResults.empty()) return AR_RUNNING;
    const EActionResult result = mResults.front();
    if (mResults.size() > 1) mResults.erase(mResults.begin());
    return result;
  }
  void OnEnd(bool aborted) override { Log().push_back(Label() + ".end(" + (aborted ? "1" : "0") + ")"); }
  // Slot 1 carries the action itself, so that the test mission knows which one it is asked about.
  EActionInfo& GetInfo(EActionInfo& out) override {
    EAction::GetInfo(out);
    out.SetPointer(1, this);
    return out;
  }
  std::string Label() const { return GetLabel().GetText(); }

  std::function<void(TestAction&)> onUpdate;
  int updates = 0;

 private:
  std::vector<EActionResult> mResults;
};

// The label of the action a hook is asked about.
inline std::string LabelOf(const char* className, EActionInfo* info) {
  const auto* action = static_cast<const EAction*>(info->GetPointer(1));
  return action != nullptr ? std::string(action->GetLabel().GetText()) : std::string(className);
}

// Answers 0 unless the test set an answer for the action's label; logs every question.
class TestMission : public EMission {
 public:
  int32_t OnActionStart(const char* className, EActionInfo* info) override {
    const std::string label = LabelOf(className, info);
    Log().push_back("start:" + label);
    if (onStart) onStart(label);
    return Answer(start, label);
  }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    const std::string label = LabelOf(className, info);
    Log().push_back("end:" + label);
    return Answer(end, label);
  }
  int32_t OnActionAbort(const char* className, EActionInfo* info) override {
    const std::string label = LabelOf(className, info);
    Log().push_back("abort:" + label);
    return Answer(abort, label);
  }
  std::map<std::string, int32_t> start, end, abort;
  std::function<void(const std::string&)> onStart;

 private:
  static int32_t Answer(std::map<std::string, int32_t>& answers, const std::string& label) {
    auto found = answers.find(label);
    return found != answers.end() ? found->second : 0;
  }
};

// A session with a clock the test sets and the test mission.
class ClockSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  float GetTickLength() const override { return tickLength; }
  float GetGameTime() const override { return gameTime; }
  bool IsHostingPeers() const override { return hostingPeers; }
  bool IsMultiplayerSession() const override { return hostingPeers; }
  bool IsHostSession() const override { return hostingPeers; }
  EMission* GetMission() const override { return mission; }
  bool exists = true;
  float tickLength = 0.05f;
  float gameTime = 0.0f;
  bool hostingPeers = false;
  EMission* mission = nullptr;
};

class ParticleEvents : public SceneNetEvents {
 public:
  void QueueRunParticleEffect(const RunParticleEffect& event) override { events.push_back(event); }
  std::vector<RunParticleEffect> events;
};

// A game object of a kind, with a vehicle module number the test sets.
class Unit : public EGenericObject {
 public:
  explicit Unit(uint32_t kind) : EGenericObject(kind) {}
  int GetVehicleModuleNumber() const override { return module; }
  int module = 0;
};

class ActionFixture : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Log().clear();
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneNetEvents(&particles_);
  }
  void TearDown() override {
    SetSceneNetEvents(nullptr);
    SceneFixture::TearDown();
  }
  // A unit added to the scene (the scene owns it).
  Unit* AddUnit(uint32_t kind = AK_VEHICLE, eng::Vec3 position = {0.0f, 0.0f, 0.0f}) {
    auto* unit = new Unit(kind);
    unit->mPosition = position;
    EXPECT_NE(Add(unit), nullptr);
    return unit;
  }
  // A test action pushed onto the unit's list.
  TestAction* Push(EGenericObject& owner, const char* label, std::vector<EActionResult> results = {AR_RUNNING},
                   EActionPushMode mode = APM_APPEND) {
    return owner.PushAction<TestAction>(mode, label, std::move(results));
  }
  // The labels of a list, head first (class names for actions without a label).
  static std::vector<std::string> Labels(const EActionList& list) {
    std::vector<std::string> labels;
    for (int k = 0; k < list.GetCount(); ++k) {
      const EAction* action = list.GetAt(k);
      labels.emplace_back(action->GetLabel().IsEmpty() ? action->GetName() : action->GetLabel().GetText());
    }
    return labels;
  }

  TestMission mission_;
  ClockSession session_;
  ParticleEvents particles_;
};

}  // namespace actiontest
