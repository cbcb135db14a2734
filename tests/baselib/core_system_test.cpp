// Core start-up and shut-down. A process starts the core once, so every start-up runs in a child
// process of the test over a temporary installation; the child reports what it saw in a file.
#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <sstream>

#include "baselib/config.h"
#include "baselib/stringtable.h"
#include "baselib/system.h"
#include "core_test_support.h"
#include "engine/events.h"

namespace coretest {
namespace {

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> out;
  std::istringstream in(ReadBytes(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// A child process that started the core and holds it (and its instance lock) until End.
class HeldInstance {
 public:
  HeldInstance() = default;
  HeldInstance(const HeldInstance&) = delete;
  HeldInstance& operator=(const HeldInstance&) = delete;
  ~HeldInstance() {
    if (mPid > 0) End();
  }

  // Forks the child, which runs `start` (0: started) and then waits; returns once it has started
  // (deadline: a minute).
  template <class Body>
  void Start(Body start) {
    ASSERT_EQ(pipe(mReady), 0);
    ASSERT_EQ(pipe(mRelease), 0);
    std::fflush(nullptr);
    mPid = fork();
    if (mPid == 0) {
      if (start() != 0) _exit(1);
      char c = 'r';
      if (write(mReady[1], &c, 1) != 1) _exit(2);
      if (read(mRelease[0], &c, 1) != 1) _exit(3);
      BLSystem::Shutdown();
      _exit(0);
    }
    ASSERT_GT(mPid, 0);
    pollfd wait{mReady[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 60000), 1);
    char c = 0;
    ASSERT_EQ(read(mReady[0], &c, 1), 1);
  }

  // Lets the child shut down; answers its exit code (-1 when it did not exit normally).
  int End() {
    const char c = 'e';
    const bool told = write(mRelease[1], &c, 1) == 1;
    int status = 0;
    const bool waited = waitpid(mPid, &status, 0) == mPid;
    mPid = -1;
    for (int fd : {mReady[0], mReady[1], mRelease[0], mRelease[1]}) close(fd);
    return told && waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t mPid = -1;
  int mReady[2] = {-1, -1};
  int mRelease[2] = {-1, -1};
};

class SystemTest : public InstallFixture {
 protected:
  fs::path Executable() const { return bin_ / "zun"; }
  fs::path Log() const { return SaveFolder() / "zun.log"; }

  // Writes "name=value" lines for the parent.
  void Report(const std::map<std::string, std::string>& values) const {
    std::string text;
    for (const auto& [name, value] : values) text += name + "=" + value + "\n";
    WriteBytes(root_ / "report.txt", text);
  }
  std::map<std::string, std::string> ReadReport() const {
    std::map<std::string, std::string> out;
    for (const std::string& line : Lines(root_ / "report.txt")) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) out[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return out;
  }

  // Starts the core as the program "zun" of the installation; 1 when Init failed.
  int StartCore(const fs::path& executable) {
    BLSystem::SetExecutablePath(executable.c_str());
    return BLSystem::Init() ? 0 : 1;
  }
};

TEST_F(SystemTest, StartUpAndShutDownInTheirOrder) {
  const int code = RunInChild([&] {
    if (StartCore(Executable()) != 0) return 1;
    fs::copy_file(Log(), root_ / "after_init.log");
    Report({{"execdir", Utf8(fs_execdir.GetWString())},
            {"module", Utf8(s_modulename.GetWString())},
            {"logfile", Utf8(fs_logfile.GetWString())},
            {"cwd", fs::current_path().string()},
            {"savepath", Utf8(fs_savepath.GetWString())},
            {"user", s_username.GetString().GetText()},
            {"box", s_boxname.GetString().GetText()},
            {"running", BLSystem::IsRunning() ? "1" : "0"},
            {"strings", BLStringTable::GetInstance() != nullptr ? "1" : "0"},
            {"devices", BLFileSystem::GetDevice(u"save") != nullptr ? "1" : "0"}});
    s_debuglevel.SetInt(1);  // saved in the configuration at shut-down
    BLSystem::Shutdown();
    return BLSystem::IsRunning() || BLStringTable::GetInstance() != nullptr ||
                   BLFileSystem::GetDevice(u"local") != nullptr || BLGetConsole() != nullptr
               ? 2
               : 0;
  });
  ASSERT_EQ(code, 0);

  std::map<std::string, std::string> report = ReadReport();
  EXPECT_EQ(report["execdir"], bin_.string() + "/");
  EXPECT_EQ(report["module"], "zun");
  EXPECT_EQ(report["logfile"], SaveFolder().string() + "/zun.log");
  EXPECT_EQ(report["cwd"], bin_.string());
  EXPECT_EQ(report["savepath"], SaveFolder().string() + "/");
  EXPECT_NE(report["user"], "unknown");
  EXPECT_NE(report["box"], "unknown");
  EXPECT_EQ(report["running"], "1");
  EXPECT_EQ(report["strings"], "1");
  EXPECT_EQ(report["devices"], "1");

  // The log of the start-up begins with the file system and ends with the configuration.
  const std::vector<std::string> init = Lines(root_ / "after_init.log");
  ASSERT_GE(init.size(), 2u);
  EXPECT_EQ(init.front(), "Init Filesystem...");
  const auto firstCfg = std::find_if(init.begin(), init.end(), [](const std::string& line) { return StartsWith(line, "cfg: "); });
  ASSERT_NE(firstCfg, init.end());
  for (auto line = firstCfg; line != init.end(); ++line) EXPECT_TRUE(StartsWith(*line, "cfg: ")) << *line;
  EXPECT_NE(std::find(firstCfg, init.end(), "cfg: s_debuglevel = 2"), init.end());

  // Shut-down: the file system, then the console.
  const std::vector<std::string> all = Lines(Log());
  ASSERT_EQ(all.size(), init.size() + 2);
  EXPECT_EQ(all[all.size() - 2], "Destroy Filesystem...");
  EXPECT_EQ(all.back(), "Destroy Console...");
  EXPECT_TRUE(fs::is_directory(SaveFolder()));
  const std::string config = ReadBytes(SaveFolder() / "zun.cfg");
  EXPECT_FALSE(config.empty());

  // The next start reads the configuration back and starts a new log.
  ASSERT_EQ(RunInChild([&] {
              if (StartCore(Executable()) != 0) return 1;
              Report({{"debuglevel", std::to_string(s_debuglevel.GetInt())}});
              BLSystem::Shutdown();
              return 0;
            }),
            0);
  EXPECT_EQ(ReadReport()["debuglevel"], "1");
  const std::vector<std::string> second = Lines(Log());
  EXPECT_EQ(std::count(second.begin(), second.end(), "Init Filesystem..."), 1);
  EXPECT_NE(std::find(second.begin(), second.end(), "cfg: s_debuglevel = 1"), second.end());
}

TEST_F(SystemTest, InitTwiceChangesNothing) {
  const int code = RunInChild([&] {
    if (StartCore(Executable()) != 0) return 1;
    BLSystem::SetExecutablePath((root_ / "elsewhere" / "other").c_str());
    if (BLSystem::Init()) return 2;
    if (fs_execdir.GetWString() != BLWString(U16(bin_.string() + "/").c_str())) return 3;
    if (!BLSystem::IsRunning()) return 4;
    BLSystem::Shutdown();
    return 0;
  });
  EXPECT_EQ(code, 0);
  const std::vector<std::string> log = Lines(Log());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Init Filesystem..."), 1);
}

TEST_F(SystemTest, ASecondInstanceEndsAtOnce) {
  HeldInstance first;
  ASSERT_NO_FATAL_FAILURE(first.Start([&] { return StartCore(Executable()); }));

  const auto start = std::chrono::steady_clock::now();
  const int second = RunInChild([&] {
    StartCore(Executable());
    return 0;  // only reached when the guard let it through
  });
  EXPECT_EQ(second, 255);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Nothing of the second process reached the first one's log.
  const std::vector<std::string> log = Lines(Log());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Init Filesystem..."), 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "Init Filesystem..."), log.end());

  // Another program (another module name) is not kept out.
  EXPECT_EQ(RunInChild([&] {
              if (StartCore(bin_ / "tool") != 0) return 1;
              BLSystem::Shutdown();
              return 0;
            }),
            0);

  EXPECT_EQ(first.End(), 0);

  // Once the first has ended, the program starts again.
  EXPECT_EQ(RunInChild([&] {
              if (StartCore(Executable()) != 0) return 1;
              BLSystem::Shutdown();
              return 0;
            }),
            0);
}

// Without a usable application-data folder the save folder beside the installation serves
// everything the save folder holds: the log, the configuration and the instance lock, and the
// log says which folder was chosen.
TEST_F(SystemTest, WithoutAUsableDataFolderLogConfigAndLockShareTheFallback) {
  struct Case {
    const char* name;
    void (*environment)(const fs::path& root);
  };
  const Case cases[] = {
      {"no home and no data folder",
       [](const fs::path&) {
         unsetenv("HOME");
         unsetenv("XDG_DATA_HOME");
       }},
      {"the data folder is a file",
       [](const fs::path& root) {
         WriteBytes(root / "xdg-file", "not a folder");
         setenv("XDG_DATA_HOME", (root / "xdg-file").c_str(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(game_ / "save");
    const int code = RunInChild([&] {
      c.environment(root_);
      if (StartCore(bin_ / "game.exe") != 0) return 1;
      Report({{"module", Utf8(s_modulename.GetWString())},
              {"logfile", Utf8(fs_logfile.GetWString())},
              {"savepath", Utf8(fs_savepath.GetWString())},
              {"config", Utf8(BLConfigFilePath())},
              {"locked", fs::exists(game_ / "save" / "game.lock") ? "1" : "0"}});
      BLSystem::Shutdown();
      return 0;
    });
    ASSERT_EQ(code, 0);
    std::map<std::string, std::string> report = ReadReport();
    const std::string fallback = (bin_ / "../save/").string();
    EXPECT_EQ(report["module"], "game");
    EXPECT_EQ(report["savepath"], fallback);
    EXPECT_EQ(report["logfile"], (bin_ / "../save/game.log").string());
    EXPECT_EQ(report["config"], (bin_ / "../save/game.cfg").string());
    EXPECT_EQ(report["locked"], "1");
    const std::vector<std::string> log = Lines(game_ / "save" / "game.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Init Filesystem...");
    EXPECT_NE(std::find(log.begin(), log.end(), "Save folder: " + fallback), log.end());
    EXPECT_EQ(log.back(), "Destroy Console...");
    EXPECT_TRUE(fs::exists(game_ / "save" / "game.cfg"));
    EXPECT_FALSE(fs::exists(game_ / "log"));
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
  }
}

// The lock in the fallback folder keeps a second instance out just the same.
TEST_F(SystemTest, ASecondInstanceIsRefusedInTheFallbackFolderToo) {
  WriteBytes(root_ / "xdg-file", "not a folder");
  setenv("XDG_DATA_HOME", (root_ / "xdg-file").c_str(), 1);
  HeldInstance first;
  ASSERT_NO_FATAL_FAILURE(first.Start([&] { return StartCore(Executable()); }));
  EXPECT_TRUE(fs::exists(game_ / "save" / "zun.lock"));
  EXPECT_EQ(RunInChild([&] {
              StartCore(Executable());
              return 0;  // only reached when the guard let it through
            }),
            255);
  EXPECT_EQ(first.End(), 0);
}

// Temporary files that killed replacing writes left in the save folder go at the next start;
// files that merely look alike stay.
TEST_F(SystemTest, StaleTemporaryFilesLeaveTheSaveFolderAtStartUp) {
  struct Case {
    fs::path file;
    bool stale;
  };
  const Case cases[] = {
      {SaveFolder() / "zun.cfg.tmp.a1B2c3", true},
      {SaveFolder() / "quick.ksv.tmp.ZZZZZZ", true},
      {SaveFolder() / "maps" / "town.zqm.tmp.x9y8z7", true},
      {SaveFolder() / "quick.ksv", false},
      {SaveFolder() / "notes.tmp.txt", false},
      {SaveFolder() / "short.tmp.abc", false},
  };
  for (const Case& c : cases) WriteBytes(c.file, "bytes");
  const int code = RunInChild([&] {
    if (StartCore(Executable()) != 0) return 1;
    BLSystem::Shutdown();
    return 0;
  });
  ASSERT_EQ(code, 0);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.stale) << c.file;
  const std::vector<std::string> log = Lines(Log());
  EXPECT_NE(std::find(log.begin(), log.end(), "Removed 3 stale temporary files from the save folder"), log.end());
}

// A configuration that cannot be written is said on the console and in the log.
TEST_F(SystemTest, AConfigurationThatCannotBeSavedIsReported) {
  const int code = RunInChild([&] {
    if (StartCore(Executable()) != 0) return 1;
    // A folder where the configuration file should be: the replacing write cannot rename.
    fs::create_directories(SaveFolder() / "zun.cfg" / "blocked");
    BLSystem::Shutdown();
    return 0;
  });
  ASSERT_EQ(code, 0);
  const std::vector<std::string> log = Lines(Log());
  const std::string expected = "?The configuration could not be saved to \"" + (SaveFolder() / "zun.cfg").string() + "\"";
  EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end());
}

// Counts the events the pump dispatches.
class CountingListener : public eng::EventListener {
 public:
  void OnEvent(const eng::Event&) override { ++count; }
  int count = 0;
};

TEST_F(SystemTest, PumpMessagesEndsTheRunAtAQuitRequest) {
  const int code = RunInChild([&] {
    if (StartCore(Executable()) != 0) return 1;
    if (!BLSystem::PumpMessages()) return 2;  // no pump: nothing to do
    CountingListener listener;
    eng::ClearEvents();
    eng::AddEventListener(&listener);
    BLSystem::SetMessagePump(&eng::PumpMessages);
    eng::PostEvent(eng::Event::Key(eng::Scancode::A, true));
    eng::PostEvent(eng::Event::Of(eng::EventType::Quit));
    eng::PostEvent(eng::Event::Key(eng::Scancode::A, false));
    if (BLSystem::PumpMessages()) return 3;
    if (BLSystem::IsRunning() || listener.count != 2) return 4;
    // The event after the quit request waits for the next pump.
    if (!BLSystem::PumpMessages() || listener.count != 3) return 5;
    BLSystem::SetMessagePump(nullptr);
    eng::RemoveEventListener(&listener);
    // The services still exist until the shut-down.
    if (BLFileSystem::GetDevice(u"base") == nullptr) return 6;
    BLSystem::Shutdown();
    return 0;
  });
  EXPECT_EQ(code, 0);

  EXPECT_EQ(RunInChild([&] {
              if (StartCore(Executable()) != 0) return 1;
              BLSystem::Quit();
              const bool stopped = !BLSystem::IsRunning();
              BLSystem::Shutdown();
              return stopped ? 0 : 2;
            }),
            0);
}

}  // namespace
}  // namespace coretest
