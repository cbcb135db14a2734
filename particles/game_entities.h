// The game's own engine entity classes. "BaseGameEntity_cl" carries the models of game objects,
// previews and medals; "Emitter_cl" starts one particle effect where the engine places it (for
// example from a scene the engine stored). Both are made by class name through the engine's
// entity class registry; neither does any work per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/entity.h"
#include "engine/render/model_entity.h"

class ParticleEffect;

// One entry of a class's variable table: the variables the engine may set by name.
struct GameEntityVariable {
  enum class Type { Bool, String };
  const char* name;
  Type type;
  const char* defaultValue;
  int maxLength;  // characters a string takes (0 for other types)
  const char* description;
};

class BaseGameEntity_cl : public eng::ModelEntity {
 public:
  static constexpr const char* kClassName = "BaseGameEntity_cl";

  BaseGameEntity_cl();
  ~BaseGameEntity_cl() override;

  // The engine's creator of the class.
  static std::unique_ptr<eng::Entity> Create();
  // The class's record (name, no base class, creator).
  static eng::EntityClass GetClassRecord();
  // The variables the class adds to the engine entity's (none).
  static const std::vector<GameEntityVariable>& GetVariableTable();
  virtual const char* GetClassName() const { return kClassName; }

  // Sets a variable of the class's table from its text form; false for an unknown name or a
  // value the variable cannot take.
  virtual bool SetVariable(const char* name, const char* value);

  // The main entity of the game object this entity belongs to, or null.
  eng::Entity* GetOwnerEntity() const { return mOwnerEntity; }
  void SetOwnerEntity(eng::Entity* owner) { mOwnerEntity = owner; }

  // Sets or clears the shadow bit (31) of the visible bitmask, keeping the other bits, and the
  // cast-shadows flag.
  void EnableShadows(bool on);
  bool GetCastShadows() const { return mCastShadows; }

  // The first call switches thinking off: the entity does nothing per frame.
  void PreThinkFunction() override;
  void ThinkFunction() override;

 private:
  eng::Entity* mOwnerEntity = nullptr;
  bool mCastShadows = true;
};

class Emitter_cl : public BaseGameEntity_cl {
 public:
  static constexpr const char* kClassName = "Emitter_cl";
  static constexpr int kMaxEmitterFileLength = 260;

  Emitter_cl();
  // Releases the effect through the particle manager while one exists.
  ~Emitter_cl() override;

  static std::unique_ptr<eng::Entity> Create();
  // The class's record (name, base "BaseGameEntity_cl", creator).
  static eng::EntityClass GetClassRecord();
  // "EmitterFile" (string of up to 260 characters, default "default") and "Active" (boolean,
  // default "TRUE"), in that order.
  static const std::vector<GameEntityVariable>& GetVariableTable();
  const char* GetClassName() const override { return kClassName; }

  // A new "EmitterFile" releases an effect started from the old one (InitFunction then starts
  // the new one).
  bool SetVariable(const char* name, const char* value) override;

  // When active, starts the effect named by the emitter file at the entity's position. The
  // effect stays there; moving the entity later does not move it.
  void InitFunction() override;

  bool IsActive() const { return mActive; }
  const std::string& GetEmitterFile() const { return mEmitterFile; }
  ParticleEffect* GetEffect() const { return mEffect; }
  // Takes an effect made by the particle manager as the emitter's own (released with the
  // emitter), in place of one started from the emitter file; nothing when it has one already.
  void AdoptEffect(ParticleEffect* effect) {
    if (mEffect == nullptr) mEffect = effect;
  }

 private:
  bool mActive = true;
  std::string mEmitterFile = "default";
  ParticleEffect* mEffect = nullptr;
};

// Registers both classes with the registry unless a class of that name is known already.
// Answers how many were added.
int RegisterGameEntityClasses(eng::EntityClassRegistry& registry = eng::EntityClasses());
