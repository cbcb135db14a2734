// Fire materials: reading an element (defaults, derived force values, explode, refused values),
// writing it, and the scene's registry over the materials file (first name wins, "Standard"
// always there, saving in name order through a replaced file, adding). The scene's reload after a
// switch of modification is tested with its data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/xml.h"
#include "game/objects/material.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;

// The material read from one element's attribute text.
Material Read(const std::string& attributes) {
  // A name that fails to parse here yields the constructor's values along with a failed check. The
  // checks are EXPECT because ASSERT can only be used in a function returning void.
  BLXmlDocument document;
  const std::string text = "<material " + attributes + "/>";
  EXPECT_TRUE(document.LoadBytes(text.data(), text.size())) << text;
  Material material;
  const BLXmlElement* element = document.FirstChildElement();
  if (element != nullptr) {
    // ReadXML must return true even when a value is refused. The tests with refused values come
    // through this helper too, so a bad number is a warning and not a failed read.
    EXPECT_TRUE(material.ReadXML(*element));
  }
  return material;
}

// The element a material writes, in compact form.
std::string Written(const Material& material) {
  // WriteXML adds its element to the document it is given, so the document's first child is the
  // written material.
  BLXmlDocument document;
  EXPECT_TRUE(material.WriteXML(document));
  BLXmlString text;
  document.FirstChild()->StreamOut(text);
  // The temporaries holding the narrow text live until the returned string has copied it, so no
  // pointer into them gets out.
  return BLWString(text.GetText()).ToNarrow().GetText();
}

TEST(Material, ConstructorValues) {
  // These values are also the fallbacks for absent or refused attributes, so the expectations of
  // the tests below change along with them.
  const Material m;
  EXPECT_EQ(m.mName, BLString("Unnamed"));
  EXPECT_EQ(m.mCombustion, 1000.0f);
  EXPECT_EQ(m.mMaxTemp, 400.0f);
  EXPECT_EQ(m.mBurnTime, 120.0f);
  EXPECT_EQ(m.mChargeTime, 60.0f);
  EXPECT_EQ(m.mCooling, 2.0f);
  EXPECT_EQ(m.mHeatRes, 0.0f);
  EXPECT_EQ(m.mForce, 20.0f);
  EXPECT_EQ(m.mForceRadius, 4.0f);
  EXPECT_FALSE(m.mExplode);
}

TEST(Material, ReadsAnElement) {
  // Without their own attributes, force is maxtemp / 20 and forceradius is maxtemp / 100: 600
  // gives 30 and 6, and 0.5 gives a radius of 0.005. An attribute that is present wins even if it
  // isn't a number, so force "abc" reads as 0 and not as 0.025. Explode is true for a number other
  // than 0, so "2" counts and "x" does not.
  struct Case {
    const char* attributes;
    float maxTemp, force, forceRadius;
    bool explode;
  } cases[] = {
      {"name=\"A\" maxtemp=\"600\"", 600.0f, 30.0f, 6.0f, false},
      {"name=\"A\"", 400.0f, 20.0f, 4.0f, false},
      {"maxtemp=\"600\" force=\"7\" forceradius=\"0.5\"", 600.0f, 7.0f, 0.5f, false},
      {"explode=\"2\"", 400.0f, 20.0f, 4.0f, true},
      {"explode=\"1\"", 400.0f, 20.0f, 4.0f, true},
      {"explode=\"0\"", 400.0f, 20.0f, 4.0f, false},
      {"explode=\"x\"", 400.0f, 20.0f, 4.0f, false},
      {"maxtemp=\" 0.5\" force=\"abc\"", 0.5f, 0.0f, 0.005f, false},
  };
  for (const Case& c : cases) {
    const Material m = Read(c.attributes);
    EXPECT_EQ(m.mMaxTemp, c.maxTemp) << c.attributes;
    EXPECT_FLOAT_EQ(m.mForce, c.force) << c.attributes;
    // Derived values come from a division and may differ from the literal in the last bits, so
    // they are compared with a tolerance; maxtemp is read directly and must match exactly.
    EXPECT_FLOAT_EQ(m.mForceRadius, c.forceRadius) << c.attributes;
    EXPECT_EQ(m.mExplode, c.explode) << c.attributes;
  }
  const Material all = Read(
      "name=\"Wood\" combustion=\"1500\" maxtemp=\"500\" burntime=\"240\" chargetime=\"45\" cooling=\"4\" "
      "heatres=\"1.5\"");
  EXPECT_EQ(all.mName, BLString("Wood"));
  EXPECT_EQ(all.mCombustion, 1500.0f);
  EXPECT_EQ(all.mBurnTime, 240.0f);
  EXPECT_EQ(all.mChargeTime, 45.0f);
  EXPECT_EQ(all.mCooling, 4.0f);
  EXPECT_EQ(all.mHeatRes, 1.5f);
  // A missing name gives an empty string and not the constructor's "Unnamed", unlike the numbers,
  // which keep their defaults.
  EXPECT_EQ(Read("combustion=\"5\"").mName, BLString(""));  // no name attribute
}

