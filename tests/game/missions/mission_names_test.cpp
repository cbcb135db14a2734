// The name constants of campaign missions 4 to 12: every name each mission uses exists once per
// use, in both forms with the same text; names compare ignoring case, and prefix constants match
// the longer names that begin with them and never a shorter one.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "baselib/codepage.h"
#include "game/missions/mission_names.h"

namespace {

// One mission's expected names. The tests walk these rows and use the mission number to fetch the
// matching constants through MissionNameConstants, so a mission without a row here is not tested
// at all.
struct MissionNameRow {
  int mission;
  // The order is free, because the comparison sorts a copy, but repeats count: mission 11 lists
  // "tv" three times and so needs three constants with that text. Upper and lower case count here
  // too, although the lookups under test ignore them.
  std::vector<std::string> names;
};

// The names each mission's script uses, as its map and its timers spell them; a text listed twice
// is used by two operations, each with its own constant.
const std::vector<MissionNameRow>& MissionNameRows() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and all the tests read the same rows. The table is const; a test that needs another order has
  // to copy the names first.
  static const std::vector<MissionNameRow> rows = {
      {4, {
          "Timer_Hint03", "Timer_Hint04", "Timer_Hint05", "Timer_Hint06", "Timer_Hint07", "Timer_Hint08",
          "Timer_Hint10", "Timer_Hint11", "Timer_Hint14", "Timer_Countdown", "Timer_Cutscene01Waiting", "WR1",
          "WR2", "WR3", "WR4", "Unnamed", "pOnHouse", "T", "Versch", "WR", "snowbank", "noSelection01",
          "noSelection02", "noSelection03", "WS1", "WS2", "WS3", "WS4", "WS5", "nowolf", "dangerousAreaBegins",
          "TW1", "TW2", "TW3", "TW4", "TW5", "WP1", "WP2", "WP3", "WP4", "WP5", "cutscene", "cutscene01",
          "cutscene02", "cutscene03", "cutscene04", "cutscene05", "m04_thud04",
      }},
      {5, {
          "Hint02Time", "Hint03Time", "Hint04Time", "Hint05Time", "Hint06Time", "SinkingShipTime", "Hint16Time",
          "Hint17Time", "Hint18aTime", "Hint18bTime", "CSCWB", "Timer_Cutscene01Waiting", "sunkencar1",
          "sunkencar2", "sunkencar3", "sunkencar4", "collidingShip", "SCHIFFertrunkener1", "SCHIFFertrunkener2",
          "SCHIFFertrunkener3", "ertrunkener01", "ertrunkener02", "ertrunkener03", "ertrunkener04",
          "ertrunkener05", "ertrunkener06", "highriseAp", "highriseBp", "sinkingShip", "explosion01",
          "schiffeffekt", "sunkencarEffect1", "sunkencarEffect2", "sunkencarEffect3", "sunkencarEffect4",
          "hochhausapart2", "hochhausapart3", "hochhausbpart2", "hochhausbpart3", "strudel", "jump1", "jump2",
          "jump3", "ertrunkener01", "ertrunkener02", "ertrunkener03", "ertrunkener04", "ertrunkener05",
          "ertrunkener06", "ertrunkener07", "gut01", "gut02", "gut03", "gut04", "strudel", "strudel_FMB",
          "kollisionsschiff", "hint_08a_trigger", "cutscene01trigger", "explosion01", "cutscene", "CutsceneShip",
          "splash",
      }},
      {6, {
          "Timer_Cutscene01Waiting", "Timer_CutsceneMolotovWaiting", "Timer_SPVF", "Timer_FG_Explode", "rf",
          "demo", "molotovcar", "molotovcar01", "pluenderwagen", "plunderer", "demosign", "shop eingang", "ff",
          "FireRiser", "rf_fluchtweg01", "rf_fluchtweg02", "OutPlundercar", "escapep", "levelout1", "levelout2",
          "levelout3", "playHint11", "plunderer_waitforcutscene", "zielpunkt_pluenderer", "cutscene", "gangster",
          "molotov1",
      }},
      {7, {
          "Timer_Tutorial_Hint01", "Timer_Hint13", "Timer_CutSceneMissionStartStart", "bigtower", "bridge",
          "bigtower1_part", "cutscene",
      }},
      {8, {
          "Hint04Time", "Hint13Time", "Hint14Time", "Hint17Time", "IsFirePlaneReadyTime", "bighouse01",
          "bighouse02", "bighouse03", "bighouse04", "bighouse05", "house01person", "house02person",
          "house03person", "house04person", "house05person", "tourist", "firejump", "_sparks", "fire_hint01",
          "fire_hint02", "cutscene",
      }},
      {9, {
          "Hint04Time", "Hint08Time", "Hint11Time", "LKWIsCrashed_WaitAWhile_Time",
          "NoInjuredDockworkerThreaded_Time", "NoExtinguishCommandGiven_Time", "SparkleHouseStartsBurning_Time",
          "Timer_Cutscene01Waiting", "Cloud00StartTime", "Cloud01StartTime", "Cloud02StartTime",
          "Cloud03StartTime", "Cloud04StartTime", "Cloud05StartTime", "Cloud0", "lkw_opfer1", "lkw_opfer2",
          "unfall lkw", "unfallhouse", "sparks01", "lkwPfad", "contAuto", "wp", "_", "_sp", "schiff",
          "schiffsprung", "01", "02", "03", "civil_reaction_", "civil", "Contam2_m09", "Left", "hafentrigger",
          "cutscene", "cutsceneShip", "lkw1", "brand",
      }},
      {10, {
          "Timer_Hint02", "Timer_Hint03", "Timer_Hint04", "Timer_Hint071", "Timer_Hint072", "Timer_Hint091",
          "Timer_Hint092", "Timer_Hint101", "Timer_Hint102", "Timer_Hint141", "Timer_Hint142", "Timer_Hint19",
          "Timer_Hint20", "Timer_Hint22", "Timer_Hint23", "Timer_Hint24", "Timer_Hint25", "Timer_Hint27",
          "Timer_Hint29", "Timer_Hint30", "SDPE2", "SDPE3", "PCDT", "CBT", "MET", "ECSD", "ECSCH", "EPO1",
          "EPO2", "CUALS2", "DPACH", "DPXA", "SMO2", "Timer_FR3", "Achievement", "victim_snow", "victim_debris",
          "s2_db_person", "s2_victim_drowning", "s2_victim_diverzone", "second", "s1_phys_w1", "s1_phys_w2",
          "chemical_contam", "cemical_swich", "chemical_flood", "chemical_puddle", "s2_watersplash",
          "chemical_acid", "debris", "s1_par_w1", "s1_par_w2", "s1_par_w3", "phys_w4", "s1_phys_w1",
          "s1_phys_w2", "s3_w1", "s3_w2", "s3_w3", "s3_w4", "s3_w5", "s3_w6", "s3_w", "s1", "s2", "chemical_vo",
          "chemical_vo2", "dest_stone", "s2_unsavearea", "s2_destinationPoint", "savespot1", "savespot2",
          "s2_diverzone", "s2_diverzonevictim", "s2_deepwater", "chemical", "savespot", "s2_flood",
          "mod:Audio/FX/destruction/mission_building_breakdown2.wav",
          "mod:Audio/FX/destruction/mission_building_breakdown.wav", "mod:Audio/FX/misc/Watersplash01.wav",
          "mod:Audio/FX/misc/Watersplash02.wav", "mod:Audio/FX/misc/Watersplash02.wav",
          "mod:Audio/FX/misc/Watersplash03.wav", "base:Audio/FX/misc/dam_light_m10.wav",
          "base:Audio/FX/misc/dam_light_m10.wav", "base:Audio/FX/misc/dam_middle_m10.wav",
          "base:Audio/FX/misc/dam_heavy_m10.wav", "base:Audio/FX/misc/acid_m10.wav",
          "mod:Audio/FX/destruction/avalanche.wav", "mod:Maps/Pelan_m10.dds", "mod:Maps/Pelan_m10_2.dds",
          "cutscene", "staudamm", "cutscene_db", "lawine",
      }},
      {11, {
          "Timer_Hint03", "Timer_Hint12", "Timer_Hint13", "Timer_Hint14", "Timer_Hint15", "Timer_Hint16",
          "Timer_CutSceneMissionStartStart", "Timer_Cutscene_Explosion", "Timer_RainStopsAfterMissionStart",
          "Timer_RainStopsAfterRainingRestart", "Timer_SunshineStartsAfterRainHasStopped", "windowperson",
          "tvcar", "m11_treewarning", "barricade", "m11_housewarning", "m11_houseend", "barricade",
          "temp blockade", "baricade3", "tv", "tv", "Puddle", "person", "flucht", "cutscene", "tv",
      }},
      {12, {
          "Timer_Hint04", "Timer_Hint05", "Timer_Hint07", "Timer_Hint09", "Timer_Hint10", "PersonBecomeNormal",
          "GateGuard01", "GateGuard02", "leader", "dog", "Members", "pOnTower", "WH", "limousine", "switchbox",
          "swichbox01", "swichbox02", "dogdoorswich", "Streetlamp", "dogdoor", "mainGate", "Tower", "Towerlight",
          "gangsterHouse", "WP_lagerraum", "WP_wachraum", "WP_zentral", "dogdoor", "WVDestination",
          "hiddenGangsterDestination", "dogattack", "estate_storeroom", "estate_guardroom", "estate_escape",
          "leader", "WP_lagerraum", "WP_wachraum", "WP_zentral", "hiddenGangsterDestination", "escapeway01a",
          "escapeway01a", "escapeway01b", "escapeway01c", "escapeway01d", "escapeway02", "escapeway03", "Room",
          "r", "v", "WW", "WV",
      }},
  };
  return rows;
}

