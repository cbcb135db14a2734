// The scripted mission player (tests only): plays a mission from a script, one simulation tick per
// frame, and writes a transcript of what the mission did ("[02:14.5] hint HINT_M01_04"): hints,
// supervisor messages, cut scenes on and off, achievement popups, objectives as they appear
// ("objective ID"), are solved ("objective ID solved"), unsolved or removed, result changes and,
// with a failure, the mission's fail text ("fail TOO_MANY_UNITS_INJURED"). A script has one step
// a line ("#" starts a comment):
//   seed N                     seeds the game's 15-bit random generator, and the scheduler's
//                              draws of the freeplay games started after it (unless their
//                              parameters give a "Seed")
// While it plays, the route finder's budget clock is the player's own: it moves by a fixed step
// each time it is read, so a frame's route searches do the same work on a busy machine as on an
// idle one (the searches' clock is put back when the player goes).
//   mission N|NAME             the session's "mission" command
//   run S                      lets S seconds of play pass
//   until COND within S        waits until the condition holds; fails after S seconds
//   key NAME [TICKS]           holds the key ("F1", "Shift+Ctrl+F5", "Space") for the ticks (1);
//                              a chord's keys are pressed in order and let go last first
//   camera move|rotate|zoom V  holds the keys bound to the camera's named input actions (in the
//                              input manager's current context) for |V| ticks, V a whole number
//                              not 0: move scrolls forward ("Up", V > 0) or back ("Down"), rotate
//                              turns right ("ToggleRotate" with "Right") or left ("ToggleRotate"
//                              with "Left"), zoom zooms in ("ZoomIn") or out ("ZoomOut"); the keys
//                              are let go in the reverse order; an action without a key fails
//   camera over SELECTOR       slides the camera, without turning it or changing its height, so
//                              that it looks at the unit (fails without the unit)
//   click WINDOW BUTTON        presses and releases the button of the open GUI window through the
//                              GUI (the program's click service; without one the step fails)
//   mouse move TARGET          moves the pointer to the target, as a player's mouse does (the
//                              program's mouse service posts the motion into the input path)
//   mouse press|release|click left|right TARGET
//                              the same, then on the next frame presses or lets go of the button
//                              there (click: presses, and lets go on the frame after)
//   mouse drag left|right TARGET to TARGET
//                              presses the button at the first target, moves to the second over
//                              a few frames and lets go there (a selection rectangle)
//                              A mouse step ends two frames after its last event. TARGET is "X Y"
//                              (window pixels), "gui NAME" (the on-screen centre of a HUD element
//                              the program's locate service knows: "WINDOW ELEMENT", "command
//                              NAME", "equipment NAME", "unit ID"), "actor SEL" (a point of the
//                              actor's body where the game's click pick finds it) or "ground X Y"
//                              (the ground at the map point); an actor hidden, behind the camera
//                              or covered, a point off the window or no service fails the step
//   shot NAME                  a picture of the next drawn frame, NAME.png (letters, digits, "_"
//                              and "-"), waited for; without a window it is logged and skipped
//   select SEL                 selects the unit alone for the active player, as a click does (the
//                              mission's selection hook may refuse it)
//   select SEL refused         the same, passing only when the selection does not take the unit
//   command NAME [on SEL | at X Y]
//                              issues the registered command for the selection through the
//                              session's command issue (target checks, the mission's permission,
//                              its before and after hooks, the pushes), at the unit or the ground
//                              point; fails when no unit took it
//   command NAME near SEL [beyond D]
//                              the same at the ground around the unit: its own place first, then
//                              rings 200 apart (16 points a ring, out to 1600), nearest first,
//                              until a selected unit takes it (as a player clicks around); with
//                              "beyond D" only the rings at least D away (a helicopter landing
//                              clear of a patient); fails when none took it
//   command NAME near SEL offset DX DY
//                              the same at the one ground point DX east and DY north of the unit
//                              (at most 1600 each way), so that units sent one by one stand apart
//   commands of KIND within S  gives each command that the vehicle of the catalogue unit KIND (the
//                              first of the scene's, once it stands idle) and its crew persons,
//                              once they are out, offer once, at a target found on the map by the
//                              command's own check, through the session's command issue, and
//                              sees each command's first action start (game/play/command_walk.h);
//                              fails naming the command and the unit when one finds no target or
//                              its first action does not start, or after S seconds
//   expect COND                the condition holds now
//   expect never EVENT         the transcript shows no line ending in EVENT from here on
//   save SLOT / load SLOT      writes or reads the savegame of the slot (through the savegame
//                              service the program gives; without one the step fails)
//   order UNIT [at X Y]        orders the catalogue's vehicle unit with its default crew as the
//                              order screen does
//   order PROTOTYPE SPEED [at X Y]
//                              orders a vehicle of the prototype file as the order button does
//   order UNIT near SEL, order PROTOTYPE SPEED near SEL
//                              the same with the unit's place (where it was hidden, for a hidden
//                              one) as the ground point the vehicle drives or flies on to
//   report                     a transcript line of the freeplay game's clock, score, money and
//                              weather state ("freeplay 06:05 score 100 money 100000 weather Sunny")
//   console LINE               runs the game's console command line (as typed at the console);
//                              fails when a command of it did not succeed
//   freeplay [KIND] MAP        starts a freeplay game on the map          (--- freeplay ---)
//   observer CLASS ARGS        hands a new observer of the class to the freeplay controller
//   marker TYPE NAME [ARGS]    hands the freeplay controller a destruction marker of the type
//                              for the named actor, made as its creator makes it
//                              (game/freeplay/freeplay_play.h)
//   trigger KIND [hidden] [within S]
//                              the freeplay controller tries the kind once, as its draw does;
//                              with "within" every tick until it starts, failing after S seconds;
//                              fails at once when the kind starts otherwise than written: hidden
//                              (waiting unannounced for what announces it) without "hidden", or
//                              announced at once with it
// In freeplay the transcript also holds the controller's reports: "started KIND nr N",
// "solved KIND nr N points P", "failed KIND nr N", "earnings AMOUNT TEXT", "freeplay lost" and
// "freeplay finished"; a multiplayer client's also what its host sent: "score TOTAL points P"
// and "money AMOUNT" (its events start as "started TEXTID nr N", by the text the host shows).
// When another mission takes over the transcript says so ("mission 1").
// Conditions: "result N", "mission N" (the running mission's campaign index), "hint ID",
// "message NAME", "objective ID present|solved", "objective ID counts C of T" (the counts it shows), "cutscene on|off", "timer NAME running|stopped" (a named timer of the mission),
// "sound URL playing" (a slot of the sound registry plays the sample of the url), "counter NAME OP N",
// "rain OP X", "snow OP X" (the shown snowfall; OP one of < <= == >= > !=; NAME may hold spaces), "actor SEL hidden|shown|gone|burning|injured|burnt|intact" (shown: found and not
// hidden, such as a passenger out of his car again; burnt: burnt out; intact: neither burnt at
// all nor burning nor a wreck), "actor SEL wrecked" (a vehicle made a wreck), "actor SEL found" (a person a rescue dog has found: a
// missing person the dog uncovered), "actor SEL present|idle|landed|loaded" (found;
// no action runs; a helicopter on the ground; a vehicle with someone in its transport seats),
// "actor SEL equipped|free|standing|following" (carrying equipment besides gloves; taking orders
// now, with no action or one that may be interrupted; no walk or drive running; moving along a
// map path),
// "actor SEL life OP N" (a person's life), "actor SEL paths OP N" (the map paths the actor set
// out along, one after another, while the condition was asked; walking the last one again fails
// it for good), "achievement N" (unlocked and its popup shown),
// "gui NAME OP N" (a value the GUI reports, such as "thermal.persons"), "named NAME in ZONE OP N"
// (the shown objects of the name, one word, whose centre lies in the map zone), "time OP SECONDS" (the
// game time the session's ticks have run: a "run" counts frames, and a paused game, such as
// under an achievement's popup, runs no ticks in them), and for freeplay
// "observer CLASS present|gone", "event KIND finished ok|failed|announced", "event KIND
// active", "score|money|level|markers OP N", "markers N" (the destruction markers waiting),
// "standing PROTOTYPE at X Y" (a shown object of the prototype file within 100 units), "clock OP
// H:MM", "persons|vehicles OP N" (the scene's persons and vehicles), "players OP N" (the
// players of a running multiplayer match, the own one included; 0 before it begins), "turn OP
// N" (the player slot whose turn it is to order in that match, -1 for nobody's) and
// "resident OP MB" (the program's resident size in megabytes) (game/freeplay/freeplay_play.h).
// The player ends at the first condition that fails, with its line.
// Selectors (SEL): an actor's name (a person's, a vehicle's, then any object's; names may hold
// spaces), "selected" (the active player's first selected unit), "victim of KIND", "victim N
// of KIND" (the N-th person it tagged), "injured of KIND" (a tagged hurt one not yet aboard) or
// "tagged vehicle|object of KIND" (what the running freeplay event of the kind tagged), or
// "nearest KIND to NAME" with KIND one of firefighter, "firefighter without extinguisher",
// doctor, paramedic, engineer, diver, "dog leader", "rescue dog", policeman, "policeman without
// handcuffs", "policeman with handcuffs", sharpshooter, a vehicle type (the last word of its label: "LF", "DLK") or a catalogue vehicle
// unit's id (the vehicles of the prototype that unit sends: "LF", "ASF"; while one of those is on
// the map, a kind that is both names only them);
// NAME may also be a freeplay selector ("nearest paramedic to victim of EFPEventFall"); a person
// aboard a vehicle is where that vehicle is (the ambulance carrying a patient is its nearest one).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/timer.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/missions/mission_observer.h"

