/*
 * Defines the console variables as global objects, each built from a name, a default and, where
 * needed, flags and a change handler. Other code reaches them through the extern declarations and
 * reads the current value when it needs it. Only the two camera heights push a change onward,
 * through a shared handler that passes the new value to the live scene's camera.
 */
#include "game/scene/scene_cvars.h"

#include "baselib/command.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"

namespace {

// Copies a changed height limit into the live scene's camera.
bool OnCameraHeightChanged(BLCVar* var, int phase, const BLString& /*text*/) {
  // In any phase but kBLCVarChanged the handler answers true and leaves the camera alone.
  if (phase != kBLCVarChanged) return true;
  EScene* scene = EScene::Get();
  // A height can change while no scene or camera exists. The value then stays in the variable
  // alone, and nothing here passes it on later.
  if (scene == nullptr || scene->mCamera == nullptr) return true;
  const float value = static_cast<float>(var->GetInt());
  // The two variables share this handler and are told apart by address, so another variable given
  // the same handler would change nothing. Setting zq_mincamz to 2000 calls SetMinHeight(2000.0f)
  // and leaves the maximum alone.
  if (var == &zq_mincamz) scene->mCamera->SetMinHeight(value);
  if (var == &zq_maxcamz) scene->mCamera->SetMaxHeight(value);
  return true;
}

bool AcceptEveryChange(BLCVar*, int, const BLString&) { return true; }

}  // namespace

// The 0 for the flags is spelled out to reach the handler parameter after it. The handler above
// can name both variables before this point because the header declares them.
BLCVar zq_mincamz("zq_mincamz", 1800, 0, &OnCameraHeightChanged);
BLCVar zq_maxcamz("zq_maxcamz", 3400, 0, &OnCameraHeightChanged);
// 47.0f makes this a float where 1800 makes an integer, so keep the form of a default when
// changing its value.
BLCVar zq_mincampitch("zq_mincampitch", 47.0f);
BLCVar zq_maxcampitch("zq_maxcampitch", 55.0f);

BLCVar zq_fakeshadow("zq_fakeshadow", false, BLCVF_SAVE);
BLCVar zq_sun("zq_sun", true, BLCVF_SAVE, &AcceptEveryChange);
BLCVar zq_shadowupdate("zq_shadowupdate", true, BLCVF_SAVE);
BLCVar r_ds_near("r_ds_near", 10000.0f, BLCVF_SAVE);
BLCVar r_ds_far("r_ds_far", 14000.0f, BLCVF_SAVE);
BLCVar r_ds_zscale("r_ds_zscale", 2.0f, BLCVF_SAVE);
BLCVar r_ds_zoffs("r_ds_zoffs", 4.0f, BLCVF_SAVE);
BLCVar r_ds_size("r_ds_size", 512, BLCVF_READONLY | BLCVF_SAVE);
BLCVar zq_shadowdist("zq_shadowdist", 8000, BLCVF_SAVE);
BLCVar zq_shadowheight("zq_shadowheight", 10000, BLCVF_SAVE);
BLCVar zq_shadow_fading("zq_shadow_fading", true, BLCVF_SAVE);
BLCVar zq_shadow_object("zq_shadow_object", "64", BLCVF_SAVE);
BLCVar zq_shadow_terrain("zq_shadow_terrain", "128", BLCVF_SAVE);
BLCVar r_ds_centerx("r_ds_centerx", 0.5f, BLCVF_SAVE);
BLCVar r_ds_centery("r_ds_centery", 0.5f, BLCVF_SAVE);
BLCVar r_ds_fovscale("r_ds_fovscale", 1.3f, BLCVF_SAVE);
BLCVar r_ds_nearoffset("r_ds_nearoffset", 0.0f, BLCVF_SAVE);
BLCVar zq_sunrise_duration("zq_sunrise_duration", 3.0f, BLCVF_SAVE);
BLCVar zq_sunset_duration("zq_sunset_duration", 2.0f, BLCVF_SAVE);
BLCVar zq_use_zbr("zq_use_zbr", false, BLCVF_SAVE);
BLCVar r_ds_alpha_treshold("r_ds_alpha_treshold", 0.6f, BLCVF_SAVE);
BLCVar zq_dbgpbuffer("zq_dbgpbuffer", 0, BLCVF_SAVE);
BLCVar zq_depthfill("zq_depthfill", true, BLCVF_SAVE);
BLCVar ds_shiftx("ds_shiftx", 0.4995f);
BLCVar ds_shifty("ds_shifty", 0.4995f);
BLCVar zq_bluelightintensity("zq_bluelightintensity", 1200.0f, BLCVF_SAVE);

