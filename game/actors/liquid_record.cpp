// The liquid's stored forms: the map record (version 273, each group from the version that
// brought it) and the savegame archive. Both readers read into locals and keep nothing of a
// record that is cut short, damaged, newer than this program writes or names a texture outside
// its folder.
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/profiling.h"
#include "game/actors/liquid.h"
#include "game/actors/liquid_outline.h"
#include "game/actors/stream_bytes.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The word older writers left between the flags and the shader settings.
constexpr const char* kPropsetWord = "propset";

// Every setting of a record, as read.
struct LiquidSettings {
  // These starting values stand in for every group a record is too old to carry. A version 262 map
  // record, for instance, ends before the shader settings and keeps flow speed 0.025, reflection
  // 0.55 and the three default textures.
  float width = Liquid::kDefaultWidth;
  float borderWidth = Liquid::kDefaultBorderWidth;
  int32_t type = Liquid::kSea;
  BLString effectName;
  bool active = true;
  int32_t spareValue = 1;
  bool updateHeight = true;
  float flowSpeed = 0.025f;
  float textureScale = 1.0f;
  float skyboxReflection = 0.55f;
  BLString baseTexture{Liquid::kDefaultBaseTexture};
  BLString normalMap{Liquid::kDefaultNormalMap};
  BLString cubeMap{Liquid::kDefaultCubeMap};
  float level = 1.0f;
  int32_t paintOrder = 0;
  float flowDirectionX = 1.0f;
  float flowDirectionY = 1.0f;
  bool fullbright = false;
  // Only the archive stores this one. The map record neither writes nor reads it, so there it
  // passes the checks as 0 and is not copied to the liquid.
  float liquidFactor = 0.0f;

  // Finite numbers, names of a sane length, texture names inside their folders.
  bool Acceptable() const {
    // A NaN or an infinity in the widths would spread into the vertex positions and the box handed
    // to the grid, so one bad number refuses the whole record.
    for (float v : {width, borderWidth, flowSpeed, textureScale, skyboxReflection, level, flowDirectionX, flowDirectionY,
                    liquidFactor})
      if (!std::isfinite(v)) return false;
    // The limit itself is still allowed: a name of length 1024 passes, one of 1025 is refused.
    for (const BLString* name : {&effectName, &baseTexture, &normalMap, &cubeMap})
      if (name->GetLength() > Liquid::kMaxStoredName) return false;
    for (const BLString* name : {&baseTexture, &normalMap, &cubeMap})
      if (!BLPathStaysInDevice(name->GetText())) return false;
    return true;
  }
};

bool ReadLiquidFloat(BLFile* file, float& value) { return ReadStreamBytes(file, &value, 4); }
bool WriteLiquidFloat(BLFile* file, float value) { return WriteStreamBytes(file, &value, 4); }
bool ReadFlag(BLFile* file, bool& value) {
  uint8_t byte = 0;
  if (!ReadStreamBytes(file, &byte, 1)) return false;
  // Any byte other than 0 counts as set, while the writer puts out just 0 or 1: a stored 7 reads
  // as true and is saved again as 1.
  value = byte != 0;
  return true;
}
bool WriteFlag(BLFile* file, bool value) {
  const uint8_t byte = value ? 1 : 0;
  return WriteStreamBytes(file, &byte, 1);
}

// A string; its length is held to the stored-name limit with the other checks.
bool ReadName(BLFile* file, BLString& text) { return ReadStreamString(file, text); }

// A folder the archive names must be the fixed one (case and separators aside).
bool SameFolder(const BLString& stored, const char* fixed) {
  const char* a = stored.GetText();
  const char* b = fixed;
  // Both texts are walked in step, with backslashes turned into slashes and A to Z lowered on each
  // side, up to the first difference or the end of the shorter one.
  for (; *a != 0 && *b != 0; ++a, ++b) {
    char ca = *a == '\\' ? '/' : *a, cb = *b == '\\' ? '/' : *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  // Both must end together, so a mere prefix fails: "BASE:Textures\Water\Base\" matches the base
  // texture folder, but the same text without its last separator does not.
  return *a == 0 && *b == 0;
}

}  // namespace

