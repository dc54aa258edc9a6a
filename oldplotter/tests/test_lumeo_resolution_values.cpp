// Every value of a resolution file that lumeo's line fits read reaches what
// they make of it, lumeo run as the program: the six coefficients of the
// analytic constant-wavelength laws and the rows of a width table, each
// changed alone, give the resolution curves of their law; the instrumental
// widths of the intrinsic-profile file of a fit are those of the law of the
// file's type at each fitted peak; the time-of-flight values start the
// time-of-flight fit as their formulas say. What no line fit reads is said so
// in the listing of the file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
constexpr double pi = std::numbers::pi;

int run_lumeo(const std::string& script, const std::vector<std::string>& arguments = {}) {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return suite_testing::run_program(
      "/bin/sh", args,
      {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
}

const char* const exit_lines = "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
const std::string ireso_dialog = "\"Select IRESO value:\"";

// The radio button of a type in the IRESO dialog, whose OK is item 8.
int radio_of(int ireso) {
  const int order[] = {-1, 1, 2, 3, 4, 5, 8};
  for (int i = 0; i < 7; ++i)
    if (order[i] == ireso) return i + 1;
  return 0;
}

std::string choose_type(int ireso) {
  return "wait dialog " + ireso_dialog + "\ncheck " + ireso_dialog + " " + std::to_string(radio_of(ireso)) +
         "\nbutton " + ireso_dialog + " 8\n";
}

// The X, Y lines of a small curve file.
std::vector<std::pair<double, double>> curve(const fs::path& file) {
  std::vector<std::pair<double, double>> v;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("!")) continue;
    std::istringstream words(line);
    double x = 0.0, y = 0.0;
    if (words >> x >> y) v.emplace_back(x, y);
  }
  return v;
}

double tch(double g, double l) {
  return std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                      4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                  0.2);
}

double tch_eta(double h, double l) {
  const double q = l / h;
  return 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
}

// ---------------------------------------------------------------- the analytic laws

// The widths of a type at a 2theta (degrees): HG and HL of types 1, 2, 3; for
// type -1 the total width H and the mixing eta in their place.
std::pair<double, double> law(int ireso, const std::array<double, 6>& p, double two_theta) {
  const auto& [u, v, w, x, y, z] = p;
  const double t = std::tan(two_theta * pi / 360.0), c = std::cos(two_theta * pi / 360.0);
  switch (ireso) {
    case 1: return {std::sqrt(u * t * t + v * t + w), x * t + y / c + z};
    case -1: return {std::sqrt(u * t * t + v * t + w), x + y * two_theta + z * two_theta * two_theta};
    case 2: return {std::sqrt((u * t + v) * t + w), (x * two_theta + y) * two_theta + z};
    default: return {std::sqrt((u * two_theta + v) * two_theta + w), (x * two_theta + y) * two_theta + z};
  }
}

std::string coefficients(const std::array<double, 6>& p) {
  std::ostringstream s;
  s.precision(10);
  for (const double v : p) s << v << " ";
  return s.str();
}

// "&Read I.R.F. file" with its curves from 20 to 60 degrees.
void read_with_curves(int ireso, const std::string& file_text) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy", "lumeo.set"}) fs::remove(dir / name);
  std::ofstream(dir / "inst.irf") << file_text;
  const bool table = ireso == 4 || ireso == 8;
  const std::string limits = "\"Instrumental resolution:\"";
  const std::string low = table ? "3" : "17", high = table ? "5" : "19", ok = table ? "6" : "20";
  const int status = run_lumeo("timeout 30\nwait window 0\ncommand 0 625\nwait dialog \"Select an IRF file:\"\n"
                               "file inst.irf\n" + choose_type(ireso) + "wait dialog " + limits + "\ntext " + limits +
                               " " + low + " 20\ntext " + limits + " " + high + " 60\nbutton " + limits + " " + ok +
                               "\nbutton \"Lumeo message:\" 1\nwait window 1\n" + exit_lines);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
}

