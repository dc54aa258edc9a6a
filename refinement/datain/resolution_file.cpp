// The reader of the instrumental resolution file of a pattern.
#include "resolution_file.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace resolution_file {

namespace {

namespace lsu = latx_string_utilities;
namespace rf = run_files;

void set_run_error(std::string_view message) {
  rf::Run_Error_Flag = -1;
  lsu::assign_text(rf::Run_Error_Text, message);
}

// The blank- or comma-separated words of a text.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The leading numbers of the words, at most values.size() of them; their count.
int read_numbers(const std::vector<std::string>& words, std::size_t first, std::span<float> values) {
  int n = 0;
  for (std::size_t w = first; w < words.size() && n < static_cast<int>(values.size()); ++w) {
    float x = 0.0f;
    if (runtime_format::read_list(words[w], x) != runtime_iostat::iostat_ok) break;
    values[n++] = x;
  }
  return n;
}

// The resolution type after "ireso" on the title line; 0 when none is given.
int title_type(std::string_view title) {
  const int k = lsu::text_index(title, "ireso");
  if (k == 0) return 0;
  const std::vector<std::string> words = words_of(title.substr(k - 1 + 5));
  int type = 0;
  if (!words.empty() && runtime_format::read_list(words[0], type) != runtime_iostat::iostat_ok) type = 0;
  return type;
}

// Takes one keyword line into r; false when its numbers cannot be read.
bool take_keyword(const std::string& key, const std::vector<std::string>& words, Resolution_Type& r) {
  std::array<float, 5> v{};
  const auto need = [&](int count) { return read_numbers(words, 1, std::span<float>(v).first(count)) == count; };
  if (key == "WAVE") {
    if (!need(3)) return false;
    r.Lambda = {v[0], v[1]};
    r.Ratio = v[2];
    r.Irf_Lambda_Given = true;
  } else if (key == "CTHM") {
    if (!need(1)) return false;
    r.Cthm = v[0];
    r.Irf_Cthm_Given = true;
  } else if (key == "RKK") {
    if (!need(1)) return false;
    r.Rpolarz = v[0];
    r.Irf_Rpolarz_Given = true;
  } else if (key == "THRG" || key == "TOFRG") {
    if (!need(3)) return false;
    r.Thmin = v[0];
    r.Step = v[1];
    r.Thmax = v[2];
    r.Irf_Range_Given = true;
  } else if (key == "GEOM") {
    if (words.size() < 2) return false;
    if (lsu::u_case(words[1]).rfind("PSD", 0) == 0 || lsu::u_case(words[1]).rfind("DSP", 0) == 0) {
      if (read_numbers(words, 2, std::span<float>(v).first(1)) != 1) return false;
      r.PSD = v[0];
      r.Irf_Psd_Given = true;
    }
  } else if (key == "TWOTH") {
    if (!need(1)) return false;
    r.Irf_2Theta_Bank = v[0];
  } else if (key == "D2TOF") {
    const int n = read_numbers(words, 1, std::span<float>(v).first(2));
    if (n < 1) return false;
    r.Irf_Dtt1 = v[0];
    r.Irf_Dtt2 = n > 1 ? v[1] : 0.0f;
  } else if (key == "ZD2TOF") {
    if (!need(3)) return false;
    r.Irf_Zero = v[0];
    r.Irf_Dtt1 = v[1];
    r.Irf_Dtt2 = v[2];
  } else if (key == "D2TOT") {
    if (!need(4)) return false;
    r.Irf_Dtt1t = v[0];
    r.Irf_Dtt2t = v[1];
    r.Irf_Xcross = v[2];
    r.Irf_Wcross = v[3];
  } else if (key == "ZD2TOT") {
    if (!need(5)) return false;
    r.Irf_Zerot = v[0];
    r.Irf_Dtt1t = v[1];
    r.Irf_Dtt2t = v[2];
    r.Irf_Xcross = v[3];
    r.Irf_Wcross = v[4];
  } else if (key == "SIGMA" || key == "GAMMA") {
    if (!need(3)) return false;
    (key == "SIGMA" ? r.Sigma : r.Gamma) = {v[0], v[1], v[2]};
  } else if (key == "ALFBE" || key == "ALFBT") {
    if (!need(4)) return false;
    (key == "ALFBE" ? r.Alfbe : r.Alfbt) = {v[0], v[1], v[2], v[3]};
  } else if (key.rfind("LIST_SIG_GAM", 0) == 0) {
    r.Sig_Gam_From_List = true;
    r.Alf_Bet_From_List = key.find("ALF") != std::string::npos;
  }
  return true;
}

}  // namespace

void Read_Resolution_File(int p, int kind) {
  if (p < 1 || p > run_dimensions::Max_Patterns) {
    set_run_error(runtime_format::format_line("(a,i2,a)", "The external instrumental function can be given only for ",
                                              run_dimensions::Max_Patterns, " patterns!"));
    return;
  }
  Resolution_Type& r = Resolution_Data(p);
  r = Resolution_Type{};
  r.Kind = kind;
  const std::string name = lsu::trim(rf::Resolution_File_Name(p));
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(Resolution_Unit, name, options) != runtime_iostat::iostat_ok) {
    set_run_error(" => Error opening the resolution file: " + name);
    return;
  }
  std::string line;
  if (runtime_units::read_line(Resolution_Unit, line) != runtime_iostat::iostat_ok) {
    set_run_error(" => Error reading the title of the resolution file: " + name);
    runtime_units::close(Resolution_Unit);
    return;
  }
  lsu::assign_text(r.Irf_Title, lsu::adjustl(line));
  r.Ireso = title_type(line);
  for (int number = 2; runtime_units::read_line(Resolution_Unit, line) == runtime_iostat::iostat_ok; ++number) {
    const std::vector<std::string> words = words_of(line);
    if (words.empty() || words[0][0] == '!' || words[0][0] == '#') continue;
    const std::string key = lsu::u_case(words[0]);
    if (!take_keyword(key, words, r)) {
      set_run_error(runtime_format::format_line("(a,a,a,i0,a,a)", " => Error reading the resolution file ", name,
                                                " at line ", number, ": ", lsu::trim(line)));
      break;
    }
  }
  runtime_units::close(Resolution_Unit);
}

}  // namespace resolution_file
