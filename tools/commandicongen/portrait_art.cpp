// The portrait art: each picture is a list of shapes (rectangles with rounded corners, ellipses,
// polygons and thick lines) in a square of 100 x 100 design units, painted in order, the later
// over the earlier. Each pixel is sampled 4 x 4 times; a sample takes the colour of the topmost
// shape that covers it, shaded from light at the shape's top left to dark at its bottom right,
// and a shape with an outline darkens the samples along its edges against the shapes below it.
#include "portrait_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

namespace portrait {
namespace {

struct Colour {
  float r, g, b;
};

enum class Kind { kRect, kEllipse, kPolygon, kLine };

struct Shape {
  Kind kind = Kind::kRect;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the rectangle, the ellipse's box or the line's ends
  float radius = 0;                      // the rectangle's corners, the line's half width
  std::vector<float> points;             // the polygon's corners, x and y in turn
  Colour colour{};
  bool outline = true;
  bool shade = true;
  float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // the bounds

  bool Covers(float x, float y) const {
    if (x < bx0 || x > bx1 || y < by0 || y > by1) return false;
    switch (kind) {
      case Kind::kRect: {
        const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
        const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
        return dx * dx + dy * dy <= radius * radius;
      }
      case Kind::kEllipse: {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float u = (x - cx) / ((x1 - x0) * 0.5f), v = (y - cy) / ((y1 - y0) * 0.5f);
        return u * u + v * v <= 1.0f;
      }
      case Kind::kPolygon: {
        bool inside = false;
        const size_t n = points.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
          const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
          if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
      }
      case Kind::kLine: {
        const float dx = x1 - x0, dy = y1 - y0;
        const float length = dx * dx + dy * dy;
        float t = length > 0 ? ((x - x0) * dx + (y - y0) * dy) / length : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= radius * radius;
      }
    }
    return false;
  }

  Colour ColourAt(float x, float y) const {
    if (!shade) return colour;
    const float w = std::max(bx1 - bx0, 1.0f), h = std::max(by1 - by0, 1.0f);
    const float t = std::clamp(0.35f * (x - bx0) / w + 0.65f * (y - by0) / h, 0.0f, 1.0f);
    const float f = 1.16f - 0.34f * t;
    return Colour{colour.r * f, colour.g * f, colour.b * f};
  }
};

// The list of shapes of a picture, with the helpers that add them.
class Scene {
 public:
  Shape& Rect(float x0, float y0, float x1, float y1, Colour c, float radius = 0) {
    Shape s;
    s.kind = Kind::kRect;
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    s.radius = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    s.colour = c;
    return Add(s, x0, y0, x1, y1);
  }
  Shape& Ellipse(float cx, float cy, float rx, float ry, Colour c) {
    Shape s;
    s.kind = Kind::kEllipse;
    s.x0 = cx - rx, s.y0 = cy - ry, s.x1 = cx + rx, s.y1 = cy + ry;
    s.colour = c;
    return Add(s, s.x0, s.y0, s.x1, s.y1);
  }
  Shape& Circle(float cx, float cy, float r, Colour c) { return Ellipse(cx, cy, r, r, c); }
  Shape& Polygon(std::initializer_list<float> points, Colour c) {
    Shape s;
    s.kind = Kind::kPolygon;
    s.points = points;
    s.colour = c;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 1 < s.points.size(); i += 2) {
      x0 = std::min(x0, s.points[i]), x1 = std::max(x1, s.points[i]);
      y0 = std::min(y0, s.points[i + 1]), y1 = std::max(y1, s.points[i + 1]);
    }
    return Add(s, x0, y0, x1, y1);
  }
  Shape& Line(float x0, float y0, float x1, float y1, float width, Colour c) {
    Shape s;
    s.kind = Kind::kLine;
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    s.radius = width * 0.5f;
    s.colour = c;
    return Add(s, std::min(x0, x1) - s.radius, std::min(y0, y1) - s.radius, std::max(x0, x1) + s.radius,
               std::max(y0, y1) + s.radius);
  }
  // A detail: no outline, no shading.
  static void Flat(Shape& s) {
    s.outline = false;
    s.shade = false;
  }
  // Rungs between two parallel lines from (ax, ay) to (bx, by), `offset` apart below.
  void Ladder(float ax, float ay, float bx, float by, float offset, int rungs, Colour c) {
    Line(ax, ay, bx, by, 1.6f, c);
    Line(ax, ay + offset, bx, by + offset, 1.6f, c);
    for (int i = 0; i <= rungs; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rungs);
      const float x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
      Flat(Line(x, y, x, y + offset, 1.1f, c));
    }
  }
  const std::vector<Shape>& Shapes() const { return mShapes; }

 private:
  Shape& Add(Shape s, float x0, float y0, float x1, float y1) {
    s.bx0 = x0, s.by0 = y0, s.bx1 = x1, s.by1 = y1;
    mShapes.push_back(std::move(s));
    return mShapes.back();
  }
  std::vector<Shape> mShapes;
};

constexpr Colour kInk{22, 20, 24};
constexpr Colour kSkin{232, 188, 150};
constexpr Colour kSkinShade{200, 150, 116};
constexpr Colour kGlass{140, 190, 226};
constexpr Colour kTyre{30, 30, 34};
constexpr Colour kHub{176, 178, 184};
constexpr Colour kSteel{176, 180, 188};
constexpr Colour kWhite{238, 238, 234};
constexpr Colour kBlueLight{50, 100, 240};
constexpr Colour kFireRed{196, 30, 26};
constexpr Colour kPoliceGreen{34, 122, 70};
constexpr Colour kTecBlue{30, 70, 160};
constexpr Colour kYellow{240, 196, 30};
constexpr Colour kOrange{240, 118, 24};

