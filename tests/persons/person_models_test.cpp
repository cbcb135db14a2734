// The model tool's persons: two runs give identical bytes, every humanoid model has the clip
// set's bones one for one (with both hands), the clip set holds every clip of the table, the
// paramedic pair carries its own clips, and the game's default play settings play each clip of
// the set as the tool's table says (looping or once).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gltf_json.h"
#include "tests/support/temp_tree.h"
#include "tools/modelgen/person_clips.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The humanoid person models the tool writes.
const char* const kHumanoids[] = {
    "Persons/adult_anim",          "Persons/Civil/civilian01",     "Persons/Civil/woman01",
    "Persons/Civil/kid01",         "Persons/Civil/deliveryman01",  "Persons/Squad/firefighter01",
    "Persons/Squad/paramedic01",   "Persons/Squad/doctor01",       "Persons/Squad/police01",
    "Persons/Squad/sharpshooter01", "Persons/Squad/diver01",       "Persons/Squad/engineer01",
    "Persons/Squad/doghandler01",  "Persons/Gangsters/gangster01",
    "Persons/Gangsters/gangster02", "Persons/Gangsters/gangster03", "Persons/Civil/hostage01",
};

std::optional<json> ReadGltf(const fs::path& path) { return testsupport::ReadGltfJson(path); }

// The names of the skin's joints in order.
std::vector<std::string> JointNames(const json& doc) {
  std::vector<std::string> names;
  if (!doc.contains("skins") || doc["skins"].empty()) return names;
  for (const json& node : doc["skins"][0]["joints"]) names.push_back(doc["nodes"][node.get<int>()]["name"]);
  return names;
}

std::set<std::string> ClipNames(const json& doc) { return testsupport::GltfClipNames(doc); }

// The play settings of the "animation" elements of an animation table or a prototype by name:
// the mode and the "animatealways" flag (-1 when the element has none).
struct PlaySetting {
  int mode = -1;
  int always = -1;
};
std::map<std::string, PlaySetting> PlaySettings(const fs::path& file) {
  const std::optional<std::string> bytes = testsupport::ReadFileBytes(file);
  std::map<std::string, PlaySetting> settings;
  if (!bytes) return settings;
  const std::string& text = *bytes;
  const std::regex element("<animation ([^>]*)/>");
  const std::regex mode("mode=\"([0-9]+)\"");
  const std::regex always("animatealways=\"([0-9]+)\"");
  const std::regex name("name=\"([^\"]*)\"");
  for (auto at = std::sregex_iterator(text.begin(), text.end(), element); at != std::sregex_iterator(); ++at) {
    const std::string attributes = (*at)[1].str();
    std::smatch found;
    if (!std::regex_search(attributes, found, name)) continue;
    PlaySetting& setting = settings[found[1].str()];
    if (std::regex_search(attributes, found, mode)) setting.mode = std::stoi(found[1].str());
    if (std::regex_search(attributes, found, always)) setting.always = std::stoi(found[1].str());
  }
  return settings;
}

class PersonModels : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::MakeTempFolder("zun-personmodels");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { testsupport::RemoveTree(root_); }
  static void TearDownTestSuite() {
    if (!sShared.empty()) testsupport::RemoveTree(sShared);
    sShared.clear();
  }

  // Runs the tool's prototype mode into the folder; true when it ended well.
  static bool Generate(const fs::path& folder) {
    child::Process tool(ZUN_MODELGEN, {}, {"--prototypes", folder.string(), (folder / "stamp").string()});
    int status = -1;
    return tool.IsStarted() && tool.WaitForExit(child::kDeadline, status) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

  // One run of the tool's prototype mode, written once for the suite's tests and only read by
  // them (a run costs seconds under the sanitizers); empty when the tool failed. The
  // determinism test runs the tool a second time into its own folder and compares with it.
  static fs::path SharedModels() {
    if (!sShared.empty()) return sShared;
    const fs::path folder = testsupport::MakeTempFolder("zun-personmodels-shared");
    if (folder.empty()) return folder;
    if (!Generate(folder)) {
      testsupport::RemoveTree(folder);
      return fs::path();
    }
    sShared = folder;
    return sShared;
  }

  fs::path root_;

 private:
  static inline fs::path sShared;
};