// Gives the constants of one mission as a view of that mission's kAll. The span owns nothing; it
// holds pointers to the constants, which the tests follow to reach the narrow text, the wide text
// and the length.
std::span<const MissionName* const> MissionNameConstants(int mission) {
  switch (mission) {
    case 4: return mission04::kAll;
    case 5: return mission05::kAll;
    case 6: return mission06::kAll;
    case 7: return mission07::kAll;
    case 8: return mission08::kAll;
    case 9: return mission09::kAll;
    case 10: return mission10::kAll;
    case 11: return mission11::kAll;
    case 12: return mission12::kAll;
    // An unknown mission gives an empty span. The first test then fails, since a row with names is
    // compared with an empty list, but the loops of the other two tests would just run zero times
    // and pass. A new mission therefore needs both a row above and a case here.
    default: return {};
  }
}

// Converts one char at a time, so the result has as many units as the text has chars. The tests
// build the expected wide text from the narrow one this way instead of taking it from the
// constant, which lets them check the two forms against each other.
std::u16string MissionNameWiden(const std::string& text) {
  std::u16string wide;
  for (const char c : text) wide.push_back(BLAnsiToWide(c));
  return wide;
}

// The text with every letter's case turned over ("Timer_Hint03" -> "tIMER_hINT03").
std::string MissionNameFlipCase(const std::string& text) {
  std::string flipped = text;
  // If lowering leaves the char as it is, it is a small letter or no letter at all, and it is
  // raised; otherwise it is lowered. Digits and underscores come through both calls unchanged, so
  // "S3_W6" becomes "s3_w6", while "01" and "_" stay as they are.
  for (char& c : flipped) c = BLAnsiToLower(c) == c ? BLAnsiToUpper(c) : BLAnsiToLower(c);
  return flipped;
}

}  // namespace

