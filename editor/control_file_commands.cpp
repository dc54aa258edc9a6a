#include "control_file_commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <type_traits>
#include <vector>

#include "cell_constraints.h"
#include "codewords.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "editor_main_window.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "main_window_upkeep.h"
#include "model_reset.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "symmetry_constraints.h"
#include "work_arrays.h"

namespace control_file_commands {

namespace {

using namespace control_model;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace wa = work_arrays;
namespace mw = editor_main_window;
namespace up = main_window_upkeep;
using latx_gui_messages::Error_Message;

constexpr int Pcr_Unit = 1;
constexpr const char* Pcr_Filter = "Quarvel Input File|*.pcr|";
constexpr const char* Pcr_Title = "Quarvel Files (PCR)";

// The records of the editor's patterns: slots 1..Editor_Max_Patterns of a
// table indexed by the pattern (the reader clears the others before it uses them).
template <class Table>
auto pattern_slots(const Table& table) {
  std::vector<std::decay_t<decltype(table(1))>> slots;
  for (int p = 1; p <= Editor_Max_Patterns; ++p) slots.push_back(table(p));
  return slots;
}
template <class T, class Table>
void put_pattern_slots(const std::vector<T>& slots, Table& table) {
  for (int p = 1; p <= Editor_Max_Patterns; ++p) table(p) = slots[static_cast<std::size_t>(p - 1)];
}

// Everything a control file puts into the model, with the editor's state, as
// it was before a read; a read that fails gives it back.
struct Model_Copy {
  Head_Type head = Head;
  Job_Options_Type job = Job_Options;
  Search_Type search = Search;
  Sxtal_Type sxtal = Sxtal;
  decltype(Lin_Restraints) lin = Lin_Restraints;
  std::vector<Pattern_Type> patterns = pattern_slots(Patterns);
  std::vector<Pattern_Input_Type> inputs = pattern_slots(Pattern_Inputs);
  std::vector<Phase_Type> phases = phases_in_use();
  std::vector<std::vector<Phase_Pattern_Type>> phase_patterns = phase_pattern_slots();
  decltype(Atoms) atoms = Atoms;
  latx::barray1<Mag_Domain_Type> domains = Mag_Domains;
  Form_Factor_Type form_factors = Form_Factors;
  Correction_Type corrections = Corrections;
  Irrep_Basis_Type basis = Irrep_Basis;
  latx::barray2<Vmode_Type> vmodes = Vmode_Table;
  decltype(Phase_MGp) magnetic_groups = Phase_MGp;
  int npatt = rd::NUM_PATT;
  std::string code = rf::codfil;
  std::vector<std::string> data_files = pattern_slots(rf::Data_File_Name), data_exts = pattern_slots(rf::Data_File_Ext),
                           irf_files = pattern_slots(rf::Resolution_File_Name);
  std::vector<resolution_file::Resolution_Type> resolution = pattern_slots(resolution_file::Resolution_Data);
  std::vector<resolution_file::Irf_List_Type> irf_lists = pattern_slots(resolution_file::Irf_Lists);
  latx::barray1<std::string> nampar = wa::NAMPAR;
  latx::barray1<int> ili = wa::ILI, jpout = wa::JPOUT, numpar = wa::NUMPAR;
  latx::barray1<float> vlim1 = wa::VLIM1, vlim2 = wa::VLIM2, dvx = wa::DVX, vx = wa::VX, valx = wa::VALX,
                       svalx = wa::SVALX;
  latx::barray1<bool> vl_ch = wa::VL_Ch;
  latx::barray1<wa::Weighting_Record> weights = wa::WGHT;
  bool saved = es::File_Saved, new_file = es::New_File_Flag;
  std::array<int, 7> stamp = es::File_Stamp;

