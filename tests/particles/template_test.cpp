// Emitter files: defaults, the two attribute reading rules and the special elements, the
// frame-count clamp, curves, saving, and the effect files we ship.
#include <algorithm>
#include <cmath>

#include "baselib/xml.h"
#include "particles_test_support.h"

using namespace ptest;

namespace {

// Fixture for the tests that read emitter files. ReadOne wraps element text in a one-layer effect,
// writes it to a file and loads that file, so the cases go through the real parsing path instead
// of filling a descriptor by hand.
class TemplateTest : public ParticleFixture {
 protected:
  // Loads an effect of one layer built from the element text; the descriptor read.
  ParticleEffectDesc ReadOne(const std::string& elements) {
    // Calls reuse the one emitter name. The template is a new local one that reads by path and
    // does not go through manager->LoadParticleEffect, so a second call in the same test sees the
    // new text and no cached template.
    WriteEmitter("one", EffectXml({elements}));
    ParticleEffectTemplate t("one");
    // EXPECT is needed here because ASSERT macros return without a value and do not compile in a
    // function that returns a descriptor. After a failed load the code therefore runs on.
    EXPECT_TRUE(t.Load("base:Emitters/one.xml"));
    EXPECT_EQ(t.GetLayerCount(), 1);
    ParticleEffectDesc desc;
    // The layer is copied out because the template that owns it is destroyed on return.
    t.CopyLayer(0, desc);
    return desc;
  }
};

TEST_F(TemplateTest, LayerWithOnlyBirthRateTakesEveryOtherFieldFromTheDefaults) {
  // Two layers, so that a default depending on the layer's index can be told from a fixed one. The
  // 1 after the list marks the effect soft, which the IsSoft check below relies on.
  WriteEmitter("rate", EffectXml({"<birthrate value=\"20\"/>", "<birthrate value=\"7.5\"/>"}, 1));
  ParticleEffectTemplate t("rate");
  ASSERT_TRUE(t.Load("base:Emitters/rate.xml"));
  ASSERT_EQ(t.GetLayerCount(), 2);
  EXPECT_TRUE(t.IsSoft());
  EXPECT_EQ(t.GetPath(), "base:Emitters/rate.xml");

  for (int index = 0; index < 2; ++index) {
    ParticleEffectDesc expected;
    // The defaults depend on the index through the priority: layer 0 gets 0 and layer 1 gets -1.
    expected.SetDefaults(index);
    expected.mBirthRate = index == 0 ? 20.0f : 7.5f;
    // Absent curves: straight lines between the start and end colours (alpha too) and between
    // the start and end sizes and speeds.
    expected.mAlphaCurve.Set(255.0f, {1.0f, 0.0f});
    // Curves store fractions of a scale. Start and end are both 100 by default, so the scale is
    // 100 and both keys are 1.
    expected.mSizeCurve.Set(100.0f, {1.0f, 1.0f});
    expected.mSpeedCurve.Set(100.0f, {1.0f, 1.0f});
    const ParticleEffectDesc& read = *t.GetLayer(index);
    EXPECT_TRUE(read == expected) << "layer " << index;
    EXPECT_EQ(read.mPriority, -index);
    EXPECT_EQ(read.mTexture, kParticleDefaultTexture);
    // The red curve in numbers: a line from 1.0 * 255 = 255 at the start down to 0 at the end.
    EXPECT_EQ(read.mRedCurve.mCount, 2);
    EXPECT_FLOAT_EQ(read.mRedCurve.mScale, 255.0f);
    EXPECT_FLOAT_EQ(read.mRedCurve.mValues[0], 1.0f);
    EXPECT_FLOAT_EQ(read.mRedCurve.mValues[1], 0.0f);
  }
}

// One row of the reading table: the name shown on failure, the XML placed inside a single layer,
// and the checks run on the descriptor read from it.
struct ReadCase {
  const char* name;
  const char* elements;
  std::function<void(const ParticleEffectDesc&)> check;
};

// Two reading rules are told apart here. Under the first a missing attribute leaves the default in
// place; under the second the element's presence is enough to set the field, and a missing
// attribute counts as 0. Some elements mix both, so a change to the reader has to be checked
// attribute by attribute.
TEST_F(TemplateTest, PresentAndAbsentReadingRules) {
  const ReadCase cases[] = {
      // Read only when present: missing attributes keep the defaults.
      {"float kept", "<speed end=\"40\"/>",
       [](const ParticleEffectDesc& d) {
         // No start attribute was given, so the default of 100 stays while the end is replaced.
         EXPECT_FLOAT_EQ(d.mSpeedStart, 100.0f);
         EXPECT_FLOAT_EQ(d.mSpeedEnd, 40.0f);
       }},
      {"direction keeps axes, worldspace read as 0", "<direction x=\"1\"/>",
       [](const ParticleEffectDesc& d) {
         // One element under both rules: the missing worldspace turns the flag off, while the
         // missing y and z keep their defaults of 0 and 1, and the spread keeps 0.2 on each axis.
         EXPECT_FALSE(d.mWorldSpace);
         EXPECT_EQ(d.mDirection, eng::Vec3(1.0f, 0.0f, 1.0f));
         EXPECT_EQ(d.mDirectionSpread, eng::Vec3(0.2f, 0.2f, 0.2f));
       }},
      {"priority written as a float", "<priority value=\"-3.000000\"/>",
       [](const ParticleEffectDesc& d) { EXPECT_EQ(d.mPriority, -3); }},
      // Read whenever the element is present: missing attributes read as 0.
      {"Enabled without attribute disables", "<Enabled/>",
       [](const ParticleEffectDesc& d) { EXPECT_FALSE(d.mEnabled); }},
      {"Type without attribute is one-shot", "<Type/>", [](const ParticleEffectDesc& d) { EXPECT_EQ(d.mType, 0); }},
      {"maxparticles without count", "<maxparticles/>",
       [](const ParticleEffectDesc& d) { EXPECT_EQ(d.mMaxParticles, 0); }},
      {"colour channels keep the low byte, missing ones 0", "<startcolor r=\"300\" g=\"-1\"/>",
       [](const ParticleEffectDesc& d) {
         // Channels wrap instead of being clamped: 300 is 256 + 44 and leaves 44, -1 has the low
         // byte 255, and the absent b and a read as 0.
         EXPECT_EQ(d.mStartColor, (ParticleColor{44, 255, 0, 0}));
         // With no colour curve in the file, the curve's first key is built from the start colour,
         // so it must follow the wrapped 44 and not the written 300.
         EXPECT_FLOAT_EQ(d.mRedCurve.mValues[0], 44.0f / 255.0f);
         EXPECT_FLOAT_EQ(d.mAlphaCurve.mValues[0], 0.0f);
       }},
      {"invisible without attributes", "<invisible/>",
       [](const ParticleEffectDesc& d) {
         // The two attributes differ when missing: stayalive becomes 0, but computealways leaves
         // the flag true.
         EXPECT_FLOAT_EQ(d.mStayAlive, 0.0f);
         EXPECT_TRUE(d.mComputeAlways);
       }},
      {"invisible with attributes", "<invisible computealways=\"0\" stayalive=\"3\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_FLOAT_EQ(d.mStayAlive, 3.0f);
         EXPECT_FALSE(d.mComputeAlways);
       }},
      // Presence elements.
      {"rotation element sets the flag", "<rotation startspeed=\"2\"/>",
       [](const ParticleEffectDesc& d) {
         // The flag comes from the element's presence, not from an attribute. The random start
         // angle is true although randomStart is missing, so that attribute keeps its default.
         EXPECT_TRUE(d.mRotation);
         EXPECT_FLOAT_EQ(d.mRotationStartSpeed, 2.0f);
         EXPECT_TRUE(d.mRandomStartAngle);
       }},
      {"no rotation element", "<birthrate value=\"1\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_FALSE(d.mRotation);
         EXPECT_FALSE(d.mRestart);
         EXPECT_FALSE(d.mFullInit);
         EXPECT_FALSE(d.mHasShader);
         EXPECT_FALSE(d.mHasChildEmitter);
         EXPECT_EQ(d.mTexture, kParticleDefaultTexture);
       }},
      {"emitter without a name", "<emitter/>",
       [](const ParticleEffectDesc& d) {
         // An emitter element without a name still sets the flag, with an empty name. The shader
         // and texture elements below behave differently: without a name they count as absent.
         EXPECT_TRUE(d.mHasChildEmitter);
         EXPECT_TRUE(d.mChildEmitter.IsEmpty());
       }},
      {"emitter with a name", "<emitter name=\"smoke\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_TRUE(d.mHasChildEmitter);
         EXPECT_EQ(d.mChildEmitter, "smoke");
       }},
      {"restart without attributes", "<restart/>",
       [](const ParticleEffectDesc& d) {
         // Presence alone turns restarting on; the delay that was not given is 0.
         EXPECT_TRUE(d.mRestart);
         EXPECT_FLOAT_EQ(d.mRestartDelay, 0.0f);
       }},
      {"restart with delays", "<restart delay=\"1.5\" delayvar=\"0.5\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_FLOAT_EQ(d.mRestartDelay, 1.5f);
         EXPECT_FLOAT_EQ(d.mRestartDelayVariation, 0.5f);
       }},
      {"fullinit", "<fullinit/>", [](const ParticleEffectDesc& d) { EXPECT_TRUE(d.mFullInit); }},
      {"shader", "<shader name=\"glow\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_TRUE(d.mHasShader);
         EXPECT_EQ(d.mShader, "glow");
       }},
      {"shader element without its name counts as absent", "<shader/>",
       [](const ParticleEffectDesc& d) { EXPECT_FALSE(d.mHasShader); }},
      {"texture", "<TexName TexName=\"base:/textures/particles/smoke01.dds\"/>",
       [](const ParticleEffectDesc& d) { EXPECT_EQ(d.mTexture, "base:/textures/particles/smoke01.dds"); }},
      {"texture element without its name counts as absent", "<TexName/>",
       [](const ParticleEffectDesc& d) { EXPECT_EQ(d.mTexture, kParticleDefaultTexture); }},
      // Curves.
      {"curve keys and scale", "<colorRed numValues=\"3\" v0=\"0.5\" v1=\"1\" v2=\"0.25\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_EQ(d.mRedCurve.mCount, 3);
         // No scale was written, so the red curve keeps the colour scale of 255.
         EXPECT_FLOAT_EQ(d.mRedCurve.mScale, 255.0f);
         EXPECT_FLOAT_EQ(d.mRedCurve.mValues[2], 0.25f);
       }},
      {"curve of more than ten keys is cut to ten", "<newsize numValues=\"15\" scale=\"2\" v9=\"4\" v10=\"9\"/>",
       [](const ParticleEffectDesc& d) {
         // Ten is the most a curve holds, so numValues 15 becomes 10 and v10 is ignored. The last
         // key is then v9 = 4, and at the end of the curve 4 * scale 2 gives 8.
         EXPECT_EQ(d.mSizeCurve.mCount, 10);
         EXPECT_FLOAT_EQ(d.mSizeCurve.Evaluate(1.0f), 8.0f);
       }},
      {"curve without numValues has one key", "<newspeed scale=\"3\" v0=\"2\"/>",
       [](const ParticleEffectDesc& d) {
         // A missing numValues counts as one key, which makes the curve constant: 2 * 3 = 6 at
         // whatever time is asked for.
         EXPECT_EQ(d.mSpeedCurve.mCount, 1);
         EXPECT_FLOAT_EQ(d.mSpeedCurve.Evaluate(0.7f), 6.0f);
       }},
      {"absent size curve from start and end", "<size start=\"50\" end=\"200\"/>",
       [](const ParticleEffectDesc& d) {
         // The scale is the larger of the two sizes, here 200, and the keys are the sizes divided
         // by it: 50 / 200 = 0.25 and 200 / 200 = 1.
         EXPECT_FLOAT_EQ(d.mSizeCurve.mScale, 200.0f);
         EXPECT_FLOAT_EQ(d.mSizeCurve.mValues[0], 0.25f);
         EXPECT_FLOAT_EQ(d.mSizeCurve.mValues[1], 1.0f);
       }},
      {"absent size curve of zero sizes stays finite", "<size start=\"0\" end=\"0\"/>",
       [](const ParticleEffectDesc& d) { EXPECT_FLOAT_EQ(d.mSizeCurve.Evaluate(0.5f), 0.0f); }},
      // Clamps.
      {"light colour clamped", "<luminance type=\"2\" red=\"300\" green=\"-5\"/>",
       [](const ParticleEffectDesc& d) {
         EXPECT_EQ(d.mLightType, 2);
         // Light channels are clamped to 0..255, unlike the start colour's, which keep the low
         // byte: 300 gives 255 here and 44 there. The missing blue keeps its default of 255.
         EXPECT_EQ(d.mLightColor.r, 255);
         EXPECT_EQ(d.mLightColor.g, 0);
         EXPECT_EQ(d.mLightColor.b, 255);
       }},
      {"numbers that do not parse read as 0", "<lifetime time=\"abc\" variation=\"nan\"/>",
       [](const ParticleEffectDesc& d) {
         // The text "nan" needs its own case because the C library's number parsing accepts it as
         // a value. Let through, it would spread into whatever is computed from the lifetime.
         EXPECT_FLOAT_EQ(d.mLifetime, 0.0f);
         EXPECT_FLOAT_EQ(d.mLifetimeVariation, 0.0f);
       }},
      {"element order does not matter, first match wins",
       "<lifetime time=\"3\"/><birthrate value=\"9\"/><lifetime time=\"4\"/>",
       [](const ParticleEffectDesc& d) {
         // Of two elements with the same name the first counts, so the later 4 has no effect.
         EXPECT_FLOAT_EQ(d.mLifetime, 3.0f);
         EXPECT_FLOAT_EQ(d.mBirthRate, 9.0f);
       }},
  };
  for (const ReadCase& c : cases) {
    // A failure inside ReadOne reports the same helper line for each row, so the trace is what
    // names the row.
    SCOPED_TRACE(c.name);
    c.check(ReadOne(c.elements));
  }
}