// The fire model divides by maxtemp, burntime and chargetime: values it cannot use fall back to
// the constructor's with a warning naming the material.
TEST(Material, RefusesValuesTheFireModelCannotUse) {
  testsupport::RecordingConsole console;
  // The console is global and the recording one is local to this test, so the old one has to be
  // put back before the end. Only EXPECT checks stand in between; an ASSERT would return early and
  // leave the global pointing at a dead object.
  BLConsole* old = BLGetConsole();
  BLSetConsole(&console);
  struct Case {
    const char* attributes;
    // The member pointer lets one loop check a different field in each row. A null warning means
    // the value is accepted and nothing may be printed.
    float Material::*field;
    float expected;
    const char* warning;
  } cases[] = {
      {"name=\"Tar\" maxtemp=\"0\"", &Material::mMaxTemp, 400.0f, "!Material \"Tar\": maxtemp \"0\""},
      {"name=\"Tar\" burntime=\"-5\"", &Material::mBurnTime, 120.0f, "!Material \"Tar\": burntime \"-5\""},
      {"name=\"Tar\" chargetime=\"x\"", &Material::mChargeTime, 60.0f, "!Material \"Tar\": chargetime \"x\""},
      {"name=\"Tar\" combustion=\"inf\"", &Material::mCombustion, 1000.0f, "combustion \"inf\""},
      {"name=\"Tar\" cooling=\"nan\"", &Material::mCooling, 2.0f, "cooling \"nan\""},
      {"name=\"Tar\" heatres=\"1e39\"", &Material::mHeatRes, 0.0f, "heatres \"1e39\""},
      {"name=\"Tar\" force=\"-inf\"", &Material::mForce, 20.0f, "force \"-inf\""},
      {"name=\"Tar\" combustion=\"-3\"", &Material::mCombustion, -3.0f, nullptr},  // allowed
  };
  for (const Case& c : cases) {
    // Output of earlier rows would otherwise make the last row, which expects silence, fail.
    console.Clear();
    const Material m = Read(c.attributes);
    EXPECT_EQ(m.*c.field, c.expected) << c.attributes;
    if (c.warning != nullptr) {
      EXPECT_TRUE(console.Printed(c.warning)) << c.attributes;
    } else {
      EXPECT_FALSE(console.PrintedAnything()) << c.attributes;
    }
  }
  // A refused maxtemp gives the derived force of the constructor's.
  const Material m = Read("name=\"Tar\" maxtemp=\"-1\"");
  // The fallback comes before the derivation: -1 becomes 400, and 400 / 20 is 20. Deriving from
  // the raw value would give -0.05.
  EXPECT_EQ(m.mForce, 20.0f);
  EXPECT_EQ(m.mForceRadius, 4.0f);
  BLSetConsole(old);
}

TEST(Material, WritesTwoDecimalsInItsOrderAndReadsBack) {
  Material m;
  m.mName = "Wood";
  // A third decimal shows the rounding: 0.126 is written as 0.13.
  m.mHeatRes = 0.126f;
  m.mExplode = true;
  const std::string text = Written(m);
  EXPECT_EQ(text,
            "<material name=\"Wood\" combustion=\"1000.00\" maxtemp=\"400.00\" burntime=\"120.00\" "
            "chargetime=\"60.00\" cooling=\"2.00\" heatres=\"0.13\" force=\"20.00\" forceradius=\"4.00\" "
            "explode=\"1\" />");
  Material odd;
  // These values have at most two decimals, so their text parses back to the same float and exact
  // comparison holds. A value such as 0.126 would come back as 0.13.
  odd.mCombustion = 1234.56f;
  odd.mCooling = 0.01f;
  odd.mForce = 100000.0f;
  const std::string oddText = Written(odd);
  BLXmlDocument document;
  ASSERT_TRUE(document.LoadBytes(oddText.data(), oddText.size()));
  Material back;
  back.ReadXML(*document.FirstChildElement());
  EXPECT_EQ(back.mCombustion, odd.mCombustion);
  EXPECT_EQ(back.mCooling, odd.mCooling);
  EXPECT_EQ(back.mForce, odd.mForce);
  EXPECT_EQ(back.mMaxTemp, odd.mMaxTemp);
  EXPECT_EQ(back.mExplode, false);
}

