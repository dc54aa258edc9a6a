// The main program of Modevec: the code and the run files, the input, and for
// every site the analysis, the decomposition, the general information on the
// basis functions and the basis functions themselves.
#include <cmath>
#include <string>

#include "irreps_basis.h"
#include "irreps_records.h"
#include "irreps_run.h"
#include "irreps_sites.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace irreps_run {

namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

// Runs the program from start to end: modevec_main settles the code and the input file, creates
// the two outputs, hands the input to Read_Input and then works through the sites. The steps share
// their results through the records of irreps_records, so their order matters: Read_Input leaves
// the propagation vector, the operators and the sites there, and the analysis of a site must be in
// place before its decomposition and basis functions. Failures travel as return values or as flags
// in the records. Once an output file has been asked for, each exit goes through finish, which
// settles both output channels and the exit status.
constexpr int Console_Input = 5;

void write_banner() {
  const std::string frame = "   " + std::string(51, '+');
  rec::write_console(" ");
  rec::write_console(" ");
  rec::write_console("");
  rec::write_console(frame);
  rec::write_console("   ");
  rec::write_console("   +++   MODEVEC: IRREPS AND BASIS FUNCTIONS     +++");
  rec::write_console(frame);
  rec::write_console("");
  rec::write_console(" ");
}

// The code from the command line or, without one, from the console; cut
// before a "!".
void take_code() {
  std::string code;
  // A blank argument counts as none, so the console is asked. A failed read there leaves an empty
  // code instead of ending the run at this point.
  if (runtime_system::command_argument_count() >= 1 && !lsu::is_blank(runtime_system::get_command_argument(1))) {
    code = runtime_system::get_command_argument(1);
  } else {
    rec::write_console(" => Code of the Input file (XX for XX.opr or XX.smb): ");
    if (runtime_units::read_line(Console_Input, code) != runtime_iostat::iostat_ok) code.clear();
  }
  // File_Code is a field of 40 characters, padded with blanks or cut, which is why its users trim
  // it. The mark is looked for after the cut, so only within those 40 characters: "mno!test"
  // becomes "mno", padded again.
  File_Code = lsu::fit_width(code, 40);
  if (const std::size_t mark = File_Code.find('!'); mark != std::string::npos)
    File_Code = lsu::fit_width(File_Code.substr(0, mark), 40);
}

// The input file of the code; false, with the message, when it is missing.
bool find_input_file() {
  const std::string code = lsu::trim(File_Code);
  // The extension is looked for in the file name, not in the folders before it.
  const std::size_t name_start = code.find_last_of("/\\") == std::string::npos ? 0 : code.find_last_of("/\\") + 1;
  // The first dot of the file name counts. "../set.1/mno.a.cfl" is read under that full name while
  // the code becomes "../set.1/mno", which gives the outputs "../set.1/mno.mvb" and
  // "../set.1/mno.qv". "../set.1/mno" has no dot after its last slash and goes on to the test of
  // the .cfl name.
  const std::size_t dot = code.find('.', name_start);
  if (dot != std::string::npos) {
    Input_File = code;
    File_Code = lsu::fit_width(code.substr(0, dot), 40);
  } else if (runtime_system::file_exists(code + ".cfl")) {
    Input_File = code + ".cfl";
    // the code names both: the one read is said, and how to read the other
    if (runtime_system::file_exists(code + ".smb"))
      rec::Input_Note = " => " + code + ".smb is not read: the code " + code + " reads " + code + ".cfl first (give " +
                        code + ".smb to read it)";
    // The condition of this branch has already shown that the file exists, so the common test
    // below is skipped.
    return true;
  } else {
    // The .smb name is taken untested; the check that follows covers it together with a name given
    // in full.
    Input_File = code + ".smb";
  }
  if (runtime_system::file_exists(Input_File)) return true;
  rec::write_console("  => Error opening the input file of code: " + lsu::trim(File_Code));
  const std::string name = lsu::trim(Input_File);
  // Three cases are told apart: a directory of that name, a bare code for which both extensions
  // were tried, and a full name that is absent.
  if (runtime_system::directory_exists(name)) rec::write_console("  => " + name + " is a directory");
  else if (dot == std::string::npos) rec::write_console("  => Neither " + code + ".cfl nor " + name + " exists");
  else rec::write_console("  => " + name + " does not exist");
  return false;
}