// The department of a unit folder: 0 fire, 1 police, 2 ambulance, 3 technical, 4 none.
int Department(const std::string& folder) {
  if (folder.find("Fire Department") != std::string::npos) return 0;
  if (folder.find("Police") != std::string::npos) return 1;
  if (folder.find("Ambulance") != std::string::npos) return 2;
  if (folder.find("TEC") != std::string::npos) return 3;
  return 4;
}

// --- Persons ---

// The plate behind a person: a dark frame round a soft panel of the department's tint.
void PersonPlate(Scene& s, int department) {
  static constexpr Colour kTints[5] = {{150, 70, 60}, {70, 120, 100}, {150, 160, 176}, {80, 104, 150}, {110, 110, 110}};
  Scene::Flat(s.Rect(0, 0, 100, 100, kInk));
  s.Rect(2, 2, 98, 98, kTints[department]).outline = false;
  Scene::Flat(s.Ellipse(50, 46, 40, 36, Colour{kTints[department].r * 1.12f, kTints[department].g * 1.12f,
                                                kTints[department].b * 1.12f}));
}

// The neck, the shoulders in the coat's colour and the face (ears, eyes, brows, nose, mouth),
// `dx` right of the middle.
void Bust(Scene& s, Colour coat, float dx = 0, Colour hair = Colour{90, 60, 36}) {
  s.Rect(42 + dx, 60, 58 + dx, 80, kSkinShade);
  s.Rect(8 + dx, 74, 92 + dx, 112, coat, 16);
  s.Ellipse(35.5f + dx, 50, 3, 5, kSkin);
  s.Ellipse(64.5f + dx, 50, 3, 5, kSkin);
  s.Ellipse(50 + dx, 48, 15, 17.5f, kSkin);
  Scene::Flat(s.Line(41 + dx, 45, 46.5f + dx, 44.5f, 1.6f, hair));
  Scene::Flat(s.Line(53.5f + dx, 44.5f, 59 + dx, 45, 1.6f, hair));
  Scene::Flat(s.Ellipse(44 + dx, 50, 1.8f, 2.2f, kInk));
  Scene::Flat(s.Ellipse(56 + dx, 50, 1.8f, 2.2f, kInk));
  Scene::Flat(s.Line(50 + dx, 51, 49 + dx, 55, 1.6f, kSkinShade));
  Scene::Flat(s.Line(45.5f + dx, 59, 54.5f + dx, 59, 1.5f, Colour{150, 76, 66}));
}

void Hair(Scene& s, Colour hair, float dx = 0) {
  s.Polygon({35 + dx, 46, 36 + dx, 36, 42 + dx, 31, 50 + dx, 29.5f, 58 + dx, 31, 64 + dx, 36, 65 + dx, 46, 60 + dx, 38,
             50 + dx, 36, 40 + dx, 38},
            hair);
}

void Firefighter(Scene& s) {
  constexpr Colour kTan{200, 164, 98};
  s.Rect(33, 40, 67, 62, Colour{150, 120, 70}, 4);  // the neck flap of the helmet
  Bust(s, kTan);
  Scene::Flat(s.Line(50, 78, 50, 100, 1.2f, Colour{150, 118, 66}));
  s.Polygon({36, 74, 50, 84, 64, 74, 60, 72, 50, 78, 40, 72}, kFireRed);  // the collar
  s.Rect(8, 88, 92, 92, Colour{232, 222, 96}).outline = false;
  Scene::Flat(s.Rect(8, 92, 92, 94, Colour{210, 214, 220}));
  s.Ellipse(50, 37, 17.5f, 12.5f, kFireRed);
  s.Rect(29, 40, 71, 44.5f, Colour{160, 22, 20}, 2);
  Scene::Flat(s.Line(50, 25.5f, 50, 39, 2.4f, Colour{236, 216, 80}));
  s.Ellipse(50, 34, 3.2f, 3.8f, Colour{236, 200, 60});
}

// The firefighter with a breathing mask: the full-face mask over the face, the air hose down to
// the cylinder on his back.
void FirefighterWithMask(Scene& s) {
  Firefighter(s);
  s.Ellipse(50, 54, 12.5f, 14, Colour{44, 44, 52});  // the mask's rubber frame
  s.Ellipse(50, 51, 9.5f, 9, kGlass).outline = false;
  Scene::Flat(s.Line(44, 47, 48, 45, 1.3f, Colour{220, 240, 250}));
  s.Ellipse(50, 63, 5, 4, Colour{96, 98, 108});  // the valve
  s.Line(54, 65, 72, 84, 3, Colour{70, 70, 80});  // the air hose
  s.Rect(70, 78, 80, 100, Colour{190, 190, 196}, 4);  // the cylinder
}

void Diver(Scene& s) {
  constexpr Colour kSuit{34, 38, 46};
  Bust(s, kSuit);
  s.Rect(8, 80, 22, 112, Colour{30, 96, 180}, 6);
  s.Rect(78, 80, 92, 112, Colour{30, 96, 180}, 6);
  s.Line(33, 76, 29, 104, 5, kYellow);
  s.Line(67, 76, 71, 104, 5, kYellow);
  s.Ellipse(50, 49, 18.5f, 21.5f, kSuit);  // the hood round the face
  s.Ellipse(50, 52, 11.5f, 13, kSkin);
  s.Rect(36, 41, 64, 55, Colour{44, 44, 52}, 5);  // the mask
  s.Rect(38.5f, 43.5f, 61.5f, 52.5f, kGlass, 3.5f).outline = false;
  Scene::Flat(s.Ellipse(44, 48.5f, 1.7f, 2, kInk));
  Scene::Flat(s.Ellipse(56, 48.5f, 1.7f, 2, kInk));
  Scene::Flat(s.Line(40.5f, 45.5f, 46, 45.5f, 1.3f, Colour{220, 240, 250}));
  s.Line(55, 62, 74, 82, 3, Colour{70, 70, 80});  // the air hose
  s.Ellipse(50, 61, 5.5f, 4.5f, Colour{96, 98, 108});
  s.Line(66, 30, 66, 46, 3, kYellow);  // the snorkel
}

