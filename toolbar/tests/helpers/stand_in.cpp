// A stand-in for the programs the toolbar starts: appends one line to the file
// that TQV_STAND_IN_LOG names, its process number, the name it was started
// under and its arguments, separated by "|", so that a test reads what each
// program received and, from the process numbers, the order of the starts.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("TQV_STAND_IN_LOG");
  if (!log) return 2;
  std::string name = argv[0];
  name.erase(0, name.find_last_of('/') + 1);
  std::string line = std::to_string(getpid()) + "|" + name;
  for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
  line += "\n";
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return 1;
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written ? 0 : 1;
}
