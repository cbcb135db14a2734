// The gangster's hostage guard, stone and molotov throwers and fist fight.
#include "game/persons/role_gangster.h"

bool PersonRoleGangster::GuardHostage() { return false; }
bool PersonRoleGangster::ShootFirstInRange(const std::vector<int32_t>& hostages) {
  (void)hostages;
  return false;
}
bool PersonRoleGangster::ThrowStones() { return false; }
bool PersonRoleGangster::ThrowMolotov() { return false; }
bool PersonRoleGangster::Fistfight() { return false; }
