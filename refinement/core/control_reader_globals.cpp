// The control-file reader: the number of refined parameters, the global
// parameters and background model of every pattern, the phase loop, and the
// limits, search settings and linear restraints after the phases.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace wa = work_arrays;

// Slot numbers in Glb_Par and Glb_Code, counted from 1. The ten additional background factors take
// slots 291 to 300, the last ten of the run of background slots that starts at 14.
constexpr int Zero_Slot = 1, Bank_Slot = 9, First_Background_Slot = 14, First_Add_Back_Slot = 291;
constexpr int Max_Add_Back = 10;
constexpr double Degree = std::numbers::pi / 180.0;

// Sets (vary) or clears (fix) the codeword of a global parameter for a word of
// the pattern's VARY and FIX lines; a VARY sets only a codeword not yet given.
void apply_word(Pattern_Type& pat, std::string_view word, int slot) {
  float& code = pat.Glb_Code(slot);
  // A codeword already given on the value line stays as it is; only one that is practically zero
  // is set.
  if (pat.Has_Vary && contains(pat.Vary_Line, word) && std::abs(code) < 0.001f) set_by_vary(pat, slot);
  // Comes after VARY, so a word that stands on both lines has FIX applied last. The condition is
  // passed along as a function of a pattern, so it can be asked again of that pattern's FIX line.
  if (pat.Has_Fix && contains(pat.Fix_Line, word))
    fix_by_word(pat, slot, [word](const Pattern_Type& q) { return contains(q.Fix_Line, word); });
}

// G3: the zero line and the words that refine its parameters.
bool read_zero_line(Pattern_Type& pat) {
  // Each value is followed by its codeword. The fourth pair goes to slot 9, not 4, since slots 4
  // to 8 are for the constants read in read_tof_constants. Patt_More then decides which further
  // lines are read.
  if (!read_line("ffffffffi", pat.Glb_Par(1), pat.Glb_Code(1), pat.Glb_Par(2), pat.Glb_Code(2), pat.Glb_Par(3),
                 pat.Glb_Code(3), pat.Glb_Par(Bank_Slot), pat.Glb_Code(Bank_Slot), pat.Patt_More))
    return false;
  apply_word(pat, "zero", Zero_Slot);
  // Slots 2 and 3 each answer to two words, one used for angle patterns and one for time of
  // flight.
  for (const char* word : {"sycos", "dtt1"}) apply_word(pat, word, 2);
  for (const char* word : {"sysin", "dtt2"}) apply_word(pat, word, 3);
  return true;
}