// Opens an output file on its channel, replacing an earlier one.
bool create_output(int unit, const std::string& name) {
  runtime_units::open_options options;
  options.status = "replace";
  std::string message;
  // A failure is only reported here. The caller has to end the run, as the writing steps after it
  // do not test whether the channel was opened.
  if (runtime_units::open(unit, name, options, &message) == runtime_iostat::iostat_ok) return true;
  rec::write_console(" => Error creating the output file " + name + ": " + message);
  return false;
}

void write_block_header() {
  rec::write_block("   -------------------------------");
  rec::write_block("   Output of Modevec for Quarvel");
  rec::write_block("   -------------------------------");
  rec::write_block("   The group of lines starting with the symbol of space groups and ");
  rec::write_block("   finishing with the last keyword BASI, may be pasted into the PCR file");
  rec::write_block("  ");
}

// Each component takes 8 columns with 5 decimals, so k = (1/2, 0, 0) reads " 0.50000, 0.00000,
// 0.00000".
std::string k_components() {
  return format_line("(f8.5,a,f8.5,a,f8.5)", rec::Kvec[0], ",", rec::Kvec[1], ",", rec::Kvec[2]);
}

// How the basis functions relate to the magnetic moments or displacements.
void write_general_information(int site) {
  // Polar_Vectors is 0 only for axial vectors; this one switch picks both the symbol m or d and
  // the wording of the formulas.
  const bool axial = rec::Polar_Vectors == 0;
  const std::string dashes = " " + std::string(124, '-');
  const std::string quantity = axial ? "m(L,j)" : "d(L,j)";
  const std::string seven(7, ' ');
  rec::write_listing("");
  rec::write_listing(dashes);
  rec::write_listing(
      axial
          ? "                     General information relating the calculated basis functions with the magnetic structure"
          : "                     General information relating the calculated basis functions with the displacement vectors");
  rec::write_listing(dashes);
  rec::write_listing("");
  rec::write_listing(
      "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  rec::write_listing(
      "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string names = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  // The names are listed in the order of j, the same index that numbers the atoms in BsV(n,j), so
  // the reader can match them by position.
  for (int j = 1; j <= rec::Site_Natoms(site); ++j) names += lsu::trim(rec::Site_Atom_Name(j, site)) + " ";
  rec::write_listing(names);
  rec::write_listing(
      "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  rec::write_listing(
      "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  rec::write_listing(
      "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  rec::write_listing("       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  rec::write_listing(
      "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  rec::write_listing(
      axial
          ? "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: "
          : "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: ");
  rec::write_listing(seven);
  rec::write_listing("                                 " + quantity + " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  rec::write_listing(seven);
  rec::write_listing("       or for a single pair (k,-k)");
  rec::write_listing(seven);
  rec::write_listing("                                 " + quantity +
                     " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  rec::write_listing(seven);
  rec::write_listing(
      "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  rec::write_listing(std::string(12, ' '));
  rec::write_listing(
      "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  rec::write_listing("       The components of " + quantity +
                     ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  rec::write_listing(seven);
  const auto& k = rec::Kvec;
  // When k and -k are equivalent, 2k.R(L) is an integer for each lattice translation, so exp(-2 pi
  // i k.R(L)) is +1 or -1 and one real term is enough. Otherwise the pair (k,-k) is needed for a
  // real sum.
  if (rec::K_Equiv_MinusK) {
    rec::write_listing("       In the present case k = (" + k_components() +
                       ") is equivalent to -k and all Sk(j) should be real");
    // The squared length is compared, so this branch stands for k = 0, where the phase factor is 1
    // in every cell.
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      rec::write_listing(
          "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      // Doubling a component gives the exponent of -1: for k = (0.5, 0, 0.5) the values are 1, 0
      // and 1, and the line ends in (-1)^{1 L1 + 0 L2 + 1 L3 }. Rounding to the nearest integer
      // keeps a float just under a whole number from losing one.
      const auto p = [&](int i) { return static_cast<int>(std::lround(2.0f * k[static_cast<std::size_t>(i)])); };
      rec::write_listing(format_line(
          "(a,i1,a,i1,a,i1,a)",
          "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{",
          p(0), " L1 + ", p(1), " L2 + ", p(2), " L3 }"));
    }
  } else {
    rec::write_listing("       We consider only the propagation vector pair (k,-k) with k = (" + k_components() + ")");
  }
}

// Closes the listing; the block file is kept only from a run that ends well,
// a refused run leaving it as it was.
int finish(int status) {
  runtime_units::close(rec::Listing_Unit);
  if (status == 0)
    runtime_units::close(rec::Block_Unit);
  else
    runtime_units::abandon_unit(rec::Block_Unit);
  // A write failure turns a good run into status 1. A status that is already nonzero is passed on
  // unchanged, without this message.
  if (status == 0 && rec::Output_Failed) {
    rec::write_console(" => Error writing the output files of code: " + lsu::trim(File_Code));
    return 1;
  }
  return status;
}

}  // namespace

int modevec_main() {
  // These records are global and outlive a call, so they are cleared before anything is written or
  // noted; find_input_file may set the note further down.
  rec::Output_Failed = false;
  rec::Input_Note.clear();
  write_banner();
  take_code();
  if (!find_input_file()) return 1;

  int n = 0;
  // The line count is taken before the file is opened on its own channel, and it later bounds the
  // reading loop of Read_Input.
  lsu::number_lines(Input_File, n);
  runtime_units::open_options input;
  input.status = "old";
  input.action = "read";
  input.position = "rewind";
  std::string reason;
  // The open is tested before the count, so a file that cannot be opened gets the reason from the
  // system and is not reported as empty.
  if (const int ier = runtime_units::open(rec::Input_Unit, Input_File, input, &reason); ier != runtime_iostat::iostat_ok) {
    rec::write_console(format_line("(a,i0)", "  IER: ", ier));
    rec::write_console(" => Error opening the input file of code: " + lsu::trim(File_Code));
    rec::write_console(" => " + lsu::trim(reason));
    return 1;
  }

  // An empty input ends the run before the outputs are created, so an earlier listing and block
  // file of the same code are not replaced.
  if (n == 0) {
    runtime_units::close(rec::Input_Unit);
    rec::write_console(" => Error opening the input file of code: " + lsu::trim(File_Code));
    rec::write_console(" => " + lsu::trim(Input_File) + " is empty");
    return 1;
  }

  const std::string code = lsu::trim(File_Code);
  Listing_File = code + ".mvb";
  // The listing is opened first, and when that fails the block file is not touched. The input
  // channel has to be closed here because Read_Input, which normally closes it, is not reached.
  if (!create_output(rec::Listing_Unit, Listing_File) || !create_output(rec::Block_Unit, code + ".qv")) {
    runtime_units::close(rec::Input_Unit);
    return finish(1);
  }
  // The header goes out before the input is read, because the KVEC line already starts
  // calculations and the header has to stand at the top of the block file.
  write_block_header();

  rec::Input_Name = lsu::trim(Input_File);
  rec::write_console(" => Input file: " + rec::Input_Name);
  if (!rec::Input_Note.empty()) rec::write_console(rec::Input_Note);
  Read_Input(n);
  // This test comes before the one for KVEC: a run stopped early usually has no propagation vector
  // either, and would otherwise get a second, misleading message.
  if (rec::Run_Stopped) return finish(rec::Stop_Status);
  // Without a propagation vector there are no irreps to give, so this counts as a failed run and
  // the block file is dropped.
  if (!rec::Kvec_Given) {
    rec::write_both(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
    return finish(1);
  }
  if (rec::Atoms_Given) {
    // The analysis record holds one site at a time. Decompose_Gamma takes no site number and works
    // on what Site_Calculations has just left, so the calls for a site must stay together and in
    // this order.
    for (int s = 1; s <= rec::N_Sites; ++s) {
      irreps_sites::Site_Calculations(s);
      irreps_basis::Decompose_Gamma();
      write_general_information(s);
      irreps_basis::Basis_Functions(s);
    }
  } else if (rec::Too_Many_Sites) {
    rec::write_both(" => Calculation of basis functions omitted ... too many atoms given! ");
  } else {
    // Missing atoms are not a failure: the irreps are already in the listing, so the run goes on
    // to its normal end and the block file is kept.
    rec::write_both(" => Calculation of basis functions omitted ... no ATOM keywords given! ");
  }
  rec::write_console(" => Normal End ... Results in file: " + Listing_File);
  return finish(0);
}

}  // namespace irreps_run
