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
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc_settings.h"
#include "calc_state.h"
#include "latx_bounded_array.h"

namespace calc_io {

// Per-atom values of the current structure that the shell's atom entries do
// not hold; index as calc_state::current_atoms. Set by the file readers.
struct Atom_Extra {
  int mult = 0;                 // site multiplicity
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
  // The SYMM texts of the file, then the inversion and centring texts of LATT.
  std::vector<std::string> symm_op;
  std::size_t nb_symm_file = 0;      // how many of them the file's SYMM lines gave
};
inline Shelx_Block shelx;
// The kind of a SHELX LATT number as the listings give it after the number:
// " (centric / C centred)", " (acentric )" for a primitive lattice.
std::string shelx_lattice_kind(int latt);

// The powder-pattern simulation of the settings: the beam, wavelength and sets
// of the simulated pattern and of the control-file template, and the set the
// template was last written with.
using calc_settings::Pattern_Set;
using calc_settings::x_pattern;
using calc_settings::n_pattern;
inline Pattern_Set current_pattern{};
inline float& pdp_wave = calc_settings::options.pdp_wave;
inline std::string& pdp_beam = calc_settings::options.pdp_beam;

// Set by the ANIS argument of SOLVE_TO_INS: the refinement input asks for
// anisotropic displacement parameters.
inline bool create_ins_anis = false;

// The options of the CREATE_TDW keyword, set afresh by each one.
inline bool TDW_POLY = false, TDW_MOLE = false, TDW_NO_H = false, TDW_RUN = false;

// The faces that bound the crystal: Miller indices and distances.
using calc_state::face_dist;
using calc_state::face_hkl;
using calc_state::nb_faces;

// Set by the Q_PEAKS argument of READ_INS: the peaks after END are read too.
inline bool read_Q_peaks = false;

// The names of the files last written.
inline std::string CFL_file_name, INS_output_file, PCR_output_file, TIDY_output_file, ACE_file_name,
    tdw_file_name;

// ------------------------------------------------------- CIF item values

// The CIF item texts of the current structure, by item name without its
// leading underscore and with "/" as "_" (cell_length_a,
// refine_ls_shift_su_max ...); an item not set reads "?".
struct CIF_Parameter_Record {
  std::map<std::string, std::string, std::less<>> item;
  std::string refine_ls_hydrogen_treatment = "?";
  std::array<std::string, 5> refine_ls_abs_structure_details{"?", "?", "?", "?", "?"};
  int nb_abs_structure_details = 0;
  // The text of an item, "?" when unset (and then created as "?").
  std::string& operator[](std::string_view name);
  // The text of an item, "?" when unset.
  std::string get(std::string_view name) const;
};
inline CIF_Parameter_Record CIF_parameter;
// The CIF items of the cell: its lengths, angles and volume.
inline constexpr std::array<std::string_view, 7> CIF_cell_items = {
    "_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
    "_cell_angle_gamma", "_cell_volume"};

// Crystal and measurement values taken from CIF, P4P and listing files
// ("?" texts and negative numbers while unset).
inline std::string crystal_description = "?", crystal_colour = "?", crystal_density_meas = "?",
                   crystal_density_diffrn = "?", crystal_density_method = "?", crystal_F000 = "?";
inline float crystal_size_max = -1, crystal_size_mid = -1, crystal_size_min = -1;
inline float cell_measurement_theta_min = -1, cell_measurement_theta_max = -1, diffrn_theta_min = -1,
             diffrn_theta_max = -1, cell_measurement_wavelength = -1;
inline int cell_measurement_reflns_used = -1;
inline std::string cell_measurement_temperature = "?";
inline std::string chem_formula = "?", absorption_mu_text = "?";
inline float cell_volume = -1, cell_volume_esd = 0;
inline std::string RADIATION_probe = "?";
inline std::string CIF_space_group_HM = "?";
// Set by the CIF readers: the treatment of the hydrogen atoms ("constr" or "mixed").
inline std::string hydrogen_treatment = "constr";
// Each item taken by READ_CIF_INPUT_FILE_ZEK is reported when set.
inline bool CIF_extract_messages = false;

// The atom-loop column numbers of the last CIF searched (0: not in the file).
struct Atom_Site_Fields {
  int type_symbol = 0, fract_x = 0, fract_y = 0, fract_z = 0, U_iso_or_equiv = 0, adp_type = 0, calc_flag = 0,
      refinement_flags = 0, refinement_flags_posn = 0, refinement_flags_adp = 0, refinement_flags_occupancy = 0,
      occupancy = 0, symmetry_multiplicity = 0, disorder_assembly = 0, disorder_group = 0;
};
inline Atom_Site_Fields atom_site_field;
inline int nb_atom_site_fields = 0, atom_loop_start_line = 0, nb_atom_site_aniso_fields = 0,
           aniso_loop_start_line = 0;

// The SQUEEZE results of the last files read, and the SADABS transmission ratio.
inline std::string squeeze_file_name = "platon.sqf";
inline int squeeze_unit = 61;
inline std::vector<std::string> squeeze_lines;  // at most 500
inline int nb_squeeze_lines = 0;
inline bool SQUEEZE_read = false;
inline float sadabs_ratio = -999, sadabs_Tmin_estimated = 0, sadabs_Tmax_estimated = 0;

// ------------------------------------------------------ CIF item readers

// The value of the first line of the CIF open on the unit that begins with
// the item (compared in lower case): the rest of that line, or the next line
// when the name stands alone. found is false for a blank or "?" value; the
// value is left unchanged when no line begins so.
void GET_CHAMP_VALUE(int unit, std::string_view item, std::string& value, bool& found);
// The experimental and refinement items of a CIF whose structure has just
// been read, into CIF_parameter and the crystal values; the file is opened on
// the unit (when not open yet) and left open.
void READ_CIF_INPUT_FILE_ZEK(int unit, std::string_view file_name);
// Hands the CIF_parameter texts and the crystal and measurement values read so
// far to the CIF writer's item map (calc_cifout::CIF_item_texts), by their CIF
// tags; values still unset are not handed over, so nothing there is erased.
void publish_CIF_values();
// The position of an item in the header of its loop; 0 when not in the file.
void GET_CIF_CHAMP_NUMOR(int unit, std::string_view item, int& column);
// The number of "_atom_site_" items of the loop holding the item and the line
// number of its "loop_" line; count 0 (and loop_line the line count) when absent.
void GET_CIF_CHAMP_NB(int unit, std::string_view item, int& count, int& loop_line);
// The fifteen atom-loop column numbers of atom_site_field.
void get_atom_site_field_numbers(int unit);
// The column specs ("1x,a12", "a13" ...) of n value fields, so that decimal
// points line up: mode 0 numbers, 100 bond angles, -100 torsion angles.
std::string format_CIF_value_esd(const std::vector<std::string>& fields, int mode);
// The items of a CIF loop row: separated by blanks or commas, quoted items
// whole without their quotes, each cut to width characters; at most max_items.
std::vector<std::string> split_CIF_row(std::string_view line, std::size_t width = 16, std::size_t max_items = 64);

// The SQUEEZE results file of a job (or of the fixed names) into the store.
void READ_SQUEEZE_FILE(std::string_view name);
// The SADABS transmission ratio from the remarks of import.cif.
void GET_SADABS_RATIO();
// Positions the reflection CIF open on the unit at its first data row;
// whether the rows carry direction cosines.
void READ_LINES_BEFORE_HKL(int unit, bool& direction_cosines);

// The readers of the CIF import file of a diffractometer, open on the unit.
void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength);
// The wavelength a structure file gives becomes the beam's as a WAVE line's
// does, locked to the anode line it lies on; the lock's note, or empty.
std::string take_file_wavelength(float x);
void GET_CELL_PARAM(std::string_view text, float& value, float& esd, std::string_view label);
void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& cell_esd);
void GET_UB_MATRIX_FROM_CIF_FILE(int unit, calc_state::mat3<float>& UB);
void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& system);
void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit);
void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol);

