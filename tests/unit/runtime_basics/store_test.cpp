#include "runtime/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "runtime/error.h"
#include "tests/support/odd_files.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::OddFile;

constexpr const char* kApp = "Unofficial Grimvault Screen Saver";
constexpr const char* kSection = "Preferences";

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "grimstore.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    folder_ = (base_ / "grimsaver").string();
  }
  void TearDown() override {
    std::error_code ec;
    for (auto& entry : fs::recursive_directory_iterator(base_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(base_, ec);
  }

  std::string iniPath() const { return folder_ + "/" + kApp + ".ini"; }

  void writeIni(const std::string& content) const {
    fs::create_directories(folder_);
    std::ofstream(iniPath(), std::ios::binary) << content;
  }
  std::string readIni() const {
    std::ifstream in(iniPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::int32_t saveError(const SettingsStore& store, const std::string& key,
                                const std::string& value) {
    try {
      store.save(kApp, kSection, key, value);
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }

  fs::path base_;
  std::string folder_;
};

TEST_F(StoreTest, AwkwardValuesRoundTrip) {
  const std::string values[] = {
      "",
      "plain",
      "C:\\Program Files\\Grim\\",
      "a=b=c",
      "line1\r\nline2",
      "\r",
      "\n\n",
      "  leading blanks",
      "trailing blanks  ",
      " ",
      "\ttab\t",
      "[NotASection]",
      ";not a comment",
      "#not a comment",
      "\x80\xE9\xFF\x81\x8D\x9D",
      std::string("nul\0inside", 10),
      "\\x41 is not A",
      "\\",
      "\\n",
      "\x7F\x01",
  };
  SettingsStore store(folder_);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    store.save(kApp, kSection, "Key" + std::to_string(i), values[i]);
  }
  SettingsStore reader(folder_);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reader.get(kApp, kSection, "Key" + std::to_string(i)), values[i]);
  }
}

TEST_F(StoreTest, AwkwardKeysAndSectionsRoundTrip) {
  const std::string names[] = {"Key=With=Equals", "[Bracket",  ";semi",     "#hash",   " spaced ",
                               "back\\slash",     "new\nline", "\xE9t\xE9", "Sec]tion"};
  SettingsStore store(folder_);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    store.save(kApp, names[i], names[i], "v" + std::to_string(i));
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(store.get(kApp, names[i], names[i]), "v" + std::to_string(i));
  }
}

TEST_F(StoreTest, MissingThingsReadAsEmpty) {
  SettingsStore store(folder_);
  EXPECT_EQ(store.get(kApp, kSection, "Path"), "");  // no folder at all
  store.save(kApp, kSection, "Path", "/opt/grim/");
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "");
  EXPECT_EQ(store.get(kApp, "Other", "Path"), "");
  EXPECT_EQ(store.get("Other App", kSection, "Path"), "");
}

TEST_F(StoreTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  writeIni("[preferences]\n  VoLuMe = 5\nThunder=1\n");
  SettingsStore store(folder_);
  EXPECT_EQ(store.get(kApp, "PREFERENCES", "volume"), "5");
  store.save(kApp, kSection, "VOLUME", "7");
  store.save(kApp, kSection, "soundenabled", "0");
  EXPECT_EQ(readIni(), "[preferences]\n  VoLuMe =7\nThunder=1\nsoundenabled=0\n");
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "7");
}

TEST_F(StoreTest, FilesFromWindowsEditorsAreRead) {
  // A byte-order mark and CR LF line ends.
  writeIni("\xEF\xBB\xBF[Preferences]\r\nVolume=3\r\nPath=/opt/grim/\r\n");
  SettingsStore store(folder_);
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "3");
  EXPECT_EQ(store.get(kApp, kSection, "Path"), "/opt/grim/");
  store.save(kApp, kSection, "Volume", "4");
  EXPECT_EQ(readIni(), "\xEF\xBB\xBF[Preferences]\r\nVolume=4\nPath=/opt/grim/\r\n");
}

