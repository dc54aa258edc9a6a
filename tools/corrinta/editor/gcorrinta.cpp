// gcorrinta, the editor of data-reduction control files: gcorrinta
// [path/file.red] opens the file (its folder becoming the working directory),
// edits it in one form, runs Corrinta on it and shows its output files.
#include "gcorrinta_main.h"
#include "runtime_options.h"

namespace {

constexpr const char* Usage = R"(Usage: gcorrinta [file.red]
  The editor of reduction files: opens the file (its folder becoming the
  working folder), edits it in one form and runs Corrinta on it.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  return gcorrinta_main::gcorrinta_main(argc, argv);
}
