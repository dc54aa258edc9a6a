// gnexdist: the graphical front end of the bond-distance program nexdist. It
// edits the job's input file, runs nexdist on it and shows its results.
#include "gnexdist_main_window.h"
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: gnexdist [file.cfl | file.cif]
  The form of bond-distance jobs: edits the job, runs nexdist (not part of
  the suite) on it and shows its results.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(gnexdist_main_window::gnexdist_main());
}
