// tridraw, the 3-D structure viewer: tridraw [file.tdw | file.cfl].
#include "tdw_main.h"

int main(int argc, char** argv) { return tdw_main::tridraw_main(argc, argv); }
