/*
 * Checks how the factory registry resolves names, copes with factories that die, and owns its
 * instance records. The factory tests register WidgetFactory objects, mostly on the stack, and
 * count on their destruction to take them out of the shared registry again. What the registry
 * lists is read back from the recording console that the fixture installs as the global one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/factory.h"
#include "console_test_util.h"

namespace {

// A product whose kind shows which factory built it, even when two factories share a name.
class Widget : public BLNamedObject {
 public:
  explicit Widget(const char* widgetKind) : kind(widgetKind) {}
  std::string kind;
};

class WidgetFactory : public BLFactory {
 public:
  WidgetFactory(const char* name, const char* kind) : BLFactory(name), mKind(kind) {}
  BLNamedObject* Create() override {
    auto* widget = new Widget(mKind);
    // Names the product after the factory, not after the spelling asked for, so Create("UIBUTTON")
    // still yields an object called "UIButton".
    widget->SetName(GetName());
    return widget;
  }

 private:
  // Not copied, so the text must outlive the factory; the tests pass string literals.
  const char* mKind;
};

using Factories = ConsoleFixture;

TEST_F(Factories, FirstRegistrationOfANameWinsWhateverTheCase) {
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  WidgetFactory first("UIButton", "first");
  WidgetFactory second("uibutton", "second");
  EXPECT_EQ(registry->Register(&first), &first);
  // Register returns the factory that holds the name, so a caller learns that it lost by comparing
  // the result with its own pointer.
  EXPECT_EQ(registry->Register(&second), &first);
  for (const char* name : {"UIButton", "UIBUTTON", "uibutton"}) {
    BLNamedObject* object = registry->Create(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(static_cast<Widget*>(object)->kind, "first");
    EXPECT_STREQ(object->GetName().GetText(), "UIButton");
    // Create hands the object over, and the caller has to delete it.
    delete object;
  }
  EXPECT_EQ(registry->Create("UIUnknown"), nullptr);
}

TEST_F(Factories, DestroyingTheLoserKeepsTheWinnerRegistered) {
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  WidgetFactory winner("ActionMove", "winner");
  registry->Register(&winner);
  {
    // Shares the winner's name but never holds the entry. Its destructor must therefore not
    // unregister by name alone, or the winner would vanish with it.
    WidgetFactory loser("ActionMove", "loser");
    registry->Register(&loser);
  }
  EXPECT_EQ(registry->Find("actionmove"), &winner);
}

TEST_F(Factories, DestroyedFactoryIsUnregistered) {
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  {
    WidgetFactory temporary("Temporary", "t");
    registry->Register(&temporary);
    EXPECT_EQ(registry->Find("Temporary"), &temporary);
  }
  EXPECT_EQ(registry->Find("Temporary"), nullptr);
  EXPECT_EQ(registry->Create("Temporary"), nullptr);
}

TEST_F(Factories, DestroyingDuringAWalkMarksTheEntryAndSkipsIt) {
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  WidgetFactory a("WalkA", "a");
  // Lives on the heap so that the walker can destroy it in the middle of the walk.
  auto* b = new WidgetFactory("WalkB", "b");
  WidgetFactory c("WalkC", "c");
  registry->Register(&a);
  registry->Register(b);
  registry->Register(&c);

  struct Walker : BLFactoryRegistry::Visitor {
    bool Visit(BLFactory* factory) override {
      seen.emplace_back(factory->GetName().GetText());
      // Deletes WalkB while WalkA is being visited, when WalkB is still ahead in the walk. The
      // registry must then pass over it without touching the dead factory.
      if (victim != nullptr && factory->GetName() == "WalkA") {
        delete victim;
        victim = nullptr;
      }
      return true;
    }
    std::vector<std::string> seen;
    BLFactory* victim = nullptr;
  } walker;
  walker.victim = b;
  registry->ForEachFactory(walker);
  EXPECT_EQ(walker.seen, (std::vector<std::string>{"WalkA", "WalkC"}));
  EXPECT_EQ(registry->Find("WalkB"), nullptr);

  console.Clear();
  registry->ListFactories();
  // A listing made after the walk no longer shows the deleted factory either.
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"WalkA", "WalkC"}));
}

TEST_F(Factories, InstanceRecordsOwnTheirObjects) {
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  auto* one = new Widget("one");
  auto* two = new Widget("two");
  registry->AddInstance("first", "the first", one);
  registry->AddInstance("second", "the second", two);
  EXPECT_STREQ(registry->GetInstanceName(two).GetText(), "second");
  Widget stranger("x");
  // An object that was never added gives an empty name, not an error.
  EXPECT_TRUE(registry->GetInstanceName(&stranger).IsEmpty());
  registry->ListInstances();
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"first the first;", "second the second;"}));
  EXPECT_TRUE(registry->RemoveInstance(one));
  // The record went with the removal by pointer above, so its name finds nothing now.
  EXPECT_FALSE(registry->RemoveInstance("first"));
  EXPECT_TRUE(registry->RemoveInstance("SECOND"));
  registry->AddInstance("third", "the third", new Widget("three"));
  registry->ClearInstances();
  EXPECT_FALSE(registry->RemoveInstance("third"));
}

}  // namespace