TEST_F(TemplateTest, FrameCountIsClampedToTheTextureFrames) {
  // Attributes as written, then the values expected after clamping. Each subdivision is raised to
  // at least 1, and the frame count is held between 1 and U * V: 7 frames on a 2 by 2 texture
  // become 4, and 0 and -3 subdivisions leave a single frame. In the last row U * V is
  // 10,000,000,000, which a 32-bit product would wrap to 1,410,065,408 and so wrongly cut the
  // 2,000,000,000 frames; the product has to be formed in a wider type.
  const struct {
    const char* attributes;
    int u, v, frames;
  } cases[] = {
      {"subdivisionU=\"2\" subdivisionV=\"2\" numFrames=\"7\"", 2, 2, 4},
      {"subdivisionU=\"2\" subdivisionV=\"2\" numFrames=\"0\"", 2, 2, 1},
      {"subdivisionU=\"0\" subdivisionV=\"-3\" numFrames=\"5\"", 1, 1, 1},
      {"subdivisionU=\"4\" subdivisionV=\"2\" numFrames=\"6\"", 4, 2, 6},
      {"subdivisionU=\"100000\" subdivisionV=\"100000\" numFrames=\"2000000000\"", 100000, 100000, 2000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    const ParticleEffectDesc d = ReadOne(std::string("<textureAnimation ") + c.attributes + "/>");
    EXPECT_EQ(d.mSubdivisionU, c.u);
    EXPECT_EQ(d.mSubdivisionV, c.v);
    EXPECT_EQ(d.mFrameCount, c.frames);
  }
}

TEST_F(TemplateTest, FireTexturesAreDrawnDeferredInTheGameOnly) {
  const std::string fire = "<TexName TexName=\"base:/textures/particles/fire01.dds\"/><lighting type=\"0\"/>";
  // The lighting type is settled while the file is read, so the mode must be set before each
  // ReadOne. The same text is read again after the switch below to show the difference.
  manager->SetGameMode(false);
  EXPECT_EQ(ReadOne(fire).mLightingType, 0);
  manager->SetGameMode(true);
  EXPECT_EQ(ReadOne(fire).mLightingType, 2);
  // Haze keeps the written type even for a fire texture in game mode, and the next line shows that
  // a layer without the fire texture keeps its type as well.
  EXPECT_EQ(ReadOne(fire + "<haze enabled=\"1\"/>").mLightingType, 0);
  EXPECT_EQ(ReadOne("<lighting type=\"1\"/>").mLightingType, 1);
}

TEST_F(TemplateTest, BrokenFilesDoNotLoad) {
  WriteEmitter("noeffect", "<?xml version=\"1.0\" ?><other/>");
  WriteEmitter("broken", "<effect><layer><birthrate value=\"1\"></effect>");
  WriteEmitter("nolayers", "<effect soft=\"1\"/>");
  // One template goes through all the loads, so the good load at the end also shows that earlier
  // failures do not spoil it.
  ParticleEffectTemplate t("x");
  // Turned on before the first load, since the console message is checked below.
  s_debug.SetBool(true);
  EXPECT_FALSE(t.Load("base:Emitters/noeffect.xml"));
  EXPECT_EQ(console.Count("?ParticleEffectTemplate::Load(\"base:Emitters/noeffect.xml\"): invalid emitter file"), 1);
  EXPECT_FALSE(t.Load("base:Emitters/broken.xml"));
  EXPECT_FALSE(t.Load("base:Emitters/absent.xml"));
  // The count is still 1 after three failures: the unbalanced file and the absent one are refused
  // without this message, which belongs to well-formed XML that has no effect element.
  EXPECT_EQ(console.Count("invalid emitter file"), 1);
  // Reset before the next ASSERT, which would leave the test on failure with the flag still on.
  s_debug.SetBool(false);
  // An effect without layers is valid. It loads with a layer count of 0, and its soft attribute is
  // still read.
  ASSERT_TRUE(t.Load("base:Emitters/nolayers.xml"));
  EXPECT_EQ(t.GetLayerCount(), 0);
  EXPECT_TRUE(t.IsSoft());
}

// Keys before scaling, the scale, the time and the expected value. The keys sit in a vector so
// that a row can hold more than a curve accepts.
struct CurveCase {
  std::vector<float> keys;
  float scale;
  float t;
  float expected;
};

// The keys are spread evenly over 0..1, so time t falls at t * (count - 1) and the value is
// interpolated between the neighbours, then scaled. With ten keys, t = 0.5 falls at 4.5, halfway
// between 4 and 5. Times outside 0..1 give the end keys.
TEST(ParticleCurveTest, EvaluatesKeysAtEqualSteps) {
  const CurveCase cases[] = {
      {{3.0f}, 2.0f, 0.4f, 6.0f},                   // one key: constant
      {{0.0f, 1.0f}, 10.0f, 0.25f, 2.5f},           // two keys: a line
      {{0.0f, 1.0f}, 10.0f, -1.0f, 0.0f},           // before the start
      {{0.0f, 1.0f}, 10.0f, 2.0f, 10.0f},           // after the end
      {{0.1f, 0.96f, 0.3f}, 255.0f, 0.5f, 244.8f},  // middle key
      {{0.0f, 1.0f, 0.0f}, 1.0f, 0.25f, 0.5f},      // halfway up
      {{0.0f, 1.0f, 0.0f}, 1.0f, 0.75f, 0.5f},      // halfway down
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0f, 0.5f, 4.5f},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1.0f, 1.0f, 9.0f},  // more than ten keys: ten kept
  };
  for (const CurveCase& c : cases) {
    ParticleCurve curve;
    curve.mCount = 0;
    for (float key : c.keys) {
      // Stops before an eleventh key is written. The row of twelve keeps 0 to 9, so its value at
      // the end is 9 and not 11.
      if (curve.mCount == ParticleCurve::kMaxKeys) break;
      curve.mValues[curve.mCount++] = key;
    }
    curve.mScale = c.scale;
    // A tolerance is used because products such as 0.96 * 255 are not exact in float.
    EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-4f) << "t " << c.t << " keys " << c.keys.size();
  }
}

