// The scene's and the world's console variables: every one with its type, default and flags,
// the read-only ones refused at the console, a persistent variable without a reader kept through
// the configuration file, the camera height limits reaching a live scene's camera at once, the
// shader commands that do nothing, the shared names and the version service left unconfigured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "game/scene/camera_registry.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_names.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/support/memory_config_store.h"

namespace {

// One expected variable. For type "f" the text is parsed and compared as a number; for the other
// types it must equal the variable's own text exactly.
struct VariableCase {
  const char* name;
  const char* type;
  const char* text;  // the default's narrow text
  // Holds only the save and read-only bits; 0 means that neither may be set.
  uint32_t flags;
};

// Short names keep the table rows readable and can be joined, as in R | S for r_ds_size.
constexpr uint32_t S = BLCVF_SAVE;
constexpr uint32_t R = BLCVF_READONLY;

// Each row becomes a separate test named after its variable, so names must be unique and use only
// letters, digits and underscores, as GoogleTest requires.
const VariableCase kVariables[] = {
    // Camera limits.
    {"zq_mincamz", "i", "1800", 0},
    {"zq_maxcamz", "i", "3400", 0},
    {"zq_mincampitch", "f", "47", 0},
    {"zq_maxcampitch", "f", "55", 0},
    {"zq_smooth_Camfloor_dist", "f", "1000", 0},
    // Shadows, sun and rendering.
    {"zq_fakeshadow", "b", "0", S},
    {"zq_sun", "b", "1", S},
    {"zq_shadow", "b", "1", S},
    {"zq_shadowupdate", "b", "1", S},
    {"r_ds_near", "f", "10000", S},
    {"r_ds_far", "f", "14000", S},
    {"r_ds_zscale", "f", "2", S},
    {"r_ds_zoffs", "f", "4", S},
    {"r_ds_size", "i", "512", R | S},
    {"zq_shadowdist", "i", "8000", S},
    {"zq_shadowheight", "i", "10000", S},
    {"zq_shadow_fading", "b", "1", S},
    {"zq_shadow_object", "s", "64", S},
    {"zq_shadow_terrain", "s", "128", S},
    {"r_ds_centerx", "f", "0.5", S},
    {"r_ds_centery", "f", "0.5", S},
    {"r_ds_fovscale", "f", "1.3", S},
    {"r_ds_nearoffset", "f", "0", S},
    {"zq_sunheight", "i", "32000", S},
    {"zq_sunx", "f", "32000", S},
    {"zq_suny", "f", "16000", S},
    {"zq_sunz", "f", "4000", S},
    {"zq_sunrise", "f", "5", S},
    {"zq_sunset", "f", "21", S},
    {"zq_sunrise_duration", "f", "3", S},
    {"zq_sunset_duration", "f", "2", S},
    {"zq_use_zbr", "b", "0", S},
    {"r_ds_alpha_treshold", "f", "0.6", S},
    {"zq_dbgpbuffer", "i", "0", S},
    {"zq_depthfill", "b", "1", S},
    {"zq_lightfactor", "f", "1", S},
    {"ds_shiftx", "f", "0.4995", 0},
    {"ds_shifty", "f", "0.4995", 0},
    {"zq_bluelightintensity", "f", "1200", S},
    // Game objects and actors.
    {"zq_minfiretemp", "f", "-30000", S},
    {"zq_animspeed", "f", "1", 0},
    {"zq_animtranstime", "f", "0.25", S},
    {"zq_fastchildupdate", "b", "0", 0},
    {"zq_footprints", "b", "1", S},
    {"zq_footprinttime", "f", "10", S},
    {"zq_tutorialhl_r", "i", "131", 0},
    {"zq_tutorialhl_g", "i", "255", 0},
    {"zq_tutorialhl_b", "i", "192", 0},
    {"zq_tutorialhl_a", "i", "100", 0},
    {"zq_rf_useforcivil", "b", "0", 0},
    {"cheat_alwaysclassified", "b", "0", 0},
    // Scene display, files, modifications and prototypes.
    {"zq_showmousepos", "b", "0", 0},
    {"zq_showobjnames", "b", "0", S},
    {"zq_autosave_filepath", "s", "mod:/Maps/autosave.zqm", S},
    {"zq_showcampos", "b", "0", S},
    {"zq_showpaths", "b", "0", 0},
    {"zq_defaultbasepos_x", "f", "219", S},
    {"zq_defaultbasepos_y", "f", "70", S},
    {"zq_showoccluder", "b", "0", 0},
    {"zq_doocclusion", "b", "1", S},
    {"fs_modpath", "s", "../mods/", R},
    {"zq_mod", "s", "", R},
    {"zq_loadbinary", "i", "2", 0},
    // The version service: no server of our own, so both are empty.
    {"zq_versionservice", "s", "", S},
    {"zq_versionservice_fallback", "s", "", S},
};

// GoogleTest finds this overload by argument type and prints the variable's name in failures
// instead of the struct's raw bytes.
void PrintTo(const VariableCase& c, std::ostream* os) { *os << c.name; }

// Needs no scene: the variables are looked up in the global manager.
class SceneVariables : public ::testing::TestWithParam<VariableCase> {};

TEST_P(SceneVariables, HaveTheirTypeDefaultAndFlags) {
  const VariableCase& c = GetParam();
  const BLCVar* var = BLCVarManager::GetInstance()->Find(c.name);
  // Stops the test here, because the checks below dereference the pointer.
  ASSERT_NE(var, nullptr) << c.name << " is not registered";
  // Compares letter case too, such as the capital C in zq_smooth_Camfloor_dist.
  EXPECT_STREQ(var->GetName(), c.name) << "registered under another spelling";
  EXPECT_STREQ(var->GetType().GetText(), c.type);
  // Floats compare by value (their text is the shortest that reads back: 1000 is "1e+03").
  if (std::string(c.type) == "f")
    EXPECT_EQ(var->GetFloat(), std::strtof(c.text, nullptr));
  else
    EXPECT_STREQ(var->GetString().GetText(), c.text);
  // Masks out every other flag, so a variable may carry further bits without failing its row.
  EXPECT_EQ(var->GetFlags() & (BLCVF_READONLY | BLCVF_SAVE), c.flags);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneVariables, ::testing::ValuesIn(kVariables),
                         [](const ::testing::TestParamInfo<VariableCase>& param) { return std::string(param.param.name); });

// The variables another subsystem reads (the music level) keep their owner's declaration; the
// scene must not have declared them a second time under another default.
TEST(SceneVariablesOwners, MusicLevelAndAmbientSoundKeepTheirOwnersForm) {
  // Both are linked only where audio is; when they are, they match the table.
  if (const BLCVar* music = BLCVarManager::GetInstance()->Find("zq_musiclevel")) {
    EXPECT_STREQ(music->GetType().GetText(), "f");
    // Neither bit may be set here, whereas the ambient sound check below looks at the save bit
    // alone.
    EXPECT_EQ(music->GetFlags() & (BLCVF_READONLY | BLCVF_SAVE), 0u);
  }
  if (const BLCVar* ambient = BLCVarManager::GetInstance()->Find("zq_ambientsound")) {
    EXPECT_STREQ(ambient->GetType().GetText(), "b");
    EXPECT_EQ(ambient->GetFlags() & BLCVF_SAVE, BLCVF_SAVE);
  }
}

// Runs console lines against a live scene, with the fixture's console recording what they print.
class SceneConsole : public scenetest::SceneFixture {
 protected:
  bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }
};