void Doctor(Scene& s) {
  Bust(s, kWhite);
  s.Polygon({41, 74, 59, 74, 50, 94}, Colour{150, 190, 232});
  Scene::Flat(s.Line(50, 78, 50, 92, 1.6f, Colour{60, 90, 150}));
  s.Polygon({36, 74, 41, 74, 50, 94, 44, 96}, Colour{224, 224, 220});
  s.Polygon({64, 74, 59, 74, 50, 94, 56, 96}, Colour{224, 224, 220});
  s.Line(41, 76, 38, 92, 2, Colour{60, 60, 70});  // the stethoscope
  s.Line(59, 76, 62, 90, 2, Colour{60, 60, 70});
  s.Circle(38, 94, 3.5f, kSteel);
  Scene::Flat(s.Rect(66, 86, 76, 89, Colour{210, 30, 30}));
  Scene::Flat(s.Rect(69.5f, 82.5f, 72.5f, 92.5f, Colour{210, 30, 30}));
  Hair(s, Colour{96, 64, 36});
}

void Paramedic(Scene& s) {
  constexpr Colour kRed{204, 40, 34};
  Bust(s, kRed);
  s.Polygon({36, 74, 50, 84, 64, 74, 60, 72, 50, 78, 40, 72}, kWhite);  // the collar
  Scene::Flat(s.Rect(8, 79, 92, 82, kWhite));
  Scene::Flat(s.Line(50, 80, 50, 92, 1.2f, Colour{150, 24, 20}));
  Hair(s, Colour{150, 104, 50});
  // The stretcher held in front: the mattress on its frame, the handles and the legs.
  s.Rect(6, 85, 94, 91, Colour{240, 150, 40}, 2);
  s.Line(1, 92.5f, 99, 92.5f, 2.6f, kSteel);
  s.Line(14, 93, 11, 99, 2.2f, kSteel);
  s.Line(86, 93, 89, 99, 2.2f, kSteel);
}

void DogHandler(Scene& s) {
  constexpr Colour kJacket{236, 112, 32};
  Bust(s, kJacket, -14);
  Scene::Flat(s.Rect(-6, 88, 78, 91.5f, Colour{232, 232, 200}));
  Hair(s, Colour{70, 46, 30}, -14);
  // The dog beside the handler: body, head, ear, muzzle, nose, eye and collar.
  constexpr Colour kFur{156, 104, 54};
  s.Ellipse(78, 98, 15, 12, kFur);
  s.Polygon({66, 72, 70, 62, 77, 68}, Colour{104, 66, 34});
  s.Ellipse(78, 77, 12, 10.5f, kFur);
  s.Polygon({70, 70, 76, 64, 76, 80, 70, 82}, Colour{104, 66, 34});
  s.Ellipse(88, 82, 8, 5.5f, Colour{200, 160, 110});
  s.Ellipse(94.5f, 80, 2.6f, 2.2f, kInk);
  Scene::Flat(s.Ellipse(82, 74, 1.7f, 1.9f, kInk));
  Scene::Flat(s.Line(86, 86, 93, 85, 1.2f, Colour{120, 60, 50}));
  s.Line(70, 87, 84, 90, 2.8f, Colour{200, 30, 30});
}

void PoliceOfficer(Scene& s) {
  constexpr Colour kUniform{40, 66, 110};
  Bust(s, kUniform);
  s.Polygon({42, 74, 58, 74, 50, 90}, Colour{170, 200, 226});
  s.Line(50, 78, 50, 92, 2.4f, Colour{24, 30, 50});
  s.Rect(12, 76, 28, 80, Colour{60, 90, 140}, 1.5f);
  s.Rect(72, 76, 88, 80, Colour{60, 90, 140}, 1.5f);
  s.Polygon({64, 84, 70, 84, 71, 90, 67, 93, 63, 90}, Colour{230, 196, 70});
  // The peaked cap: crown, band, badge and visor.
  s.Ellipse(50, 31, 21, 8, kUniform);
  s.Rect(33, 31, 67, 40, kUniform);
  Scene::Flat(s.Rect(33, 35, 67, 38.5f, kPoliceGreen));
  s.Ellipse(50, 32.5f, 2.8f, 3, Colour{236, 200, 70});
  s.Polygon({33, 40, 67, 40, 62, 45.5f, 38, 45.5f}, Colour{22, 22, 26});
}

void SharpShooter(Scene& s) {
  constexpr Colour kBlack{40, 42, 44};
  Bust(s, kBlack);
  s.Rect(18, 76, 82, 112, Colour{64, 70, 60}, 8);  // the vest and its pouches
  s.Rect(24, 86, 36, 96, Colour{52, 58, 50}, 2);
  s.Rect(40, 86, 52, 96, Colour{52, 58, 50}, 2);
  s.Ellipse(50, 50, 17, 18.5f, kBlack);  // the balaclava
  s.Rect(38, 43, 62, 55, kSkin, 4).outline = false;
  Scene::Flat(s.Ellipse(44, 49, 1.8f, 2.2f, kInk));
  Scene::Flat(s.Ellipse(56, 49, 1.8f, 2.2f, kInk));
  s.Ellipse(50, 37, 18, 12.5f, Colour{54, 58, 52});  // the helmet
  s.Rect(31, 39, 69, 43, Colour{44, 48, 42}, 2);
  // The rifle across the chest: stock, body, scope and barrel.
  constexpr Colour kGun{92, 94, 100};
  s.Line(6, 100, 22, 94, 8, Colour{70, 60, 50});
  s.Line(20, 95, 70, 77, 5, kGun);
  s.Line(40, 84, 60, 77, 4, Colour{30, 30, 34});
  s.Circle(61, 76.5f, 3, Colour{30, 30, 34});
  s.Line(68, 78, 98, 67, 2.2f, kGun);
}