TEST(ParticleCurveTest, CountsOutsideOneToTenEvaluateStoredKeysOnly) {
  ParticleCurve curve;
  curve.Set(1.0f, {5.0f, 7.0f});
  for (int count : {0, -4, 11, 1000}) {
    // Set again on each pass because MakeSafe below changes it.
    curve.mCount = count;
    // Evaluated before MakeSafe on purpose: Evaluate itself has to cope with a count such as -4 or
    // 1000 without relying on an earlier repair.
    const float value = curve.Evaluate(0.5f);
    EXPECT_TRUE(std::isfinite(value)) << count;
    curve.MakeSafe();
    EXPECT_GE(curve.mCount, 1);
    EXPECT_LE(curve.mCount, ParticleCurve::kMaxKeys);
  }
  // A count of 0 evaluates like a single key, so the first stored key, 5, comes back at any time.
  curve.mCount = 0;
  EXPECT_FLOAT_EQ(curve.Evaluate(0.9f), 5.0f);
}

// Every field away from its default, and every optional element present.
const char* const kRichLayer =
    "<birthrate value=\"12.5\"/><priority value=\"3\"/><radius x=\"1\" y=\"2\" z=\"3\"/>"
    "<speed start=\"50\" end=\"20\" variation=\"5\"/>"
    "<direction worldspace=\"1\" x=\"0.5\" y=\"0.25\" z=\"1\" vx=\"0.1\" vy=\"0.2\" vz=\"0.3\"/>"
    "<gravity x=\"0\" y=\"0\" z=\"-98\"/>"
    "<rotation startspeed=\"1\" startvar=\"0.5\" endspeed=\"2\" endvar=\"0.25\" randomStart=\"0\"/>"
    "<distort value=\"1\"/><distortion sx=\"1\" sy=\"0\" sz=\"0\" ex=\"0\" ey=\"2\" ez=\"0\"/>"
    "<size start=\"10\" startvariation=\"1\" end=\"40\" endvariation=\"2\" variation=\"3\"/>"
    "<lifetime time=\"1.5\" variation=\"0.5\"/><startcolor r=\"255\" g=\"200\" b=\"100\" a=\"50\"/>"
    "<endcolor r=\"1\" g=\"2\" b=\"3\" a=\"4\"/><maxparticles count=\"77\"/><blending mode=\"1\"/>"
    "<Shape Shape=\"1\"/><Collision Collision=\"3\"/><TexName TexName=\"base:/textures/particles/spark01.dds\"/>"
    "<Type Type=\"0\"/><Enabled Enabled=\"1\"/><shader name=\"glow\"/><restart delay=\"2\" delayvar=\"1\"/>"
    "<delay time=\"0.5\"/><invisible computealways=\"0\" stayalive=\"4\"/><fullinit/>"
    "<center x=\"0\" y=\"5\" z=\"10\"/><emitter name=\"smoke\"/>"
    "<colorRed numValues=\"3\" scale=\"255\" v0=\"1\" v1=\"0.5\" v2=\"0\"/>"
    "<colorGreen numValues=\"2\" scale=\"128\" v0=\"1\" v1=\"0\"/>"
    "<colorBlue numValues=\"1\" scale=\"64\" v0=\"1\"/>"
    "<colorAlpha numValues=\"4\" scale=\"255\" v0=\"0\" v1=\"1\" v2=\"1\" v3=\"0\"/>"
    "<alignment type=\"2\"/><newsize numValues=\"2\" scale=\"40\" v0=\"0.25\" v1=\"1\"/>"
    "<newspeed numValues=\"2\" scale=\"50\" v0=\"1\" v1=\"0.375\"/>"
    "<flipTex u=\"1\" v=\"0\" urand=\"1\" vrand=\"1\"/><detail value=\"2\"/><haze enabled=\"1\"/>"
    "<textureAnimation subdivisionU=\"4\" subdivisionV=\"2\" numFrames=\"6\" startWithRandomFrame=\"1\" "
    "animMode=\"1\" animTime=\"12\" animTimeVariation=\"2\"/>"
    "<luminance type=\"3\" red=\"250\" green=\"120\" blue=\"10\"/><lighting type=\"1\"/>";

