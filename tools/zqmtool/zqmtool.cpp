// zqmtool: makes and inspects map files (".zqm") with the game's own scene code, headless.
//   zqmtool build SOURCE.xml OUT.zqm   writes a map from an XML map source
//   zqmtool info FILE.zqm              lists the file's sections with their offsets and sizes
//   zqmtool check FILE.zqm             reads the map, writes it again and compares the bytes
//   zqmtool minimap FILE.zqm OUT.dds   paints the map's minimap picture from what the map holds
// Exit status 0 on success, 1 on a refused or differing file, 2 on wrong arguments.
//
// The map source (paths are relative to the source file):
//   <Map>
//     <Terrain height="20000" floor=""/>         flat ground, or heightmap="FILE" (a 513 x 513
//                                                 16-bit grey PNG or PGM), and the floor file name
//     <Boundaries><Outer><Point x y z/>...</Outer><Inner>...</Inner></Boundaries>
//     <Camera x y z yaw pitch roll/>             the camera start
//     <Time hour minute second/>
//     <Weather rain hail fog fogstart fogrange storm stormvalue snow wind winddirection lightning/>
//     <Environment specexp specmul tonebrightness tonecontrast tonesaturation glow glowbias
//                  glowexponent glowscale glowbluroffset sun ambientgradient sungradient/>
//     <CameraPoint name x y z yaw pitch roll/>    and <VoiceLocation name x y z number/>
//     <Actor kind="Trigger" name="gate"/>         an empty map actor of a registered class (kind
//                                                 by name or bit), named
//     <Actor kind="Path" name="street" type speed collision deleteatend><Point x y z/>...</Actor>
//                                                 a path through its points (type 0 forward,
//                                                 1 backward, 2 loop, 3 ping-pong; collision 0
//                                                 ignore, 1 stop, 2 route finder, the default;
//                                                 deleteatend 0 keeps an object at the end of a
//                                                 forward or backward path, 1 the default
//                                                 removes it)
//     <Actor kind="Trigger" name height flags><Point x y z/>...</Actor>
//                                                 a trigger over the closed polygon through its
//                                                 points (three or more) raised by the height
//                                                 (default 512), reacting to the flags' kinds
//                                                 (default 4, persons)
//     <Actor kind="Street" name type halfwidth class><Point x y z/>...</Actor>
//                                                 a street along its centre line through its
//                                                 points (type 0 car street, 1 water street),
//                                                 every segment of the half-width (default 200)
//                                                 and of the terrain class (default "Freely
//                                                 accessible"); the route finder plans vehicle
//                                                 routes over the streets
//     <Actor kind="Virtual object" name height class snow><Point x y z/>...</Actor>
//                                                 an invisible zone: the closed polygon through
//                                                 its points (none, or three or more) raised by the height
//                                                 (default 512), of the terrain class (default
//                                                 none); snow="1" makes it a snow field (a rescue
//                                                 dog digs there); a traffic light
//                                                 "traffic_G_P_S" stops cars at the zone named
//                                                 "traffic_G_P"
//     <Actor kind="Ambientpoly" name sound><Point x y z/>...</Actor>
//                                                 an area of the closed polygon through its
//                                                 points (three or more) where the ambient
//                                                 sound plays (a file of "Audio/Ambient/")
//     <Actor kind="Liquid" name type width border level updateheight><Point x y z/>...</Actor>
//                                                 water: a lake filling the closed outline
//                                                 through its points (type 0, the default,
//                                                 three or more) or a river along the open line
//                                                 (type 1, two or more, of the width, default
//                                                 150), its border strip fading out (default
//                                                 50), at the level 0..1 (default 1), raising
//                                                 the ground under it for the route finder
//                                                 unless updateheight="0"
//     <Actor kind="Stoppingpoint" name x y z yaw type randomhalt path/>
//                                                 a stopping point (type 0 bus stop, 1 taxi
//                                                 stand, 2 car halt) on the named path; paths
//                                                 come before the stopping points that name them
//     <Actor kind="Brigdeinstall" name x y z yaw length width height radius/>
//                                                 a bridge install point: the box over the gap
//                                                 centred at (x, y, z), turned by the yaw, the
//                                                 bridge running along its length (the banks at
//                                                 its two ends, the bridge layer's approach strip
//                                                 beside its local +y side), and the radius of
//                                                 the circle around its centre where a click
//                                                 orders the bridge layer there (default 200)
//     <Actor kind="Waitpoint" name x y z type radius catchment dx dy active/>
//                                                 a waiting point (type 0 civil wait .. 8
//                                                 seating; 6 and 7 the landing stages of the
//                                                 boat transporter and of the boats) of the
//                                                 radius (default 100) and catchment radius
//                                                 (default the radius), facing along (dx, dy)
//                                                 (a landing stage from the bank out onto the
//                                                 water), active unless active="0"
//     <Actor kind="Spawn" name x y z type interval variation speed behaviour active atpath path
//            escape><Entry prototype weight/>...</Actor>
//                                                 a spawn point (type 0 persons, 1 vehicles)
//                                                 making one of its weighted prototypes every
//                                                 interval (± variation) seconds, at its place
//                                                 or (atpath, the default) at its path's
//                                                 nearest node; paths come before the spawn
//                                                 points that name them
//     <Scoring values="26 whole numbers"/>        the scoring record, by the editor's index
//     <EntryExit exit medium type x y z dx dy length/>
//                                                 an entry (exit 0) or exit (1) point of a medium
//                                                 (0 land, 1 water, 2 air) for a vehicle type
//                                                 (500: every squad vehicle), facing along
//                                                 (dx, dy), with its drive-in length
//     <MessageList name><Message text/>...</MessageList>
//                                                 a message list: the answers its persons give
//                                                 when the police question them
//     <Object prototype="mod:Prototypes/Objects/Misc/crate.zqp" name x y z yaw pitch roll
//             placement burning role behaviour path house messages/>
//                                                 a game object of a bundled prototype; with
//                                                 placement 0 (the default) z is its height;
//                                                 burning="1" lights its fire objects, a person
//                                                 takes the role number (1 civilian to 5
//                                                 animal) in place of its prototype's and its
//                                                 role's behaviour number, a person or
//                                                 vehicle the path it follows from the start; a
//                                                 person stands in the enterable house named
//                                                 by house (an object listed before it), and
//                                                 with rescue="1" waits there to be fetched
//                                                 (the house's rescue link and its linked
//                                                 person name him); rescuelink names on an
//                                                 enterable house the person a game event
//                                                 places in it later, in both links;
//                                                 injured="1" makes a person start hurt, lying,
//                                                 buried="1" hurt and buried out of sight until
//                                                 a rescue dog finds him;
//                                                 contaminated="K" starts a person contaminated
//                                                 (0 atomic, 1 chemical, 2 biological);
//                                                 megaphone="1" lets units talk to the object
//                                                 through the megaphone (its object flag);
//                                                 usable="1" lets units use it (its usable
//                                                 flag: an engineer defuses a bomb);
//                                                 winch="1" marks a civilian whom the
//                                                 technical relief helicopter may winch up
//                                                 (its object flag 0x1000000); a
//                                                 person answers from the message list named
//                                                 by messages (listed before it); a vehicle
//                                                 with entry drives in at the start from the
//                                                 map's start entry point of that name after
//                                                 delay seconds (with supply="1" it waits there
//                                                 hidden until the mission sends for it, a
//                                                 reinforcement); linkflag="1" lets the object
//                                                 hold a linked person; pinned names the
//                                                 person (listed before it) the object lies
//                                                 on: its linked person, blocked until a crane
//                                                 lifts the object (a recoverable load) off;
//                                                 hidden="1" stores an
//                                                 unhurt person, a whole vehicle or an
//                                                 enterable house hidden, a
//                                                 placeholder that an event brings out (it
//                                                 draws no random numbers and does not act
//                                                 while hidden);
//                                                 enclosed names on a vehicle the person
//                                                 (listed before it) trapped in it, hidden
//                                                 until the jaws of life free him;
//                                                 trapped names the person (listed before it)
//                                                 pinned under the object, blocked until a
//                                                 crane lifts the object
//   </Map>
// Game objects take their prototypes from the data tree beside the tool ("../media/", as the
// build tree and an installation lay it out).
// Every attribute is optional and defaults to the scene's own start value.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/xml.h"
#include "baselib/moddevice.h"
#include "engine/render/model.h"
#include "engine/render/report.h"
#include "baselib/pathcheck.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/start_entry_point.h"
#include "game/actors/stopping_point.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/actors/street.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/commands/command.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/scene/polygon.h"
#include "game/scene/weather.h"
#include "tools/particletexgen/texture_writer.h"