TEST_F(PersonModels, TwoRunsWriteTheSameBytes) {
  const fs::path shared = SharedModels();
  ASSERT_FALSE(shared.empty());
  ASSERT_TRUE(Generate(root_ / "second"));
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(shared / "Persons")) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), shared);
    SCOPED_TRACE(relative.string());
    const auto first = testsupport::ReadFileBytes(entry.path());
    const auto second = testsupport::ReadFileBytes(root_ / "second" / relative);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(*first == *second);
    ++compared;
  }
  // The humanoids, the two paramedic pairs, the rescue dog, the five street animals, the second
  // campaign mission's tree cat and the wolf.
  EXPECT_EQ(compared, static_cast<int>(std::size(kHumanoids)) + 3 + 5 + 1 + 1);
}

// The rescue dog: a skinned four-legged rig with the clips its prototype names.
TEST_F(PersonModels, TheRescueDogHasItsOwnRigAndClips) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const std::optional<json> doc = ReadGltf(models / "Persons/Squad/rescuedog01.glb");
  ASSERT_TRUE(doc && !doc->is_discarded());
  EXPECT_EQ(JointNames(*doc),
            (std::vector<std::string>{"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}));
  const std::set<std::string> clips = ClipNames(*doc);
  for (const char* name : {"idle", "walk", "run", "bark", "snif", "dig", "findperson"})
    EXPECT_EQ(clips.count(name), 1u) << name;
}

// The street's animals and the tree cat: each prototype names a model of the tool, a skinned rig whose clips hold
// every animation the prototype lists and those the animal's kind plays, with "die" played once
// (the game waits for its end before the animal lies still).
TEST_F(PersonModels, EachAnimalsModelHasTheClipsItsPrototypeAndKindPlay) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const struct {
    const char* prototype;
    std::vector<std::string> joints;
    std::vector<std::string> kindClips;
  } animals[] = {
      {"dog01", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}, {"idle"}},
      {"cat01", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}, {"wait1", "wait2"}},
      {"cat02", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}, {"wait1", "wait2"}},
      {"deer01", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}, {"idle", "idle2"}},
      {"wolf01", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail"}, {"idle", "run"}},
      {"pigeon01", {"body", "head", "wing_l", "wing_r", "tail", "leg_l", "leg_r"}, {"idle", "idle2"}},
      {"crow01", {"body", "head", "wing_l", "wing_r", "tail", "leg_l", "leg_r"}, {"flying", "gliding"}},
  };
  const std::regex modelName("ModelName=\"mod:Models/([^\"]*)\\.model\"");
  for (const auto& animal : animals) {
    SCOPED_TRACE(animal.prototype);
    const fs::path prototype = fs::path(ZUN_SOURCE_MEDIA) / "Prototypes/Persons/Animals" / (std::string(animal.prototype) + ".zqp");
    const std::optional<std::string> text = testsupport::ReadFileBytes(prototype);
    ASSERT_TRUE(text.has_value());
    std::smatch found;
    ASSERT_TRUE(std::regex_search(*text, found, modelName));
    const std::optional<json> doc = ReadGltf(models / (found[1].str() + ".glb"));
    ASSERT_TRUE(doc && !doc->is_discarded()) << found[1].str();
    EXPECT_EQ(JointNames(*doc), animal.joints);
    const std::set<std::string> clips = ClipNames(*doc);
    const std::map<std::string, PlaySetting> listed = PlaySettings(prototype);
    EXPECT_FALSE(listed.empty());
    for (const auto& [name, setting] : listed) EXPECT_EQ(clips.count(name), 1u) << name;
    for (const std::string& name : animal.kindClips) EXPECT_EQ(listed.count(name), 1u) << name;
    for (const char* name : {"walk", "run", "die"}) EXPECT_EQ(listed.count(name), 1u) << name;
    ASSERT_EQ(listed.count("die"), 1u);
    EXPECT_EQ(listed.at("die").mode, 0);
    EXPECT_EQ(listed.at("die").always, 1);
    EXPECT_EQ(listed.at("walk").mode, 1);
  }
}