class CommandWalk;
class EMission;

class MissionPlayer final : public MissionObserver, public FreeplayObserver {
 public:
  // Holds a game key (its code) down or lets it go.
  using KeySetter = std::function<void(int keyCode, bool down)>;

  // Writes or reads the savegame of a slot name; false when it failed.
  using SlotService = std::function<bool(const std::string& slot)>;

  // Presses a button of an open GUI window through the GUI; false with `why` when the window is
  // not open or the button is missing, asleep or disabled.
  using ClickService = std::function<bool(const std::string& window, const std::string& button, std::string& why)>;
  // Asks for a picture of the next drawn frame under the name; the file it is written to, or
  // empty when there is no window to take it from.
  using ShotService = std::function<std::string(const std::string& name)>;
  // Reads a named value of the GUI into `value`; false with `why` for a name it does not know or
  // a window that is not there.
  using ValueService = std::function<bool(const std::string& name, double& value, std::string& why)>;
  // What a mouse step does at a window point (pixels): moves the pointer there, or presses or
  // lets go of a button there.
  enum class MouseAct { Move, Press, Release };
  // Posts the mouse event into the program's input; false with `why` for a point outside the
  // window or without one.
  using MouseService = std::function<bool(MouseAct act, bool right, float x, float y, std::string& why)>;
  // The window point (pixels) of a named HUD element's centre; false with `why` when it is not
  // shown.
  using LocateService = std::function<bool(const std::vector<std::string>& name, float& x, float& y, std::string& why)>;
  // The frames a drag step moves the pointer over from its first target to its second.
  static constexpr int32_t kDragFrames = 8;
  // The frames a mouse step waits after its last event before the next step runs.
  static constexpr int32_t kMouseSettleFrames = 2;
  // The frames a shot step waits for its picture.
  static constexpr int32_t kShotFrames = 100;

