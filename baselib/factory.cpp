/*
 * Keeps two maps keyed by name: factories, which are only borrowed, and instance records, whose
 * objects the registry owns and deletes. Create looks a factory up and hands the new object to the
 * caller without entering it as an instance. A factory's destructor reaches the shared registry
 * through Peek, so it neither creates one at shutdown nor touches one that is already gone. Walks
 * over the factories go through ForEachFactory, which tells the map that it is being iterated.
 */
#include "baselib/factory.h"

#include "baselib/console.h"
#include "baselib/maptree.h"

namespace {

// constinit gives the pointer its null before constructors of static objects run, so a static
// factory in another source file can already call GetInstance.
constinit BLFactoryRegistry* gFactoryRegistry = nullptr;

// Deletes at program exit whatever registry the pointer holds then. The guard is built once, yet
// it also covers a registry made again after an early DestroyInstance.
struct FactoryRegistryExitGuard {
  FactoryRegistryExitGuard() = default;
  FactoryRegistryExitGuard(const FactoryRegistryExitGuard&) = delete;
  FactoryRegistryExitGuard& operator=(const FactoryRegistryExitGuard&) = delete;
  ~FactoryRegistryExitGuard() { BLFactoryRegistry::DestroyInstance(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// BLFactory

BLFactory::BLFactory(const char* name) : mName(name) {}

BLFactory::~BLFactory() {
  if (BLFactoryRegistry* registry = BLFactoryRegistry::Peek()) registry->Unregister(this);
}

// ---------------------------------------------------------------------------------------------
// BLFactoryRegistry

struct BLFactoryRegistry::Impl {
  struct InstanceRecord {
    BLString description;
    BLNamedObject* object = nullptr;
  };

  BLMapTree<BLString, BLFactory*> factories;
  BLMapTree<BLString, InstanceRecord> instances;
};

BLFactoryRegistry::BLFactoryRegistry() : mImpl(new Impl) {}

BLFactoryRegistry::~BLFactoryRegistry() {
  // The map stores plain pointers, so deleting mImpl alone would not delete the owned objects.
  ClearInstances();
  delete mImpl;
}

BLFactoryRegistry* BLFactoryRegistry::GetInstance() {
  if (gFactoryRegistry == nullptr) {
    static FactoryRegistryExitGuard guard;
    gFactoryRegistry = new BLFactoryRegistry();
  }
  return gFactoryRegistry;
}

BLFactoryRegistry* BLFactoryRegistry::Peek() { return gFactoryRegistry; }

void BLFactoryRegistry::DestroyInstance() {
  BLFactoryRegistry* registry = gFactoryRegistry;
  // Cleared before the delete, so code run by the destructors of the instances finds no registry
  // through Peek instead of one half torn down.
  gFactoryRegistry = nullptr;
  delete registry;
}

BLFactory* BLFactoryRegistry::Register(BLFactory* factory) {
  if (factory == nullptr) return nullptr;
  // With factories A and B both named "Door" and A entered first, registering B returns A and
  // leaves B out. A caller can compare the result with its argument to see which happened.
  if (BLFactory** existing = mImpl->factories.FindValue(factory->GetName())) return *existing;
  mImpl->factories.Insert(factory->GetName(), factory);
  return factory;
}

void BLFactoryRegistry::Unregister(BLFactory* factory) {
  if (factory == nullptr) return;
  auto* node = mImpl->factories.Find(factory->GetName());
  // A factory that lost the name to an earlier one must not remove the winner's entry: in the
  // "Door" case, destroying B leaves A registered.
  if (node != nullptr && node->mValue == factory) mImpl->factories.RemoveNode(node);
}

BLFactory* BLFactoryRegistry::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  BLFactory** factory = mImpl->factories.FindValue(BLString(name));
  return factory != nullptr ? *factory : nullptr;
}

BLNamedObject* BLFactoryRegistry::Create(const char* name) {
  BLFactory* factory = Find(name);
  return factory != nullptr ? factory->Create() : nullptr;
}

void BLFactoryRegistry::ForEachFactory(Visitor& visitor) {
  auto& factories = mImpl->factories;
  factories.SetIterating(true);
  try {
    for (auto* node = factories.First(); node != nullptr; node = factories.Next(node))
      if (!visitor.Visit(node->mValue)) break;
  } catch (...) {
    // Without this reset an exception from a visitor would leave the map in its iterating state,
    // and entries removed later would not be freed.
    factories.SetIterating(false);
    throw;
  }
  factories.SetIterating(false);
}

void BLFactoryRegistry::ListFactories() {
  struct Printer : Visitor {
    bool Visit(BLFactory* factory) override {
      BLConsolePrint("%s", factory->GetName().GetText());
      return true;
    }
  } printer;
  ForEachFactory(printer);
}

// Takes ownership of the object. A name that is already recorded keeps its record and gets the new
// description and object.
void BLFactoryRegistry::AddInstance(const char* name, const char* description, BLNamedObject* object) {
  const BLString key(name);
  if (Impl::InstanceRecord* existing = mImpl->instances.FindValue(key)) {
    // Adding the same object again only changes the description; deleting it here would leave the
    // record pointing at freed memory.
    if (existing->object != object) delete existing->object;
    existing->description = description;
    existing->object = object;
    return;
  }
  mImpl->instances.Insert(key, Impl::InstanceRecord{BLString(description), object});
}

void BLFactoryRegistry::ListInstances() {
  auto& instances = mImpl->instances;
  for (auto* node = instances.First(); node != nullptr; node = instances.Next(node))
    BLConsolePrint("%s %s;", node->mKey.GetText(), node->mValue.description.GetText());
}

// The map is keyed by name, so finding an object means walking the records; the first match is
// returned.
BLString BLFactoryRegistry::GetInstanceName(const BLNamedObject* object) const {
  auto& instances = mImpl->instances;
  for (auto* node = instances.First(); node != nullptr; node = instances.Next(node))
    if (node->mValue.object == object) return node->mKey;
  return BLString();
}

bool BLFactoryRegistry::RemoveInstance(const char* name) {
  auto* node = mImpl->instances.Find(BLString(name));
  if (node == nullptr) return false;
  // Fetched before the node goes away. The record is removed first, so the object's destructor no
  // longer finds itself in the map.
  BLNamedObject* object = node->mValue.object;
  mImpl->instances.RemoveNode(node);
  delete object;
  return true;
}

bool BLFactoryRegistry::RemoveInstance(const BLNamedObject* object) {
  auto& instances = mImpl->instances;
  for (auto* node = instances.First(); node != nullptr; node = instances.Next(node)) {
    if (node->mValue.object != object) continue;
    BLNamedObject* owned = node->mValue.object;
    // The node must not be used after this, so the method returns instead of stepping on.
    instances.RemoveNode(node);
    delete owned;
    return true;
  }
  return false;
}

void BLFactoryRegistry::ClearInstances() {
  auto& instances = mImpl->instances;
  for (auto* node = instances.First(); node != nullptr; node = instances.Next(node)) {
    delete node->mValue.object;
    // While later objects are being deleted, no record then points at one already gone.
    node->mValue.object = nullptr;
  }
  instances.Clear();
}