void Engineer(Scene& s) {
  Bust(s, Colour{64, 96, 156});
  s.Rect(18, 76, 82, 112, kOrange, 6);  // the vest
  s.Polygon({40, 76, 60, 76, 50, 90}, Colour{64, 96, 156});
  Scene::Flat(s.Rect(18, 92, 82, 95, Colour{236, 236, 150}));
  Scene::Flat(s.Line(28, 77, 28, 100, 3, Colour{236, 236, 150}));
  Scene::Flat(s.Line(72, 77, 72, 100, 3, Colour{236, 236, 150}));
  // The hard hat: dome, brim and ridge.
  s.Ellipse(50, 37, 17.5f, 12.5f, kYellow);
  s.Rect(29, 40.5f, 71, 45, Colour{222, 176, 20}, 2);
  Scene::Flat(s.Line(50, 26, 50, 40, 3, Colour{252, 226, 100}));
}

void Technician(Scene& s) {
  constexpr Colour kOverall{40, 74, 146};
  Bust(s, kOverall);
  s.Rect(30, 74, 70, 112, Colour{50, 86, 160}, 4);  // the bib and its straps
  s.Line(32, 76, 30, 90, 3, Colour{32, 58, 120});
  s.Line(68, 76, 70, 90, 3, Colour{32, 58, 120});
  s.Ellipse(50, 33, 17, 8, kOverall);  // the cap
  s.Rect(33, 33, 67, 40, kOverall, 2);
  s.Polygon({60, 38, 76, 38, 74, 43, 60, 42}, Colour{30, 56, 116});
  s.Line(60, 86, 84, 100, 4, kSteel);  // a spanner
  s.Circle(60, 86, 5, kSteel);
  Scene::Flat(s.Circle(58.5f, 84.5f, 2.2f, Colour{50, 86, 160}));
}

void GenericPerson(Scene& s, int department) {
  static constexpr Colour kCoats[5] = {kFireRed, kPoliceGreen, kWhite, kTecBlue, {120, 120, 120}};
  Bust(s, kCoats[department]);
  Hair(s, Colour{90, 60, 36});
}

// --- Vehicles ---

// The scene behind a vehicle: sky, the far verge and the road; or water for a boat.
void Outdoors(Scene& s, bool water) {
  Scene::Flat(s.Rect(0, 0, 100, 100, kInk));
  s.Rect(2, 2, 98, 98, Colour{168, 200, 228}).outline = false;
  if (water) {
    s.Rect(2, 70, 98, 98, Colour{40, 96, 150}).outline = false;
    for (float y : {78.0f, 86.0f, 94.0f})
      for (float x = 6; x < 96; x += 18) Scene::Flat(s.Line(x, y, x + 8, y, 1.2f, Colour{110, 160, 200}));
  } else {
    Scene::Flat(s.Rect(2, 72, 98, 84, Colour{120, 150, 96}));
    s.Rect(2, 84, 98, 98, Colour{92, 94, 100}).outline = false;
    Scene::Flat(s.Rect(2, 84, 98, 85.5f, Colour{200, 200, 190}));
  }
}

void Wheel(Scene& s, float x, float y = 82, float r = 8) {
  s.Circle(x, y, r, kTyre);
  s.Circle(x, y, r * 0.45f, kHub);
}

// A truck: the body behind (left) and the cab in front (right), its window, bumper, stripe, light
// bar and wheels. `rear` is the body's top.
void Truck(Scene& s, Colour body, Colour stripe, float rear = 44, bool threeAxles = false) {
  s.Rect(6, rear, 71, 80, body, 2);
  s.Rect(69, 48, 94, 80, body, 5);
  s.Polygon({75, 52, 88, 52, 92.5f, 63, 75, 63}, kGlass);
  Scene::Flat(s.Line(70, 66, 70, 78, 1, Colour{body.r * 0.7f, body.g * 0.7f, body.b * 0.7f}));
  Scene::Flat(s.Rect(6, 70, 94, 73, stripe));
  s.Rect(90, 74, 96, 80, kSteel, 1);
  s.Rect(74, 45, 88, 48.5f, kBlueLight, 1);
  Wheel(s, 20);
  if (threeAxles) Wheel(s, 38);
  Wheel(s, 81);
}

// Roller doors on a truck's body between x0 and x1.
void Doors(Scene& s, Colour body, float x0, float x1, float top) {
  const Colour line{body.r * 0.72f, body.g * 0.72f, body.b * 0.72f};
  for (float x = x0; x < x1 - 1; x += 16) s.Rect(x + 1.5f, top + 4, x + 14.5f, 68, Colour{body.r * 0.9f, body.g * 0.9f, body.b * 0.9f}, 1);
  for (float y = top + 8; y < 66; y += 4) Scene::Flat(s.Line(x0 + 2, y, x1 - 2, y, 0.6f, line));
}