namespace {

namespace fs = std::filesystem;

// Faults and warnings go to standard error, without the data files the scene looks for at
// start-up and the models of game objects (the tool makes no engine entities).
class ToolConsole : public BLGameConsole {
 public:
  void AddLine(const BLString& text) override {
    const char* line = text.GetText();
    if ((line[0] == '?' || line[0] == '!') && std::strstr(line, "BLFileSystem::") == nullptr &&
        std::strstr(line, "material definitions") == nullptr &&
        std::strstr(line, "Model not found") == nullptr)
      std::fprintf(stderr, "%s\n", line);
  }
};

// The engine's reports, but not those of the shaders a liquid asks for: the tool loads no
// shader libraries, and a liquid's surface is made without its technique.
int ToolReport(const char* text, int kind) {
  (void)kind;
  if (std::strstr(text, "no shader library has the technique") == nullptr) std::fprintf(stderr, "%s\n", text);
  return 0;
}

std::u16string Wide(const fs::path& path) { return FSWideFromNative(path.string().c_str()); }

// An attribute as a number, or the fallback when it is missing.
float Number(const BLXmlElement* element, const char* name, float fallback) {
  const char16_t* text = element != nullptr ? element->Attribute(name) : nullptr;
  return text != nullptr ? static_cast<float>(BLXmlTextToDouble(text)) : fallback;
}
int Integer(const BLXmlElement* element, const char* name, int fallback) {
  const char16_t* text = element != nullptr ? element->Attribute(name) : nullptr;
  return text != nullptr ? BLXmlTextToInt(text) : fallback;
}
BLString Text(const BLXmlElement* element, const char* name, const char* fallback) {
  const char16_t* text = element != nullptr ? element->Attribute(name) : nullptr;
  return text != nullptr ? BLWString(text).ToNarrow() : BLString(fallback);
}

// The samples of a binary 16-bit PGM ("P5", largest value above 255, big-endian samples);
// false for anything else.
bool ReadPgm16(const fs::path& path, std::vector<uint16_t>& samples, int& width, int& height) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(file >> magic) || magic != "P5") return false;
  const auto number = [&file](int& value) {
    file >> std::ws;
    while (file.peek() == '#') {
      std::string comment;
      std::getline(file, comment);
      file >> std::ws;
    }
    return static_cast<bool>(file >> value);
  };
  if (!number(width) || !number(height) || !number(maxValue) || maxValue <= 255 || maxValue > 65535) return false;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  file.get();  // the one blank after the header
  std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 2);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  samples.resize(bytes.size() / 2);
  for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
  return true;
}

// The 513 x 513 heights of a 16-bit grey picture: a PGM as above, else a PNG.
bool ReadHeightmap(const fs::path& path, uint16_t* heights) {
  std::vector<uint16_t> samples;
  int width = 0;
  int height = 0;
  if (!ReadPgm16(path, samples, width, height)) {
    int channels = 0;
    stbi_us* pixels = stbi_load_16(path.string().c_str(), &width, &height, &channels, 1);
    if (pixels == nullptr) {
      std::fprintf(stderr, "zqmtool: cannot read the height map %s (a 16-bit grey PNG or PGM)\n",
                   path.string().c_str());
      return false;
    }
    samples.assign(pixels, pixels + static_cast<size_t>(width) * height);
    stbi_image_free(pixels);
  }
  if (width != EScene::kDefaultTerrainSize || height != EScene::kDefaultTerrainSize) {
    std::fprintf(stderr, "zqmtool: the height map must be 513 x 513, not %d x %d\n", width, height);
    return false;
  }
  std::memcpy(heights, samples.data(), samples.size() * 2);
  return true;
}

void ReadPolygon(const BLXmlElement* element, Polygon& polygon) {
  if (element == nullptr) return;
  for (const BLXmlElement* point = element->FirstChildElement("Point"); point != nullptr;
       point = point->NextSiblingElement("Point"))
    polygon.AddPoint(eng::Vec3{Number(point, "x", 0.0f), Number(point, "y", 0.0f), Number(point, "z", 0.0f)}, false);
}