TEST_F(StoreTest, DamagedLinesAreSkippedOnReadingAndKeptOnWriting) {
  const std::string original =
      "garbage before any section\n"
      "Orphan=1\n"
      "[Preferences]\n"
      "Path=/opt/grim/\n"
      "this line has no equals sign\n"
      "Bad\\qEscape=1\n"
      "Volume=4000\n"
      "\n"
      "[Broken\n"
      "Thunder=1\n"
      "Nul\0Key=1\n"
      "Latin1=caf\xE9\n"
      "[Preferences]\n"
      "SoundEnabled=1\n"
      "Trunc=12"s;
  writeIni(original);
  SettingsStore store(folder_);
  EXPECT_EQ(store.get(kApp, kSection, "Path"), "/opt/grim/");
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "4000");
  EXPECT_EQ(store.get(kApp, kSection, "Thunder"), "");  // under the broken header
  EXPECT_EQ(store.get(kApp, kSection, "Orphan"), "");
  EXPECT_EQ(store.get(kApp, kSection, "Latin1"), "");
  EXPECT_EQ(store.get(kApp, kSection, "SoundEnabled"), "1");
  EXPECT_EQ(store.get(kApp, kSection, "Trunc"), "12");

  store.save(kApp, kSection, "Volume", "100");
  store.save(kApp, kSection, "NewKey", "new");
  store.save(kApp, kSection, "Trunc", "13");
  store.save(kApp, "Other", "K", "v");

  const std::string expected =
      "garbage before any section\n"
      "Orphan=1\n"
      "[Preferences]\n"
      "Path=/opt/grim/\n"
      "this line has no equals sign\n"
      "Bad\\qEscape=1\n"
      "Volume=100\n"
      "NewKey=new\n"
      "\n"
      "[Broken\n"
      "Thunder=1\n"
      "Nul\0Key=1\n"
      "Latin1=caf\xE9\n"
      "[Preferences]\n"
      "SoundEnabled=1\n"
      "Trunc=13\n"
      "\n"
      "[Other]\n"
      "K=v\n"s;
  EXPECT_EQ(readIni(), expected);
  EXPECT_EQ(store.get(kApp, kSection, "Path"), "/opt/grim/");
  EXPECT_EQ(store.get(kApp, kSection, "NewKey"), "new");
  EXPECT_EQ(store.get(kApp, "other", "k"), "v");
}

TEST_F(StoreTest, FileIsPrivateAndFolderIsCreatedPrivate) {
  folder_ = (base_ / "config" / "grimsaver").string();
  SettingsStore store(folder_);
  store.save(kApp, kSection, "Password", "4225");
  struct stat st {};
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(iniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file someone opened up is private again after the next save.
  ::chmod(iniPath().c_str(), 0644);
  store.save(kApp, kSection, "Password", "0");
  ASSERT_EQ(::stat(iniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Nothing but the settings and their lock is left behind.
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(kApp) + ".ini",
                                             std::string(kApp) + ".ini.lock"}));
}

TEST_F(StoreTest, ReadOnlyFolderRefusesTheSaveAndKeepsTheOldFile) {
  SettingsStore store(folder_);
  store.save(kApp, kSection, "Volume", "4000");
  const std::string before = readIni();
  // The save runs in a child so that, under root, it can drop to an ordinary user.
  ::chmod(base_.c_str(), 0755);
  ::chmod(iniPath().c_str(), 0666);
  ::chmod((iniPath() + ".lock").c_str(), 0666);
  ::chmod(folder_.c_str(), 0555);
  // The folder is the child's own, so that only its mode refuses the save.
  const uid_t me = ::geteuid();
  ASSERT_EQ(::chown(folder_.c_str(), me == 0 ? 65534 : me, -1), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    ::_exit(saveError(store, "Volume", "0"));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 70);
  EXPECT_EQ(readIni(), before);
  ::chown(folder_.c_str(), me, -1);
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "4000");
}

TEST_F(StoreTest, FolderThatIsAFileGivesAccessError) {
  std::ofstream(folder_) << "not a folder";
  SettingsStore store(folder_);
  EXPECT_EQ(saveError(store, "Volume", "1"), 75);
  EXPECT_EQ(store.get(kApp, kSection, "Volume"), "");
}

// Whatever stands at the file's name that is not a regular file of sensible size is an
// unreadable store: reading it neither waits nor runs without end, and a save leaves it alone.
TEST_F(StoreTest, UnreadableFileReadsEmptyAndIsNotOverwritten) {
  ::alarm(30);  // a FIFO read for real would wait for ever
  for (OddFile kind : testsupport::kOddFiles) {
    SCOPED_TRACE(testsupport::oddFileName(kind));
    fs::create_directories(folder_);
    ASSERT_TRUE(testsupport::makeOddFile(kind, iniPath()));
    const fs::file_status before = fs::symlink_status(iniPath());
    SettingsStore store(folder_);
    EXPECT_EQ(store.get(kApp, kSection, "Volume"), "");
    EXPECT_EQ(saveError(store, "Volume", "1"), 75);
    EXPECT_EQ(fs::symlink_status(iniPath()).type(), before.type());
    if (kind == OddFile::kHugeSparse) {
      EXPECT_EQ(fs::file_size(iniPath()), testsupport::kHugeFileBytes);
    }
  }
  ::alarm(0);
}

// Written by hand as the platform's profile files are: a backslash that starts no escape is
// itself, and a NUL ends what is read of its line.
TEST_F(StoreTest, HandWrittenLinesReadAsWritten) {
  struct Case {
    std::string line;
    std::string value;
  } cases[] = {
      {"K=C:\\Grim\\", "C:\\Grim\\"},
      {"K=/opt/grim\\", "/opt/grim\\"},
      {"K=C:\\\\Grim\\\\", "C:\\Grim\\"},  // doubled, as this store writes it
      {"K=\\q\\", "\\q\\"},
      {"K=\\x4", "\\x4"},
      {"K=\\xG1", "\\xG1"},
      {"K=\\x41\\t", "A\t"},
      {"K=140152\0junk"s, "140152"},
      {"K=140152\0\xFF\xFE\x01"s, "140152"},  // what follows the NUL need not even be text
      {"K=\0"
       "140152"s,
       ""},
      {"K\0=140152"s, ""},  // the line ends before its '='
  };
  SettingsStore store(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeIni("[Preferences]\n" + c.line + "\nOther=1\n");
    EXPECT_EQ(store.get(kApp, kSection, "K"), c.value);
    EXPECT_EQ(store.get(kApp, kSection, "Other"), "1");
  }
}

