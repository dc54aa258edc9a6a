// Overlatt: superstructure cells and propagation vectors from observed
// superstructure or satellite reflections.

#include "second_kit.h"
#include "wovl_lat.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  second_kit::initialize_realwin(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return overlatt_var::overlatt_main(arguments);
}