TEST_F(TemplateTest, SavingAndLoadingGiveTheSameFile) {
  // Gives the child emitter named in kRichLayer a file of its own.
  WriteEmitter("smoke", EffectXml({"<birthrate value=\"1\"/>"}));
  // The two layers are opposites: one with the optional elements present, one with nearly
  // everything left to the defaults.
  WriteEmitter("rich", EffectXml({kRichLayer, "<birthrate value=\"3\"/>"}, 1));
  ParticleEffectTemplate original("rich");
  ASSERT_TRUE(original.Load("base:Emitters/rich.xml"));
  ASSERT_TRUE(original.Save("saved_a.xml"));

  ParticleEffectTemplate reread("rich");
  ASSERT_TRUE(reread.Load("saved_a.xml"));
  ASSERT_EQ(reread.GetLayerCount(), 2);
  EXPECT_TRUE(reread.IsSoft());
  // Exact equality holds because the rich values need no more than six decimals, which is what the
  // file stores. A value such as 1/3 would come back changed.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(*reread.GetLayer(i) == *original.GetLayer(i)) << "layer " << i;
  // Saving what was just read and comparing the bytes catches differences in order or number
  // format that equal descriptors would hide.
  ASSERT_TRUE(reread.Save("saved_b.xml"));

  const std::string a = ReadBytes(bin_ / "saved_a.xml");
  const std::string b = ReadBytes(bin_ / "saved_b.xml");
  // Ensures there is content beyond the two-byte mark checked below, so two nearly empty files
  // cannot pass as equal.
  ASSERT_GT(a.size(), 2u);
  EXPECT_EQ(a, b);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(a.substr(0, 2), std::string("\xFF\xFE", 2));

  // The saved layer's elements, in the order the file gives them.
  BLXmlDocument doc("saved_a.xml");
  ASSERT_TRUE(doc.LoadFile());
  const BLXmlElement* effect = doc.FirstChildElement("effect");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(BLString(effect->Attribute("version")), "0.1");
  EXPECT_EQ(BLString(effect->Attribute("soft")), "1");
  std::vector<std::string> names;
  for (const BLXmlElement* e = effect->FirstChildElement("layer")->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement())
    names.emplace_back(BLString(e->GetValueText()).GetText());
  // The complete order of a saved layer. Elements tied to a flag appear because kRichLayer turns
  // those flags on; a layer without them gives a shorter list.
  const std::vector<std::string> expected = {
      "birthrate", "priority", "radius", "speed", "direction", "gravity", "rotation", "distort", "distortion",
      "size", "lifetime", "startcolor", "endcolor", "maxparticles", "blending", "Shape", "Collision", "TexName",
      "Type", "Enabled", "shader", "restart", "delay", "invisible", "fullinit", "center", "emitter", "colorRed",
      "colorGreen", "colorBlue", "colorAlpha", "alignment", "newsize", "newspeed", "flipTex", "detail", "haze",
      "textureAnimation", "luminance", "lighting"};
  EXPECT_EQ(names, expected);
  const BLXmlElement* direction = effect->FirstChildElement("layer")->FirstChildElement("direction");
  // Flags are written as a plain 1, while floats get six decimals.
  EXPECT_EQ(BLString(direction->Attribute("worldspace")), "1");
  EXPECT_EQ(BLString(direction->Attribute("x")), "0.500000");
  // The priority is an integer in the descriptor but is saved as float text, which is why the
  // reader must turn a text such as -3.000000 back into an integer.
  EXPECT_EQ(BLString(effect->FirstChildElement("layer")->FirstChildElement("priority")->Attribute("value")),
            "3.000000");
  // Attribute order of a curve: count, scale, keys.
  std::vector<std::string> curve;
  for (const BLXmlAttribute* attr = effect->FirstChildElement("layer")->FirstChildElement("colorRed")->FirstAttribute();
       attr != nullptr; attr = attr->Next())
    curve.emplace_back(BLString(attr->Name()).GetText());
  EXPECT_EQ(curve, (std::vector<std::string>{"numValues", "scale", "v0", "v1", "v2"}));
}

