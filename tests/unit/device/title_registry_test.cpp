#include "device/title_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "temp_dir.h"

namespace device {
namespace {

// The pid of a process that has ended.
long deadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class TitleRegistryTest : public ::testing::Test {
 protected:
  std::string folder() const { return dir_.file("windows"); }
  testing::TempDir dir_;
};

TEST_F(TitleRegistryTest, MatchesWholeTitlesWithoutCase) {
  TitleRegistry reg(folder(), ::getpid());
  ASSERT_TRUE(reg.shared());
  reg.add(1, "Grim Saver Setup");
  EXPECT_TRUE(reg.find("Grim Saver Setup"));
  EXPECT_TRUE(reg.find("GRIM saver setup"));
  EXPECT_FALSE(reg.find("Grim Saver"));
  EXPECT_FALSE(reg.find("Grim Saver Setup "));
  EXPECT_FALSE(reg.find(""));
  // Only ASCII letters fold: Windows-1252 \xC9 and \xE9 are different titles.
  reg.add(2, "Caf\xE9");
  EXPECT_TRUE(reg.find("CAF\xE9"));
  EXPECT_FALSE(reg.find("CAF\xC9"));

  reg.add(1, "Renamed");
  EXPECT_FALSE(reg.find("Grim Saver Setup"));
  EXPECT_TRUE(reg.find("renamed"));
  reg.remove(1);
  EXPECT_FALSE(reg.find("Renamed"));
  reg.removeAll();
  EXPECT_FALSE(reg.find("Caf\xE9"));
}

TEST_F(TitleRegistryTest, AnotherProcessSeesTheTitleUntilItGoes) {
  TitleRegistry mine(folder(), ::getpid());
  auto other = std::make_unique<TitleRegistry>(folder(), static_cast<long>(::getppid()));
  other->add(7, "Grimvault");
  EXPECT_TRUE(mine.find("grimvault"));
  struct stat st {};
  ASSERT_EQ(::stat((folder() + "/" + std::to_string(::getppid()) + "-7").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  other.reset();  // its titles leave with it
  EXPECT_FALSE(mine.find("Grimvault"));
}

TEST_F(TitleRegistryTest, IgnoresFilesOfEndedProcessesAndStrayNames) {
  TitleRegistry reg(folder(), ::getpid());
  const std::string stale = folder() + "/" + std::to_string(deadPid()) + "-1";
  std::ofstream(stale) << "Left Behind";
  // The name of a process that lives, such as one given a killed saver's id: nobody holds it.
  const std::string reused = folder() + "/" + std::to_string(::getppid()) + "-2";
  std::ofstream(reused) << "Pid Reused";
  std::ofstream(folder() + "/garbage") << "Stray";
  std::ofstream(folder() + "/.new-" + std::to_string(::getppid()) + "-3") << "Half";
  EXPECT_FALSE(reg.find("Left Behind"));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(reg.find("Pid Reused"));
  EXPECT_FALSE(std::filesystem::exists(reused));
  EXPECT_FALSE(reg.find("Stray"));
  EXPECT_FALSE(reg.find("Half"));
}

// A saver killed outright leaves its entry behind; once it is gone the entry no longer counts.
TEST_F(TitleRegistryTest, AnEntryCountsOnlyWhileItsProcessLives) {
  TitleRegistry mine(folder(), ::getpid());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TitleRegistry saver(folder(), ::getpid());
    saver.add(1, "Unofficial Grimvault Screen Saver Main Form");
    ::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  EXPECT_TRUE(mine.find("Unofficial Grimvault Screen Saver Main Form"));

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string entry = folder() + "/" + std::to_string(child) + "-1";
  ASSERT_TRUE(std::filesystem::exists(entry)) << "nobody cleaned up after the killed run";
  EXPECT_FALSE(mine.find("Unofficial Grimvault Screen Saver Main Form"));
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(TitleRegistryTest, AnEndedRunWithoutCleanUpLeavesNothingThatCounts) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TitleRegistry saver(folder(), ::getpid());
    saver.add(4, "Grimvault");
    ::_exit(0);  // no destructor runs
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Its pid stands for a live process now, as a reused one would.
  const std::string reused = folder() + "/" + std::to_string(::getppid()) + "-4";
  std::filesystem::rename(folder() + "/" + std::to_string(child) + "-4", reused);
  TitleRegistry later(folder(), ::getpid());
  EXPECT_FALSE(later.find("Grimvault"));
  EXPECT_FALSE(std::filesystem::exists(reused));
}

TEST_F(TitleRegistryTest, RefusesAFolderThatIsNotPrivatelyOurs) {
  // A link where the folder should be, as another user could plant in a shared folder.
  std::filesystem::create_directory(dir_.file("elsewhere"));
  std::filesystem::create_directory_symlink(dir_.file("elsewhere"), folder());
  TitleRegistry reg(folder(), ::getpid());
  EXPECT_FALSE(reg.shared());
  reg.add(1, "Own");
  EXPECT_TRUE(reg.find("own"));  // its own titles still count
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("elsewhere")));
}

TEST_F(TitleRegistryTest, RefusesAFolderOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to make a folder another user owns";
  std::filesystem::create_directory(folder());
  ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
  TitleRegistry reg(folder(), ::getpid());
  EXPECT_FALSE(reg.shared());
  reg.add(1, "Own");
  EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST(TitleRegistryFolderTest, FollowsXdgRuntimeDir) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/test", 1);
  EXPECT_EQ(TitleRegistry::defaultFolder(), "/run/user/test/grimsaver-windows");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(TitleRegistry::defaultFolder(),
            "/tmp/grimsaver-" + std::to_string(::getuid()) + "/windows");
  if (old != nullptr) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace device
