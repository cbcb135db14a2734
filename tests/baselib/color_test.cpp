/*
 * Checks a four-channel byte colour against worked values: building it from integers and floats,
 * packing it into 32 bits, scaling, mixing and blending it, and turning it into hex text and back.
 * Integers are cut to their low byte, whereas floats and arithmetic results are held to 0..255.
 * The hex reader is run on narrow and wide text from one table, so both must follow the same
 * rules.
 */
#include "baselib/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectColor(const BLColor& c, int r, int g, int b, int a) {
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
  EXPECT_EQ(c.a, a);
}

}  // namespace

TEST(BLColor, ConstructionAndSetters) {
  ExpectColor(BLColor(), 255, 255, 255, 255);
  ExpectColor(BLColor(1, 2, 3, 4), 1, 2, 3, 4);
  ExpectColor(BLColor(0x1FF, 256, -1, 0x380), 255, 0, 255, 128);  // low bytes

  ExpectColor(BLColor(1.0f, 0.5f, 0.0f, 0.25f), 255, 127, 0, 63);
  // Out-of-range and NaN floats are held to 0..255.
  ExpectColor(BLColor(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f), 255, 0, 0,
              255);

  BLColor c(0, 0, 0, 0);
  c.SetR(0x112);
  c.SetG(7);
  c.SetBFloat(1.0f);
  c.SetAFloat(0.5f);
  ExpectColor(c, 0x12, 7, 255, 127);
  c.SetRFloat(0.0f);
  // 0.999 has to reach 255, although cutting 0.999 * 255 = 254.7 would give 254. The 0.5 above has
  // to give 127, although rounding 127.5 up would give 128. A changed conversion must meet both.
  c.SetGFloat(0.999f);
  c.SetB(0);
  c.SetA(-2);
  ExpectColor(c, 0, 255, 0, 254);
}

TEST(BLColor, PackedForms) {
  BLColor c(0x11, 0x22, 0x33, 0x44);
  EXPECT_EQ(c.ToUInt32(), 0x44332211u);
  EXPECT_EQ(c.ToARGB(), 0x44112233u);

  // The same number is read in both layouts: FromUInt32 takes red from the lowest byte, FromARGB
  // takes blue from it, and alpha is the top byte in both.
  BLColor d;
  d.FromUInt32(0x80FF4010u);
  ExpectColor(d, 0x10, 0x40, 0xFF, 0x80);
  d.FromARGB(0x80FF4010u);
  ExpectColor(d, 0xFF, 0x40, 0x10, 0x80);
  EXPECT_EQ(d.ToARGB(), 0x80FF4010u);

  EXPECT_TRUE(BLColor(1, 2, 3, 4) == BLColor(1, 2, 3, 4));
  EXPECT_TRUE(BLColor(1, 2, 3, 4) != BLColor(1, 2, 3, 5));
  EXPECT_FALSE(BLColor().IsZero());
  d.Clear();
  EXPECT_TRUE(d.IsZero());
  ExpectColor(d, 0, 0, 0, 0);
}

TEST(BLColor, Arithmetic) {
  // 255 acts as a factor of one: 255 * 128 / 255 = 128 and 128 * 128 / 255 = 64.25, kept as 64.
  // Alpha is multiplied like the colours.
  BLColor m(255, 128, 0, 255);
  m.Modulate(BLColor(128, 128, 128, 128));
  ExpectColor(m, 128, 64, 0, 128);

  BLColor s(200, 100, 0, 255);
  s.Scale(2.0f);
  ExpectColor(s, 255, 200, 0, 255);
  BLColor half(201, 100, 1, 3);
  half.Scale(0.5f);
  ExpectColor(half, 101, 50, 1, 2);  // floor(x * 0.5 + 0.5)
  BLColor neg(10, 20, 30, 40);
  neg.Scale(-1.0f);
  ExpectColor(neg, 0, 0, 0, 0);

  BLColor l(0, 100, 200, 255);
  l.Lerp(BLColor(255, 0, 200, 0), 0.5f);
  // += floor(255 * .5 + .5) = 128; floor(-100 * .5 + .5) = -50; 0; floor(-127.5 + .5) = -127.
  ExpectColor(l, 128, 50, 200, 128);
  BLColor ends(10, 20, 30, 40);
  ends.Lerp(BLColor(50, 60, 70, 80), 1.0f);
  ExpectColor(ends, 50, 60, 70, 80);
  ends.Lerp(BLColor(0, 0, 0, 0), 0.0f);
  ExpectColor(ends, 50, 60, 70, 80);
  // 100 * 1e9 = 1e11 does not fit a 32-bit integer, so the step has to be limited without passing
  // through one.
  BLColor wild(100, 100, 100, 100);
  wild.Lerp(BLColor(200, 0, 200, 0), 1e9f);
  ExpectColor(wild, 255, 0, 255, 0);
}