TEST_F(SceneConsole, ReadOnlyVariablesAreRefusedAtTheConsoleAndKeepTheirValue) {
  for (const char* name : {"fs_modpath", "zq_mod", "r_ds_size"}) {
    const BLCVar* var = BLCVarManager::GetInstance()->Find(name);
    ASSERT_NE(var, nullptr);
    // Copied into a string of its own, so the later comparison does not depend on storage that the
    // variable might change.
    const std::string before = var->GetString().GetText();
    // The result of the command is ignored; the refusal shows in the printed line and the
    // unchanged value. 77 differs from the default of each of the three variables.
    Run((std::string("set ") + name + " 77").c_str());
    EXPECT_TRUE(console_.Printed(std::string("?") + name + " is read only.")) << name;
    EXPECT_EQ(std::string(var->GetString().GetText()), before) << name;
  }
}

// Covers both ways of changing a limit, a console command and a direct SetInt, and expects the
// camera to follow without a frame or update in between.
TEST_F(SceneConsole, CameraHeightLimitsReachTheLiveSceneCameraAtOnce) {
  ASSERT_NE(scene_->mCamera, nullptr);
  Run("set zq_mincamz 1500");
  EXPECT_EQ(scene_->mCamera->GetMinHeight(), 1500.0f);
  // The order keeps the minimum below the maximum throughout: 1500 under 3400, then 1500 under
  // 5000, and on the way back 1800 under 5000, then 1800 under 3400.
  Run("set zq_maxcamz 5000");
  EXPECT_EQ(scene_->mCamera->GetMaxHeight(), 5000.0f);
  // The variables outlive the scene, so their defaults are put back for later tests, and the
  // checks after it prove the direct path as well.
  zq_mincamz.SetInt(1800);
  zq_maxcamz.SetInt(3400);
  EXPECT_EQ(scene_->mCamera->GetMinHeight(), 1800.0f);
  EXPECT_EQ(scene_->mCamera->GetMaxHeight(), 3400.0f);
}