// A van: one body with a sloped front, windows, stripe, light bar and wheels.
void Van(Scene& s, Colour body, Colour stripe, Colour window = kGlass) {
  s.Polygon({6, 40, 74, 40, 82, 44, 93, 58, 94, 80, 6, 80}, body);
  s.Polygon({76, 45, 81, 45, 90, 58, 76, 58}, window);
  s.Rect(54, 45, 72, 58, window, 1.5f);
  Scene::Flat(s.Rect(6, 64, 94, 69, stripe));
  Scene::Flat(s.Line(74, 60, 74, 78, 1, Colour{body.r * 0.7f, body.g * 0.7f, body.b * 0.7f}));
  s.Rect(62, 36.5f, 78, 40, kBlueLight, 1);
  Wheel(s, 22);
  Wheel(s, 78);
}

// A helicopter facing right: rotor mast and blades, tail boom, tail rotor, fuselage, window and
// skids, above the ground.
void Helicopter(Scene& s, Colour body, Colour stripe, bool tandem = false) {
  if (tandem) {
    s.Rect(6, 38, 94, 66, body, 12);
    s.Line(18, 38, 18, 26, 3, kInk);
    s.Line(82, 38, 82, 26, 3, kInk);
    Scene::Flat(s.Line(0, 25, 40, 25, 2, Colour{50, 50, 56}));
    Scene::Flat(s.Line(60, 25, 100, 25, 2, Colour{50, 50, 56}));
    s.Polygon({78, 42, 90, 42, 93, 54, 78, 54}, kGlass);
    for (float x = 26; x < 70; x += 10) s.Rect(x, 44, x + 6, 51, kGlass, 1.5f);
    Scene::Flat(s.Rect(6, 56, 94, 60, stripe));
    Wheel(s, 26, 72, 5);
    Wheel(s, 74, 72, 5);
    return;
  }
  s.Line(8, 42, 50, 48, 5, body);  // the tail boom
  s.Polygon({4, 30, 10, 30, 14, 44, 8, 46}, body);  // the fin
  s.Circle(8, 38, 6, Colour{80, 80, 86}).shade = false;
  s.Line(52, 34, 52, 26, 3, kInk);
  Scene::Flat(s.Line(8, 24, 96, 24, 2.2f, Colour{50, 50, 56}));
  s.Ellipse(62, 48, 28, 15, body);
  s.Polygon({70, 37, 82, 38, 89, 48, 70, 48}, kGlass);
  Scene::Flat(s.Rect(36, 50, 90, 54, stripe));
  s.Line(48, 62, 48, 70, 2, kInk);
  s.Line(76, 62, 76, 70, 2, kInk);
  s.Line(36, 71, 88, 71, 2.6f, kInk);
}

void Boat(Scene& s, Colour hull, bool big) {
  const float top = big ? 56 : 62;
  s.Polygon({4, top, 96, top - 6, 88, 78, 12, 78}, hull);
  Scene::Flat(s.Polygon({6, top + 6, 94, top, 92, top + 4, 8, top + 10}, kWhite));
  s.Rect(28, big ? 36 : 48, 62, top + 0.5f, kWhite, 2);
  for (float x = 32; x < 58; x += 9) s.Rect(x, big ? 41 : 51, x + 6, big ? 48 : 56, kGlass, 1);
  if (big) {
    s.Line(45, 36, 45, 22, 2, kSteel);  // the mast
    s.Rect(41, 20, 49, 23, kBlueLight, 1);
    s.Line(76, 52, 76, 44, 3, kSteel);  // the monitor
    s.Line(76, 44, 88, 38, 3, kSteel);
  } else {
    s.Line(8, top - 4, 8, 70, 5, Colour{60, 60, 66});  // the outboard motor
    s.Rect(44, 45, 52, 48, kBlueLight, 1);
  }
}

void FirePlane(Scene& s) {
  Scene::Flat(s.Rect(0, 0, 100, 100, kInk));
  s.Rect(2, 2, 98, 98, Colour{160, 196, 230}).outline = false;
  Scene::Flat(s.Rect(2, 84, 98, 98, Colour{40, 96, 150}));
  s.Polygon({8, 30, 16, 30, 26, 48, 12, 50}, Colour{240, 200, 40});  // the fin
  s.Ellipse(50, 52, 42, 9, Colour{240, 200, 40});
  Scene::Flat(s.Rect(10, 52, 92, 58, kFireRed));
  s.Polygon({80, 45, 88, 46, 91, 50, 80, 50}, kGlass);
  s.Line(58, 61, 58, 72, 2, kInk);  // the float's struts and the float
  s.Rect(40, 70, 76, 76, Colour{230, 230, 226}, 3);
  s.Polygon({34, 50, 66, 50, 60, 40, 40, 40}, Colour{220, 30, 26});  // the wing
  s.Rect(60, 38, 70, 43, Colour{60, 60, 66}, 2);  // the engine
}