TEST_F(TemplateTest, OptionalElementsNotWrittenComeBackWithTheirAbsentValues) {
  ParticleEffectTemplate t("opt");
  // The values set below belong to optional elements whose flags stay off. Save omits such
  // elements, so the values are lost and loading gives what an absent element gives.
  ParticleEffectDesc* d = t.AddLayer();
  d->mShader = "unused";  // without has-shader
  d->mRestartDelay = 3.0f;  // without restart
  d->mChildEmitter = "smoke";  // without has-child-emitter
  d->mRotationStartSpeed = 4.0f;  // without rotation
  d->mRandomStartAngle = false;
  d->mBirthRate = 1.0f / 3.0f;
  ASSERT_TRUE(t.Save("opt.xml"));
  ParticleEffectTemplate back("opt");
  ASSERT_TRUE(back.Load("opt.xml"));
  const ParticleEffectDesc& r = *back.GetLayer(0);
  EXPECT_TRUE(r.mShader.IsEmpty());
  EXPECT_FLOAT_EQ(r.mRestartDelay, 0.0f);
  EXPECT_TRUE(r.mChildEmitter.IsEmpty());
  EXPECT_FLOAT_EQ(r.mRotationStartSpeed, 0.0f);
  EXPECT_TRUE(r.mRandomStartAngle);               // the fresh descriptor's value
  EXPECT_FLOAT_EQ(r.mBirthRate, 0.333333f);       // six decimals
}