  // The phases of the model; the other slots are given back fresh.
  static std::vector<Phase_Type> phases_in_use() {
    std::vector<Phase_Type> slots;
    for (int k = 1; k <= std::clamp(Job_Options.Nph, 0, run_dimensions::NPHT); ++k) slots.push_back(Phases(k));
    return slots;
  }
  static std::vector<std::vector<Phase_Pattern_Type>> phase_pattern_slots() {
    std::vector<std::vector<Phase_Pattern_Type>> slots;
    for (int k = 1; k <= run_dimensions::NPHT; ++k) {
      slots.emplace_back();
      for (int p = 1; p <= Editor_Max_Patterns; ++p) slots.back().push_back(Phase_Patterns(k, p));
    }
    return slots;
  }

  void restore() const {
    Head = head;
    Job_Options = job;
    Search = search;
    Sxtal = sxtal;
    Lin_Restraints = lin;
    put_pattern_slots(patterns, Patterns);
    put_pattern_slots(inputs, Pattern_Inputs);
    for (int k = 1; k <= run_dimensions::NPHT; ++k)
      Phases(k) = k <= static_cast<int>(phases.size()) ? phases[static_cast<std::size_t>(k - 1)] : Phase_Type{};
    for (int k = 1; k <= run_dimensions::NPHT; ++k)
      for (int p = 1; p <= Editor_Max_Patterns; ++p)
        Phase_Patterns(k, p) = phase_patterns[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
    Atoms = atoms;
    Mag_Domains = domains;
    Form_Factors = form_factors;
    Corrections = corrections;
    Irrep_Basis = basis;
    Vmode_Table = vmodes;
    Phase_MGp = magnetic_groups;
    rd::NUM_PATT = npatt;
    rf::codfil = code;
    put_pattern_slots(data_files, rf::Data_File_Name);
    put_pattern_slots(data_exts, rf::Data_File_Ext);
    put_pattern_slots(irf_files, rf::Resolution_File_Name);
    put_pattern_slots(resolution, resolution_file::Resolution_Data);
    put_pattern_slots(irf_lists, resolution_file::Irf_Lists);
    // The work arrays in the size of the model given back, with the limits the writer reads.
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    wa::NAMPAR = nampar;
    wa::ILI = ili;
    wa::JPOUT = jpout;
    wa::NUMPAR = numpar;
    wa::VLIM1 = vlim1;
    wa::VLIM2 = vlim2;
    wa::DVX = dvx;
    wa::VX = vx;
    wa::VALX = valx;
    wa::SVALX = svalx;
    wa::VL_Ch = vl_ch;
    wa::WGHT = weights;
    es::File_Saved = saved;
    es::New_File_Flag = new_file;
    es::File_Stamp = stamp;
    rf::Run_Error_Flag = 0;
    lsu::findfmt_error = 0;
  }
};

// The reader's error lines joined into one message of at most 800
// characters, line after line with a carriage return between them.
std::string reader_message() {
  const lsu::Message_Lines_Type& m = lsu::findfmt_messages;
  std::string message;
  for (int i = 0; i < m.nlines; ++i) {
    message += lsu::trim(m.lines[static_cast<std::size_t>(i)]);
    if (i + 1 < m.nlines) message += '\r';
  }
  if (message.size() > 800) message.resize(800);
  return message;
}

// Why the read that just ended cannot be used; empty when it can.
std::string read_failure() {
  if (rf::Run_Error_Flag != 0) return lsu::trim(rf::Run_Error_Text);
  if (lsu::findfmt_error != 0) return reader_message();
  if (rd::NUM_PATT > Editor_Max_Patterns)
    return runtime_format::format_line("(a,a,a,i3,a,i1,a)", "The control file ", lsu::trim(rf::codfil) + ".pcr",
                                       " holds", rd::NUM_PATT, " patterns: the editor handles at most ",
                                       Editor_Max_Patterns, ".");
  return "";
}

// The data files and resolution files that the file names and that do not
// exist, each with the place where it was looked for: the model keeps their
// names, which the save writes back.
void warn_missing_files() {
  const auto& data = control_reader::Missing_Data_Files;
  const auto& resolution = control_reader::Missing_Resolution_Files;
  if (data.empty() && resolution.empty()) return;
  std::string message;
  for (const control_reader::Missing_Data_File& m : data) {
    std::error_code error;
    const std::filesystem::path where = std::filesystem::absolute(m.Name, error);
    message += lsu::trim(m.Message) + '\r';
    if (!error) message += "   (looked for as " + where.lexically_normal().string() + ")\r";
  }
  for (const control_reader::Missing_Resolution_File& m : resolution) message += lsu::trim(m.Message) + '\r';
  message += data.size() + resolution.size() == 1
                 ? "The control file is opened without it: a refinement needs it in place."
                 : "The control file is opened without them: a refinement needs them in place.";
  latx_gui_messages::Warning_Message(message);
}

// Reads <File_Code>.pcr on unit 1 into the model, which the reader resets
// first; false, with the
// reason shown and the model given back as it was, when it cannot be used.
bool read_model(const Model_Copy& before) {
  rf::Run_Error_Flag = 0;
  lsu::findfmt_error = 0;
  const std::string name = es::Code() + ".pcr";
  std::string why;
  if (runtime_units::open(Pcr_Unit, name, {.status = "old", .action = "read"}, &why) != 0) {
    before.restore();
    Error_Message("The control file " + name + " cannot be read: " + lsu::trim(why));
    return false;
  }
  lsu::assign_text(rf::Data_File_Name(1), "");
  control_reader::Read_Control_File();
  runtime_units::close(Pcr_Unit);
  const std::string failure = read_failure();
  if (!failure.empty()) {
    before.restore();
    Error_Message(failure);
    return false;
  }
  return true;
}

// The number of refined parameters that the file read gave, and the count its
// codes gave the editor's numbering.
struct Refined_Count {
  int given = 0, made = 0;
};
std::optional<Refined_Count> refined_count_read;
// The parameter numbers in use when the model was last read, saved or begun.
std::optional<std::vector<int>> kept_numbers;
// The numbers of phases and patterns of the file read: the places of the
// values that its reading replaced hold them while these stay.
std::array<int, 2> shape_read{};

// The save of the file's own values that its numbering or its reading gave
// otherwise, undone by `restore` after the writing: the codes of the atoms of
// a profile-matching phase that hold none, and with them the number of refined
// parameters while the codes count as many parameters as when read, and the
// values that the reading replaced while they hold what it made of them.
class Written_As_Read {
 public:
  Written_As_Read() {
    if (shape_read == std::array<int, 2>{Job_Options.Nph, rd::NUM_PATT}) {
      given_back(control_reader::Replaced_Reals, reals_);
      given_back(control_reader::Replaced_Integers, integers_);
    }
    for (const control_reader::Fixed_Atom_Codes& f : control_reader::Profile_Matching_Codes) {
      const int phase = phase_of_row(f.Row);
      if (phase == 0 || std::abs(Phases(phase).Jbt) != 2) continue;
      Atom_Type& a = Atoms(f.Row);
      if (a.Atom != f.Atom) continue;
      bool none = true;
      for (int s = 1; s <= Atom_Slots; ++s) none = none && a.Atom_Code(s) == 0.0f;
      if (!none) continue;
      for (std::size_t s = 0; s < f.Codes.size(); ++s) a.Atom_Code(static_cast<int>(s) + 1) = f.Codes[s];
      rows_.push_back(f.Row);
    }
    // The codes given back carry the file's numbers, which its count counts.
    if (!rows_.empty() && refined_count_read && Job_Options.N_Refined == refined_count_read->made) {
      held_count_ = Job_Options.N_Refined;
      count_given_ = true;
      Job_Options.N_Refined = refined_count_read->given;
    }
  }
  void restore() {
    if (count_given_) Job_Options.N_Refined = held_count_;
    for (const int row : rows_) Atoms(row).Atom_Code.fill(0.0f);
    for (const auto* r : reals_) r->Place() = r->Made;
    for (const auto* r : integers_) r->Place() = r->Made;
    count_given_ = false;
    rows_.clear();
    reals_.clear();
    integers_.clear();
  }