TEST_F(PersonModels, EveryPersonHasTheClipSetsBonesAndTheSetHasEveryClip) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const std::vector<std::string> bones(std::begin(personclips::kBoneNames), std::end(personclips::kBoneNames));
  ASSERT_NE(std::find(bones.begin(), bones.end(), "hand_r"), bones.end());
  ASSERT_NE(std::find(bones.begin(), bones.end(), "hand_l"), bones.end());
  for (const char* model : kHumanoids) {
    SCOPED_TRACE(model);
    const std::optional<json> doc = ReadGltf(models / (std::string(model) + ".glb"));
    ASSERT_TRUE(doc && !doc->is_discarded());
    EXPECT_EQ(JointNames(*doc), bones);
    // A skinned mesh uses the skin (the engine takes the skeleton from it).
    bool skinnedMesh = false;
    for (const json& node : (*doc)["nodes"]) skinnedMesh |= node.contains("mesh") && node.contains("skin");
    EXPECT_TRUE(skinnedMesh);
  }
  const std::optional<json> set = ReadGltf(models / "Persons/adult_anim.glb");
  ASSERT_TRUE(set);
  const std::set<std::string> clips = ClipNames(*set);
  EXPECT_EQ(clips.size(), personclips::kClipCount);  // no name twice
  for (const personclips::Clip& clip : personclips::kClips) EXPECT_EQ(clips.count(clip.name), 1u) << clip.name;
  for (const char* name : {"idle", "walk", "run", "swim", "drown1", "drown3", "layingwounded01", "layingwounded03",
                           "unconscious01", "unconscious03", "becomeshot", "arrest", "sit", "standup2",
                           "hostage_down", "hostage_kneel", "hostage_up", "cough"})
    EXPECT_EQ(clips.count(name), 1u) << name;
  // Each clip turns every bone and moves the hips.
  for (const json& clip : (*set)["animations"]) {
    SCOPED_TRACE(clip["name"].get<std::string>());
    EXPECT_EQ(clip["channels"].size(), bones.size() + 1);
  }
  // The bodies carry no clips of their own: they take the set's.
  const std::optional<json> man = ReadGltf(models / "Persons/Civil/civilian01.glb");
  ASSERT_TRUE(man);
  EXPECT_TRUE(ClipNames(*man).empty());
}

// A clip the table leaves out would loop, so that a collapse or an idle variation never ends; a
// clip played once must also play out of view, or a person off the screen waits for ever.
TEST(PersonClipSettings, TheDefaultSettingsPlayEachClipOfTheSetAsTheToolsTableSays) {
  const std::map<std::string, PlaySetting> table = PlaySettings(fs::path(ZUN_SOURCE_MEDIA) / "Tables/animationinfo.xml");
  ASSERT_FALSE(table.empty());
  for (const personclips::Clip& clip : personclips::kClips) {
    SCOPED_TRACE(clip.name);
    const auto found = table.find(clip.name);
    ASSERT_NE(found, table.end()) << "no default play setting";
    if (clip.play == personclips::Play::Once) {
      EXPECT_EQ(found->second.mode, 0);
      EXPECT_EQ(found->second.always, 1);
    } else {
      EXPECT_TRUE(found->second.mode == 1 || found->second.mode == 2) << "mode " << found->second.mode;
    }
  }
  // The collapse the game waits for before a person lies, and the walk, as a player expects.
  EXPECT_EQ(table.at("becomeunconsc").mode, 0);
  EXPECT_EQ(table.at("walk").mode, 1);
  // The stretcher team's prototypes (their bones differ from the set's) set their own: the team
  // puts the stretcher down and picks it up once.
  for (const char* prototype : {"Squad/paramedics01.zqp", "Squad/paramedics01_injured.zqp"}) {
    SCOPED_TRACE(prototype);
    const std::map<std::string, PlaySetting> own =
        PlaySettings(fs::path(ZUN_SOURCE_MEDIA) / "Prototypes/Persons" / prototype);
    for (const char* clip : {"paramedicput", "paramedicget"}) {
      ASSERT_EQ(own.count(clip), 1u) << clip;
      EXPECT_EQ(own.at(clip).mode, 0) << clip;
    }
    EXPECT_EQ(own.at("walk").mode, 1);
  }
}