// The points and settings of a path, a street and a virtual object, the place, type and path of
// a stopping point, and the box of a bridge install point; other actors stay as made.
bool FillActor(const BLXmlElement* element, EScene& scene, Actor& actor) {
  if (auto* path = dynamic_cast<EPath*>(&actor)) {
    Polygon points;
    ReadPolygon(element, points);
    if (points.GetPointCount() < 2) {
      std::fprintf(stderr, "zqmtool: the path \"%s\" needs two points or more\n", Text(element, "name", "").GetText());
      return false;
    }
    const int type = Integer(element, "type", EPath::kForward);
    if (type < EPath::kForward || type > EPath::kPingPong) {
      std::fprintf(stderr, "zqmtool: the path type %d is outside 0..3\n", type);
      return false;
    }
    const int collision = Integer(element, "collision", path->mCollisionMode);
    if (collision < EPath::kIgnore || collision > EPath::kUseRouteFinder) {
      std::fprintf(stderr, "zqmtool: the path collision mode %d is outside 0..2\n", collision);
      return false;
    }
    // An object at the end of a forward or backward path leaves the scene unless the path keeps
    // it there (deleteatend="0": a person in danger lies at its track's end, walks into the
    // water).
    const int deleteAtEnd = Integer(element, "deleteatend", 1);
    if (deleteAtEnd != 0 && deleteAtEnd != 1) {
      std::fprintf(stderr, "zqmtool: the path's deleteatend %d is neither 0 nor 1\n", deleteAtEnd);
      return false;
    }
    path->mSpeed = Number(element, "speed", path->mSpeed);
    path->mCollisionMode = collision;
    path->mDeleteAtEnd = deleteAtEnd != 0;
    path->SetPoints(points);
    path->SetType(type);
    return true;
  }
  if (auto* ambient = dynamic_cast<AmbientPolygon*>(&actor)) {
    Polygon points;
    ReadPolygon(element, points);
    const BLString sound = Text(element, "sound", "");
    if (points.GetPointCount() < 3 || (!sound.IsEmpty() && !BLPathStaysInDevice(sound.GetText()))) {
      std::fprintf(stderr, "zqmtool: the ambient polygon \"%s\" needs three points or more and a sound in its device\n",
                   Text(element, "name", "").GetText());
      return false;
    }
    points.mClosed = true;
    ambient->mPolygon->CopyFrom(points);
    ambient->mPolygon->mClosed = true;
    ambient->mSoundName = sound.ToWide();
    return true;
  }
  if (auto* trigger = dynamic_cast<Trigger*>(&actor)) {
    Polygon points;
    ReadPolygon(element, points);
    // A trigger without points stays empty, to be drawn in the editor.
    if (points.GetPointCount() == 0) return true;
    const float height = Number(element, "height", Trigger::kDefaultHeight);
    if (points.GetPointCount() < 3 || !(height > 0.0f && height < 100000.0f)) {
      std::fprintf(stderr, "zqmtool: the trigger \"%s\" needs three points or more and a height above 0\n",
                   Text(element, "name", "").GetText());
      return false;
    }
    points.mClosed = true;
    trigger->SetPolygon(points);
    trigger->SetHeight(height);
    // The stored box places the trigger in the scene grid's cells, which answer its checks.
    SetBoxFromPrism(*trigger, points, height);
    trigger->mFlags = Integer(element, "flags", Trigger::TF_PERSONS);
    return true;
  }
  if (auto* street = dynamic_cast<Street*>(&actor)) {
    const BLString name = Text(element, "name", "");
    Polygon points;
    ReadPolygon(element, points);
    if (points.GetPointCount() < 2) {
      std::fprintf(stderr, "zqmtool: the street \"%s\" needs two points or more\n", name.GetText());
      return false;
    }
    const int type = Integer(element, "type", Street::ST_CARSTREET);
    if (type != Street::ST_CARSTREET && type != Street::ST_WATERSTREET) {
      std::fprintf(stderr, "zqmtool: the street type %d is neither 0 (cars) nor 1 (water)\n", type);
      return false;
    }
    const float halfWidth = Number(element, "halfwidth", Street::kDefaultHalfWidth);
    if (!(halfWidth > 0.0f && halfWidth < 100000.0f)) {
      std::fprintf(stderr, "zqmtool: the street \"%s\" needs a half-width above 0\n", name.GetText());
      return false;
    }
    const BLString className = Text(element, "class", street->GetTerrainClassName().GetText());
    const TerrainClassRegistry* classes = TerrainClassRegistry::Get();
    if (classes == nullptr || classes->Find(className) == nullptr) {
      std::fprintf(stderr, "zqmtool: the street \"%s\" names no terrain class \"%s\"\n", name.GetText(),
                   className.GetText());
      return false;
    }
    street->mCenter->CopyFrom(points);
    street->mCenter->mClosed = false;
    street->SetTerrainClassName(className);
    street->SetStreetType(type);
    // Every segment but the last point's own: the last point shares its predecessor's.
    for (int i = 0; i + 1 < street->mCenter->GetPointCount(); ++i)
      street->SetWidth(street->mCenter->GetPoint(i), halfWidth, 0);
    street->FillMissingWidths();
    return true;
  }
  if (auto* zone = dynamic_cast<VirtualObject*>(&actor)) {
    const BLString name = Text(element, "name", "");
    Polygon points;
    ReadPolygon(element, points);
    // A zone without points stays empty, to be drawn in the editor.
    if (points.GetPointCount() == 0 && element->Attribute("height") == nullptr && element->Attribute("class") == nullptr)
      return true;
    if (points.GetPointCount() < 3) {
      std::fprintf(stderr, "zqmtool: the virtual object \"%s\" needs three points or more\n", name.GetText());
      return false;
    }
    const float height = Number(element, "height", VirtualObject::kDefaultHeight);
    if (!(height > 0.0f && height < 100000.0f)) {
      std::fprintf(stderr, "zqmtool: the virtual object \"%s\" needs a height above 0\n", name.GetText());
      return false;
    }
    const BLString className = Text(element, "class", "");
    const TerrainClassRegistry* classes = TerrainClassRegistry::Get();
    if (!className.IsEmpty() && (classes == nullptr || classes->Find(className) == nullptr)) {
      std::fprintf(stderr, "zqmtool: the virtual object \"%s\" names no terrain class \"%s\"\n", name.GetText(),
                   className.GetText());
      return false;
    }
    points.mClosed = true;
    zone->SetPolygon(points);
    zone->AddTerrainClass(className);
    zone->mSnowEffects = Integer(element, "snow", 0) != 0;
    zone->SetHeight(height);
    return true;
  }
  if (auto* liquid = dynamic_cast<Liquid*>(&actor)) {
    const BLString name = Text(element, "name", "");
    const int type = Integer(element, "type", Liquid::kSea);
    if (type != Liquid::kSea && type != Liquid::kRiver) {
      std::fprintf(stderr, "zqmtool: the liquid type %d is neither 0 (lake) nor 1 (river)\n", type);
      return false;
    }
    Polygon points;
    ReadPolygon(element, points);
    const int needed = type == Liquid::kSea ? 3 : 2;
    if (points.GetPointCount() < needed) {
      std::fprintf(stderr, "zqmtool: the liquid \"%s\" needs %d points or more\n", name.GetText(), needed);
      return false;
    }
    const float width = Number(element, "width", Liquid::kDefaultWidth);
    const float border = Number(element, "border", Liquid::kDefaultBorderWidth);
    const float level = Number(element, "level", 1.0f);
    if (!(width > 0.0f && width < 100000.0f) || !(border >= 0.0f && border < 100000.0f) ||
        !(level >= 0.0f && level <= 1.0f)) {
      std::fprintf(stderr, "zqmtool: the liquid \"%s\" needs a width above 0, a border of 0 or more and a level in 0..1\n",
                   name.GetText());
      return false;
    }
    // The settings first, then one surface built from them all. A lake's outline is closed, a
    // river's open (the copy of the points keeps the outline's own flag).
    liquid->mType = type;
    liquid->mWidth = width;
    liquid->mBorderWidth = border;
    liquid->mLevel = level;
    liquid->mUpdateHeight = Integer(element, "updateheight", 1) != 0;
    liquid->SetOutline(points, false);
    liquid->GetOutline().mClosed = type == Liquid::kSea;
    liquid->Rebuild();
    return true;
  }
  if (auto* bridge = dynamic_cast<BridgeInstallPoint*>(&actor)) {
    const BLString name = Text(element, "name", "");
    const eng::Vec3 extents{Number(element, "length", 0.0f) * 0.5f, Number(element, "width", 0.0f) * 0.5f,
                            Number(element, "height", 0.0f) * 0.5f};
    const float radius = Number(element, "radius", BridgeInstallPoint::kDefaultMarkerRadius);
    const auto within = [](float value) { return value > 0.0f && value < 100000.0f; };
    if (!within(extents.x) || !within(extents.y) || !within(extents.z) || !within(radius)) {
      std::fprintf(stderr, "zqmtool: the bridge install point \"%s\" needs a length, width, height and radius above 0\n",
                   name.GetText());
      return false;
    }
    const eng::Vec3 centre{Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f)};
    bridge->mMarkerRadius = radius;
    bridge->SetArea(OrientedBox(extents, centre, eng::EulerToMatrix({Number(element, "yaw", 0.0f), 0.0f, 0.0f})));
    return true;
  }
  if (auto* entry = dynamic_cast<StartEntryPoint*>(&actor)) {
    entry->SetPosition({Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f), 1.0f});
    return true;
  }
  if (auto* spawn = dynamic_cast<SpawnPoint*>(&actor)) {
    const BLString name = Text(element, "name", "");
    const int type = Integer(element, "type", SpawnPoint::SPT_VEHICLE);
    if (type != SpawnPoint::SPT_PERSON && type != SpawnPoint::SPT_VEHICLE) {
      std::fprintf(stderr, "zqmtool: the spawn point type %d is neither 0 (persons) nor 1 (vehicles)\n", type);
      return false;
    }
    const float interval = Number(element, "interval", spawn->mInterval);
    const float variation = Number(element, "variation", spawn->mIntervalVariation);
    if (!(interval > 0.0f && interval < 100000.0f) || !(variation >= 0.0f && variation < interval)) {
      std::fprintf(stderr, "zqmtool: the spawn point \"%s\" needs an interval above 0 and a variation below it\n",
                   name.GetText());
      return false;
    }
    spawn->mType = type;
    spawn->mInterval = interval;
    spawn->mIntervalVariation = variation;
    spawn->mInitialSpeed = Number(element, "speed", spawn->mInitialSpeed);
    spawn->mCivilianBehaviour = Integer(element, "behaviour", spawn->mCivilianBehaviour);
    spawn->mActive = Integer(element, "active", 1) != 0;
    spawn->mSpawnAtPath = Integer(element, "atpath", 1) != 0;
    for (const char* attribute : {"path", "escape"}) {
      const BLString pathName = Text(element, attribute, "");
      if (pathName.IsEmpty()) continue;
      auto* path = dynamic_cast<EPath*>(scene.FindPathByCString(pathName.GetText()));
      if (path == nullptr) {
        std::fprintf(stderr, "zqmtool: no path \"%s\" before the spawn point \"%s\"\n", pathName.GetText(),
                     name.GetText());
        return false;
      }
      (std::strcmp(attribute, "path") == 0 ? spawn->mPath : spawn->mEscapePath) = path;
    }
    for (const BLXmlElement* entry = element->FirstChildElement("Entry"); entry != nullptr;
         entry = entry->NextSiblingElement("Entry")) {
      const char16_t* file = entry->Attribute("prototype");
      PrototypeManager* manager = PrototypeManager::Get();
      Prototype* prototype = file != nullptr && manager != nullptr ? manager->GetPrototype(BLWString(file)) : nullptr;
      const float weight = Number(entry, "weight", 1.0f);
      if (prototype == nullptr || !(weight > 0.0f && weight < 100000.0f)) {
        std::fprintf(stderr, "zqmtool: the spawn point \"%s\" names no prototype \"%s\" of a weight above 0\n",
                     name.GetText(), Text(entry, "prototype", "").GetText());
        return false;
      }
      spawn->AddEntry(prototype, weight);
    }
    spawn->SetPosition({Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f), 1.0f});
    return true;
  }
  if (auto* point = dynamic_cast<WaitingPoint*>(&actor)) {
    const BLString name = Text(element, "name", "");
    const int type = Integer(element, "type", WaitingPoint::WT_CIVIL_WAIT);
    if (type < WaitingPoint::WT_CIVIL_WAIT || type > WaitingPoint::WT_SEATING) {
      std::fprintf(stderr, "zqmtool: the waiting point type %d is outside 0..8\n", type);
      return false;
    }
    const float radius = Number(element, "radius", point->mRadius);
    const float catchment = Number(element, "catchment", radius);
    if (!(radius > 0.0f && radius < 100000.0f) || !(catchment > 0.0f && catchment < 100000.0f)) {
      std::fprintf(stderr, "zqmtool: the waiting point \"%s\" needs a radius and a catchment radius above 0\n",
                   name.GetText());
      return false;
    }
    const float dx = Number(element, "dx", 1.0f);
    const float dy = Number(element, "dy", 0.0f);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
      std::fprintf(stderr, "zqmtool: the waiting point \"%s\" needs a direction (dx, dy)\n", name.GetText());
      return false;
    }
    point->SetType(type);
    point->SetDirection(eng::Vec4{dx / length, dy / length, 0.0f, 1.0f});
    point->SetActive(Integer(element, "active", 1) != 0);
    point->mRadius = radius;
    point->mCatchmentRadius = catchment;
    point->SetPosition({Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f), 1.0f});
    return true;
  }
  if (auto* stop = dynamic_cast<StoppingPoint*>(&actor)) {
    const int type = Integer(element, "type", StoppingPoint::ST_BUS_STOP);
    if (type < StoppingPoint::ST_BUS_STOP || type > StoppingPoint::ST_CAR_HALT) {
      std::fprintf(stderr, "zqmtool: the stopping point type %d is outside 0..2\n", type);
      return false;
    }
    stop->mType = type;
    stop->mRandomHalt = Integer(element, "randomhalt", 1) != 0;
    const BLString pathName = Text(element, "path", "");
    if (!pathName.IsEmpty()) {
      stop->mPath = dynamic_cast<EPath*>(scene.FindPathByCString(pathName.GetText()));
      if (stop->mPath == nullptr) {
        std::fprintf(stderr, "zqmtool: no path \"%s\" before the stopping point\n", pathName.GetText());
        return false;
      }
    }
    stop->mOrientation = eng::EulerToMatrix({Number(element, "yaw", 0.0f), 0.0f, 0.0f});
    stop->SetPosition({Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f), 1.0f});
  }
  return true;
}

