// Orbiscope, the reciprocal-space visualizer: Orbiscope [file]. The file's
// folder becomes the working directory; the file is opened by the Open command.
#include "orsc_init.h"
#include "runtime_options.h"

namespace {

constexpr const char* Usage = R"(Usage: Orbiscope [file]
  The reciprocal-space visualizer: the file's folder becomes the working
  folder, and the file is opened by the Open command.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  return orsc_init::orbiscope_main(argc, argv);
}