// The registry over a fake installation's base data.
// Without a modification the game's data is read from the media folder mounted on the base
// device, and written into the base device's own folder.
class Materials : public testsupport::ModDeviceFixture {
 protected:
  // Reading and writing use different folders, so a test can tell from WrittenFile alone whether a
  // save took place.
  fs::path File() const { return media_ / "Specs" / "materials.xml"; }
  fs::path WrittenFile() const { return data_ / "Specs" / "materials.xml"; }
  // The printed warnings and errors.
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    // Warnings start with '!' and errors with '?'. An empty line is harmless, since index 0 of an
    // empty string is the null character.
    for (const std::string& line : console_.Lines())
      if (line[0] == '!' || line[0] == '?') out.push_back(line);
    return out;
  }
  // The root is named "mats" although the registry saves "Materials": loading doesn't depend on
  // the root's name.
  void WriteFile(const std::string& body) { WriteBytes(File(), "<mats>" + body + "</mats>"); }

  MaterialRegistry registry_;
};

TEST_F(Materials, FirstNameWinsAndStandardIsAlwaysThere) {
  WriteFile("<material name=\"Wood\" maxtemp=\"500\"/><other name=\"Skipped\"/><material name=\"wood\" maxtemp=\"1\"/>"
            "<material name=\"Car\"/>");
  ASSERT_TRUE(registry_.LoadMaterials());
  // Wood, Car and the added Standard make three. The "other" element is skipped, and "wood" is a
  // duplicate because names are compared without case.
  EXPECT_EQ(registry_.GetCount(), 3);
  ASSERT_NE(registry_.FindMaterial("WOOD"), nullptr);
  EXPECT_EQ(registry_.FindMaterial("wood")->mMaxTemp, 500.0f);
  EXPECT_EQ(registry_.FindMaterial("Skipped"), nullptr);
  EXPECT_EQ(registry_.FindMaterial(nullptr), nullptr);
  const Material* standard = registry_.FindMaterial("Standard");
  ASSERT_NE(standard, nullptr);
  // The built-in Standard has values of its own, not the constructor's. Its force and radius
  // aren't derived either: 200 would give 10 and 2.
  EXPECT_EQ(standard->mCombustion, 10000.0f);
  EXPECT_EQ(standard->mMaxTemp, 200.0f);
  EXPECT_EQ(standard->mBurnTime, 120.0f);
  EXPECT_EQ(standard->mChargeTime, 50.0f);
  EXPECT_EQ(standard->mCooling, 10.0f);
  EXPECT_EQ(standard->mForce, 20.0f);
  EXPECT_EQ(standard->mForceRadius, 4.0f);
  EXPECT_FALSE(console_.Printed("Failed to open"));

  // A file's own "Standard" keeps its values.
  WriteFile("<material name=\"standard\" maxtemp=\"250\"/>");
  ASSERT_TRUE(registry_.LoadMaterials());
  // The lower-case "standard" counts as the required entry, so no second one is added.
  EXPECT_EQ(registry_.GetCount(), 1);
  EXPECT_EQ(registry_.FindMaterial("Standard")->mMaxTemp, 250.0f);
  EXPECT_EQ(registry_.FindMaterial("Wood"), nullptr);  // the earlier file's are gone
}

TEST_F(Materials, AMissingFileStillEndsWithStandard) {
  // False tells only that the file could not be read; the registry is still usable afterwards.
  EXPECT_FALSE(registry_.LoadMaterials());
  EXPECT_TRUE(console_.Printed("!Failed to open material definitions."));
  EXPECT_EQ(registry_.GetCount(), 1);
  ASSERT_NE(registry_.FindMaterial("Standard"), nullptr);
  EXPECT_EQ(registry_.FindMaterial("Standard")->mCombustion, 10000.0f);
}

