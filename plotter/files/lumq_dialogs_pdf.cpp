// The CFL input of the pair-distribution program and its run.
#include "lumq_dialogs_pdf.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "lumq_checked_write.h"
#include "lumq_dialogs_runs.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lumq_dialogs {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
namespace li = lumq_initialize;
namespace lp = lumq_preferences;
namespace lpr = lumq_profiles;
namespace rf = runtime_format;
using latx_gui_messages::Error_Message;

namespace {

// Builds the CFL input of the pair-distribution program from a dialog, then runs the program on
// it. The header's Pdf_ variables are the shared state: an import or the typed panel fills the
// cell, space-group and atom records, and the writer takes its values from those records and
// variables, not from the fields. Prepare_Pdf_Cfl runs the message loop and must come first, since
// Run_Pdf_Program needs the file it wrote. A failed read or write keeps the dialog open, so the
// user can correct the entry and press again.
constexpr int import_cif = 1452, import_cfl = 1681, import_pcr = 1685, import_shelx = 1686;
constexpr int cell_field = 1709, spgr_field = 1373, neutrons = 1700, xrays = 1701, atoms_field = 1687;
// The order is Rmin, Rmax, step, Qmax, Qdamp, Qbroad and the two sharpening coefficients. The
// captions, the pointers of memory() and the defaults in Prepare_Pdf_Cfl are matched to these ids
// by index alone, so all four lists must change together.
constexpr std::array<int, 8> real_fields = {1689, 1691, 1693, 1695, 1697, 1699, 1703, 1705};
constexpr int name_field = 1707, save_button = 1706, run_button = 1708;
const char* const crlf = "\r\n";

// The table is built afresh at each call, and the fields appear in the order they are pushed. It
// must be registered before Prepare_Pdf_Cfl loads the dialog.
void register_dialog() {
  gui::DialogTable t{Pdf_Dialog, "Preparation of a CFL file appropriate for Radiog", {}};
  t.fields = {{.id = import_cif, .kind = gui::FieldPushButton, .caption = "Import Cif"},
              {.id = import_cfl, .kind = gui::FieldPushButton, .caption = "Import CFL", .beside = true},
              {.id = import_pcr, .kind = gui::FieldPushButton, .caption = "Import PCR", .beside = true},
              {.id = import_shelx, .kind = gui::FieldPushButton, .caption = "Import SHELX", .beside = true},
              {.id = 1601, .kind = gui::FieldStatic,
               .caption = "Cell parameters       a         b         c       alpha      beta     gamma"},
              {.id = cell_field, .kind = gui::FieldText, .width = 70},
              {.id = spgr_field, .kind = gui::FieldText, .caption = "Space Group:", .width = 30},
              {.id = 1002, .kind = gui::FieldGroup, .caption = "Radiation"},
              {.id = neutrons, .kind = gui::FieldRadio, .caption = "Neutrons", .parent = 1002, .checked = true},
              {.id = xrays, .kind = gui::FieldRadio, .caption = "X-rays", .parent = 1002, .beside = true},
              {.id = 1602, .kind = gui::FieldStatic,
               .caption = "Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     "
                          "z/c     Biso    Occ"},
              {.id = atoms_field, .kind = gui::FieldText, .multi_line = true, .width = 90, .height = 10,
               .font_size = 11, .fixed_pitch = true}};
  const std::array<const char*, 8> captions = {"Rmin", "Rmax", "step", "Qmax", "Qdamp", "Qbroad",
                                               "Linear correlation sharpening coefficient",
                                               "Quadratic correlation sharpening coefficient"};
  // Indices 1, 2, 4 and 5 are set beside the field before them, which gives the rows Rmin, Rmax,
  // step and Qmax, Qdamp, Qbroad. The two coefficients, at 6 and 7, have long captions and each
  // start a row.
  for (std::size_t i = 0; i < real_fields.size(); ++i)
    t.fields.push_back({.id = real_fields[i], .kind = gui::FieldReal, .caption = captions[i],
                        .beside = i % 3 != 0 && i < 6, .format = "(f10.4)", .width = 10});
  t.fields.push_back({.id = name_field, .kind = gui::FieldText, .caption = "Name of the output CFL file",
                      .text = "PDF_CFL_File.cfl", .width = 40});
  t.fields.push_back({.id = save_button, .kind = gui::FieldPushButton, .caption = "Save CFL"});
  t.fields.push_back({.id = run_button, .kind = gui::FieldPushButton, .caption = "Run Radiog", .beside = true});
  t.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(t);
}

// Pointers to the remembered values in the order of real_fields, so that one loop can read or
// restore all eight.
std::array<float*, 8> memory() {
  return {&Pdf_Rmin, &Pdf_Rmax, &Pdf_Rstep, &Pdf_Qmax, &Pdf_Qdamp, &Pdf_Qbroad, &Pdf_Delta1, &Pdf_Delta2};
}

std::string field_text(int field) {
  std::string text;
  gui::WDialogGetString(field, text);
  return text;
}

// An Import button: the structure file of its kind read into the records.
void import(int button) {
  // One row for each Import button: the filter and title of the file selector, the format passed
  // to the reader, and the message for a file read without error but holding no atoms.
  const struct {
    int button;
    const char* filter;
    const char* title;
    const char* mode;
    const char* zero;
  } kinds[] = {
      {import_cif, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a CFL file", "cif",
       "The number of atoms is zero!, Check the CIF file "},
      {import_cfl, "Select a CFL file (*.cfl)|*.cfl|", "Import a CFL file", "cfl",
       "The number of atoms is zero!, Check the CFL file "},
      {import_pcr, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "pcr",
       "The number of atoms is zero!, Check the PCR file "},
      {import_shelx, "Select a SHELX file (*.res, *.inp)|*.res;*.inp|", "Import a SHELX file", "shx",
       "The number of atoms is zero!, Check the SHELX file "},
  };
  // The result is used without a test for the end of the table, so button must be one of the four
  // import ids; the message loop checks that before calling.
  const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.button == button; });
  std::string name = lsu::trim(Pdf_Import_File);
  gui::WSelectFile(kind->filter, gui::SelectChangeDir + gui::SelectMustExist, name, kind->title);
  gui::WDialogSelect(Pdf_Dialog);
  // A cancelled selection leaves the remembered file name, the records and the panel as they were.
  if (gui::WCommonDialogResult() != 1) return;
  Pdf_Import_File = lsu::trim(name);
  lsf::Read_Structure_File(Pdf_Import_File, Pdf_Cell, Pdf_SpG, Pdf_Atoms, kind->mode);
  // The pair-distribution program takes an atom's betas alone: those of a
  // control file carry its Biso too, as the refinement takes the two.
  if (button == import_pcr && !lsf::err_strfiles) lsf::Pcr_Displacements_Summed(Pdf_Cell, Pdf_Atoms);
  gui::WDialogSelect(Pdf_Dialog);
  // Only a structure with at least one atom reaches the panel. Otherwise the reader's own message
  // is preferred, and the zero-atoms text is shown when the reader left none. The records have
  // already been passed to the reader by then, even though the fields still show the earlier text.
  if (!lsf::err_strfiles && Pdf_Atoms.natoms > 0) {
    Pdf_Fill_Panel(Pdf_Cell_Text, Pdf_SpGr_Text, Pdf_Atoms_Text);
  } else if (!lsu::trim(lsf::err_strfiles_mess).empty()) {
    Error_Message(lsu::trim(lsf::err_strfiles_mess));
  } else {
    Error_Message(lsu::trim(kind->zero));
  }
}

