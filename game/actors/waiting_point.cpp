#include "game/actors/waiting_point.h"

#include "game/scene/actor_classes.h"

namespace {
Actor* MakeWaitingPoint() { return new WaitingPoint(); }
}  // namespace

void WaitingPoint::RegisterClass() { RegisterActorClass(AK_WAITING_POINT, &MakeWaitingPoint); }

void WaitingPoint::SetPosition(const eng::Vec4& position) {
  mPosition = position;
  UpdateBox();
}

void WaitingPoint::SetRadius(float radius) {
  mRadius = radius;
  UpdateBox();
}

void WaitingPoint::SetCatchmentRadius(float radius) {
  mCatchmentRadius = radius;
  UpdateBox();
}

void WaitingPoint::UpdateBox() {
  const float half = mRadius > mCatchmentRadius ? mRadius : mCatchmentRadius;
  SetBox({mPosition.x - half, mPosition.y - half, mPosition.z - half},
         {mPosition.x + half, mPosition.y + half, mPosition.z + half});
}
