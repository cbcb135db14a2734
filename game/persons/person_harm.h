// What a squad unit's harm to a civilian or colleague costs its player.
//
// Main thread only.
#pragma once

class EGenericObject;
class EPerson;

// A squad unit's shot harmed the person: while freeplay runs and the person is hurt and a
// civilian (no zombie) or squad member, a single-player game loses the freeplay penalty and a
// multiplayer host counts ECS_CIVIL_HURT for the attacker's player.
void ScoreHarmByUnit(const EPerson& victim, const EGenericObject* attacker);

// The tone of the freeplay penalty.
inline constexpr const char16_t* kHarmPenaltySound = u"mod:Audio/FX/misc/failed.wav";