// Reads the fields into the memory and the structure records; false with the message shown when
// the atoms panel cannot be read.
bool read_dialog(std::string& file) {
  const std::array<float*, 8> values = memory();
  for (std::size_t i = 0; i < real_fields.size(); ++i) {
    // The remembered float passes through a double because the field call works on doubles, and it
    // is the starting value of the read.
    double v = *values[i];
    gui::WDialogGetReal(real_fields[i], v);
    *values[i] = static_cast<float>(v);
  }
  // The name is handed back and remembered before the atoms are checked, so a caller can receive a
  // name even when this function returns false.
  file = lsu::trim(field_text(name_field));
  Pdf_Cfl_Name = file;
  // The position counts the buttons of the radiation group from 1: neutrons come first, X-rays
  // second. Anything but 2 is taken as neutrons, and Pdf_Jobtype is set from the same choice so
  // that the two agree.
  int position = 1;
  gui::WDialogGetRadioButton(neutrons, position);
  Pdf_Radiation = position == 2 ? 2 : 1;
  Pdf_Jobtype = Pdf_Radiation == 2 ? "X-rays" : "Neutrons";
  Pdf_Cell_Text = field_text(cell_field);
  Pdf_SpGr_Text = field_text(spgr_field);
  Pdf_Atoms_Text = field_text(atoms_field);

  // The first six numbers of the cell line are used, as a, b, c, alpha, beta, gamma, the order in
  // which Pdf_Fill_Panel writes them.
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  lsu::getnum(Pdf_Cell_Text, reals, ints, count);
  latx_crystal_metrics::set_crystal_cell({reals[0], reals[1], reals[2]}, {reals[3], reals[4], reals[5]}, Pdf_Cell);
  latx_crystallographic_symmetry::Set_SpaceGroup(lsu::trim(Pdf_SpGr_Text), Pdf_SpG);

  // The lines of the panel: between line feeds, without the carriage return before each.
  std::vector<std::string> lines;
  std::string text = Pdf_Atoms_Text;
  // The loop takes a line only when it finds its line feed, so a last line typed without one would
  // be lost. For example "A\r\nB" becomes "A\r\nB\n" and gives the two lines A and B.
  if (text.empty() || text.back() != '\n') text += "\n";
  std::size_t from = 0;
  // At most 400 lines that are not blank are kept; blank ones do not count towards the limit.
  for (std::size_t lf = text.find('\n'); lf != std::string::npos && lines.size() < 400; lf = text.find('\n', from)) {
    std::string line = text.substr(from, lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each line is cut to its first 132 characters, after the carriage return is gone.
    line = line.substr(0, std::min<std::size_t>(132, line.size()));
    if (!lsu::trim(line).empty()) lines.push_back(line);
    from = lf + 1;
  }
  // The list is allocated before the lines are parsed, so the atoms are counted first. Case and
  // leading blanks do not matter: "  atom Fe1 Fe" counts, while a line of anisotropic values that
  // starts with another word does not.
  int natoms = 0;
  for (const std::string& l : lines)
    if (lsu::u_case(lsu::adjustl(l)).rfind("ATOM", 0) == 0) ++natoms;
  bool failed = false;
  // Clears the error of an earlier import. With an empty panel the reader below is not called, and
  // an old flag would otherwise be reported as a fault of this panel.
  lsf::init_err_strfiles();
  latx_atoms::Allocate_Atom_List(natoms, Pdf_Atoms, &failed);
  // Receives all the lines, not just the atom ones, because an anisotropic atom has its six values
  // on a line of their own. An empty panel skips the call and is accepted with no atoms.
  if (!failed && !lines.empty()) lsf::Read_CFL_Anisotropic(lines, 1, static_cast<int>(lines.size()), Pdf_Atoms);
  if (failed || lsf::err_strfiles) {
    Error_Message("Error reading the atoms panel!");
    return false;
  }
  return true;
}

// Writes the CFL file; false with the message shown when it cannot be written.
bool write_cfl(const std::string& file, bool imported) {
  int unit = 0;
  lsu::get_logunit(unit);
  std::string why;
  // The unit number is tested first, so no open is tried without a free unit. The "replace" status
  // means an existing file of that name is overwritten without a question.
  if (unit < 0 || runtime_units::open(unit, file, {.status = "replace", .action = "write"}, &why) != 0) {
    Error_Message(lumq_checked_write::failure(file, unit < 0 ? "no unit is free" : why));
    return false;
  }
  const auto line = [unit](const std::string& text) { runtime_units::write_line(unit, text); };
  line("PATTERN_1   1.00");
  line(imported ? "Title   CFL-file imported from file:" + lsu::trim(Pdf_Import_File)
                : "Title   CFL-file created by Lumeo-2006:");
  line("!           Rmin    Rstep     Rmax ");
  // The step stands between the two limits here, unlike in the dialog, where it comes third. With
  // the defaults the numbers are 0.5000, 0.0100 and 20.0000.
  line(rf::format_line("(a,3f9.4)", "PDF_RANGE ", Pdf_Rmin, Pdf_Rstep, Pdf_Rmax));
  line(rf::format_line("(a,f9.4)", "QMAX  ", Pdf_Qmax));
  line(rf::format_line("(a,f9.4)", "DAMP  ", Pdf_Qdamp));
  line(rf::format_line("(a,f9.4)", "BROAD ", Pdf_Qbroad));
  line("JOBTYPE " + lsu::trim(Pdf_Jobtype));
  line("PHASE_01   1.00");
  lsf::Write_CFL(unit, Pdf_Cell, Pdf_SpG, Pdf_Atoms);
  line(rf::format_line("(a,2f9.4)", "DELTAS", Pdf_Delta1, Pdf_Delta2));
  // The close is checked as well as the open, since buffered output may fail only when it is
  // flushed. A false result keeps the dialog open.
  const bool written = runtime_units::close(unit, "keep", &why) == 0;
  if (!written) Error_Message(lumq_checked_write::failure(file, why));
  return written;
}

}  // namespace

