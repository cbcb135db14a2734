// Free functions that the game and the editor share: vector and angle arithmetic on the engine's
// vector and matrix types, polygon triangulation in the xy plane, number and date text, Windows
// file times, and a loader of raw TGA pixels. They hold no state.
//
// Angles are in radians unless a name or comment says degrees. Polygons and triangles lie in the
// xy plane; z is carried along.
#pragma once

#include <cstdint>

#include "baselib/array.h"
#include "baselib/blstring.h"
#include "engine/math.h"

// ---- vectors ----

float VectorLength(const eng::Vec3& v);
// Divides v by its length in place and answers the length; a length below 0.000001 leaves v
// unchanged.
float NormalizeVector(eng::Vec3& v);
eng::Vec3 CrossProduct(const eng::Vec3& a, const eng::Vec3& b);
// (c.y − a.y)(b.x − a.x) − (b.y − a.y)(c.x − a.x): positive when c lies left of a→b.
float SignedArea2D(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c);
// Distance from p to the infinite line through a and b.
float DistancePointToLine(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b);
// In the xy plane: the distance from p to the line through a and b when p's foot lies strictly
// between a and b, otherwise 1000000.
float DistanceToSegmentInterior2D(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b);
// The point of the segment a–b nearest to p, measured along the segment in the xy plane; the
// result is interpolated in x, y and z.
eng::Vec3 ClosestPointOnSegment(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& p);
// A unit vector perpendicular to v.
eng::Vec3 AnyPerpendicular(const eng::Vec3& v);
// Intersection of the line through a and b with the plane n·x + d = 0 (plane = n.x, n.y, n.z,
// d; the normal is normalised, d is not rescaled). False when the line runs (nearly) parallel.
bool IntersectLinePlane(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec4& plane,
                        eng::Vec3& out);

// ---- angles ----

// atan2(y, x) in [0, 2π).
float VectorYawAngle(const eng::Vec3& v);
// (cos angle, sin angle, 0).
eng::Vec3 VectorFromYaw(float angle);
// Heading of the matrix's first column in [0, 2π); 0 for a column (nearly) straight up or down.
float MatrixYawAngle(const eng::Mat3& m);
// fmod(angle, 2π) for angle ≥ 0, else 2π − fmod(−angle, 2π) (so −2π gives 2π).
void WrapAngle2Pi(float& angle);
// The difference of two headings the short way round, 0 to π.
float HeadingDifference(float a, float b);
// Euler angles (degrees, engine/math.h) of the look-at rotation along `direction`.
eng::Vec3 VectorToEuler(const eng::Vec3& direction);
// Per angle in degrees: a + d × t with d = b − a taken the short way round.
eng::Vec3 LerpEulerAngles(const eng::Vec3& a, const eng::Vec3& b, float t);

// ---- polygons ----

// True when p lies inside the counter-clockwise triangle a, b, c or on an edge.
bool PointInTriangle2D(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c,
                       const eng::Vec3& p);
// Twice the signed area of a polygon in the xy plane: positive when it runs counter-clockwise.
float PolygonArea2D(const eng::Vec3* points, int count);
// Ear test of the remaining polygon: `order` holds `count` indices into `points`; i, j and k are
// positions in `order`. True when the corner at j is convex or straight and no other remaining
// point lies in the triangle i, j, k.
bool IsEar(const eng::Vec3* points, const int* order, int count, int i, int j, int k);
// Appends triangles (three vectors each, counter-clockwise) that cover the polygon to `out`.
// False for fewer than 3 points or when no ear can be found; `out` is then unchanged.
bool TriangulatePolygon(const eng::Vec3* points, int count, BLGrowArray<eng::Vec3>& out);
// Fills `out` (sized to 6 × segments vectors) with the base and side triangles of a cone of
// radius 0.2 × length along the unit `direction`, its base centred on the origin. A negative
// length flips the winding. No segments gives an empty array.
void BuildConeTriangles(const eng::Vec3& direction, float length, int segments,
                        BLArray<eng::Vec3>& out);

// ---- text ----

// The value rounded to a whole number ("%.0f") with the separator text of
// s_thousands_separator before every group of three digits from the right; with `money` the
// text ends in ",-".
BLWString FormatGroupedNumber(double value, bool money);
BLWString FormatGroupedInteger(int value, bool money);
// Inserts the first character of s_thousands_separator into every run of more than three
// digits, before every third digit counted back from the run's end.
void GroupDigits(BLWString& text);

// ---- dates ----

// A Windows file time: 100-nanosecond intervals since 1 January 1601.
// Converts a calendar date and time; false (result untouched) for a field out of range.
bool BLDateToFileTime(int year, int month, int day, int hour, int minute, int second,
                      int milliseconds, uint64_t& fileTime);
// The local wall-clock time now (not UTC) as a file time.
uint64_t BLLocalFileTimeNow();
// Reads "YYYY-MM-DD hh:mm:ss" (the fields at characters 0, 5, 8, 11, 14 and 17, each read as a
// number, so one digit also works) into a file time. False for a text shorter than 18
// characters or a date that does not exist.
bool ParseDateText(const char16_t* text, uint64_t& fileTime);
bool ParseDateText(const char* text, uint64_t& fileTime);

// ---- images ----

// Largest pixel data LoadTgaPixels allocates.
inline constexpr int64_t kTgaMaxPixelBytes = int64_t{256} << 20;
// The pixel data of an uncompressed true-colour TGA file of 24 or 32 bits (type 2) through the
// file system (mounts tried): rows as stored, bytes blue, green, red (alpha). The caller frees
// the block with eng::HeapFree. Null for anything else, a damaged or short file, or data above
// kTgaMaxPixelBytes.
uint8_t* LoadTgaPixels(const char16_t* path, int& width, int& height, int& bitsPerPixel);