// G4: the constants of time-of-flight and energy-dispersive patterns.
bool read_tof_constants(int p) {
  Pattern_Type& pat = Patterns(p);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(p);
  // the resolution file's constants, to which the cycles add the refined shifts
  Lsq_Pattern_Type& base = Lsq_Patterns(p);
  base.Dtt1_i = irf.Irf_Dtt1, base.Dtt2_i = irf.Irf_Dtt2;
  base.Dtt1t_i = irf.Irf_Dtt1t, base.Dtt2t_i = irf.Irf_Dtt2t;
  // The values on the zero line are shifts added to the constants of the resolution file, so both
  // parts must be known by now.
  pat.Dtt1_Eff = irf.Irf_Dtt1 + pat.Glb_Par(2);
  pat.Dtt2_Eff = irf.Irf_Dtt2 + pat.Glb_Par(3);
  // the bank of the resolution file's TWOTH; of the line when the file gives none (or the editor
  // reads a file whose resolution file is missing, Kind 0)
  const float given = pat.Glb_Par(Bank_Slot);
  // Remembered as a flag because `given`, saved above, is recorded only after the angle has been
  // worked out.
  const bool replaced = (pat.Res == 1 || pat.Res == 5 || pat.Res == 6) && irf.Kind != 0 && irf.Irf_Bank_Given;
  if (replaced) pat.Glb_Par(Bank_Slot) = irf.Irf_2Theta_Bank;
  // Slot 9 may hold the bank angle in degrees or already 2 sin(theta). The latter cannot exceed 2,
  // so a larger number is an angle: 90 becomes 2 sin(45 degrees) = 1.4142. A value of 1.0 is taken
  // as 2 sin(theta) and gives a bank of 60 degrees.
  const double b = pat.Glb_Par(Bank_Slot);
  if (b > 2.0) {
    pat.Bank_2Theta = static_cast<float>(b);
    pat.Glb_Par(Bank_Slot) = static_cast<float>(2.0 * std::sin(b / 2.0 * Degree));
  } else {
    // The clamp keeps the argument within the domain of asin; below -1 it would return NaN.
    pat.Bank_2Theta = static_cast<float>(2.0 * std::asin(std::clamp(b / 2.0, -1.0, 1.0)) / Degree);
  }
  if (replaced) pat.Bank_In_File = Given_And_Made<float>{given, pat.Bank_2Theta};
  // The bank value is a constant of the pattern, so a codeword from the zero line is dropped.
  pat.Glb_Code(Bank_Slot) = 0.0f;
  // Only without a resolution file and with no usable constant on the zero line is Dtt1 derived
  // from the bank. The lower bound on slot 9 keeps the division away from zero, and the slot must
  // already hold 2 sin(theta): with 1.0 there, Dtt1 becomes 12.398419.
  if (pat.Uni == 2 && pat.Res == 0 && pat.Dtt1_Eff <= 1.0e-6f && pat.Glb_Par(Bank_Slot) >= 0.001f) {
    pat.Dtt1_Eff = static_cast<float>(12.398419 / pat.Glb_Par(Bank_Slot));
    // Written back to the parameter as well, so that the slot and the effective value agree.
    pat.Glb_Par(2) = pat.Dtt1_Eff;
  }
  if (pat.Npr == 10) {
    if (!read_line("fffff", std::span<float>(&pat.Glb_Par(4), 5)) ||
        !read_line("fffff", std::span<float>(&pat.Glb_Code(4), 5)))
      return false;
    // The words are in the order of slots 4 to 8, so neither the list nor the order can change
    // alone.
    int slot = 4;
    for (const char* word : {"Zt", "dtt1t", "dtt2t", "xcross", "width"}) apply_word(pat, word, slot++);
    // Formed only after the second line is in, since slots 5 and 6 are read there.
    pat.Dtt1t_Eff = pat.Glb_Par(5) + irf.Irf_Dtt1t;
    pat.Dtt2t_Eff = pat.Glb_Par(6) + irf.Irf_Dtt2t;
  }
  return true;
}

// G5: microabsorption.
bool read_microabsorption(Pattern_Type& pat) {
  if (!read_line("ffffff", pat.Glb_Par(10), pat.Glb_Code(10), pat.Glb_Par(11), pat.Glb_Code(11), pat.Glb_Par(12),
                 pat.Glb_Code(12)))
    return false;
  // The three words stand in the order of slots 10 to 12.
  int slot = 10;
  for (const char* word : {"P0", "Cp", "Tau"}) apply_word(pat, word, slot++);
  // One word that applies FIX to all three parameters at once, in addition to their single words.
  if (pat.Has_Fix && contains(pat.Fix_Line, "Microabs"))
    for (int s = 10; s <= 12; ++s)
      fix_by_word(pat, s, [](const Pattern_Type& q) { return contains(q.Fix_Line, "Microabs"); });
  return true;
}

// G6: the additional background profiles.
bool read_additional_background(int p) {
  Pattern_Type& pat = Patterns(p);
  std::array<float, Max_Add_Back> values{};
  // The line always has room for ten values; the count in front says how many are used.
  if (!read_line("iffffffffff", pat.N_Add_Back, std::span<float>(values))) return false;
  const int n = pat.N_Add_Back;
  // The count is checked before it bounds the loops over the ten-element buffer; 0 and 10 are both
  // allowed.
  if (n >= Max_Add_Back + 1 || n < 0) {
    set_error({runtime_format::format_line("(a,i3)", " Too many profiles contributing to background of pattern# ", p)});
    return false;
  }
  for (int j = 1; j <= n; ++j) pat.Glb_Par(First_Add_Back_Slot - 1 + j) = values[j - 1];
  if (!read_line("ffffffffff", std::span<float>(values))) return false;
  for (int j = 1; j <= n; ++j) {
    float& code = pat.Glb_Code(First_Add_Back_Slot - 1 + j);
    // The codeword has to be stored before VARY looks at it, since VARY sets only one that is
    // still close to zero.
    code = values[j - 1];
    if (pat.Has_Vary && contains(pat.Vary_Line, "add_back") && std::abs(code) < 0.001f)
      set_by_vary(pat, First_Add_Back_Slot - 1 + j);
    if (pat.Has_Fix && contains(pat.Fix_Line, "add_back"))
      fix_by_word(pat, First_Add_Back_Slot - 1 + j, [](const Pattern_Type& q) { return contains(q.Fix_Line, "add_back"); });
  }
  // The names of the profiles are optional. One record is read ahead to see whether it announces
  // them; the end of the file here is no error.
  std::string line(Line_Width, ' ');
  if (!read_record(line)) return true;
  if (!contains(line, "Codes")) {
    // The record belongs to the background model, so it is given back for the next reader.
    step_back();
    return true;
  }
  std::array<std::string, Max_Add_Back> ids;
  ids.fill(std::string(9, ' '));
  if (!read_line("9999999999", std::span<std::string>(ids))) return false;
  // Only the first n names are taken; the others keep the blanks set in read_pattern_globals.
  for (int j = 1; j <= n; ++j) pat.Add_Back_Id(j) = ids[j - 1];
  return true;
}