 private:
  template <class T>
  static void given_back(const std::vector<control_reader::Replaced_Value<T>>& replaced,
                         std::vector<const control_reader::Replaced_Value<T>*>& done) {
    for (const control_reader::Replaced_Value<T>& r : replaced)
      if (T& held = r.Place(); held == r.Made && r.Again()) {
        held = r.Given;
        done.push_back(&r);
      }
  }
  // The phase whose atoms hold the row; 0 for none.
  static int phase_of_row(int row) {
    for (int k = 1, offset = 0; k <= Job_Options.Nph; offset += Phases(k).Nat, ++k)
      if (row > offset && row <= offset + Phases(k).Nat) return k;
    return 0;
  }
  bool count_given_ = false;
  int held_count_ = 0;
  std::vector<int> rows_;
  std::vector<const control_reader::Replaced_Value<float>*> reals_;
  std::vector<const control_reader::Replaced_Value<int>*> integers_;
};

// A code that asks for refinement without a parameter number: a box ticked in
// a dialog, or a code the file gives so.
bool unnumbered(float code) {
  int n = 0;
  float m = 0.0f;
  return std::abs(code) > 0.001f && codewords::Decode_Codeword(code, n, m) && n == 0;
}

// The model in the editor's form after a read: Nba signed, codewords numbered.
// Aut stays as the file gave it: a file that numbers its codes itself (Aut 0)
// refines what it numbers, and its VARY instructions wait for the user to ask
// for them; switched on, they would refine more on the next run. Its codes
// without a number, which its run leaves fixed, are kept as it gives them and
// marked as its own, so that a save numbers only the boxes ticked since; those
// that its VARY lines set stay unset, as the file gives them.
void to_editor_form() {
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Patterns(p).Nba_Sign == -1) Patterns(p).Nba = -Patterns(p).Nba;
  // The numbering counts the codes without those a profile-matching phase
  // fixes; while it counts them so, the file's count goes with them.
  const int given = Job_Options.N_Refined;
  Renew_Codes();
  refined_count_read = {given, Job_Options.N_Refined};
  shape_read = {Job_Options.Nph, rd::NUM_PATT};
  for (const control_reader::Vary_Code& v : control_reader::Vary_Codes)
    if (float& code = Patterns(v.Pattern).Glb_Code(v.Slot); unnumbered(code)) code = 0.0f;
  codewords::Mark_Places(codewords::Unnumbered_Places(/*marked_only=*/false));
}

// A file name chosen in the file dialog; nothing when the user cancelled.
std::optional<std::string> choose_file(int flags, const std::string& proposed) {
  std::string name = proposed;
  gui::WSelectFile(Pcr_Filter, flags, name, Pcr_Title);
  if (gui::WCommonDialogResult() != 1) return std::nullopt;
  return name;
}

// The name proposed by the save dialogs: the last directory and a separator.
std::string proposed_folder() {
  const std::string folder = lsu::trim(editor_settings::LastDirectory);
  return folder.empty() ? "" : folder + editor_settings::Path_Separator;
}

// The model of a file dropped: the reset, with no pattern or phase.
void drop_model() {
  model_reset::Reset_Control_Defaults();
  kept_numbers.reset();
  refined_count_read.reset();
  shape_read = {};
  control_reader::Profile_Matching_Codes.clear();
  control_reader::Replaced_Reals.clear();
  control_reader::Replaced_Integers.clear();
  lsu::assign_text(rf::Data_File_Name(1), "");
  rd::NUM_PATT = 0;
  Job_Options.Nph = 0;
  Job_Options.Pcr = 1;
  Job_Options.Aut = true;
}

}  // namespace

namespace {

// The global slots of the parameters of a background of type nba (signed):
// the coefficients of a polynomial or series, those that transform a
// background file, or the heights of its points; a Fourier filter has none.
std::vector<std::pair<int, int>> background_slots(int nba) {
  if (Point_Background(nba)) return {{14, 13 + std::min(std::abs(nba), rd::Max_Bck_Points)}};
  switch (nba) {
    case 1: return {{14, 17}};
    case 0: return {{14, 19}};
    case -1: return {{14, 19}, {26, 37}};
    case -3: return {{14, 25}};
    case -4: return {{14, 31}};
    case -5: return {{14, 37}};
    default: return {};
  }
}

// Whether the control file of pattern p with a background of type nba
// carries the code of a global slot of its background: written beside its
// value (cubic-spline heights are written without one), or given again by a
// background word of the pattern's VARY line when the file is read, which
// neither a Fourier filter nor a transformed background file reads.
bool code_carried(const Pattern_Type& pat, int nba, int slot) {
  if (nba > -Min_Spline_Points)
    for (const auto& [first, last] : background_slots(nba))
      if (slot >= first && slot <= last) return true;
  if (nba == -2 || nba == 1 || !pat.Has_Vary) return false;
  return lsu::l_case(pat.Vary_Line).find("back") != std::string::npos;
}

}  // namespace

void Drop_Background_Codes(int p, int before) {
  Pattern_Type& pat = Patterns(p);
  if (pat.Nba == before) return;
  const std::vector<int> in_use = codewords::Numbers_In_Use();
  for (const auto& [first, last] : background_slots(before))
    for (int s = first; s <= last; ++s)
      if (pat.Glb_Code(s) != 0.0f && !code_carried(pat, pat.Nba, s)) {
        pat.Glb_Code(s) = 0.0f;
        pat.Glb_Lcode(s) = 0;
      }
  Close_Up_Codes(in_use);
}

void Close_Up_Codes(const std::vector<int>& before) {
  const std::vector<int> now = codewords::Numbers_In_Use();
  if (std::includes(now.begin(), now.end(), before.begin(), before.end())) return;
  codewords::Drop_Unheld_References();
  // A file that numbers its codes itself would leave the numbers that went
  // unused, which a run refuses, and its count of refined parameters as it
  // was: the higher numbers move down into them, with their limit lines and
  // restraints, and the count follows. (With Aut the save numbers them so; a
  // file that refines nothing, its count 0, stays so.)
  if (Job_Options.Aut || Job_Options.N_Refined == 0) return;
  const std::vector<int> own = codewords::Unnumbered_Places(/*marked_only=*/true);
  const std::vector<int> unnumbered = codewords::Unnumbered_Places(/*marked_only=*/false);
  codewords::Codes_To_Parameters();
  codewords::Auto_Number_Codes(Job_Options.Max_Lcode, unnumbered);
  codewords::Parameters_To_Codes(/*keep_unnumbered=*/true);
  codewords::Mark_Places(own);
}

void Renew_Codes() {
  const std::vector<int> own = codewords::Unnumbered_Places(/*marked_only=*/true);
  codewords::Codes_To_Parameters();
  codewords::Parameters_To_Codes(/*keep_unnumbered=*/true);
  codewords::Mark_Places(own);
}

void Ensure_Work_Arrays() {
  if (wa::Work_Arrays_Allocated) return;
  rd::Read_Dim_File();
  wa::Allocate_Work_Arrays();
}

namespace {

// Load_Control_File; false when the file was not read (the model as it was).
bool load() {
  const Model_Copy before;
  es::File_Saved = false;
  es::New_File_Flag = false;
  es::File_Stamp = {};
  const std::string code = es::Code();
  if (code.empty()) return false;
  if (!es::File_Exists(code + ".pcr")) {
    Error_Message("The required input file wasn't found");
    es::Set_File_Code("");
    return false;
  }
  es::File_Stamp = up::File_Stamp_Of(code + ".pcr");
  if (!read_model(before)) return false;
  to_editor_form();
  Keep_Model();
  mw::Set_Panel_Buttons_State(true);
  mw::Set_File_Menu_State(true);
  up::Update_Editor_Menu();
  up::Refresh_Main_Panel();
  up::Draw_Panel_Picture();
  // said over the window that shows the file opened
  warn_missing_files();
  return true;
}

}  // namespace

void Load_Control_File() { load(); }

void Open_Control_File() {
  const std::optional<std::string> name =
      choose_file(gui::SelectMustExist + gui::SelectChangeDir, proposed_folder() + "*.pcr");
  if (!name) return;
  lsu::set_text(editor_settings::LastDirectory, es::Folder_Of(*name));
  // A file that cannot be read leaves the model with the name it had.
  const Model_Copy before;
  es::Set_File_Code(es::Without_Extension(*name));
  if (!load()) before.restore();
}

void Reload_Control_File() {
  const std::string code = es::Code();
  if (code.empty()) return;
  if (!es::File_Exists(code + ".pcr")) {
    Error_Message("The required input file wasn't found");
    return;
  }
  const Model_Copy before;
  es::File_Saved = false;
  if (!read_model(before)) return;
  to_editor_form();
  Keep_Model();
  mw::Set_File_Menu_State(true);
  up::Update_Editor_Menu();
  up::Refresh_Main_Panel();
  warn_missing_files();
}

void New_Control_File() {
  es::File_Saved = false;
  es::New_File_Flag = true;
  es::Set_File_Code("");
  Ensure_Work_Arrays();
  drop_model();
  lsu::assign_text(Head.Title, "COMM ");
  Head.Single_Layout = true;
  Keep_Model();
  mw::Set_Panel_Buttons_State(true);
  mw::Set_File_Menu_State(true);
  up::Refresh_Main_Panel();
  mw::Draw_Default_Picture();
}

void Close_Control_File() {
  if (!es::File_Saved) {
    Save_Control_File();
    if (!es::File_Saved) return;
  }
  es::File_Saved = false;
  es::Set_File_Code("");
  drop_model();
  mw::Set_Panel_Buttons_State(false);
  mw::Set_File_Menu_State(false);
  up::Refresh_Main_Panel();
  mw::Draw_Default_Picture();
}

void Save_Control_File() {
  if (es::Code().empty()) {
    const std::optional<std::string> name = choose_file(gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, proposed_folder());
    if (!name) return;
    es::Set_File_Code(es::Without_Extension(*name));
  }
  const std::string file = es::Code() + ".pcr";
  if (!Save_Sequence(file)) return;
  Keep_Model();
  es::File_Saved = true;
  es::File_Stamp = up::File_Stamp_Of(file);
}

void Save_Control_File_As() {
  if (const std::optional<std::string> name = choose_file(gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, proposed_folder())) {
    lsu::set_text(editor_settings::LastDirectory, es::Folder_Of(*name));
    es::Set_File_Code(es::Without_Extension(*name));
  }
  if (!es::Code().empty()) {
    const std::string file = es::Code() + ".pcr";
    if (Save_Sequence(file)) {
      Keep_Model();
      es::File_Stamp = up::File_Stamp_Of(file);
    }
  }
  up::Refresh_Main_Panel();
}

namespace {

// A one-pattern model whose title does not begin with "COMM" is written in
// the multi-pattern layout, which names the data file that the one-pattern
// layout left to the control file's code: that name, with the extension of
// the first of the files a run would try that is there.
void name_data_file_for_layout() {
  if (rd::NUM_PATT != 1 || !Head.Single_Layout || Head.Title.compare(0, 4, "COMM") == 0 ||
      !lsu::is_blank(rf::Data_File_Name(1)) || es::Code().empty())
    return;
  const std::string code = es::Code();
  const std::size_t separator = code.find_last_of("/\\");
  lsu::assign_text(rf::Data_File_Name(1), separator == std::string::npos ? code : code.substr(separator + 1));
  lsu::assign_text(rf::Data_File_Ext(1), "");
  for (const char* extension : {".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"})
    if (es::File_Exists(code + extension)) {
      lsu::assign_text(rf::Data_File_Ext(1), extension);
      break;
    }
}

// In a file that numbers its codes itself (Aut 0) the run applies no site symmetry: the
// coordinates ticked in the dialogs of an atom are numbered, tied and fixed as its site allows,
// as the automatic numbering would do, before they are numbered in order with the other ticks.
// Whether there was one.
bool constrain_ticked_positions() {
  bool ticked = false;
  int largest = 0;
  codewords::Max_Code_Number(largest);
  latx_math_general::set_epsg(0.001f);
  int offset = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    Phase_Type& ph = Phases(k);
    const int jbt = std::abs(ph.Jbt);
    if (jbt == 0 || jbt == 6 || jbt == 10) {
      latx_crystallographic_symmetry::latsym(ph.Space_Group.Latt_Symb);
      for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
        Atom_Type& atom = Atoms(a);
        // the file's own codes without a number are not ticks
        std::array<float, 3> codes{}, own{};
        for (int c = 1; c <= 3; ++c) {
          const bool mark = atom.Atom_Lcode(c) == codewords::Unnumbered_Mark && unnumbered(atom.Atom_Code(c));
          own[static_cast<std::size_t>(c - 1)] = mark ? atom.Atom_Code(c) : 0.0f;
          codes[static_cast<std::size_t>(c - 1)] = mark ? 0.0f : atom.Atom_Code(c);
        }
        if (std::none_of(codes.begin(), codes.end(), unnumbered)) continue;
        ticked = true;
        symmetry_constraints::Get_atompos_ctr({atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)}, ph.Space_Group,
                                              largest, codes);
        for (int c = 1; c <= 3; ++c) {
          const std::size_t i = static_cast<std::size_t>(c - 1);
          atom.Atom_Code(c) = codes[i] == 0.0f ? own[i] : codes[i];
        }
      }
    }
    offset += std::max(ph.Nat, 0);
  }
  latx_math_general::set_epsg_default();
  return ticked;
}