// The three strings are output only: they are rebuilt from Pdf_Cell, Pdf_SpG and Pdf_Atoms, and
// what they held before is lost. Callers pass the remembered texts themselves, which updates the
// memory and the fields in one call. The dialog must be loaded.
void Pdf_Fill_Panel(std::string& cell_text, std::string& spgr_text, std::string& atoms_text) {
  const auto& c = Pdf_Cell;
  cell_text = lsu::trim(rf::format_line("(3f12.5,3f10.4)", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0],
                                        c.angles[1], c.angles[2]));
  spgr_text = lsu::trim(Pdf_SpG.HM_Symb);
  atoms_text.clear();
  // The atom list is indexed from 1.
  for (int i = 1; i <= Pdf_Atoms.natoms; ++i) {
    const auto& a = Pdf_Atoms.atoms(i);
    atoms_text += lsu::trim(rf::format_line("(a,2x,a,2x,5f9.5)", "Atom " + lsu::trim(a.label),
                                            lsu::fit_width(a.chem_symbol, 2), a.x[0], a.x[1], a.x[2], a.biso, a.occ)) +
                  crlf;
    // An anisotropic atom gets a second line with the kind of its values and the six numbers, so
    // that read_dialog can take them back from the panel.
    if (lsu::trim(a.thermal_kind) == "aniso")
      atoms_text += lsu::trim(rf::format_line("(a,4x,6f12.6)", lsu::fit_width(a.u_kind, 4), a.u[0], a.u[1], a.u[2],
                                              a.u[3], a.u[4], a.u[5])) +
                    crlf;
  }
  gui::WDialogSelect(Pdf_Dialog);
  gui::WDialogPutString(cell_field, cell_text);
  gui::WDialogPutString(spgr_field, spgr_text);
  gui::WDialogPutString(atoms_field, atoms_text);
}

