// Helpers of the search tests: each test in its own scratch directory with
// the run listing and summary open there, the lead-sulphate search job read
// from its control file and set up as the run set-up leaves it (codes
// decoded, scattering factors, the integrated intensities of the known
// structure read from the file the test writes), and the known structure's
// intensities computed independently of the search code: a direct sum over
// all operators of the group with the library's form factors.
#ifndef SEARCH_TEST_SUPPORT_H
#define SEARCH_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "codewords.h"
#include "control_defaults.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "run_dimensions.h"
#include "control_model.h"
#include "control_reader.h"
#include "integrated_intensities.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace search_test {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace lsu = latx_string_utilities;
using latx_math_3d::vec3;

inline std::string fixture_path(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// The published positions of Pb, S, O1 and O2 of PbSO4 (x, y, z), in model order.
inline constexpr int Known_Atoms = 4;
inline const vec3<float> Known_Positions[Known_Atoms] = {
    {0.1882f, 0.25f, 0.1670f}, {0.0630f, 0.25f, 0.6860f}, {-0.0950f, 0.25f, 0.6000f}, {0.1810f, 0.25f, 0.5430f}};

class Search_Test : public testing::Test {
 protected:
  void SetUp() override {
    in_scratch_.emplace();
    control_reader::Ask_Data_File = false;
    lsu::findfmt_error = 0;
    lsu::findfmt_messages = lsu::Message_Lines_Type{};
    lsu::assign_text(run_files::codfil, "pbso4");
    lsu::assign_text(run_files::Data_File_Name(1), "pbso4");
    lsu::assign_text(run_files::Data_File_Ext(1), ".int");
    latx_atomic_tables::Fill_Periodic_Table();
    latx_atomic_tables::Fill_Xray_FF_Table();
    latx_atomic_tables::Fill_Anomalous_Table();
    latx_atomic_tables::Fill_Magnetic_FF_Tables();
    runtime_units::open(7, "pbso4.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "pbso4.sum", {.status = "replace", .action = "write"});
  }
  void TearDown() override {
    runtime_units::close_all_units();
    in_scratch_.reset();
  }

  // Reads the control file of the scratch directory; the reader's error code.
  static int read_control(const std::string& name) {
    runtime_units::open(1, name, {.status = "old", .action = "read"});
    control_reader::Read_Control_File();
    runtime_units::close(1);
    return lsu::findfmt_error;
  }

  // The lead-sulphate job, with the fixture's text changed by edit, set up
  // for a search: codes decoded, species, the intensities of the known
  // structure for sin(theta)/lambda up to s_max read as its reflections.
  void set_up_job(const std::function<void(std::string&)>& edit = {}, float s_max = 0.35f) {
    std::string text = read_file(fixture_path("pbso4_sa.pcr"));
    if (edit) edit(text);
    write_file("pbso4.pcr", text);
    ASSERT_EQ(read_control("pbso4.pcr"), 0);
    codewords::Codes_To_Parameters();
    cm::Phase_Type& ph = cm::Phases(1);
    ss::Set_Scattering_Factors(1, 1, ph.Nat, 0, 4, cm::Phase_Patterns(1, 1).Jtyp);
    write_intensities("pbso41.hkl", s_max);
    integrated_intensities::Read_Int_File(1, 1);
    ASSERT_GT(cm::Phase_Patterns(1, 1).Nref_Int, 50);
  }

  // |F(h)|^2 of the known structure, summed over every operator of the group.
  static double known_intensity(const vec3<int>& h) {
    const cm::Phase_Type& ph = cm::Phases(1);
    const auto& SpG = ph.Space_Group;
    const vec3<float> hf{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    const double Ss = s_squared(hf);
    std::complex<double> F = 0.0;
    for (int a = 1; a <= ph.Nat; ++a) {
      const int sp = ss::ATOM_SPE(a, 1);
      const std::complex<double> f(ss::Coefficient_Form_Factor(sp, 1, Ss) + ss::SPE_DFP(sp, 1), ss::SPE_DFPP(sp, 1));
      const double w = cm::Atoms(a).Atom_Par(5) * std::exp(-cm::Atoms(a).Atom_Par(4) * Ss);
      const vec3<float>& x = Known_Positions[a - 1];
      for (int m = 1; m <= SpG.Multiplicity; ++m) {
        const auto& op = SpG.SymOp(m);
        double phase = 0.0;
        for (int i = 1; i <= 3; ++i) {
          double xi = op.Transl[i - 1];
          for (int j = 1; j <= 3; ++j) xi += op.Rot_Mat(i, j) * x[j - 1];
          phase += h[i - 1] * xi;
        }
        F += f * w * std::polar(1.0, 2.0 * M_PI * phase);
      }
    }
    return std::norm(F);
  }

  // (sin(theta)/lambda)^2 of h in the cell of the control file.
  static double s_squared(const vec3<float>& h) {
    const latx::barray1<float>& c = cm::Phase_Patterns(1, 1).Cell_Par;
    return 0.25 * (h[0] * h[0] / (c(1) * c(1)) + h[1] * h[1] / (c(2) * c(2)) + h[2] * h[2] / (c(3) * c(3)));
  }

  // The integrated-intensity file of the known structure: every reflection
  // h, k, l >= 0 up to s_max that the group allows.
  static void write_intensities(const std::string& name, float s_max) {
    std::string text = "PbSO4 known structure\n(3i4,2f14.3,i4)\n!  Lambda  Itypdata  iPow\n 0.7107 0 0\n";
    const latx::barray1<float>& c = cm::Phase_Patterns(1, 1).Cell_Par;
    const auto top = [s_max](float length, int least) { return std::max(least, static_cast<int>(2.0f * s_max * length) + 1); };
    for (int h = 0; h <= top(c(1), 12); ++h)
      for (int k = 0; k <= top(c(2), 8); ++k)
        for (int l = 0; l <= top(c(3), 10); ++l) {
          if (h + k + l == 0) continue;
          const vec3<float> hf{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
          if (std::sqrt(s_squared(hf)) > s_max) continue;
          const double F2 = known_intensity({h, k, l});
          if (F2 < 1.0e-2) continue;  // systematic absences
          text += runtime_format::format_line("(3i4,2f14.3,i4)", h, k, l, F2, 0.02 * F2 + 1.0, 1) + "\n";
        }
    text += "   0   0   0\n";
    write_file(name, text);
  }

  // The atoms of the model at their known positions.
  static void put_known_structure() {
    for (int a = 1; a <= Known_Atoms; ++a)
      for (int i = 1; i <= 3; ++i) cm::Atoms(a).Atom_Par(i) = Known_Positions[a - 1][i - 1];
  }

  // Distance (sum over the coordinates, modulo whole cells) of the position
  // x from the nearest position of the orbit of known atom b.
  static double distance_from_known(const vec3<float>& x, int b) {
    latx::barray2<float> orbit(3, 192);
    int mult = 0;
    latx_crystallographic_symmetry::get_orbit(Known_Positions[b - 1], cm::Phases(1).Space_Group, mult, orbit);
    const auto wrap = [](double d) { return std::abs(d - std::round(d)); };
    double best = 1.0e9;
    for (int m = 1; m <= mult; ++m)
      best = std::min(best, wrap(x[0] - orbit(1, m)) + wrap(x[1] - orbit(2, m)) + wrap(x[2] - orbit(3, m)));
    return best;
  }
  static double distance_from_known(int a, int b) {
    return distance_from_known({cm::Atoms(a).Atom_Par(1), cm::Atoms(a).Atom_Par(2), cm::Atoms(a).Atom_Par(3)}, b);
  }

  // True when the atoms of the model are the known structure after one
  // change of origin of the group (a shift by half a cell along any axes,
  // with or without the inversion), the two oxygen atoms in either order.
  static bool known_up_to_origin(double tolerance) {
    for (int inversion = 0; inversion <= 1; ++inversion)
      for (int shift = 0; shift < 8; ++shift) {
        const vec3<float> t{0.5f * (shift & 1), 0.5f * ((shift >> 1) & 1), 0.5f * ((shift >> 2) & 1)};
        const auto moved = [&](int a) {
          vec3<float> x{cm::Atoms(a).Atom_Par(1), cm::Atoms(a).Atom_Par(2), cm::Atoms(a).Atom_Par(3)};
          for (int i = 0; i < 3; ++i) x[i] = (inversion ? -x[i] : x[i]) + t[i];
          return x;
        };
        const auto at = [&](int a, int b) { return distance_from_known(moved(a), b) < tolerance; };
        if (at(1, 1) && at(2, 2) && ((at(3, 3) && at(4, 4)) || (at(3, 4) && at(4, 3)))) return true;
      }
    return false;
  }

  std::optional<suite_testing::in_scratch_dir> in_scratch_;
};

// A fresh model with small work arrays, the codes decoded, the listing and
// summary open in the test's scratch directory; phases from a space group
// and a cell, atoms appended to them.
class Model_Test : public testing::Test {
 protected:
  void SetUp() override {
    in_scratch_.emplace();
    control_defaults::Reset_Control_Defaults();
    cm::Search = cm::Search_Type{};  // the reset keeps the search settings: each test starts from none
    run_dimensions::MaxPOINT = 2000;
    run_dimensions::MaxREFLX = 600;
    run_dimensions::MaxPARAM = 60;
    run_dimensions::MaxOVERL = 10;
    run_dimensions::NUM_PATT = 1;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    cm::Job_Options.Codes_Decoded = true;
    lsu::assign_text(run_files::codfil, "model");
    latx_atomic_tables::Fill_Periodic_Table();
    latx_atomic_tables::Fill_Xray_FF_Table();
    latx_atomic_tables::Fill_Anomalous_Table();
    latx_atomic_tables::Fill_Magnetic_FF_Tables();
    runtime_units::open(7, "model.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "model.sum", {.status = "replace", .action = "write"});
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
    in_scratch_.reset();
  }

  // Phase k of the space group and cell in pattern 1, with its metric coefficients.
  static void set_phase(int k, const char* group, const vec3<float>& lengths,
                        const vec3<float>& angles = {90.0f, 90.0f, 90.0f}) {
    cm::Phase_Type& phase = cm::Phases(k);
    latx_crystallographic_symmetry::Set_SpaceGroup(group, phase.Space_Group);
    lsu::assign_text(phase.SpG_Symbol, group);
    phase.Nsym = phase.Space_Group.Num_Red_Ops;
    phase.Cen = phase.Space_Group.Centre_Kind == 2 ? 2 : 1;
    phase.SFMULT = static_cast<float>(phase.Space_Group.Num_Latt * phase.Cen);
    phase.F2MULT = static_cast<int>(phase.SFMULT * phase.SFMULT);
    latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(k);
    latx_crystal_metrics::set_crystal_cell(lengths, angles, cell);
    cm::Cells.Phase_Cell_Set(k) = true;
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, 1);
    for (int i = 1; i <= 3; ++i) kp.Cell_Par(i) = lengths[i - 1], kp.Cell_Par(3 + i) = angles[i - 1];
    kp.Prof_Par(6) = cell.GR(1, 1), kp.Prof_Par(7) = cell.GR(2, 2), kp.Prof_Par(8) = cell.GR(3, 3);
    kp.Prof_Par(9) = 2 * cell.GR(2, 3), kp.Prof_Par(10) = 2 * cell.GR(1, 3), kp.Prof_Par(11) = 2 * cell.GR(1, 2);
    kp.Prof_Par(1) = 1.0f;
    kp.Cont = 1;
    cm::Job_Options.Nph = std::max(cm::Job_Options.Nph, k);
  }

  // Appends an atom to phase k; returns its row.
  static int add_atom(int k, const std::string& label, const std::string& typ, const vec3<float>& x,
                      float biso = 0.0f, float occ = 1.0f) {
    cm::Phase_Type& phase = cm::Phases(k);
    const int g = cm::Atom_Offset(k) + ++phase.Nat;
    cm::Atom_Type& atom = cm::Atoms(g);
    lsu::assign_text(atom.Atom, label);
    lsu::assign_text(atom.Typ, typ);
    for (int i = 1; i <= 3; ++i) atom.Atom_Par(i) = x[i - 1];
    atom.Atom_Par(4) = biso;
    atom.Atom_Par(5) = occ;
    return g;
  }

  // Slot of atom g as parameter n with the multiplier.
  static void refine(int g, int slot, int n, float multiplier = 1.0f) {
    cm::Atoms(g).Atom_Lcode(slot) = n;
    cm::Atoms(g).Atom_Code(slot) = multiplier;
  }

  // The search parameters: ILI(k) = numbers[k - 1] between lo and hi.
  static void search_parameters(std::initializer_list<int> numbers, float lo = 0.0f, float hi = 1.0f) {
    int k = 0;
    for (int n : numbers) {
      wa::ILI(++k) = n;
      wa::NUMPAR(n) = 1;
      wa::VLIM1(n) = lo;
      wa::VLIM2(n) = hi;
      wa::DVX(k) = 0.1f;
    }
    cm::Job_Options.Nre = k;
  }

  // Reflection i (counted down from MaxREFLX) of phase 1 with indices h, FOBS and code.
  static int add_reflection(int phase, const vec3<int>& h, float fobs, int code = 1, float sigma = 1.0f) {
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, 1);
    int stored = 0;
    for (int q = 1; q <= phase; ++q) stored += cm::Phase_Patterns(q, 1).Nref_Int;
    const int i = run_dimensions::MaxREFLX - stored;
    ++kp.Nref_Int;
    wa::IREFS(i, 1) = (h[0] + 128) * 65536 + (h[1] + 128) * 256 + (h[2] + 128);
    wa::IHKL(i, 1) = 0;
    wa::ICOD(i, 1) = code;
    wa::FOBS(i, 1) = fobs;
    wa::SIGM(i, 1) = sigma;
    wa::CORR(i, 1) = 1.0f;
    const cm::Phase_Pattern_Type& k1 = cm::Phase_Patterns(phase, 1);
    const double ss = 0.25 * (k1.Prof_Par(6) * h[0] * h[0] + k1.Prof_Par(7) * h[1] * h[1] + k1.Prof_Par(8) * h[2] * h[2] +
                              k1.Prof_Par(9) * h[1] * h[2] + k1.Prof_Par(10) * h[0] * h[2] +
                              k1.Prof_Par(11) * h[0] * h[1]);
    wa::REFS(i, 4, 1) = static_cast<float>(std::sqrt(ss));
    return i;
  }

  std::optional<suite_testing::in_scratch_dir> in_scratch_;
};

}  // namespace search_test

#endif
