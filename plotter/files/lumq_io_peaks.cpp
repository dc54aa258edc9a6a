// The files of the calculation mode's tables: the peak list in free format,
// the inputs of the ITO and TREOR indexing programs, and the background points.
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_checked_write.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_files_internal.h"
#include "lumq_profiles.h"
#include "lumq_search.h"
#include "lumq_xspace.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_io_files {

namespace lsu = latx_string_utilities;
namespace lcs = lumq_calc_state;
namespace lpr = lumq_profiles;
namespace rf = runtime_format;

namespace {

// The instrument line of a celfind06 input, whose reader takes the format
// code from the three columns after the colon: the code that begins the
// format label (" 10" of " 10  - XYSIGMA") right-aligned there, the rest of
// the label after it; a label that begins with no code gives -99, the code
// of no known format.
std::string celfind_instrument_line(const std::string& label) {
  // The label " 10  - XYSIGMA" is split into the word "10" and the rest "  - XYSIGMA", and comes
  // out as "! INSTRM: 10  - XYSIGMA". The leading blanks have to go first, otherwise the first
  // word would be empty.
  const std::string text = lsu::trim(lsu::adjustl(label));
  const std::size_t end = text.find(' ');
  const std::string word = text.substr(0, end);
  int code = -99;
  // The limit of three characters keeps the code within its I3 field and within the range of
  // std::stoi. A lone "-" needs its own test, because std::all_of is true for the empty range left
  // after the sign.
  const bool integer = !word.empty() && word.size() <= 3 &&
                       std::all_of(word.begin() + (word[0] == '-' ? 1 : 0), word.end(),
                                   [](char c) { return c >= '0' && c <= '9'; }) &&
                       word != "-";
  if (integer) code = std::stoi(word);
  // Without a code the whole label is kept behind "  - ", so "ABC" gives "! INSTRM:-99  - ABC". An
  // empty label gives "! INSTRM:-99" alone, since the return below then leaves the rest out.
  const std::string rest = integer ? (end == std::string::npos ? std::string() : text.substr(end)) : "  - " + text;
  return lsu::trim(rf::format_line("(A,I3)", "! INSTRM:", code) + (text.empty() ? std::string() : rest));
}

const char* const peaks_write_failure = "Unable to write peaks data file!";

// The writer of a file kind: every line of it.
using Lines = std::vector<std::string>;

// Asks for the file to write (offered as name), asks before replacing one, and writes the
// lines; status 0 with the file name as message when written, else -1 with the reason.
void save_lines(std::string& name, const char* filter, const char* title, const Lines& lines,
                const char* write_failure, int& status, std::string& message) {
  // Failure is set first, so an early return below has only its message to fill in; status becomes
  // 0 once the lines are written.
  status = -1;
  gui::WSelectFile(filter, gui::SelectSave, name, title);
  if (gui::WCommonDialogResult() != 1) {
    message = "Cancelled";
    return;
  }
  // From here on a copy is used: an extension added below reaches the caller through message, not
  // through name.
  std::string path = lsu::trim(name);
  // A name typed without its extension gets the first one of the filter ("...|*.sat|"), when it
  // names one.
  const std::string_view patterns = std::string_view(filter).substr(std::string_view(filter).find('|') + 1);
  // The filter "Celfind06 data file (*.cfd)|*.cfd;*.cfd04;*.cfd06|" leaves
  // "*.cfd;*.cfd04;*.cfd06|" as patterns and "*.cfd" as the first of them, so the bare name "run"
  // becomes "run.cfd".
  const std::string_view first = patterns.substr(0, patterns.find_first_of(";|"));
  // The dot is looked for after the last separator, so that the folder in "set.1/run" does not
  // pass for an extension. A name such as "run.v2" already has one and stays as typed.
  const std::size_t folder_end = path.find_last_of("/\\");
  const bool bare = path.find('.', folder_end == std::string::npos ? 0 : folder_end + 1) == std::string::npos;
  // The pattern "*.*" names no extension, so a bare name stays bare there. The extension has to be
  // added before the existence test below, which would otherwise ask about another file than the
  // one written.
  if (bare && first.starts_with("*.") && first != "*.*") path += std::string(first.substr(1));
  // A folder in the file's place is no file to replace: the write says so.
  std::error_code error;
  // With the error code argument a failed folder query returns false instead of throwing.
  if (runtime_system::file_exists(path) && !std::filesystem::is_directory(path, error)) {
    gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, "The file exist,\rDo you want overwrite it?",
                     "Over Write this file?");
    if (gui::WDialogExitButton() != 1) {
      message = "Cancelled";
      return;
    }
  }
  // The writer gives the reason of a failure as text and an empty text on success; the reason is
  // appended to the failure message of the file kind.
  if (const std::string failure = lumq_checked_write::write_lines(path, lines); !failure.empty()) {
    message = std::string(write_failure) + " " + failure;
    return;
  }
  status = 0;
  message = path;
}

