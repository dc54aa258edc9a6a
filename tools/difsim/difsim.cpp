// Difsim: the calculator of constant-wavelength neutron and X-ray powder
// patterns of a structure, or of a supercell with randomly displaced atoms.
#include "difsim_main_window.h"
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Difsim
  The powder pattern of a structure (a CFL or CIF file chosen in its window),
  or of a supercell with displaced atoms; takes no argument.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(difsim_main_window::difsim_main());
}