TEST_F(TemplateTest, SaveReloadsTheCachedEffectOfThatName) {
  WriteEmitter("spark", EffectXml({"<birthrate value=\"1\"/>"}));
  ParticleEffectTemplate* cached = manager->LoadParticleEffect("spark");
  // Made before the template is edited, so its layers are built with a birth rate of 1. Made after
  // the next line, it could not show that existing effects stay unchanged.
  ParticleEffect* before = manager->CreateEffect("spark");
  cached->GetLayer(0)->mBirthRate = 42.0f;
  // Saving over the file of a cached effect also reloads that effect, so the lookup below returns
  // a new template holding 42.
  ASSERT_TRUE(cached->Save("../media/Emitters/spark.xml"));
  ParticleEffectTemplate* reloaded = manager->LoadParticleEffect("spark");
  EXPECT_NE(reloaded, cached);
  EXPECT_FLOAT_EQ(reloaded->GetLayer(0)->mBirthRate, 42.0f);
  // Effects made before keep the layers they were built with; the replaced template lives on.
  EXPECT_FLOAT_EQ(before->GetLayer(0)->GetDescriptor().mBirthRate, 1.0f);
  // The old pointer is still read after the reload, so the manager must keep a replaced template
  // alive.
  EXPECT_FLOAT_EQ(cached->GetLayer(0)->mBirthRate, 42.0f);
  // Reloading applies to cached names; a name that was not loaded before gives false.
  EXPECT_FALSE(manager->ReloadParticleEffect("never_loaded"));
}

