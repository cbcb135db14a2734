// The scenario runner's low loader work: a low loader that starts without its wheel loader, the
// unit catalogue's vehicles a carrier makes when it unloads, and a name for the vehicle a carrier
// unloaded last.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// The catalogue's vehicle units by name: prototype file and seats.
std::map<std::string, SceneGameSession::VehicleUnitEntry>& TechCatalogue() {
  static std::map<std::string, SceneGameSession::VehicleUnitEntry> catalogue;
  return catalogue;
}

EVehicleFunctionCarrier* TechCarrierOf(EGenericObject* unit) {
  auto* vehicle = dynamic_cast<EVehicle*>(unit);
  return vehicle != nullptr ? dynamic_cast<EVehicleFunctionCarrier*>(vehicle->GetFunction()) : nullptr;
}

}  // namespace

bool FindCatalogueUnit(const BLString& unitName, SceneGameSession::VehicleUnitEntry& entry) {
  const auto found = TechCatalogue().find(unitName.GetText() != nullptr ? unitName.GetText() : "");
  if (found == TechCatalogue().end()) return false;
  entry = found->second;
  return true;
}

bool OrderRunner::HandleTech(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  if (word == "catalogue") {
    handled = true;
    std::string unit, file;
    SceneGameSession::VehicleUnitEntry entry;
    if (!(line >> unit >> file >> entry.passengers >> entry.transports)) {
      error = "catalogue UNIT FILE PASSENGERS TRANSPORTS";
      return false;
    }
    entry.prototypeFile = BLString(file.c_str()).ToWide();
    TechCatalogue()[unit] = entry;
    return true;
  }
  if (word == "emptycarrier") {
    handled = true;
    std::string name;
    Named* named = line >> name ? Find(name) : nullptr;
    EVehicleFunctionCarrier* carrier = named != nullptr ? TechCarrierOf(named->unit) : nullptr;
    if (carrier == nullptr) {
      error = "emptycarrier NAME needs a low loader or a boat transporter";
      return false;
    }
    // Delivered without its vehicle: the model it carries is put away.
    carrier->mLoaded = false;
    if (EVehicle* model = carrier->GetModel()) {
      EVehicleFunctionCarrier::SetModelVisible(false, model);
      model->Hide();
    }
    return true;
  }
  if (word == "unloaded") {
    handled = true;
    std::string name, where;
    Named* carrierUnit = line >> name >> where && where.size() > 1 && where[0] == '@' ? Find(where.substr(1)) : nullptr;
    EVehicleFunctionCarrier* carrier = carrierUnit != nullptr ? TechCarrierOf(carrierUnit->unit) : nullptr;
    Actor* unloaded = carrier != nullptr ? mScene.GetScene().FindVehicle(carrier->mUnloadedId) : nullptr;
    if (unloaded == nullptr || Find(name) != nullptr) {
      error = "unloaded NAME @CARRIER needs a free name and a carrier that unloaded a vehicle";
      return false;
    }
    // (The new entry may move the units: the carrier's name is printed first.)
    std::printf("unloaded %s from %s\n", name.c_str(), carrierUnit->name.c_str());
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = dynamic_cast<EGenericObject*>(unloaded);
    return true;
  }
  return false;
}

void OrderRunner::RemoveUnloadedVehicles() {
  std::vector<int32_t> ids;
  for (Named& named : mUnits)
    if (EVehicleFunctionCarrier* carrier = TechCarrierOf(named.unit); carrier != nullptr && carrier->mUnloadedId > 0)
      ids.push_back(carrier->mUnloadedId);
  EScene& scene = mScene.GetScene();
  for (int32_t id : ids) {
    for (Named& named : mUnits)
      if (named.unit != nullptr && named.unit->GetId() == id) named.unit = nullptr;
    if (Actor* vehicle = scene.FindVehicle(id)) scene.RemoveActor(vehicle);
  }
}

}  // namespace rfscenario