// The tool lights a map's fires, and reads burning ones back, as the game shows a map: no mission
// is there to refuse them.
class ToolMission final : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

// What a game object starts the map with: burning or burnt, the megaphone flag, a person's
// behaviour, the path it follows.
// The links of an enterable house where a person waits to be fetched from above: its rescue
// link (the turntable ladder's rescue order takes the house for that person) and its linked
// person (whom the ladder's crew, once inside, goes to and leads back to the basket).
void SetRescueLinks(EGenericObject& house, const BLWString& person) {
  house.mLinkName2 = person;
  house.mLinkEnabled2 = true;
  house.mLinkName = person;
  house.mLinkEnabled = true;
}

bool FillObject(const BLXmlElement* element, EGenericObject& object) {
  // One named fire object alight: the fire spreads through the rest of the object in play.
  if (const BLString fire = Text(element, "burningfire", ""); !fire.IsEmpty()) {
    object.IgniteFireObjectsByName(fire.GetText());
    if (!object.IsBurning()) {
      std::fprintf(stderr, "zqmtool: \"%s\" has no fire object \"%s\"\n", Text(element, "name", "").GetText(),
                   fire.GetText());
      return false;
    }
  }
  if (Integer(element, "burning", 0) != 0) {
    object.IgniteHeatedFireObjects();
    if (!object.IsBurning()) {
      std::fprintf(stderr, "zqmtool: \"%s\" has nothing that burns\n", Text(element, "name", "").GetText());
      return false;
    }
  }
  // A burn state of 2 (half burned) or 4 (burnt out): the map shows the damage of a fire that
  // is over.
  if (const int burnt = Integer(element, "burnstate", 1); burnt != 1) {
    if (burnt != 2 && burnt != 4) {
      std::fprintf(stderr, "zqmtool: \"%s\" has burn state %d (1, 2 or 4)\n", Text(element, "name", "").GetText(), burnt);
      return false;
    }
    object.SetBurnState(burnt, true);
  }
  if (Integer(element, "megaphone", 0) != 0) object.SetFlag(OF_MEGAPHONE);
  if (Integer(element, "usable", 0) != 0) object.SetFlag(OF_USABLE);
  if (Integer(element, "winch", 0) != 0) {
    const auto* civilian = dynamic_cast<const EPerson*>(&object);
    if (civilian == nullptr || civilian->GetRoleType() != PRT_CIVILIAN) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no civilian to be winched up\n", Text(element, "name", "").GetText());
      return false;
    }
    object.SetFlag(OF_FLAG_24);
  }
  // A squad person starts with the equipment of that bit in hand (4 the chainsaw).
  if (const int equipment = Integer(element, "equipment", 0); equipment != 0) {
    auto* carrier = dynamic_cast<EPerson*>(&object);
    if (carrier == nullptr || carrier->GetRoleType() != PRT_SQUAD || (equipment & (equipment - 1)) != 0 || equipment < 0) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no squad person to carry equipment %d\n", Text(element, "name", "").GetText(),
                   equipment);
      return false;
    }
    carrier->SetEquipment(equipment);
  }
  if (const char16_t* waiting = element->Attribute("rescuelink")) {
    // An enterable house whose rescue link names the person a game event puts into it later: the
    // turntable ladder is installed at the house for that person.
    auto* house = dynamic_cast<EOpenHouse*>(&object);
    if (house == nullptr || *waiting == u'\0') {
      std::fprintf(stderr, "zqmtool: \"%s\" is no enterable house with a rescue link to a named person\n",
                   Text(element, "name", "").GetText());
      return false;
    }
    SetRescueLinks(*house, BLWString(waiting));
  }
  auto* person = dynamic_cast<EPerson*>(&object);
  if (const char16_t* houseName = element->Attribute("house")) {
    // A person inside an enterable house of the map (listed before it).
    EScene* scene = EScene::Get();
    auto* house = scene != nullptr ? dynamic_cast<EOpenHouse*>(scene->FindObjectByName(BLWString(houseName).ToNarrow().GetText()))
                                   : nullptr;
    if (person == nullptr || house == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no person in an enterable house \"%s\"\n",
                   Text(element, "name", "").GetText(), Text(element, "house", "").GetText());
      return false;
    }
    person->SetOpenHouse(house);
    // The house's rescue link: the person waits in it for a turntable ladder's basket.
    if (Integer(element, "rescue", 0) != 0) SetRescueLinks(*house, object.GetName().ToWide());
  } else if (Integer(element, "rescue", 0) != 0) {
    std::fprintf(stderr, "zqmtool: \"%s\" waits for rescue in no enterable house\n", Text(element, "name", "").GetText());
    return false;
  }
  const bool buried = Integer(element, "buried", 0) != 0;
  if (buried || Integer(element, "injured", 0) != 0) {
    if (person == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no person to be injured\n", Text(element, "name", "").GetText());
      return false;
    }
    person->Injure(IR_UNKNOWN, false, -1);
    if (person->GetInjuryState() != 1) {
      std::fprintf(stderr, "zqmtool: \"%s\" cannot be injured\n", Text(element, "name", "").GetText());
      return false;
    }
    // Buried: hidden from the units until a rescue dog's search uncovers him.
    if (buried) person->SetFlag(OF_HIDDEN);
  }
  // An injured person worse off than a fresh injury: the share of his maximum life he starts with.
  if (element->Attribute("life") != nullptr) {
    const float share = Number(element, "life", 1.0f);
    if (person == nullptr || person->GetInjuryState() != 1 || !(share > 0.0f && share <= 1.0f)) {
      std::fprintf(stderr, "zqmtool: \"%s\" takes a life share above 0 and up to 1 as an injured person only\n",
                   Text(element, "name", "").GetText());
      return false;
    }
    person->mLife = share * person->mMaxLife;
  }
  if (const int contamination = Integer(element, "contaminated", -1); contamination != -1) {
    if (person == nullptr || contamination < 0 || contamination > 2) {
      std::fprintf(stderr, "zqmtool: \"%s\" cannot carry contamination %d\n", Text(element, "name", "").GetText(),
                   contamination);
      return false;
    }
    person->Contaminate(contamination);
  }
  // A person's role in place of its prototype's (a walker of a gangster's model living as a
  // civilian until an event turns him), before the behaviour, which the role takes.
  const int role = Integer(element, "role", -1);
  if (role != -1) {
    if (person == nullptr || role < PRT_CIVILIAN || role > PRT_ANIMAL) {
      std::fprintf(stderr, "zqmtool: \"%s\" takes no role %d\n", Text(element, "name", "").GetText(), role);
      return false;
    }
    person->SetRole(role, false);
    // Only gangsters can be shot at, as the map's reader has it.
    if (role != PRT_GANGSTER) person->ClearFlag(OF_SHOOTABLE);
  }
  const int behaviour = Integer(element, "behaviour", -1);
  if (behaviour >= 0 && (person == nullptr || !person->SetBehaviour(behaviour))) {
    std::fprintf(stderr, "zqmtool: \"%s\" takes no behaviour %d\n", Text(element, "name", "").GetText(), behaviour);
    return false;
  }
  // A witness: the person answers the police's questions from the named message list of the map
  // (listed before it) in place of the map's default list.
  if (const char16_t* messages = element->Attribute("messages")) {
    EScene* scene = EScene::Get();
    const BLString pool = BLWString(messages).ToNarrow();
    if (person == nullptr || scene == nullptr || scene->FindMessageList(pool.GetText()) == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no person to answer from a message list \"%s\"\n",
                   Text(element, "name", "").GetText(), pool.GetText());
      return false;
    }
    person->mUseDefaultMessagePool = false;
    person->mMessagePool = pool;
  }
  // A squad vehicle that drives in at the start from the map's start entry point of that name,
  // after its delay in seconds, to where the map places it (the map actors are made before the
  // game objects).
  if (const char16_t* entryName = element->Attribute("entry")) {
    auto* vehicle = dynamic_cast<EVehicle*>(&object);
    EScene* scene = EScene::Get();
    Actor* entry = scene != nullptr ? scene->FindStartEntryPointByName(BLWString(entryName).ToNarrow().GetText()) : nullptr;
    if (vehicle == nullptr || entry == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no vehicle to enter from a start entry point \"%s\"\n",
                   Text(element, "name", "").GetText(), Text(element, "entry", "").GetText());
      return false;
    }
    vehicle->mStartEntryPointId = entry->GetId();
    vehicle->mStartDelay = Number(element, "delay", 0.0f);
    // A reinforcement: it waits hidden at the entry point until the mission sends for it.
    vehicle->mNoAutoDeploy = Integer(element, "supply", 0) != 0;
  } else if (Integer(element, "supply", 0) != 0) {
    std::fprintf(stderr, "zqmtool: \"%s\" waits as a reinforcement but names no entry point\n",
                 Text(element, "name", "").GetText());
    return false;
  }
  // The link flag: the object may hold a person linked to it (a wreck with a trapped person).
  if (Integer(element, "linkflag", 0) != 0) object.mLinkFlag = true;
  if (const char16_t* pinnedName = element->Attribute("pinned")) {
    // A load lying on a person: its linked person, held blocked until a crane lifts it off.
    EScene* scene = EScene::Get();
    auto* pinned = scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPersonByName(BLWString(pinnedName).ToNarrow().GetText()))
                                    : nullptr;
    if (pinned == nullptr || person != nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no object lying on a person \"%s\"\n", Text(element, "name", "").GetText(),
                   Text(element, "pinned", "").GetText());
      return false;
    }
    object.mLinkName = BLWString(pinnedName);
    object.mLinkEnabled = true;
    object.mLinkFlag = true;
    object.SetFlag(OF_RECOVERABLE);
    pinned->SetFlag(OF_BLOCKED);
  }
  // A placeholder: an unhurt person, a whole vehicle or an enterable house stored with the
  // Hidden object flag where it stands (the game parks it when it reads the map).
  if (Integer(element, "hidden", 0) != 0) {
    const auto* car = dynamic_cast<const EVehicle*>(&object);
    const bool house = object.GetKind() == AK_OPEN_HOUSE;
    if ((person == nullptr || person->GetInjuryState() > 0) && (car == nullptr || car->IsWrecked()) && !house) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no unhurt person, whole vehicle or enterable house to stand hidden\n",
                   Text(element, "name", "").GetText());
      return false;
    }
    object.SetFlag(OF_HIDDEN);
  }
  if (const char16_t* enclosedName = element->Attribute("enclosed")) {
    // A person trapped in the vehicle: its linked person, hidden inside until he is cut free.
    auto* vehicle = dynamic_cast<EVehicle*>(&object);
    EScene* scene = EScene::Get();
    auto* trapped = scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPersonByName(BLWString(enclosedName).ToNarrow().GetText()))
                                     : nullptr;
    if (vehicle == nullptr || trapped == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" is no vehicle with a trapped person \"%s\"\n",
                   Text(element, "name", "").GetText(), Text(element, "enclosed", "").GetText());
      return false;
    }
    vehicle->mEnclosedPerson = BLWString(enclosedName);
    vehicle->mLinkName = BLWString(enclosedName);
    vehicle->mLinkEnabled = true;
    vehicle->mLinkFlag = true;
    vehicle->SetFlag(OF_FLAG_0);
    trapped->Hide();
  }
  if (const char16_t* pinnedName = element->Attribute("trapped")) {
    // A person pinned under the object: its linked person, held until a crane lifts the object.
    EScene* scene = EScene::Get();
    EGenericObject* pinned =
        scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPersonByName(BLWString(pinnedName).ToNarrow().GetText()))
                         : nullptr;
    if (pinned == nullptr) {
      std::fprintf(stderr, "zqmtool: \"%s\" holds no person \"%s\" listed before it\n", Text(element, "name", "").GetText(),
                   Text(element, "trapped", "").GetText());
      return false;
    }
    object.mLinkName = BLWString(pinnedName);
    object.mLinkEnabled = true;
    object.mLinkFlag = true;
    pinned->SetFlag(OF_BLOCKED);
  }
  const char16_t* path = element->Attribute("path");
  if (path == nullptr) return true;
  if (person != nullptr) {
    person->mStandardPath = BLWString(path);
  } else if (auto* vehicle = dynamic_cast<EVehicle*>(&object)) {
    vehicle->mStandardPath = BLWString(path);
  } else {
    std::fprintf(stderr, "zqmtool: \"%s\" is neither a person nor a vehicle to follow a path\n",
                 Text(element, "name", "").GetText());
    return false;
  }
  return true;
}

