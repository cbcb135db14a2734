// hudtexgen's pictures of the vehicle info window:
//  - MEDIA_DIR/gui/infobar/infoscreen_ico_leer.dds and infoscreen_ico_blocked.dds (48 x 48): a
//    free crew seat (a dark plate with a dim outline) and a seat the vehicle does not have (the
//    plate crossed out);
//  - in the folder of each demonstration crew unit (MEDIA_DIR/Units/Personnel/<department>/<ID>/):
//    icon_<ID>_on, _ov, _cl and _inactive (48 x 48), the crew type's button in its four states
//    (a figure on a plate of the department's colour: lighter when highlighted, darker when
//    pressed, grey when disabled), and big_order.dds (96 x 96), the crew's larger picture;
//  - in the folder of each equipment unit (MEDIA_DIR/Units/Equipment/<ID>/): icon_active.dds and
//    icon_down.dds (48 x 48), a tool symbol on a lighter and a darker plate, the highlighted and
//    pressed forms of the unit's own "icon.dds".
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

float VehicleInfoCover(float distance, float texel) { return Clamp01(0.5f - distance / texel); }

void VehicleInfoBlend(float* out, const float rgb[3], float a) {
  const float keep = out[3] * (1.0f - a);
  const float alpha = a + keep;
  if (alpha <= 0.0f) return;
  for (int i = 0; i < 3; ++i) out[i] = (rgb[i] * a + out[i] * keep) / alpha;
  out[3] = alpha;
}

// Signed distance to a rounded box centred at (cx, cy), half sizes hx, hy.
float VehicleInfoBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
  return std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

// A plate with a rim; `figure` draws a head and shoulders, `cross` crosses the plate out, `tool`
// draws a diagonal handle with a head.
Picture VehicleInfoIcon(int size, const float plate[3], const float mark[3], bool figure, bool cross, bool tool) {
  Picture picture(size, size);
  const float texel = 1.0f / static_cast<float>(size);
  const float rim[3] = {plate[0] * 0.5f, plate[1] * 0.5f, plate[2] * 0.5f};
  Paint(picture, [&](float u, float v, float* out) {
    const float box = VehicleInfoBox(u, v, 0.5f, 0.5f, 0.46f, 0.46f, 0.08f);
    VehicleInfoBlend(out, rim, VehicleInfoCover(box, texel));
    VehicleInfoBlend(out, plate, VehicleInfoCover(box + 0.05f, texel));
    if (figure) {
      const float head = std::hypot(u - 0.5f, v - 0.36f) - 0.14f;
      const float body = VehicleInfoBox(u, v, 0.5f, 0.78f, 0.26f, 0.16f, 0.12f);
      VehicleInfoBlend(out, mark, VehicleInfoCover(std::fmin(head, body), texel));
    }
    if (tool) {
      const float along = (u + v - 1.0f) / std::sqrt(2.0f), across = (u - v) / std::sqrt(2.0f);
      const float handle = VehicleInfoBox(along, across, 0.0f, 0.0f, 0.30f, 0.045f, 0.02f);
      const float head = VehicleInfoBox(along, across, -0.26f, 0.0f, 0.06f, 0.16f, 0.02f);
      VehicleInfoBlend(out, mark, VehicleInfoCover(std::fmin(handle, head), texel));
    }
    if (cross) {
      const float d1 = std::fabs(u - v) / std::sqrt(2.0f) - 0.04f, d2 = std::fabs(u + v - 1.0f) / std::sqrt(2.0f) - 0.04f;
      const float inside = VehicleInfoBox(u, v, 0.5f, 0.5f, 0.36f, 0.36f, 0.0f);
      VehicleInfoBlend(out, mark, VehicleInfoCover(std::fmax(std::fmin(d1, d2), inside), texel));
    }
  });
  return picture;
}

bool VehicleInfoWrite(const std::filesystem::path& file, Picture picture) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (WriteDds(file, picture)) return true;
  std::fprintf(stderr, "hudtexgen: cannot write %s\n", file.string().c_str());
  return false;
}

