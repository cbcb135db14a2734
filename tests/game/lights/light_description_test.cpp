// Light descriptions: defaults, the stored form (round trip, kept fields, cut records) and the
// keys of the prototype file, old and new polygon forms.
#include <gtest/gtest.h>

#include <string>

#include "baselib/xml.h"
#include "game/scene/light_description.h"
#include "light_test_support.h"

namespace {

using lighttest::ArchiveFiles;

// Builds the light that the storing tests write out. The values checked here mostly differ from
// the defaults, so a reader that skips a field shows up when the two lights are compared. The two
// polygons cover both shapes of a record: one with four points and one with none, which must still
// come back as a polygon.
PrototypeLight SampleLight() {
  PrototypeLight light;
  light.id = 7;
  light.radiate = false;
  light.corona = true;
  light.billboard = false;
  light.flashFrequency = 2.5f;
  light.flashOffset = 0.25f;
  light.coronaSize = 64.0f;
  light.color = 0x80FF4020u;
  light.offset = {10.0f, -20.0f, 30.0f, 1.0f};
  light.corners[2] = {50.0f, 60.0f, 5.0f, 1.0f};
  light.lightmap = "lm.tga";
  light.coronaTexture = "c.tga";
  light.capIntensity = true;
  light.intensityLimit = 0.4f;
  light.lightType = LT_BLUELIGHT;
  light.visibility = LV_RANDOM_AT_NIGHT;
  light.polygon = true;
  LitPolygon square;
  square.points = {{0, 0, 0, 1}, {100, 0, 0, 1}, {100, 100, 0, 1}, {0, 100, 0, 1}};
  square.textured = true;
  square.color = 0x00FFEE00u;
  square.texture = "window.tga";
  light.litPolygons.push_back(square);
  LitPolygon empty;
  empty.texture = "none.tga";
  light.litPolygons.push_back(empty);
  light.brightLight = true;
  light.darkLight = true;
  return light;
}

// Compares what the stored form carries, with a as the expected light and b as the one read. The
// binary round trip, the cut records and the prototype keys all go through it. Fields that the
// binary form leaves out, such as burnStatus or lightHeight, are not compared, so tests that care
// about them check them on their own.
void ExpectStoredFieldsEqual(const PrototypeLight& a, const PrototypeLight& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.radiate, b.radiate);
  EXPECT_EQ(a.corona, b.corona);
  EXPECT_EQ(a.billboard, b.billboard);
  EXPECT_FLOAT_EQ(a.flashFrequency, b.flashFrequency);
  EXPECT_FLOAT_EQ(a.flashOffset, b.flashOffset);
  EXPECT_FLOAT_EQ(a.coronaSize, b.coronaSize);
  EXPECT_EQ(a.color, b.color);
  EXPECT_FLOAT_EQ(a.offset.y, b.offset.y);
  EXPECT_FLOAT_EQ(a.offset.z, b.offset.z);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(a.corners[k].x, b.corners[k].x);
    EXPECT_FLOAT_EQ(a.corners[k].y, b.corners[k].y);
    EXPECT_FLOAT_EQ(a.corners[k].z, b.corners[k].z);
    // Only b is checked here: a stored corner has room for x, y and z alone, so w must be 1 in the
    // light after reading.
    EXPECT_FLOAT_EQ(b.corners[k].w, 1.0f);
  }
  EXPECT_STREQ(a.lightmap.GetText(), b.lightmap.GetText());
  EXPECT_STREQ(a.coronaTexture.GetText(), b.coronaTexture.GetText());
  EXPECT_EQ(a.capIntensity, b.capIntensity);
  EXPECT_FLOAT_EQ(a.intensityLimit, b.intensityLimit);
  EXPECT_EQ(a.lightType, b.lightType);
  EXPECT_EQ(a.visibility, b.visibility);
  EXPECT_EQ(a.polygon, b.polygon);
  // A mismatch here leaves this helper at once, before the loop indexes b past its end. It does
  // not end the calling test, which goes on with its next line.
  ASSERT_EQ(a.litPolygons.size(), b.litPolygons.size());
  for (size_t i = 0; i < a.litPolygons.size(); ++i) {
    const LitPolygon& pa = a.litPolygons[i];
    const LitPolygon& pb = b.litPolygons[i];
    ASSERT_EQ(pa.points.size(), pb.points.size());
    for (size_t k = 0; k < pa.points.size(); ++k) {
      EXPECT_FLOAT_EQ(pa.points[k].x, pb.points[k].x);
      EXPECT_FLOAT_EQ(pa.points[k].y, pb.points[k].y);
      EXPECT_FLOAT_EQ(pb.points[k].w, 1.0f);
    }
    EXPECT_EQ(pa.textured, pb.textured);
    EXPECT_EQ(pa.color, pb.color);
    EXPECT_STREQ(pa.texture.GetText(), pb.texture.GetText());
  }
  EXPECT_EQ(a.brightLight, b.brightLight);
  EXPECT_EQ(a.darkLight, b.darkLight);
}