// Fills the empty scene from the map source.
bool BuildScene(const fs::path& source, EScene& scene) {
  BLXmlDocument document;
  if (!document.LoadFile(Wide(source).c_str())) {
    std::fprintf(stderr, "zqmtool: cannot read the map source %s\n", source.string().c_str());
    return false;
  }
  const BLXmlElement* map = document.FirstChildElement("Map");
  if (map == nullptr) {
    std::fprintf(stderr, "zqmtool: %s has no <Map> element\n", source.string().c_str());
    return false;
  }
  const BLXmlElement* terrain = map->FirstChildElement("Terrain");
  const size_t samples = static_cast<size_t>(scene.mTerrainWidth) * scene.mTerrainHeight;
  const BLString heightmap = Text(terrain, "heightmap", "");
  if (!heightmap.IsEmpty()) {
    if (!ReadHeightmap(source.parent_path() / heightmap.GetText(), scene.mHeights.get())) return false;
  } else {
    const int flat = Integer(terrain, "height", EScene::kDefaultHeight);
    if (flat < 0 || flat > 65535) {
      std::fprintf(stderr, "zqmtool: the height %d is outside 0..65535\n", flat);
      return false;
    }
    std::fill(scene.mHeights.get(), scene.mHeights.get() + samples, static_cast<uint16_t>(flat));
  }
  scene.mTerrainTextureFile = Text(terrain, "floor", "");

  if (const BLXmlElement* boundaries = map->FirstChildElement("Boundaries")) {
    ReadPolygon(boundaries->FirstChildElement("Outer"), scene.mMapOuterBoundaries);
    ReadPolygon(boundaries->FirstChildElement("Inner"), scene.mMapInnerBoundaries);
  }
  if (const BLXmlElement* camera = map->FirstChildElement("Camera")) {
    scene.mCameraStartPos = eng::Vec4{Number(camera, "x", 0.0f), Number(camera, "y", 0.0f),
                                      Number(camera, "z", 1800.0f), 1.0f};
    scene.mCameraStartAngles = eng::Vec4{Number(camera, "yaw", 90.0f), Number(camera, "pitch", 50.0f),
                                         Number(camera, "roll", 0.0f), 1.0f};
  }
  const BLXmlElement* time = map->FirstChildElement("Time");
  scene.SetTimeOfDay(Integer(time, "hour", 12), Integer(time, "minute", 0), Integer(time, "second", 0));
  if (const BLXmlElement* weather = map->FirstChildElement("Weather")) {
    scene.mRain->SetIntensity(Number(weather, "rain", 0.0f));
    scene.mHail->SetIntensity(Number(weather, "hail", 0.0f));
    scene.mFog->SetStart(Number(weather, "fogstart", scene.mFog->GetStart()));
    scene.mFog->SetRange(Number(weather, "fogrange", scene.mFog->GetRange()));
    scene.mFog->SetEnabled(Integer(weather, "fog", 0) != 0);
    scene.mStorm->SetIntensity(Number(weather, "storm", 0.0f));
    scene.mStorm->SetLayerSpeed(Number(weather, "stormvalue", scene.mStorm->GetLayerSpeed()));
    scene.mSnow->SetIntensity(Number(weather, "snow", 0.0f));
    scene.mWind->SetStrength(Number(weather, "wind", scene.mWind->GetStrength()));
    scene.mWind->SetDirection(Number(weather, "winddirection", scene.mWind->GetDirection()));
    scene.mFlash->SetIntensity(Number(weather, "lightning", 0.0f));
  }
  // The scoring record: its 26 values by the editor's index, separated by spaces.
  if (const BLXmlElement* scoring = map->FirstChildElement("Scoring")) {
    const BLString values = Text(scoring, "values", "");
    std::istringstream in(values.GetText() != nullptr ? values.GetText() : "");
    for (int i = 0; i < EScene::kScoringValues; ++i) {
      if (!(in >> scene.mScoring[i])) {
        std::fprintf(stderr, "zqmtool: the scoring record needs %d whole numbers\n", EScene::kScoringValues);
        return false;
      }
    }
  }
  if (const BLXmlElement* environment = map->FirstChildElement("Environment")) {
    scene.mTerrainSpecExp = Number(environment, "specexp", scene.mTerrainSpecExp);
    scene.mTerrainSpecMul = Number(environment, "specmul", scene.mTerrainSpecMul);
    scene.mToneBrightness = Number(environment, "tonebrightness", scene.mToneBrightness);
    scene.mToneContrast = Number(environment, "tonecontrast", scene.mToneContrast);
    scene.mToneSaturation = Number(environment, "tonesaturation", scene.mToneSaturation);
    scene.mGlowEnabled = Integer(environment, "glow", scene.mGlowEnabled ? 1 : 0) != 0;
    scene.mGlowBias = Number(environment, "glowbias", scene.mGlowBias);
    scene.mGlowExponent = Number(environment, "glowexponent", scene.mGlowExponent);
    scene.mGlowScale = Number(environment, "glowscale", scene.mGlowScale);
    scene.mGlowBlurOffset = Number(environment, "glowbluroffset", scene.mGlowBlurOffset);
    scene.mSunIntensity = Number(environment, "sun", scene.mSunIntensity);
    if (!scene.SetAmbientGradient(Text(environment, "ambientgradient", "default.tga")) ||
        !scene.SetSunGradient(Text(environment, "sungradient", "default.tga")))
      return false;
  }
  for (const BLXmlElement* point = map->FirstChildElement("CameraPoint"); point != nullptr;
       point = point->NextSiblingElement("CameraPoint")) {
    scene.AddCameraPoint(Text(point, "name", ""),
                         eng::Vec4{Number(point, "x", 0.0f), Number(point, "y", 0.0f), Number(point, "z", 0.0f), 1.0f},
                         eng::Vec4{Number(point, "yaw", 0.0f), Number(point, "pitch", 0.0f), Number(point, "roll", 0.0f), 1.0f});
  }
  // The message lists: what the persons of a list answer when the police question them.
  for (const BLXmlElement* list = map->FirstChildElement("MessageList"); list != nullptr;
       list = list->NextSiblingElement("MessageList")) {
    const BLString name = Text(list, "name", "");
    if (name.IsEmpty() || scene.FindMessageList(name.GetText()) != nullptr) {
      std::fprintf(stderr, "zqmtool: a message list needs a name of its own (\"%s\")\n", name.GetText());
      return false;
    }
    MessageList* made = scene.CreateMessageList(name);
    for (const BLXmlElement* message = list->FirstChildElement("Message"); message != nullptr;
         message = message->NextSiblingElement("Message")) {
      const char16_t* text = message->Attribute("text");
      if (text == nullptr || *text == 0) {
        std::fprintf(stderr, "zqmtool: a message of the list \"%s\" has no text\n", name.GetText());
        return false;
      }
      made->mMessages.AddTail(BLWString(text));
    }
  }
  // Map actors of the registered classes, made empty by kind (its name, "Trigger", or its bit)
  // and named; game objects need their prototypes and are made by the editor.
  for (const BLXmlElement* element = map->FirstChildElement("Actor"); element != nullptr;
       element = element->NextSiblingElement("Actor")) {
    const BLString kindText = Text(element, "kind", "");
    const int kindNumber = Integer(element, "kind", 0);
    uint32_t kind = 0;
    for (uint32_t bit = AK_UNKNOWN; bit <= AK_START_ENTRY_POINT && kind == 0; bit <<= 1)
      if (kindText == GetActorKindName(bit) || kindNumber == static_cast<int>(bit))
        kind = bit;
    Actor* actor = kind != 0 && !IsGameObjectKind(kind) ? scene.CreateActor(kind, -1, false) : nullptr;
    if (actor == nullptr) {
      std::fprintf(stderr, "zqmtool: no map actor class of kind \"%s\"\n", kindText.GetText());
      return false;
    }
    actor->SetName(BLWString(element->Attribute("name") != nullptr ? element->Attribute("name") : u""));
    scene.AddActor(actor, false);
    if (!FillActor(element, scene, *actor)) return false;
  }
  // Game objects of bundled prototypes, placed as given.
  for (const BLXmlElement* element = map->FirstChildElement("Object"); element != nullptr;
       element = element->NextSiblingElement("Object")) {
    const char16_t* file = element->Attribute("prototype");
    PrototypeManager* manager = PrototypeManager::Get();
    Prototype* prototype = file != nullptr && manager != nullptr ? manager->GetPrototype(BLWString(file)) : nullptr;
    Actor* added = prototype != nullptr ? scene.AddObjectFromPrototype(prototype, -1) : nullptr;
    auto* object = dynamic_cast<EGenericObject*>(added);
    if (object == nullptr) {
      std::fprintf(stderr, "zqmtool: no game object of prototype \"%s\"\n", Text(element, "prototype", "").GetText());
      return false;
    }
    object->SetName(BLWString(element->Attribute("name") != nullptr ? element->Attribute("name") : u""));
    const eng::Vec3 position{Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f)};
    const eng::Mat3 rotation = eng::EulerToMatrix(
        {Number(element, "yaw", 0.0f), Number(element, "pitch", 0.0f), Number(element, "roll", 0.0f)});
    object->mPlacement = Integer(element, "placement", EGenericObject::kPlaceNone);
    if (object->mPlacement == EGenericObject::kPlaceNone) object->mHeightOffset = position.z;
    object->LoadModel(nullptr);
    object->SetTransformAndPlace(position, rotation);
    if (!FillObject(element, *object)) return false;
  }
  for (const BLXmlElement* element = map->FirstChildElement("EntryExit"); element != nullptr;
       element = element->NextSiblingElement("EntryExit")) {
    const int medium = Integer(element, "medium", 0);
    const int type = Integer(element, "type", static_cast<int>(EntryExitPoint::kAllSquadVehicles));
    if (medium < 0 || medium > 2 || type < 0) {
      std::fprintf(stderr, "zqmtool: an entry or exit point of medium %d and vehicle type %d\n", medium, type);
      return false;
    }
    auto* point = new EntryExitPoint();
    point->mExit = Integer(element, "exit", 0) != 0 ? EntryExitPoint::kExit : EntryExitPoint::kEntry;
    point->mMedium = static_cast<uint32_t>(medium);
    point->mVehicleType = static_cast<uint32_t>(type);
    point->mPosition = {Number(element, "x", 0.0f), Number(element, "y", 0.0f), Number(element, "z", 0.0f), 1.0f};
    point->mDirection = {Number(element, "dx", 1.0f), Number(element, "dy", 0.0f), 0.0f, 1.0f};
    point->mLength = Number(element, "length", 0.0f);
    scene.mEntryExitPoints.AddTail(point);
  }
  for (const BLXmlElement* location = map->FirstChildElement("VoiceLocation"); location != nullptr;
       location = location->NextSiblingElement("VoiceLocation")) {
    scene.AddVoiceLocation(Text(location, "name", ""),
                           eng::Vec4{Number(location, "x", 0.0f), Number(location, "y", 0.0f),
                                     Number(location, "z", 0.0f), 1.0f},
                           Integer(location, "number", 0));
  }
  return true;
}

