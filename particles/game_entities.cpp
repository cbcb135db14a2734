/*
 * Describes two entity classes to the engine through records that hold a name and a creator
 * function, and ties one particle effect to the life of an emitter entity. An emitter is created,
 * takes its file name and active flag as text through SetVariable, and starts the effect in
 * InitFunction. The manager keeps ownership of that effect, so the emitter holds a plain pointer
 * and hands it back on a change of name or in its destructor.
 */
#include "particles/game_entities.h"

#include <strings.h>

#include <cstring>

#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// A boolean variable's text: "TRUE"/"FALSE" in any case, or "1"/"0".
bool ParseBool(const char* text, bool& value) {
  // Text that is neither form leaves `value` untouched, so a refused "Active" keeps the earlier
  // setting.
  if (text == nullptr) return false;
  if (strcasecmp(text, "TRUE") == 0 || std::strcmp(text, "1") == 0) {
    value = true;
    return true;
  }
  if (strcasecmp(text, "FALSE") == 0 || std::strcmp(text, "0") == 0) {
    value = false;
    return true;
  }
  return false;
}

}  // namespace

// ---- BaseGameEntity_cl --------------------------------------------------------------------

BaseGameEntity_cl::BaseGameEntity_cl() = default;
BaseGameEntity_cl::~BaseGameEntity_cl() = default;

std::unique_ptr<eng::Entity> BaseGameEntity_cl::Create() { return std::make_unique<BaseGameEntity_cl>(); }

eng::EntityClass BaseGameEntity_cl::GetClassRecord() {
  eng::EntityClass record;
  record.name = kClassName;
  record.create = &BaseGameEntity_cl::Create;
  record.description = "Entity that carries the model of a game object";
  return record;
}

const std::vector<GameEntityVariable>& BaseGameEntity_cl::GetVariableTable() {
  static const std::vector<GameEntityVariable> table;
  return table;
}

bool BaseGameEntity_cl::SetVariable(const char* /*name*/, const char* /*value*/) { return false; }

void BaseGameEntity_cl::EnableShadows(bool on) {
  const uint32_t mask = GetVisibleBitmask();
  // Only the shadow bit changes: a mask of 0x00000001 becomes 0x80000001 when on, and goes back to
  // 0x00000001 when off.
  SetVisibleBitmask(on ? (mask | eng::kVisibleInShadows) : (mask & ~eng::kVisibleInShadows));
  mCastShadows = on;
}

void BaseGameEntity_cl::PreThinkFunction() { SetThinkFunctionStatus(false); }
void BaseGameEntity_cl::ThinkFunction() { SetThinkFunctionStatus(false); }

// ---- Emitter_cl ---------------------------------------------------------------------------

Emitter_cl::Emitter_cl() = default;

Emitter_cl::~Emitter_cl() {
  if (mEffect != nullptr) {
    // The effect goes back through the manager and is not deleted here; once the manager is gone
    // the pointer is simply dropped.
    if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(mEffect);
    mEffect = nullptr;
  }
}

std::unique_ptr<eng::Entity> Emitter_cl::Create() { return std::make_unique<Emitter_cl>(); }

eng::EntityClass Emitter_cl::GetClassRecord() {
  eng::EntityClass record;
  record.name = kClassName;
  record.parent = BaseGameEntity_cl::kClassName;
  record.create = &Emitter_cl::Create;
  record.description = "Entity that starts a particle effect where it is placed";
  return record;
}

const std::vector<GameEntityVariable>& Emitter_cl::GetVariableTable() {
  static const std::vector<GameEntityVariable> table = {
      {"EmitterFile", GameEntityVariable::Type::String, "default", kMaxEmitterFileLength, "EmitterFile"},
      {"Active", GameEntityVariable::Type::Bool, "TRUE", 0, "Active"},
  };
  return table;
}

bool Emitter_cl::SetVariable(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  if (std::strcmp(name, "EmitterFile") == 0) {
    // The limit is inclusive: 260 characters pass, 261 are refused before anything has changed, so
    // a running effect and its name stay.
    if (std::strlen(value) > static_cast<size_t>(kMaxEmitterFileLength)) return false;
    // The engine starts an emitter's effect when it adds the entity, before the creator names the
    // file: the effect of the old name goes, so that the next InitFunction starts the named one.
    if (mEffect != nullptr && mEmitterFile != value) {
      if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(mEffect);
      mEffect = nullptr;
    }
    // Stored after the test above, which needs the old name to tell a real change from a repeat; a
    // repeated name leaves the effect running.
    mEmitterFile = value;
    return true;
  }
  // Only sets the flag that InitFunction reads; an effect already running is not released by
  // "FALSE".
  if (std::strcmp(name, "Active") == 0) return ParseBool(value, mActive);
  return BaseGameEntity_cl::SetVariable(name, value);
}

void Emitter_cl::InitFunction() {
  BaseGameEntity_cl::InitFunction();
  // A second call keeps the effect already held, whether started here or adopted, so none is
  // started twice.
  if (!mActive || mEffect != nullptr) return;
  ParticleManager* manager = ParticleManager::Get();
  if (manager == nullptr) return;
  mEffect = manager->CreateEffect(mEmitterFile.c_str());
  if (mEffect != nullptr) mEffect->SetPosition(GetPosition());
}

int RegisterGameEntityClasses(eng::EntityClassRegistry& registry) {
  int added = 0;
  // Register runs only for an unknown name and only a success is counted, so the answer is 0 when
  // both names are known.
  if (!registry.IsRegistered(BaseGameEntity_cl::kClassName) && registry.Register(BaseGameEntity_cl::GetClassRecord())) ++added;
  if (!registry.IsRegistered(Emitter_cl::kClassName) && registry.Register(Emitter_cl::GetClassRecord())) ++added;
  return added;
}