// The archive completion: the ACTA option of the command line adds the text
// block after the author block of a deposition (CIFDEP).
inline bool ACTA_mode = false;
// Copies the archive CIF open on the unit into archive_tabulon.cif, completed
// with the calculator's values and with its main loops re-aligned.
void READ_AND_MODIF_ARCHIVE(int unit);
// The command-line mode ARCHIVE.CIF: the archive is read, its SQUEEZE file and
// the results file are made, and the archive is completed.
void complete_archive_CIF();

// --------------------------------------------------- diffractometer import

// The values of a P4P file, its absorption listing and its scan listings.
inline bool file_read_ok = false;
inline std::string SAINT_version = "?", data_reduction_date = "?", anode_element = "?";
inline std::string DEVICE_radiation = "?", RADIATION_wavelength = "?", RADIATION_type = "?";
inline std::array<float, 2> crystal_mosaicity{};
inline std::string chemical_name_common = "?", CIF_crystal_system = "?";
// The lattice of the BRAVAIS record, the shell's lattice of the cell read from
// a P4P file, which the crystal-system words of RINT and FRIEDEL take.
inline std::string& CIF_lattice = calc_state::P4P_lattice_letter;
inline std::string ABS_file_name, HKL_file_name, RAW_file_name;
inline bool TWINABS_data = false, HKL_with_dir_cos = false;
inline std::string absorption_version = "?", absorption_point_group = "?", absorption_ratio_line = "?",
                   absorption_transmission_line = "?";