// The cell of a phase too: the reading of the file ties and fixes its codes by the Laue class
// (the angles of an orthorhombic cell stay fixed); ticked in the dialogs, they are tied and
// fixed so before they are numbered, as the automatic numbering would do, so that every number
// given stays one that the run refines. Whether there was one.
bool constrain_ticked_cells() {
  bool ticked = false;
  int largest = 0;
  codewords::Max_Code_Number(largest);
  for (int k = 1; k <= Job_Options.Nph; ++k)
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      Phase_Pattern_Type& kp = Phase_Patterns(k, p);
      // the file's own codes without a number are not ticks
      std::array<float, 6> codes{}, own{};
      for (int e = 1; e <= 6; ++e) {
        const int slot = cell_constraints::Cell_A_Slot + e - 1;
        const bool mark = kp.Prof_Lcode(slot) == codewords::Unnumbered_Mark && unnumbered(kp.Prof_Code(slot));
        own[static_cast<std::size_t>(e - 1)] = mark ? kp.Prof_Code(slot) : 0.0f;
        codes[static_cast<std::size_t>(e - 1)] = mark ? 0.0f : kp.Prof_Code(slot);
      }
      if (std::none_of(codes.begin(), codes.end(), unnumbered)) continue;
      ticked = true;
      symmetry_constraints::Cell_Codes_By_Laue(Phases(k), codes, largest);
      for (int e = 1; e <= 6; ++e) {
        const std::size_t i = static_cast<std::size_t>(e - 1);
        kp.Prof_Code(cell_constraints::Cell_A_Slot + e - 1) = codes[i] == 0.0f ? own[i] : codes[i];
      }
    }
  return ticked;
}

