// densivue: the graphical front end of the Fourier map programs. It edits
// Fourier control files, runs fourier on them and draws the maps it writes.
#include "densivue_main_window.h"
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: densivue [job.inp]
  Edits the Fourier job given, runs fourier on it and draws the maps in 2-D
  and 3-D.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(densivue_main_window::densivue_main());
}
