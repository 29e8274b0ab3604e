// The floor a converter cannot go below: read the input file once and write
// the same number of bytes into the same files as a conversion did, one
// open, write and close per file, nothing else. The content is the input's
// bytes over and over; what the disk and the kernel cost is the same.
//
//   copy_floor INPUT MANIFEST OUTDIR
//
// MANIFEST has one "size relative/path" line per file to write; folders are
// made as needed below OUTDIR.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ReadAll(const char* path, std::string& bytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 16];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return got == 0;
}

void MakeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0777);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT MANIFEST OUTDIR\n", argv[0]);
    return 2;
  }
  std::string input;
  if (!ReadAll(argv[1], input) || input.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::ifstream manifest(argv[2]);
  const std::string outDir = std::string(argv[3]) + "/";
  size_t size;
  std::string name;
  long files = 0;
  while (manifest >> size >> name) {
    const std::string path = outDir + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT) {
      MakeParents(path);
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
      std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    // One write per file, as long as the input holds enough bytes.
    for (size_t left = size; left > 0;) {
      const ssize_t written = ::write(fd, input.data(), left < input.size() ? left : input.size());
      if (written <= 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
      }
      left -= static_cast<size_t>(written);
    }
    ::close(fd);
    ++files;
  }
  std::printf("%ld files\n", files);
  return 0;
}