void Vehicle(Scene& s, const std::string& id, int department) {
  const bool boat = id == "FLB" || id == "FMB";
  if (id == "FIREPLANE") {
    FirePlane(s);
    return;
  }
  Outdoors(s, boat);
  if (id == "LF" || id == "LFKF" || id == "TLF") {
    Truck(s, kFireRed, kWhite);
    Doors(s, kFireRed, 8, 56, 44);
    if (id == "TLF" || id == "LFKF") {
      s.Rect(10, 36, 62, 44.5f, Colour{200, 200, 204}, 4);  // the tank
      for (float x = 20; x < 60; x += 14) Scene::Flat(s.Line(x, 37, x, 44, 1, Colour{140, 140, 146}));
    }
    if (id != "TLF") s.Ladder(8, 34, 66, 34, 4, 12, kSteel);
    s.Circle(62, 57, 7, Colour{70, 70, 76});  // the hose reel
    s.Circle(62, 57, 4.5f, Colour{200, 60, 40});
    s.Circle(62, 57, 1.5f, kSteel);
  } else if (id == "DLK") {
    Truck(s, kFireRed, kWhite, 56);
    s.Ellipse(30, 55, 12, 4, Colour{90, 90, 96});  // the turntable
    s.Ladder(24, 48, 84, 12, 5, 10, kSteel);
    s.Line(28, 50, 40, 42, 4, Colour{150, 150, 156});
    s.Rect(80, 6, 94, 15, kFireRed, 1);  // the basket
  } else if (id == "GTF") {
    Truck(s, kFireRed, kWhite);
    for (float x : {22.0f, 48.0f}) {
      s.Circle(x, 56, 10, Colour{70, 70, 76});
      s.Circle(x, 56, 7, Colour{236, 236, 220});
      Scene::Flat(s.Circle(x, 56, 4.5f, Colour{200, 200, 190}));
      s.Circle(x, 56, 2, kSteel);
    }
  } else if (id == "LPF") {
    s.Rect(4, 36, 72, 80, Colour{210, 36, 28}, 3);
    s.Rect(70, 44, 95, 80, Colour{210, 36, 28}, 5);
    s.Polygon({76, 48, 89, 48, 93, 60, 76, 60}, kGlass);
    Scene::Flat(s.Rect(4, 68, 95, 72, Colour{240, 220, 60}));
    s.Line(78, 44, 78, 38, 3, kSteel);  // the roof monitor
    s.Line(78, 38, 94, 34, 3, kSteel);
    s.Rect(74, 41, 86, 44.5f, kBlueLight, 1);
    Doors(s, Colour{210, 36, 28}, 8, 56, 36);
    for (float x : {16.0f, 34.0f, 82.0f}) Wheel(s, x, 81, 9);
  } else if (id == "RW") {
    Truck(s, kFireRed, kWhite);
    Doors(s, kFireRed, 8, 56, 44);
    s.Line(36, 44, 36, 14, 3, kSteel);  // the light mast
    s.Rect(22, 6, 50, 14, Colour{60, 60, 66}, 2);
    for (float x = 25; x < 48; x += 7) Scene::Flat(s.Circle(x + 1.5f, 10, 2.4f, Colour{255, 244, 170}));
  } else if (id == "DEKON") {
    Truck(s, kFireRed, kWhite, 34);
    s.Polygon({38, 40, 54, 54, 38, 68, 22, 54}, Colour{244, 190, 30});  // the hazard sign
    Scene::Flat(s.Polygon({38, 45, 49, 54, 38, 63, 27, 54}, Colour{250, 214, 60}));
    Scene::Flat(s.Line(38, 48, 38, 56, 2, kInk));
    Scene::Flat(s.Circle(38, 60, 1.3f, kInk));
  } else if (id == "FWDF" || id == "SEKDF") {
    const Colour body = id == "FWDF" ? kFireRed : Colour{60, 68, 80};
    Van(s, body, id == "FWDF" ? kWhite : kPoliceGreen, id == "FWDF" ? kGlass : Colour{40, 50, 64});
    s.Rect(22, 32, 42, 37, Colour{56, 56, 62}, 2);  // the drone on the roof
    s.Line(14, 31, 50, 31, 1.4f, Colour{56, 56, 62});
    Scene::Flat(s.Ellipse(16, 29.5f, 6, 1.2f, Colour{120, 120, 128}));
    Scene::Flat(s.Ellipse(48, 29.5f, 6, 1.2f, Colour{120, 120, 128}));
    s.Line(24, 40, 24, 36, 2, kInk);
    s.Line(40, 40, 40, 36, 2, kInk);
  } else if (id == "TFMB") {
    s.Rect(6, 64, 70, 72, Colour{70, 70, 76}, 1);  // the flat bed
    Truck(s, kFireRed, kWhite, 64);
    s.Polygon({4, 46, 66, 42, 60, 62, 10, 62}, kFireRed);  // the boat on it
    Scene::Flat(s.Polygon({6, 49, 65, 45, 64, 48, 7, 52}, kWhite));
    s.Rect(26, 34, 42, 44.5f, kWhite, 2);
  } else if (boat) {
    Boat(s, kFireRed, id == "FLB");
  } else if (id == "RTW" || id == "RHF") {
    Van(s, kWhite, Colour{210, 36, 30});
    Scene::Flat(s.Rect(6, 70, 94, 72, Colour{240, 140, 40}));
    if (id == "RTW") {
      Scene::Flat(s.Rect(24, 48, 40, 53, Colour{210, 36, 30}));
      Scene::Flat(s.Rect(29.5f, 42.5f, 34.5f, 58.5f, Colour{210, 36, 30}));
    } else {
      constexpr Colour kPaw{150, 96, 50};
      Scene::Flat(s.Ellipse(32, 53, 6, 5, kPaw));
      for (float x : {24.5f, 29.5f, 34.5f, 39.5f})
        Scene::Flat(s.Ellipse(x, x < 27 || x > 37 ? 46 : 43.5f, 2.2f, 2.8f, kPaw));
    }
  } else if (id == "ITW") {
    // The intensive-care transport: a white box truck with the orange stripe and a red cross.
    Truck(s, kWhite, Colour{210, 36, 30});
    Scene::Flat(s.Rect(6, 66, 70, 68, Colour{240, 140, 40}));
    Scene::Flat(s.Rect(26, 52, 46, 58, Colour{210, 36, 30}));
    Scene::Flat(s.Rect(33, 47, 39, 64, Colour{210, 36, 30}));
  } else if (id == "RHC") {
    Helicopter(s, kWhite, Colour{210, 36, 30});
  } else if (id == "TRANSEVAC") {
    Helicopter(s, kWhite, Colour{210, 36, 30}, true);
  } else if (id == "PHC") {
    Helicopter(s, Colour{226, 230, 232}, kPoliceGreen);
    s.Circle(80, 62, 3.5f, Colour{250, 240, 170});  // the searchlight
  } else if (id == "SEKHC") {
    Helicopter(s, Colour{52, 58, 66}, Colour{30, 34, 40});
    Scene::Flat(s.Line(40, 62, 40, 84, 1, kInk));  // the rope
  } else if (id == "BH") {
    Helicopter(s, kTecBlue, kWhite);
    s.Line(40, 46, 32, 46, 2.5f, kSteel);  // the winch, its rope and hook
    Scene::Flat(s.Line(32, 46, 32, 76, 1, kInk));
    s.Rect(30, 76, 34, 80, kSteel, 1);
  } else if (id == "STW") {
    s.Polygon({6, 62, 24, 58, 34, 44, 66, 44, 78, 58, 94, 62, 94, 78, 6, 78}, kWhite);
    s.Polygon({37, 47, 49, 47, 49, 58, 28, 58}, kGlass);
    s.Polygon({52, 47, 64, 47, 74, 58, 52, 58}, kGlass);
    Scene::Flat(s.Rect(6, 63, 94, 70, kPoliceGreen));
    s.Rect(42, 40, 58, 44, kBlueLight, 1);
    Scene::Flat(s.Line(50, 60, 50, 76, 1, Colour{150, 150, 150}));
    Wheel(s, 22, 80);
    Wheel(s, 78, 80);
  } else if (id == "NEF") {
    // The emergency doctor's car: a white estate car with a red stripe and a light bar.
    s.Polygon({6, 62, 8, 44, 64, 44, 76, 58, 94, 62, 94, 78, 6, 78}, kWhite);
    s.Polygon({11, 47, 28, 47, 28, 58, 11, 58}, kGlass);
    s.Polygon({31, 47, 48, 47, 48, 58, 31, 58}, kGlass);
    s.Polygon({51, 47, 62, 47, 72, 58, 51, 58}, kGlass);
    Scene::Flat(s.Rect(6, 63, 94, 70, Colour{210, 36, 30}));
    Scene::Flat(s.Line(49.5f, 60, 49.5f, 76, 1, Colour{150, 150, 150}));
    s.Rect(30, 40, 50, 44, kBlueLight, 1);
    Wheel(s, 22, 80);
    Wheel(s, 78, 80);
  } else if (id == "FLIGHTCAR") {
    // The hostage taker's flight car: a plain dark saloon.
    s.Polygon({6, 62, 24, 58, 34, 44, 66, 44, 78, 58, 94, 62, 94, 78, 6, 78}, Colour{70, 74, 82});
    s.Polygon({37, 47, 49, 47, 49, 58, 28, 58}, kGlass);
    s.Polygon({52, 47, 64, 47, 74, 58, 52, 58}, kGlass);
    Scene::Flat(s.Line(50, 60, 50, 76, 1, Colour{40, 42, 48}));
    Wheel(s, 22, 80);
    Wheel(s, 78, 80);
  } else if (id == "SW") {
    Van(s, Colour{60, 68, 80}, kPoliceGreen, Colour{40, 50, 64});
  } else if (id == "WAW") {
    Truck(s, kWhite, kPoliceGreen, 44, true);
    s.Polygon({6, 44, 71, 44, 71, 52, 6, 52}, kPoliceGreen).outline = false;
    s.Rect(76, 38, 88, 45, Colour{190, 190, 196}, 3);  // the cannon on the cab
    s.Line(84, 40, 97, 34, 3, kSteel);
  } else if (id == "ASF") {
    s.Rect(6, 62, 70, 70, Colour{70, 70, 76}, 1);
    Truck(s, kTecBlue, kYellow, 62);
    s.Line(40, 62, 14, 40, 4, kYellow);  // the tow boom, its cable and hook
    Scene::Flat(s.Line(12, 40, 8, 64, 1, kInk));
    s.Rect(6, 63, 10, 67, kSteel, 1);
    s.Rect(42, 52, 60, 62, kTecBlue, 2);
  } else if (id == "BKF") {
    s.Rect(4, 60, 78, 80, kTecBlue, 3);
    s.Rect(72, 50, 94, 80, kTecBlue, 4);
    s.Polygon({77, 54, 89, 54, 92, 64, 77, 64}, kGlass);
    s.Rect(20, 50, 46, 60, kYellow, 2);  // the superstructure and the boom
    s.Line(30, 52, 88, 10, 6, kYellow);
    Scene::Flat(s.Line(88, 10, 88, 40, 1, kInk));
    s.Rect(85, 40, 91, 44, kSteel, 1);
    s.Line(6, 80, 2, 86, 2.5f, kSteel);  // an outrigger
    for (float x : {16.0f, 34.0f, 52.0f, 82.0f}) Wheel(s, x, 82, 7);
  } else if (id == "BLF") {
    Truck(s, Colour{110, 118, 90}, kYellow, 62);
    s.Polygon({4, 48, 72, 48, 68, 60, 8, 60}, Colour{150, 156, 150});  // the folded bridge
    for (float x = 14; x < 66; x += 10) Scene::Flat(s.Line(x, 49, x - 2, 59, 1, Colour{110, 114, 110}));
  } else if (id == "RL") {
    s.Rect(8, 50, 60, 74, kYellow, 4);  // the body, cab and arm
    s.Rect(26, 28, 52, 52, kYellow, 3);
    s.Rect(30, 32, 48, 46, kGlass, 2);
    s.Line(54, 62, 82, 54, 5, Colour{60, 60, 66});
    s.Polygon({78, 44, 96, 48, 96, 68, 80, 70, 84, 56}, Colour{90, 90, 96});  // the bucket
    Wheel(s, 24, 76, 11);
    Wheel(s, 62, 76, 11);
  } else if (id == "EKW") {
    // The engineers' equipment truck: a closed box body with a roller shutter and a yellow
    // warning bar on the roof.
    Truck(s, kTecBlue, kYellow, 44);
    Doors(s, kTecBlue, 6, 71, 44);
    s.Rect(30, 40, 46, 44, Colour{240, 170, 30}, 1);
  } else if (id == "TRL") {
    s.Polygon({2, 78, 14, 68, 58, 68, 58, 76, 70, 76, 70, 80, 2, 80}, Colour{70, 70, 76});  // the trailer and ramp
    s.Rect(66, 46, 94, 80, kTecBlue, 5);
    s.Polygon({72, 50, 86, 50, 91, 62, 72, 62}, kGlass);
    s.Rect(72, 43, 86, 46.5f, Colour{240, 170, 30}, 1);
    Scene::Flat(s.Rect(66, 70, 94, 73, kYellow));
    for (float x : {28.0f, 42.0f}) Wheel(s, x, 82, 6);
    Wheel(s, 84, 82, 7);
  } else {
    static constexpr Colour kBodies[5] = {kFireRed, kPoliceGreen, kWhite, kTecBlue, {120, 120, 120}};
    Truck(s, kBodies[department], department == 2 ? Colour{210, 36, 30} : kWhite);
  }
}

