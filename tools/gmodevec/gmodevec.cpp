// gmodevec: the graphical front end of the irreps program Modevec. It edits
// the .smb input of Modevec, runs Modevec on it and shows its results.
#include "gmodevec_main_window.h"
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: gmodevec [file.smb]
  The form of Modevec's jobs: edits the .smb job given, runs Modevec on it
  and shows its results.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(gmodevec_main_window::gmodevec_main());
}
