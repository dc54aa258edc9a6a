// File import and export of the calculator: the readers that make a CIF,
// SHELX or control file the current structure, and the writers of CFL,
// SHELXL, control-file templates, structure-solution, TIDY, PowderCELL,
// CaRIne and 3-D viewer files. The grammar of each structure file is the
// library's (structure-file readers); these routines take what the library
// reads into the calculator's state and add the values that only the
// calculator keeps (site multiplicities, chemical occupancies, species).
#ifndef CALC_IO_H
#define CALC_IO_H

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calc_state.h"
#include "latx_bounded_array.h"

namespace calc_io {

// Per-atom values of the current structure that the shell's atom entries do
// not hold; index as calc_state::current_atoms.
struct Atom_Extra {
  int mult = 0;                 // site multiplicity
  float beq = 0.0f;             // equivalent B (square angstrom)
  bool aniso = false;           // has anisotropic U
  std::array<float, 6> u{};     // U11 U22 U33 U12 U13 U23 (square angstrom)
};
inline latx::barray1<Atom_Extra> atom_extra = latx::barray1<Atom_Extra>(1000);

// The values of the last SHELX file read and the LATT number last computed.
struct Shelx_Block {
  int latt = 1;
  int nb_sfac = 0;
  std::array<std::string, 15> sfac;
  std::array<float, 15> unit{};
  int nb_fvar = 1;
  std::array<float, 10> fvar{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int nb_lines = 0;                  // instruction lines kept for a rewritten file
  std::array<std::string, 100> lines;
};
inline Shelx_Block shelx;

// The powder-pattern simulation set the control-file template is written with.
struct Pattern_Set {
  float u, v, w, eta0, eta1, xmin, xmax, step, background, scale;
  int job;
};
inline Pattern_Set x_pattern{0.0055f, -0.0015f, 0.0036f, 0.3f, 0.0f, 0.0f, 120.0f, 0.01f, 50.0f, 0.01f, 2};
inline Pattern_Set n_pattern{0.0146f, -0.0375f, 0.0475f, 0.01f, 0.0f, 0.0f, 140.0f, 0.025f, 50.0f, 100.0f, 3};
inline Pattern_Set current_pattern = x_pattern;
inline float pdp_wave = 1.5406f;
inline std::string pdp_beam = "x-rays";

// The temperature of the SHELX solution input (degrees Celsius; -999 unset).
inline float create_ins_temperature = -999.0f;

// The options of the CREATE_TDW keyword, set afresh by each one.
inline bool TDW_POLY = false, TDW_MOLE = false, TDW_NO_H = false, TDW_RUN = false;
// The atom of the CONN keyword and its species without charge ("?" until found).
inline std::string CONN_atom_label = "?", CONN_atom_species = "?";

// The faces that bound the crystal: Miller indices and distances.
inline int nb_faces = 0;
inline std::array<std::array<int, 3>, 100> face_hkl{};
inline std::array<float, 100> face_dist{};

// Set by the Q_PEAKS argument of READ_INS: the peaks after END are read too.
inline bool read_Q_peaks = false;

// The names of the files last written.
inline std::string CFL_file_name, INS_output_file, PCR_output_file, TIDY_output_file, ACE_file_name,
    tdw_file_name;

// ------------------------------------------------------------------ readers

// The structure of a CIF file: mode "NO_OUT" title and cell, silently; "CELL"
// title and cell; any other the space group, species and atoms as well.
void READ_CIF_INPUT_FILE(std::string_view file_name, std::string_view mode);
// The structure of a SHELX .ins or .res file: mode "CELL" title, cell,
// wavelength and Z; "NO_OUT" all without listing; any other all, listed.
void read_INS_input_file(std::string_view file_name, std::string_view mode);
// Keeps the instruction lines of a SHELX file before FVAR, other than TITL,
// CELL, LATT, SYMM, SFAC and UNIT, for a file written in a new setting.
void read_INS_SHELX_lines(std::string_view file_name);
// Title, wavelength, space group, cell and atoms of the first phase of a
// refinement control file.
void read_PCR_input_file(std::string_view file_name);
// The SFAC number of an atom type; index unchanged when no species matches.
void get_sfac_index(std::string_view symbol, int& index);
// The site multiplicity of a point in the current group (tolerance 0.0011).
int site_multiplicity(const calc_state::vec3<float>& x);

// The cell (and wavelength, deviations or group where the file holds them) of
// a .m50, .red, .x or .rmat file; ok tells that a cell record was read.
void READ_M50_FILE(std::string_view file_name, bool& ok);
void READ_RED_INPUT_FILE(std::string_view file_name, bool& ok);
void READ_X_INPUT_FILE(std::string_view file_name, bool& ok);
void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& ok);

// The standardised structure printed by TIDY (group, cell, atoms).
void read_TIDY_out_input_file(std::string_view file_name);
// The faces (and the cell, when given) of a faces file.
void read_faces_file(std::string_view file_name);

// ------------------------------------------------------------------ writers

// The report of a file written, between two blank lines.
void report_created(const std::string& name);
// The stem of an output name: the input up to its first ".", then "_" and the
// kind; empty (no dot) gives the fixed name given.
std::string output_name(std::string_view input, std::string_view kind, std::string_view ending,
                        std::string_view fixed);
void create_CFL_file(std::string_view input_file_name, std::string_view file_kind);
// The SHELX LATT number of the current space group.
int get_SHELX_nlatt();
void create_INS_file(std::string_view input_name, std::string_view input_type);
void create_PCR_file(std::string_view input_name, std::string_view input_type);
void create_TIDY_file(std::string_view input_name, std::string_view input_type);
void CREATE_CEL_FROM_CIF();
void read_CEL_input_file(std::string_view file_name);
void CREATE_ACE_FROM_CIF();
void create_SIR_file();
void create_SHELXS_file();
void create_SUPERFLIP_file();
void create_solve_files();

// The species text without its charge ("Fe3+" and "Fe+3" give "Fe").
std::string remove_ion_charge(std::string_view species);
// The element key of a species: without charge, trimmed, in capitals.
std::string element_key(std::string_view species);
// The bond lines of the viewer file for the elements present.
void write_tdw_bonds(std::ostream& out, const std::vector<std::string>& keys, bool no_h, std::string_view heavy_radius,
                     std::string_view h_radius);
void create_tdw_file(std::string_view input_file, std::string_view input_type);
// Converts one line of the diffractometer's HTML report to text.
std::string HTML_TO_TEXT(std::string_view line);
void READ_NREPORT_HTML();

// The powder pattern of the structure read: a GEN_HKL request over the
// simulation range of the beam, run by the reflection generator.
void create_PAT_PRF_file();

// Registers the handlers of this module with the command shell.
void register_io_handlers();

}  // namespace calc_io

#endif