inline int absorption_nb_reflections = 0;
inline int nb_scans = 0;
inline std::array<float, 50> scan_time{}, scan_width{};
inline std::array<int, 50> scan_frames{};
inline bool shutterless_data = false;
inline std::string LS_file_name;
// The run-time layout of a SHELX reflection line and its default.
inline const std::string hkl_format_default = "(3I4,2F8.2,I4,6F8.5)";

// Finds the P4P file (the name given, or one chosen from the folder's) and reads it.
void read_P4P(std::string_view file_name);
// The records of a P4P file into the current structure; file_read_ok tells success.
void READ_P4P_FILE(std::string_view file_name);
// Writes P4P.cif (mode "P4P") or the header blocks of import.cif ("IMPORT");
// false, said, when the file cannot be written.
bool create_CIF_P4P_import(std::string_view mode);
// The SADABS or TWINABS listing of the import: version, mu, point group, counts
// and transmission lines.
void READ_SADABS_FILE();
// The scan listings of the import: time, width and frames of every scan.
void READ_LS_FILES();
// The SHELX reflection file of the import: mode "cos" tells whether it carries
// direction cosines; any other appends its reflections to import.cif.
void READ_SHELX_HKL(std::string_view mode);
// A raw integration file: as a SHELX reflection file (mode "1") or appended to
// import.cif (mode "2"), F2 brought below 100000 by powers of ten.
void READ_RAW_FILE(std::string_view mode);
// The missing-file message, then the program stops.
[[noreturn]] void report_missing_file_and_stop(std::string_view file_name);
// The command-line import of a data collection (P4P, HKL=, RAW=, ABS=).
void import_data_collection();

// The SHELXL input job.ins from a structure solution's .res file and the
// cell of struct.cif (command line SOLVE_TO_INS or CREATE_INS, with ANIS).
void create_INS_file_from_solve();
void solve_to_ins_job();
// The temperature in degrees Celsius of an answer to its prompt; none for an
// answer that gives no temperature (the prompt is then asked again).
std::optional<float> solve_temperature(std::string_view answer);

// ------------------------------------------------------------------ readers

