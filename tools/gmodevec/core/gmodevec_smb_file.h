// The input file of Modevec as gmodevec reads and writes it (code + ".smb"):
// a line per keyword, TITLE, SPGR or GEN, the optional block of physically
// irreducible representations, KVEC, BASIR, and ATOM lines or SUBL groups of
// position lines. A file written from the form reads back into the same form.
#ifndef GMODEVEC_SMB_FILE_H
#define GMODEVEC_SMB_FILE_H

#include <array>
#include <string>
#include <vector>

namespace gmodevec_smb_file {

// Reads full_code + ".smb" into the record and shows it in the form; nothing when full_code is
// blank, "File not exists" when there is no such file. A line the form cannot take (an unknown
// keyword, a KVEC, ATOM or position line without its three numbers, an atom beyond the tenth, a
// SUBL group cut short) is left out, kept in `unread` and shown in one message naming the file;
// the commands that write the form back ask first.
void read_smb_file();
// Writes the record to codefil + ".smb" in the current directory.
void write_smb_file();
// Asks for a file name in the save dialog, then writes the record there.
void write_smb_file_as();

// The lines of the .smb file of the record, as the writers write them.
std::vector<std::string> smb_lines();

// Why Modevec refuses the k-vector, naming its first component that is no
// number below 10 in magnitude; empty when it takes it. (A component is a
// fraction of a reciprocal lattice vector: one of 10 or more stands for a
// vector of the first zones.)
std::string kvec_fault(const std::array<float, 3>& k);

}  // namespace gmodevec_smb_file

#endif
