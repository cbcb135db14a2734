// The comparison of two prototype records field by field, shared by the tests of the file forms.
#pragma once

#include <gtest/gtest.h>

#include "game/objects/prototype.h"

namespace {

// Every field the file stores, compared (floats within the file's formats).
inline void ExpectSameStored(const Prototype& a, const Prototype& b) {
  // EXPECT checks go on after a mismatch, so one run names each of the differing fields from here
  // down to the first size check.
  EXPECT_EQ(a.mName, b.mName);
  EXPECT_EQ(a.mIsParticle, b.mIsParticle);
  EXPECT_EQ(a.mModelName, b.mModelName);
  EXPECT_EQ(a.mHalfBurnedModelName, b.mHalfBurnedModelName);
  EXPECT_EQ(a.mFullBurnedModelName, b.mFullBurnedModelName);
  EXPECT_EQ(a.mExplosionEmitter, b.mExplosionEmitter);
  EXPECT_EQ(a.mPlacement, b.mPlacement);
  EXPECT_EQ(a.mDefaultAnimation, b.mDefaultAnimation);
  // The commands are compared by number; two lists of the same length with different commands
  // pass.
  EXPECT_EQ(a.mCommands.size(), b.mCommands.size());
  EXPECT_EQ(a.mCastShadow, b.mCastShadow);
  EXPECT_EQ(a.mReceiveShadow, b.mReceiveShadow);
  EXPECT_EQ(a.mFakeShadow, b.mFakeShadow);
  EXPECT_EQ(a.mLit, b.mLit);
  EXPECT_EQ(a.mAmbient, b.mAmbient);
  EXPECT_EQ(a.mPureAmbient, b.mPureAmbient);
  EXPECT_EQ(a.mReflection, b.mReflection);
  EXPECT_EQ(a.mAlphaReflection, b.mAlphaReflection);
  EXPECT_EQ(a.mCollision, b.mCollision);
  EXPECT_EQ(a.mDirtSpot, b.mDirtSpot);
  EXPECT_EQ(a.mUseCustomThreshold, b.mUseCustomThreshold);
  // The tolerance is absolute: 0.5 against 0.50005 passes, 0.5 against 0.5002 fails.
  EXPECT_NEAR(a.mCustomThreshold, b.mCustomThreshold, 1e-4f);
  EXPECT_EQ(a.mDirtSpotTexture, b.mDirtSpotTexture);
  EXPECT_EQ(a.mSpecialShader, b.mSpecialShader);
  EXPECT_NEAR(a.mSpecExp, b.mSpecExp, 1e-4f);
  EXPECT_NEAR(a.mSpecMul, b.mSpecMul, 1e-4f);
  EXPECT_EQ(a.mFlags, b.mFlags);
  EXPECT_EQ(a.mShadowCull, b.mShadowCull);
  EXPECT_EQ(a.mEditingNotes, b.mEditingNotes);
  EXPECT_EQ(a.mTerrainClass, b.mTerrainClass);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.mStateTerrainClasses[i].Get(), b.mStateTerrainClasses[i].Get());
  // The loop below indexes both lists by the length of a, so unequal sizes must stop here. ASSERT
  // returns from this function alone: the checks further down are skipped, while the calling test
  // runs on unless it looks at HasFatalFailure().
  ASSERT_EQ(a.mChildren.size(), b.mChildren.size());
  for (size_t i = 0; i < a.mChildren.size(); ++i) {
    EXPECT_EQ(a.mChildren[i]->mId, b.mChildren[i]->mId);
    EXPECT_EQ(a.mChildren[i]->mType, b.mChildren[i]->mType);
    EXPECT_EQ(a.mChildren[i]->mFileName, b.mChildren[i]->mFileName);
  }
  ASSERT_EQ(a.mFireChildren.size(), b.mFireChildren.size());
  for (size_t i = 0; i < a.mFireChildren.size(); ++i) {
    const FireChildData& x = *a.mFireChildren[i]->GetData();
    const FireChildData& y = *b.mFireChildren[i]->GetData();
    EXPECT_EQ(x.mId, y.mId);
    EXPECT_EQ(x.mName, y.mName);
    EXPECT_EQ(x.mMaterialName, y.mMaterialName);
    // Of the position, z stands for the whole; x and y are not compared.
    EXPECT_NEAR(x.mPosition.z, y.mPosition.z, 0.01f);
    EXPECT_NEAR(x.mOuterRadius, y.mOuterRadius, 0.1f);
    // Small and large fires are compared by count, and the smut grid below by its width and
    // height, not by content.
    EXPECT_EQ(x.GetSmallFires().GetCount(), y.GetSmallFires().GetCount());
    EXPECT_EQ(x.GetLargeFires().GetCount(), y.GetLargeFires().GetCount());
    EXPECT_EQ(x.GetSmutGridWidth(), y.GetSmutGridWidth());
    EXPECT_EQ(x.GetSmutGridHeight(), y.GetSmutGridHeight());
  }
  ASSERT_EQ(a.mLights.size(), b.mLights.size());
  for (size_t i = 0; i < a.mLights.size(); ++i) {
    EXPECT_EQ(a.mLights[i]->id, b.mLights[i]->id);
    EXPECT_EQ(a.mLights[i]->color, b.mLights[i]->color);
    EXPECT_EQ(a.mLights[i]->visibility, b.mLights[i]->visibility);
    EXPECT_EQ(a.mLights[i]->lightmap, b.mLights[i]->lightmap);
    // The cast cuts towards zero, so 12.1 and 12.9 count as equal, while 11.99 and 12.01 do not.
    EXPECT_EQ(static_cast<int>(a.mLights[i]->offset.z), static_cast<int>(b.mLights[i]->offset.z));
  }
  // Reached when the children, fire children and lights each agreed in number.
  EXPECT_EQ(a.mNextLightId, b.mNextLightId);
}

}  // namespace