TEST_F(Materials, SavesInNameOrderAndAddingATakenNameWritesNothing) {
  WriteFile("<material name=\"Wood\"/><material name=\"Car\" explode=\"1\"/>");
  // Saving doesn't create folders, so the target folder has to be there before AddMaterial can
  // write.
  fs::create_directories(data_ / "Specs");
  ASSERT_TRUE(registry_.LoadMaterials());
  EXPECT_EQ(registry_.AddMaterial("car"), nullptr);
  EXPECT_EQ(registry_.AddMaterial(nullptr), nullptr);
  // Loading has already added Standard by now, so this also shows that loading alone doesn't save.
  EXPECT_FALSE(fs::exists(WrittenFile()));

  // A successful add saves the whole registry at once, so the file can be read right after it.
  Material* added = registry_.AddMaterial("Plastic");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->mName, BLString("Plastic"));
  EXPECT_EQ(added->mMaxTemp, 400.0f);
  EXPECT_EQ(registry_.FindMaterial("plastic"), added);
  const std::string written = ReadBytes(WrittenFile());
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(registry_.AddMaterial("PLASTIC"), nullptr);
  EXPECT_EQ(ReadBytes(WrittenFile()), written);

  BLXmlDocument document;
  ASSERT_TRUE(document.LoadBytes(written.data(), written.size()));
  const BLXmlElement* root = document.FirstChildElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(BLWString(root->GetValueText()), BLWString(u"Materials"));
  std::string names;
  for (const BLXmlElement* e = root->FirstChildElement("material"); e != nullptr; e = e->NextSiblingElement("material"))
    names += BLWString(e->Attribute("name")).ToNarrow().GetText() + std::string(" ");
  // The load order was Wood, Car, then the added Standard and Plastic, so this order can only come
  // from sorting by name.
  EXPECT_EQ(names, "Car Plastic Standard Wood ");
  // The file the game wrote reads back into the same materials.
  MaterialRegistry again;
  ASSERT_TRUE(again.LoadMaterials());
  // Four shows that the written file is read in place of the one in the media folder, which would
  // give Wood, Car and Standard only.
  EXPECT_EQ(again.GetCount(), 4);
  EXPECT_TRUE(again.FindMaterial("Car")->mExplode);
  EXPECT_EQ(again.FindMaterial("Plastic")->mCombustion, 1000.0f);
}

TEST_F(Materials, AFailedSaveReportsItAndKeepsTheOldFile) {
  WriteFile("<material name=\"Wood\"/>");
  // This known content serves as a marker: as long as it is unchanged, no save has reached the
  // default file.
  WriteBytes(WrittenFile(), "<Materials/>");
  ASSERT_TRUE(registry_.LoadMaterials());
  // A folder stands where the file's temporary copy would be renamed to.
  fs::create_directories(data_ / "Specs" / "busy.xml" / "inside");
  // A failed save doesn't undo the add. The material is still returned, so a non-null result
  // doesn't mean that it is on disk.
  EXPECT_NE(registry_.AddMaterial("Plastic", u"mod:/Specs/busy.xml"), nullptr);
  EXPECT_TRUE(console_.Printed("?Failed to write material definitions to \"mod:/Specs/busy.xml\""));
  EXPECT_TRUE(fs::is_directory(data_ / "Specs" / "busy.xml" / "inside"));
  // Here the folder itself is missing, a second way for a save to fail.
  EXPECT_FALSE(registry_.SaveMaterials(u"mod:/Missing/materials.xml"));
  EXPECT_EQ(ReadBytes(WrittenFile()), "<Materials/>");
  EXPECT_TRUE(registry_.SaveMaterials());
  EXPECT_NE(ReadBytes(WrittenFile()), "<Materials/>");
}

TEST_F(Materials, TheBundledFileReadsWithoutAWarning) {
  fs::create_directories(media_ / "Specs");
  fs::copy_file(kSourceMedia / "Tables" / "materials.xml", File());
  ASSERT_TRUE(registry_.LoadMaterials());
  // Comparing the whole list, rather than its size, prints the offending lines when the check
  // fails.
  EXPECT_EQ(Warnings(), std::vector<std::string>{});
  for (const char* name : {"Standard", "Person", "Car", "Wood", "Plastic", "Plant", "House", "Concrete", "GasTank"})
    EXPECT_NE(registry_.FindMaterial(name), nullptr) << name;
  const Material* standard = registry_.FindMaterial("Standard");
  EXPECT_EQ(standard->mCombustion, 10000.0f);
  EXPECT_EQ(standard->mMaxTemp, 200.0f);
  EXPECT_EQ(standard->mChargeTime, 50.0f);
  EXPECT_EQ(standard->mCooling, 10.0f);
  const Material* gas = registry_.FindMaterial("GasTank");
  EXPECT_TRUE(gas->mExplode);
  // No single maxtemp derives both values: a force of 100000 would need 2000000 and a radius of
  // 800 would need 80000. At least one of them is therefore set in the file.
  EXPECT_EQ(gas->mForce, 100000.0f);
  EXPECT_EQ(gas->mForceRadius, 800.0f);
}

}  // namespace