struct VehicleInfoCrew {
  const char* department;
  const char* id;
  float colour[3];
};

}  // namespace

bool HudWriteVehicleInfoPictures(const std::filesystem::path& media) {
  namespace fs = std::filesystem;
  const float slot[3] = {0.12f, 0.13f, 0.15f}, slotMark[3] = {0.30f, 0.32f, 0.36f}, blocked[3] = {0.55f, 0.16f, 0.14f};
  const fs::path infobar = media / "gui" / "infobar";
  if (!VehicleInfoWrite(infobar / "infoscreen_ico_leer.dds", VehicleInfoIcon(48, slot, slotMark, true, false, false)) ||
      !VehicleInfoWrite(infobar / "infoscreen_ico_blocked.dds", VehicleInfoIcon(48, slot, blocked, false, true, false)))
    return false;
  // The demonstration crews, by department colour.
  const VehicleInfoCrew crews[] = {
      {"Fire Department", "FIREFIGHTER", {0.62f, 0.16f, 0.12f}}, {"Fire Department", "DIVER", {0.62f, 0.16f, 0.12f}},
      {"Ambulance", "DOCTOR", {0.86f, 0.86f, 0.84f}},            {"Ambulance", "PARAMEDICS", {0.86f, 0.86f, 0.84f}},
      {"Police", "POLICEMAN", {0.16f, 0.44f, 0.24f}},
      {"TEC", "ENGINEER", {0.14f, 0.26f, 0.62f}},                {"TEC", "TECHNICIAN", {0.14f, 0.26f, 0.62f}},
  };
  const float figure[3] = {0.95f, 0.92f, 0.84f}, dark[3] = {0.12f, 0.12f, 0.14f}, grey[3] = {0.36f, 0.37f, 0.40f};
  const float greyFigure[3] = {0.62f, 0.63f, 0.66f};
  for (const VehicleInfoCrew& crew : crews) {
    const fs::path folder = media / "Units" / "Personnel" / crew.department / crew.id;
    // A white plate takes a dark figure.
    const bool light = crew.colour[0] + crew.colour[1] + crew.colour[2] > 2.0f;
    const float* mark = light ? dark : figure;
    const float over[3] = {std::fmin(crew.colour[0] * 1.3f, 1.0f), std::fmin(crew.colour[1] * 1.3f, 1.0f),
                           std::fmin(crew.colour[2] * 1.3f, 1.0f)};
    const float down[3] = {crew.colour[0] * 0.65f, crew.colour[1] * 0.65f, crew.colour[2] * 0.65f};
    const std::string stem = std::string("icon_") + crew.id;
    if (!VehicleInfoWrite(folder / (stem + "_on.dds"), VehicleInfoIcon(48, crew.colour, mark, true, false, false)) ||
        !VehicleInfoWrite(folder / (stem + "_ov.dds"), VehicleInfoIcon(48, over, mark, true, false, false)) ||
        !VehicleInfoWrite(folder / (stem + "_cl.dds"), VehicleInfoIcon(48, down, mark, true, false, false)) ||
        !VehicleInfoWrite(folder / (stem + "_inactive.dds"), VehicleInfoIcon(48, grey, greyFigure, true, false, false)) ||
        !VehicleInfoWrite(folder / "big_order.dds", VehicleInfoIcon(96, crew.colour, mark, true, false, false)))
      return false;
  }
  // The equipment's own "icon.dds" is the unit picture tool's; the two other states are painted here.
  const float toolOver[3] = {0.36f, 0.42f, 0.50f}, toolDown[3] = {0.16f, 0.19f, 0.23f};
  const float steel[3] = {0.85f, 0.86f, 0.88f};
  for (const char* id : {"Chainsaw", "FireAxe", "JawsOfLife"}) {
    const fs::path folder = media / "Units" / "Equipment" / id;
    if (!VehicleInfoWrite(folder / "icon_active.dds", VehicleInfoIcon(48, toolOver, steel, false, false, true)) ||
        !VehicleInfoWrite(folder / "icon_down.dds", VehicleInfoIcon(48, toolDown, steel, false, false, true)))
      return false;
  }
  return true;
}
