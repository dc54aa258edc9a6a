// sgpick: the space groups compatible with the systematic absences of a list
// of observed reflections, single-crystal or powder, ranked and listed.
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "sgpick_dialog.h"

namespace {

constexpr const char* Usage = R"(Usage: sgpick [settings-file]
  The space groups allowed by the absences of a reflection list (SHELX, free,
  CIF or powder), ranked; the reflection file is chosen in its form.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(sgpick_dialog::sgpick_main());
}