// The current structure as a whole: cell, wavelength and crystal size, space
// group and operators, Z and content, title, atoms, and the flags that tell
// which of them are known. Taken before a file is read, so that a reading
// that fails part way (at the keyboard, where the session goes on) puts back
// the structure held before it.
struct Structure_Snapshot {
  calc_state::Cell_Record cell;
  bool cell_esd_known = false;
  std::string cell_place;
  std::array<float, 3> crystal_size{};
  float wavelength = 0.0f;
  latx_crystallographic_symmetry::Space_Group_Type group;
  std::string group_symbol, hall_symbol;
  std::vector<std::string> hall_operators;
  float z_unit = 1.0f;
  bool z_unit_of_structure_held = false, z_unit_assumed = false;
  int z_unit_integer = 1;
  calc_state::Formula_Record formula;
  std::string title;
  int nb_atoms = 0;
  std::vector<calc_state::Atom_Entry> atoms;
  std::vector<Atom_Extra> extra;
  int nb_symm_op = 0, nb_group_symm_op = 0;
  std::vector<calc_state::Symm_Op_Entry> symm_ops;
  bool symm_op_as_text = false, symm_op_as_matrix = false, symm_op_generators = false;
  std::vector<bool> flags;  // CELL first
};
Structure_Snapshot current_structure();
void restore_structure(const Structure_Snapshot& snapshot);
// Whether the snapshot holds a structure: a cell or atoms.
bool holds_a_structure(const Structure_Snapshot& snapshot);
// For a structure file that gives no Z: the Z of the structure held before
// it (that its file gave, or typed with it) is not this one's, and is
// dropped (Z 1, unknown); a Z of a keyword file read whole, given for the
// file it reads, stays. True when one was dropped.
bool drop_z_of_previous_file();

// The structure of a CIF file: mode "NO_OUT" title and cell, silently; "CELL"
// title and cell; any other the space group, species and atoms as well. With
// cell_required, a cell that cannot be used stops the program before anything
// of the file is listed (stop_unless_CIF_cell_read).
void READ_CIF_INPUT_FILE(std::string_view file_name, std::string_view mode, bool cell_required = false);
// Why the cell of the CIF read last is not usable (a length missing, a value
// that is no number); empty when it is. A CIF of the data collection alone
// has none, and the archive reads it so.
inline std::string CIF_cell_fault;
// A CIF that gives the structure or the cell of the run must give its cell:
// otherwise the fault is written and the program stops.
void stop_unless_CIF_cell_read(std::string_view file_name);
// A line of a SHELX file as its instructions and atoms are read: blank from
// a "!" on (a comment), but for the lines that are text whole, a title, a
// remark or a comment from the start.
std::string shelx_without_comment(std::string line);
// The structure of a SHELX .ins or .res file: mode "CELL" title, cell,
// wavelength and Z; "NO_OUT" all without listing; any other all, listed. A
// file that cannot be read whole is refused, said, and the structure held
// before it kept (false).
bool read_INS_input_file(std::string_view file_name, std::string_view mode);
// Keeps the instruction lines of a SHELX file before FVAR, other than TITL,
// CELL, LATT, SYMM, SFAC and UNIT, for a file written in a new setting.
void read_INS_SHELX_lines(std::string_view file_name);
// Title, wavelength, space group, cell and atoms of the first phase of a
// refinement control file; false, said and counted as a refused request,
// the structure held before it left as it was, for a file that cannot be
// read or holds no lines.
bool read_PCR_input_file(std::string_view file_name);
// The SFAC number of an atom type; index unchanged when no species matches.
void get_sfac_index(std::string_view symbol, int& index);
// The site multiplicity of a point in the current group (tolerance 0.0011).
int site_multiplicity(const calc_state::vec3<float>& x);
// Whether an atom carries anisotropic U values.
inline bool is_anisotropic(const calc_state::Atom_Entry& a) { return a.adp_type.compare(0, 5, "aniso") == 0; }
// The site occupation factor of atom i in the current group: its chemical
// occupancy times the site multiplicity over the general multiplicity (the
// occupancy of SHELX and control files).
float site_occupation_factor(int i);