// The save sequence into `file`; why it could not be written, empty when it was.
std::string write_model(const std::string& file) {
  // A file without a phase is read with one: it would not read back.
  if (Job_Options.Nph < 1) return "The control file " + file + " is not written: it needs one phase at least";
  // The parameters fixed since (their boxes cleared, their atoms or vectors
  // gone) leave their numbers as the deletions do.
  if (kept_numbers) Close_Up_Codes(*kept_numbers);
  std::string why;
  if (runtime_units::open(Pcr_Unit, file, {.status = "replace", .action = "write"}, &why) != 0)
    return "The control file " + file + " cannot be written: " + lsu::trim(why);
  name_data_file_for_layout();
  // The writer takes Nba as the reader leaves it: its magnitude, with its sign apart.
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Pattern_Type& pat = Patterns(p);
    pat.Nba_Sign = pat.Nba < 0 ? -1 : 1;
    pat.Nba = std::abs(pat.Nba);
  }
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (Phases(k).Nvk_Neg == "Y") Phases(k).Nvk /= 2;
  lsu::findfmt_error = 0;
  symmetry_constraints::Symmetry_Constraints(false);
  const std::vector<int> own = codewords::Unnumbered_Places(/*marked_only=*/true);
  const bool positions = !Job_Options.Aut && constrain_ticked_positions();
  const bool cells = !Job_Options.Aut && constrain_ticked_cells();
  codewords::Codes_To_Parameters();
  // A file that numbers its codes itself gets numbers for the refinements
  // ticked in the dialogs, after those it has; without one they would be
  // fixed. Its own codes without a number are written as it gave them.
  if (!Job_Options.Aut && (positions || cells || codewords::Unnumbered_Codes(own) > 0))
    codewords::Auto_Number_Codes(Job_Options.Max_Lcode, own);
  codewords::Parameters_To_Codes(/*keep_unnumbered=*/true);
  Written_As_Read as_read;
  control_writer::Write_Control_File(/*on_opened_unit=*/true);
  as_read.restore();
  codewords::Mark_Places(own);
  const bool written = lsu::findfmt_error == 0;
  if (written)
    runtime_units::close(Pcr_Unit, "keep", &why);
  else
    runtime_units::abandon_all_units();
  const bool failed = !written || !runtime_units::take_write_failures().empty();
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Patterns(p).Nba_Sign == -1) Patterns(p).Nba = -Patterns(p).Nba;
  if (failed) {
    const std::string failure = "The control file " + file + " could not be written" +
                                (why.empty() ? std::string(": ") + reader_message() : ": " + lsu::trim(why)) +
                                "\rIt keeps what it held.";
    lsu::findfmt_error = 0;
    return failure;
  }
  return "";
}

