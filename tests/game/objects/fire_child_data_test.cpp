// Fire child data: the constructors and the identifier counter, the radius rules, deep copies of
// the smut grid and the effect lists, and removing effect entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/objects/fire_child_data.h"
#include "game/objects/smut_grid_point.h"

namespace {

// The identifier counter is shared by the whole program. Resetting it before each test makes the
// first identifier 1 whatever ran earlier, and resetting it afterwards leaves no raised counter
// behind.
class FireChildDataTest : public ::testing::Test {
 protected:
  void SetUp() override { FireChildData::ResetNextId(); }
  void TearDown() override { FireChildData::ResetNextId(); }
};

// Walks from head to tail, so comparing the result checks the order of the entries as well as
// their names.
std::vector<std::string> Names(const BLList<FireChildEffect*>& list) {
  std::vector<std::string> out;
  for (auto* node = list.GetHead(); node != nullptr; node = node->GetNext()) out.emplace_back(node->mValue->mName.GetText());
  return out;
}

TEST_F(FireChildDataTest, DefaultAndValueConstructors) {
  const FireChildData none;
  EXPECT_EQ(none.GetId(), -1);
  EXPECT_EQ(none.GetInnerRadius(), 10.0f);
  EXPECT_EQ(none.GetOuterRadius(), 100.0f);
  EXPECT_EQ(none.mRayRadius, 100.0f);
  EXPECT_EQ(none.mSmutTextureName, BLString("dummysmut.tga"));
  EXPECT_EQ(none.GetPosition().w, 1.0f);
  EXPECT_EQ(none.GetSmutGrid(), nullptr);
  EXPECT_EQ(none.GetGizmo(), nullptr);
  EXPECT_EQ(FireChildData::PeekNextId(), 1);  // the default constructor takes no identifier

  const eng::Vec4 where{5.0f, 6.0f, 7.0f, 1.0f};
  // The value constructor takes the next identifier, starts the smut centre at the given position
  // and sets the ray radius to the outer radius, here 60.
  const FireChildData first(u"Roof", where, 20.0f, 60.0f, "Wood");
  const FireChildData second(u"Door", where, 1.0f, 2.0f, "House");
  EXPECT_EQ(first.GetId(), 1);
  EXPECT_EQ(second.GetId(), 2);
  EXPECT_EQ(first.GetName(), BLWString(u"Roof"));
  EXPECT_EQ(first.GetMaterialName(), BLString("Wood"));
  EXPECT_EQ(first.mSmutCenter.x, 5.0f);
  EXPECT_EQ(first.mSmutCenter.z, 7.0f);
  EXPECT_EQ(first.mSmutTarget.x, 0.0f);
  EXPECT_EQ(first.mSmutTarget.w, 1.0f);
  EXPECT_EQ(first.mRayRadius, 60.0f);
  EXPECT_FALSE(first.mInHouse);
  EXPECT_FALSE(first.mUnlink);
  EXPECT_EQ(first.GetGizmo(), nullptr);

  // Readers raise the counter past what they read; it never goes back.
  FireChildData::RaiseNextIdPast(50);
  EXPECT_EQ(FireChildData::PeekNextId(), 51);
  // Going past 10 would mean 11, which is below the 51 already reached, so the counter stays.
  // Lowering it could hand out an identifier that is already in use.
  FireChildData::RaiseNextIdPast(10);
  EXPECT_EQ(FireChildData::PeekNextId(), 51);
  // Even a temporary object uses up an identifier: it gets 51, the value that PeekNextId showed
  // without taking it.
  EXPECT_EQ(FireChildData(u"x", where, 1.0f, 2.0f, "").GetId(), 51);
}

// Each setter limits its own radius against the other and leaves the other alone. An inner radius
// of 150 under an outer one of 100 becomes 100, and an outer radius of 5 over an inner one of 10
// becomes 10. So 0 <= inner <= outer holds after each case.
TEST_F(FireChildDataTest, RadiusRules) {
  struct Case {
    const char* what;
    float inner, outer;  // before
    bool setInner;
    float value;
    float innerAfter, outerAfter;
  } cases[] = {
      {"inner below 0", 10.0f, 100.0f, true, -3.0f, 0.0f, 100.0f},
      {"inner above outer", 10.0f, 100.0f, true, 150.0f, 100.0f, 100.0f},
      {"inner inside", 10.0f, 100.0f, true, 40.0f, 40.0f, 100.0f},
      {"outer below inner", 10.0f, 100.0f, false, 5.0f, 10.0f, 10.0f},
      {"outer above inner", 10.0f, 100.0f, false, 300.0f, 10.0f, 300.0f},
  };
  for (const Case& c : cases) {
    FireChildData data;
    // The fields are written directly so that the starting values do not depend on the setters
    // under test.
    data.mInnerRadius = c.inner;
    data.mOuterRadius = c.outer;
    if (c.setInner) {
      data.SetInnerRadius(c.value);
    } else {
      data.SetOuterRadius(c.value);
    }
    EXPECT_EQ(data.GetInnerRadius(), c.innerAfter) << c.what;
    EXPECT_EQ(data.GetOuterRadius(), c.outerAfter) << c.what;
  }
  FireChildData data;
  data.SetInnerRadius(35.0f);
  // The default size follows from the inner radius: 35 gives an outer radius of 70, replacing the
  // 100 from the constructor.
  data.SetDefaultSize();
  EXPECT_EQ(data.GetOuterRadius(), 70.0f);
  data.SetPosition({1.0f, 2.0f, 3.0f, 1.0f});
  EXPECT_EQ(data.GetPosition().y, 2.0f);
}

// Fills the fields with values unlike the defaults, so that a field the copy constructor forgot
// would show up. A copy keeps the identifier of its original instead of taking a new one, so an
// identifier alone does not tell the two apart.
TEST_F(FireChildDataTest, CopiesAreIndependent) {
  FireChildData original(u"Front", {1.0f, 2.0f, 3.0f, 1.0f}, 15.0f, 45.0f, "House");
  original.mInHouse = true;
  original.mUnlink = true;
  original.mSmutTextureName = "soot.tga";
  original.mSmutTarget = {0.0f, 1.0f, 0.0f, 1.0f};
  original.mRayRadius = 70.0f;
  // The array is handed over to the data below and not freed here. Its 12 points must equal width
  // times height, 4 by 3.
  auto* grid = new SmutGridPoint[12];
  for (int i = 0; i < 12; ++i) {
    grid[i].position = {static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    grid[i].u = 0.1f * static_cast<float>(i);
  }
  original.SetSmutGrid(grid, 4, 3);
  FireChildEffect* small = original.AddSmallFireEffect("fire_small", {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 90.0f, 0.0f, 0.0f});
  original.AddLargeFireEffect("fire_large", {0.0f, 0.0f, 2.0f, 1.0f}, {});
  original.AddLargeFireEffect("smoke_large", {}, {});

  const FireChildData copy(original);
  EXPECT_EQ(copy.GetId(), original.GetId());
  EXPECT_EQ(copy.GetName(), BLWString(u"Front"));
  EXPECT_EQ(copy.GetMaterialName(), BLString("House"));
  EXPECT_TRUE(copy.mInHouse);
  EXPECT_TRUE(copy.mUnlink);
  EXPECT_EQ(copy.mSmutTextureName, BLString("soot.tga"));
  EXPECT_EQ(copy.mSmutTarget.y, 1.0f);
  EXPECT_EQ(copy.mRayRadius, 70.0f);
  EXPECT_EQ(copy.GetInnerRadius(), 15.0f);
  EXPECT_EQ(copy.GetOuterRadius(), 45.0f);
  ASSERT_NE(copy.GetSmutGrid(), nullptr);
  EXPECT_NE(copy.GetSmutGrid(), original.GetSmutGrid());
  EXPECT_EQ(copy.GetSmutGridWidth(), 4);
  EXPECT_EQ(copy.GetSmutGridHeight(), 3);
  // Compares raw bytes, 12 records of 40, so the whole of each point has to be carried over.
  EXPECT_EQ(std::memcmp(copy.GetSmutGrid(), original.GetSmutGrid(), 12 * sizeof(SmutGridPoint)), 0);
  // Changes the last point, index 11, in the original. The copy still reads 11, which shows that
  // it has its own array up to the end.
  original.GetSmutGrid()[11].position.x = -1.0f;
  EXPECT_EQ(copy.GetSmutGrid()[11].position.x, 11.0f);

  EXPECT_EQ(Names(copy.GetSmallFires()), std::vector<std::string>{"fire_small"});
  EXPECT_EQ(Names(copy.GetLargeFires()), (std::vector<std::string>{"fire_large", "smoke_large"}));
  const FireChildEffect* copied = copy.GetSmallFires().GetHead()->mValue;
  // The entry itself is a new object, not a second pointer to the same one. Otherwise removing it
  // from one list would affect the other owner.
  EXPECT_NE(copied, small);
  EXPECT_EQ(copied->mPosition.x, 1.0f);
  EXPECT_EQ(copied->mRotation.y, 90.0f);
  // Removing the original's entry leaves the copy's.
  EXPECT_TRUE(original.RemoveSmallFireEffect(small));
  EXPECT_EQ(copy.GetSmallFires().GetCount(), 1);

  // A grid without width copies as none.
  FireChildData flat;
  flat.SetSmutGrid(new SmutGridPoint[1], 0, 1);
  const FireChildData flatCopy(flat);
  // The source does hold an array, but 0 by 1 makes no points, so the copy gets a null grid and a
  // width of 0.
  EXPECT_EQ(flatCopy.GetSmutGrid(), nullptr);
  EXPECT_EQ(flatCopy.GetSmutGridWidth(), 0);
}

// Entries are found by their address within the one list that is asked, not by name. The foreign
// entry is called fire_small like the one in data and is still refused.
TEST_F(FireChildDataTest, RemovingAnEntryOfTheOtherListFails) {
  FireChildData data;
  FireChildEffect* small = data.AddSmallFireEffect("fire_small", {}, {});
  FireChildEffect* large = data.AddLargeFireEffect("fire_large", {}, {});
  FireChildData other;
  FireChildEffect* foreign = other.AddSmallFireEffect("fire_small", {}, {});

  EXPECT_FALSE(data.RemoveSmallFireEffect(large));
  EXPECT_FALSE(data.RemoveLargeFireEffect(small));
  EXPECT_FALSE(data.RemoveSmallFireEffect(foreign));
  // A null entry is simply not found: the call returns false and changes nothing.
  EXPECT_FALSE(data.RemoveSmallFireEffect(nullptr));
  // The refused calls must leave the lists as they were, including the list that the foreign entry
  // belongs to.
  EXPECT_EQ(data.GetSmallFires().GetCount(), 1);
  EXPECT_EQ(data.GetLargeFires().GetCount(), 1);
  EXPECT_EQ(other.GetSmallFires().GetCount(), 1);

  // The same pointers are accepted by their own lists, so the earlier refusals came from the
  // choice of list and did not use up the entries.
  EXPECT_TRUE(data.RemoveLargeFireEffect(large));
  EXPECT_EQ(data.GetLargeFires().GetCount(), 0);
  EXPECT_TRUE(data.RemoveSmallFireEffect(small));
  EXPECT_EQ(data.GetSmallFires().GetCount(), 0);
}

TEST(SmutGridPoint, IsTheFileRecord) {
  const SmutGridPoint point;
  // Position and normal take 16 bytes each as four floats, which leaves 8 for the texture
  // coordinates. A new field or any padding would change the size and no longer match the stored
  // record.
  EXPECT_EQ(sizeof(SmutGridPoint), 40u);
  EXPECT_EQ(point.position.w, 1.0f);
  EXPECT_EQ(point.normal.w, 1.0f);
  EXPECT_EQ(point.normal.z, 0.0f);
}

}  // namespace