struct law_case {
  const char* name;
  int ireso;
  std::array<double, 6> coefficients;
};

void PrintTo(const law_case& c, std::ostream* out) { *out << c.name; }

class ResolutionLaw : public testing::TestWithParam<law_case> {};

// Each coefficient of the two laws that the curves draw, changed alone from a
// law of all six: the curves of HG and HL (type 1), or of H and the mixing
// that HG and HL give back (type -1), follow the law at every angle.
TEST_P(ResolutionLaw, TheCurvesFollowTheLaw) {
  const law_case& c = GetParam();
  read_with_curves(c.ireso, "Instrument\n" + coefficients(c.coefficients) + "\n");
  const fs::path dir = suite_testing::scratch_path();
  const auto hg = curve(dir / "IRF_HG.xy"), hl = curve(dir / "IRF_HL.xy"), h = curve(dir / "IRF_Hpv.xy");
  ASSERT_EQ(hg.size(), 41u);
  ASSERT_EQ(hl.size(), 41u);
  ASSERT_EQ(h.size(), 41u);
  for (std::size_t i = 0; i < hg.size(); ++i) {
    const double a = hg[i].first;
    const auto [first, second] = law(c.ireso, c.coefficients, a);
    if (c.ireso == 1) {
      EXPECT_NEAR(hg[i].second, first, 1.5e-4) << a;
      EXPECT_NEAR(hl[i].second, second, 1.5e-4) << a;
      EXPECT_NEAR(h[i].second, tch(first, second), 1.5e-4) << a;
    } else {
      EXPECT_NEAR(h[i].second, first, 1.5e-4) << a;
      EXPECT_NEAR(tch(hg[i].second, hl[i].second), first, 3e-4) << a;
      EXPECT_NEAR(tch_eta(first, hl[i].second), second, 5e-3) << a;
    }
  }
}

constexpr std::array<double, 6> type1 = {0.004, -0.002, 0.0025, 0.01, 0.004, 0.02};
constexpr std::array<double, 6> type_pv = {0.004, -0.002, 0.0025, 0.3, 0.002, 1.0e-5};

std::array<double, 6> changed(std::array<double, 6> p, std::size_t k, double v) {
  p[k] = v;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ResolutionLaw,
    testing::Values(law_case{"type_1", 1, type1}, law_case{"type_1_U", 1, changed(type1, 0, 0.03)},
                    law_case{"type_1_V", 1, changed(type1, 1, 0.01)}, law_case{"type_1_W", 1, changed(type1, 2, 0.01)},
                    law_case{"type_1_X", 1, changed(type1, 3, 0.05)}, law_case{"type_1_Y", 1, changed(type1, 4, 0.03)},
                    law_case{"type_1_Z", 1, changed(type1, 5, 0.0)}, law_case{"type_-1", -1, type_pv},
                    law_case{"type_-1_U", -1, changed(type_pv, 0, 0.03)},
                    law_case{"type_-1_V", -1, changed(type_pv, 1, 0.01)},
                    law_case{"type_-1_W", -1, changed(type_pv, 2, 0.01)},
                    law_case{"type_-1_Eta0", -1, changed(type_pv, 3, 0.5)},
                    law_case{"type_-1_X", -1, changed(type_pv, 4, 0.006)},
                    law_case{"type_-1_Y", -1, changed(type_pv, 5, 1.0e-4)}),
    [](const testing::TestParamInfo<law_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == '-') ch = 'm';
      return name;
    });

