// CommandWalk (tests only): gives every command that a vehicle and, once they are out, its crew
// offer once, as a player would, and sees each command's first action start on its unit. The
// play step "commands of KIND within S" of the scripted player runs one.
//
// Each unit (the vehicle, then each crew person of a prototype not walked yet, as it leaves the
// vehicle) works through the entries of its command list: when it has no action running, it takes
// the first of its remaining commands that has a target on the map, found by the command's own
// target check (the unit itself, then the shown actors nearest first, then ground points around
// the unit; a turntable ladder's Install tries the actors before the ladder itself, since one set
// up at a house gives its basket somewhere to ride to), and the command goes through the session's full issue (Game::IssueCommand with its
// pre-checks and the mission's permission) with the unit alone selected. The command's first
// action must then start within kStartTicks on the unit, or on the one it set to work (a drone
// called back); a command that works without an action (a search light switched) must have
// changed its unit at once (its lights, equipment, visibility or enabled commands). A button command
// (GetCursorPriority below 0), EnterCar and a picking command, whose caller tests ask for an
// equipment source or a vehicle of the person's kind on the map or for the picking mode, are
// offered only while that test passes, as the command panel shows them; one never offered is no
// failure, only noted. A command that finds no target yet is tried
// again later, since another command may bring what it needs (equipment fetched, a person carried,
// the crew out). A command whose state only another command brings (a tool used once fetched, a
// pulling stopped once begun, a load set down once loaded, a basket's cannon let go once a firefighter
// in the basket sprayed with it) waits for one of those openers, is
// then given before any other, also while its unit still works on the opener, and is only noted
// when no opener was ever given; one whose state the unit brings along (a low loader that comes
// with its wheel loader aboard) is open from the start. A vehicle that comes with nobody aboard
// (a wheel loader set down from its low loader) is not given EmptyCar. A vehicle's water commands (Extinguish, Cool) wait until its crew
// persons are out and have no other work left, since its cannon or jet would otherwise leave them
// no fire to spray at, or drive off with the hose they are about to fetch. A person who leads or carries another one is waited for while he
// brings him somewhere, and a person who set down a road block or jump pad takes it up again
// before his next commands;
// a few commands no player of the shipped game can give are only noted, with their reason, from
// one skip table. The vehicle is given nothing while a crew person is still getting out of it,
// and while a unit is in a picking mode no other unit is selected (a deselection ends the mode);
// a crew person joins once it takes orders (an officer on the rope does not yet).
// The commands that take a unit off the map or into a vehicle or house are given last, the
// persons' before the vehicle's, once nothing else can be given; a unit sent home by one of the
// two home commands is not given the other, and a wheel loader that drives onto its low loader
// (UploadVehicle) is let drive on and rides there, its commands left only noted. The walk fails when a command's
// first action does not start, or when the units have been waiting kStallTicks with commands left
// that found no target: the failure names those commands with their units.
//
// Holds identifiers only; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class EGenericObject;

class CommandWalk {
 public:
  // Writes a transcript line ("EmptyCar of LF lf01: EActionEmptyCar started").
  using Recorder = std::function<void(const std::string& line)>;

  // The ticks a command's first action has to start, and those the units may all wait in vain for
  // a target before the walk gives up on the commands left.
  static constexpr int32_t kStartTicks = 100;
  static constexpr int32_t kStallTicks = 400;
  // A unit that is not idle this long after its command went on is given the next command anyway
  // (as a player clicks on while a unit works), unless it leads or carries a person there.
  static constexpr int32_t kSettleTicks = 400;
  // A unit that found no target looks again after this many ticks.
  static constexpr int32_t kRetryTicks = 20;

  // The walk of the vehicle of the identifier and its crew.
  explicit CommandWalk(int32_t vehicleId);

  // One tick, after the game's update: false while the walk goes on. Once it has ended,
  // `failure` is empty when every command was given and its first action started.
  bool Frame(const Recorder& record, std::string& failure);

  // The commands given so far.
  int32_t GetGivenCount() const { return mGiven; }
  // The commands not given yet, each with its unit ("UseShears of ff02.zqp, GoHome of LF lf01.zqp").
  std::string Remaining() const;

