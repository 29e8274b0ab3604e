#include "foundation/hnx_fileutils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "test_support.h"

namespace hnx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(PathParts, Table) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b/", "c.txt", ".txt"},
      {"c.tar.gz", "", "c.tar.gz", ".gz"},
      {"/a.d/noext", "/a.d/", "noext", ""},
      {"/a/", "/a/", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("/a.d/job.txt", ".ini"), "/a.d/job.ini");
  EXPECT_EQ(ChangeFileExt("/a.d/job", ".ini"), "/a.d/job.ini");
  EXPECT_EQ(ChangeFileExt("/a/hnx.log", ""), "/a/hnx");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST(FileQueries, FilesFoldersAndSizes) {
  TempDir dir;
  WriteFile(dir / "f.bin", std::string(1234, 'x'));
  EXPECT_TRUE(FileIsPresent(dir / "f.bin"));
  EXPECT_FALSE(FileIsPresent(dir.str()));
  EXPECT_FALSE(FileIsPresent(dir / "missing"));
  EXPECT_TRUE(DirectoryExists(dir.str()));
  EXPECT_FALSE(DirectoryExists(dir / "f.bin"));
  EXPECT_EQ(FileSizeOf(dir / "f.bin"), 1234);
  EXPECT_EQ(FileSizeOf(dir / "missing"), 0);
  EXPECT_EQ(FileSizeOf(dir.str()), 0);
  EXPECT_TRUE(ForceDirectories(dir / "x/y/z"));
  EXPECT_TRUE(DirectoryExists(dir / "x/y/z"));
  EXPECT_FALSE(ForceDirectories(dir / "f.bin/sub"));
}