// A pair of background lines: six values into slots first.., then their codewords.
bool read_background_pair(Pattern_Type& pat, int first) {
  // Each span covers six neighbouring elements, so `first` must leave five more slots after it.
  return read_line("ffffff", std::span<float>(&pat.Glb_Par(first), 6)) &&
         read_line("ffffff", std::span<float>(&pat.Glb_Code(first), 6));
}

// An optional pair: present unless the next record is a comment line, which is consumed.
bool read_optional_pair(Pattern_Type& pat, int first) {
  std::string line(Line_Width, ' ');
  if (read_record(line)) {
    // A comment line in place of the pair means that it was left out: its slots keep what they
    // held, and the record is not given back.
    if (line[0] == '!') return true;
    step_back();
  }
  // Also reached when no record could be read; reporting that is then left to the read of the pair
  // itself.
  return read_background_pair(pat, first);
}

// The number of a pattern of the model.
int pattern_number(const Pattern_Type& pat) {
  // Compares addresses, so it finds a number only for a reference to an element of Patterns; a
  // copy of a pattern gives 0.
  for (int p = 1; p <= Max_Patterns; ++p)
    if (&Patterns(p) == &pat) return p;
  return 0;
}

// G7: the lines of the background model.
bool read_background_model(Pattern_Type& pat) {
  // Nba and its sign are stored apart; their product is the model number of the file, on which all
  // the branches below rest.
  const int model = pat.Nba * pat.Nba_Sign;
  // These models have no lines to read here.
  if (model >= 2 || model <= -6) return true;
  if (model == -2) return read_line("f", pat.Window_Fourier);
  if (model == 1) {
    // The defaults go in before the line is read; a successful read then replaces them.
    for (int s = 14; s <= 17; ++s) pat.Glb_Code(s) = 0.0f;
    pat.Glb_Par(14) = 1.0f;
    pat.Glb_Par(15) = pat.Glb_Par(16) = pat.Glb_Par(17) = 0.0f;
    if (!read_line("ffff", std::span<float>(&pat.Glb_Par(14), 4)) ||
        !read_line("ffff", std::span<float>(&pat.Glb_Code(14), 4)))
      return false;
    // A first value that is zero, negative or tiny is replaced by 1. This model returns here, so
    // the "back_" words below do not reach it.
    if (pat.Glb_Par(14) < 1.0e-10f) pat.Glb_Par(14) = 1.0f;
    return true;
  }
  // From here on the model is 0, -1, -3, -4 or -5, and all of them begin with slots 14 to 19.
  // Model -3 adds 20 to 25, -4 may add 26 to 31, and -5 may add 32 to 37 as well.
  if (!read_background_pair(pat, 14)) return false;
  if (model <= -3 && !read_background_pair(pat, 20)) return false;
  if (model <= -4 && !read_optional_pair(pat, 26)) return false;
  if (model == -5 && !read_optional_pair(pat, 32)) return false;
  if (model == -1) {
    // Model -1 leaves slots 20 to 25 out. Its last values and codewords are read apart, because
    // two of the values are adjusted in between.
    if (!read_background_pair(pat, 26) || !read_line("ffffff", std::span<float>(&pat.Glb_Par(32), 6))) return false;
    const int p = pattern_number(pat);
    for (int s = 36; s <= 37; ++s)
      if (pat.Glb_Par(s) < 1.0e-5f) {
        // Notes the value from the file before the next statement replaces it with 1. The entry
        // holds the pattern and slot numbers and looks the parameter up again when asked, and it
        // carries a condition that the pattern still uses model -1.
        Replaced_Reals.push_back({[p, s]() -> float& { return Patterns(p).Glb_Par(s); }, pat.Glb_Par(s), 1.0f,
                                  [p] { return Patterns(p).Nba * Patterns(p).Nba_Sign == -1; }});
        pat.Glb_Par(s) = 1.0f;
      }
    if (!read_line("ffffff", std::span<float>(&pat.Glb_Code(32), 6))) return false;
  }
  int n = 0;
  const int top = rd::Max_Bck_Points + 10;  // Bck_1 .. Bck_287 end at slot 300
  // The number after "back_" is a count: "back_6" covers coefficients 1 to 6, slots 14 to 19. The
  // count is cut to `top`, so a larger number cannot run past the last background slot.
  if (pat.Has_Vary && number_after(pat.Vary_Line, "back_", n))
    for (int k = 1; k <= std::min(n, top); ++k)
      if (std::abs(pat.Glb_Code(First_Background_Slot - 1 + k)) < 0.001f) set_by_vary(pat, First_Background_Slot - 1 + k);
  if (pat.Has_Fix && number_after(pat.Fix_Line, "back_", n))
    for (int k = 1; k <= std::min(n, top); ++k)
      fix_by_word(pat, First_Background_Slot - 1 + k, [k](const Pattern_Type& q) {
        // Asks for each coefficient separately whether the FIX line reaches it: with "back_6" it
        // holds for k = 6 and not for k = 7. k is captured by value, as the loop variable changes.
        int m = 0;
        return number_after(q.Fix_Line, "back_", m) && m >= k;
      });
  // The reads above returned on failure; this also catches an error set while the words were
  // handled.
  return !failed();
}