 private:
  struct Unit {
    int32_t id = -1;
    std::string label;
    std::vector<std::string> pending;
    std::vector<std::string> last;
    // The command given last, and whether its first action is still to be seen started.
    std::string current;
    bool starting = false;
    bool pushed = false;
    // The unit whose first action is watched: the caller, or the one the command set to work.
    int32_t actor = -1;
    bool actedAtOnce = false;
    int32_t ticks = 0;
    int32_t retry = 0;
    // Whether the unit found a target for none of its commands when it last looked.
    bool stuck = false;
    bool person = false;
    // Given one of the two home commands.
    bool sentHome = false;
    // A vehicle given UploadVehicle: once it is gone it rides on the low loader.
    bool rides = false;
    // A vehicle that joined with nobody aboard: its EmptyCar is not given.
    bool unmanned = false;
    // The commands whose state the unit brought along when it joined (a loaded low loader).
    std::vector<std::string> brought;
    // Given its equipment put away before the last commands.
    bool putAway = false;
    // The person it carried out of the water and was sent ashore with, -1 none.
    int32_t broughtAshore = -1;
    // The person it led and was sent on with a move to let go, -1 none.
    int32_t letGo = -1;
    // The commands of the skip tables that the unit offers, each with the reason it is not given.
    std::vector<std::pair<std::string, const char*>> skipped;
    // The commands offered only by their caller test whose test passed at least once.
    std::vector<std::string> shown;
  };

  // A person who carries another one in the water, where he cannot set him down: sent ashore once,
  // to the nearest ground around him out of the water, as a player sends a diver. True when given.
  bool BringAshore(Unit& unit, const Recorder& record);
  // A person who leads another one and finds nothing left to give with him in tow (a fire fighter
  // who led a passer-by away, without a release order of his own): sent on once with a move, at
  // whose end he lets the led person go, as a player does. True when given.
  bool LetGo(Unit& unit, const Recorder& record);
  // Gives the unit a move to the nearest ground around it out of the water; `why` ends the
  // recorded line. True when given.
  bool MoveAround(Unit& unit, EGenericObject& caller, const std::string& why, const Recorder& record);
  // The way ashore ends in setting the carried person down (the move's own clean-up): that person's
  // UnloadPerson is seen given once its action starts. True when seen.
  bool SetDownAshore(Unit& unit, const Recorder& record);
  void AddUnit(int32_t id);
  void TakeCrew();
  // The crew persons of prototypes not walked yet that are not out ("ff01.zqp, doctor01.zqp").
  std::string Aboard() const;
  // Whether the unit offered the command: one offered only by its caller test once that passed.
  static bool Offered(const Unit& unit, const std::string& command);
  // Whether a command that waits for an opener (one given before that brings its state) may be
  // given: true for every other command.
  bool Opened(const Unit& unit, const std::string& command) const;
  // Whether a vehicle's water command waits for its crew: while a crew person is still aboard or
  // has work left (a command ready to give whose caller test passes, unless he found no target
  // for any when he last looked).
  bool WaitsForCrew(const Unit& unit, const std::string& command) const;
  // Whether the commands hold one that an opener made ready.
  bool Due(const Unit& unit, const std::vector<std::string>& commands) const;
  // Gives the unit its first command that has a target now, of those made ready by an opener only
  // when `dueOnly`; true when one was given.
  bool GiveNext(Unit& unit, std::vector<std::string>& commands, bool dueOnly = false);
  // Has a person about to enter a house put away what it carries; true when a command went on.
  bool PutAway(Unit& unit, const Recorder& record);
  // Tries the command at its targets nearest first; true when the session issued it.
  bool Give(Unit& unit, const std::string& command);
  // Steps a unit that has a command running; false with `failure` set when its first action did
  // not start.
  bool Watch(Unit& unit, const Recorder& record, std::string& failure);

  int32_t mVehicleId = -1;
  std::vector<Unit> mUnits;
  // The crew persons seen in the vehicle, and the prototypes of the persons walked.
  std::vector<int32_t> mCrew;
  std::vector<std::string> mPrototypes;
  // The names of the commands given, by any unit of the walk.
  std::vector<std::string> mGivenNames;
  // The last commands are given once the others are done.
  bool mFinal = false;
  int32_t mStall = 0;
  int32_t mGiven = 0;
};