TEST_F(StoreTest, FolderOfAnotherUserOrOpenToOthersIsRefused) {
  struct Case {
    mode_t mode;
    bool otherOwner;
    bool refused;
  } cases[] = {
      {0700, false, false}, {0750, false, false}, {0770, false, true},
      {0702, false, true},  {0700, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.otherOwner ? " other" : ""));
    if (c.otherOwner && ::geteuid() != 0) {
      std::cout << "needs root to give a folder to another user\n";
      continue;
    }
    writeIni("[Preferences]\nVolume=3\n");
    ASSERT_EQ(::chmod(folder_.c_str(), c.mode), 0);
    ASSERT_EQ(::chown(folder_.c_str(), c.otherOwner ? 65534 : ::geteuid(), -1), 0);
    SettingsStore store(folder_);
    EXPECT_EQ(store.get(kApp, kSection, "Volume"), c.refused ? "" : "3");
    EXPECT_EQ(saveError(store, "Volume", "4"), c.refused ? 70 : 0);
    EXPECT_EQ(readIni(), c.refused ? "[Preferences]\nVolume=3\n" : "[Preferences]\nVolume=4\n");
    ::chown(folder_.c_str(), ::geteuid(), -1);
    ::chmod(folder_.c_str(), 0700);
  }
}

TEST_F(StoreTest, LinkAtTheLockFileIsNotFollowed) {
  const std::string lock = iniPath() + ".lock";
  const std::string victim = (base_ / "victim").string();
  std::ofstream(victim) << "keep";
  for (const std::string& target : {victim, (base_ / "planted").string()}) {
    SCOPED_TRACE(target);
    writeIni("[Preferences]\nVolume=3\n");
    fs::remove(lock);
    fs::create_symlink(target, lock);
    SettingsStore store(folder_);
    EXPECT_EQ(saveError(store, "Volume", "4"), 75);
    EXPECT_EQ(readIni(), "[Preferences]\nVolume=3\n");
  }
  EXPECT_FALSE(fs::exists(base_ / "planted"));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(StoreTest, TemporariesOfAKilledSaveAreRemovedByTheNextSave) {
  writeIni("[Preferences]\nPassword=4225\n");
  const std::string left = iniPath() + ".tmp-Ab12Cd";
  std::ofstream(left) << "[Preferences]\nPassword=4225\n";
  // Names of the user's that only look alike stay.
  const std::string kept[] = {iniPath() + ".tmp-Ab12Cde", iniPath() + ".backup",
                              folder_ + "/Other.ini.tmp-Ab12Cd"};
  for (const std::string& name : kept) std::ofstream(name) << "mine";
  SettingsStore store(folder_);
  EXPECT_TRUE(fs::exists(left)) << "reading changes nothing";
  store.get(kApp, kSection, "Password");
  EXPECT_TRUE(fs::exists(left));
  store.save(kApp, kSection, "Password", "0");
  EXPECT_FALSE(fs::exists(left));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

TEST_F(StoreTest, EmptyNamesAreInvalid) {
  SettingsStore store(folder_);
  const auto errorOf = [&](const char* app, const char* section, const char* key) {
    try {
      store.save(app, section, key, "x");
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(errorOf("", kSection, "K"), kErrInvalidCall);
  EXPECT_EQ(errorOf(kApp, "", "K"), kErrInvalidCall);
  EXPECT_EQ(errorOf(kApp, kSection, ""), kErrInvalidCall);
  EXPECT_EQ(errorOf("../escape", kSection, "K"), kErrInvalidCall);
  EXPECT_FALSE(fs::exists(base_ / "escape.ini"));
}

TEST_F(StoreTest, ConcurrentWritersLoseNoKey) {
  constexpr int kWriters = 6;
  constexpr int kKeys = 40;
  SettingsStore store(folder_);
  store.save(kApp, kSection, "Path", "/opt/grim/");
  // The writers start together: each blocks until the parent closes the pipe.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) > 0) {
      }
      for (int k = 0; k < kKeys; ++k) {
        if (saveError(store, "W" + std::to_string(w) + "K" + std::to_string(k), "x") != 0) {
          ::_exit(1);
        }
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(store.get(kApp, kSection, "Path"), "/opt/grim/");
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(store.get(kApp, kSection, "W" + std::to_string(w) + "K" + std::to_string(k)), "x");
    }
  }
}

TEST(StoreFolder, DefaultFolderFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "";
  std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/tester", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(SettingsStore::defaultFolder(), "/xdg/config/grimsaver");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(SettingsStore::defaultFolder(), "/home/tester/.config/grimsaver");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(SettingsStore::defaultFolder(), "/home/tester/.config/grimsaver");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsStore::defaultFolder(), "/home/tester/.config/grimsaver");

  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace rt