bool read_pattern_globals(int p) {
  Pattern_Type& pat = Patterns(p);
  if (!read_zero_line(pat)) return false;
  // The blocks stand in the file in this order, and Patt_More = 3 means that both microabsorption
  // and additional background follow.
  if ((pat.Uni == 1 || pat.Uni == 2) && !read_tof_constants(p)) return false;
  if ((pat.Patt_More == 1 || pat.Patt_More == 3) && !read_microabsorption(pat)) return false;
  // Blanks the names even when no additional background is read, so none remain from an earlier
  // reading.
  pat.Add_Back_Id.fill(std::string(9, ' '));
  if ((pat.Patt_More == 2 || pat.Patt_More == 3) && !read_additional_background(p)) return false;
  return read_background_model(pat);
}

// ------------------------------------------------------ after the phases

// P3: the limits of selected parameters.
bool read_limits() {
  Job_Options_Type& job = Job_Options;
  if (job.Nre == 0) return true;
  const int top = rd::MaxPARAM;
  // Nre bounds the loop that fills the limit arrays, so a wrong count is refused before anything
  // is stored.
  if (job.Nre < 0 || job.Nre > top) {
    set_error({runtime_format::format_line("(a,i11,a,i6)", " Number of limit lines (Nre):", job.Nre,
                                           " -> the maximum number of parameters is:", top)});
    add_origin_of(&job.Nre);
    return false;
  }
  // Clears the entries of the refined parameters, so that a parameter without a limit line counts
  // as unlimited.
  for (int n = 1; n <= std::min(job.N_Refined, top); ++n) {
    wa::NUMPAR(n) = 0;
    wa::VLIM1(n) = wa::VLIM2(n) = 0.0f;
  }
  for (int i = 1; i <= job.Nre; ++i) {
    int number = 0, boundary = 0;
    float low = 0.0f, high = 0.0f, step = 0.0f;
    if (!read_line("ifffi", number, low, high, step, boundary)) return false;
    // The name is the word after the numbers, whole up to the width of a
    // parameter name, the width the writer writes it in.
    int used = 0;
    // Gives the number of columns that the numeric fields took up; the name starts somewhere after
    // them.
    lsu::NumCol_from_NumFmt(lsu::trim(Current_Format), used);
    const std::string rest = lsu::adjustl(from_column(Current_Line, used + 1));
    // When no blank follows the name, find_first_of returns npos and the width becomes the limit.
    const std::string name = rest.substr(0, std::min<std::size_t>(rest.find_first_of(" \t"), wa::Name_Width));
    if (number < 1 || number > top) {
      set_error({runtime_format::format_line("(a,i4,a,i6)", " Limit line", i, ": wrong parameter number", number)});
      return false;
    }
    // Two numberings meet here: ILI, DVX, VX and JPOUT go by the limit line i, while VLIM1, VLIM2,
    // NAMPAR and NUMPAR go by parameter number. If two lines name the same parameter, the later
    // one sets its limits and both lines keep their step.
    wa::ILI(i) = number;
    wa::VLIM1(number) = low;
    wa::VLIM2(number) = high;
    wa::DVX(i) = std::abs(step);
    // The sign of the step is a switch: a step of -0.5 is stored as 0.5 in DVX with VX set to 1.
    if (step < 0.0f) wa::VX(i) = 1.0f;
    wa::JPOUT(i) = boundary;
    lsu::assign_text(wa::NAMPAR(number), name);
    wa::NUMPAR(number) = 1;
    Limit_Steps.push_back({.Number = number, .Step = std::abs(step), .Negative = step < 0.0f, .Boundary = boundary});
  }
  return true;
}