TEST(MissionNames, EveryMissionHasEachOfItsNamesOnceInBothForms) {
  for (const MissionNameRow& row : MissionNameRows()) {
    // The same text occurs in several missions, "cutscene" for instance, so a failure has to say
    // which mission it belongs to.
    SCOPED_TRACE("mission " + std::to_string(row.mission));
    std::vector<std::string> constants;
    for (const MissionName* name : MissionNameConstants(row.mission)) {
      // An assertion that ends the test, unlike the expectations after it, because the next lines
      // dereference the pointer.
      ASSERT_NE(name, nullptr);
      const std::string narrow = name->narrow;
      // The length counts the characters without the terminator: 3 for "WR1".
      EXPECT_EQ(narrow.size(), name->length);
      EXPECT_EQ(std::u16string(name->wide), MissionNameWiden(narrow)) << narrow;
      constants.push_back(narrow);
    }
    // The row is const and shared with the other tests, so a copy is sorted.
    std::vector<std::string> expected = row.names;
    std::sort(constants.begin(), constants.end());
    std::sort(expected.begin(), expected.end());
    // Comparing whole sorted vectors catches a missing name, an extra one and a wrong number of
    // repeats alike. With "strudel" listed twice for mission 5, a single constant would leave the
    // vectors different; a set would hide that.
    EXPECT_EQ(constants, expected);
  }
}