// A row of a width table, its Gaussian or its Lorentzian width changed alone:
// the curves pass through every row as the file gives it.
TEST(LumeoResolutionValues, TheCurvesOfATablePassThroughItsRows) {
  const std::vector<std::array<double, 3>> rows = {{20.0, 0.05, 0.01}, {35.0, 0.06, 0.02}, {60.0, 0.08, 0.03}};
  for (int changed_column = 0; changed_column <= 2; ++changed_column) {
    SCOPED_TRACE(changed_column);
    std::vector<std::array<double, 3>> table = rows;
    if (changed_column > 0) table[1][std::size_t(changed_column)] += 0.015;
    std::ostringstream file;
    file << "Table\n" << table.size() << "\n";
    for (const auto& r : table) file << r[0] << " " << r[1] << " " << r[2] << "\n";
    read_with_curves(4, file.str());
    const auto hg = curve(suite_testing::scratch_path() / "IRF_HG.xy"),
               hl = curve(suite_testing::scratch_path() / "IRF_HL.xy");
    ASSERT_EQ(hg.size(), 41u);
    for (const auto& r : table) {
      const std::size_t i = std::size_t(r[0] - 20.0);
      EXPECT_NEAR(hg[i].second, r[1], 1e-4) << r[0];
      EXPECT_NEAR(hl[i].second, r[2], 1e-4) << r[0];
    }
  }
}

// ---------------------------------------------------------------- the stored resolution

struct stored_case {
  const char* name;
  const char* settings;       // the numbers of the settings' resolution section
  std::string events;         // the dialogs, from the first one
  const char* curve;          // "IRF" or "caglioti"
  std::array<double, 6> law;  // U, V, W, X, Y, Z the curves follow
};

void PrintTo(const stored_case& c, std::ostream* out) { *out << c.name; }

const std::string irf_dialog = "\"Instrumental resolution:\"", caglioti_dialog = "\"Instrumental resolutions:\"";

// The IRF parameter dialog of "I.R.F. (U,V,W,X,Y,Z)" with the texts given to
// its fields (5 to 15 the parameters) and the range 20 to 60 degrees, closed by OK.
std::string irf_ok(const std::vector<std::pair<int, const char*>>& texts = {}) {
  std::string e = "command 0 624\nwait dialog " + irf_dialog + "\n";
  for (const auto& [field, text] : texts)
    e += "text " + irf_dialog + " " + std::to_string(field) + " \"" + text + "\"\n";
  return e + "text " + irf_dialog + " 17 20\ntext " + irf_dialog + " 19 60\nbutton " + irf_dialog +
         " 20\nbutton \"Lumeo message:\" 1\n";
}

const std::string irf_cancel = "command 0 624\nwait dialog " + irf_dialog + "\nbutton " + irf_dialog + " 21\n";

class StoredResolution : public testing::TestWithParam<stored_case> {};

// The resolution kept in the settings file is what the IRF and Caglioti
// dialogs start from: accepted as shown, the curves follow it; a Cancel keeps
// it; U, V, W and the first value of the second row all emptied or "0.0"
// make W 0.05, the other values staying those stored.
TEST_P(StoredResolution, TheDialogsStartFromTheSettingsValues) {
  const stored_case& c = GetParam();
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy", "caglioti.xy"}) fs::remove(dir / name);
  std::ofstream(dir / "lumeo.set") << "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n"
                                      "! HG**2= U.tan**2(theta) + V.tan(theta) + W\n"
                                      "! HL   = X.tan(theta) + Y/cos(theta) + Z\n  "
                                   << c.settings << "\n\n";
  const int status = run_lumeo("timeout 30\nwait window 0\n" + c.events + exit_lines);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
  const auto& [u, v, w, x, y, z] = c.law;
  if (std::string(c.curve) == "IRF") {
    const auto hg = curve(dir / "IRF_HG.xy"), hl = curve(dir / "IRF_HL.xy");
    ASSERT_EQ(hg.size(), 41u);
    ASSERT_EQ(hl.size(), 41u);
    for (std::size_t i = 0; i < hg.size(); ++i) {
      const auto [g, l] = law(1, c.law, hg[i].first);
      EXPECT_NEAR(hg[i].second, g, 1.5e-4) << hg[i].first;
      EXPECT_NEAR(hl[i].second, l, 1.5e-4) << hl[i].first;
    }
  } else {
    const auto fwhm = curve(dir / "caglioti.xy");
    ASSERT_EQ(fwhm.size(), 41u);
    for (const auto& [a, h] : fwhm) {
      const double t = std::tan(a * pi / 360.0);
      EXPECT_NEAR(h, std::sqrt(u * t * t + v * t + w + z / std::cos(a * pi / 360.0)), 1.5e-4) << a;
    }
  }
}

