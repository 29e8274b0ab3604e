#include "foundation/hnx_fileutils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

TEST(WriteFileAtomic, WritesThroughASymbolicLink) {
  TempDir dir;
  WriteFile(dir / "real.ini", "old");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  WriteFileAtomic(dir / "link.ini", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadFile(dir / "real.ini"), "new");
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
