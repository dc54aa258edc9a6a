// gcorrinta, the editor of data-reduction control files: gcorrinta
// [path/file.red] opens the file (its folder becoming the working directory),
// edits it in one form, runs Corrinta on it and shows its output files.
#include "gcorrinta_main.h"

int main(int argc, char** argv) { return gcorrinta_main::gcorrinta_main(argc, argv); }