constexpr std::array<double, 6> stored = {0.02, -0.01, 0.005, 0.01, 0.02, 0.003};

INSTANTIATE_TEST_SUITE_P(
    Values, StoredResolution,
    testing::Values(
        stored_case{"six_values", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030", irf_ok(), "IRF", stored},
        stored_case{"five_values", "0.0200 -0.0100 0.0050 0.0100 0.0200", irf_ok(), "IRF",
                    {0.02, -0.01, 0.005, 0.01, 0.02, 0.0}},
        stored_case{"three_values", "0.0200 -0.0100 0.0050", irf_ok(), "IRF", {0.02, -0.01, 0.005, 0.0, 0.0, 0.0}},
        stored_case{"cancel_then_ok", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030", irf_cancel + irf_ok(), "IRF",
                    stored},
        stored_case{"cancel_then_caglioti", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030",
                    irf_cancel + "command 0 623\nwait dialog " + caglioti_dialog + "\ntext " + caglioti_dialog +
                        " 12 20\ntext " + caglioti_dialog + " 14 60\nbutton " + caglioti_dialog +
                        " 15\nbutton \"Lumeo message:\" 1\n",
                    "caglioti", stored},
        stored_case{"four_emptied", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030",
                    irf_ok({{5, ""}, {7, ""}, {9, ""}, {11, ""}}), "IRF", {0.0, 0.0, 0.05, 0.0, 0.02, 0.003}},
        stored_case{"four_zero_texts", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030",
                    irf_ok({{5, "0.0"}, {7, "0.0"}, {9, ""}, {11, "0.0"}}), "IRF", {0.0, 0.0, 0.05, 0.0, 0.02, 0.003}},
        stored_case{"three_zero_texts", "0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030",
                    irf_ok({{5, "0.0"}, {7, "0.0"}, {9, "0.0"}}), "IRF", {0.0, 0.0, 0.0, 0.01, 0.02, 0.003}}),
    [](const testing::TestParamInfo<stored_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the intrinsic components of a fit

// Two Kalpha doublets at 30 and 31.5 degrees (pseudo-Voigt FWHM 0.1, eta 0.3).
void write_doublets(const fs::path& file) {
  constexpr double lambda1 = 1.540598, lambda2 = 1.544390, fwhm = 0.1, eta = 0.3;
  const auto pv = [&](double x, double x0) {
    const double u = (x - x0) / fwhm;
    return (1.0 - eta) * 2.0 / fwhm * std::sqrt(std::log(2.0) / pi) * std::exp(-4.0 * std::log(2.0) * u * u) +
           eta * 2.0 / (pi * fwhm) / (1.0 + 4.0 * u * u);
  };
  std::mt19937 engine(77u);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ofstream out(file);
  out << "! WAVE = 1.540598\n";
  for (int i = 0; i <= 350; ++i) {
    const double x = 29.0 + 0.01 * i;
    double y = 100.0 - 20.0 * (x - 29.0) / 3.5;
    for (const auto& [p, intensity] : {std::pair{30.0, 1000.0}, std::pair{31.5, 600.0}}) {
      const double second = std::asin(lambda2 / lambda1 * std::sin(p * pi / 360.0)) * 360.0 / pi;
      y += intensity / 1.5 * (pv(x, p) + 0.5 * pv(x, second));
    }
    out << std::fixed << x << " " << y + std::sqrt(y) * normal(engine) << "\n";
  }
}

// The peaks picked with the mouse fitted from the parameter dialog with the
// resolution file of the type given and its intrinsic-profile file asked for
// (the widths U, V refined from 0, W and Eta0 from the values typed); the
// position, HGi and HLi of every peak line of that file.
std::vector<std::array<double, 3>> instrumental_widths(int ireso, const std::string& file_text) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"pattern_PF.IPC", "lumeo.set", "old_peakmoss_CWL.pik"}) fs::remove(dir / name);
  write_doublets(dir / "pattern.dat");
  std::ofstream(dir / "inst.irf") << file_text;
  const std::string dialog = "\"Starting parameters for CWL data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.37", "0.6", "0.62"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file:\"\nfile inst.irf\n" + choose_type(ireso) +
            "wait dialog " + dialog + "\n";
  const std::vector<std::pair<int, const char*>> fields = {
      {2, "29.0"},  {4, "32.5"},    {6, "1.540598"}, {8, "1.544390"}, {10, "0.5"},   {13, "99.0"},
      {16, "79.0"}, {25, "0.0"},    {28, "0.0"},     {31, "0.0081"},  {37, "0.4"},   {49, "30.05"},
      {51, "800.0"}, {53, "0.0"},   {55, "0.0"},     {59, "31.45"},   {61, "500.0"}, {63, "0.0"},
      {65, "0.0"}};
  for (const auto& [field, text] : fields) script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  // W and Eta0 refined; the radio button "Create .IPC file"; OK.
  const std::string w_box = ireso == 0 ? "" : "check " + dialog + " 32\n";
  const std::string eta_box = ireso == -1 || ireso == 1 ? "check " + dialog + " 38\n" : "";
  script += w_box + eta_box + "check " + dialog + " 71\nbutton " + dialog + " 72\n" +
            "button \"Lumeo message: profile fitting\" 1\nbutton \"Lumeo message:\" 1\nwait window 2\n" + exit_lines;
  const int status = run_lumeo(script, {"pattern.dat"});
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
  std::vector<std::array<double, 3>> peaks;
  std::istringstream in(suite_testing::read_file(dir / "pattern_PF.IPC"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream words(line);
    std::vector<double> v;
    for (double x = 0.0; words >> x;) v.push_back(x);
    if (v.size() >= 8) peaks.push_back({v[0], v[3], v[6]});
  }
  return peaks;
}

struct fit_case {
  const char* name;
  int ireso;
  std::array<double, 6> coefficients;
};

void PrintTo(const fit_case& c, std::ostream* out) { *out << c.name; }

class IntrinsicComponents : public testing::TestWithParam<fit_case> {};

// Every coefficient of the law, doubled, moves HGi or HLi at the peaks by more
// than ten times the last decimal of the file, so that the widths follow the
// law only when each coefficient enters it as the law of the type says.
TEST_P(IntrinsicComponents, TheInstrumentalWidthsAreThoseOfTheLaw) {
  const fit_case& c = GetParam();
  for (std::size_t k = 0; k < 6; ++k) {
    if (c.coefficients[k] == 0.0 || c.ireso == -1) continue;
    std::array<double, 6> doubled = c.coefficients;
    doubled[k] *= 2.0;
    const auto [g0, l0] = law(c.ireso, c.coefficients, 30.0);
    const auto [g1, l1] = law(c.ireso, doubled, 30.0);
    EXPECT_GT(std::abs(g1 - g0) + std::abs(l1 - l0), 1.0e-3) << "coefficient " << k + 1;
  }
  const auto peaks = instrumental_widths(c.ireso, "Instrument\n" + coefficients(c.coefficients) + "\n");
  ASSERT_EQ(peaks.size(), 2u) << suite_testing::read_file(suite_testing::scratch_path() / "pattern_PF.IPC");
  for (const auto& [position, hgi, hli] : peaks) {
    const auto [first, second] = law(c.ireso, c.coefficients, position);
    if (c.ireso == -1) {
      EXPECT_NEAR(tch(hgi, hli), first, 3e-4) << position;
      EXPECT_NEAR(tch_eta(first, hli), second, 1e-2) << position;
    } else {
      EXPECT_NEAR(hgi, first, 1.5e-4) << position;
      EXPECT_NEAR(hli, second, 1.5e-4) << position;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, IntrinsicComponents,
    testing::Values(fit_case{"type_1", 1, {0.004, -0.002, 0.0016, 0.01, 0.004, 0.005}},
                    fit_case{"type_2", 2, {0.004, -0.002, 0.0016, 1.0e-5, 4.0e-4, 0.001}},
                    fit_case{"type_3", 3, {1.0e-6, 1.0e-5, 0.0009, 1.0e-5, 4.0e-4, 0.001}},
                    fit_case{"type_m1", -1, {0.0, 0.0, 0.0025, 0.3, 0.002, 0.0}}),
    [](const testing::TestParamInfo<fit_case>& info) { return std::string(info.param.name); });

// With a diffractometer preset chosen for an automatic fit, the curve commands
// show no dialog and draw the resolution kept in the settings file: the IRF
// curves over the range of the last dialog (10 to 150 degrees, left by a
// Cancel that loads nothing), and the Caglioti curve's header, whose curve is
// the preset's own.
TEST(StoredResolutionUnderAPreset, TheCurvesFollowTheSettingsValues) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy", "caglioti.xy"}) fs::remove(dir / name);
  {
    // Three peaks (FWHM 0.1) that the automatic search finds.
    std::ofstream out(dir / "pattern.dat");
    for (int i = 0; i <= 3000; ++i) {
      const double x = 15.0 + 0.01 * i;
      double y = 100.0;
      for (const double p : {20.0, 30.0, 40.0}) y += 100.0 * 1.0 / (1.0 + 400.0 * (x - p) * (x - p));
      out << std::fixed << x << " " << y << "\n";
    }
  }
  std::ofstream(dir / "lumeo.set") << "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n"
                                      "  0.0200 -0.0100 0.0050 0.0100 0.0200 0.0030\n\n";
  const std::string diffractometer = "\"      Select your diffractometer:\"";
  const int status = run_lumeo("timeout 30\nwait window 0\n" + irf_cancel +
                                   "command 0 401\nbutton \"\" 16\nbutton \"Lumeo message: Automatic peaks search "
                                   "results:\" 1\ncommand 0 612\nwait dialog " +
                                   diffractometer + "\nbutton " + diffractometer +
                                   " 14\nbutton \"Lumeo message: profile fitting\" 1\n"
                                   "command 0 624\nbutton \"Lumeo message:\" 1\ncommand 0 623\nbutton \"Lumeo message:\" 1\n"
                                   "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n",
                               {"pattern.dat"});
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
  const auto hg = curve(dir / "IRF_HG.xy"), hl = curve(dir / "IRF_HL.xy");
  ASSERT_EQ(hg.size(), 141u) << suite_testing::read_file(dir / "IRF_HG.xy");
  ASSERT_EQ(hl.size(), 141u);
  for (std::size_t i = 0; i < hg.size(); ++i) {
    const auto [g, l] = law(1, stored, hg[i].first);
    EXPECT_NEAR(hg[i].second, g, 1.5e-4) << hg[i].first;
    EXPECT_NEAR(hl[i].second, l, 1.5e-4) << hl[i].first;
  }
  EXPECT_TRUE(suite_testing::read_file(dir / "caglioti.xy")
                  .starts_with("! Instrumental resolution fonction: U =  0.0200 V = -0.0100 W =  0.0050 Z =  0.0030\n"))
      << suite_testing::read_file(dir / "caglioti.xy");
}

// ---------------------------------------------------------------- time of flight

struct tof_values {
  double dtt1 = 10000.0;
  std::array<double, 3> sigma = {0.0, 0.0, 64.0}, gamma = {0.0, 0.0, 0.0};
  std::array<double, 4> alfbe = {0.2, 0.05, 0.0, 0.0};
  std::array<double, 4> alfbt = {};
};

std::string tof_file(const tof_values& t) {
  std::ostringstream f;
  f.precision(10);
  f << "Resolution of time-of-flight line fits  ireso 5\nTOFRG 10000.0 2.0 12000.0\nD2TOF " << t.dtt1
    << "\nTWOTH 90.0\nSIGMA " << t.sigma[0] << " " << t.sigma[1] << " " << t.sigma[2] << "\nGAMMA " << t.gamma[0]
    << " " << t.gamma[1] << " " << t.gamma[2] << "\nALFBE " << t.alfbe[0] << " " << t.alfbe[1] << " " << t.alfbe[2]
    << " " << t.alfbe[3] << "\n";
  if (t.alfbt != std::array<double, 4>{}) {
    f << "ALFBT " << t.alfbt[0] << " " << t.alfbt[1] << " " << t.alfbt[2] << " " << t.alfbt[3] << "\n";
  }
  f << "END\n";
  return f.str();
}

// Two back-to-back exponential peaks at 10500 and 11200 microseconds.
void write_tof_pattern(const fs::path& file) {
  constexpr double alpha = 0.2, beta = 0.05, sigma2 = 64.0;
  const auto b2b = [&](double x) {
    const double n = alpha * beta / (2.0 * (alpha + beta)), s = std::sqrt(2.0 * sigma2);
    const double u = alpha / 2.0 * (alpha * sigma2 + 2.0 * x), v = beta / 2.0 * (beta * sigma2 - 2.0 * x);
    return n * (std::exp(u) * std::erfc((alpha * sigma2 + x) / s) + std::exp(v) * std::erfc((beta * sigma2 - x) / s));
  };
  std::ofstream out(file);
  for (int i = 0; i <= 1000; ++i) {
    const double x = 10000.0 + 2.0 * i;
    out << std::fixed << x << " " << 100.0 - 0.01 * (x - 10000.0) + 20000.0 * b2b(x - 10500.0) + 12000.0 * b2b(x - 11200.0)
        << "\n";
  }
}

struct tof_start {
  double tof_init = NAN, tof_fin = NAN, dtt1 = NAN;
  std::array<double, 6> global{};  // Global-Alpha, Global-Beta, Sig-2, Sig-1, Sig-0, Global-Eta
};

// The time-of-flight fit started on two picked peaks with the resolution
// file, its dialog taking the values of the file; the start values that the
// dialog's OK keeps in old_peakmoss_TOF.pik.
tof_start tof_fit_start(const tof_values& t) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"old_peakmoss_TOF.pik", "lumeo.set"}) fs::remove(dir / name);
  write_tof_pattern(dir / "tof.dat");
  std::ofstream(dir / "values.irf") << tof_file(t);
  const std::string dialog = "\"Starting parameters for TOF data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.6"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file (IRESO=5):\"\nfile values.irf\n"
            "wait dialog " + dialog + "\n";
  // The backgrounds and the two peaks near the truth, the range of the picking
  // (whose middle gives the d of the start values); Sig-0 refined; OK.
  const std::vector<std::pair<int, const char*>> fields = {{8, "95.0"},      {11, "85.0"},   {39, "10506.0"},
                                                           {41, "15000.0"}, {52, "11194.0"}, {54, "15000.0"}};
  for (const auto& [field, text] : fields) script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  script += "check " + dialog + " 27\nbutton " + dialog + " 66\nbutton \"Lumeo message: Profile fitting\" 1\n"
            "wait window 2\n" + exit_lines;
  const int status = run_lumeo(script, {"tof.dat"});
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "errors.txt");
  tof_start s;
  std::istringstream in(suite_testing::read_file(dir / "old_peakmoss_TOF.pik"));
  const char* labels[] = {"Global-Alpha", "Global-Beta", "Sig-2", "Sig-1", "Sig-0", "Global-Eta"};
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (line.find("d to T.O.F.") != std::string::npos) words >> s.dtt1;
    for (int k = 0; k < 6; ++k)
      if (line.find(std::string("<= ") + labels[k]) != std::string::npos) words >> s.global[std::size_t(k)];
    if (std::isnan(s.tof_init) && line.find_first_not_of(' ') != std::string::npos && line[0] != '!' &&
        line.find("TITLE") == std::string::npos) {
      std::istringstream header(line);
      header >> s.tof_init >> s.tof_fin;
    }
  }
  return s;
}

