// tridraw, the 3-D structure viewer: tridraw [file.tdw | file.cfl].
#include "runtime_options.h"
#include "tdw_main.h"

namespace {

constexpr const char* Usage = R"(Usage: tridraw [file.tdw | file.cfl]
  The 3-D structure viewer: atoms, bonds, polyhedra and moments of the
  structure given.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  // Must stay ahead of the viewer call: a true result ends the program with status 0 before
  // tridraw_main is entered.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  // The viewer's return value becomes the process exit status.
  return tdw_main::tridraw_main(argc, argv);
}
