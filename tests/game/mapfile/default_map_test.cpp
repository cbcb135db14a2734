// The default map the build makes: its size, a second build giving the same bytes, the map
// tool's check and listing, and a headless load into an empty scene.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/image_dds.h"
#include "engine/render/image.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/liquid.h"
#include "game/scene/actor_classes.h"
#include "game/scene/camera_registry.h"
#include "game/scene/weather.h"
#include "tests/game/mapfile/map_test_support.h"
#include "tests/support/file_bytes.h"

namespace maptest {
namespace {

const std::string kDefaultMap = ZUN_BUILD_MEDIA "/Maps/default/default.zqm";

// Runs the map tool with the arguments; its exit status and standard output.
int RunTool(const std::string& arguments, std::string* output = nullptr) {
  const std::string command = std::string(ZUN_ZQMTOOL) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    if (output != nullptr) *output += buffer;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DefaultMap : public MapFixture {};

TEST_F(DefaultMap, BuildIsStableAndChecks) {
  const auto built = testsupport::ReadFileBytes<std::string>(kDefaultMap);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->size(), 618157u);  // the town house carries its collision box; the crew their commands (the
  // firefighters' jaws of life among them); the
  // fire engine its lockers; the technical relief's corner, the pond, the witnesses' answers, the
  // balcony house with its waiting and hurt persons (both its links name the waiting woman), the
  // snow field with its buried man, and the dog's prototype named "Dog 01"
  const std::string again = (dir_ / "again.zqm").string();
  ASSERT_EQ(RunTool("build " ZUN_SOURCE_DIR "/tools/maps/default.xml " + again), 0);
  EXPECT_EQ(testsupport::ReadBytes(again), *built);
  std::string listing;
  EXPECT_EQ(RunTool("check " + kDefaultMap), 0);
  EXPECT_EQ(RunTool("info " + kDefaultMap, &listing), 0);
  EXPECT_NE(listing.find("526338  terrain heights"), std::string::npos) << listing;
  EXPECT_NE(listing.find("65544  scene grid"), std::string::npos) << listing;
  // A cut copy is refused by both.
  testsupport::WriteBytes(dir_ / "cut.zqm", built->substr(0, 600000 / 2));
  EXPECT_EQ(RunTool("check " + (dir_ / "cut.zqm").string()), 1);
  EXPECT_EQ(RunTool("nonsense"), 2);
}

// A map source with map actors of the program's classes, annotations and weather: built, it
// reads and writes back byte for byte through the real records.
TEST_F(DefaultMap, ToolBuildsActorsOfRegisteredClasses) {
  testsupport::WriteBytes(dir_ / "town.xml",
                          "<Map><Terrain height=\"30000\" floor=\"mod:/maps/town/town.duz\"/>"
                          "<Boundaries><Outer><Point x=\"-100\" y=\"-100\"/><Point x=\"100\" y=\"-100\"/>"
                          "<Point x=\"0\" y=\"100\"/></Outer></Boundaries>"
                          "<Time hour=\"6\" minute=\"30\"/><Weather rain=\"0.5\" fog=\"1\" fogstart=\"12.5\"/>"
                          "<Actor kind=\"Trigger\" name=\"gate\"/><Actor kind=\"64\" name=\"lake\"/>"
                          "<CameraPoint name=\"start\" x=\"1\" y=\"2\" z=\"3\"/></Map>");
  const std::string town = (dir_ / "town.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "town.xml").string() + " " + town), 0);
  EXPECT_EQ(RunTool("check " + town), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + town, &listing), 0);
  EXPECT_NE(listing.find("actors 2, game objects 0, time 06:30:00"), std::string::npos) << listing;
  testsupport::WriteBytes(dir_ / "bad.xml", "<Map><Actor kind=\"Object\"/></Map>");
  EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1);
}

// Paths with their points and the stopping points on them: built, the map reads and writes back
// byte for byte; a path of one point, a stopping point naming a path not made before it, a type
// out of range and a behaviour given to an object without one are refused.
TEST_F(DefaultMap, ToolBuildsPathsAndStoppingPoints) {
  const std::string path =
      "<Actor kind=\"Path\" name=\"street\" type=\"3\" speed=\"8\"><Point x=\"0\" y=\"0\" z=\"1280\"/>"
      "<Point x=\"1000\" y=\"0\" z=\"1280\"/><Point x=\"1000\" y=\"800\" z=\"1280\"/></Actor>";
  const std::string stop = "<Actor kind=\"Stoppingpoint\" name=\"halt\" x=\"500\" y=\"100\" z=\"1280\" yaw=\"180\" "
                           "type=\"2\" randomhalt=\"0\" path=\"street\"/>";
  testsupport::WriteBytes(dir_ / "street.xml", "<Map>" + path + stop + "</Map>");
  const std::string street = (dir_ / "street.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "street.xml").string() + " " + street), 0);
  EXPECT_EQ(RunTool("check " + street), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + street, &listing), 0);
  EXPECT_NE(listing.find("actors 2, game objects 0"), std::string::npos) << listing;
  // A path that keeps its objects at its end is written so; one that removes them (the default,
  // also written out) is the same map as the path without the attribute.
  const std::string forward = "<Actor kind=\"Path\" name=\"walk\" type=\"0\"";
  const std::string points = "><Point x=\"0\" y=\"0\" z=\"1280\"/><Point x=\"900\" y=\"0\" z=\"1280\"/></Actor>";
  const std::pair<const char*, std::string> ends[] = {
      {"keeps", " deleteatend=\"0\""}, {"removes", " deleteatend=\"1\""}, {"plain", ""}};
  for (const auto& [name, attribute] : ends) {
    testsupport::WriteBytes(dir_ / (std::string(name) + ".xml"), "<Map>" + forward + attribute + points + "</Map>");
    ASSERT_EQ(RunTool("build " + (dir_ / (std::string(name) + ".xml")).string() + " " +
                      (dir_ / (std::string(name) + ".zqm")).string()),
              0)
        << name;
    EXPECT_EQ(RunTool("check " + (dir_ / (std::string(name) + ".zqm")).string()), 0) << name;
  }
  EXPECT_TRUE(testsupport::ReadBytes(dir_ / "keeps.zqm") != testsupport::ReadBytes(dir_ / "plain.zqm"));
  EXPECT_TRUE(testsupport::ReadBytes(dir_ / "removes.zqm") == testsupport::ReadBytes(dir_ / "plain.zqm"));
  const std::string bad[] = {
      "<Map><Actor kind=\"Path\" name=\"short\"><Point x=\"0\" y=\"0\"/></Actor></Map>",
      "<Map>" + forward + " deleteatend=\"2\"" + points + "</Map>",
      "<Map><Actor kind=\"Path\" name=\"odd\" type=\"7\"><Point/><Point x=\"5\"/></Actor></Map>",
      "<Map>" + stop + path + "</Map>",
      "<Map>" + path + "<Actor kind=\"Stoppingpoint\" type=\"5\"/></Map>",
      "<Map><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" behaviour=\"6\"/></Map>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", source);
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// Waiting points with their type, radius, catchment radius, facing and active flag (the landing
// stages of the boats among them): built and checked, each attribute written into the map (a
// point with an attribute changed is another map, one with the defaults spelt out the same); a
// point of an unknown type, of no radius or catchment radius or facing nowhere is refused.
TEST_F(DefaultMap, ToolBuildsWaitingPoints) {
  const std::string at = "<Actor kind=\"Waitpoint\" name=\"slip\" x=\"100\" y=\"200\" z=\"1280\"";
  const std::string slip = at + " type=\"6\"";
  const std::pair<const char*, std::string> points[] = {
      {"plain", slip + "/>"},
      {"defaults", slip + " radius=\"100\" catchment=\"100\" dx=\"1\" dy=\"0\" active=\"1\"/>"},
      {"jetty", at + " type=\"7\"/>"},
      {"wide", slip + " radius=\"600\"/>"},
      {"catching", slip + " catchment=\"900\"/>"},
      {"facing", slip + " dx=\"0\" dy=\"-2\"/>"},
      {"closed", slip + " active=\"0\"/>"},
  };
  for (const auto& [name, source] : points) {
    const std::filesystem::path xml = dir_ / (std::string(name) + ".xml");
    testsupport::WriteBytes(xml, "<Map>" + source + "</Map>");
    const std::string map = (dir_ / (std::string(name) + ".zqm")).string();
    ASSERT_EQ(RunTool("build " + xml.string() + " " + map), 0) << name;
    EXPECT_EQ(RunTool("check " + map), 0) << name;
    std::string listing;
    EXPECT_EQ(RunTool("info " + map, &listing), 0) << name;
    EXPECT_NE(listing.find("actors 1, game objects 0"), std::string::npos) << name << ": " << listing;
  }
  const auto bytes = [this](const char* name) { return testsupport::ReadBytes(dir_ / (std::string(name) + ".zqm")); };
  EXPECT_TRUE(bytes("defaults") == bytes("plain"));
  for (const char* changed : {"jetty", "wide", "catching", "facing", "closed"})
    EXPECT_TRUE(bytes(changed) != bytes("plain")) << changed;
  const std::string bad[] = {
      at + " type=\"9\"/>", at + " type=\"-1\"/>", slip + " radius=\"0\"/>",
      slip + " catchment=\"-5\"/>", slip + " dx=\"0\" dy=\"0\"/>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", "<Map>" + source + "</Map>");
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// An object with megaphone="1" carries the object flag usable with the megaphone into the map:
// the map reads and writes back byte for byte, and differs from the same map without it.
TEST_F(DefaultMap, ToolMarksAnObjectUsableWithTheMegaphone) {
  const std::string crate = "<Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" name=\"c\" x=\"0\" y=\"0\" z=\"1280\"";
  testsupport::WriteBytes(dir_ / "megaphone.xml", "<Map>" + crate + " megaphone=\"1\"/></Map>");
  testsupport::WriteBytes(dir_ / "plain.xml", "<Map>" + crate + "/></Map>");
  const std::string marked = (dir_ / "megaphone.zqm").string(), plain = (dir_ / "plain.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "megaphone.xml").string() + " " + marked), 0);
  ASSERT_EQ(RunTool("build " + (dir_ / "plain.xml").string() + " " + plain), 0);
  EXPECT_EQ(RunTool("check " + marked), 0);
  EXPECT_TRUE(testsupport::ReadBytes(marked) != testsupport::ReadBytes(plain));
}

// A civilian with winch="1" carries the mark the technical relief helicopter's winch asks for:
// the map checks and differs from the same map without it; the mark on an object that is no
// person, or on a person of another role, is refused.
TEST_F(DefaultMap, ToolMarksACivilianForTheWinch) {
  const std::string man = "<Object prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" name=\"m\" x=\"0\" y=\"0\" z=\"1280\"";
  testsupport::WriteBytes(dir_ / "winch.xml", "<Map>" + man + " winch=\"1\"/></Map>");
  testsupport::WriteBytes(dir_ / "plain.xml", "<Map>" + man + "/></Map>");
  const std::string marked = (dir_ / "winch.zqm").string(), plain = (dir_ / "plain.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "winch.xml").string() + " " + marked), 0);
  ASSERT_EQ(RunTool("build " + (dir_ / "plain.xml").string() + " " + plain), 0);
  EXPECT_EQ(RunTool("check " + marked), 0);
  EXPECT_TRUE(testsupport::ReadBytes(marked) != testsupport::ReadBytes(plain));
  const std::string bad[] = {
      "<Map><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" name=\"c\" x=\"0\" y=\"0\" z=\"1280\" "
      "winch=\"1\"/></Map>",
      "<Map><Object prototype=\"mod:Prototypes/Persons/Squad/ff01.zqp\" name=\"f\" x=\"0\" y=\"0\" z=\"1280\" "
      "winch=\"1\"/></Map>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", source);
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// A person with hidden="1" is stored as a placeholder, flagged hidden: the map reads and writes
// back byte for byte and differs from the same map without it; hidden="1" on an object that is
// no person, or on a hurt person, is refused.
TEST_F(DefaultMap, ToolStoresAHiddenPersonAsAPlaceholder) {
  const std::string man = "<Object prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" name=\"m\" x=\"0\" y=\"0\" z=\"1280\"";
  testsupport::WriteBytes(dir_ / "hidden.xml", "<Map>" + man + " hidden=\"1\"/></Map>");
  testsupport::WriteBytes(dir_ / "plain.xml", "<Map>" + man + "/></Map>");
  const std::string hidden = (dir_ / "hidden.zqm").string(), plain = (dir_ / "plain.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "hidden.xml").string() + " " + hidden), 0);
  ASSERT_EQ(RunTool("build " + (dir_ / "plain.xml").string() + " " + plain), 0);
  EXPECT_EQ(RunTool("check " + hidden), 0);
  EXPECT_TRUE(testsupport::ReadBytes(hidden) != testsupport::ReadBytes(plain));
  const std::string bad[] = {
      "<Map><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" name=\"c\" hidden=\"1\"/></Map>",
      "<Map>" + man + " injured=\"1\" hidden=\"1\"/></Map>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", source);
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// A squad vehicle that drives in from a start entry point after its delay, an object that holds a
// linked person, a wreck with a person trapped in it, and the map's scoring record: each reads and
// writes back byte for byte and changes the map; an entry point the map lacks, an entry for an
// object that is no vehicle, a trapped person the map lacks or in an object that is no vehicle,
// and a scoring record short of its 26 numbers are refused.
TEST_F(DefaultMap, ToolBuildsStartEntriesLinkFlagsAndTheScoringRecord) {
  const std::string point = "<Actor kind=\"StartEntrypoint\" name=\"west\" x=\"-3000\" y=\"0\" z=\"1280\"/>";
  const std::string engine =
      "<Object prototype=\"mod:Prototypes/Vehicles/Fire/rw02.zqp\" name=\"engine\" x=\"0\" y=\"0\" z=\"1280\"";
  const std::string wreck =
      "<Object prototype=\"mod:Prototypes/Vehicles/Civil/crashwreck01.zqp\" name=\"wreck\" x=\"500\" y=\"0\" z=\"1280\"";
  const std::string victim =
      "<Object prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" name=\"victim\" x=\"700\" y=\"0\" z=\"1280\"";
  const std::string scoring = "<Scoring values=\"0 3 1 0 1 3 0 1 1 0 2 1 0 5 1 5 20 1 0 0 0 600 750 900 0 0\"/>";
  const std::pair<const char*, std::string> maps[] = {
      {"plain", "<Map>" + point + engine + "/>" + wreck + "/></Map>"},
      {"victim", "<Map>" + point + engine + "/>" + victim + "/>" + wreck + "/></Map>"},
      {"entry", "<Map>" + point + engine + " entry=\"west\" delay=\"3\"/>" + wreck + "/></Map>"},
      {"link", "<Map>" + point + engine + "/>" + wreck + " linkflag=\"1\"/></Map>"},
      {"trapped", "<Map>" + point + engine + "/>" + victim + "/>" + wreck + " enclosed=\"victim\"/></Map>"},
      {"scoring", "<Map>" + scoring + point + engine + "/>" + wreck + "/></Map>"},
  };
  for (const auto& [name, source] : maps) {
    const testsupport::fs::path xml = dir_ / (std::string(name) + ".xml");
    testsupport::WriteBytes(xml, source);
    ASSERT_EQ(RunTool("build " + xml.string() + " " + (dir_ / (std::string(name) + ".zqm")).string()), 0) << name;
    EXPECT_EQ(RunTool("check " + (dir_ / (std::string(name) + ".zqm")).string()), 0) << name;
  }
  for (const char* name : {"entry", "link", "scoring"})
    EXPECT_TRUE(testsupport::ReadBytes(dir_ / (std::string(name) + ".zqm")) != testsupport::ReadBytes(dir_ / "plain.zqm"))
        << name;
  EXPECT_TRUE(testsupport::ReadBytes(dir_ / "trapped.zqm") != testsupport::ReadBytes(dir_ / "victim.zqm"));
  const std::string bad[] = {
      "<Map>" + point + engine + " entry=\"east\"/></Map>",
      "<Map>" + point + "<Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" name=\"c\" entry=\"west\"/></Map>",
      "<Map><Scoring values=\"0 3 1\"/></Map>",
      "<Map>" + wreck + " enclosed=\"nobody\"/></Map>",
      "<Map>" + victim + "/><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" name=\"c\" enclosed=\"victim\"/></Map>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", source);
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// Spawn points with their weighted prototypes and their paths: built, the map reads and writes back
// byte for byte; a type other than persons or vehicles, a variation not below the interval, an
// unknown prototype or a weight of 0, and a path named before it is made are refused.
TEST_F(DefaultMap, ToolBuildsSpawnPoints) {
  const std::string path =
      "<Actor kind=\"Path\" name=\"walk\" type=\"3\"><Point x=\"0\" y=\"0\" z=\"1280\"/>"
      "<Point x=\"1000\" y=\"0\" z=\"1280\"/></Actor>";
  const std::string entry = "<Entry prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" weight=\"2\"/>";
  const std::string spawn = "<Actor kind=\"Spawn\" name=\"nomp_walkers\" type=\"0\" x=\"10\" y=\"20\" z=\"1280\" "
                            "interval=\"30\" variation=\"5\" path=\"walk\">" + entry + "</Actor>";
  testsupport::WriteBytes(dir_ / "spawn.xml", "<Map>" + path + spawn + "</Map>");
  const std::string map = (dir_ / "spawn.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "spawn.xml").string() + " " + map), 0);
  EXPECT_EQ(RunTool("check " + map), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + map, &listing), 0);
  EXPECT_NE(listing.find("actors 2, game objects 0"), std::string::npos) << listing;
  const std::string bad[] = {
      "<Map><Actor kind=\"Spawn\" type=\"3\">" + entry + "</Actor></Map>",
      "<Map><Actor kind=\"Spawn\" interval=\"5\" variation=\"5\">" + entry + "</Actor></Map>",
      "<Map><Actor kind=\"Spawn\"><Entry prototype=\"mod:Prototypes/none.zqp\"/></Actor></Map>",
      "<Map><Actor kind=\"Spawn\"><Entry prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" weight=\"0\"/></Actor></Map>",
      "<Map>" + spawn + path + "</Map>",
  };
  for (const std::string& source : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", source);
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << source;
  }
}

// Streets with their centre lines, types, half-widths and terrain classes: built, the map reads
// and writes back byte for byte; a street of one point, of an unknown type, of no width or of a
// terrain class that does not exist is refused.
// The minimap picture painted from the default map: north up, the scene's minimap area fitted
// into the square; the street is asphalt, the houses' roofs red-brown, a tree's crown dark green,
// open ground meadow; the build's picture is the same, and a refused map gets none.
TEST_F(DefaultMap, TheMinimapShowsTheMapsStreetsHousesAndTrees) {
  const std::string picturePath = (dir_ / "default.dds").string();
  std::string said;
  ASSERT_EQ(RunTool("minimap " + kDefaultMap + " " + picturePath, &said), 0);
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  const std::size_t at = said.find("area ");
  ASSERT_NE(at, std::string::npos) << said;
  std::string to;
  std::istringstream numbers(said.substr(at + 5));
  ASSERT_TRUE(numbers >> minX >> minY >> to >> maxX >> maxY) << said;
  ASSERT_GT(maxX, minX);
  ASSERT_GT(maxY, minY);
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(picturePath);
  ASSERT_TRUE(bytes.has_value());
  eng::Image picture;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(bytes->data(), bytes->size(), picture, error)) << error;
  ASSERT_EQ(picture.GetWidth(), 256);
  ASSERT_EQ(picture.GetHeight(), 256);
  // World to picture, as the radar fits the area into its square.
  const float aspect = (maxX - minX) / (maxY - minY);
  const float drawW = aspect >= 1.0f ? 256.0f : 256.0f * aspect, drawH = aspect >= 1.0f ? 256.0f / aspect : 256.0f;
  auto at_ = [&](float x, float y) {
    const int px = static_cast<int>((x - minX) / (maxX - minX) * drawW + (256.0f - drawW) * 0.5f);
    const int py = static_cast<int>((1.0f - (y - minY) / (maxY - minY)) * drawH + (256.0f - drawH) * 0.5f);
    return picture.GetPixel(px, py);
  };
  const struct {
    const char* what;
    float x, y;
    bool (*looks)(const eng::Color&);
  } cases[] = {
      {"the street", 2500.0f, -300.0f,
       [](const eng::Color& c) { return c.r < 130 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }},
      {"a house's roof", 0.0f, 900.0f, [](const eng::Color& c) { return c.r > c.g + 40 && c.r > c.b + 40; }},
      {"a tree's crown", 1500.0f, -1300.0f, [](const eng::Color& c) { return c.g > c.r && c.g < 110; }},
      {"the meadow", -1500.0f, -1500.0f, [](const eng::Color& c) { return c.g > c.r + 20 && c.g > 110; }},
  };
  for (const auto& c : cases) {
    const eng::Color colour = at_(c.x, c.y);
    EXPECT_TRUE(c.looks(colour)) << c.what << ": " << int(colour.r) << " " << int(colour.g) << " " << int(colour.b);
  }
  // The build's own picture is the same; a refused map writes nothing.
  EXPECT_EQ(testsupport::ReadFileBytes<std::vector<std::uint8_t>>(ZUN_BUILD_MEDIA "/Maps/default/default.dds"), bytes);
  testsupport::WriteBytes(dir_ / "cut.zqm", "TRVM");
  EXPECT_EQ(RunTool("minimap " + (dir_ / "cut.zqm").string() + " " + (dir_ / "cut.dds").string()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "cut.dds"));
  EXPECT_EQ(RunTool("minimap " + kDefaultMap), 2);
}

TEST_F(DefaultMap, ToolBuildsStreets) {
  const std::string points = "<Point x=\"-1000\" y=\"0\" z=\"1280\"/><Point x=\"0\" y=\"0\" z=\"1280\"/>"
                             "<Point x=\"0\" y=\"900\" z=\"1280\"/>";
  testsupport::WriteBytes(dir_ / "roads.xml",
                          "<Map><Actor kind=\"Street\" name=\"road\" type=\"0\" halfwidth=\"250\" class=\"Road\">" +
                              points + "</Actor><Actor kind=\"Street\" name=\"canal\" type=\"1\">" + points +
                              "</Actor></Map>");
  const std::string roads = (dir_ / "roads.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "roads.xml").string() + " " + roads), 0);
  EXPECT_EQ(RunTool("check " + roads), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + roads, &listing), 0);
  EXPECT_NE(listing.find("actors 2, game objects 0"), std::string::npos) << listing;

  const struct {
    const char* name;
    const char* source;
  } bad[] = {
      {"one point", "<Actor kind=\"Street\" name=\"short\"><Point x=\"0\"/></Actor>"},
      {"no point", "<Actor kind=\"Street\" name=\"empty\"/>"},
      {"type 2", "<Actor kind=\"Street\" type=\"2\"><Point/><Point x=\"500\"/></Actor>"},
      {"negative type", "<Actor kind=\"Street\" type=\"-1\"><Point/><Point x=\"500\"/></Actor>"},
      {"zero width", "<Actor kind=\"Street\" halfwidth=\"0\"><Point/><Point x=\"500\"/></Actor>"},
      {"negative width", "<Actor kind=\"Street\" halfwidth=\"-30\"><Point/><Point x=\"500\"/></Actor>"},
      {"width no number", "<Actor kind=\"Street\" halfwidth=\"nan\"><Point/><Point x=\"500\"/></Actor>"},
      {"unknown class", "<Actor kind=\"Street\" class=\"Motorway\"><Point/><Point x=\"500\"/></Actor>"},
  };
  for (const auto& c : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", std::string("<Map>") + c.source + "</Map>");
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << c.name;
  }
}

// Virtual objects (the zones traffic lights stop cars in) with their polygons, heights and
// terrain classes: built, the map reads and writes back byte for byte (a zone without points
// stays empty, as before); a zone of one or two points, a class without points, no height or a
// terrain class that does not exist is refused.
TEST_F(DefaultMap, ToolBuildsVirtualObjects) {
  const std::string square = "<Point x=\"-100\" y=\"-100\" z=\"1280\"/><Point x=\"100\" y=\"-100\" z=\"1280\"/>"
                             "<Point x=\"100\" y=\"100\" z=\"1280\"/><Point x=\"-100\" y=\"100\" z=\"1280\"/>";
  testsupport::WriteBytes(dir_ / "zones.xml",
                          "<Map><Actor kind=\"Virtual object\" name=\"traffic_1_1\" height=\"300\" class=\"Road\">" +
                              square + "</Actor><Actor kind=\"Virtual object\" name=\"plain\">" + square +
                              "</Actor></Map>");
  const std::string zones = (dir_ / "zones.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "zones.xml").string() + " " + zones), 0);
  EXPECT_EQ(RunTool("check " + zones), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + zones, &listing), 0);
  EXPECT_NE(listing.find("actors 2, game objects 0"), std::string::npos) << listing;
  // The zone's class is in the map: the same zones without it differ.
  testsupport::WriteBytes(dir_ / "other.xml",
                          "<Map><Actor kind=\"Virtual object\" name=\"traffic_1_1\" height=\"300\">" + square +
                              "</Actor><Actor kind=\"Virtual object\" name=\"plain\">" + square + "</Actor></Map>");
  const std::string other = (dir_ / "other.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "other.xml").string() + " " + other), 0);
  EXPECT_TRUE(testsupport::ReadBytes(other) != testsupport::ReadBytes(zones));

  const struct {
    const char* name;
    const char* source;
  } bad[] = {
      {"no point but a class", "<Actor kind=\"Virtual object\" name=\"empty\" class=\"Road\"/>"},
      {"one point", "<Actor kind=\"Virtual object\"><Point x=\"5\"/></Actor>"},
      {"two points", "<Actor kind=\"Virtual object\"><Point/><Point x=\"500\"/></Actor>"},
      {"zero height", "<Actor kind=\"Virtual object\" height=\"0\"><Point/><Point x=\"5\"/><Point y=\"5\"/></Actor>"},
      {"height no number",
       "<Actor kind=\"Virtual object\" height=\"nan\"><Point/><Point x=\"5\"/><Point y=\"5\"/></Actor>"},
      {"unknown class",
       "<Actor kind=\"Virtual object\" class=\"Moat\"><Point/><Point x=\"5\"/><Point y=\"5\"/></Actor>"},
  };
  for (const auto& c : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", std::string("<Map>") + c.source + "</Map>");
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << c.name;
  }
}

// Liquids: a lake through its closed outline and a river along its line, built with their
// settings; the map reads and writes back byte for byte, its minimap paints the liquids that hold
// water (not an empty one at level 0), and a scene that knows the liquid class reads both with
// their outlines, levels and surfaces. A lake of two points, a river of one, a
// type beyond 1, no width, a level beyond 0..1 or a negative border is refused.
TEST_F(DefaultMap, ToolBuildsLiquids) {
  testsupport::WriteBytes(dir_ / "water.xml",
                          "<Map><Terrain height=\"52219\" floor=\"mod:/maps/default/meadow.duz\"/>"
                          "<Actor kind=\"Liquid\" name=\"pondwater\" level=\"0.25\" updateheight=\"0\">"
                          "<Point x=\"-300\" y=\"-200\" z=\"1280\"/><Point x=\"300\" y=\"-200\" z=\"1280\"/>"
                          "<Point x=\"300\" y=\"200\" z=\"1280\"/><Point x=\"-300\" y=\"200\" z=\"1280\"/></Actor>"
                          "<Actor kind=\"Liquid\" name=\"brook\" type=\"1\" width=\"220\" border=\"30\">"
                          "<Point x=\"-2000\" y=\"900\" z=\"1280\"/><Point x=\"0\" y=\"1000\" z=\"1280\"/>"
                          "<Point x=\"2000\" y=\"900\" z=\"1280\"/></Actor>"
                          "<Actor kind=\"Liquid\" name=\"basin\" level=\"0\"><Point x=\"1000\" y=\"-1000\" z=\"1280\"/>"
                          "<Point x=\"1500\" y=\"-1000\" z=\"1280\"/><Point x=\"1500\" y=\"-500\" z=\"1280\"/></Actor></Map>");
  const std::string water = (dir_ / "water.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "water.xml").string() + " " + water), 0);
  EXPECT_EQ(RunTool("check " + water), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + water, &listing), 0);
  EXPECT_NE(listing.find("actors 3, game objects 0"), std::string::npos) << listing;
  // The minimap paints the lake and the river; the empty basin holds no water yet.
  std::string painted;
  EXPECT_EQ(RunTool("minimap " + water + " " + (dir_ / "water.dds").string(), &painted), 0);
  EXPECT_NE(painted.find(", 2 liquids,"), std::string::npos) << painted;

  Liquid::RegisterClass();
  const bool loaded = LoadMapFile(*scene_, testsupport::U16(water).c_str());
  auto* pond = dynamic_cast<Liquid*>(scene_->FindLiquidByName("pondwater"));
  auto* brook = dynamic_cast<Liquid*>(scene_->FindLiquidByName("brook"));
  EXPECT_TRUE(loaded);
  ASSERT_NE(pond, nullptr);
  ASSERT_NE(brook, nullptr);
  EXPECT_EQ(pond->GetType(), Liquid::kSea);
  EXPECT_EQ(pond->GetOutline().GetPointCount(), 4);
  EXPECT_TRUE(pond->GetOutline().mClosed);
  EXPECT_FLOAT_EQ(pond->GetLevel(), 0.25f);
  EXPECT_FALSE(pond->GetUpdateHeight());
  EXPECT_FALSE(pond->GetTriangles().empty());
  EXPECT_TRUE(pond->ContainsPoint2D(0.0f, 0.0f));
  EXPECT_FALSE(pond->ContainsPoint2D(0.0f, 400.0f));
  EXPECT_EQ(brook->GetType(), Liquid::kRiver);
  EXPECT_EQ(brook->GetOutline().GetPointCount(), 3);
  EXPECT_FALSE(brook->GetOutline().mClosed);
  EXPECT_FLOAT_EQ(brook->GetWidth(), 220.0f);
  EXPECT_FLOAT_EQ(brook->GetBorderWidth(), 30.0f);
  EXPECT_FLOAT_EQ(brook->GetLevel(), 1.0f);
  EXPECT_TRUE(brook->GetUpdateHeight());
  EXPECT_TRUE(brook->ContainsPoint2D(0.0f, 1000.0f));
  scene_.reset();
  RegisterActorClass(AK_LIQUID, nullptr);

  const std::string square = "<Point/><Point x=\"500\"/><Point x=\"500\" y=\"500\"/>";
  const struct {
    const char* name;
    std::string source;
  } bad[] = {
      {"lake of two points", "<Actor kind=\"Liquid\"><Point/><Point x=\"500\"/></Actor>"},
      {"river of one point", "<Actor kind=\"Liquid\" type=\"1\"><Point/></Actor>"},
      {"type 2", "<Actor kind=\"Liquid\" type=\"2\">" + square + "</Actor>"},
      {"zero width", "<Actor kind=\"Liquid\" type=\"1\" width=\"0\">" + square + "</Actor>"},
      {"level above 1", "<Actor kind=\"Liquid\" level=\"1.5\">" + square + "</Actor>"},
      {"level no number", "<Actor kind=\"Liquid\" level=\"nan\">" + square + "</Actor>"},
      {"negative border", "<Actor kind=\"Liquid\" border=\"-1\">" + square + "</Actor>"},
  };
  for (const auto& c : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", "<Map>" + c.source + "</Map>");
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << c.name;
  }
}

// A bridge install point: its box over the gap (centre, turn, half sizes) and its marker radius
// go into the map and read back byte for byte; a scene reads the point with its ends on the banks
// beside the box. A point without a length, width or height, or with a radius of 0, is refused.
TEST_F(DefaultMap, ToolBuildsBridgeInstallPoints) {
  testsupport::WriteBytes(dir_ / "bridge.xml",
                          "<Map><Actor kind=\"Brigdeinstall\" name=\"bridge1\" x=\"1000\" y=\"500\" z=\"1280\" "
                          "yaw=\"90\" length=\"240\" width=\"200\" height=\"100\" radius=\"300\"/></Map>");
  const std::string bridge = (dir_ / "bridge.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "bridge.xml").string() + " " + bridge), 0);
  EXPECT_EQ(RunTool("check " + bridge), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + bridge, &listing), 0);
  EXPECT_NE(listing.find("actors 1, game objects 0"), std::string::npos) << listing;

  BridgeInstallPoint::RegisterClass();
  EXPECT_TRUE(LoadMapFile(*scene_, testsupport::U16(bridge).c_str()));
  const auto* node = scene_->mBridgeInstallPoints.First();
  const auto* point = node != nullptr ? dynamic_cast<const BridgeInstallPoint*>(node->mValue) : nullptr;
  ASSERT_NE(point, nullptr);
  EXPECT_STREQ(point->GetName().GetText(), "bridge1");
  EXPECT_FLOAT_EQ(point->mMarkerRadius, 300.0f);
  EXPECT_NEAR(point->mArea.GetExtents().x, 120.0f, 1e-3f);
  EXPECT_NEAR(point->mArea.GetExtents().y, 100.0f, 1e-3f);
  EXPECT_NEAR(point->mArea.GetExtents().z, 50.0f, 1e-3f);
  EXPECT_NEAR(point->mArea.GetCentre().x, 1000.0f, 1e-2f);
  EXPECT_NEAR(point->mArea.GetCentre().y, 500.0f, 1e-2f);
  // Turned a quarter: the bridge runs north, its end A beyond the box's north end and 400 to
  // the west, on the approach side.
  EXPECT_NEAR(point->mEndA.x, 1000.0f - BridgeInstallPoint::kEndSide, 0.5f);
  EXPECT_NEAR(point->mEndA.y, 500.0f + 120.0f + BridgeInstallPoint::kEndBeyond, 0.5f);
  EXPECT_FALSE(point->mInstalled);
  scene_.reset();
  RegisterActorClass(AK_BRIDGE_INSTALL_POINT, nullptr);

  const struct {
    const char* name;
    const char* source;
  } bad[] = {
      {"no size", "<Actor kind=\"Brigdeinstall\"/>"},
      {"no length", "<Actor kind=\"Brigdeinstall\" width=\"200\" height=\"100\"/>"},
      {"zero width", "<Actor kind=\"Brigdeinstall\" length=\"200\" width=\"0\" height=\"100\"/>"},
      {"height no number", "<Actor kind=\"Brigdeinstall\" length=\"200\" width=\"200\" height=\"nan\"/>"},
      {"zero radius", "<Actor kind=\"Brigdeinstall\" length=\"200\" width=\"200\" height=\"100\" radius=\"0\"/>"},
  };
  for (const auto& c : bad) {
    testsupport::WriteBytes(dir_ / "bad.xml", std::string("<Map>") + c.source + "</Map>");
    EXPECT_EQ(RunTool("build " + (dir_ / "bad.xml").string() + " " + (dir_ / "bad.zqm").string()), 1) << c.name;
  }
}

// The heights of a 16-bit PGM height map go into the map as they are; a picture of another
// size is refused.
TEST_F(DefaultMap, ToolReadsHeightmaps) {
  std::string pgm = "P5\n# heights\n513 513\n65535\n";
  for (int y = 0; y < 513; ++y)
    for (int x = 0; x < 513; ++x) {
      const int value = (x * 100 + y * 7) % 65536;
      pgm += static_cast<char>(value >> 8);
      pgm += static_cast<char>(value & 0xFF);
    }
  testsupport::WriteBytes(dir_ / "hills.pgm", pgm);
  testsupport::WriteBytes(dir_ / "hills.xml", "<Map><Terrain heightmap=\"hills.pgm\"/></Map>");
  const std::string hills = (dir_ / "hills.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "hills.xml").string() + " " + hills), 0);
  ASSERT_TRUE(LoadMapFile(*scene_, testsupport::U16(hills).c_str()));
  EXPECT_EQ(scene_->mHeights[0], 0);
  EXPECT_EQ(scene_->mHeights[1], 100);
  EXPECT_EQ(scene_->mHeights[513], 7);
  EXPECT_EQ(scene_->mHeights[513 * 513 - 1], (512 * 100 + 512 * 7) % 65536);
  testsupport::WriteBytes(dir_ / "small.pgm", "P5\n2 2\n65535\n" + std::string(8, '\x01'));
  testsupport::WriteBytes(dir_ / "small.xml", "<Map><Terrain heightmap=\"small.pgm\"/></Map>");
  EXPECT_EQ(RunTool("build " + (dir_ / "small.xml").string() + " " + (dir_ / "small.zqm").string()), 1);
}

// The default map's settings, built without its bundled game objects and map actors (whose
// classes and prototypes this program does not have; the game object tests load the map whole).
TEST_F(DefaultMap, LoadsIntoAnEmptySceneAtNoon) {
  const auto source = testsupport::ReadFileBytes<std::string>(ZUN_SOURCE_DIR "/tools/maps/default.xml");
  ASSERT_TRUE(source.has_value());
  std::string settings;
  size_t at = 0;
  bool inActor = false;  // inside an actor element with points
  while (at < source->size()) {
    const size_t end = source->find('\n', at);
    const std::string line = source->substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (line.find("<Actor ") != std::string::npos) {
      inActor = line.find("/>") == std::string::npos;
    } else if (inActor) {
      inActor = line.find("</Actor>") == std::string::npos;
    } else if (line.find("<Object ") == std::string::npos) {
      settings += line;
    }
    at = end == std::string::npos ? source->size() : end + 1;
  }
  testsupport::WriteBytes(dir_ / "settings.xml", settings);
  const std::string map = (dir_ / "settings.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir_ / "settings.xml").string() + " " + map), 0);
  AddRecord(AK_LIQUID, "from the map before");
  scene_->SetTimeOfDay(18, 30, 0);
  ASSERT_TRUE(LoadMapFile(*scene_, testsupport::U16(map).c_str()));
  EXPECT_EQ(scene_->GetActorCount(), 0);
  EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{12, 0, 0}));
  // The flat ground lies at the height the map's objects stand on (1280).
  for (int k = 0; k < 513 * 513; k += 4099) EXPECT_EQ(scene_->mHeights[k], 52219);
  // The map is drawn with its own ground: meadow without the sample ground's track.
  EXPECT_STREQ(scene_->mTerrainTextureFile.GetText(), "mod:/maps/default/meadow.duz");
  EXPECT_EQ(scene_->GetTerrainTextureUrl(), BLWString(u"mod:/maps/default/meadow.duz"));
  EXPECT_EQ(scene_->mMapOuterBoundaries.GetPointCount(), 0);
  EXPECT_FLOAT_EQ(scene_->mCameraStartPos.y, -4400.0f);
  EXPECT_FLOAT_EQ(scene_->mCameraStartPos.z, 3100.0f);
  EXPECT_FLOAT_EQ(scene_->mCameraStartAngles.x, 90.0f);
  EXPECT_FLOAT_EQ(scene_->mCameraStartAngles.y, 27.0f);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
  EXPECT_FALSE(scene_->mFog->IsEnabled());
  EXPECT_STREQ(scene_->mAmbientGradient.GetText(), "default.tga");
  EXPECT_STREQ(scene_->mSunGradient.GetText(), "default.tga");
  ASSERT_NE(scene_->mCamera, nullptr);
  EXPECT_FLOAT_EQ(scene_->mCamera->GetPositionRef().z, 3100.0f);
}

}  // namespace
}  // namespace maptest
