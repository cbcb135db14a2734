// The process-level service of the base library: the running flag, the message pump, and the
// creation and destruction of the core services in a fixed order.
//
// BLSystem::Init (first thing of the program) creates, in this order: the game console; the
// executable's folder (fs_execdir, also made the current folder) and base name (s_modulename);
// the log file "<save folder>/<module>.log" (fs_logfile; "../log" when there is no save folder);
// the single-instance guard; the user and computer names; "Init Filesystem...", the file system
// with the devices "local", "base", "lang" and "save" and their mounts; the factory registry;
// the configuration; the string tables. BLSystem::Shutdown (last thing of the program) saves the
// configuration and takes everything down again in reverse order.
//
// Single instance: an exclusive lock (flock) on "<module>.lock" in the save folder. A second
// process of the same program ends inside Init at once with exit code -1 (255), writing
// nothing.
//
// Main thread only.
#pragma once

class BLSystem {
 public:
  // Dispatches the waiting window and input events; false when a quit request was among them
  // (later events stay queued).
  using MessagePump = bool (*)();

  // False when the system runs already (nothing changes). Otherwise seeds the C random
  // generator, sets the running flag, runs InitCore and creates the string tables.
  static bool Init();
  // Deletes the string tables, runs ShutdownCore, clears the running flag. Always true.
  static bool Shutdown();
  // Clears the running flag: the frame loop ends after the current frame.
  static void Quit();
  static bool IsRunning();
  // Runs the message pump set with SetMessagePump (none in a program without a window); when
  // it reports a quit request, clears the running flag and answers false. True otherwise.
  static bool PumpMessages();
  // The application sets the window's pump here (null: nothing to pump).
  static void SetMessagePump(MessagePump pump);

  static void InitCore();
  static void ShutdownCore();

  // The executable the folder and module name are taken from; null or empty (the default)
  // reads /proc/self/exe. Tools and tests that run a program from another folder set it before
  // Init.
  static void SetExecutablePath(const char* path);
};