// The control file the model gives now, written to a scratch file; nothing
// when it cannot be written.
std::optional<std::string> model_text() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path scratch = fs::temp_directory_path(error) / ("parmora-" + std::to_string(getpid()) + ".pcr");
  if (error) return std::nullopt;
  // The writer changes the model where the written layout asks for it; this copy changes nothing.
  const Model_Copy model;
  const bool written = write_model(scratch.string()).empty();
  model.restore();
  if (!written) return std::nullopt;
  std::ifstream in(scratch, std::ios::binary);
  std::optional<std::string> text = std::string(std::istreambuf_iterator<char>(in), {});
  in.close();
  fs::remove(scratch, error);
  return text;
}

// The model's control file as it was last read, saved or begun.
std::optional<std::string> kept_text;

}  // namespace

bool Save_Sequence(const std::string& file) {
  const std::string failure = write_model(file);
  if (!failure.empty()) Error_Message(failure);
  return failure.empty();
}

void Keep_Model() {
  kept_numbers = codewords::Numbers_In_Use();
  kept_text = model_text();
}

bool Unsaved_Edits() { return mw::File_Menu_State() && model_text() != kept_text; }

bool Leave_Allowed() {
  if (!Unsaved_Edits()) return true;
  const std::string name = es::Code().empty() ? "The new control file" : "The control file " + es::Code() + ".pcr";
  gui::WMessageBox(gui::BoxYesNoCancel, gui::IconQuestion, 1,
                   name + " has changes that are not saved.\rSave them before leaving?", "Unsaved changes");
  switch (gui::WDialogExitButton()) {
    case 1:
      // Written as Save writes it, with a name asked for when it has none.
      Save_Control_File();
      return !Unsaved_Edits();
    case 2: return true;
    default: return false;
  }
}

void Print_File() {
  std::string name;
  gui::WSelectFile("Quarvel Files|*.pcr;*.out|", gui::SelectMustExist, name, "Print Quarvel Files");
  if (gui::WCommonDialogResult() != 1) return;
  gui::IGrHardCopyOptions(gui::HcOrientation, 2);
  gui::IGrHardCopyOptions(gui::HcTextColumns, 85);
  gui::IGrHardCopyTextFile(name);
  if (gui::WKitLastError() != gui::ErrNone)
    Error_Message("The file " + name + " could not be printed: " + gui::WHardcopyFailure());
}

}  // namespace control_file_commands