// "! Data file : " with the directory and name of profile 1, and "! Format    : " with its format.
Lines data_file_header() {
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
  return {"! Data file : " + lsu::trim(r.source_dir) + lsu::trim(lumq_initialize::Dir_Separator) +
              lsu::trim(r.source_name),
          "! Format    : " + lsu::trim(lpr::profiles(1).instr_name)};
}

// The name of profile 1's file with another extension (appended when it has no ".").
std::string with_extension(const std::string& extension) {
  // Only what follows the last dot is replaced: "scan.01.dat" with ".ito" becomes "scan.01.ito". A
  // blank source name gives the extension alone.
  const std::string name = lsu::trim(lpr::profile_refl(1).source_name);
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// The wavelengths of a K-alpha doublet by peak type: first, second, intensity ratio.
struct Doublet {
  float lambda1, lambda2, ratio;
};
Doublet doublet() {
  switch (lumq_search::Peak_Type) {
    case 2: return {1.54060f, 1.54439f, 0.5f};
    case 3: return {0.70926f, 0.71354f, 0.5f};
    case 4: return {1.78892f, 1.79285f, 0.5f};
    // The other peak types have a single wavelength, the first conversion value of profile 1. It
    // is given twice with the ratio 1.0, so that the "! WAVE:" line still gets its three numbers.
    default: {
      const float l = lpr::profiles(1).conv(1);
      return {l, l, 1.0f};
    }
  }
}
float ito_wavelength() {
  switch (lumq_search::Peak_Type) {
    case 2: return 1.54060f;
    case 3: return 0.71354f;
    case 4: return 1.79278f;
    default: return lpr::profiles(1).conv(1);
  }
}

constexpr int ito_dialog = 167, treor_dialog = 168;

// The title typed in a dialog field, cut to 30 characters; the fallback when blank.
std::string typed_title(int field, const char* fallback) {
  std::string title;
  gui::WDialogGetString(field, title);
  title = lsu::trim(lsu::adjustl(title)).substr(0, 30);
  // The second trim is needed because the cut at 30 characters can fall just after a blank. The
  // leading blanks were dropped before the cut, so they take none of the 30 characters.
  title = lsu::trim(title);
  return title.empty() ? fallback : title;
}

double typed_real(int field) {
  double value = 0.0;
  gui::WDialogGetReal(field, value);
  return value;
}

gui::DialogField real_field(int id, const char* caption) {
  return {.id = id, .kind = gui::FieldReal, .caption = caption, .format = "(F10.5)", .width = 12};
}

// The id is what parameters_given compares with the exit button, so it has to stay 1.
const gui::DialogField ok_button{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
const gui::DialogField cancel_button{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};

// Shows a parameter dialog modal after filling it; false (unloaded) on Cancel.
bool parameters_given(const gui::DialogTable& table, const std::function<void()>& fill) {
  // The dialog is loaded before fill runs, since fill puts its presets into the fields of the
  // loaded dialog. After OK the dialog stays loaded, so that the caller can read the typed values,
  // and the caller has to unload it. After Cancel it is unloaded here.
  gui::WDialogRegister(table);
  gui::WDialogLoad(table.id);
  fill();
  gui::WDialogShow(gui::DialogModal);
  if (gui::WDialogExitButton() == 1) return true;
  gui::WDialogUnload(table.id);
  return false;
}

// The ITO input: its dialog, then the lines; false when cancelled.
bool ito_lines(Lines& lines) {
  const gui::DialogTable table{ito_dialog,
                               "Input parameters for ITO",
                               {{.id = 1594, .kind = gui::FieldText, .caption = "Title:", .width = 40},
                                real_field(1598, "Wavelength (A):"), real_field(1602, "zero shift:"), ok_button,
                                cancel_button}};
  const bool given = parameters_given(table, [] {
    gui::WDialogPutString(1594, lsu::trim(lpr::profiles(1).title));
    gui::WDialogPutReal(1598, ito_wavelength());
    gui::WDialogPutReal(1602, 0.0);
  });
  if (!given) return false;
  // The three fields are read while the dialog is still loaded; the unloading comes after the last
  // of them.
  const std::string title = typed_title(1594, "ITO input parameters");
  const float wavelength = static_cast<float>(typed_real(1598));
  const float zero = static_cast<float>(typed_real(1602));
  gui::WDialogUnload(ito_dialog);
  lines = {title};
  // A wavelength that is zero, negative or below 0.001 replaces the whole parameter line by "9".
  // Otherwise the line has fixed columns: the fields before the wavelength take 20 characters, so
  // 1.5406 stands as "   1.54060" in columns 21 to 30.
  if (wavelength < 0.001f)
    lines.push_back("9");
  else
    lines.push_back(rf::format_line("(I1,A,A,I1,3I2,2F5.2,F10.5,I2,2I1,5I2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f,
                                    wavelength, 0, 0, 0, 3, 6, 6, 6, 0));
  // The typed zero shift is the first of four fields of ten columns; the other three values are
  // fixed. A shift of 0 gives "   0.00000   4.00000  14.00000   0.00000".
  lines.push_back(rf::format_line("(4F10.5)", zero, 4.0f, 14.0f, 0.0f));
  // ITO gets the positions alone, one a line, without the intensities and backgrounds that the
  // other peak files carry.
  for (int i = 1; i <= lcs::NPeaks; ++i) lines.push_back(rf::format_line("(F10.5)", lcs::Peaks(i).Pos));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return true;
}

// The TREOR input: its dialog, then the lines; false when cancelled.
bool treor_lines(Lines& lines) {
  // The doublet presets the wavelength field and fills the "! WAVE:" line. A wavelength changed in
  // the dialog goes to the "WAVE=" keyword only, so the two lines can differ.
  const Doublet w = doublet();
  const gui::DialogTable table{treor_dialog,
                               "Input paramaters for TREOR",
                               {{.id = 1603, .kind = gui::FieldText, .caption = "Title", .width = 40},
                                {.id = 1600, .kind = gui::FieldGroup, .caption = "Peak positions"},
                                {.id = 1604, .kind = gui::FieldRadio, .caption = "Theta Bragg (º)", .parent = 1600},
                                {.id = 1605, .kind = gui::FieldRadio, .caption = "2Theta angle (º)", .parent = 1600},
                                {.id = 1606, .kind = gui::FieldRadio, .caption = "d- spacing (A)", .parent = 1600},
                                real_field(1607, "Cell edge max (A):"), real_field(1608, "Vol_max (A**3):"),
                                real_field(1609, "Beta_max (º):"), real_field(1611, "Wavelength (A):"),
                                real_field(1610, "Zero shift:"), real_field(1613, "F.O.M.:"), ok_button,
                                cancel_button}};
  const bool given = parameters_given(table, [&] {
    gui::WDialogPutString(1603, lsu::trim(lpr::profiles(1).title));
    gui::WDialogPutRadioButton(1605);
    gui::WDialogPutReal(1607, 20.0);
    gui::WDialogPutReal(1608, 1500.0);
    gui::WDialogPutReal(1609, 125.0);
    gui::WDialogPutReal(1611, w.lambda1);
    gui::WDialogPutReal(1610, 0.0);
    gui::WDialogPutReal(1613, 10.0);
  });
  if (!given) return false;
  const std::string title = typed_title(1603, "Treor input parameters");
  int choice = 2;
  // The choice is the place of the chosen button counted from field 1604: 1 for theta, 2 for
  // 2theta, 3 for the d-spacing. The starting value 2 agrees with the button preset above.
  gui::WDialogGetRadioButton(1604, choice);
  float cem = static_cast<float>(typed_real(1607));
  const float vol = static_cast<float>(typed_real(1608));
  const float beta = static_cast<float>(typed_real(1609));
  const float wave = static_cast<float>(typed_real(1611));
  const float merit = static_cast<float>(typed_real(1613));
  gui::WDialogUnload(treor_dialog);
  // The "CEM=" line is written in every case, so a zero or negative cell edge goes back to the
  // preset of 20.
  if (cem <= 0.001f) cem = 20.0f;
  lines = {"! DATA FILE: " + lsu::trim(lpr::profile_refl(1).source_name),
           "! INSTRM: " + lsu::trim(lpr::profiles(1).instr_name),
           "! WAVE: " + rf::format_line("(3(1X,F8.5))", w.lambda1, w.lambda2, w.ratio), title};
  for (int i = 1; i <= lcs::NPeaks; ++i)
    lines.push_back(rf::format_line("(3(2X,F12.5))", lcs::Peaks(i).Pos, lcs::Peaks(i).Int, lcs::Peaks(i).Bgr));
  // A line with one blank stands between the peak list and the keywords.
  lines.push_back(" ");
  // The number written is one more than the place of the button: 2theta, the second button, gives
  // "  CHOICE=3,".
  lines.push_back(rf::format_line("(2X,A,I1,A)", "CHOICE=", choice + 1, ","));
  lines.push_back(rf::format_line("(2X,A,F8.5,A)", "WAVE=", wave, ","));
  // A zero or negative angle leaves the keyword out. The preset 125 fills the six columns exactly
  // and gives "  MONO=125.00,".
  if (beta > 0.0f) lines.push_back(rf::format_line("(2X,A,F6.2,A)", "MONO=", beta, ","));
  lines.push_back(rf::format_line("(2X,A,F7.0,A)", "VOL=", vol, ","));
  lines.push_back(rf::format_line("(2X,A,F5.0,A)", "CEM=", cem, ","));
  // A figure of merit of 0.001 or less leaves the keyword out; the preset 10 gives "  MERIT=
  // 10.,".
  if (merit > 0.001f) lines.push_back(rf::format_line("(2X,A,F5.0,A)", "MERIT=", merit, ","));
  lines.push_back("  END*");
  return true;
}

constexpr int celfind_dialog = 150, propscan_dialog = 164;

// The moment of writing: "d/m/yyyy at h:m:s" with fields of two (four) characters.
std::string date_stamp() {
  // The array holds the year, month and day in elements 0 to 2 and the hour, minute and second in
  // 4 to 6; element 3 is passed over. Small numbers are padded with a blank, not a zero, so the
  // month 3 is written " 3".
  const runtime_system::date_time now = runtime_system::date_and_time();
  const auto& v = now.values;
  return lsu::trim(rf::format_line("(I2,A,I2,A,I4,A,I2,A,I2,A,I2,A)", v[2], "/", v[1], "/", v[0], " at ", v[4], ":",
                                   v[5], ":", v[6], " "));
}

int typed_integer(int field) { return detail::Typed_Integer(field); }
int ticked(int field) { return detail::Ticked(field); }
std::string typed_text(int field) { return detail::Typed_Text(field); }

// A line of values with its comment from column 55.
std::string commented(const std::string& values, const char* comment) {
  // The values have to fit in 54 columns to leave the comment in its place. The widest line
  // celfind_lines passes has the format (3F6.1,2F9.1,2F6.1), which takes 18 + 18 + 12 = 48.
  return lsu::fit_width(values, 54) + comment;
}

// The input of the indexing program: its dialog, then the lines; false when cancelled.
bool celfind_lines(Lines& lines) {
  const Doublet w = doublet();
  gui::DialogTable table{celfind_dialog, "Input parameters for CELFIND", {}};
  auto& f = table.fields;
  f.push_back({.id = 1386, .kind = gui::FieldText, .caption = "Title", .width = 40});
  f.push_back({.id = 1384, .kind = gui::FieldInteger, .caption = "# of lines used", .width = 6});
  f.push_back({.id = 1387, .kind = gui::FieldGroup, .caption = "Peak positions"});
  f.push_back({.id = 1020, .kind = gui::FieldRadio, .caption = "Theta Bragg", .parent = 1387, .state = gui::FieldDisabled});
  f.push_back({.id = 1021, .kind = gui::FieldRadio, .caption = "2-theta angle", .parent = 1387, .checked = true});
  f.push_back({.id = 1023, .kind = gui::FieldRadio, .caption = "d-spacing", .parent = 1387});
  f.push_back({.id = 1022, .kind = gui::FieldRadio, .caption = "Q specified", .parent = 1387, .state = gui::FieldDisabled});
  const char* systems[] = {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"};
  // The six boxes stand in two rows of three, with cubic to orthorhombic ticked at the start.
  // Their ids run from 1360 without a gap, because the reading loop after the dialog finds them by
  // the same sum 1360 + i.
  for (int i = 0; i < 6; ++i)
    f.push_back({.id = 1360 + i, .kind = gui::FieldCheckBox, .caption = systems[i], .beside = i % 3 != 0, .checked = i < 4});
  // The order of this table decides the index of each value in the array v below: 0 to 2 are the
  // cell edges, 3 and 4 the angles, 5 and 6 the volumes, 7 the wavelength and 12 the figure of
  // merit. A new entry needs a larger v, and one put in the middle shifts the indices used in the
  // output lines.
  const std::vector<std::pair<int, const char*>> reals = {
      {1366, ": Amax (A)"},          {1367, ": Bmax (A)"},         {1368, ": Cmax (A)"},
      {1369, ": BEmin (o)"},         {1370, ": BEmax (o)"},        {1371, ": VOLmin (A3)"},
      {1372, ": VOLmax (A3)"},       {1373, ": Wavelength (A)"},   {1374, ": Mol. weight (g)"},
      {1375, ": Density (g/cm3)"},   {1376, ": Density error"},    {1377, ": Data absolute error (EPS)"},
      {1378, ": Lower figure of merit (FOM)"}};
  for (const auto& [id, caption] : reals) f.push_back(real_field(id, caption));
  f.push_back({.id = 1379, .kind = gui::FieldInteger, .caption = ": # Max. impurity lines (eg. 3 or -3)", .width = 6});
  f.push_back({.id = 1380, .kind = gui::FieldCheckBox, .caption = "A priori search of zero shift"});
  f.push_back({.id = 1381, .kind = gui::FieldCheckBox, .caption = "Zero shift refinement", .checked = true});
  f.push_back({.id = 1593, .kind = gui::FieldCheckBox, .caption = "Celfind06 option"});
  f.push_back(ok_button);
  f.push_back(cancel_button);
  const std::string scat_var = lsu::trim(lpr::profiles(1).scat_var);
  const bool given = parameters_given(table, [&] {
    gui::WDialogPutString(1386, lsu::trim(lpr::profiles(1).title));
    gui::WDialogPutInteger(1384, lcs::NPeaks);
    // For a scattering variable other than these two, the 2-theta button stays chosen, as the
    // table has it checked.
    if (scat_var == "2theta") gui::WDialogPutRadioButton(1021);
    if (scat_var == "TOF") gui::WDialogPutRadioButton(1022);
    const std::vector<std::pair<int, double>> presets = {{1366, 25.0},   {1367, 25.0}, {1368, 25.0}, {1369, 90.0},
                                                         {1370, 125.0},  {1371, 0.0},  {1372, 2500.0},
                                                         {1373, w.lambda1}, {1374, 0.0}, {1375, 0.0}, {1376, 0.0},
                                                         {1377, 0.03},   {1378, 10.0}};
    for (const auto& [id, value] : presets) gui::WDialogPutReal(id, value);
    gui::WDialogPutInteger(1379, 0);
  });
  if (!given) return false;
  const std::string title = lsu::trim(typed_text(1386)).substr(0, 30);
  // The number typed cannot go above the number of peaks in the table. It limits only N in the
  // control line, not the list: with 40 peaks and 20 typed, N is 20 and 40 peak lines follow.
  const int n = std::min(typed_integer(1384), lcs::NPeaks);
  int itype = 2;
  gui::WDialogGetRadioButton(1020, itype);
  std::array<int, 6> systems_on{};
  for (int i = 0; i < 6; ++i) systems_on[static_cast<std::size_t>(i)] = ticked(1360 + i);
  std::array<float, 13> v{};
  for (std::size_t i = 0; i < reals.size(); ++i) v[i] = static_cast<float>(typed_real(reals[i].first));
  const int impurities = typed_integer(1379);
  const int zero_search = ticked(1380), zero_refinement = ticked(1381), version = ticked(1593);
  // The typed values have all been copied by now, and no field may be read after this call.
  gui::WDialogUnload(celfind_dialog);
  // The first control line takes n, itype and the six system flags as its eight numbers. In the
  // second one the volumes come before the angles, unlike in the dialog, hence v[5] and v[6] ahead
  // of v[3] and v[4]. The presets give "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0". The
  // closing 2 under ISUP is fixed and has no field in the dialog.
  lines = {"# Input file for WCELFIND06",
           "# created by Lumeo-2006:" + date_stamp(),
           "! DATA FILE: " + lsu::trim(lpr::profile_refl(1).source_name),
           celfind_instrument_line(lpr::profiles(1).instr_name),
           "! WAVE: " + rf::format_line("(3(1X,F8.5))", w.lambda1, w.lambda2, w.ratio),
           " " + lsu::trim(title),
           commented(rf::format_line("(8(1X,I3))", n, itype, systems_on), "! N,ITYPE,JC,JT,JH,JO,JM,JTR"),
           commented(rf::format_line("(3F6.1,2F9.1,2F6.1)", v[0], v[1], v[2], v[5], v[6], v[3], v[4]),
                     "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"),
           commented(rf::format_line("(1X,F8.5,3(1X,F8.3))", v[7], v[8], v[9], v[10]), "! WAVE,POIMOL,DENS,DELDEN"),
           commented(rf::format_line("(2(1X,F8.3),5I4)", v[11], v[12], impurities, zero_search, zero_refinement,
                                     version, 2),
                     "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, CELFIND06_OPTION, ISUP")};
  for (int i = 1; i <= lcs::NPeaks; ++i)
    lines.push_back(rf::format_line("(F14.5,2F16.3)", lcs::Peaks(i).Pos, lcs::Peaks(i).Int, lcs::Peaks(i).Bgr));
  return true;
}

// The input of the propagation-vector search: its dialog, then the lines; false when cancelled.
bool propscan_lines(Lines& lines) {
  const gui::DialogTable table{
      propscan_dialog,
      "Input parameters for PROPSCAN",
      {{.id = 1565, .kind = gui::FieldText, .caption = "Title", .width = 60},
       {.id = 1566, .kind = gui::FieldText, .caption = "Lattice Type", .width = 40},
       {.id = 1567, .kind = gui::FieldText, .caption = "Cell Parameters", .width = 60},
       {.id = 1568, .kind = gui::FieldText, .caption = "Tolerance (TOF/2theta)", .width = 20},
       {.id = 1569, .kind = gui::FieldText, .caption = "K range (kxmin,kxmax, ...)", .width = 60},
       {.id = 1570, .kind = gui::FieldText, .caption = "Number of Points (Na* Nb* Nc*)", .width = 60},
       {.id = 1575, .kind = gui::FieldText, .caption = "Wavelength (CW) / Dtt1(TOF)", .width = 20},
       {.id = 1571, .kind = gui::FieldRadio, .caption = "Short Output", .checked = true},
       {.id = 1572, .kind = gui::FieldRadio, .caption = "Long Output"},
       {.id = 1573, .kind = gui::FieldRadio, .caption = "No output of intermediate calculations"},
       {.id = 1574, .kind = gui::FieldCheckBox, .caption = "Search only special k-vectors", .checked = true},
       ok_button,
       cancel_button}};
  const std::string scat_var = lsu::trim(lpr::profiles(1).scat_var);
  const bool given = parameters_given(table, [&] {
    const std::string work = lsu::trim(lpr::profiles(1).title);
    // These presets stand when the title of profile 1 holds neither tag; the whole title is then
    // offered as the title.
    std::string lattice = " P", cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0", title = work;
    // Each tag has five characters, hence the offsets of 5 below. The title "Fe CELL: 4 4 6 90 90
    // 90 SPGR: I" has c = 3 and s = 24: the cell is the 16 characters between the tags, the
    // lattice is " I" and the title "Fe".
    const std::size_t s = work.find("SPGR:"), c = work.find("CELL:");
    if (s != std::string::npos) lattice = work.substr(s + 5, 80);
    if (c != std::string::npos) {
      if (s == std::string::npos)
        cell = work.substr(c + 5, 60);
      else
        cell = s > c ? work.substr(c + 5, s - c - 5) : std::string();
      title = lsu::trim(work.substr(0, c));
    }
    gui::WDialogPutString(1565, title);
    gui::WDialogPutString(1566, lattice);
    gui::WDialogPutString(1567, cell);
    // The preset tolerance follows the scattering variable of profile 1, as its scale differs
    // between angles and times of flight. For another variable the field gets no preset, and
    // neither tolerance line is written below.
    if (scat_var == "2theta") gui::WDialogPutString(1568, "  0.300 ");
    if (scat_var == "TOF") gui::WDialogPutString(1568, " 2000.00 ");
    gui::WDialogPutString(1569, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
    gui::WDialogPutString(1570, "      100         100         100 ");
    gui::WDialogPutString(1575, rf::format_line("(F14.5)", lpr::profiles(1).conv(1)));
  });
  if (!given) return false;
  // The typed texts are kept in a variable that outlives this call. Their order is the index param
  // takes: 0 title, 1 lattice, 2 cell, 3 tolerance, 4 range, 5 divisions, 6 wavelength or Dtt1.
  Propscan_Params = {typed_text(1565), typed_text(1566), typed_text(1567), typed_text(1568),
                     typed_text(1569), typed_text(1570), typed_text(1575)};
  int output = 1;
  // The buttons count from field 1571: 1 is the short output, 2 the long one, 3 none.
  gui::WDialogGetRadioButton(1571, output);
  const bool commensurate = ticked(1574) == 1;
  gui::WDialogUnload(propscan_dialog);
  // The typed texts keep their leading blanks; only the trailing ones are dropped.
  const auto param = [](int i) { return lsu::trim(Propscan_Params[static_cast<std::size_t>(i)]); };
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
  lines = {"! Input file for PROPSCAN", "! created by Lumeo-2006:" + date_stamp(),
           "! Data file : " + lsu::trim(r.source_dir) + lsu::trim(lumq_initialize::Dir_Separator) +
               lsu::trim(r.source_name),
           "TITLE " + param(0), "SPGR    " + param(1), "CELL    " + param(2),
           output == 2 ? "LONG-OUTPUT" : output == 3 ? "NO-OUTPUT" : "SHORT-OUTPUT"};
  if (commensurate) lines.push_back("K_COMMENSURATE");
  // The wavelength or Dtt1, the last text of the dialog, comes before the tolerance on this line
  // and on the next.
  if (scat_var == "2theta") lines.push_back("CWTOL " + param(6) + "  " + param(3));
  if (scat_var == "TOF") lines.push_back("TOFTOL " + param(6) + "  " + param(3));
  lines.push_back("K_RANGE " + param(4));
  lines.push_back("K_DIV   " + param(5));
  lines.push_back("! peak_position  peak_intensity  peak_background");
  // The keyword of the list follows the space the plot is in now, while the tolerance line above
  // follows the variable of profile 1. The space "----" counts as 2theta. An unlisted space gives
  // an empty header, and the count line is left out.
  const std::string xspace = lsu::trim(lumq_xspace::Present_Xspace);
  const std::string header = xspace == "2theta" || xspace == "----" ? "2THETA_LIST  "
                             : xspace == "TOF"                      ? "TOF_LIST  "
                             : xspace == "d-space"                  ? "D_LIST  "
                             : xspace == "q-space"                  ? "Q_LIST  "
                             : xspace == "s-space"                  ? "D*_LIST  "
                                                                    : "";
  // The count and the loop below both use NPeaks, so they have to be changed together. Twelve
  // peaks in 2theta give "2THETA_LIST     12".
  if (!header.empty()) lines.push_back(header + rf::format_line("(I5)", lcs::NPeaks));
  for (int i = 1; i <= lcs::NPeaks; ++i)
    lines.push_back(rf::format_line("(3F15.5)", lcs::Peaks(i).Pos, lcs::Peaks(i).Int, lcs::Peaks(i).Bgr));
  return true;
}

}  // namespace

// Each kind goes through the same steps: the lines are built, after a parameter dialog where the
// kind has one, then a file name is offered and save_lines asks for the file and writes it. A
// Cancel in either dialog returns -1 and writes nothing. The written name stays a single blank
// until the file exists.
void Save_Peaks_File(const std::string& kind, int& status, std::string& message, std::string* written_name) {
  status = -1;
  if (written_name) *written_name = " ";
  if (lcs::NPeaks == 0) {
    message = "No peaks has been selected";
    return;
  }
  const std::string k = lsu::trim(kind);
  Lines lines;
  const char* filter = nullptr;
  const char* title = nullptr;
  if (k == "FreeFormat") {
    lines = data_file_header();
    lines.push_back("! peak_position   peak_intensity    peak_background");
    for (int i = 1; i <= lcs::NPeaks; ++i)
      lines.push_back(rf::format_line("(3F15.5)", lcs::Peaks(i).Pos, lcs::Peaks(i).Int, lcs::Peaks(i).Bgr));
    // The offered name is set anew on each call, so a name chosen in an earlier save does not come
    // back.
    lsu::assign_text(Peak_File_Name, "peak.aps");
    filter = "Peaks data file (*.*)|*.*|";
    title = "Save Peaks Data File";
  } else if (k == "ItoFormat" || k == "TreorFormat") {
    // The two kinds differ in their builder, extension, filter and title; the rest of the path is
    // shared.
    const bool ito = k == "ItoFormat";
    if (!(ito ? ito_lines(lines) : treor_lines(lines))) {
      message = "Cancelled";
      return;
    }
    lsu::assign_text(Peak_File_Name, with_extension(ito ? ".ito" : ".inp"));
    filter = ito ? "Ito 15 data file (*.ito)|*.ito|" : "Treor90 data file (*.inp)|*.inp|";
    title = ito ? "Ito15 Data File" : "Treor90 Data File";
  } else if (k == "CelfindFormat") {
    if (!celfind_lines(lines)) {
      message = "Cancelled";
      return;
    }
    lsu::assign_text(Peak_File_Name, with_extension(".cfd"));
    filter = "Celfind06 data file (*.cfd)|*.cfd;*.cfd04;*.cfd06|";
    title = "Celfind06 Data File";
  } else if (k == "propscanFormat") {
    if (!propscan_lines(lines)) {
      message = "Cancelled";
      return;
    }
    lsu::assign_text(Peak_File_Name, "propscan.sat");
    // This kind saves here and returns, because its failure text differs from the one the common
    // call below passes.
    save_lines(Peak_File_Name, "propscan data file (*.sat)|*.sat|", "Save Satellites Data File", lines,
               "Unable to write Satellites data file!", status, message);
    if (status == 0 && written_name) *written_name = message;
    return;
  } else {
    message = "File format unknow!";
    return;
  }
  save_lines(Peak_File_Name, filter, title, lines, peaks_write_failure, status, message);
  // After a success message holds the full path, with any extension save_lines added, which
  // Peak_File_Name may lack.
  if (status == 0 && written_name) *written_name = message;
}

void Save_Background_File(int& status, std::string& message) {
  status = -1;
  // An empty table ends the command before any file dialog is shown.
  if (lcs::NBack_Points == 0) {
    message = "No background points has been selected";
    return;
  }
  Lines lines = data_file_header();
  lines.push_back("! Position      Background_value");
  for (int i = 1; i <= lcs::NBack_Points; ++i)
    lines.push_back(rf::format_line("(2F15.5)", lcs::Back_Points(i).X, lcs::Back_Points(i).Y));
  lsu::assign_text(Back_File_Name, "background.bgr");
  save_lines(Back_File_Name, "Background points data file (*.bgr)|*.bgr|", "Save Background Points Data File", lines,
             "Unable to write background points data file!", status, message);
}

}  // namespace lumq_io_files