// The expected values follow from a weight f, the foreground's alpha times the opacity. With
// background alpha b the result's alpha is f + b * (1 - f), and the colour moves from background
// to foreground by f divided by that alpha.
TEST(BLColor, Blend) {
  // Opaque over anything: the foreground.
  ExpectColor(BLColor(10, 20, 30, 255).Blend(BLColor(200, 200, 200, 255), 1.0f), 10, 20, 30,
              255);
  // Zero opacity over an opaque background: the background.
  ExpectColor(BLColor(10, 20, 30, 255).Blend(BLColor(200, 100, 50, 255), 0.0f), 200, 100, 50,
              255);
  // Half over opaque black: alpha 1, colour (0 + .5 * (1 - 0)) = .5 -> 127.
  ExpectColor(BLColor(255, 255, 255, 255).Blend(BLColor(0, 0, 0, 255), 0.5f), 127, 127, 127,
              255);
  // Half-transparent white over a transparent background: A = .5 (127), colour = (.5 * 1) / .5.
  ExpectColor(BLColor(255, 255, 255, 255).Blend(BLColor(0, 0, 0, 0), 0.5f), 255, 255, 255, 127);
  // Nothing over nothing: transparent black, not a division by zero.
  ExpectColor(BLColor(10, 20, 30, 0).Blend(BLColor(40, 50, 60, 0), 1.0f), 0, 0, 0, 0);
  // Here the opacity, not the foreground's alpha, brings the weight to zero.
  ExpectColor(BLColor(10, 20, 30, 255).Blend(BLColor(40, 50, 60, 0), 0.0f), 0, 0, 0, 0);
}

TEST(BLColor, TextForm) {
  EXPECT_STREQ(BLColor(255, 128, 0, 255).ToString().GetText(), "ff8000");
  EXPECT_STREQ(BLColor(255, 128, 0, 128).ToString().GetText(), "ff8000:80");
  EXPECT_STREQ(BLColor(0, 1, 10, 0).ToString().GetText(), "00010a:00");

  struct Case {
    const char* text;
    int r, g, b, a;
  };
  // Text without readable RGB gives opaque white. Short numbers fill from the right: "abc" is
  // 0x000abc, hence red 0, green 0x0a and blue 0xbc.
  const Case cases[] = {
      {"ff8000", 255, 128, 0, 255},
      {"ff8000:80", 255, 128, 0, 128},
      {"FF8000:8", 255, 128, 0, 8},
      {"0x102030", 0x10, 0x20, 0x30, 255},
      {"  abc", 0, 0x0a, 0xbc, 255},
      {"123456:", 0x12, 0x34, 0x56, 255},    // alpha unreadable: keeps 255
      {"123456:zz", 0x12, 0x34, 0x56, 255},
      {"123456 :10", 0x12, 0x34, 0x56, 255}, // the colon must follow at once
      {"1ff8000", 255, 128, 0, 255},         // only the low 24 bits count
      {"ff8000:180", 255, 128, 0, 0x80},     // only the alpha's low byte counts
      {"", 255, 255, 255, 255},
      {"xyz", 255, 255, 255, 255},
      {":40", 255, 255, 255, 255},           // RGB unreadable: nothing after it is read
      {"123456789abcdef", 0xab, 0xcd, 0xef, 255},  // wraps to 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The odd starting value shows that unreadable text resets the colour instead of leaving it
    // alone.
    BLColor narrow(1, 2, 3, 4);
    narrow.FromHexString(c.text);
    ExpectColor(narrow, c.r, c.g, c.b, c.a);

    std::u16string wideText;
    for (const char* p = c.text; *p; ++p) wideText.push_back(static_cast<char16_t>(*p));
    BLColor wide(1, 2, 3, 4);
    wide.FromHexString(wideText.c_str());
    ExpectColor(wide, c.r, c.g, c.b, c.a);
  }

  BLColor null(1, 2, 3, 4);
  // The cast picks the narrow overload; a bare nullptr would fit the wide one as well.
  null.FromHexString(static_cast<const char*>(nullptr));
  ExpectColor(null, 255, 255, 255, 255);
  // Wide characters beyond Latin-1 are not digits.
  BLColor wideOdd(1, 2, 3, 4);
  wideOdd.FromHexString(u"\uff11\uff12");
  ExpectColor(wideOdd, 255, 255, 255, 255);
}

TEST(BLColor, HexRoundTrip) {
  // Alpha 255 is written without a suffix and other alphas with one, so the list needs both kinds.
  const BLColor colors[] = {BLColor(0, 0, 0, 0),       BLColor(255, 255, 255, 255),
                            BLColor(1, 2, 3, 255),     BLColor(0xab, 0xcd, 0xef, 0x01),
                            BLColor(0x80, 0, 0x7f, 254), BLColor(0, 0, 0, 255)};
  for (const BLColor& c : colors) {
    BLColor back(9, 9, 9, 9);
    back.FromHexString(c.ToString().GetText());
    EXPECT_EQ(back, c) << c.ToString().GetText();
  }
}
