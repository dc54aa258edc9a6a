// Overlatt: superstructure cells and propagation vectors from observed
// superstructure or satellite reflections.

#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "second_kit.h"
#include "wovl_lat.h"

#include <string>
#include <vector>

namespace {

// Why the window cannot be shown to anyone, or empty when it can: the program
// shows its results in its window and waits there for Enter, which needs a
// display that a user sees.
std::string no_display() {
  const auto variable = [](const char* name) {
    return runtime_system::get_environment_variable(name).value_or(std::string());
  };
  const std::string platform = variable("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal")
    return "the platform " + platform + " (QT_QPA_PLATFORM) shows no window";
  if (platform.empty() && variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty())
    return "neither DISPLAY nor WAYLAND_DISPLAY names one";
  return {};
}

constexpr const char* Usage = R"(Usage: Overlatt [file.sat]
  Superstructure cells and propagation vectors from the superstructure or
  satellite reflections of the file; shows its results in a window and
  needs a display that a user sees.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  if (const std::string why = no_display(); !why.empty()) {
    runtime_units::write_line(6, " => Overlatt shows its results in a window and needs a display: " + why);
    runtime_units::close_all_units();
    return 1;
  }
  second_kit::initialize_realwin(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return overlatt_var::overlatt_main(arguments);
}