TEST(ReadFileBytes, WholeFileOrTheSystemsReason) {
  TempDir dir;
  const std::string bytes("a\0b\r\n\xFF", 6);
  WriteFile(dir / "f", bytes);
  EXPECT_EQ(ReadFileBytes(dir / "f"), bytes);
  EXPECT_EQ(ReadFileBytes(dir / "f", 3), bytes.substr(0, 3));
  try {
    ReadFileBytes(dir / "missing");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "missing"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
  // Whatever stands in a file's place but is not one is refused at once: a
  // named pipe would otherwise wait for a writer, a device never ends.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const std::string& path : {dir / "pipe", std::string("/dev/zero"), dir.str()})
    EXPECT_THROW(ReadFileBytes(path), std::runtime_error) << path;
}

TEST(WriteFileAtomic, CreatesAndReplacesKeepingPermissions) {
  TempDir dir;
  const std::string path = dir / "job.txt";
  WriteFileAtomic(path, "first");
  EXPECT_EQ(ReadFile(path), "first");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  WriteFileAtomic(path, "second\r\n");
  EXPECT_EQ(ReadFile(path), "second\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir.str()), 1u);  // no temporary file left
}

// A link at the final path is replaced by the new file: in a folder that
// others can write, writing through a planted link would change the file it
// points to.
TEST(WriteFileAtomic, ReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  WriteFile(dir / "real.ini", "old");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  WriteFileAtomic(dir / "link.ini", "new");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadFile(dir / "link.ini"), "new");
  EXPECT_EQ(ReadFile(dir / "real.ini"), "old");
}

// A file the user made read-only is not replaced, not even by root (whom the
// permissions do not stop): the old content stays, no temporary file is left.
TEST(WriteFileAtomic, ReadOnlyTargetIsRefused) {
  TempDir dir;
  const std::string path = dir / "job.txt";
  WriteFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  try {
    WriteFileAtomic(path, "new");
    ADD_FAILURE() << "no exception";
  } catch (const EFileWriteError& e) {
    EXPECT_EQ(e.Error(), EACCES);
    EXPECT_EQ(e.Path(), path);
    EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(EntriesIn(dir.str()), 1u);
}

// While it is written, only its owner can read the new file; the final file
// gets the usual permissions (the umask's) or those of the file it replaces.
TEST(AtomicFile, TemporaryFileIsTheOwnersAlone) {
  TempDir dir;
  const std::string path = dir / "new.job";
  TAtomicFile file(path);
  file.Write("data");
  std::vector<std::string> temporaries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    temporaries.push_back(entry.path().string());
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_EQ(ExtractFileName(temporaries[0]).rfind(".new.job.tmp", 0), 0u) << temporaries[0];
  struct stat st;
  ASSERT_EQ(lstat(temporaries[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  file.Commit();
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  EXPECT_EQ(ReadFile(path), "data");
}

TEST(AtomicFile, DiscardedFileLeavesTheTargetAlone) {
  TempDir dir;
  const std::string path = dir / "job.txt";
  WriteFile(path, "old");
  {
    TAtomicFile file(path);
    file.Write("half");
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(EntriesIn(dir.str()), 1u);
}

// Temporary files of killed writers: removed only when the name is of the
// writer's pattern, the file old enough, owned by this user and its process
// gone; everything else stays.
TEST(RemoveStaleTemporaryFiles, OnlyOldOnesOfFinishedProcesses) {
  TempDir dir;
  const std::string dead = "99999999";  // above any process number the system gives
  const std::string alive = std::to_string(getpid());
  struct TCase {
    std::string name;
    bool old;
    bool removed;
  };
  const TCase cases[] = {
      {".JOB.job.tmp" + dead + "-0", true, true},
      {".M\xC3\x9CLLER.wre.tmp" + dead + "-17", true, true},
      {".JOB.job.tmp" + dead + "-1", false, false},   // young: a writer elsewhere may be busy
      {".JOB.job.tmp" + alive + "-2", true, false},   // its process still runs
      {"JOB.job.tmp" + dead + "-3", true, false},     // not hidden: not ours
      {".JOB.job.tmp" + dead, true, false},           // no counter
      {".JOB.job.tmpx-4", true, false},
      {".JOB.job.bak" + dead + "-5", true, false},
      {"JOB.job", true, false},
  };
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  for (const TCase& c : cases) {
    WriteFile(dir / c.name, "x");
    if (c.old) std::filesystem::last_write_time(dir / c.name, longAgo);
  }
  std::vector<std::string> removed = RemoveStaleTemporaryFiles(dir.str() + "/");
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected;
  for (const TCase& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    if (c.removed) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_TRUE(RemoveStaleTemporaryFiles(dir / "missing/").empty());
}

TEST(PathsAndTexts, PathsKeepTheirBytesTextsAreWindows1252) {
  // A path shown in a text: its characters as far as Windows-1252 has them.
  EXPECT_EQ(PathToText("/out/ausgabe-\xC3\xA4"), "/out/ausgabe-\xE4");
  EXPECT_EQ(PathToText("/out/\xE2\x82\xAC"), "/out/\x80");
  EXPECT_EQ(PathToText("/out/\xE4\xB8\xAD"), "/out/?");
  EXPECT_EQ(PathToText("/out/latin1-\xE4"), "/out/latin1-\xE4");  // no UTF-8: bytes kept
  EXPECT_EQ(TextToPath("W-\xC4\xD6\xDC"), "W-\xC3\x84\xC3\x96\xC3\x9C");
}

TEST(WriteFileAtomic, FailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  // The target is a folder with content: the final rename fails after the write.
  WriteFile(dir / "busy/inner.txt", "kept");
  EXPECT_THROW(WriteFileAtomic(dir / "busy", "data"), std::runtime_error);
  EXPECT_EQ(ReadFile(dir / "busy/inner.txt"), "kept");
  EXPECT_EQ(EntriesIn(dir.str()), 1u);

  try {
    WriteFileAtomic(dir / "no/such/folder/f.txt", "data");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "no/such/folder/f.txt"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
  }
}

TEST(WriteFileAtomic, ReadOnlyFolderKeepsTheOldFile) {
  if (test::RunningAsRoot()) {
    GTEST_SKIP() << "running as root: folder permissions do not stop writes";
  }
  TempDir dir;
  const std::string folder = dir / "locked";
  WriteFile(folder + "/job.txt", "old");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  try {
    WriteFileAtomic(folder + "/job.txt", "new");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
  }
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFile(folder + "/job.txt"), "old");
  EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST(CopyFileTo, RespectsFailIfExists) {
  TempDir dir;
  WriteFile(dir / "src", "source");
  WriteFile(dir / "dst", "target");
  EXPECT_FALSE(CopyFileTo(dir / "src", dir / "dst", true));
  EXPECT_EQ(ReadFile(dir / "dst"), "target");
  EXPECT_TRUE(CopyFileTo(dir / "src", dir / "dst", false));
  EXPECT_EQ(ReadFile(dir / "dst"), "source");
  EXPECT_TRUE(CopyFileTo(dir / "src", dir / "new", true));
  EXPECT_EQ(ReadFile(dir / "new"), "source");
  EXPECT_FALSE(CopyFileTo(dir / "missing", dir / "other", false));
  EXPECT_FALSE(FileIsPresent(dir / "other"));
  EXPECT_FALSE(CopyFileTo(dir / "src", dir / "no/folder/x", false));
  EXPECT_EQ(EntriesIn(dir.str()), 3u);
}

}  // namespace
}  // namespace hnx