// Both results are cleared first, so leaving with Cancel straight away gives a blank name and run
// false. A name alone does not prove that a file was written, because read_dialog sets it before
// the atoms are checked; run becomes true only after a successful write.
void Prepare_Pdf_Cfl(std::string& file, bool& run) {
  file.clear();
  run = false;
  register_dialog();
  gui::WDialogLoad(Pdf_Dialog);
  constexpr std::array<double, 8> defaults = {0.5, 20.0, 0.01, 30.0, 0.012, 0.02, 0.1, 0.2};
  for (std::size_t i = 0; i < real_fields.size(); ++i) gui::WDialogPutReal(real_fields[i], defaults[i]);
  // All three texts are filled once a structure has been imported or typed and read, even if the
  // dialog was then cancelled. In that case the defaults just put in are replaced by the
  // remembered values; otherwise they stay.
  if (!lsu::trim(Pdf_Cell_Text).empty() && !lsu::trim(Pdf_SpGr_Text).empty() && !lsu::trim(Pdf_Atoms_Text).empty()) {
    Pdf_Fill_Panel(Pdf_Cell_Text, Pdf_SpGr_Text, Pdf_Atoms_Text);
    const std::array<float*, 8> values = memory();
    for (std::size_t i = 0; i < real_fields.size(); ++i) gui::WDialogPutReal(real_fields[i], *values[i]);
    gui::WDialogPutString(name_field, lsu::trim(Pdf_Cfl_Name));
    gui::WDialogPutRadioButton(Pdf_Radiation == 2 ? xrays : neutrons);
  }
  gui::WDialogShow(gui::DialogSemiModeless);
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  bool imported = false;
  namespace lms = lumq_main_state;
  for (;;) {
    lms::Take_Next_Message();
    // Closing the window is handled as button 2, the Cancel button. Messages of other windows, and
    // other kinds of message from this one, are dropped.
    const bool closed = lms::Current_Message_Kind == gui::MsgCloseRequest && lms::Current_Window == Pdf_Dialog;
    if (!closed && (lms::Current_Message_Kind != gui::MsgPushButton || lms::Current_Window != Pdf_Dialog)) continue;
    gui::WDialogSelect(Pdf_Dialog);
    const int button = closed ? 2 : lms::Current_Message.value1;
    if (button == import_cif || button == import_cfl || button == import_pcr || button == import_shelx) {
      imported = true;
      import(button);
    } else if (button == 2) {
      break;
    } else if (button == save_button || button == run_button) {
      // Save and Run share the same steps and differ only in the run flag. The file is written
      // only after the panel has been read into the records.
      if (!read_dialog(file)) continue;
      if (!write_cfl(file, imported)) continue;
      run = button == run_button;
      break;
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Pdf_Dialog);
}

// The error flag is set at the start and cleared on the last line, so each early return reports
// failure.
void Run_Pdf_Program(std::string& file, bool& error) {
  error = true;
  file = lsu::trim(file);
  if (const std::size_t at = file.rfind(li::Dir_Separator); at != std::string::npos) file = file.substr(at + 1);
  // The result is expected under the same base name: "PDF_CFL_File.cfl" gives "PDF_CFL_File.prf".
  if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) Pdf_Prf_Name = file.substr(0, dot) + ".prf";
  // The program gets its arguments as a list, never through a shell.
  std::vector<std::string> words = gui::IOsSplitCommand(lsu::trim(lp::Console_Prefix));
  // in the suite's folder, or by its name on the search path when the settings name no folder
  words.push_back(Suite_Program(li::Pdf_Calc_Program));
  words.push_back(file);
  // The joined text is only a record of the command; the launch below uses the separate words, so
  // a blank inside a name does not split it.
  Pdf_Command.clear();
  for (const std::string& w : words) Pdf_Command += (Pdf_Command.empty() ? "" : " ") + w;
  // The value is dropped: the call takes up an error left by earlier toolkit calls, so that the
  // test after the launch concerns the launch.
  gui::WKitLastError();
  // The first word is what gets started. With the console prefix "konsole -e" that is konsole, and
  // the program and file are among its arguments; with no prefix it is the program itself. The
  // call blocks, because the .prf is read straight afterwards.
  gui::IOsCommand(words.front(), std::vector<std::string>(words.begin() + 1, words.end()), gui::ProcBlocked);
  if (gui::WKitLastError() == gui::ErrNoProgram) {
    Error_Message("The program " + words.front() + " could not be started");
    return;
  }
  if (!Load_Result_Profile(Pdf_Prf_Name)) return;
  // The loaded result is the last profile, so nprof is its index.
  lumq_xspace::Set_Axis_Titles(lsu::trim(lpr::profiles(lpr::nprof).scat_var), "PRF");
  error = false;
}

}  // namespace lumq_dialogs