struct tof_case {
  const char* name;
  std::function<void(tof_values&)> change;
};

void PrintTo(const tof_case& c, std::ostream* out) { *out << c.name; }

class TofResolutionValue : public testing::TestWithParam<tof_case> {};

// At the d of the middle of the range: Global-Alpha = alpha0 + alpha1 / d,
// Global-Beta = beta0 + beta1 / d^4, the sigma coefficients as given, and
// Global-Eta from the Gaussian and Lorentzian widths of the file by the
// Thompson-Cox-Hastings relations; d to TOF from D2TOF.
TEST_P(TofResolutionValue, StartsTheFitAsItsFormulaSays) {
  tof_values t;
  GetParam().change(t);
  const tof_start s = tof_fit_start(t);
  ASSERT_FALSE(std::isnan(s.tof_init)) << suite_testing::read_file(suite_testing::scratch_path() / "old_peakmoss_TOF.pik");
  EXPECT_NEAR(s.dtt1, t.dtt1, 1e-4);
  const double d = (s.tof_init + s.tof_fin) / (2.0 * t.dtt1);
  EXPECT_NEAR(s.global[0], t.alfbe[0] + t.alfbe[2] / d, 1e-4) << "alpha";
  EXPECT_NEAR(s.global[1], t.alfbe[1] + t.alfbe[3] / std::pow(d, 4), 1e-4) << "beta";
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.global[std::size_t(2 + k)], t.sigma[std::size_t(k)], 1e-4) << "sigma " << k;
  const double hg = std::sqrt(8.0 * std::log(2.0) * (t.sigma[0] * std::pow(d, 4) + t.sigma[1] * d * d + t.sigma[2]));
  const double hl = t.gamma[0] * d * d + t.gamma[1] * d + t.gamma[2];
  EXPECT_NEAR(s.global[5], tch_eta(tch(hg, hl), hl), 1e-4) << "eta";
}