BLCVar zq_minfiretemp("zq_minfiretemp", -30000.0f, BLCVF_SAVE);
BLCVar zq_animspeed("zq_animspeed", 1.0f);
BLCVar zq_animtranstime("zq_animtranstime", 0.25f, BLCVF_SAVE);
BLCVar zq_fastchildupdate("zq_fastchildupdate", false);
BLCVar zq_footprints("zq_footprints", true, BLCVF_SAVE);
BLCVar zq_footprinttime("zq_footprinttime", 10.0f, BLCVF_SAVE);
BLCVar zq_tutorialhl_r("zq_tutorialhl_r", 131);
BLCVar zq_tutorialhl_g("zq_tutorialhl_g", 255);
BLCVar zq_tutorialhl_b("zq_tutorialhl_b", 192);
BLCVar zq_tutorialhl_a("zq_tutorialhl_a", 100);
BLCVar zq_rf_useforcivil("zq_rf_useforcivil", false);
BLCVar cheat_alwaysclassified("cheat_alwaysclassified", false);

BLCVar zq_showmousepos("zq_showmousepos", false);
BLCVar zq_showobjnames("zq_showobjnames", false, BLCVF_SAVE);
BLCVar zq_autosave_filepath("zq_autosave_filepath", u"mod:/Maps/autosave.zqm", BLCVF_SAVE);
BLCVar zq_showcampos("zq_showcampos", false, BLCVF_SAVE);
BLCVar zq_showpaths("zq_showpaths", false);
BLCVar zq_defaultbasepos_x("zq_defaultbasepos_x", 219.0f, BLCVF_SAVE);
BLCVar zq_defaultbasepos_y("zq_defaultbasepos_y", 70.0f, BLCVF_SAVE);
BLCVar zq_showoccluder("zq_showoccluder", false);
BLCVar zq_doocclusion("zq_doocclusion", true, BLCVF_SAVE);
BLCVar zq_loadbinary("zq_loadbinary", 2);

BLCVar zq_versionservice("zq_versionservice", "", BLCVF_SAVE);
BLCVar zq_versionservice_fallback("zq_versionservice_fallback", "", BLCVF_SAVE);

// One filled endpoint is enough, so a fallback alone also counts. The variables are read on every
// call, so a changed endpoint shows in the next answer.
bool IsVersionServiceConfigured() {
  return !zq_versionservice.GetString().IsEmpty() || !zq_versionservice_fallback.GetString().IsEmpty();
}

namespace {

// Shader commands kept for the console's sake: they do nothing, the renderer loads its shaders
// itself.
BLConsoleCommand gCmdUnloadShaders("unload_shaders", &BLConsoleCommand::DoNothing);
BLConsoleCommand gCmdLoadShaders("load_shaders", &BLConsoleCommand::DoNothing);
BLConsoleCommand gCmdReloadShaders("reload_shaders", &BLConsoleCommand::DoNothing);
BLConsoleCommand gCmdShaderInfo("shader_info", &BLConsoleCommand::DoNothing);
BLConsoleCommand gCmdPrintShaderCounters("printshadercounters", &BLConsoleCommand::DoNothing);

}  // namespace
