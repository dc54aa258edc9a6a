// The file system's own time for the output files of a short qvrun job: five
// files of the sizes a PbSO4 NCY 1 run writes (.out, .sum, .pcr, .tdw, .prf)
// replaced the way the run time commits a file (a new temporary beside it,
// written, closed and renamed over the old one), thirty times with a pause
// between rounds. Prints the fastest and the mean round. The first argument
// names the folder to work in (a fresh one is made there and removed); the
// default is /tmp. Comparing the disk with a memory file system (/dev/shm)
// shows what the disk adds to every run, e.g. the wait for its discard of
// the replaced files' blocks where it is mounted with online discard.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  std::string folder = std::string(argc > 1 ? argv[1] : "/tmp") + "/bench_file_replace.XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror(folder.c_str());
    return 1;
  }
  const char* names[] = {"job.out", "job.sum", "job.pcr", "job1.tdw", "job.prf"};
  const std::size_t sizes[] = {48018, 5622, 3926, 638, 160077};
  const std::vector<char> text(*std::max_element(std::begin(sizes), std::end(sizes)), 'x');
  const int rounds = 30;
  double best = 1e9, total = 0;
  bool failed = false;
  for (int round = 0; round <= rounds && !failed; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5 && !failed; ++i) {
      const std::string path = folder + "/" + names[i], temporary = folder + "/." + names[i] + ".new";
      const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      failed = fd < 0 || write(fd, text.data(), sizes[i]) != static_cast<ssize_t>(sizes[i]);
      if (fd >= 0) failed = close(fd) != 0 || failed;
      failed = failed || rename(temporary.c_str(), path.c_str()) != 0;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round > 0) {  // the first round creates the files: it replaces none
      best = std::min(best, ms);
      total += ms;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (failed) std::perror(folder.c_str());
  for (const char* name : names) {
    unlink((folder + "/" + name).c_str());
    unlink((folder + "/." + name + ".new").c_str());
  }
  rmdir(folder.c_str());
  if (failed) return 1;
  std::printf("%s: five output files replaced, best %.2f ms, mean %.2f ms a round\n", argc > 1 ? argv[1] : "/tmp",
              best, total / rounds);
  return 0;
}