INSTANTIATE_TEST_SUITE_P(
    Values, TofResolutionValue,
    testing::Values(tof_case{"as_written", [](tof_values&) {}},
                    tof_case{"D2TOF", [](tof_values& t) { t.dtt1 = 9500.0; }},
                    tof_case{"Sig2", [](tof_values& t) { t.sigma[0] = 3.0; }},
                    tof_case{"Sig1", [](tof_values& t) { t.sigma[1] = 5.0; }},
                    tof_case{"Sig0", [](tof_values& t) { t.sigma[2] = 80.0; }},
                    tof_case{"Gamma2", [](tof_values& t) { t.gamma[0] = 2.0; }},
                    tof_case{"Gamma1", [](tof_values& t) { t.gamma[1] = 3.0; }},
                    tof_case{"Gamma0", [](tof_values& t) { t.gamma[2] = 4.0; }},
                    tof_case{"Alpha0", [](tof_values& t) { t.alfbe[0] = 0.25; }},
                    tof_case{"Beta0", [](tof_values& t) { t.alfbe[1] = 0.06; }},
                    tof_case{"Alpha1", [](tof_values& t) { t.alfbe[2] = 0.1; }},
                    tof_case{"Beta1", [](tof_values& t) { t.alfbe[3] = 0.02; }}),
    [](const testing::TestParamInfo<tof_case>& info) { return std::string(info.param.name); });

}  // namespace
