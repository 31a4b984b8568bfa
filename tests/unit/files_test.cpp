#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/error_of.h"
#include "support/fake_host.h"

namespace {

class FilesTest : public DoorTest {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(tempDir + "/" + name, std::ios::binary) << bytes;
  }
};

// Whatever stands in place of a file, opening answers at once, and only a
// regular file is read.
TEST_F(FilesTest, OnlyRegularFilesOpen) {
  Write("PLAIN.TXT", "line\r\n");
  ASSERT_EQ(mkfifo((tempDir + "/PIPE.TXT").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((tempDir + "/DIR.TXT").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", (tempDir + "/ZERO.TXT").c_str()), 0);
  const struct {
    const char* name;
    std::optional<platform::FileError> error;
  } cases[] = {
      {"plain.txt", std::nullopt},
      {"PIPE.TXT", platform::FileError::kAccessDenied},
      {"DIR.TXT", platform::FileError::kAccessDenied},
      {"ZERO.TXT", platform::FileError::kAccessDenied},
      {"MISSING.TXT", platform::FileError::kNotFound},
  };
  for (const auto& c : cases) {
    platform::FileReader reader;
    EXPECT_EQ(ErrorOf(reader.Open(files, c.name)), c.error) << c.name;
    EXPECT_EQ(reader.IsOpen(), !c.error) << c.name;
    EXPECT_EQ(ErrorOf(files.ReadFileBytes(c.name)), c.error) << c.name;
  }
}

// A log is appended only to a regular file: a link planted in its place is
// not followed (a script it points to stays as it was), and a FIFO never
// holds the door, with or without a reader.
TEST_F(FilesTest, AppendingTakesOnlyARegularFile) {
  Write("SCRIPT.SH", "#!/bin/sh\n");
  ASSERT_EQ(symlink((tempDir + "/SCRIPT.SH").c_str(), (tempDir + "/LINK.LOG").c_str()), 0);
  ASSERT_EQ(symlink((tempDir + "/NEW.SH").c_str(), (tempDir + "/DANGLING.LOG").c_str()), 0);
  ASSERT_EQ(mkfifo((tempDir + "/PIPE.LOG").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((tempDir + "/READ.LOG").c_str(), 0600), 0);
  const int reader = open((tempDir + "/READ.LOG").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(mkdir((tempDir + "/DIR.LOG").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::optional<platform::FileError> error;
  } cases[] = {
      {"PLAIN.LOG", std::nullopt},
      {"LINK.LOG", platform::FileError::kNotAFile},
      {"DANGLING.LOG", platform::FileError::kNotAFile},
      {"PIPE.LOG", platform::FileError::kNotAFile},
      {"READ.LOG", platform::FileError::kNotAFile},
      {"DIR.LOG", platform::FileError::kAccessDenied},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(files.AppendBytes(c.name, "caller's text\r\n")), c.error) << c.name;
  char buffer[64];
  EXPECT_LE(read(reader, buffer, sizeof buffer), 0);
  close(reader);
  EXPECT_EQ(files.ReadFileBytes("SCRIPT.SH").value_or(""), "#!/bin/sh\n");
  EXPECT_FALSE(files.FileExists("NEW.SH"));
  EXPECT_EQ(files.ReadFileBytes("PLAIN.LOG").value_or(""), "caller's text\r\n");
}

// A replaced file (EXITINFO.BBS) takes the permission bits of the regular
// file it replaces, never its set-id bits; a link is replaced, not
// followed, and the new file is made with the umask.
TEST_F(FilesTest, AReplacedFileLooksAtTheLinkItself) {
  const mode_t mask = umask(027);
  Write("PRIVATE", "secret");
  chmod((tempDir + "/PRIVATE").c_str(), 0600);
  Write("SETUID", "program");
  chmod((tempDir + "/SETUID").c_str(), 04755);
  ASSERT_EQ(symlink((tempDir + "/PRIVATE").c_str(), (tempDir + "/TO-PRIVATE").c_str()), 0);
  ASSERT_EQ(symlink((tempDir + "/SETUID").c_str(), (tempDir + "/TO-SETUID").c_str()), 0);
  Write("OWN", "old");
  chmod((tempDir + "/OWN").c_str(), 06644);
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {
      {"TO-PRIVATE", 0640}, {"TO-SETUID", 0640}, {"OWN", 0644}, {"NEW", 0640},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(files.ReplaceFile(c.name, "new bytes")) << c.name;
    struct stat st {};
    ASSERT_EQ(lstat((tempDir + "/" + c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(files.ReadFileBytes(c.name).value_or(""), "new bytes") << c.name;
  }
  umask(mask);
  EXPECT_EQ(files.ReadFileBytes("PRIVATE").value_or(""), "secret");
  EXPECT_EQ(files.ReadFileBytes("SETUID").value_or(""), "program");
}

TEST_F(FilesTest, OverlongLineKeepsItsStartAndSkipsTheRest) {
  Write("LONG.TXT", std::string(100000, 'x') + "\r\nnext\nlast");
  platform::FileReader reader;
  ASSERT_TRUE(reader.Open(files, "LONG.TXT"));
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, 10));
  EXPECT_EQ(line, std::string(10, 'x'));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "next");
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(reader.ReadLine(line));
}

// A text file far larger than any the door expects ends at the bound; a
// seek reads it again from the start.
TEST_F(FilesTest, TextReadingEndsAtTheBound) {
  const std::string path = tempDir + "/HUGE.TXT";
  Write("HUGE.TXT", "a\r\n");
  ASSERT_EQ(truncate(path.c_str(), platform::FileReader::kMaxTextBytes + (1 << 20)), 0);
  platform::FileReader reader;
  ASSERT_TRUE(reader.Open(files, "HUGE.TXT"));
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "a");
  int lines = 0;
  while (reader.ReadLine(line)) ++lines;
  EXPECT_EQ(lines, 1);
  ASSERT_TRUE(reader.Seek(0));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "a");
}

}  // namespace

// A mapped drive letter leads into its directory in either case, an unmapped
// one is dropped, and a map belongs to its own Files only.
TEST_F(FilesTest, DriveLettersGoThroughTheirOwnMap) {
  ASSERT_EQ(mkdir((tempDir + "/bbs").c_str(), 0700), 0);
  Write("bbs/Door.Sys", "1\r\n");
  files.MapDrive('c', tempDir + "/bbs");
  files.MapDrive('D', tempDir + "/");
  const struct {
    const char* dosPath;
    std::string hostPath;
  } cases[] = {
      {"C:\\DOOR.SYS", tempDir + "/bbs/DOOR.SYS"},
      {"c:DOOR.SYS", tempDir + "/bbs/DOOR.SYS"},
      {"D:\\BBS\\NODE1", tempDir + "/BBS/NODE1"},
      {"E:\\DOOR.SYS", "/DOOR.SYS"},
      {"NAME.", "NAME"},
  };
  for (const auto& c : cases) EXPECT_EQ(files.HostPath(c.dosPath), c.hostPath) << c.dosPath;
  EXPECT_EQ(files.ReadFileBytes("C:\\DOOR.SYS").value_or(""), "1\r\n");
  EXPECT_EQ(files.FindExisting("d:\\BBS\\DOOR.SYS"), tempDir + "/bbs/Door.Sys");

  const platform::Files unmapped;
  EXPECT_EQ(unmapped.HostPath("C:\\DOOR.SYS"), "/DOOR.SYS");
}