TEST(SceneConsoleWithoutScene, CameraHeightChangesOnlyTheVariable) {
  // This test has no fixture to make a scene, and it relies on earlier tests having destroyed
  // theirs. With one alive, the change would reach its camera and the case would not be covered.
  ASSERT_EQ(EScene::Get(), nullptr);
  EXPECT_TRUE(zq_mincamz.SetInt(1600));
  EXPECT_EQ(zq_mincamz.GetInt(), 1600);
  // Restores the default that the table of variables expects, since test order may vary.
  zq_mincamz.SetInt(1800);
}

TEST_F(SceneConsole, ShaderCommandsDoNothingAndSucceed) {
  for (const char* name : {"unload_shaders", "load_shaders", "reload_shaders", "shader_info", "printshadercounters"}) {
    // Separates a command that is missing or disabled from one that is registered but fails when
    // run.
    EXPECT_NE(BLCommandRegistry::GetInstance()->FindEnabled(name), nullptr) << name;
    EXPECT_TRUE(Run(name)) << name;
  }
}

// Changes three variables, saves, puts the defaults back and loads, so a changed value seen
// afterwards can only have come from the store.
TEST(SceneConfiguration, PersistentVariableWithoutReaderSurvivesARoundTrip) {
  testsupport::MemoryConfigStore store;
  // The manager works with a pointer to this local store, so it is detached below before the store
  // goes out of scope.
  BLCVarManager::SetConfigStore(&store);
  BLCVarManager* manager = BLCVarManager::GetInstance();
  // 12345.5 has an exact binary form, so the equality check after the trip through text is not
  // upset by rounding.
  r_ds_far.SetFloat(12345.5f);
  zq_shadow_object.SetString("256");
  ds_shiftx.SetFloat(0.25f);  // not persistent
  ASSERT_TRUE(manager->SaveConfig());
  r_ds_far.SetFloat(14000.0f);
  zq_shadow_object.SetString("64");
  ds_shiftx.SetFloat(0.4995f);
  manager->LoadConfig();
  EXPECT_EQ(r_ds_far.GetFloat(), 12345.5f);
  // Reading the string variable as a number parses its text, so "256" gives 256; the reset value
  // would give 64.
  EXPECT_EQ(zq_shadow_object.GetInt(), 256);
  // The value 0.25 was set before saving. Finding 0.4995 afterwards shows that the load left this
  // variable alone.
  EXPECT_EQ(ds_shiftx.GetFloat(), 0.4995f) << "a variable that is not persistent came from the file";
  BLCVarManager::SetConfigStore(nullptr);
  // Both variables are global and still hold the loaded values, so their defaults are put back for
  // the other tests.
  r_ds_far.SetFloat(14000.0f);
  zq_shadow_object.SetString("64");
}

TEST(SceneVersionService, StaysOffUntilAnEndpointIsConfigured) {
  EXPECT_FALSE(IsVersionServiceConfigured());
  zq_versionservice_fallback.SetString("localhost/patch/durOzo.php");
  // The fallback alone is enough to count as configured. The answer follows the variable's current
  // value, so the next change turns it off again.
  EXPECT_TRUE(IsVersionServiceConfigured());
  zq_versionservice_fallback.SetString("");
  EXPECT_FALSE(IsVersionServiceConfigured());
}

TEST(SceneNames, GenderNamesByNumberAndTheGridWidth) {
  const char* expected[] = {"Man", "Woman", "Kid", "Animal", "noGender"};
  // Numbers 0 to 4 follow the array's order. The last name also serves as the answer for numbers
  // outside the range, checked above it with 7 and below it with -1.
  for (int g = 0; g < 5; ++g) EXPECT_STREQ(scenenames::GenderName(g), expected[g]);
  EXPECT_STREQ(scenenames::GenderName(7), "noGender");
  EXPECT_STREQ(scenenames::GenderName(-1), "noGender");
  EXPECT_EQ(scenenames::kGridWidth, 256);
  // Pins the position as well as the word: index 2 must stay "fly" if phases are added or
  // reordered.
  EXPECT_STREQ(scenenames::kHelicopterPhases[2], "fly");
}

}  // namespace
