/*
 * Gathers free helper functions for geometry, angles, polygons, number texts, dates and TGA
 * pictures. They keep no state of their own; the two digit-grouping paths read the configured
 * thousands separator on each call. The functions for flat shapes look at x and y only and take
 * counter-clockwise as positive, and TriangulatePolygon builds on that sign convention. Date texts
 * and the local clock both pass through BLDateToFileTime, which checks the ranges and counts
 * 100-nanosecond ticks from 1 January 1601.
 */
#include "baselib/utility.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "engine/heap.h"

namespace {

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---- vectors ----

float VectorLength(const eng::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Returns the length before scaling. A vector shorter than 0.000001 is left as it is, which avoids
// a division by almost zero, so callers that need a unit vector must check the result.
float NormalizeVector(eng::Vec3& v) {
  const float length = VectorLength(v);
  if (length < 0.000001f) return length;
  v = v / length;
  return length;
}

eng::Vec3 CrossProduct(const eng::Vec3& a, const eng::Vec3& b) { return a.Cross(b); }

// Gives twice the triangle's signed area, positive when a, b, c run counter-clockwise and zero
// when they lie on one line. For (0,0), (1,0), (0,1) the result is 1.
float SignedArea2D(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  return (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
}

float DistancePointToLine(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  eng::Vec3 direction = b - a;
  NormalizeVector(direction);
  // The cross product with a unit direction has the length of the perpendicular from p to the
  // endless line through a and b.
  return VectorLength((p - a).Cross(direction));
}

// Only a foot point strictly between a and b counts. Otherwise, and for a segment of no length,
// the answer is 1000000, a large value that loses any search for the smallest distance. From (5,3)
// to the segment (0,0)-(10,0), t is 0.5 and the distance 3.
float DistanceToSegmentInterior2D(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float lengthSquared = dx * dx + dy * dy;
  if (lengthSquared <= 0.0f) return 1000000.0f;
  const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared;
  if (!(t > 0.0f && t < 1.0f)) return 1000000.0f;
  const float fx = a.x + dx * t - p.x;
  const float fy = a.y + dy * t - p.y;
  return std::sqrt(fx * fx + fy * fy);
}

eng::Vec3 ClosestPointOnSegment(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& p) {
  const eng::Vec3 d = b - a;
  const float g = (p.x - a.x) * d.x + (p.y - a.y) * d.y;
  // Also catches a and b with the same x and y, where g is 0, so the division below never has a
  // zero divisor. The nearest place is chosen in x and y, while z is interpolated along with it.
  if (g <= 0.0f) return a;
  const float lengthSquared = d.x * d.x + d.y * d.y;
  if (g >= lengthSquared) return b;
  return a + d * (g / lengthSquared);
}

eng::Vec3 AnyPerpendicular(const eng::Vec3& v) {
  eng::Vec3 n = v;
  NormalizeVector(n);
  const eng::Vec3 first = n.Cross(eng::Vec3{0, 0, 1});
  const eng::Vec3 second = n.Cross(eng::Vec3{0, 1, 0});
  // A vector along z makes the first product vanish and one along y the second. Taking the longer
  // of the two keeps the normalisation well-conditioned. A zero vector gives a zero result.
  eng::Vec3 result = first.LengthSquared() >= second.LengthSquared() ? first : second;
  NormalizeVector(result);
  return result;
}

bool IntersectLinePlane(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec4& plane,
                        eng::Vec3& out) {
  // The plane n·p + w = 0 scaled to a unit normal: both the normal and the distance are
  // divided by the normal's length, so that 2z - 10 = 0 is the plane z = 5.
  eng::Vec3 n{plane.x, plane.y, plane.z};
  const float length = std::sqrt(n.LengthSquared());
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  n = n * (1.0f / length);
  const float distance = plane.w / length;
  const eng::Vec3 direction = b - a;
  const float denominator = n.Dot(direction);
  // The line is nearly parallel to the plane. The limit applies to the unscaled b - a, so it also
  // depends on how far apart the points are. The negated comparison rejects NaN as well.
  if (!(std::fabs(denominator) >= 0.001f)) return false;
  // t is not limited to 0..1: the hit may lie beyond a or b. With a at z = 0, b at z = 1 and the
  // plane 2z - 10 = 0, the distance is -5, the denominator 1, and t is 5.
  const float t = -(n.Dot(a) + distance) / denominator;
  out = a + direction * t;
  return true;
}

// ---- angles ----

float VectorYawAngle(const eng::Vec3& v) {
  float angle = std::atan2(v.y, v.x);
  if (angle < 0.0f) angle += eng::kTwoPi;
  // atan2 just below 0 plus 2π rounds to 2π in single precision.
  if (angle >= eng::kTwoPi) angle = 0.0f;
  return angle;
}

eng::Vec3 VectorFromYaw(float angle) { return {std::cos(angle), std::sin(angle), 0.0f}; }

// The heading of the matrix's first column in the x-y plane, from 0 up to a full turn. A column
// that points almost straight up or down has no heading and gives 0.
float MatrixYawAngle(const eng::Mat3& m) {
  const float c = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
  if (c < 0.0001f) return 0.0f;
  float cosine = m(0, 0) / c;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  if (cosine > 1.0f) cosine = 1.0f;
  if (cosine < -1.0f) cosine = -1.0f;
  const float angle = std::acos(cosine);
  // acos covers only the half turn from 0 to π; a negative y component selects the other half.
  return m(1, 0) < 0.0f ? eng::kTwoPi - angle : angle;
}

void WrapAngle2Pi(float& angle) {
  if (angle >= 0.0f) angle = std::fmod(angle, eng::kTwoPi);
  else angle = eng::kTwoPi - std::fmod(-angle, eng::kTwoPi);
}

float HeadingDifference(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 2.0f * eng::kPi);
  // The shorter way round is at most π. Headings 0.1 and 6.2 differ by 6.1, which becomes about
  // 0.18.
  if (d > eng::kPi) d = 2.0f * eng::kPi - d;
  return d;
}

eng::Vec3 VectorToEuler(const eng::Vec3& direction) {
  return eng::MatrixToEuler(eng::LookAtRotation(direction));
}

// Each angle, in degrees, turns the shorter way. From 350 to 10 the difference -340 becomes 20, so
// halfway is 360. The result is not wrapped back below 360.
eng::Vec3 LerpEulerAngles(const eng::Vec3& a, const eng::Vec3& b, float t) {
  auto lerp = [t](float from, float to) {
    float d = to - from;
    if (d >= 0.0f) d = std::fmod(d, 360.0f);
    else d = 360.0f - std::fmod(-d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return from + d * t;
  };
  return {lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z)};
}

// ---- polygons ----

bool PointInTriangle2D(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c,
                       const eng::Vec3& p) {
  const float ab = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
  const float bc = (p.y - b.y) * (c.x - b.x) - (c.y - b.y) * (p.x - b.x);
  const float ca = (p.y - c.y) * (a.x - c.x) - (a.y - c.y) * (p.x - c.x);
  return ab >= 0.0f && bc >= 0.0f && ca >= 0.0f;
}

// The shoelace sum is twice the signed area: 2 for a counter-clockwise unit square, -2 for a
// clockwise one. The modulo closes the outline from the last point to the first.
float PolygonArea2D(const eng::Vec3* points, int count) {
  float area = 0.0f;
  for (int i = 0; i < count; ++i) {
    const eng::Vec3& p = points[i];
    const eng::Vec3& q = points[(i + 1) % count];
    area += p.x * q.y - q.x * p.y;
  }
  return area;
}

bool IsEar(const eng::Vec3* points, const int* order, int count, int i, int j, int k) {
  const eng::Vec3& a = points[order[i]];
  const eng::Vec3& b = points[order[j]];
  const eng::Vec3& c = points[order[k]];
  if (SignedArea2D(a, b, c) < 0.0f) return false;
  for (int p = 0; p < count; ++p) {
    if (p == i || p == j || p == k) continue;
    if (PointInTriangle2D(a, b, c, points[order[p]])) return false;
  }
  return true;
}

// Cuts ears: corner j between its neighbours i and k is removed when their triangle turns
// counter-clockwise and holds no other corner. n corners give n - 2 triangles, three points each.
// A failure leaves `out` untouched, and a success appends to what it already holds.
bool TriangulatePolygon(const eng::Vec3* points, int count, BLGrowArray<eng::Vec3>& out) {
  if (points == nullptr || count < 3) return false;
  const std::size_t n = static_cast<std::size_t>(count);
  // The corners in counter-clockwise order, linked in a ring so that cutting an ear is O(1).
  std::vector<eng::Vec3> ring(n);
  const bool counterClockwise = PolygonArea2D(points, count) > 0.0f;
  // A clockwise outline is read backwards, so the triangles come out counter-clockwise whichever
  // way the caller wound it.
  for (std::size_t i = 0; i < n; ++i) ring[i] = points[counterClockwise ? i : n - 1 - i];
  std::vector<int> next(n);
  std::vector<int> prev(n);
  for (int i = 0; i < count; ++i) {
    next[static_cast<std::size_t>(i)] = i + 1 == count ? 0 : i + 1;
    prev[static_cast<std::size_t>(i)] = i == 0 ? count - 1 : i - 1;
  }
  auto at = [&](int i) -> const eng::Vec3& { return ring[static_cast<std::size_t>(i)]; };
  // Only a corner that is not strictly convex can lie inside an ear of a simple polygon, so the
  // ear test looks at those alone: a convex outline of any size is cut in linear time. The
  // list is pruned lazily of corners cut away or turned convex.
  std::vector<char> removed(n, 0);
  std::vector<char> listed(n, 0);
  std::vector<int> blockers;
  auto notConvex = [&](int i) {
    // Corners on a straight line count as not convex too, because they can lie on the edge of an
    // ear.
    return SignedArea2D(at(prev[static_cast<std::size_t>(i)]), at(i), at(next[static_cast<std::size_t>(i)])) <= 0.0f;
  };
  auto list = [&](int i) {
    // The flag keeps a corner from entering the list twice.
    if (listed[static_cast<std::size_t>(i)] == 0 && notConvex(i)) {
      listed[static_cast<std::size_t>(i)] = 1;
      blockers.push_back(i);
    }
  };
  for (int i = 0; i < count; ++i) list(i);
  // A damaged outline (self-crossing, thousands of reflex corners) must not stall the caller:
  // past this many point tests the polygon counts as one that cannot be cut.
  constexpr long long kMaxPointTests = 1ll << 26;
  long long tests = 0;
  std::size_t stale = 0;

  // The triangles go to the caller only when the whole polygon is covered.
  std::vector<eng::Vec3> triangles;
  triangles.reserve((n - 2) * 3);
  int remaining = count;
  // Allows two rounds over the remaining corners without a cut. A longer fruitless search means
  // that there is no ear, and the polygon is given up instead of looping forever.
  int budget = 2 * remaining;
  int i = count - 1;
  while (remaining > 2) {
    if (budget-- <= 0) return false;
    const int j = next[static_cast<std::size_t>(i)];
    const int k = next[static_cast<std::size_t>(j)];
    // Flat corners pass as well. They yield triangles without area, but the ring still shrinks
    // past points on a straight line.
    bool ear = SignedArea2D(at(i), at(j), at(k)) >= 0.0f;
    if (ear) {
      // Sweeping only when over half of the list may be dead spreads the cost of the sweep over
      // many cuts.
      if (stale > blockers.size() / 2) {
        std::erase_if(blockers, [&](int b) {
          const bool drop = removed[static_cast<std::size_t>(b)] != 0 || !notConvex(b);
          // Clearing the flag lets list() enter the corner again if a later cut makes it reflex.
          if (drop) listed[static_cast<std::size_t>(b)] = 0;
          return drop;
        });
        stale = 0;
      }
      // Adds the full list length even when the test below stops early, so the limit works on an
      // upper estimate.
      tests += static_cast<long long>(blockers.size());
      if (tests > kMaxPointTests) return false;
      for (const int b : blockers) {
        if (b == i || b == j || b == k || removed[static_cast<std::size_t>(b)] != 0) continue;
        if (PointInTriangle2D(at(i), at(j), at(k), at(b))) {
          ear = false;
          break;
        }
      }
    }
    if (!ear) {
      i = j;
      continue;
    }
    triangles.push_back(at(i));
    triangles.push_back(at(j));
    triangles.push_back(at(k));
    removed[static_cast<std::size_t>(j)] = 1;
    if (listed[static_cast<std::size_t>(j)] != 0) ++stale;
    // j leaves the ring by joining i and k. Its own links stay stale, so the removed flag must be
    // checked before it is used as a blocker.
    next[static_cast<std::size_t>(i)] = k;
    prev[static_cast<std::size_t>(k)] = i;
    // A neighbour of a cut ear may turn (only a crossing outline makes it turn inwards).
    list(i);
    list(k);
    --remaining;
    budget = 2 * remaining;
    // Going on from k spreads the cuts around the outline. For a square with corners 0 to 3 the
    // search starts at 3 and cuts (3,0,1), then (1,2,3).
    i = k;
  }
  for (const eng::Vec3& v : triangles) out.Add(v);
  return true;
}

// Each segment takes six points: one triangle of the base disc, then one of the side up to the
// tip. The base lies around the origin with a radius of a fifth of the length, and the tip is at
// `length` along the direction, which is expected to have unit length.
void BuildConeTriangles(const eng::Vec3& direction, float length, int segments,
                        BLArray<eng::Vec3>& out) {
  if (segments <= 0) {
    out.SetSize(0);
    return;
  }
  out.SetSize(6 * segments);
  const float radius = 0.2f * length;
  const float step = eng::kTwoPi / static_cast<float>(segments);
  // A direction along z would make the cross product with the z axis vanish, so the points are
  // then used unrotated.
  const bool rotate = std::fabs(direction.z) < 1.0f;
  eng::Vec3 side;
  eng::Vec3 up;
  if (rotate) {
    side = eng::Vec3{0, 0, 1}.Cross(direction);
    NormalizeVector(side);
    // side, up and direction form a right-handed frame, so the rotation keeps the winding of the
    // triangles.
    up = direction.Cross(side);
  }
  auto place = [&](const eng::Vec3& v) {
    if (!rotate) return v;
    return side * v.x + up * v.y + direction * v.z;
  };
  for (int i = 0; i < segments; ++i) {
    float alpha = step * static_cast<float>(i);
    float beta = step * static_cast<float>(i + 1);
    // A negative length puts the tip on the other side of the base, which would turn the triangles
    // inside out; swapping the two angles restores their winding.
    if (!(length > 0.0f)) std::swap(alpha, beta);
    const eng::Vec3 ra{radius * std::cos(alpha), radius * std::sin(alpha), 0.0f};
    const eng::Vec3 rb{radius * std::cos(beta), radius * std::sin(beta), 0.0f};
    eng::Vec3* v = &out[6 * i];
    v[0] = place(ra);
    v[1] = place(eng::Vec3{});
    v[2] = place(rb);
    v[3] = place(rb);
    v[4] = place(eng::Vec3{0.0f, 0.0f, length});
    v[5] = place(ra);
  }
}

// ---- text ----

BLWString FormatGroupedNumber(double value, bool money) {
  // The largest double has 309 digits before the point, so with its sign it fits.
  char digits[512];
  std::snprintf(digits, sizeof digits, "%.0f", value);
  const std::u16string separator = s_thousands_separator.GetWString().GetText();
  std::u16string text;
  const char* p = digits;
  if (*p == '-') text.push_back(*p++);
  int count = 0;
  while (p[count] >= '0' && p[count] <= '9') ++count;
  for (int i = 0; i < count; ++i) {
    // A separator goes in wherever a multiple of three digits remains. For 1234567 that is before
    // the 2, with six left, and before the 5, with three left.
    if (i > 0 && (count - i) % 3 == 0) text += separator;
    text.push_back(static_cast<char16_t>(p[i]));
  }
  // Infinity and NaN print as letters: the digit count is 0 and the word is copied here ungrouped.
  for (const char* rest = p + count; *rest != '\0'; ++rest) text.push_back(static_cast<char16_t>(*rest));
  if (money) text += u",-";
  return BLWString(text.c_str());
}

BLWString FormatGroupedInteger(int value, bool money) {
  // A double holds every int exactly; a float would change the digits above 2^24.
  return FormatGroupedNumber(static_cast<double>(value), money);
}

// Groups each run of digits by itself and copies everything else. With "," as separator, "12345 of
// 999" becomes "12,345 of 999". Only the first character of the separator setting is used here,
// while FormatGroupedNumber inserts the whole text.
void GroupDigits(BLWString& text) {
  const char16_t separator = s_thousands_separator.GetWString().GetText()[0];
  // A zero character would cut the text.
  if (separator == u'\0') return;
  const std::u16string source = text.GetText();
  std::u16string result;
  std::size_t i = 0;
  while (i < source.size()) {
    if (!IsDecimalDigit(source[i])) {
      result.push_back(source[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < source.size() && IsDecimalDigit(source[end])) ++end;
    const std::size_t run = end - i;
    for (std::size_t d = 0; d < run; ++d) {
      if (run > 3 && d > 0 && (run - d) % 3 == 0) result.push_back(separator);
      result.push_back(source[i + d]);
    }
    i = end;
  }
  text = result.c_str();
}

// ---- dates ----

namespace {

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // The year is counted from March, so that a leap day falls at its end and needs no special case;
  // January and February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // 153 days in every five months gives the start of each month counted from March. 1 January is
  // month 10, and (153 * 10 + 2) / 5 is 306 days after 1 March.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years or 146097 days. For 1 January 1970 the sum is 4 * 146097 + 135080 =
  // 719468, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A field of a date text: the number at its start, or 0 (with the range check failing on
// anything absurd rather than overflowing).
int DateField(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  // -1 lies outside the range of every date and time field, so BLDateToFileTime refuses it.
  if (value > 100000 || value < -100000) return -1;
  return static_cast<int>(value);
}

}  // namespace

// Writes fileTime only when every field is in range. The date is taken as given, without any time
// zone. 1 January 1970 is 134774 days after the start and gives 116444736000000000.
bool BLDateToFileTime(int year, int month, int day, int hour, int minute, int second,
                      int milliseconds, uint64_t& fileTime) {
  // The range of a Windows system time.
  if (year < 1601 || year > 30827 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  if (milliseconds < 0 || milliseconds > 999) return false;
  const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1601, 1, 1);
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  fileTime = static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(milliseconds) * 10000u;
  return true;
}

// The ticks stand for local wall-clock time, not UTC, so the value jumps when daylight saving
// changes. It should be compared only with other local times, such as those from ParseDateText.
uint64_t BLLocalFileTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto sinceEpoch = now.time_since_epoch();
  const int milliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  uint64_t fileTime = 0;
  // A leap second reads as the last second of its minute.
  BLDateToFileTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                   milliseconds < 0 ? 0 : milliseconds, fileTime);
  return fileTime;
}

bool ParseDateText(const char* text, uint64_t& fileTime) {
  if (text == nullptr) return false;
  const std::size_t length = std::char_traits<char>::length(text);
  // The fields sit at fixed places, as in "2024-03-05 07:08:09", and the separators are not
  // checked. Eighteen characters are the least that leaves a digit at offset 17, so a one-digit
  // second is accepted.
  if (length < 18) return false;
  return BLDateToFileTime(DateField(text), DateField(text + 5), DateField(text + 8),
                          DateField(text + 11), DateField(text + 14), DateField(text + 17), 0,
                          fileTime);
}

bool ParseDateText(const char16_t* text, uint64_t& fileTime) {
  if (text == nullptr) return false;
  std::string narrow;
  // Other characters become "?" one for one, so the field offsets stay right and the number parser
  // stops at them.
  for (const char16_t* p = text; *p != u'\0'; ++p) narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return ParseDateText(narrow.c_str(), fileTime);
}

// ---- images ----

uint8_t* LoadTgaPixels(const char16_t* path, int& width, int& height, int& bitsPerPixel) {
  BLFile* file = BLFileSystem::Open(path, BLFM_READ, true);
  if (file == nullptr) return nullptr;
  uint8_t header[18];
  if (file->Read(header, 18) != 18) {
    BLFileSystem::Close(file);
    return nullptr;
  }
  const int idLength = header[0];
  const int colorMapType = header[1];
  const int imageType = header[2];
  // TGA stores 16-bit numbers with the low byte first.
  const int colorMapLength = header[5] | (header[6] << 8);
  const int colorMapEntryBits = header[7];
  const int w = header[12] | (header[13] << 8);
  const int h = header[14] | (header[15] << 8);
  const int bits = header[16];
  // Any other depth gives 0, which makes the size 0 and so leads to the refusal below.
  const int bytesPerPixel = bits == 32 ? 4 : bits == 24 ? 3 : 0;
  // Only uncompressed true-colour pictures are raw pixel rows.
  const int64_t size = int64_t{w} * int64_t{h} * bytesPerPixel;
  if (imageType != 2 || colorMapType > 1 || size == 0 || size > kTgaMaxPixelBytes) {
    BLFileSystem::Close(file);
    return nullptr;
  }
  // The identifier and a colour map the picture does not use come before the pixels.
  const int64_t skip = idLength + (colorMapType == 1 ? int64_t{colorMapLength} * ((colorMapEntryBits + 7) / 8) : 0);
  const int64_t start = 18 + skip;
  // Checking against the real file size before allocating keeps a cut-off file or a false header
  // from reserving a large buffer.
  if (start + size > file->GetSize() || file->Seek(static_cast<int>(start), 0) != start) {
    BLFileSystem::Close(file);
    return nullptr;
  }
  auto* pixels = static_cast<uint8_t*>(eng::HeapAlloc(static_cast<std::size_t>(size)));
  if (pixels == nullptr || file->Read(pixels, static_cast<int>(size)) != size) {
    eng::HeapFree(pixels);
    BLFileSystem::Close(file);
    return nullptr;
  }
  BLFileSystem::Close(file);
  width = w;
  height = h;
  bitsPerPixel = bits;
  return pixels;
}