// Needs the ILI entries filled by read_limits, which is why the limits are read before the search
// settings. Without limit lines it gives 0.
int largest_limited() {
  int n = 0;
  for (int i = 1; i <= Job_Options.Nre; ++i) n = std::max(n, wa::ILI(i));
  return n;
}

bool read_annealing() {
  Job_Options_Type& job = Job_Options;
  Search_Type& sa = Search;
  // In the searches the limit lines decide which parameters take part, so this replaces the number
  // given at the head of the file.
  job.N_Refined = largest_limited();
  if (!read_line("fffiiii", sa.T_ini, sa.Anneal, sa.Accept, sa.NumTemps, sa.NumThCyc, sa.InitConf, sa.Seed_Random))
    return false;
  sa.Seed_Table.fill(sa.Seed_Random);
  // The sign has to be noted before the next statement removes it.
  sa.Accept_Neg = sa.Accept < 0.0f;
  sa.Accept = std::abs(sa.Accept);
  int unused = 0;
  if (!read_line("iiiii", job.Nconfg, job.Nsolu, job.Num_Ref, job.Nscalef, sa.NAlgor) ||
      !read_line("iiiii", job.ISwap, job.Var_Real_Imag, unused, unused, unused))
    return false;
  // The line of switches is present only when the first phase has Isy = -2; for other phases a
  // nonzero count is ignored and no line is read.
  if (job.Var_Real_Imag != 0 && Phases(1).Isy == -2) {
    if (job.Var_Real_Imag < 0 || job.Var_Real_Imag > 12) {
      set_error({runtime_format::format_line("(a,i6)", " At most 12 real/imaginary switches: Var-Real/Imag =",
                                             job.Var_Real_Imag)});
      return false;
    }
    std::array<int, 12> list{};
    if (!read_line("iiiiiiiiiiii", std::span<int>(list))) return false;
    for (int j = 1; j <= job.Var_Real_Imag; ++j) job.Var_Real_Imag_List(j) = list[j - 1];
  }
  if (Patterns(1).Ipr == -1 || Patterns(1).Ipr == -2) Read_Spr_File(1);
  return !failed();
}

bool read_search_settings() {
  Job_Options_Type& job = Job_Options;
  // Cry -2 and -3 run the searches exactly as 2 and 3, with the same settings lines.
  switch (job.Cry == -2 || job.Cry == -3 ? -job.Cry : job.Cry) {
    case 2:
      // As in annealing, the highest limited parameter number replaces the count from the file.
      job.N_Refined = largest_limited();
      return read_line("iiii", job.Nconfg, job.Nsolu, job.Num_Ref, job.Nscalef);
    case 3: return read_annealing();
    case 4: {
      Sxtal_Type& sx = Sxtal;
      int flag = 0;
      if (!read_line("fiiffi", sx.Lambda_Sx, sx.itypd, sx.ipow, sx.Polarp, sx.Polarm, flag)) return false;
      // A nonzero flag announces three more lines, one row of the matrix each. UB_Given is set
      // only once all three are in.
      if (flag != 0) {
        for (int i = 1; i <= 3; ++i)
          if (!read_line("fff", sx.UB_Matrix(i, 1), sx.UB_Matrix(i, 2), sx.UB_Matrix(i, 3))) return false;
        sx.UB_Given = true;
      }
      return true;
    }
    default: return true;
  }
}