TEST(LightDescription, DefaultsAndNames) {
  const PrototypeLight light;
  EXPECT_EQ(light.id, 1);
  EXPECT_TRUE(light.radiate && light.corona && light.billboard);
  EXPECT_FLOAT_EQ(light.coronaSize, 128.0f);
  EXPECT_FLOAT_EQ(light.lightHeight, 100.0f);
  EXPECT_EQ(light.color, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(light.corners[0].x, -100.0f);
  // Corner 2 lies diagonally opposite corner 0, so the default quad runs from -100 to 100 and
  // measures 200 by 200.
  EXPECT_FLOAT_EQ(light.corners[2].x - light.corners[0].x, 200.0f);
  EXPECT_FLOAT_EQ(light.corners[2].y - light.corners[0].y, 200.0f);
  EXPECT_STREQ(light.lightmap.GetText(), "lightmap0_nos3tc.tga");
  EXPECT_STREQ(light.coronaTexture.GetText(), "corona0.tga");
  EXPECT_EQ(light.lightType, LT_STANDARD);
  EXPECT_EQ(light.visibility, LV_ALWAYS);
  EXPECT_FALSE(light.polygon);
  EXPECT_TRUE(light.litPolygons.empty());
  EXPECT_FALSE(light.dynamic);
  EXPECT_FLOAT_EQ(light.dynamicIntensity, 1200.0f);
  EXPECT_EQ(light.burnStatus, 3);
  EXPECT_STREQ(LitPolygon().texture.GetText(), "rectangle2.tga");
  EXPECT_STREQ(GetLightTypeName(2), "Blue Light");
  EXPECT_STREQ(GetLightTypeName(6), "Traffic L. Yellow");
  // The name lookups answer null outside their range, above it here and below it for the
  // visibility, so a caller must test the result before using it as text.
  EXPECT_EQ(GetLightTypeName(10), nullptr);
  EXPECT_STREQ(GetLightVisibilityName(2), "random at night");
  EXPECT_EQ(GetLightVisibilityName(-1), nullptr);
}

TEST(LightDescription, StoredFormRoundTripKeepsUnstoredFields) {
  ArchiveFiles files;
  const PrototypeLight written = SampleLight();
  const auto bytes = files.Write("light.bin", [&](BLArchive& ar) { EXPECT_TRUE(written.SerializeTo(ar)); });
  // Untyped: 4 + 3 + 12 + 4 + 12 + 48 + (4+6) + (4+5) + 1 + 4 + 4 + 4 + 1 + 4
  //          + (4 + 48 + 4 + 1 + 4+10) + (4 + 0 + 4 + 1 + 4+8) + 2
  const size_t record = 4 + 3 + 12 + 4 + 12 + 48 + 10 + 9 + 1 + 4 + 4 + 4 + 1 + 4 + 71 + 21 + 2;
  // The terms add up to 214 bytes after the header. Strings cost a 4-byte length plus their
  // characters, and points cost 12 bytes because w is left out. The sample's names are part of the
  // sum: changing "window.tga" to a longer one changes the expected size.
  EXPECT_EQ(bytes.size(), files.HeaderSize() + record);

  PrototypeLight read;
  // These five fields are not in the record. They are set before reading so that a reader which
  // resets the whole light, rather than just the stored fields, is caught by the checks below.
  read.dynamic = true;
  read.dynamicIntensity = 333.0f;
  read.lightHeight = 42.0f;
  read.burnStatus = 1;
  read.changeCount = 9;
  // Reading must replace the list: five polygons are waiting here, and exactly the two written
  // ones may remain.
  read.litPolygons.resize(5);
  auto in = files.Open("light.bin", bytes);
  ASSERT_TRUE(read.SerializeFrom(*in));
  ExpectStoredFieldsEqual(written, read);
  EXPECT_TRUE(read.litPolygons[1].points.empty());
  EXPECT_TRUE(read.dynamic);
  EXPECT_FLOAT_EQ(read.dynamicIntensity, 333.0f);
  EXPECT_FLOAT_EQ(read.lightHeight, 42.0f);
  EXPECT_EQ(read.burnStatus, 1);
  EXPECT_EQ(read.changeCount, 9);
}

TEST(LightDescription, CutRecordIsRefusedAndChangesNothing) {
  ArchiveFiles files;
  const auto bytes = files.Write("light.bin", [](BLArchive& ar) { SampleLight().SerializeTo(ar); });
  const size_t header = files.HeaderSize();
  // Each cut length gets a new light and a new archive, so a failure at one length cannot hide or
  // cause one at another.
  for (size_t cut : lighttest::CutLengths(header, bytes.size())) {
    auto in = files.Open("cut.bin", lighttest::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    PrototypeLight read;
    EXPECT_FALSE(read.SerializeFrom(*in)) << cut;
    EXPECT_TRUE(in->HasFailed()) << cut;
    // Comparing with a default light proves that the fields read before the cut were not left
    // behind in the target.
    ExpectStoredFieldsEqual(PrototypeLight(), read);
  }
  EXPECT_TRUE(files.console.Has("?PrototypeLight::SerializeFrom"));
  // A polygon count far beyond the data fails without allocating for it.
  const auto huge = files.Write("huge.bin", [](BLArchive& ar) {
    PrototypeLight light;
    light.litPolygons.resize(1);
    light.SerializeTo(ar);
  });
  lighttest::Bytes patched = huge;
  // The polygon count sits right before the one polygon (4 count + 0 points + 4 + 1 + 4+14) and
  // the two closing bools.
  const size_t countAt = patched.size() - (4 + 4 + 4 + 1 + 4 + 14 + 2);
  // Four bytes of 0xFF make the largest unsigned 32-bit count, or -1 if read as signed. The offset
  // counts back 33 bytes from the end and relies on the default texture name being 14 characters
  // long, so a new default name moves it.
  for (int k = 0; k < 4; ++k) patched[countAt + static_cast<size_t>(k)] = static_cast<char>(0xFF);
  auto in = files.Open("huge.bin", patched);
  PrototypeLight read;
  EXPECT_FALSE(read.SerializeFrom(*in));
  EXPECT_TRUE(read.litPolygons.empty());
}

TEST(LightDescription, PrototypeKeysRoundTrip) {
  PrototypeLight written = SampleLight();
  // A fractional coordinate shows that points are not rounded to whole numbers on their way
  // through text.
  written.litPolygons[0].points[1].x = 100.5f;
  // Unlike the binary form, the prototype keys do carry burnStatus. It is set away from its
  // default of 3 and checked separately below, since the shared comparison skips it.
  written.burnStatus = 2;
  BLXmlElement element("light");
  written.WriteXml(element);
  // The exact text matters as well as the round trip: colour is lower-case hex without a prefix,
  // the offset has three numbers without w, and the frequency has two decimals, so 2.5 becomes
  // "2.50".
  EXPECT_STREQ(BLString(element.Attribute("color")).GetText(), "80ff4020");
  EXPECT_STREQ(BLString(element.Attribute("offset")).GetText(), "10, -20, 30");
  EXPECT_STREQ(BLString(element.Attribute("flashfreq")).GetText(), "2.50");
  EXPECT_EQ(element.Attribute("visionlight"), nullptr);

  PrototypeLight read;
  read.ReadXml(element);
  ExpectStoredFieldsEqual(written, read);
  EXPECT_EQ(read.burnStatus, 2);
  EXPECT_FLOAT_EQ(read.litPolygons[0].points[1].x, 100.5f);
}

// Reads hand-written keys, so mistakes that the writer and reader share cannot cancel out as they
// could in a round trip. A radiate of 5 must count as true, and the fifth corner point of 99 must
// be ignored.
TEST(LightDescription, PrototypeKeysFromText) {
  const char* text =
      "<light id=\"3\" radiate=\"5\" corona=\"0\" offset=\"1, 2, 3\" color=\"ff00ff00\" ilimit=\"0.50\" "
      "lighttype=\"8\" lightvis=\"1\" polylightmap=\"pane.tga\">"
      "<points><point x=\"-5\" y=\"-5\" z=\"0\"/><point x=\"5\" y=\"-5\" z=\"0\"/><point x=\"5\" y=\"5\" z=\"0\"/>"
      "<point x=\"-5\" y=\"5\" z=\"0\"/><point x=\"99\" y=\"99\" z=\"99\"/></points>"
      "<litpolygon polygon=\"1\" textured=\"1\" litpolycolor=\"00102030\">"
      "<point x=\"0.0\" y=\"0.0\" z=\"0.0\"/><point x=\"1.0\" y=\"0.0\" z=\"0.0\"/><point x=\"1.0\" y=\"1.0\" z=\"0.0\"/>"
      "</litpolygon></light>";
  BLXmlDocument document;
  ASSERT_TRUE(document.LoadBytes(text, std::char_traits<char>::length(text)));
  const BLXmlElement* element = document.FirstChildElement("light");
  ASSERT_NE(element, nullptr);
  PrototypeLight light;
  light.ReadXml(*element);
  EXPECT_EQ(light.id, 3);
  EXPECT_TRUE(light.radiate);
  EXPECT_FALSE(light.corona);
  EXPECT_TRUE(light.billboard);  // missing keys keep their values
  EXPECT_FLOAT_EQ(light.offset.z, 3.0f);
  EXPECT_EQ(light.color, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(light.intensityLimit, 0.5f);
  EXPECT_EQ(light.lightType, LT_BLINKER_LEFT);
  EXPECT_FLOAT_EQ(light.corners[3].x, -5.0f);  // only four corners are read
  EXPECT_FLOAT_EQ(light.corners[3].y, 5.0f);
  // The older single-polygon form.
  EXPECT_TRUE(light.polygon);
  // The old form keeps the texture name on the light, in polylightmap, and the points inside
  // litpolygon. Reading joins both into one entry of the list, and the size is asserted first
  // because the next lines index it.
  ASSERT_EQ(light.litPolygons.size(), 1u);
  EXPECT_EQ(light.litPolygons[0].points.size(), 3u);
  EXPECT_STREQ(light.litPolygons[0].texture.GetText(), "pane.tga");
  EXPECT_EQ(light.litPolygons[0].color, 0x00102030u);
  EXPECT_TRUE(light.litPolygons[0].textured);

  // Its flag off: no polygon is added.
  const char* off = "<light><litpolygon polygon=\"0\"><point x=\"0\" y=\"0\" z=\"0\"/></litpolygon></light>";
  BLXmlDocument second;
  ASSERT_TRUE(second.LoadBytes(off, std::char_traits<char>::length(off)));
  PrototypeLight none;
  // The point inside the element is not enough to make a polygon: with the flag at 0 both the
  // light's own flag and its list stay as they were by default.
  none.ReadXml(*second.FirstChildElement("light"));
  EXPECT_FALSE(none.polygon);
  EXPECT_TRUE(none.litPolygons.empty());
}

}  // namespace