  explicit MissionPlayer(KeySetter keys);
  // The savegame service of the save and load steps.
  void SetSlotServices(SlotService save, SlotService load);
  // The GUI services of the click and shot steps.
  void SetGuiServices(ClickService click, ShotService shot);
  // The mouse of the mouse steps.
  void SetMouseServices(MouseService mouse, LocateService locate);
  // The GUI's values of the "gui" condition.
  void SetGuiValues(ValueService value);
  ~MissionPlayer() override;
  MissionPlayer(const MissionPlayer&) = delete;
  MissionPlayer& operator=(const MissionPlayer&) = delete;

  // Reads the script; false with "line N: ..." in `error` for a step or condition it does not
  // know, and then plays nothing.
  bool Load(const std::string& script, std::string& error);
  // One frame, after the game's update of the frame: records what changed, then runs steps until
  // one waits for later frames. False once the script has ended (passed or failed).
  bool Frame();
  // Whether the next frame is to be drawn even where a windowed play draws only some of its
  // frames: the current step waits for a shot's picture.
  bool WantsFrameDrawn() const;
  // Whether the GUI's own 3D views are to be rendered on the next frame even where it is not
  // drawn: the current step waits for a value of what such a view saw ("until gui ...").
  bool WantsViewsDrawn() const;
  bool IsDone() const { return mDone; }
  bool HasPassed() const { return mDone && mFailure.empty(); }
  // The failing line ("line 7: expect result 1 (result is 0)"); empty while all held.
  const std::string& GetFailure() const { return mFailure; }
  const std::vector<std::string>& GetTranscript() const { return mTranscript; }
  // The step the play is at ("line 12: run 25"); empty once it is done.
  std::string GetPendingStep() const;

  // The transcript's events.
  void OnHint(const char* textId) override;
  void OnSupervisorMessage(const char* name) override;
  void OnCutscene(bool active) override;
  void OnAchievementPopup(int32_t index) override;
  void OnFreeplayEventStarted(const char* kind, int32_t number) override;
  void OnFreeplayEventFinished(const char* kind, int32_t number, bool solved, int32_t value) override;
  void OnFreeplayEarnings(int32_t amount, const char* text) override;
  void OnFreeplayScore(int32_t total, int32_t points) override;
  void OnFreeplayMoney(int32_t money) override;
  void OnFreeplayFinished(bool failed) override;