// Whether a cell is known for a structure file to be written: with none
// (none given, or one refused) the file is not written, said and counted as
// a refused request.
bool cell_known_for(const std::string& file);
// Whether every atom has a chemical species for a file whose atom lines give
// it: an atom of none (a structure whose file gave none) is said, the file
// not written, and counted as a refused request.
bool species_known_for(const std::string& file);
// The name of the current group for a file of another program: of a group
// of two origin choices its symbol with the choice written out (P 4/n:2),
// which every reader takes alike; else the current symbol.
std::string group_name_for_files();
// The name of the current group in a message: its symbol (with the origin
// choice of a group of two, P 4/n:2), else its Hall symbol, else the symbol
// of the generators it was built from.
std::string group_name_said();
// Whether a cell and a group are known for a structure file to be written:
// with no group (none given, a refused one, a file whose group is unknown,
// SYMM lines that make no group) there is no symmetry to write, and the file
// is not written, said and counted as a refused request.
bool group_known_for(const std::string& file);
// Whether the current group is built again, operator for operator, from the
// current space-group symbol; when it is not (a group read from a list of
// operators that no table setting gives), the files for other programs give
// the group by its operators.
bool symbol_gives_current_group();
// The same for a text that a reader builds the group of (a symbol, a number).
bool text_gives_current_group(std::string_view text);
// The species of the current atoms and their numbers in the cell (multiplicity
// times chemical occupancy), for a structure file that gives no content.
void content_from_atoms();

// The cell (and wavelength, deviations or group where the file holds them) of
// a .m50, .red, .x or .rmat file; ok tells that a cell record was read.
void READ_M50_FILE(std::string_view file_name, bool& ok);
void READ_RED_INPUT_FILE(std::string_view file_name, bool& ok);
void READ_X_INPUT_FILE(std::string_view file_name, bool& ok);
void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& ok);

// The standardised structure printed by TIDY (group, cell, atoms, each atom
// of the species of its label); false, said with the file, line and field,
// when a line of it cannot be taken, the structure held before then kept.
bool read_TIDY_out_input_file(std::string_view file_name);
// The faces (and the cell, when given) of a faces file; false, said as the
// TIDY output is, when a line cannot be taken, the faces before then kept.
bool read_faces_file(std::string_view file_name);

// ------------------------------------------------------------------ writers

// The SHELX file of the structure after a cell transformation: the new
// group's reduced operators (TABULO_transf.ins), or the operators of the
// file read carried into the new setting (TABULO_new.ins).
void create_TRANSF_INS();
void create_NEW_ins();
// Deviations of a cell after the transformation of its axes by M (rows: the
// new axes in the old ones), by first-order propagation of independent
// deviations of the six parameters through G' = M G M^T (angles in degrees).
std::array<double, 6> propagate_cell_esd(const std::array<double, 6>& cell, const std::array<double, 6>& esd,
                                         const std::array<std::array<double, 3>, 3>& M);

// The labels of the current atoms in a file that keeps width characters of
// each, kept apart (latx_structure_files::Labels_Unique_At_Width).
std::vector<std::string> file_labels(int width);
// After the heading, one line for each atom that the file names otherwise
// ("   > Atom O1_LONX is O1_LO1 in x.CFL", "   > Atom Ni (atom 2) is Ni1 in
// x.INS" for a label that other atoms share); nothing when none is.
void list_renamed_atoms(const std::vector<std::string>& names, std::string_view heading, std::string_view file);
// The same, of the atoms by the labels given (one to each atom), as the file
// read named them.
void list_renamed_atoms(const std::vector<std::string>& names, std::string_view heading, std::string_view file,
                        const std::vector<std::string>& labels);
// The SHELX names of the current atoms, from the labels given (one to each
// atom) and their elements (latx_structure_files::SHELX_Atom_Names).
std::vector<std::string> shelx_atom_names(const std::vector<std::string>& labels);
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
// False, said, when the file cannot be read whole; at the keyboard the
// structure is then the one held before it (a keyword file stops).
bool read_CEL_input_file(std::string_view file_name);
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
// Set by the BROWSE argument of READ_NREPORT: the report opens in the browser.
inline bool NREPORT_BROWSE = false;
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
