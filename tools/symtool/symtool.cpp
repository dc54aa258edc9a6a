// symtool, the symmetry calculator: the information, operators, Wyckoff
// positions, orbits, reflection conditions and cell metrics of a space group
// typed in any setting.
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "symtool_window.h"

namespace {

constexpr const char* Usage = R"(Usage: symtool
  The symmetry calculator: operators, Wyckoff positions, orbits, reflection
  conditions and metrics of a space group typed in any setting; takes no
  argument.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return symtool_window::symtool_main();
}
