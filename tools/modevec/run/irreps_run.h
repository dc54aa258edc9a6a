// The run of the irreps program Modevec: the code of the run and its files,
// the reading of the keyword input with everything that must happen before
// the per-site calculations, and the per-site calculations themselves.
//
// Command line: one optional argument, the code. A code with an extension
// names the input file itself; otherwise code.cfl is read when it exists and
// code.smb when not. The listing goes to code.mvb and the blocks of
// control-file lines to code.qv, both replacing earlier files.
//
// Input keywords (the first word of a line, any case; "!" or "#" starts a
// comment line): TITLE text; SPGR symbol; GEN generators separated by ";";
// LITTLE_GROUP or FULL_GROUP_IR with its block of operators and matrices;
// KVEC kx ky kz and a two-character label; BASIR with AXI for axial vectors
// (magnetic moments, polar vectors otherwise) and CEL to keep generated atoms
// in the unit cell; ATOM label species x y z; SUBL label m with m position
// lines. SPGR or GEN, and any block, come before KVEC; ATOM and SUBL after it.
#ifndef IRREPS_RUN_H
#define IRREPS_RUN_H

#include <string>

namespace irreps_run {

inline std::string File_Code(40, ' ');   // the code of the run
inline std::string Input_File(40, ' ');  // the input file read
inline std::string Listing_File;         // code.mvb

// Reads the n lines of the input open on channel 1 (closed afterwards), sets
// the space group, the propagation vector, the little group and its irreps
// and the sites, and writes the first part of the listing.
void Read_Input(int n);

// The program: code, files, input, per-site calculations. Returns the exit
// status: 0 after a normal end, 1 when the run failed.
int modevec_main();

}  // namespace irreps_run

#endif