int Build(const fs::path& source, const fs::path& out, EScene& scene) {
  if (!BuildScene(source, scene)) return 1;
  std::error_code ignored;
  fs::create_directories(out.parent_path(), ignored);
  if (!SaveMapFile(scene, Wide(out).c_str())) {
    std::fprintf(stderr, "zqmtool: cannot write %s\n", out.string().c_str());
    return 1;
  }
  return 0;
}

int Info(const fs::path& path, EScene& scene) {
  BLFile* file = BLFileSystem::Open(Wide(path).c_str(), BLFM_READ, false);
  if (file == nullptr) {
    std::fprintf(stderr, "zqmtool: cannot open %s\n", path.string().c_str());
    return 1;
  }
  std::vector<EScene::MapSection> sections;
  const bool read = ReadMapFrame(scene, file, &sections);
  const int64_t size = file->GetSize();
  BLFileSystem::Close(file);
  std::printf("%s: %lld bytes\n", path.string().c_str(), static_cast<long long>(size));
  std::printf("%10s %10s  %s\n", "offset", "bytes", "section");
  for (size_t k = 0; k < sections.size(); ++k) {
    const int64_t end = k + 1 < sections.size() ? sections[k + 1].offset : size;
    std::printf("%10lld %10lld  %s\n", static_cast<long long>(sections[k].offset),
                static_cast<long long>(end - sections[k].offset), sections[k].name);
  }
  std::printf("actors %d, game objects %d, time %02d:%02d:%02d\n", scene.GetActorCount(),
              scene.GetGenericObjectCount(), scene.GetTimeOfDay().hour, scene.GetTimeOfDay().minute,
              scene.GetTimeOfDay().second);
  if (!read) std::printf("the file was refused after the last section listed\n");
  return read ? 0 : 1;
}

