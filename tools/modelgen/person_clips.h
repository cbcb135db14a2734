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
  Hang,         // both hands above the head holding on, the legs together, swinging slightly
  Punch,        // fists up before the chin, the arms jabbing forward in turn
};

// How the game plays a clip (the default play settings of media/Tables/animationinfo.xml say
// the same): over and over, or once, holding its last pose at the end, which the game waits for
// (a collapse, sitting down, kneeling, an idle variation between two idles).
enum class Play { Loop, Once };

struct Clip {
  const char* name;
  Motion motion;
  float duration;  // seconds
  float amount;    // the size of the motion (1 normal)
  Play play;
};

// Every clip of the default set.
inline constexpr Clip kClips[] = {
    {"idle", Motion::Breathe, 2.0f, 1.0f, Play::Loop},
    {"idlefemale", Motion::Breathe, 2.2f, 0.8f, Play::Loop},
    {"idle02", Motion::Fidget, 3.0f, 1.0f, Play::Once},
    {"idle03", Motion::Fidget, 3.0f, 0.6f, Play::Once},
    {"idle04", Motion::Gape, 3.0f, 0.6f, Play::Once},
    {"idle05", Motion::Sway, 3.0f, 0.6f, Play::Once},
    {"idle06", Motion::Fidget, 3.0f, 1.4f, Play::Once},
    {"idle10", Motion::Cough, 2.0f, 0.5f, Play::Once},
    {"idle11", Motion::Breathe, 3.0f, 2.0f, Play::Once},
    {"idle02_f", Motion::Fidget, 3.0f, 0.8f, Play::Once},
    {"idle03_f", Motion::Fidget, 3.0f, 0.5f, Play::Once},
    {"idle04_f", Motion::Gape, 3.0f, 0.5f, Play::Once},
    {"idle05_f", Motion::Sway, 3.0f, 0.5f, Play::Once},
    {"idle06_f", Motion::Fidget, 3.0f, 1.2f, Play::Once},
    {"idle10_f", Motion::Cough, 2.0f, 0.4f, Play::Once},
    {"idle11_f", Motion::Breathe, 3.0f, 1.6f, Play::Once},
    {"gape", Motion::Gape, 6.0f, 1.0f, Play::Once},
    {"drunkenwaiting", Motion::Sway, 2.5f, 1.5f, Play::Loop},
    {"walk", Motion::Walk, 1.0f, 1.0f, Play::Loop},
    {"walkfemale", Motion::Walk, 1.0f, 0.85f, Play::Loop},
    {"run", Motion::Walk, 0.6f, 1.6f, Play::Loop},
    {"runfemale", Motion::Walk, 0.6f, 1.4f, Play::Loop},
    {"diverwalk", Motion::Walk, 1.4f, 0.6f, Play::Loop},
    {"walkinjured", Motion::Limp, 1.4f, 1.0f, Play::Loop},
    {"walkinjured02", Motion::Limp, 1.6f, 1.3f, Play::Loop},
    {"zombiewalk", Motion::Shamble, 1.8f, 1.0f, Play::Loop},
    {"iceskating", Motion::Skate, 1.6f, 1.0f, Play::Loop},
    {"idleequipped", Motion::CarryStill, 2.0f, 1.0f, Play::Loop},
    {"idleequipped2", Motion::CarryStill, 2.0f, 0.7f, Play::Loop},
    {"idleequipped3", Motion::CarryStill, 2.0f, 1.2f, Play::Loop},
    {"useextinguis", Motion::AimStill, 1.5f, 0.8f, Play::Loop},
    {"usehose", Motion::CarryStill, 1.5f, 1.4f, Play::Loop},
    {"holdobj2", Motion::CarryStill, 2.0f, 0.9f, Play::Loop},
    {"walkequipped", Motion::Carry, 1.0f, 1.0f, Play::Loop},
    {"walkequipped2", Motion::Carry, 1.0f, 0.7f, Play::Loop},
    {"walk_equipped2", Motion::Carry, 1.0f, 0.7f, Play::Loop},
    {"walkequipped3", Motion::Carry, 1.0f, 1.2f, Play::Loop},
    {"runequipped", Motion::Carry, 0.6f, 1.6f, Play::Loop},
    {"runequipped2", Motion::Carry, 0.6f, 1.3f, Play::Loop},
    {"runequipped3", Motion::Carry, 0.6f, 1.8f, Play::Loop},
    {"runequipped5", Motion::Carry, 0.6f, 1.5f, Play::Loop},
    {"idleheavyobj", Motion::CarryStill, 2.0f, 1.5f, Play::Loop},
    {"dragheavyobj", Motion::Carry, 1.6f, 0.5f, Play::Loop},
    {"idlegun", Motion::AimStill, 2.0f, 1.0f, Play::Loop},
    {"walkgun", Motion::AimWalk, 1.0f, 1.0f, Play::Loop},
    {"rungun", Motion::AimWalk, 0.6f, 1.6f, Play::Loop},
    {"idlerifle", Motion::AimStill, 2.0f, 1.3f, Play::Loop},
    {"walkrifle", Motion::AimWalk, 1.0f, 0.9f, Play::Loop},
    {"runrifle", Motion::AimWalk, 0.6f, 1.4f, Play::Loop},
    {"swim", Motion::Swim, 1.4f, 1.0f, Play::Loop},
    {"swimperson", Motion::Swim, 1.6f, 0.8f, Play::Loop},
    {"swimperson02", Motion::Swim, 1.8f, 0.6f, Play::Loop},
    {"swimidle", Motion::Tread, 2.0f, 1.0f, Play::Loop},
    {"swimpersonidle", Motion::Tread, 2.0f, 0.8f, Play::Loop},
    {"swimpersonidle02", Motion::Tread, 2.0f, 0.6f, Play::Loop},
    {"drown", Motion::Drown, 1.2f, 1.0f, Play::Loop},
    {"drown1", Motion::Drown, 1.0f, 1.3f, Play::Loop},
    {"drown3", Motion::Drown, 1.8f, 0.5f, Play::Loop},
    {"collapse", Motion::Collapse, 1.2f, 1.0f, Play::Once},
    {"becomeshot", Motion::Collapse, 0.8f, 1.0f, Play::Once},
    {"becomeunconsc", Motion::Collapse, 1.6f, 1.0f, Play::Once},
    {"becomeunconsc2", Motion::Collapse, 2.0f, 1.0f, Play::Once},
    {"die", Motion::Collapse, 1.4f, 1.0f, Play::Once},
    {"death", Motion::Collapse, 1.8f, 1.0f, Play::Once},
    {"dead", Motion::Lie, 2.0f, 0.0f, Play::Loop},
    {"injured", Motion::Hunch, 2.0f, 1.0f, Play::Loop},
    {"idleinjured", Motion::Hunch, 2.0f, 1.0f, Play::Loop},
    {"idleinjured02", Motion::Hunch, 2.4f, 1.4f, Play::Loop},
    {"layingwounded01", Motion::Lie, 2.0f, 1.0f, Play::Loop},
    {"layingwounded02", Motion::Lie, 2.4f, 0.7f, Play::Loop},
    {"layingwounded03", Motion::Lie, 2.8f, 0.4f, Play::Loop},
    {"layingcont", Motion::Lie, 1.6f, 1.5f, Play::Loop},
    {"treated", Motion::Lie, 2.0f, 0.5f, Play::Loop},
    {"unconscious01", Motion::Lie, 3.0f, 0.3f, Play::Loop},
    {"unconscious02", Motion::Lie, 3.0f, 0.2f, Play::Loop},
    {"unconscious03", Motion::Lie, 3.0f, 0.1f, Play::Loop},
    {"sit", Motion::Sit, 1.0f, 1.0f, Play::Once},
    {"standup2", Motion::StandUp, 1.0f, 1.0f, Play::Once},
    {"hostage_down", Motion::Kneel, 1.0f, 1.0f, Play::Once},
    {"hostage_kneel", Motion::KneelStill, 2.0f, 1.0f, Play::Loop},
    {"hostage_up", Motion::HandsUp, 1.0f, 1.0f, Play::Once},
    {"arrest", Motion::HandsBehind, 1.0f, 1.0f, Play::Once},
    {"arrestidle", Motion::HandsBehind, 2.0f, 0.5f, Play::Loop},
    {"wavehelp", Motion::Wave, 1.2f, 1.0f, Play::Loop},
    // Waving for help at a window: wider and faster than in the street.
    {"wavehelp_window", Motion::Wave, 0.9f, 1.4f, Play::Loop},
    // Treatment: the paramedic and the doctor kneel, treat and stand up; lifting a patient.
    {"paramedictreat_down", Motion::Kneel, 1.0f, 1.0f, Play::Once},
    {"paramedictreat", Motion::KneelStill, 2.0f, 1.0f, Play::Loop},
    {"paramedictreat_up", Motion::StandUp, 1.0f, 1.0f, Play::Once},
    {"putobj", Motion::Kneel, 0.8f, 0.6f, Play::Once},
    {"putobj_b", Motion::StandUp, 0.8f, 0.6f, Play::Once},
    // Low equipment put down lower, and the use of objects: kneeling at a low object once (the
    // use plays it again while it lasts), working at a taller one standing.
    {"putobj2", Motion::Kneel, 0.8f, 1.0f, Play::Once},
    {"putobj2_b", Motion::StandUp, 0.8f, 1.0f, Play::Once},
    {"disarm_mine", Motion::KneelStill, 2.0f, 1.2f, Play::Once},
    {"useobjmidloop", Motion::AimStill, 1.5f, 0.5f, Play::Loop},
    {"kneeldown", Motion::Kneel, 1.0f, 1.0f, Play::Once},
    {"standup", Motion::StandUp, 1.0f, 1.0f, Play::Once},
    {"standup3", Motion::StandUp, 1.2f, 1.0f, Play::Once},
    {"defib", Motion::KneelStill, 1.0f, 1.4f, Play::Loop},
    {"treatinjured1", Motion::KneelStill, 2.0f, 1.0f, Play::Loop},
    {"treatinjured2", Motion::KneelStill, 2.0f, 0.8f, Play::Loop},
    {"getinjuredup", Motion::Kneel, 1.2f, 1.0f, Play::Once},
    {"getinjuredup02", Motion::StandUp, 1.2f, 1.0f, Play::Once},
    // Putting a carried person down again: the rescuer kneels, the person is laid down.
    {"putinjuredup", Motion::Kneel, 1.2f, 1.0f, Play::Once},
    {"putinjuredup02", Motion::Kneel, 1.2f, 1.0f, Play::Once},
    {"cough", Motion::Cough, 2.0f, 1.0f, Play::Once},
    {"coughing", Motion::Cough, 2.0f, 1.3f, Play::Loop},
    // The rifleman kneeling to aim, aiming, firing and standing up again.
    {"kneelrifle", Motion::Kneel, 1.0f, 1.0f, Play::Once},
    {"kneelrifleidle", Motion::KneelStill, 2.0f, 1.0f, Play::Loop},
    {"targetrifle", Motion::KneelStill, 2.0f, 0.6f, Play::Loop},
    {"shootrifle", Motion::KneelStill, 0.4f, 1.4f, Play::Once},
    {"standrifle", Motion::StandUp, 1.0f, 1.0f, Play::Once},
    // Throwing a grenade, a bottle or a stone: the arm drawn back, then swung over the shoulder.
    {"throwgrenade01", Motion::Fidget, 0.6f, 1.4f, Play::Once},
    {"throwgrenade02", Motion::Wave, 0.5f, 1.6f, Play::Once},
    // Getting into a vehicle, and shutting its door behind the persons put in.
    {"carenter", Motion::Sit, 0.6f, 0.6f, Play::Once},
    {"car_close", Motion::Fidget, 0.5f, 1.2f, Play::Once},
    // Houses and rescue from heights: opening a door, sitting on the winch's hook, stopping
    // passers-by, calling from a window, the jump and its landing, hanging on a rope.
    {"opendoor", Motion::Fidget, 1.0f, 1.2f, Play::Once},
    {"sitdown", Motion::Sit, 0.8f, 1.0f, Play::Once},
    {"stopperson", Motion::Wave, 1.0f, 1.0f, Play::Once},
    {"hanging1", Motion::Wave, 1.4f, 1.2f, Play::Loop},
    {"jump", Motion::Kneel, 0.4f, 0.5f, Play::Once},
    {"jump02", Motion::HandsUp, 0.6f, 1.0f, Play::Once},
    {"roping", Motion::Hang, 2.0f, 1.0f, Play::Loop},
    {"engineer_roping", Motion::Hang, 2.4f, 0.8f, Play::Loop},
    // Fist fights: the attacker's and the defender's blows (on the street too), the winner
    // lowering his fists and the loser doubled up; dazzled by a flash.
    {"fistfight01", Motion::Punch, 0.8f, 1.0f, Play::Loop},
    {"fistfight02", Motion::Punch, 0.9f, 0.7f, Play::Loop},
    {"streetfight01", Motion::Punch, 0.7f, 1.2f, Play::Loop},
    {"streetfight02", Motion::Punch, 0.8f, 0.9f, Play::Loop},
    {"fistfightend01", Motion::Fidget, 1.0f, 1.4f, Play::Once},
    {"fistfightend02", Motion::Hunch, 1.2f, 1.2f, Play::Once},
    {"getblended", Motion::Cough, 1.5f, 1.2f, Play::Once},
    // Picking something up from the ground and standing up with it.
    {"putobj03", Motion::Kneel, 0.8f, 0.8f, Play::Once},
    {"putobj03_b", Motion::StandUp, 0.8f, 0.8f, Play::Once},
    // Talking to a person and through the megaphone, a victim's protest, sending the dog or a
    // vehicle off.
    {"talkto", Motion::Fidget, 1.2f, 0.8f, Play::Once},
    {"talkmegaphone", Motion::AimStill, 1.5f, 0.6f, Play::Once},
    {"demonstrate", Motion::Wave, 1.5f, 1.2f, Play::Once},
    {"senddog", Motion::Wave, 1.0f, 0.8f, Play::Once},
    {"sendvehicle", Motion::Wave, 1.0f, 1.0f, Play::Once},
    // The pistol, the machine gun lying down and the rocket launcher: aiming, arming, firing.
    {"pistoltarget", Motion::AimStill, 1.0f, 1.0f, Play::Once},
    {"pistolshoot", Motion::AimStill, 0.4f, 1.2f, Play::Once},
    {"mg_lie01", Motion::Swim, 2.0f, 0.0f, Play::Once},
    {"mg_shoot01", Motion::Swim, 0.4f, 0.1f, Play::Once},
    {"rocketlauncher_arming", Motion::CarryStill, 1.0f, 1.2f, Play::Once},
    {"rocketlauncher_fire", Motion::AimStill, 0.6f, 1.3f, Play::Once},
    // The axe's strokes, the saw and the cutter, and the engineer's work at a low door lock.
    {"useaxe", Motion::Wave, 0.8f, 1.4f, Play::Once},
    {"useaxe2", Motion::Wave, 0.8f, 1.2f, Play::Once},
    {"useaxedoor", Motion::Wave, 0.8f, 1.4f, Play::Once},
    {"useaxedoor2", Motion::Wave, 0.8f, 1.2f, Play::Once},
    {"usesaw", Motion::CarryStill, 1.0f, 1.3f, Play::Once},
    {"usescissors", Motion::CarryStill, 1.0f, 0.8f, Play::Once},
    {"scout_sitdown", Motion::Kneel, 1.0f, 1.0f, Play::Once},
    {"scout_work", Motion::KneelStill, 2.0f, 0.8f, Play::Once},
    {"scout_standup", Motion::StandUp, 1.0f, 1.0f, Play::Once},
    // A demonstrator shaking his fist at the building he protests against.
    {"curse", Motion::Wave, 1.2f, 1.3f, Play::Loop},
};
inline constexpr std::size_t kClipCount = sizeof(kClips) / sizeof(kClips[0]);

// The paramedic pair's own clips (two carriers and a stretcher).
inline constexpr const char* kPairClips[] = {"idle", "walk", "paramedicput", "paramedicget"};

}  // namespace personclips
