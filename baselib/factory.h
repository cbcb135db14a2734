// Objects made by class name: one factory per class, registered under the class name in the one
// factory registry. Actions read from savegames and GUI elements read from layouts are created
// this way. Names compare without regard to case; the first registration of a name wins.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"

// The base of every object a factory makes; the creating factory or the class stores the class
// name in it.
class BLNamedObject {
 public:
  BLNamedObject() = default;
  virtual ~BLNamedObject() = default;
  const BLString& GetName() const { return mName; }
  void SetName(const BLString& name) { mName = name; }

 private:
  BLString mName;
};

class BLFactory {
 public:
  explicit BLFactory(const char* name);
  // Unregisters the name if the registry still exists and holds this very factory.
  virtual ~BLFactory();
  BLFactory(const BLFactory&) = delete;
  BLFactory& operator=(const BLFactory&) = delete;

  // A new object of the factory's class.
  virtual BLNamedObject* Create() = 0;
  const BLString& GetName() const { return mName; }

 private:
  BLString mName;
};

class BLFactoryRegistry {
 public:
  // A registry of its own, for a family of classes kept apart from the one registry (the
  // action factory); its factories are not unregistered from it when they are destroyed.
  BLFactoryRegistry();
  ~BLFactoryRegistry();
  BLFactoryRegistry(const BLFactoryRegistry&) = delete;
  BLFactoryRegistry& operator=(const BLFactoryRegistry&) = delete;

  // The one registry, created on first use. It lives until DestroyInstance or program exit.
  static BLFactoryRegistry* GetInstance();
  // The registry if it exists, without creating it.
  static BLFactoryRegistry* Peek();
  // Deletes the registry with its instance records (not the factories).
  static void DestroyInstance();

  // Enters the factory unless one of that name is registered; returns the registered one.
  BLFactory* Register(BLFactory* factory);
  // Removes the factory's name if it is registered with this very factory. While the map is
  // iterated the entry is only marked removed and freed when the iteration ends.
  void Unregister(BLFactory* factory);
  // The factory of that name, or null.
  BLFactory* Find(const char* name) const;
  // A new object from the factory of that name, or null when there is none.
  BLNamedObject* Create(const char* name);
  // Prints every registered name in name order.
  void ListFactories();

  // Named instance records (name, description, owned object).
  void AddInstance(const char* name, const char* description, BLNamedObject* object);
  void ListInstances();
  // The name of the record holding the object, or the empty text.
  BLString GetInstanceName(const BLNamedObject* object) const;
  bool RemoveInstance(const char* name);
  bool RemoveInstance(const BLNamedObject* object);
  void ClearInstances();

  // Told about each registered factory in name order; false stops the walk.
  class Visitor {
   public:
    virtual ~Visitor() = default;
    virtual bool Visit(BLFactory* factory) = 0;
  };
  // Walks the registered factories. Factories unregistered during the walk are skipped; their
  // entries are freed when the walk ends.
  void ForEachFactory(Visitor& visitor);

 private:
  struct Impl;
  Impl* mImpl;
};