// Renders the scene: four by four samples a pixel, outlines on the samples within three samples
// (three quarters of a pixel) of an outlined shape's edge against the shapes below it.
std::vector<uint8_t> Render(const Scene& scene, int size) {
  constexpr int kSamples = 4;
  const int n = size * kSamples;
  const std::vector<Shape>& shapes = scene.Shapes();
  std::vector<uint16_t> ids(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  std::vector<Colour> colours(ids.size(), Colour{0, 0, 0});
  const float scale = 100.0f / static_cast<float>(n);
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Shape& shape = shapes[i];
    const int sx0 = std::max(0, static_cast<int>(shape.bx0 / scale) - 1);
    const int sy0 = std::max(0, static_cast<int>(shape.by0 / scale) - 1);
    const int sx1 = std::min(n, static_cast<int>(shape.bx1 / scale) + 2);
    const int sy1 = std::min(n, static_cast<int>(shape.by1 / scale) + 2);
    for (int y = sy0; y < sy1; ++y)
      for (int x = sx0; x < sx1; ++x) {
        const float px = (static_cast<float>(x) + 0.5f) * scale, py = (static_cast<float>(y) + 0.5f) * scale;
        if (!shape.Covers(px, py)) continue;
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x);
        ids[at] = static_cast<uint16_t>(i);
        colours[at] = shape.ColourAt(px, py);
      }
  }
  constexpr int kReach = 3;
  constexpr int kOffsets[8][2] = {{kReach, 0}, {-kReach, 0}, {0, kReach}, {0, -kReach},
                                  {2, 2},      {-2, 2},      {2, -2},     {-2, -2}};
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0;
      for (int sy = y * kSamples; sy < (y + 1) * kSamples; ++sy)
        for (int sx = x * kSamples; sx < (x + 1) * kSamples; ++sx) {
          const size_t at = static_cast<size_t>(sy) * static_cast<size_t>(n) + static_cast<size_t>(sx);
          Colour c = colours[at];
          const uint16_t id = ids[at];
          if (shapes[id].outline) {
            for (const auto& offset : kOffsets) {
              const int ox = sx + offset[0], oy = sy + offset[1];
              if (ox < 0 || oy < 0 || ox >= n || oy >= n) continue;
              if (ids[static_cast<size_t>(oy) * static_cast<size_t>(n) + static_cast<size_t>(ox)] < id) {
                c = Colour{c.r * 0.28f, c.g * 0.28f, c.b * 0.28f};
                break;
              }
            }
          }
          r += c.r, g += c.g, b += c.b;
        }
      constexpr float kShare = 1.0f / (kSamples * kSamples);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(r * kShare + 0.5f, 0.0f, 255.0f));
      p[1] = static_cast<uint8_t>(std::clamp(g * kShare + 0.5f, 0.0f, 255.0f));
      p[2] = static_cast<uint8_t>(std::clamp(b * kShare + 0.5f, 0.0f, 255.0f));
      p[3] = 255;
    }
  return rgba;
}

}  // namespace

std::vector<uint8_t> PortraitArt(const std::string& id, const std::string& folder, int size) {
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string lowerFolder = folder;
  for (char& c : lowerFolder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int department = Department(folder);
  Scene scene;
  if (lowerFolder.rfind("personnel", 0) == 0) {
    PersonPlate(scene, department);
    if (upper == "FIREFIGHTER") Firefighter(scene);
    else if (upper == "FIREFIGHTERMASK") FirefighterWithMask(scene);
    else if (upper == "DIVER") Diver(scene);
    else if (upper == "DOCTOR") Doctor(scene);
    else if (upper == "PARAMEDICS") Paramedic(scene);
    else if (upper == "DOG LEADER") DogHandler(scene);
    else if (upper == "POLICEMAN") PoliceOfficer(scene);
    else if (upper == "SHARP SHOOTER") SharpShooter(scene);
    else if (upper == "ENGINEER") Engineer(scene);
    else if (upper == "TECHNICIAN") Technician(scene);
    else GenericPerson(scene, department);
  } else {
    Vehicle(scene, upper, department);
  }
  return Render(scene, size);
}

}  // namespace portrait
