// The stop-request file quarvel.tmp: another program or the user asks a
// running refinement to finish after its current cycle, or to stop and show
// a box, by writing one line into it. The program only reads the file.
#ifndef STOP_REQUEST_H
#define STOP_REQUEST_H

#include <string>

namespace run_driver {

// Where the file is looked for: in the folder named by QUARVEL, else in the
// current directory.
std::string Stop_Request_Path();

// Reads the request after a cycle: "QUARVEL FINISH REQUIRED" makes cycle
// NCY + 1 (the cycles end and the final output is written); "QUARVEL STOP
// REQUIRED" shows "QUARVEL INTERRUPTED" and the run goes on; any other line,
// a missing or unreadable file, is no request.
void Check_Stop_Request(int& cycle);

}  // namespace run_driver

#endif