bool Liquid::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  // The order of the writes is the format and must match ReadFromStream step by step. Once one
  // write fails, the && chain skips the rest. A new setting belongs at the end, under a higher
  // record version, or existing records would be read out of step.
  bool ok = WriteStreamUInt32(file, RecordVersion::kLiquid) && mOutline->WriteToStream(file);
  ok = ok && WriteLiquidFloat(file, mWidth) && WriteLiquidFloat(file, mBorderWidth) &&
       WriteStreamUInt32(file, static_cast<uint32_t>(mType));
  // These five values came one version at a time, 258 to 262, and the reader tests for each of
  // them separately.
  ok = ok && WriteStreamString(file, mEffectName) && WriteFlag(file, mActive) && WriteStreamInt32(file, mSpareValue) &&
       WriteFlag(file, mUpdateHeight) && WriteStreamString(file, BLString(kPropsetWord));
  ok = ok && WriteLiquidFloat(file, mFlowSpeed) && WriteLiquidFloat(file, mTextureScale) && WriteLiquidFloat(file, mSkyboxReflection);
  ok = ok && WriteStreamString(file, mBaseTexture) && WriteStreamString(file, mNormalMap) &&
       WriteStreamString(file, mCubeMap);
  ok = ok && WriteLiquidFloat(file, mLevel) && WriteStreamInt32(file, mPaintOrder);
  ok = ok && WriteLiquidFloat(file, mFlowDirectionX) && WriteLiquidFloat(file, mFlowDirectionY) && WriteFlag(file, mFullbright);
  return ok;
}