int Check(const fs::path& path, EScene& scene) {
  const fs::path copy = fs::temp_directory_path() / ("zqmtool-check-" + std::to_string(getpid()) + ".zqm");
  if (!LoadMapFile(scene, Wide(path).c_str())) return 1;
  const bool written = SaveMapFile(scene, Wide(copy).c_str());
  BLFile* a = BLFileSystem::Open(Wide(path).c_str(), BLFM_READ, false);
  BLFile* b = written ? BLFileSystem::Open(Wide(copy).c_str(), BLFM_READ, false) : nullptr;
  bool same = a != nullptr && b != nullptr && a->GetSize() == b->GetSize();
  if (same) {
    std::vector<char> left(static_cast<size_t>(a->GetSize()));
    std::vector<char> right(left.size());
    same = a->Read(left.data(), a->GetSize()) == a->GetSize() && b->Read(right.data(), b->GetSize()) == b->GetSize() &&
           left == right;
  }
  BLFileSystem::Close(a);
  BLFileSystem::Close(b);
  std::error_code ignored;
  fs::remove(copy, ignored);
  std::printf("%s: %s\n", path.string().c_str(), same ? "read and written again byte for byte" : "DIFFERS when written again");
  return same ? 0 : 1;
}

// The minimap picture of a map (256 x 256, north up), painted from what the map holds: the
// radar draws the scene's minimap area into its square map with bands where the area is not
// square, and the picture follows it (the bands dark). In the area: meadow, liquids holding water as water,
// streets as asphalt with pale edges (water streets as channels), the flat street objects
// (road and pavement pieces) in their greys, houses as roofs, trees as crowns and other objects
// larger than a bollard as their footprints. Persons and vehicles move; the radar shows them as
// icons.
class MinimapAreaHud final : public SceneHud {
 public:
  void SetMinimapArea(float maxX, float maxY, float minX, float minY) override {
    area[0] = maxX;
    area[1] = maxY;
    area[2] = minX;
    area[3] = minY;
  }
  float area[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

enum class MinimapShapeKind { kPavement, kObject, kHouse, kTree };

// A turned box in world units: a game object's footprint.
struct MinimapShape {
  MinimapShapeKind kind = MinimapShapeKind::kObject;
  float x = 0.0f, y = 0.0f;      // centre
  float ax = 1.0f, ay = 0.0f;    // the box's own x axis in the world
  float hx = 0.0f, hy = 0.0f;    // half sizes along its own axes
  float cx = 0.0f, cy = 0.0f;    // the box centre's offset along its own axes
};

struct MinimapSegment {
  float x0, y0, x1, y1, halfWidth;
  bool water;
};

float MinimapSegmentDistance(const MinimapSegment& s, float x, float y) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0.0f ? ((x - s.x0) * dx + (y - s.y0) * dy) / length2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// How far inside the shape the point lies (negative outside), in world units.
float MinimapShapeInside(const MinimapShape& shape, float x, float y) {
  const float px = x - shape.x, py = y - shape.y;
  const float u = px * shape.ax + py * shape.ay - shape.cx;
  const float v = -px * shape.ay + py * shape.ax - shape.cy;
  if (shape.kind == MinimapShapeKind::kTree) return std::fmin(shape.hx, shape.hy) - std::hypot(u, v);
  return std::fmin(shape.hx - std::fabs(u), shape.hy - std::fabs(v));
}

MinimapShapeKind MinimapKindOf(const std::string& file, float hx, float hy) {
  std::string lower = file;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("/houses/") != std::string::npos) return MinimapShapeKind::kHouse;
  const std::size_t slash = lower.find_last_of('/');
  const std::string name = slash == std::string::npos ? lower : lower.substr(slash + 1);
  if (lower.find("/trees/") != std::string::npos || name.rfind("tree", 0) == 0) return MinimapShapeKind::kTree;
  if (lower.find("/street/") != std::string::npos && std::fmax(hx, hy) >= 150.0f) return MinimapShapeKind::kPavement;
  return MinimapShapeKind::kObject;
}

int Minimap(const fs::path& path, const fs::path& out, EScene& scene, const fs::path& media) {
  if (!LoadMapFile(scene, Wide(path).c_str())) return 1;
  // The models, read through the engine's files from the data tree, give the objects' boxes.
  VVFileManager files;
  eng::SetFileStreamManager(&files);
  eng::AddDataDirectory(media.string().c_str());
  struct FilesOff {
    ~FilesOff() { eng::SetFileStreamManager(nullptr); }
  } filesOff;
  MinimapAreaHud hud;
  SetSceneHud(&hud);
  scene.UpdateMinimapArea();
  SetSceneHud(nullptr);
  const float maxX = hud.area[0], maxY = hud.area[1], minX = hud.area[2], minY = hud.area[3];
  if (!(maxX > minX) || !(maxY > minY)) {
    std::fprintf(stderr, "zqmtool: %s has no minimap area (its ground has no tiles)\n", path.string().c_str());
    return 1;
  }
  // The area in the square picture as the radar fits it: the longer side fills the picture.
  const float aspect = (maxX - minX) / (maxY - minY);
  const float drawW = aspect >= 1.0f ? 1.0f : aspect, drawH = aspect >= 1.0f ? 1.0f / aspect : 1.0f;
  const float offU = (1.0f - drawW) * 0.5f, offV = (1.0f - drawH) * 0.5f;

  std::vector<MinimapSegment> segments;
  for (auto* node = scene.mStreets.First(); node != nullptr; node = scene.mStreets.Next(node)) {
    const auto* street = dynamic_cast<const Street*>(node->mValue);
    if (street == nullptr || street->GetPolygon() == nullptr) continue;
    const PolygonPoint* previous = nullptr;
    for (auto* p = street->GetPolygon()->mPoints.GetHead(); p != nullptr; p = p->GetNext()) {
      const PolygonPoint* point = p->mValue;
      if (previous != nullptr) {
        const float half = street->GetWidth(previous);
        segments.push_back({previous->x, previous->y, point->x, point->y, half > 0.0f ? half : Street::kDefaultHalfWidth,
                            street->GetStreetType() == Street::ST_WATERSTREET});
      }
      previous = point;
    }
  }
  std::vector<const Polygon*> liquids;
  // A liquid at level 0 holds no water yet (a puddle that a burst fills): the picture leaves it out.
  for (auto* node = scene.mLiquids.First(); node != nullptr; node = scene.mLiquids.Next(node)) {
    const auto* liquid = dynamic_cast<const Liquid*>(node->mValue);
    if (liquid != nullptr && liquid->GetPolygon() != nullptr && liquid->GetLevel() > 0.0f)
      liquids.push_back(liquid->GetPolygon());
  }
  std::vector<MinimapShape> shapes;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || dynamic_cast<EPerson*>(object) != nullptr || dynamic_cast<EVehicle*>(object) != nullptr)
      continue;
    // The model's own box, as the game's entity would have it (the tool makes no entities).
    const Prototype* prototype = object->GetPrototype();
    eng::BoundingBox box;
    if (!object->GetLocalBox(box)) {
      if (prototype == nullptr || prototype->mModelName.IsEmpty() || prototype->mIsParticle) continue;
      const std::shared_ptr<eng::Model> model = eng::LoadModel(prototype->mModelName.ToNarrow().GetText());
      if (model == nullptr) continue;
      box = model->GetBounds();
      if (!(box.max.x > box.min.x) || !(box.max.y > box.min.y)) continue;
    }
    MinimapShape shape;
    shape.x = object->mPosition.x;
    shape.y = object->mPosition.y;
    // The object's own x axis, turned into the world and laid flat.
    const eng::Vec3 axis = object->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
    const float length = std::hypot(axis.x, axis.y);
    if (length > 1e-4f) {
      shape.ax = axis.x / length;
      shape.ay = axis.y / length;
    }
    shape.hx = (box.max.x - box.min.x) * 0.5f;
    shape.hy = (box.max.y - box.min.y) * 0.5f;
    shape.cx = (box.max.x + box.min.x) * 0.5f;
    shape.cy = (box.max.y + box.min.y) * 0.5f;
    shape.kind = MinimapKindOf(prototype != nullptr ? std::string(prototype->GetFileName().GetText()) : std::string(),
                               shape.hx, shape.hy);
    // A bollard, a lamp or a window pane is below what the picture shows.
    if (shape.kind == MinimapShapeKind::kObject && std::fmax(shape.hx, shape.hy) < 60.0f) continue;
    if (!(shape.hx > 0.0f) || !(shape.hy > 0.0f)) continue;
    shapes.push_back(shape);
  }
  // Flat pieces first, then the objects, the houses and the crowns over them.
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const MinimapShape& a, const MinimapShape& b) { return a.kind < b.kind; });

  constexpr int kSize = 256;
  const float texel = (maxX - minX) / (drawW * kSize);  // world units per picture texel
  texgen::Picture picture(kSize, kSize);
  texgen::Paint(picture, [&](float u, float v, float* rgba) {
    const float du = (u - offU) / drawW, dv = (v - offV) / drawH;
    rgba[3] = 1.0f;
    if (du < 0.0f || du > 1.0f || dv < 0.0f || dv > 1.0f) {
      rgba[0] = 0.10f;
      rgba[1] = 0.12f;
      rgba[2] = 0.14f;
      return;
    }
    const float x = minX + du * (maxX - minX), y = maxY - dv * (maxY - minY);
    const float grain = texgen::Fbm(du, dv, 3, 8, 59u);
    float r = 0.36f + 0.08f * grain, g = 0.55f + 0.10f * grain, b = 0.22f + 0.05f * grain;
    auto blend = [&](float cr, float cg, float cb, float cover) {
      r += (cr - r) * cover;
      g += (cg - g) * cover;
      b += (cb - b) * cover;
    };
    for (const Polygon* liquid : liquids)
      if (liquid->Contains(x, y)) blend(0.16f, 0.36f, 0.62f, 1.0f);
    // The flat street pieces lie under the streets.
    auto paintShapes = [&](bool pavements) {
      for (const MinimapShape& shape : shapes) {
        if ((shape.kind == MinimapShapeKind::kPavement) != pavements) continue;
        const float inside = MinimapShapeInside(shape, x, y);
        if (inside <= -texel) continue;
        const float cover = texgen::Clamp01(0.5f + inside / texel);
        switch (shape.kind) {
          case MinimapShapeKind::kPavement: blend(0.60f, 0.60f, 0.58f, cover); break;
          case MinimapShapeKind::kObject: blend(0.48f, 0.44f, 0.40f, cover); break;
          case MinimapShapeKind::kHouse:
            // A dark eave round a tiled roof.
            blend(0.22f, 0.14f, 0.12f, cover);
            blend(0.66f, 0.32f, 0.24f, texgen::Clamp01(0.5f + (inside - texel) / texel));
            break;
          case MinimapShapeKind::kTree: blend(0.14f, 0.34f, 0.12f, cover); break;
        }
      }
    };
    paintShapes(true);
    // Every street of a kind as one surface: the segments' union, so that joints show no seams.
    float road = -1e30f, channel = -1e30f;
    for (const MinimapSegment& segment : segments) {
      const float inside = segment.halfWidth - MinimapSegmentDistance(segment, x, y);
      (segment.water ? channel : road) = std::fmax(segment.water ? channel : road, inside);
    }
    if (channel > -texel) blend(0.16f, 0.36f, 0.62f, texgen::Clamp01(0.5f + channel / texel));
    if (road > -texel) {
      blend(0.74f, 0.74f, 0.70f, texgen::Clamp01(0.5f + road / texel));
      blend(0.36f, 0.36f, 0.38f, texgen::Clamp01(0.5f + (road - 0.8f * texel) / texel));
    }
    paintShapes(false);
    // The area's edge a little darker, as a frame.
    const float edge = std::fmin(std::fmin(du, 1.0f - du), std::fmin(dv, 1.0f - dv));
    const float frame = 0.6f + 0.4f * texgen::SmoothStep(0.0f, 0.03f, edge);
    rgba[0] = r * frame;
    rgba[1] = g * frame;
    rgba[2] = b * frame;
  });
  std::error_code ignored;
  fs::create_directories(out.parent_path(), ignored);
  if (!texgen::WriteDds(out, picture)) {
    std::fprintf(stderr, "zqmtool: cannot write %s\n", out.string().c_str());
    return 1;
  }
  std::printf("%s: area %g %g to %g %g, %zu streets' segments, %zu liquids, %zu footprints\n", out.string().c_str(),
              minX, minY, maxX, maxY, segments.size(), liquids.size(), shapes.size());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zqmtool build SOURCE.xml OUT.zqm | info FILE.zqm | check FILE.zqm | minimap FILE.zqm OUT.dds\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const bool twoPaths = command == "build" || command == "minimap";
  if ((twoPaths && argc != 4) || (!twoPaths && argc != 3)) return Usage();
  if (!twoPaths && command != "info" && command != "check") return Usage();

  ToolConsole console;
  BLSetConsole(&console);
  eng::SetReportHandler(&ToolReport);
  FSDeviceLocal local;
  // The data tree beside the tool, for the prototypes of game objects.
  std::error_code ignored;
  const fs::path bin = fs::canonical("/proc/self/exe", ignored).parent_path();
  fs_execdir.SetWString(BLWString(Wide(bin / "").c_str()));
  FSDeviceBase base;
  const std::u16string media = Wide(bin.parent_path() / "media" / "");
  BLFileSystem::Mount(u"base:", media.c_str());
  FSDeviceMod mod;
  PrototypeManager::Create()->ScanFolders();
  // The terrain classes streets name.
  if (TerrainClassRegistry* classes = TerrainClassRegistry::Create()) classes->Load();
  // Every map actor class the game reads, so that any map can be listed and checked.
  RegisterMapActorClasses();
  // The game's commands, which the prototypes give their objects: the map stores each object's
  // commands, and the game checks their number against its prototype's as it reads the map.
  ECommandRegistry commands;
  ECommandRegistry::CreateAllCommands();
  int result = 0;
  ToolMission mission;
  SetSceneMission(&mission);
  {
    EScene scene(false);
    const fs::path first = fs::absolute(argv[2]);
    if (command == "build") result = Build(first, fs::absolute(argv[3]), scene);
    else if (command == "minimap") result = Minimap(first, fs::absolute(argv[3]), scene, bin.parent_path() / "media");
    else if (command == "info") result = Info(first, scene);
    else result = Check(first, scene);
  }
  SetSceneMission(nullptr);
  PrototypeManager::Destroy();
  TerrainClassRegistry::Destroy();
  BLSetConsole(nullptr);
  return result;
}
