// The persons' humanoid skeleton and the clips of their default animation set
// ("Persons/adult_anim"), as the model tool writes them and the tests check them. A clip is a
// procedural motion of the skeleton under a name that the game plays; a name that is not here
// plays nothing, so the table can grow. Header only, no dependencies.
#pragma once

#include <cstddef>

namespace personclips {

// The humanoid bones in their fixed order (every person model and the animation set share it).
inline constexpr const char* kBoneNames[] = {
    "hips",     "spine",      "chest",   "neck",       "head",     "upperarm_l", "forearm_l", "hand_l", "upperarm_r",
    "forearm_r", "hand_r",    "thigh_l", "shin_l",     "foot_l",   "thigh_r",    "shin_r",    "foot_r",
};
inline constexpr int kBoneCount = static_cast<int>(sizeof(kBoneNames) / sizeof(kBoneNames[0]));

// The procedural motions a clip can be.
enum class Motion {
  Breathe,      // standing, a slow slight sway
  Fidget,       // standing, one arm lifts and falls (the idle variations)
  Gape,         // standing, looking up
  Walk,         // the walking cycle, scaled by the amount
  Limp,         // walking bent, one leg dragging
  Shamble,      // a slow walk with the arms held forward
  Carry,        // walking with the arms forward (equipment, a stretcher)
  CarryStill,   // standing with the arms forward
  AimStill,     // standing with the right arm pointing forward
  AimWalk,      // walking with the right arm pointing forward
  Skate,        // gliding strides with the arms out
  Swim,         // lying face down, arms and legs stroking
  Tread,        // upright in the water, arms sculling
  Drown,        // low in the water, arms flailing above the head
  Collapse,     // standing to lying on the back (one shot)
  Lie,          // lying on the back, breathing
  Sit,          // sitting down on a seat (one shot, then held)
  StandUp,      // from sitting to standing (one shot)
  Kneel,        // going down on the knees (one shot, then held)
  KneelStill,   // kneeling
  HandsUp,      // both hands raised
  HandsBehind,  // hands held behind the back
  Wave,         // one arm waving above the head
  Cough,        // bent forward, the chest jerking
  Hunch,        // standing bent over, a hand on the belly
  Sway,         // standing, swaying from side to side
};

struct Clip {
  const char* name;
  Motion motion;
  float duration;  // seconds
  float amount;    // the size of the motion (1 normal)
};

// Every clip of the default set.
inline constexpr Clip kClips[] = {
    {"idle", Motion::Breathe, 2.0f, 1.0f},
    {"idlefemale", Motion::Breathe, 2.2f, 0.8f},
    {"idle02", Motion::Fidget, 3.0f, 1.0f},
    {"idle03", Motion::Fidget, 3.0f, 0.6f},
    {"idle04", Motion::Gape, 3.0f, 0.6f},
    {"idle05", Motion::Sway, 3.0f, 0.6f},
    {"idle06", Motion::Fidget, 3.0f, 1.4f},
    {"idle10", Motion::Cough, 2.0f, 0.5f},
    {"idle11", Motion::Breathe, 3.0f, 2.0f},
    {"idle02_f", Motion::Fidget, 3.0f, 0.8f},
    {"idle03_f", Motion::Fidget, 3.0f, 0.5f},
    {"idle04_f", Motion::Gape, 3.0f, 0.5f},
    {"idle05_f", Motion::Sway, 3.0f, 0.5f},
    {"idle06_f", Motion::Fidget, 3.0f, 1.2f},
    {"idle10_f", Motion::Cough, 2.0f, 0.4f},
    {"idle11_f", Motion::Breathe, 3.0f, 1.6f},
    {"gape", Motion::Gape, 6.0f, 1.0f},
    {"drunkenwaiting", Motion::Sway, 2.5f, 1.5f},
    {"walk", Motion::Walk, 1.0f, 1.0f},
    {"walkfemale", Motion::Walk, 1.0f, 0.85f},
    {"run", Motion::Walk, 0.6f, 1.6f},
    {"runfemale", Motion::Walk, 0.6f, 1.4f},
    {"diverwalk", Motion::Walk, 1.4f, 0.6f},
    {"walkinjured", Motion::Limp, 1.4f, 1.0f},
    {"walkinjured02", Motion::Limp, 1.6f, 1.3f},
    {"zombiewalk", Motion::Shamble, 1.8f, 1.0f},
    {"iceskating", Motion::Skate, 1.6f, 1.0f},
    {"idleequipped", Motion::CarryStill, 2.0f, 1.0f},
    {"idleequipped2", Motion::CarryStill, 2.0f, 0.7f},
    {"idleequipped3", Motion::CarryStill, 2.0f, 1.2f},
    {"walkequipped", Motion::Carry, 1.0f, 1.0f},
    {"walkequipped2", Motion::Carry, 1.0f, 0.7f},
    {"walk_equipped2", Motion::Carry, 1.0f, 0.7f},
    {"walkequipped3", Motion::Carry, 1.0f, 1.2f},
    {"runequipped", Motion::Carry, 0.6f, 1.6f},
    {"runequipped2", Motion::Carry, 0.6f, 1.3f},
    {"runequipped3", Motion::Carry, 0.6f, 1.8f},
    {"runequipped5", Motion::Carry, 0.6f, 1.5f},
    {"idleheavyobj", Motion::CarryStill, 2.0f, 1.5f},
    {"dragheavyobj", Motion::Carry, 1.6f, 0.5f},
    {"idlegun", Motion::AimStill, 2.0f, 1.0f},
    {"walkgun", Motion::AimWalk, 1.0f, 1.0f},
    {"rungun", Motion::AimWalk, 0.6f, 1.6f},
    {"idlerifle", Motion::AimStill, 2.0f, 1.3f},
    {"walkrifle", Motion::AimWalk, 1.0f, 0.9f},
    {"runrifle", Motion::AimWalk, 0.6f, 1.4f},
    {"swim", Motion::Swim, 1.4f, 1.0f},
    {"swimperson", Motion::Swim, 1.6f, 0.8f},
    {"swimperson02", Motion::Swim, 1.8f, 0.6f},
    {"swimidle", Motion::Tread, 2.0f, 1.0f},
    {"swimpersonidle", Motion::Tread, 2.0f, 0.8f},
    {"swimpersonidle02", Motion::Tread, 2.0f, 0.6f},
    {"drown", Motion::Drown, 1.2f, 1.0f},
    {"drown1", Motion::Drown, 1.0f, 1.3f},
    {"drown3", Motion::Drown, 1.8f, 0.5f},
    {"collapse", Motion::Collapse, 1.2f, 1.0f},
    {"becomeshot", Motion::Collapse, 0.8f, 1.0f},
    {"becomeunconsc", Motion::Collapse, 1.6f, 1.0f},
    {"becomeunconsc2", Motion::Collapse, 2.0f, 1.0f},
    {"die", Motion::Collapse, 1.4f, 1.0f},
    {"death", Motion::Collapse, 1.8f, 1.0f},
    {"dead", Motion::Lie, 2.0f, 0.0f},
    {"injured", Motion::Hunch, 2.0f, 1.0f},
    {"idleinjured", Motion::Hunch, 2.0f, 1.0f},
    {"idleinjured02", Motion::Hunch, 2.4f, 1.4f},
    {"layingwounded01", Motion::Lie, 2.0f, 1.0f},
    {"layingwounded02", Motion::Lie, 2.4f, 0.7f},
    {"layingwounded03", Motion::Lie, 2.8f, 0.4f},
    {"layingcont", Motion::Lie, 1.6f, 1.5f},
    {"treated", Motion::Lie, 2.0f, 0.5f},
    {"unconscious01", Motion::Lie, 3.0f, 0.3f},
    {"unconscious02", Motion::Lie, 3.0f, 0.2f},
    {"unconscious03", Motion::Lie, 3.0f, 0.1f},
    {"sit", Motion::Sit, 1.0f, 1.0f},
    {"standup2", Motion::StandUp, 1.0f, 1.0f},
    {"hostage_down", Motion::Kneel, 1.0f, 1.0f},
    {"hostage_kneel", Motion::KneelStill, 2.0f, 1.0f},
    {"hostage_up", Motion::HandsUp, 1.0f, 1.0f},
    {"arrest", Motion::HandsBehind, 1.0f, 1.0f},
    {"arrestidle", Motion::HandsBehind, 2.0f, 0.5f},
    {"wavehelp", Motion::Wave, 1.2f, 1.0f},
    {"cough", Motion::Cough, 2.0f, 1.0f},
    {"coughing", Motion::Cough, 2.0f, 1.3f},
    // The rifleman kneeling to aim, aiming, firing and standing up again.
    {"kneelrifle", Motion::Kneel, 1.0f, 1.0f},
    {"kneelrifleidle", Motion::KneelStill, 2.0f, 1.0f},
    {"targetrifle", Motion::KneelStill, 2.0f, 0.6f},
    {"shootrifle", Motion::KneelStill, 0.4f, 1.4f},
    {"standrifle", Motion::StandUp, 1.0f, 1.0f},
};
inline constexpr std::size_t kClipCount = sizeof(kClips) / sizeof(kClips[0]);

// The paramedic pair's own clips (two carriers and a stretcher).
inline constexpr const char* kPairClips[] = {"idle", "walk", "paramedicput", "paramedicget"};

}  // namespace personclips