bool Liquid::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Liquid");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Liquid %d: the record is cut short", mID);
    return false;
  }
  // The version is checked before anything after it is read, because the layout of a newer record
  // is unknown here. Older ones go on: a version 256 record gives an outline and defaults for the
  // rest.
  if (version > RecordVersion::kLiquid) {
    BLConsolePrintf("?Liquid %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  Polygon outline;
  outline.mRecordUndo = false;
  if (!outline.ReadFromStream(file)) {
    BLConsolePrintf("?Liquid %d: the outline is cut short or damaged", mID);
    return false;
  }
  // Exactly 4096 points are still accepted. The test comes before the copy into the liquid, so a
  // refused outline leaves the present one in place.
  if (outline.GetPointCount() > kLiquidMaxOutlinePoints) {
    BLConsolePrintf("?Liquid %d: an outline of %d points is more than %d", mID, outline.GetPointCount(), kLiquidMaxOutlinePoints);
    return false;
  }
  LiquidSettings s;
  uint32_t type = 0;
  bool ok = true;
  // The version limits rise in stream order, so a record stops matching at the first group it
  // lacks and the later ones keep their defaults. A version 264 record reads up to the level and
  // keeps paint order 0, flow direction (1, 1) and no fullbright.
  if (version >= 257)
    ok = ReadLiquidFloat(file, s.width) && ReadLiquidFloat(file, s.borderWidth) && ReadStreamUInt32(file, type);
  s.type = static_cast<int32_t>(type);
  if (ok && version >= 258) ok = ReadName(file, s.effectName);
  if (ok && version >= 259) ok = ReadFlag(file, s.active);
  if (ok && version >= 260) ok = ReadStreamInt32(file, s.spareValue);
  if (ok && version >= 261) ok = ReadFlag(file, s.updateHeight);
  BLString propset;
  // The word is read only to move the stream past it and its value is dropped. Without this step
  // the flow speed would be taken from the bytes of the string.
  if (ok && version >= 262) ok = ReadName(file, propset);
  if (ok && version >= 263) {
    ok = ReadLiquidFloat(file, s.flowSpeed) && ReadLiquidFloat(file, s.textureScale) && ReadLiquidFloat(file, s.skyboxReflection) &&
         ReadName(file, s.baseTexture) && ReadName(file, s.normalMap) && ReadName(file, s.cubeMap);
  }
  if (ok && version >= 264) ok = ReadLiquidFloat(file, s.level);
  if (ok && version >= 265) ok = ReadStreamInt32(file, s.paintOrder);
  if (ok && version >= 272) ok = ReadLiquidFloat(file, s.flowDirectionX) && ReadLiquidFloat(file, s.flowDirectionY);
  if (ok && version >= 273) ok = ReadFlag(file, s.fullbright);
  // This is the last point of refusal: the outline and settings of the liquid are first touched
  // below it.
  if (!ok || !s.Acceptable()) {
    BLConsolePrintf("?Liquid %d: the record is cut short or damaged", mID);
    return false;
  }

  // The points go into the polygon the liquid already owns, so references handed out by GetOutline
  // stay valid.
  mOutline->Clear();
  mOutline->CopyFrom(outline);
  mType = s.type;
  // The type decides whether the line is closed, whatever the stored outline says. A type other
  // than 0 or 1 leaves the flag as the copy left it.
  if (mType == kSea) mOutline->mClosed = true;
  else if (mType == kRiver) mOutline->mClosed = false;
  // The fields are set directly, not through their setters, which would rebuild the surface or
  // recreate the technique once per value. The single Rebuild below covers them all.
  mWidth = s.width;
  mBorderWidth = s.borderWidth;
  mEffectName = s.effectName;
  mActive = s.active;
  mSpareValue = s.spareValue;
  mUpdateHeight = s.updateHeight;
  mFlowSpeed = s.flowSpeed;
  mTextureScale = s.textureScale;
  mSkyboxReflection = s.skyboxReflection;
  mBaseTexture = s.baseTexture;
  mNormalMap = s.normalMap;
  mCubeMap = s.cubeMap;
  mLevel = s.level;
  mPaintOrder = s.paintOrder;
  mFlowDirectionX = s.flowDirectionX;
  mFlowDirectionY = s.flowDirectionY;
  mFullbright = s.fullbright;
  // An inactive liquid stays hidden.
  if (!mActive) mHidden = true;
  // Rebuild does nothing for an inactive liquid, so the mask has to be refreshed here, after
  // mHidden is settled, for the hidden state to take effect.
  UpdateRenderState();
  Rebuild();
  // The editor is told last, when the settings are in place and the surface of an active liquid
  // has been built.
  if (GetSceneEditor().Exists()) GetSceneEditor().OnLiquidRead(this);
  return true;
}

bool Liquid::SerializeTo(BLArchive& archive) {
  // The single writes below are not checked one by one; HasFailed at the end answers for all of
  // them. The order differs from the map record: the level comes before the flow settings, and the
  // liquid factor and the three folders are added.
  if (!Actor::SerializeTo(archive) || !mOutline->SerializeTo(archive)) return false;
  archive.WriteFloat(mWidth);
  archive.WriteFloat(mBorderWidth);
  archive.WriteInt32(mType);
  archive.WriteString(mEffectName);
  archive.WriteBool(mActive);
  archive.WriteInt32(mSpareValue);
  archive.WriteBool(mUpdateHeight);
  archive.WriteFloat(mLevel);
  archive.WriteFloat(mFlowSpeed);
  archive.WriteFloat(mFlowDirectionX);
  archive.WriteFloat(mFlowDirectionY);
  archive.WriteFloat(mTextureScale);
  archive.WriteFloat(mSkyboxReflection);
  archive.WriteFloat(mLiquidFactor);
  archive.WriteInt32(mPaintOrder);
  archive.WriteBool(mFullbright);
  archive.WriteString(mBaseTexture);
  archive.WriteString(mNormalMap);
  archive.WriteString(mCubeMap);
  archive.WriteString(mBaseTextureFolder);
  archive.WriteString(mNormalMapFolder);
  archive.WriteString(mCubeMapFolder);
  return !archive.HasFailed();
}

bool Liquid::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  Polygon outline;
  outline.mRecordUndo = false;
  if (!outline.SerializeFrom(archive)) return false;
  if (outline.GetPointCount() > kLiquidMaxOutlinePoints) {
    // Marking the archive as failed lets its other users see the refusal too, not just the caller
    // of this method.
    archive.SetFailed();
    return false;
  }
  LiquidSettings s;
  BLString baseFolder, normalFolder, cubeFolder;
  archive.ReadFloat(s.width);
  archive.ReadFloat(s.borderWidth);
  archive.ReadInt32(s.type);
  archive.ReadString(s.effectName);
  archive.ReadBool(s.active);
  archive.ReadInt32(s.spareValue);
  archive.ReadBool(s.updateHeight);
  archive.ReadFloat(s.level);
  archive.ReadFloat(s.flowSpeed);
  archive.ReadFloat(s.flowDirectionX);
  archive.ReadFloat(s.flowDirectionY);
  archive.ReadFloat(s.textureScale);
  archive.ReadFloat(s.skyboxReflection);
  archive.ReadFloat(s.liquidFactor);
  archive.ReadInt32(s.paintOrder);
  // The flag sits in the middle of the data, before the texture names. Reading it from a version
  // 288 archive would shift every string after it.
  if (archive.GetVersion() >= kFullbrightArchiveVersion) archive.ReadBool(s.fullbright);
  archive.ReadString(s.baseTexture);
  archive.ReadString(s.normalMap);
  archive.ReadString(s.cubeMap);
  archive.ReadString(baseFolder);
  archive.ReadString(normalFolder);
  archive.ReadString(cubeFolder);
  // A failed read is sorted out first, so that the message below is kept for archives that were
  // read whole but hold unacceptable values.
  if (archive.HasFailed()) return false;
  // The folders are only compared and not copied, so the liquid keeps its own folder members.
  if (!s.Acceptable() || !SameFolder(baseFolder, kBaseTextureFolder) || !SameFolder(normalFolder, kNormalMapFolder) ||
      !SameFolder(cubeFolder, kCubeMapFolder)) {
    BLConsolePrintf("?Liquid %d: the archive holds a damaged value or a texture outside its folder", mID);
    archive.SetFailed();
    return false;
  }
  mOutline->Clear();
  mOutline->CopyFrom(outline);
  // Here the closed flag comes from the archived outline and is not derived from the type, unlike
  // in ReadFromStream.
  mOutline->mClosed = outline.mClosed;
  mWidth = s.width;
  mBorderWidth = s.borderWidth;
  mType = s.type;
  mEffectName = s.effectName;
  mActive = s.active;
  mSpareValue = s.spareValue;
  mUpdateHeight = s.updateHeight;
  mLevel = s.level;
  mFlowSpeed = s.flowSpeed;
  mFlowDirectionX = s.flowDirectionX;
  mFlowDirectionY = s.flowDirectionY;
  mTextureScale = s.textureScale;
  mSkyboxReflection = s.skyboxReflection;
  mLiquidFactor = s.liquidFactor;
  mPaintOrder = s.paintOrder;
  mFullbright = s.fullbright;
  mBaseTexture = s.baseTexture;
  mNormalMap = s.normalMap;
  mCubeMap = s.cubeMap;
  // This runs for network shadow copies as well, which skip the rebuild and would otherwise keep
  // the render state from before the read.
  UpdateRenderState();
  if (!IsNetShadow()) Rebuild();
  // The surface time is not archived, so the texture scrolling starts again from 0 after a load.
  mTime = 0.0f;
  return true;
}