  // The game key code of a key name of the keyboard ("F1", "Space"; "Shift" and "Ctrl" are the
  // left ones); -1 for none.
  static int KeyCode(const std::string& name);

  struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> words;
    std::string text;
  };

 private:
  // Runs the step; true when it is finished and the next may run in this frame. A game the step
  // started or loaded then begins from its loading page (RunStep runs the step itself).
  bool Run(const Step& step);
  bool RunStep(const Step& step);
  // Whether the condition (the words after "expect" or "until") holds; `why` tells what was seen.
  bool Holds(const std::vector<std::string>& words, std::string& why) const;
  bool RunSelect(const Step& step);
  bool RunCommand(const Step& step);
  bool RunOrderNear(const Step& step);
  bool RunCommandWalk(const Step& step);
  bool RunCameraOver(const Step& step);
  bool RunCamera(const Step& step);
  bool RunShot(const Step& step);
  bool RunMouse(const Step& step);
  // The window point of a mouse step's target words; false with `why`. An actor given a right
  // click is met where the command panel's pick finds it too (its command goes to what that hits).
  bool MousePoint(const std::vector<std::string>& target, bool right, float& x, float& y, std::string& why) const;
  // Posts one mouse event at the target; false (the step failed) when it could not. The point
  // is kept as the last one posted to.
  bool PostMouse(const Step& step, MouseAct act, bool right, const std::vector<std::string>& target);
  // Posts one mouse event at the last point posted to.
  bool PostMouseAtLast(const Step& step, MouseAct act, bool right);
  void Record(const std::string& event);
  void Fail(const Step& step, const std::string& why);
  // Lets the held keys go, then the camera step's keys in the reverse order of their press.
  void ReleaseKeys();
  std::string Clock() const;
  // Records the mission's result and objectives where they changed since the last frame.
  void RecordMissionState();
  // Puts the route searches on the budget clock (a map loaded since brings a new route finder).
  void ClaimSearchClock();

  // A clock that moves by kStep each time it is read.
  class BudgetClock final : public eng::Clock {
   public:
    // About two thousand search steps fill the route finder's frame budget.
    static constexpr double kStep = 6.0e-6;
    double Now() const override { return mNow += kStep; }

   private:
    mutable double mNow = 0.0;
  };
  BudgetClock mBudgetClock;

  KeySetter mKeys;
  SlotService mSave;
  SlotService mLoad;
  ClickService mClick;
  ShotService mShot;
  ValueService mGuiValue;
  MouseService mMouse;
  LocateService mLocate;
  // The picture the current shot step waits for.
  std::string mShotFile;
  std::vector<Step> mSteps;
  size_t mNext = 0;
  // The frames the current step still waits (run, key, until).
  int32_t mWait = -1;
  // The window point of the last mouse event posted.
  float mMouseX = 0.0f;
  float mMouseY = 0.0f;
  std::vector<int> mHeld;
  // The keys the current camera step holds, in the order they were pressed.
  std::vector<int> mCameraKeys;
  std::vector<std::string> mTranscript;
  std::vector<std::string> mNever;
  std::string mFailure;
  bool mDone = false;
  bool mCutscene = false;
  // The script turned the freeplay scheduler's draws off (kept over a load).
  bool mDrawsOff = false;
  int32_t mLastResult = 0;
  // The campaign index of the mission seen last, once one was seen.
  int32_t mLastMissionIndex = 0;
  bool mMissionIndexSeen = false;
  // The walk of the current "commands of" step, once its vehicle is there.
  std::unique_ptr<CommandWalk> mWalk;
  // The fire plane of the current "commands of" step while it flies its run, -1 for none.
  int32_t mFlyOverId = -1;
  // The frames the unit of the current "commands of" step has fought a fire by its own monitor
  // where it stands, without another order.
  int32_t mSelfFightTicks = 0;
  // The objectives seen, by id, with their solved state.
  std::map<std::string, bool> mObjectives;
  // The map paths walked by the actors an "actor SEL paths" condition asked about, by selector.
  struct PathWalks {
    std::vector<std::string> walked;
    std::string following;  // the path followed last
    double lastOnPath = -1e9;  // the game time it was last seen following it
    std::string repeated;   // a path walked twice in a row
  };
  mutable std::map<std::string, PathWalks> mPathWalks;
};
