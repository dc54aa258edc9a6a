// Module state of the structure files and the line list of a file.
#include "latx_structure_files.h"

#include <algorithm>

#include "latx_module_error.h"
#include "latx_string_utilities.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::size_t line_width = 256;

}  // namespace

void init_err_strfiles() {
  err_strfiles = false;
  err_strfiles_mess.assign(150, ' ');
}

void Read_File_Lines(std::string_view filename, File_List_Type& flist) {
  flist = File_List_Type{};
  int n = 0;
  lsu::number_lines(lsu::trim(filename), n);
  if (n == 0) {
    latx::raise_error(err_strfiles, err_strfiles_mess, "The file " + lsu::trim(filename) + " contains nothing");
    return;
  }
  flist.nlines = n;
  flist.line.allocate(latx::bounds{1, n});
  flist.line.fill(std::string(line_width, ' '));
  lsu::reading_lines(lsu::trim(filename), n, flist.line);
  // A tab is white space between the words of every format read so, and the readers split at blanks.
  for (std::string& line : flist.line) std::replace(line.begin(), line.end(), '\t', ' ');
}

}  // namespace latx_structure_files
