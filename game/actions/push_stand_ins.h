// The stand-in that the push operations of game objects queue for action classes whose own work
// has not landed yet. One class serves every such name: it answers the class name it was made
// for (so missions, the type table, the current-action tests and recordings see that class),
// keeps the push operation's arguments in its action record (GetInfo) and in its stored form
// (as the stand-ins of game/actions/stand_in_actions.h store theirs), and ends in its first step.
//
// kPushStandInNames lists the names: a class whose work lands is dropped from the list, and its
// push operation (game/objects/generic_object_push.cpp) pushes the class itself. A registered
// class of a listed name always wins: the stand-in is only made by name when the action factory
// has no class of that name.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/actions/stand_in_actions.h"

class EGenericObject;

// One argument of a push operation as the stand-in keeps it.
struct EPushStandInArg {
  enum Kind : uint8_t { kObject, kOptionalObject, kInt, kFloat, kText };
  Kind kind = kInt;
  EGenericObject* object = nullptr;
  int32_t number = 0;
  float value = 0.0f;
  const char* text = nullptr;

  // A target the action needs (a missing one refuses the initialisation) or may go without.
  static EPushStandInArg Object(EGenericObject* o) { return {kObject, o, 0, 0.0f, nullptr}; }
  static EPushStandInArg Optional(EGenericObject* o) { return {kOptionalObject, o, 0, 0.0f, nullptr}; }
  static EPushStandInArg Int(int32_t n) { return {kInt, nullptr, n, 0.0f, nullptr}; }
  static EPushStandInArg Float(float f) { return {kFloat, nullptr, 0, f, nullptr}; }
  // The text is copied.
  static EPushStandInArg Text(const char* t) { return {kText, nullptr, 0, 0.0f, t}; }
};

class EActionPushStandIn final : public EAction, public EActionStandInArgs {
 public:
  // The names the stand-in is made for (the classes still to come).
  static const char* const kPushStandInNames[];
  static const int kPushStandInCount;

  // `className` must be one of kPushStandInNames or another name of static lifetime.
  explicit EActionPushStandIn(const char* className) : mClassName(className) {}

  uint8_t GetTypeId() const override;
  const char* GetName() const override { return mClassName; }
  // The owner, then the arguments in slots 1, 2, ... in the order of the push operation; false
  // (nothing kept) without an owner, for a missing required target, for more than eight
  // arguments or for a second text.
  bool Init(EGenericObject* owner, std::initializer_list<EPushStandInArg> args);
  EActionInfo& GetInfo(EActionInfo& out) override;
  EActionResult Update() override { return AR_FINISHED; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The listed name that equals `className` ignoring case, or null.
  static const char* FindListedName(const char* className);

 private:
  const char* mClassName;
};

// A new stand-in for a listed class name (ignoring case), or null for any other name.
EAction* CreatePushStandIn(const char* className);
