// lumeo's instrumental resolution function: its type, the reading of a resolution file and its
// listing.
#include "lmo_irf.h"

#include <cmath>
#include <fstream>

#include "cw_diffraction_pv.h"
#include "lmo_file.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"
#include "tof_diffraction.h"

namespace lmo_irf {

namespace cw = cw_diffraction_pv;
namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
using macros::left_adjusted;
using macros::trimmed;
using runtime_format::format_line;
using runtime_format::read_list;

namespace {

// Two wavelengths closer than this count as one in read_wave.
constexpr float eps_value = 1.0e-6f;

void note(const std::string& text) { pm::message(trimmed(text), "Lumeo message:", true); }

// The text of a line from column `column` (from 1).
std::string from_column(const std::string& line, std::size_t column) {
  // The length test matters because substr throws when it starts beyond the end. Column 5 of "WAVE
  // 1.5" gives " 1.5", and a line shorter than the column gives an empty text.
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// A case-sensitive test of the first characters, so callers pass lines already shifted to the
// left.
bool starts(const std::string& line, const char* keyword) { return line.starts_with(keyword); }

// The settings keep the type and file of the resolution function for the next start.
void keep_in_settings() {
  // Called after a successful read only, so a failed one does not reach the settings. The width
  // table is not among the values kept.
  ls::IRESO = pm::ireso;
  ls::irf_file_name = pm::irf_file_name;
  ls::resolution_uvwxyz = pm::irf_params;
}

// The time-of-flight lines up to the END of the wanted bank; false when the file ends before it.
bool read_tof(std::ifstream& in, const std::string& file) {
  // Counts the SIGMA lines met so far, which is how a bank is numbered. With data_bank = 2 the
  // first END finds banks = 1 and reading goes on; the values of the second bank then overwrite
  // those of the first, and the next END stops the loop.
  int banks = 0;
  for (std::string raw; true;) {
    if (!std::getline(in, raw)) {
      // The end of the file is a failure only when a bank was asked for and fewer SIGMA lines than
      // its number were met.
      if (data_bank > 0 && data_bank > banks) {
        note("! NO IRF defined for the BANK #" + std::to_string(data_bank % 10) + " in the " + file);
        return false;
      }
      return true;
    }
    const std::string line = left_adjusted(raw);
    // Tested before the keywords, so that lines after the wanted bank's END cannot overwrite its
    // values.
    if (starts(line, "END") && (data_bank == 0 || banks == data_bank)) return true;
    if (line.empty() || starts(line, "!") || starts(line, "#")) continue;
    auto& h = irf_header;
    if (starts(line, "JOBT")) {
      // The text starts right after the keyword: column 5 for the four letters of JOBT, column 6
      // for the keywords of five letters.
      h.jobt = {from_column(line, 5), true};
    } else if (starts(line, "TOFRG")) {
      h.tofrg = {from_column(line, 6), true};
    } else if (starts(line, "TWOTH")) {
      h.twoth = {from_column(line, 6), true};
    } else if (starts(line, "D2TOF")) {
      float dtt1 = 0.0f;
      if (read_list(from_column(line, 6), dtt1) == 0) {
        // The factor is stored twice, for the listing and for the time-of-flight fit. An
        // unreadable line changes neither.
        tof_irf.dtt1 = dtt1, tof_diffraction::d_to_tof = dtt1;
        h.d2tof = {from_column(line, 6), true};
      }
    } else if (starts(line, "SIGMA") || starts(line, "GAMMA")) {
      // The numbers are read into a local array, so a line that fails halfway cannot leave a
      // mixture of old and new values in tof_irf.
      std::array<float, 3> v = {};
      const bool sigma = starts(line, "SIGMA");
      if (read_list(from_column(line, 6), v[0], v[1], v[2]) == 0) (sigma ? tof_irf.sigma : tof_irf.gamma) = v;
      if (sigma) {
        // Sig-2, Sig-1 and Sig-0 of the time-of-flight line fit.
        for (int k = 0; k < 3; ++k) tof_diffraction::vs_tof.value(3 + k) = tof_irf.sigma[static_cast<std::size_t>(k)];
        ++banks;
      }
    } else if (starts(line, "ALFBE") || starts(line, "ALFBT")) {
      std::array<float, 4> v = {};
      if (read_list(from_column(line, 6), v[0], v[1], v[2], v[3]) == 0) {
        (starts(line, "ALFBE") ? tof_irf.alfbe : tof_irf.alfbt) = v;
        // Lets the listing name ALFBT among the values the line fits do not use.
        if (starts(line, "ALFBT")) tof_irf.alfbt_read = true;
      }
    }
  }
}

// The constant-wavelength lines up to the first parameter line; false on a failure.
bool read_cw(std::ifstream& in, const std::string& file) {
  auto& h = irf_header;
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = left_adjusted(raw);
    // The header lines may come in any order, but before the parameter line, which ends the
    // reading.
    if (starts(line, "JOBT") || starts(line, "THRG") || starts(line, "CTHM") || starts(line, "GEOM") ||
        starts(line, "PROF") || starts(line, "RKK")) {
      // The last choice needs no test of its own, because the condition above admits just these
      // six keywords.
      header_text& target = starts(line, "JOBT")   ? h.jobt
                            : starts(line, "THRG") ? h.thrg
                            : starts(line, "CTHM") ? h.cthm
                            : starts(line, "GEOM") ? h.geom
                            : starts(line, "PROF") ? h.prof
                                                   : h.rkk;
      target = {from_column(line, 5), true};
    } else if (starts(line, "ASYM")) {
      float s_l = 0.0f, d_l = 0.0f;
      // Both numbers must be read before either is taken over; entries 2 and 3 of the fit's vector
      // are S_L and D_L.
      if (read_list(from_column(line, 6), s_l, d_l) == 0) h.s_l = s_l, h.d_l = d_l;
      h.asym = true;
      cw::vs.value(2) = h.s_l, cw::vs.value(3) = h.d_l;
    } else if (starts(line, "!") || starts(line, "#")) {
      continue;
    } else if (starts(line, "WAVE")) {
      read_wave(from_column(line, 5));
      // read_wave returns nothing, so read_ok is the only sign that the line was bad.
      if (!read_ok) return false;
    } else {
      // Any line without a known keyword is taken as the six parameters. They are read into a
      // copy, so irf_params stays whole if one of them is unreadable.
      auto p = pm::irf_params;
      if (read_list(line, p[0], p[1], p[2], p[3], p[4], p[5]) != 0) {
        note("Problem reading " + file + " file");
        return false;
      }
      pm::irf_params = p;
      // U, V, W are the Caglioti terms of the width but in type 3, where they are a polynomial
      // of 2theta, as the refinement program reads them
      if (pm::ireso != 3)
        for (int k = 0; k < 3; ++k) cw::vs.value(4 + k) = p[k];
      // The FWHM shift of each peak goes back to 0, so its width follows from the new U, V, W
      // without an old correction. With Nbac = 2 the first peak starts at entry 12 and its shift
      // is entry 14.
      for (int j = 1; j <= pm::fit_npeaks; ++j) cw::vs.value(cw::peak_index(j) + 2) = 0.0f;
      // In type -1 the fourth and fifth numbers describe the mixing parameter, so they go to Eta0
      // and X of the fit.
      if (pm::ireso == -1) cw::vs.value(8) = p[3], cw::vs.value(9) = p[4];
      pm::irf_loaded = true;
      return true;
    }
  }
  return true;
}

// The width table of types 4 and 8: an optional WAVE line, the number of rows, the rows.
bool read_table(std::ifstream& in, const std::string& file) {
  std::string line;
  // Moves line to the next one that is not a comment. At the end of the file it returns false and
  // line keeps stale text.
  const auto next = [&] {
    for (std::string raw; std::getline(in, raw);) {
      line = left_adjusted(raw);
      if (!starts(line, "!") && !starts(line, "#")) return true;
    }
    return false;
  };
  if (!next()) {
    note("Problem reading " + file + " file");
    return false;
  }
  if (starts(line, "WAVE")) {
    read_wave(from_column(line, 5));
    // Without the clearing, the text left from the WAVE line or a later comment would be parsed as
    // the number of rows.
    if (!next()) line.clear();
  }
  int rows = 0;
  // A count of 0 is accepted and leaves an empty table.
  if (read_list(line, rows) != 0 || rows < 0) {
    note("Problem reading number of points in " + file + " file");
    return false;
  }
  // Refused before any row is read, so the table in use stays as it was.
  if (rows > max_table_rows) {
    note("Too many points (" + std::to_string(rows) + ") in " + file + " file: at most " +
         std::to_string(max_table_rows) + " are read");
    return false;
  }
  std::vector<float> x, hg, hl;
  for (int r = 0; r < rows; ++r) {
    float a = 0.0f, g = 0.0f, l = 0.0f;
    if (!next() || read_list(line, a, g, l) != 0) {
      // The rows before the bad one still replace the table: if the fourth of ten fails, three are
      // stored and the read counts as failed.
      pm::irf_table_x = x, pm::irf_table_hg = hg, pm::irf_table_hl = hl;
      note("Problem reading values of HG,HL in " + file + " file");
      return false;
    }
    // The three columns grow together, since the listing runs over all of them with the length of
    // the first.
    x.push_back(a), hg.push_back(g), hl.push_back(l);
  }
  pm::irf_table_x = x, pm::irf_table_hg = hg, pm::irf_table_hl = hl;
  return true;
}

}  // namespace

void read_wave(const std::string& text) {
  // Set first, so that each early return below reports a failure.
  read_ok = false;
  std::vector<std::string> words;
  if (trimmed(text).empty() || !macros::read_words(text, words) || words.empty()) return;
  std::vector<float> v(words.size());
  // All the words must be numbers before the wavelengths are touched; one bad word leaves the old
  // ones in place.
  for (std::size_t k = 0; k < words.size(); ++k)
    if (read_list(words[k], v[k]) != 0) return;
  auto& w = pm::wave;
  if (v.size() == 1) {
    // A single wavelength fills both components, with a ratio of 1.
    w = {v[0], v[0], 1.0f};
  } else if (v.size() == 2) {
    w[0] = v[0], w[1] = v[1], w[2] = 0.5f;
    // A pair such as 1.5 and 1.5000005 differs by less than eps_value and becomes 1.5, 1.5 with
    // ratio 1, just as if one number had been given.
    if (std::abs(w[1] - w[0]) < eps_value) w[1] = w[0], w[2] = 1.0f;
  } else if (v.size() == 3) {
    w = {v[0], v[1], v[2]};
  }
  // They become the plotter's wavelengths, which the next fit starts from.
  lmo_file::wavelength = w[0], lmo_file::lambda2 = w[1], lmo_file::ratio_l2_l1 = w[2];
  read_ok = true;
  wave_read = true;
}

void read_irf_file(const std::string& show) {
  // Any other text leaves the listing switch as the last call set it.
  if (show == "yes") listing_on = true;
  if (show == "no") listing_on = false;
  auto& h = irf_header;
  // Cleared so that header lines of an earlier file are not listed as if they stood in this one.
  for (header_text* t : {&h.jobt, &h.thrg, &h.cthm, &h.rkk, &h.geom, &h.prof}) t->found = false;
  h.asym = false;
  tof_irf.alfbt_read = false;
  read_ok = false;
  const std::string file = trimmed(pm::irf_file_name);
  std::ifstream in(file);
  std::string title;
  // The first line is a title: it is read and dropped, and the readers below begin at the second.
  // A file that cannot be opened and one with no line give the same message.
  if (!in || !std::getline(in, title)) {
    note("Problem reading " + file + " file");
    return;
  }
  const int ireso = pm::ireso;
  // Type 0 means that none is chosen; the return leaves read_ok false without a message.
  if (ireso == 0) return;
  const bool table = ireso == 4 || ireso == 8;
  // The table types come before the data kind, so types 4 and 8 read a width table even while
  // time-of-flight data are loaded.
  const bool went_through = table ? read_table(in, file)
                            : lp::tof_data ? read_tof(in, file)
                            : lp::cw_data  ? read_cw(in, file)
                                           : true;
  if (!went_through) {
    // A good WAVE line may have set read_ok to true before a later line failed, so it is taken
    // back here.
    read_ok = false;
    return;
  }
  // A code of 0 keeps a parameter out of the refinement, so the nine global ones stay fixed at
  // their values until they are given codes again.
  if (!table)
    for (int k = 1; k <= 9; ++k) cw::vs.code(k) = 0;
  read_ok = true;
  pm::irf_loaded = true;
  keep_in_settings();
  // Comes last, because the listing shows what the steps above have stored.
  if (listing_on) write_irf_info();
}

void select_ireso_value() {
  // Values, captions and the first seven dialog items share one index, so a new type needs an
  // entry in both lists, more items and a shift of the two buttons.
  static constexpr std::array<int, 7> values = {-1, 1, 2, 3, 4, 5, 8};
  static constexpr std::array<const char*, 7> captions = {
      "IRESO = -1", "IRESO =  1", "IRESO =  2", "IRESO =  3", "IRESO =  4", "IRESO =  5 (TOF data)",
      "IRESO =  8 (idem IRESO=4 with S_L, D_L)"};
  std::vector<sk::DialogItem> items(9);
  // An index into values, not a type: 5 preselects type 5 for time-of-flight data, and 4
  // preselects type 4 otherwise.
  const int on = lp::tof_data ? 5 : 4;
  for (int r = 0; r < 7; ++r)
    sk::set_dialog_item(items[r], sk::ItemRadio,
                        {.flags = r == 0 ? 0 : sk::ItemNoGroup,
                         .caption = captions[r],
                         .state = r == on ? 1 : 0,
                         .x = 20,
                         .y = 10 + 14 * r,
                         .width = 200});
  sk::set_dialog_item(items[7], sk::ItemOk, {.x = 40, .y = 115, .width = 60});
  sk::set_dialog_item(items[8], sk::ItemCancel, {.x = 130, .y = 115, .width = 60});
  const int result = sk::dialog_box(items, "Select IRESO value:", {.width = 240, .font = lp::dialog_font});
  // The type is cleared before the result is tested, so leaving the dialog without OK also drops
  // the type chosen earlier.
  dialog_accepted = false, pm::ireso = 0;
  if (result != sk::ResultOk) return;
  for (int r = 0; r < 7; ++r)
    if (items[r].state == 1) pm::ireso = values[r];
  // The choice sets the data kind as well: type 5 means time of flight, and all the others
  // constant wavelength.
  lp::tof_data = pm::ireso == 5;
  lp::cw_data = !lp::tof_data;
  dialog_accepted = true;
}

void select_irf_file(const std::string& action) {
  // Cleared here too, so that a cancelled file dialog does not leave the OK of an earlier one
  // standing.
  dialog_accepted = false;
  std::string name = trimmed(pm::irf_file_name);
  if (!sk::get_open_file_name(name, "Select an IRF file:", lp::last_dir, "IRF files", "*.IRF", sk::FileMustExist))
    return;
  // Stored before the type is asked for, so cancelling the second dialog keeps the new file name
  // with type 0.
  pm::irf_file_name = name;
  select_ireso_value();
  if (!dialog_accepted) return;
  // This also leaves the listing on for later reads, until one is called with "no".
  read_irf_file("yes");
  if (!read_ok) return;
  const int ireso = pm::ireso;
  // An action shorter than four characters is harmless, as substr from 0 then returns all of it.
  if (action.substr(0, 4) == "calc" && (ireso == 1 || ireso == -1 || ireso == 4 || ireso == 8)) irf_calculation();
}

void write_irf_info() {
  if (sk::window_exists(irf_window)) sk::destroy_window(irf_window);
  irf_window = sk::create_window({.title = " Instrumental Resolution Function:  ",
                                  .x = 0.2,
                                  .y = 0.05,
                                  .width = 0.6,
                                  .height = 0.35,
                                  .style = sk::WindowScrollingText,
                                  .icon = sk::load_icon("lumeo_icon")});
  sk::capture_mouse_events(irf_window, lmo_mous::drag_proc, sk::MouseTextMark);
  const auto out = [](const std::string& line) {
    const std::string t = trimmed(line);
    // An empty line goes to the window as a single blank.
    sk::write_scroll_line(irf_window, t.empty() ? " " : t);
  };
  out(" => Instrumental Resolution read from file: " + trimmed(pm::irf_file_name));
  out(" ");
  if (wave_read) out(format_line("(A,3F10.5)", " WAVE ", pm::wave[0], pm::wave[1], pm::wave[2]));
  const auto& h = irf_header;
  const std::array<std::pair<const char*, const header_text*>, 6> texts = {
      {{" JOBT ", &h.jobt}, {" THRG ", &h.thrg}, {" CTHM ", &h.cthm}, {" RKK  ", &h.rkk}, {" GEOM ", &h.geom},
       {" PROF ", &h.prof}}};
  for (const auto& [label, t] : texts)
    if (t->found) out(label + t->text);
  if (h.asym) out(format_line("(A,2(2X,F8.4))", " ASYM ", h.s_l, h.d_l));
  if (h.tofrg.found) out(" TOFRG " + h.tofrg.text);
  if (h.d2tof.found) out(" D2TOT " + h.d2tof.text);
  if (h.twoth.found) out(" TWOTH " + h.twoth.text);
  // What the file gives that no line fit reads: the texts of the header and ALFBT.
  std::string unused;
  // Collects the keywords whose texts are kept for the listing alone, so the user sees which lines
  // of the file have no effect on a fit.
  const std::array<std::pair<const char*, bool>, 9> kept = {
      {{"JOBT", h.jobt.found}, {"THRG", h.thrg.found}, {"CTHM", h.cthm.found}, {"RKK", h.rkk.found},
       {"GEOM", h.geom.found}, {"PROF", h.prof.found}, {"TOFRG", h.tofrg.found}, {"TWOTH", h.twoth.found},
       {"ALFBT", lp::tof_data && tof_irf.alfbt_read}}};
  for (const auto& [keyword, found] : kept)
    if (found) unused += std::string(" ") + keyword;
  if (!unused.empty()) out(" => Not used by the line fits:" + unused);
  out(" ");
  const int ireso = pm::ireso;
  out(format_line("(A,I4)", " => The resolution function is IRESOL:", ireso));
  out("    Input resolution parameters:");
  // Tested before the data kind, in the same order as the reading, so a table type lists its rows
  // for either kind.
  if (ireso == 4 || ireso == 8) {
    out(" ");
    out("    2-Theta    Gaussian-HW   Lorentzian-HW");
    out(" ");
    for (std::size_t r = 0; r < pm::irf_table_x.size(); ++r)
      out(format_line("(F12.4,2X,F12.6,3X,F12.6)", pm::irf_table_x[r], pm::irf_table_hg[r], pm::irf_table_hl[r]));
    out(" ");
  } else if (lp::tof_data) {
    // Time-of-flight values belong to type 5; for another type the listing ends here.
    if (ireso != 5) return;
    const auto& t = tof_irf;
    // The numbers follow the order of the file, highest power first for sigma and gamma, which the
    // captions must match.
    for (const std::string& line :
         {std::string(" "), std::string("        Dtt1_i"), format_line("(F14.5)", t.dtt1), std::string(" "),
          std::string("        Sig2          Sig1          Sig0"),
          format_line("(3F14.5)", t.sigma[0], t.sigma[1], t.sigma[2]), std::string(" "),
          std::string("      Gamma2        Gamma1        Gamma0"),
          format_line("(3F14.5)", t.gamma[0], t.gamma[1], t.gamma[2]), std::string(" "),
          std::string("      Alpha0         Beta0         Alpha1        Beta1"),
          format_line("(4F14.5)", t.alfbe[0], t.alfbe[1], t.alfbe[2], t.alfbe[3]), std::string(" ")})
      out(line);
  } else if (lp::cw_data) {
    if (ireso == -1) {
      out("   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
      out("   ETA  = XINS +YINS *q +ZINS *q*q");
      out("   (HG and HL are calculated for each reflection)");
    } else if (ireso == 1) {
      out("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS");
      out("   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS");
    } else if (ireso == 2) {
      out("   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
      out("   HL    = (XINS*2q+YINS)*2q+ZINS");
    } else if (ireso == 3) {
      // Type 3 is a polynomial in 2q, not in tan(q), which is why read_cw does not copy its U, V,
      // W into the fit's vector.
      out("   HG**2 = (UINS*2q+VINS)*2q+WINS");
      out("   HL    = (XINS*2q+YINS)*2q+ZINS");
    }
    out(" ");
    out("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
    out(" ");
    // The six coefficients are printed under the same captions for each of these types; the
    // formula above them tells how they are meant.
    const auto& p = pm::irf_params;
    out(format_line("(6F11.5)", p[0], p[1], p[2], p[3], p[4], p[5]));
  }
}

}  // namespace lmo_irf