// Each constant is tried in both character forms against its own text, the text with its case
// flipped, and two neighbours that differ by one character at the end.
TEST(MissionNames, AWholeNameMatchesInAnyCaseAndNothingLongerOrShorter) {
  for (const MissionNameRow& row : MissionNameRows()) {
    for (const MissionName* name : MissionNameConstants(row.mission)) {
      const std::string text = name->narrow;
      SCOPED_TRACE(text);
      for (const std::string& variant : {text, MissionNameFlipCase(text)}) {
        EXPECT_TRUE(mission_names::Equals(*name, variant.c_str()));
        // The widened string is a temporary that lives until the end of the full expression, so
        // the pointer from c_str() is valid for the whole call.
        EXPECT_TRUE(mission_names::Equals(*name, MissionNameWiden(variant).c_str()));
      }
      // For "WR1" the neighbours are "WR11" and "WR". Mission 4 uses "WR" as a name of its own, so
      // a comparison that stopped at the shorter length would mix up two real names.
      const std::string longer = text + "1";
      // Needs a text that is not empty: with size 0 the subtraction wraps round, substr returns
      // the whole text, and the name would be compared with itself. One-letter names such as "T"
      // give the empty string here, which must not match either.
      const std::string shorter = text.substr(0, text.size() - 1);
      for (const std::string& other : {longer, shorter}) {
        EXPECT_FALSE(mission_names::Equals(*name, other.c_str())) << other;
        EXPECT_FALSE(mission_names::Equals(*name, MissionNameWiden(other).c_str())) << other;
      }
    }
  }
  // The casts pick the overload, as a bare nullptr would fit the narrow and the wide one equally
  // well. A null name equals no constant and must not be read.
  EXPECT_FALSE(mission_names::Equals(mission04::kPersonT, static_cast<const char*>(nullptr)));
  EXPECT_FALSE(mission_names::Equals(mission04::kPersonT, static_cast<const char16_t*>(nullptr)));
  EXPECT_FALSE(mission_names::Equals(mission04::kPersonT, ""));
}

TEST(MissionNames, APrefixMatchesLongerNamesThatBeginWithItAndNoShorterName) {
  struct Case {
    // A reference, so the case uses the constant itself and not a copy.
    const MissionName& prefix;
    const char* name;
    bool matches;
  };
  // Chosen pairs around the edge of a match: the exact text in another case ("VERSCH"), one letter
  // too few ("Versc"), and the text present but not at the start ("Unversch"). "Cloud1" differs
  // from "Cloud0" only in its last character, so the prefix has to be compared to its end.
  const Case cases[] = {
      {mission04::kPrefixVersch, "Verschuetteter07", true},
      {mission04::kPrefixVersch, "VERSCH", true},
      {mission04::kPrefixVersch, "Versc", false},
      {mission04::kPrefixVersch, "Unversch", false},
      {mission04::kPrefixSnowbank, "snowbank12", true},
      {mission09::kTimerCloud0, "Cloud03StartTime", true},
      {mission09::kTimerCloud0, "cloud0", true},
      {mission09::kTimerCloud0, "Cloud1", false},
      {mission09::kPartLeft, "leftDoor", true},
      {mission10::kObjectS3W, "S3_W6", true},
      {mission10::kObjectS3W, "s3_", false},
      {mission11::kPrefixPuddle, "puddle_3", true},
      {mission08::kPartFirejump, "firejump01_sparks", true},
      {mission08::kPartFirejump, "fire", false},
      {mission08::kPartFirejump, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // HasPrefix takes the name first and the constant second, the other way round from Equals.
    EXPECT_EQ(mission_names::HasPrefix(c.name, c.prefix), c.matches);
    EXPECT_EQ(mission_names::HasPrefix(MissionNameWiden(c.name).c_str(), c.prefix), c.matches);
  }
  // Every constant is used as a prefix here, including those that stand for whole names, so the
  // rule is checked for all the texts and not just the cases above.
  for (const MissionNameRow& row : MissionNameRows()) {
    for (const MissionName* name : MissionNameConstants(row.mission)) {
      const std::string text = name->narrow;
      const std::string shorter = text.substr(0, text.size() - 1);
      // Tests case and extra length in one call: "WR1" is looked up in "wr1_9".
      EXPECT_TRUE(mission_names::HasPrefix((MissionNameFlipCase(text) + "_9").c_str(), *name)) << text;
      // The name ends one character before the prefix does, as "WR" against "WR1". The match has
      // to fail at the end of the name, even though all its characters agree.
      EXPECT_FALSE(mission_names::HasPrefix(shorter.c_str(), *name)) << text;
      EXPECT_FALSE(mission_names::HasPrefix(MissionNameWiden(shorter).c_str(), *name)) << text;
    }
  }
  // A null name has no prefix, in either character form; the casts choose the overload as in the
  // test before.
  EXPECT_FALSE(mission_names::HasPrefix(static_cast<const char*>(nullptr), mission04::kPrefixWR));
  EXPECT_FALSE(mission_names::HasPrefix(static_cast<const char16_t*>(nullptr), mission04::kPrefixWR));
}