// P6: the linear restraints.
bool read_linear_restraints() {
  const int nli = Job_Options.NLI;
  // Every failure in this block ends in the same message. The origin of NLI is added only when the
  // count itself is out of range, since otherwise the trouble lies in a later line.
  const auto refuse = [&] {
    // A count too wide for its three columns is written whole.
    set_error({runtime_format::format_line(nli >= -99 && nli <= 999 ? "(a,i3,a)" : "(a,i11,a)", " Error reading the", nli,
                                           " linear restraints# ")});
    if (nli < 0 || nli > rd::Max_Lin_Restraints) add_origin_of(&Job_Options.NLI);
    return false;
  };
  if (nli < 0 || nli > rd::Max_Lin_Restraints) return refuse();
  for (int c = 1; c <= nli; ++c) {
    Lin_Restraint_Type& r = Lin_Restraints(c);
    std::array<float, 10> coef{};
    std::array<int, 10> par{};
    if (!read_line("8iff", r.Lin_Id, r.Lin_N_Coef, r.Lin_Value, r.Lin_Sigma)) return refuse();
    if (r.Lin_N_Coef < 0 || r.Lin_N_Coef > rd::Max_Lin_Terms) return refuse();
    // Ten coefficient and parameter pairs are always parsed, whatever the count; only the first
    // Lin_N_Coef are checked and stored, so unused pairs may be zero.
    if (!read_line("fifififififififififi", coef[0], par[0], coef[1], par[1], coef[2], par[2], coef[3], par[3], coef[4],
                   par[4], coef[5], par[5], coef[6], par[6], coef[7], par[7], coef[8], par[8], coef[9], par[9]))
      return refuse();
    for (int j = 1; j <= r.Lin_N_Coef; ++j) {
      if (par[j - 1] < 1 || par[j - 1] > rd::MaxPARAM) return refuse();
      r.Lin_Coef(j) = coef[j - 1];
      r.Lin_Par(j) = par[j - 1];
    }
  }
  return true;
}

bool read_phases() {
  // Both start afresh before the phases are read, so nothing carries over from an earlier file.
  Job_Options.Restraints_Present = false;
  Job_Options.Int_Phases = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    int nat = 0;
    Read_Phase_Header(k, nat);
    if (failed()) return false;
    const int jbt = iabs(Phases(k).Jbt);
    // Phases with Jbt of 3 or -3 have no atom block, and those with 2 or -2 have one only if they
    // list atoms. Calling the reader regardless would consume the profile lines as atoms.
    if (jbt != 3 && (jbt != 2 || Phases(k).Nat != 0)) {
      Read_Atom_Block(k, nat);
      if (failed()) return false;
    }
    Read_Phase_Profile(k);
    if (failed()) return false;
    Read_Phase_Restraints(k);
    if (failed()) return false;
  }
  return true;
}

}  // namespace

void Read_Pattern_Globals() {
  Job_Options_Type& job = Job_Options;
  if (!read_line("i", job.N_Refined)) return;
  // A pattern with such a Job is not refined, and one of them is enough to set the number of
  // parameters to zero for the whole run.
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (iabs(Patterns(p).Job) >= 2 && iabs(Patterns(p).Job) != 4) job.N_Refined = 0;
  // Clearing Nre as well makes read_limits return at once, so no limit lines are expected in this
  // mode.
  if (job.Cry == 4) job.N_Refined = job.Nre = 0;
  // The global lines are read only for Cry = 0, and a pattern with Int set has none.
  if (job.Cry == 0)
    for (int p = 1; p <= rd::NUM_PATT; ++p)
      if (!Patterns(p).Int && !read_pattern_globals(p)) return;
  // The calls follow the order of the blocks in the file, and each runs only if the one before
  // succeeded.
  if (!read_phases() || !read_limits() || !read_search_settings()) return;
  read_linear_restraints();
}

}  // namespace control_reader