TEST_F(TemplateTest, ChildNestingIsOneLevelDeep) {
  WriteEmitter("leaf", EffectXml({"<birthrate value=\"1\"/>"}));
  WriteEmitter("parent", EffectXml({"<emitter name=\"leaf\"/>"}));
  // The child emitter is in the second layer, so a check that looked at the first layer alone
  // would miss it. Its child, parent, has the child leaf, which makes two levels.
  WriteEmitter("grand", EffectXml({"<birthrate value=\"1\"/>", "<emitter name=\"parent\"/>"}));
  EXPECT_TRUE(manager->LoadParticleEffect("parent")->CheckChildNesting());
  EXPECT_FALSE(manager->LoadParticleEffect("grand")->CheckChildNesting());
  // All children were found, so the false above comes from the depth and not from a missing file.
  EXPECT_EQ(console.Count("can't find effect"), 0);
}

// Every effect file we ship loads as itself (no 'missing' stand-in), within one nesting level,
// and runs.
TEST_F(TemplateTest, EveryShippedEmitterFileLoads) {
  const fs::path shipped = fs::path(ZUN_SOURCE_DIR) / "media" / "Emitters";
  ASSERT_TRUE(fs::is_directory(shipped));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (entry.path().extension() != ".xml") continue;
    // The manager loads from the fixture's emitter directory, so the shipped files are copied
    // there, replacing any of the same name.
    fs::copy_file(entry.path(), emitters_ / entry.path().filename(), fs::copy_options::overwrite_existing);
    names.push_back(entry.path().stem().string());
  }
  // The files were copied through std::filesystem, outside the engine's own file code, so cached
  // names are dropped before the first load.
  FSClearNameCache();
  // Directory iteration has no defined order; sorting makes each run go through the effects in the
  // same sequence.
  std::sort(names.begin(), names.end());
  for (const char* required : {"missing", "default", "splash", "waterjet01"})
    EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
  // A lower bound, so that a nearly empty directory cannot pass by leaving the loop below little
  // to do.
  EXPECT_GE(names.size(), 8u);

  manager->SetGameMode(true);
  host.frameTime = 1.0f / 30.0f;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ParticleEffectTemplate t(name.c_str());
    ASSERT_TRUE(t.Load(("base:Emitters/" + name + ".xml").c_str()));
    EXPECT_GE(t.GetLayerCount(), 1);
    EXPECT_TRUE(t.CheckChildNesting());
    ParticleEffect* effect = manager->CreateEffect(name.c_str());
    // 90 frames of 1/30 second are 3 seconds of effect time.
    for (int frame = 0; frame < 90; ++frame) manager->Update();
    int drawn = 0;
    for (int i = 0; i < effect->GetLayerCount(); ++i) drawn += effect->GetLayer(i)->WasShownThisFrame() ? 1 : 0;
    // The shown flag speaks of the last frame alone. A short one-shot effect may be over by then,
    // so having finished is accepted as well.
    EXPECT_TRUE(drawn > 0 || effect->HasFinishedFlag());
    // Released so that the effects of earlier names are not updated along with the later ones.
    manager->ReleaseEffect(effect);
  }
  // Checked after all the effects have run, so a child emitter name that could not be found while
  // running is caught too.
  EXPECT_EQ(console.Count("can't find effect"), 0);
}

}  // namespace