TEST_F(PersonModels, TheParamedicPairCarriesItsOwnClips) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  for (const char* model : {"Persons/Squad/paramedics01.glb", "Persons/Squad/paramedics01_injured.glb"}) {
    SCOPED_TRACE(model);
    const std::optional<json> doc = ReadGltf(models / model);
    ASSERT_TRUE(doc);
    const std::set<std::string> clips = ClipNames(*doc);
    for (const char* name : personclips::kPairClips) EXPECT_EQ(clips.count(name), 1u) << name;
    const std::vector<std::string> joints = JointNames(*doc);
    ASSERT_EQ(joints.size(), 2u * personclips::kBoneCount + 2u);
    EXPECT_EQ(joints.front(), "pair");
    EXPECT_EQ(joints.back(), "stretcher");
    // Two carriers: neither matches the clip set one for one, so the set is not added to it.
    EXPECT_NE(std::find(joints.begin(), joints.end(), "a_hand_r"), joints.end());
    EXPECT_NE(std::find(joints.begin(), joints.end(), "b_hand_l"), joints.end());
  }
}


// --- Clips the actions play ---
// The names an action source plays by a literal ("PlayAnimation", "EActionSwitchAnim",
// "EActionInterruptAnim") that are neither in `clips` nor in `others` (what another performer of
// the same source plays: an animal, a vehicle, an object; "none" stops the clip).
std::set<std::string> MissingPlayedClips(const std::string& source, const std::set<std::string>& clips,
                                         const std::set<std::string>& others) {
  const std::regex call("(PlayAnimation\\(|SwitchAnim>\\(|InterruptAnim>\\()[^;]*;");
  const std::regex literal("\"([^\"]*)\"");
  std::set<std::string> missing;
  for (auto at = std::sregex_iterator(source.begin(), source.end(), call); at != std::sregex_iterator(); ++at) {
    const std::string text = at->str();
    for (auto name = std::sregex_iterator(text.begin(), text.end(), literal); name != std::sregex_iterator(); ++name) {
      const std::string clip = (*name)[1].str();
      if (clip != "none" && clips.count(clip) == 0 && others.count(clip) == 0) missing.insert(clip);
    }
  }
  return missing;
}

// Every clip the persons' actions play is in the persons' clip set, so a fist fight, a pick-up
// and the others animate; a name the set lacks would leave the person standing still.
TEST_F(PersonModels, TheClipSetHasEveryClipThePersonsActionsPlay) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const std::optional<json> set = ReadGltf(models / "Persons/adult_anim.glb");
  ASSERT_TRUE(set && !set->is_discarded());
  const std::set<std::string> clips = ClipNames(*set);
  const fs::path actions = fs::path(ZUN_SOURCE_MEDIA) / ".." / "game" / "actions";
  const struct {
    const char* source;
    std::set<std::string> others;
  } sources[] = {
      // The attacking animal's bite.
      {"fight_actions.cpp", {"attack"}},
      // The wheel loader's shovel and the jump pad folding up.
      {"pick_up_actions.cpp", {"pickup", "laydown", "packup"}},
      // The police helicopter starting and flying off.
      {"police_actions.cpp", {"start", "fly"}},
      // The rocket launcher's own clips.
      {"firearm_actions.cpp", {"fire", "arming"}},
      // The engineer's laptop opening.
      {"door_repair_actions.cpp", {"open"}},
      {"boarding_actions.cpp", {"paramedicget"}},
  };
  for (const auto& s : sources) {
    SCOPED_TRACE(s.source);
    const std::optional<std::string> text = testsupport::ReadFileBytes(actions / s.source);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("PlayAnimation("), std::string::npos);
    EXPECT_EQ(MissingPlayedClips(*text, clips, s.others), std::set<std::string>{});
  }
  // The fights and the pick-up in particular.
  for (const char* name : {"fistfight01", "fistfight02", "fistfightend01", "fistfightend02", "streetfight01",
                           "streetfight02", "putobj03", "putobj03_b"})
    EXPECT_EQ(clips.count(name), 1u) << name;
  // The check finds a name the set lacks, in each form of call, and passes "none" and the others.
  const std::string fixture =
      "unit_actions::PlayAnimation(*owner, \"fistfight01\");\n"
      "unit_actions::PlayAnimation(*owner, animal ? \"attack\" : \"kickfight01\");\n"
      "opponent->PushAction<EActionSwitchAnim>(APM_APPEND, \"kickfight02\");\n"
      "shooter.PushAction<EActionInterruptAnim>(APM_APPEND, \"kickfightend\", true);\n"
      "unit_actions::PlayAnimation(*owner, \"none\");\n";
  EXPECT_EQ(MissingPlayedClips(fixture, clips, {"attack"}),
            (std::set<std::string>{"kickfight01", "kickfight02", "kickfightend"}));
}

}  // namespace
