// The calculator's tables of published data and their users: X-ray
// attenuation (International Tables vol. C), Shannon's ionic radii, the
// magnetic-ion table, the neutron data and the rare-earth b(E) of Lynn and
// Seeger, the absorption coefficient worked by hand for silicon, the
// transmission report and the .pgf plot files read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "calc_atomdata.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace ca = calc_atomdata;
namespace cs = calc_state;
namespace cg = calc_geometry;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

// Runs f and returns what it printed to standard output. GoogleTest allows one such capture at a
// time, so f must not call listing itself.
template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Counts occurrences with overlaps, because each search resumes one character after the previous
// match: "aa" is found twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Reads a file into lines without their newlines. A file that cannot be opened gives an empty
// vector, which the callers notice through their checks on the number of lines or by indexing.
std::vector<std::string> lines_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Common starting point of the tests on the element table. The tables and settings are globals
// shared by the whole test program, so a test begins by putting them back to defaults rather than
// relying on what ran before.
void filled() {
  sh::init_global_defaults();
  ca::register_atomdata_handlers();
  ca::fill_atomic_data_table();
}

TEST(XrayAttenuation, PublishedValuesEdgesAndCrossSectionIdentity) {
  filled();
  const auto& t = ca::atomic_data_table;
  // The table is indexed by atomic number from 1, the anode by a slot from 0. Slot 1 is Mo, 2 Cu,
  // 3 Ni, 4 Co and 6 Cr, the order that the listings and plot files also follow.
  EXPECT_FLOAT_EQ(t(29).mass_attenuation[2], 51.8f);
  EXPECT_FLOAT_EQ(t(29).xs_total_xray[2], 5470.0f);
  // The iron K edge lies between Co and Ni K-alpha.
  EXPECT_FLOAT_EQ(t(26).mass_attenuation[4], 57.2f);
  // Ni K-alpha has enough energy to ionise the iron K shell and Co K-alpha has not, hence the jump
  // from 57.2 to 362. Swapped anode columns would show up here.
  EXPECT_FLOAT_EQ(t(26).mass_attenuation[3], 362.0f);
  // Slot 201 is deuterium. It has the electron of hydrogen, so its X-ray values must be equal to
  // those of slot 1, while its neutron values differ.
  EXPECT_EQ(t(201).mass_attenuation, t(1).mass_attenuation);
  EXPECT_EQ(t(201).xs_total_xray, t(1).xs_total_xray);
  // A slot without X-ray data holds -1 and not 0, so a missing cross section cannot be mistaken
  // for a vanishing one.
  for (int slot : {99, 200})
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(t(slot).xs_total_xray[k], -1.0f) << slot;
  // Silicon, International Tables vol. C: 2970 barns (Cu), 310 barns (Mo).
  EXPECT_FLOAT_EQ(t(14).xs_total_xray[2], 2970.0f);
  EXPECT_FLOAT_EQ(t(14).xs_total_xray[1], 310.0f);
  // sigma = (mu/rho) A / N_A for every element to californium and every anode, within the three-digit rounding.
  for (int z = 1; z <= 98; ++z)
    for (std::size_t k = 0; k < 7; ++k) {
      // The factor 0.60221 is Avogadro's number times the 1e-24 cm2 of a barn. For copper at the
      // Cu line, 51.8 x 63.546 / 0.60221 gives 5466 barns against the tabulated 5470, well inside
      // the 3 % allowed.
      const float mac = t(z).mass_attenuation[k], tics = t(z).xs_total_xray[k];
      ASSERT_GT(mac, 0.0f) << z;
      EXPECT_NEAR(tics, mac * t(z).weight / 0.60221f, 0.03f * tics) << z << " " << k;
    }
  // A reset and a second fill give the same values.
  const auto before = t(82).xs_total_xray;
  ca::reset_atomic_data_flags();
  ca::fill_atomic_data_table();
  EXPECT_EQ(t(82).xs_total_xray, before);
}

TEST(NeutronData, ElementColumnsAndRareEarthTables) {
  filled();
  const auto& t = ca::atomic_data_table;
  EXPECT_FLOAT_EQ(t(64).b_coherent, 0.65f);
  EXPECT_FLOAT_EQ(t(64).xs_incoherent, 151.0f);
  EXPECT_FLOAT_EQ(t(64).xs_absorption, 49700.0f);
  EXPECT_FLOAT_EQ(t(62).b_coherent, 0.08f);
  // These slots have no neutron data and their columns add up to 0, unlike the X-ray columns,
  // which mark a gap with -1.
  for (int slot : {84, 85, 86, 87, 89, 97, 103, 150, 200})
    EXPECT_EQ(t(slot).b_coherent + t(slot).xs_incoherent + t(slot).xs_absorption, 0.0f) << slot;
  EXPECT_FLOAT_EQ(t(88).b_coherent, 1.0f);
  EXPECT_FLOAT_EQ(t(88).xs_absorption, 12.8f);
  EXPECT_FLOAT_EQ(t(201).xs_incoherent, 2.05f);
  EXPECT_FLOAT_EQ(t(1).xs_incoherent, 80.26f);

  // The total over the rare-earth tables catches a row lost or added in one of them, which the few
  // rows sampled below would miss.
  int rows = 0;
  for (const auto& r : ca::rare_earth_tables) rows += int(r.rows.size());
  EXPECT_EQ(rows, 748);
  // Table and row are numbered from 1 here and lowered by one at the lookup. The four values are
  // the energy in eV, the real and imaginary parts of b, and its modulus.
  struct Row {
    int table, row;
    float e, re, im, mod;
  };
  for (const Row& r : {Row{1, 1, 0.01f, 1.24f, -1.16f, 1.70f}, Row{2, 10, 0.10f, 11.02f, -65.46f, 66.38f},
                       Row{5, 21, 0.05f, 11.31f, -12.21f, 16.64f}, Row{7, 100, 0.50f, 14.85f, -1.32f, 14.90f},
                       Row{8, 1, 0.05f, 48.74f, -0.80f, 48.75f}, Row{14, 16, 0.16f, 11.88f, -6.25f, 13.42f}}) {
    const auto& p = ca::rare_earth_tables[std::size_t(r.table - 1)].rows[std::size_t(r.row - 1)];
    EXPECT_FLOAT_EQ(p[0], r.e);
    EXPECT_FLOAT_EQ(p[1], r.re);
    EXPECT_FLOAT_EQ(p[2], r.im);
    EXPECT_FLOAT_EQ(p[3], r.mod);
  }
  // |b|^2 = Re^2 + Im^2 within the two-decimal rounding, in every row but the
  // one the published table misprints (Eu_nat at 0.37 eV).
  int off = 0;
  // Each comparison adds 1 or 0, so off is the number of rows whose modulus disagrees with its
  // parts. The row with 11.02 and -65.46 gives 66.381 against 66.38 and adds nothing.
  for (const auto& table : ca::rare_earth_tables)
    for (const auto& p : table.rows) off += std::fabs(p[3] - std::hypot(p[1], p[2])) > 0.011f;
  EXPECT_EQ(off, 1);
}

TEST(IonicRadii, ShannonTableAndPrefixLookup) {
  ca::set_ionic_radii_table();
  const auto& r = ca::ionic_radii;
  EXPECT_EQ(r.extent(1), 497);
  EXPECT_EQ(r(1).ion, "AC+3");
  // The texts have fixed widths, four characters for the ion and five for the coordination here,
  // and keep their trailing blanks. Comparisons with plain names therefore trim first, as the loop
  // over the cases does.
  EXPECT_EQ(r(497).ion + r(497).CN, "ZR+4IX   ");
  std::set<std::string> keys;
  // An ion has one row per coordination and spin state, so the 497 rows hold far fewer distinct
  // ions.
  for (int i = 1; i <= 497; ++i) keys.insert(r(i).ion);
  EXPECT_EQ(keys.size(), 206u);
  // Rows of Shannon (1976): ion, CN, spin, crystal and ionic radius.
  struct Case {
    const char *ion, *cn, *sp, *ec;
    float cr, ir;
  };
  for (const Case& c : {Case{"AG+1", "II", "", "4d10", 0.81f, 0.67f}, Case{"AL+3", "VI", "", "2p6", 0.675f, 0.535f},
                        Case{"BR+5", "IIIpy", "", "4s2", 0.45f, 0.31f}, Case{"C+4", "III", "", "1s2", 0.06f, -0.08f},
                        Case{"CO+2", "VI", "LS", "3d7", 0.79f, 0.65f}, Case{"CO+2", "VI", "HS", "3d7", 0.885f, 0.745f},
                        Case{"CU+2", "IVsq", "", "3d9", 0.71f, 0.57f}, Case{"MG+2", "VIII", "", "2p6", 1.03f, 0.89f},
                        Case{"O-2", "VI", "", "2p6", 1.26f, 1.40f}, Case{"OH-1", "II", "", "", 1.18f, 1.32f},
                        Case{"RB+1", "XIV", "", "4p6", 1.97f, 1.83f}, Case{"ZR+4", "IX", "", "4p6", 1.03f, 0.89f}}) {
    bool found = false;
    for (int i = 1; i <= 497; ++i) {
      // Ion, coordination and spin together identify a row: sixfold CO+2 appears as LS with 0.65
      // and as HS with 0.745. The loop does not stop at a match, so a duplicate row with other
      // values would fail too.
      if (lsu::trim(r(i).ion) != c.ion || lsu::trim(r(i).CN) != c.cn || lsu::trim(r(i).SP) != c.sp) continue;
      found = true;
      EXPECT_EQ(lsu::trim(r(i).ec), c.ec) << c.ion;
      EXPECT_FLOAT_EQ(r(i).CR, c.cr) << c.ion;
      EXPECT_FLOAT_EQ(r(i).IR, c.ir) << c.ion;
    }
    EXPECT_TRUE(found) << c.ion << " " << c.cn;
  }
  // Cations: crystal radius = ionic radius + 0.14 A; anions the other way round.
  for (int i = 1; i <= 497; ++i) EXPECT_NEAR(std::fabs(r(i).CR - r(i).IR), 0.14f, 0.0081f) << r(i).ion << r(i).CN;

  // The flag is cleared so that the listing starts from a table marked as not yet filled, as on a
  // first use of the keyword.
  ca::ionic_radii_filled = false;
  const std::string pb = listing([] { ca::write_ionic_radii("Pb"); });
  EXPECT_EQ(pb, listing([] { ca::write_ionic_radii("PB"); }));
  EXPECT_EQ(count_of(pb, "PB+2"), 8);
  EXPECT_EQ(count_of(pb, "PB+4"), 4);
  EXPECT_EQ(count_of(pb, "    ion   ec     CN      SP    CR     IR"), 1);
  EXPECT_NE(pb.find("   PB+2   6s2    IVpy      "), std::string::npos) << pb;
  const std::string cu = listing([] { ca::write_ionic_radii("cu+2"); });
  EXPECT_EQ(count_of(cu, "CU+2"), 4);
  EXPECT_NE(cu.find("   CU+2   3d9    IVsq          0.710  0.570"), std::string::npos) << cu;
  const std::string co = listing([] { ca::write_ionic_radii("CO+2"); });
  EXPECT_LT(co.find("VI      LS"), co.find("VI      HS"));
  const std::string o = listing([] { ca::write_ionic_radii("O"); });
  // The argument is a prefix of the ion name and not an element symbol, so "O" also brings in OH-1
  // and the osmium ions. The blank in "O-2 " ties the count to the complete name.
  EXPECT_EQ(count_of(o, "O-2 "), 5);
  EXPECT_EQ(count_of(o, "OH-1"), 4);
  EXPECT_GT(count_of(o, "OS+"), 0);
  // In this table the sign comes before the charge. "CU2+" is thus the start of no row, and the
  // result is wholly empty, without even the heading.
  EXPECT_EQ(listing([] { ca::write_ionic_radii("CU2+"); }), "");
  // An empty prefix matches every ion: the 497 rows and two further lines.
  EXPECT_EQ(count_of(listing([] { ca::write_ionic_radii(""); }), "\n"), 499);
}

TEST(MagneticIons, PrefixSelectsRowsOfBothTables) {
  ca::magnetic_tables_filled = false;
  const std::string all = listing([] { ca::write_magnetic_ion_data(""); });
  EXPECT_EQ(count_of(all, "   ion    ec    level"), 1);
  EXPECT_EQ(count_of(all, "   ion    ec     level    L"), 1);
  // The blank after the charge limits the count to the ion column. The 26 ions are summed over
  // both tables.
  EXPECT_EQ(count_of(all, "3+ ") + count_of(all, "2+ ") + count_of(all, "4+ "), 26);
  EXPECT_NE(all.find("   Cu2+   3d9   2D5/2   6/5         3.55   1/2         1.73     1.9"), std::string::npos)
      << all;
  EXPECT_NE(all.find("   Gd3+   4f7    8S7/2    0   7/2   7/2    2        7.937    7"), std::string::npos) << all;
  const std::string fe = listing([] { ca::write_magnetic_ion_data("fe"); });
  EXPECT_EQ(count_of(fe, "Fe3+") + count_of(fe, "Fe2+"), 2);
  // Iron has rows in the first table alone, and a table without a matching row prints no heading
  // either.
  EXPECT_EQ(fe.find("level    L"), std::string::npos);
  const std::string t = listing([] { ca::write_magnetic_ion_data("T"); });
  // Matches come table by table, so titanium from the first precedes terbium and thulium from the
  // second.
  EXPECT_LT(t.find("Ti3+"), t.find("Tb3+"));
  EXPECT_LT(t.find("Tb3+"), t.find("Tm3+"));
  EXPECT_NE(listing([] { ca::write_magnetic_ion_data("mn3+"); }).find("Mn3+"), std::string::npos);
  // Here the charge comes before its sign, the reverse of the ionic radii, so "mn3+" selects a row
  // and "mn+3" none.
  EXPECT_EQ(listing([] { ca::write_magnetic_ion_data("mn+3"); }), "");
  EXPECT_EQ(listing([] { ca::write_magnetic_ion_data("Ce3+"); }).find("p_calc_g"), std::string::npos);
}

// Silicon, a = 5.431 A, 8 atoms in the cell, through the cell-content chain.
void silicon(bool declared, bool neutrons, float wavelength) {
  // Every call starts again from the defaults, so warnings already given, flags and contents of an
  // earlier case do not carry over into the next one.
  filled();
  cg::register_geometry_handlers();
  cs::current_cell.par = {5.431f, 5.431f, 5.431f, 90, 90, 90};
  sh::flag("CELL") = true;
  // The volume follows from the cell just set, so this call has to come after the parameters and
  // the CELL flag. The number density of the absorption step depends on it.
  cg::volume_calculation("no_out");
  auto& f = cs::current_formula;
  f.formula_n_elements = 1;
  f.formula_element(1) = "Si";
  f.cell_content(1) = 8;
  sh::flag("CONT") = true;
  sh::flag("BEAM") = declared;
  cs::current_beam.beam_neutrons = neutrons;
  cs::current_beam.beam_xrays = !neutrons;
  cs::current_wavelength = wavelength;
  sh::flag("WAVE") = true;
  if (!neutrons) sh::INCIDENT_BEAM();
  // The two beam flags are set again so that the kind of beam asked for holds on return, whatever
  // INCIDENT_BEAM made of them.
  cs::current_beam.beam_neutrons = neutrons;
  cs::current_beam.beam_xrays = !neutrons;
}

TEST(Absorption, SiliconNeutronsAndXraysByHand) {
  // N = 8 / 160.19 A3; sigma = 4 pi b^2 + 0.004 + 0.171 x 2200 / v, v = h / (m_n 1.798 A).
  silicon(true, true, 1.798f);
  std::string out = listing(cg::cell_content_chain);
  // The cross sections add up to 2.163 + 0.004 + 0.171 = 2.338 barns, and 8 / 160.19 is 0.04994
  // atoms per A3. A barn per A3 is exactly 1 cm-1, so their product 0.1168 needs no further
  // factor.
  EXPECT_NEAR(ca::absorption_mu, 0.116775f, 2e-6f);
  EXPECT_NE(out.find("    neutron velocity (m/s): 2200.24"), std::string::npos) << out;
  EXPECT_NE(out.find("  Si          14    8.00             2.163             0.004             0.171             0.171"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Neutron News"), std::string::npos);

  silicon(true, false, 1.5406f);  // the Cu anode line
  out = listing(cg::cell_content_chain);
  // 2970 barns x 0.04994 atoms per A3 = 148.32 cm-1, and F000 below is 8 atoms x 14 electrons =
  // 112.
  EXPECT_NEAR(ca::absorption_mu, 148.32f, 0.01f);
  EXPECT_FLOAT_EQ(ca::F000, 112.0f);
  EXPECT_NE(out.find("   >> F000 =    112.0"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "Wavelength Ka_"), 1);

  silicon(true, false, 0.70932f);  // Mo
  listing(cg::cell_content_chain);
  EXPECT_NEAR(ca::absorption_mu, 15.481f, 0.002f);

  // A declared X-ray beam off the anode lines takes the Mo values, once warned.
  silicon(true, false, 1.5f);
  out = listing(ca::absorption_routine);
  EXPECT_NE(out.find("current wavelength (   1.50000 A)"), std::string::npos) << out;
  EXPECT_NEAR(ca::absorption_mu, 15.481f, 0.002f);
  out = listing(ca::absorption_routine);
  EXPECT_EQ(out.find("not tabulated"), std::string::npos);

  // No beam declared and no anode line: the seven anodes in turn, mu that of Cr.
  silicon(false, false, 1.5f);
  out = listing(cg::cell_content_chain);
  EXPECT_EQ(count_of(out, "Wavelength Ka_"), 7);
  EXPECT_LT(out.find("Ka_Ag"), out.find("Ka_Cr"));
  // The anodes are worked through in order and each overwrites mu, so the value left is that of
  // slot 6, the last. The factor 0.0499408 is 8 atoms over the cell volume.
  EXPECT_NEAR(ca::absorption_mu, 0.0499408f * ca::atomic_data_table(14).xs_total_xray[6], 0.01f);

  // Without a cell MU says so and computes nothing.
  sh::init_global_defaults();
  out = listing(ca::absorption_routine);
  EXPECT_EQ(out.find("Wavelength value"), std::string::npos);
  EXPECT_NE(out.find("Cell parameters are mandatory"), std::string::npos);
}

TEST(Absorption, DeuteriumCountsOneElectronAndAnUnknownSpeciesIsReported) {
  silicon(true, false, 1.5406f);
  auto& f = cs::current_formula;
  f.formula_element(1) = "D";
  f.cell_content(1) = 2;
  // The content was replaced by hand, so the density has to be worked out again before the
  // absorption. Two deuterium atoms of one electron each then give F000 = 2, where using the slot
  // number 201 as the charge would give 402.
  listing(cg::atomic_density_calculation);
  listing(ca::absorption_calculation);
  EXPECT_FLOAT_EQ(ca::F000, 2.0f);
  cs::current_beam = {};
  cs::current_beam.beam_neutrons = true, cs::current_beam.beam_xrays = false;
  cs::current_wavelength = 1.798f;
  EXPECT_NE(listing(ca::absorption_calculation).find("D" + std::string(10, ' ') + "201    2.00"), std::string::npos);
  f.formula_element(1) = "Xx";
  // The impossible value -1 shows whether mu was written: an unknown species must be reported and
  // leave it as it was.
  ca::absorption_mu = -1.0f;
  EXPECT_NE(listing(ca::absorption_calculation).find("Xx: unknown element"), std::string::npos);
  EXPECT_EQ(ca::absorption_mu, -1.0f);
}

TEST(AbsorptionReport, TransmissionsFromTheCrystalSize) {
  sh::init_global_defaults();
  ca::absorption_mu = 12.34567f;
  std::string out = listing([] { ca::write_mu("no"); });
  EXPECT_NE(out.find("   > mu:     12.34567 cm-1"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string(11, ' ') + "   1.23457 mm-1"), std::string::npos) << out;
  ca::absorption_mu = 10.0f;
  // The same crystal with its dimensions in two orders, so the extremes must be picked by value
  // and not by position. With mu = 10 cm-1 = 1 mm-1, 0.3 mm gives exp(-0.3) = 0.7408 and 0.1 mm
  // gives exp(-0.1) = 0.9048.
  for (const std::array<float, 3>& size : {std::array<float, 3>{0.3f, 0.2f, 0.1f}, {0.1f, 0.3f, 0.2f}}) {
    cs::current_crystal_size = size;
    sh::flag("SIZE") = true;
    out = listing([] { ca::write_mu("no"); });
    EXPECT_NEAR(ca::T_min, 0.7408f, 1e-4f);
    EXPECT_NEAR(ca::T_max, 0.9048f, 1e-4f);
    EXPECT_NE(out.find("    . Min of transmission (for x =   0.3000 mm) =     0.7408"), std::string::npos) << out;
    EXPECT_NE(out.find("    . Max of transmission (for x =   0.1000 mm) =     0.9048"), std::string::npos) << out;
  }
  EXPECT_EQ(out.find("Crystallographic Internationales Tables"), std::string::npos);
  cs::transmission_distances = {0.1f, 0.5f};
  sh::flag("TRANSMISSION") = true;
  out = listing([] { ca::write_mu("yes"); });
  EXPECT_NE(out.find("0.1000" + std::string(24, ' ') + "0.9048"), std::string::npos) << out;
  EXPECT_NE(out.find("0.5000" + std::string(24, ' ') + "0.6065"), std::string::npos) << out;
  EXPECT_NE(out.find("Crystallographic Internationales Tables"), std::string::npos);
  ca::absorption_mu = 0.0f;
  listing([] { ca::write_mu("no"); });
  EXPECT_FLOAT_EQ(ca::T_min, 1.0f);
  EXPECT_FLOAT_EQ(ca::T_max, 1.0f);
}

TEST(PlotFiles, HeaderRangesKindsAndPointsReadBack) {
  suite_testing::in_scratch_dir here;
  // A file without points still has its 16 heading lines and the end line. Numbers too wide for
  // their field appear as asterisks, in the Fortran manner.
  ca::write_PGF_file("empty.pgf", {}, {}, {}, 0, "sinTheta   ");
  auto l = lines_of("empty.pgf");
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "# .PGF (Lumeo Graphics file) created by TABULON:");
  EXPECT_EQ(l[2], "# MAIN LEGEND TEXT: F2 = f(sinTheta/lambda)");
  EXPECT_EQ(l[5], "#   XMIN XMAX     :    0.00 ******");
  EXPECT_EQ(l[6], "#   YMIN YMAX     :  *************** ***************");
  EXPECT_EQ(l[11], "#  NUMBER OF POINTS :        0");
  EXPECT_EQ(l.back(), "# END OF FILE");

  std::vector<float> x, y;
  std::vector<std::string> c;
  for (int z = 1; z <= 96; ++z) x.push_back(float(z)), y.push_back(0.5f * float(z)), c.push_back(std::string(64, 'c'));
  ca::write_PGF_file("w.pgf", x, y, c, 96, "weight");
  l = lines_of("w.pgf");
  // The upper limit is written with a margin beyond the last point: 96 becomes 96.10 here, and
  // 0.65 becomes 0.70 in the f0 file below.
  EXPECT_EQ(l[5], "#   XMIN XMAX     :    0.00  96.10");
  EXPECT_EQ(l[10], "#             TITLE : atomic_weight = f(element)");
  EXPECT_EQ(l[14], "#             STYLE : 1");
  // Each point line reads back as X, Y and the comment at its full width.
  for (int i = 0; i < 96; ++i) {
    std::istringstream in(l[std::size_t(16 + i)]);
    float xr = 0, yr = 0;
    in >> xr >> yr;
    EXPECT_FLOAT_EQ(xr, x[std::size_t(i)]);
    EXPECT_FLOAT_EQ(yr, y[std::size_t(i)]);
    EXPECT_EQ(l[std::size_t(16 + i)].size(), 10u + 1 + 15 + 5 + 64);
  }
  // The kind text also carries the element: what follows "f0 :" goes into legend and title without
  // its trailing blanks.
  ca::write_PGF_file("f.pgf", {0.65f}, {1.0f}, {"p"}, 1, "f0 :FE  ");
  l = lines_of("f.pgf");
  EXPECT_EQ(l[2], "# MAIN LEGEND TEXT: X ray scattering factor for FE");
  EXPECT_EQ(l[5], "#   XMIN XMAX     :    0.00   0.70");
  EXPECT_EQ(l[10], "#             TITLE : FE");
  // This kind uses 15-character fields for X, wide enough for 2000.00000. The "SinTheta" file
  // below keeps 10 characters, and the same value overflows into asterisks.
  ca::write_PGF_file("o.pgf", {-0.5f, 2000.0f}, {1.0f, 2.0f}, {"a", "b"}, 2, "fcf");
  l = lines_of("o.pgf");
  EXPECT_EQ(l[5], "#   XMIN XMAX     :         -0.50000      2000.00000");
  EXPECT_EQ(l[17].substr(0, 15), "     2000.00000");
  ca::write_PGF_file("s.pgf", {2000.0f}, {1.0f}, {"a"}, 1, "SinTheta");
  l = lines_of("s.pgf");
  EXPECT_EQ(l[2].find("LEGEND"), std::string::npos);  // no row for the kind
  EXPECT_EQ(l.back().size(), 13u);
  EXPECT_EQ(l[l.size() - 2].substr(0, 10), "**********");
}

TEST(ElementListings, TablesPlotsAndRareEarths) {
  suite_testing::in_scratch_dir here;
  filled();
  ca::data_plot = false;
  std::string out = listing([] { ca::write_data("neutrons"); });
  // Cuts out the row of iron, so that the values are looked for there and not in another row. Were
  // the row absent, substr would throw and the test would fail.
  const std::string fe = out.substr(out.find(" 26     FE"), 80);
  EXPECT_NE(fe.find("FE" + std::string(20, ' ') + "0.94500        0.40000        2.56000"), std::string::npos) << fe;
  EXPECT_EQ(out.find(" 97     BK"), std::string::npos);
  ca::data_plot = true;
  out = listing([] { ca::write_data("xrays"); });
  EXPECT_NE(out.find("Ni\t   Co"), std::string::npos);
  const auto tics = lines_of("X_rays_tics.pgf");
  int patterns = 0;
  for (const std::string& line : tics) patterns += line.rfind("# >>>>>>>> PATTERN #:", 0) == 0;
  EXPECT_EQ(patterns, 7);
  EXPECT_EQ(tics[4].substr(0, 37), "#   YMIN YMAX     :          0.00000 ");
  EXPECT_EQ(tics[3], "#   XMIN XMAX     :    0.00  96.10");
  // The warning of a missing plotter, once between the two tables and once at the end.
  EXPECT_EQ(count_of(out, " Warning: Lumeo is not installed"), 2);

  ca::RE_data_number = ca::rare_earth_number("sm_nat");
  ca::data_plot = false;
  out = listing([] { ca::write_data("neutrons_RE"); });
  EXPECT_NE(out.find("     1     0.010     2.860     0.124    -0.116     0.170"), std::string::npos) << out;
  ca::RE_data_number = ca::rare_earth_number("GD_157");
  ca::data_plot = true;
  listing([] { ca::write_data("neutrons_RE_ALL"); });
  const auto gd = lines_of("neutrons_Gd_157.pgf");
  // Three curves share this file: 10 common lines, then 8 heading lines and 100 points for each
  // curve, and the end line. The separate files below have 120 lines each.
  EXPECT_EQ(gd.size(), 10u + 3 * (8 + 100) + 1);
  listing([] { ca::write_data("neutrons_RE"); });
  for (const char* f : {"neutrons_Gd_157_mod.pgf", "neutrons_Gd_157_Re.pgf", "neutrons_Gd_157_Im.pgf"})
    EXPECT_EQ(lines_of(f).size(), 20u + 100 - 1 + 1) << f;
  EXPECT_EQ(lines_of("neutrons_Gd_157_Im.pgf")[5], "# MAIN LEGEND TEXT: Neutron coherent scattering length for Gd_157");
}

TEST(ScatteringFactors, IonBlockAndAnomalousTerms) {
  suite_testing::in_scratch_dir here;
  sh::init_global_defaults();
  cs::mendel_count = 1;
  cs::mendel_elements = {lsu::fit_width("CU+2", 4)};
  sh::flag("MENDEL_PLOT") = true;
  const std::string out = listing(ca::write_atomic_features);
  EXPECT_NE(out.find("   Element: Cu+2"), std::string::npos) << out;
  EXPECT_NE(out.find("   Element: Cu\n"), std::string::npos) << out;
  // f(0) of the ion is its electron count, 27.
  const std::size_t at = out.find("at s = 0 : f(O) = ");
  ASSERT_NE(at, std::string::npos);
  // The label searched for is 18 characters long, so the number starts right behind it. Cu+2 has
  // 29 - 2 = 27 electrons.
  EXPECT_NEAR(std::stof(out.substr(at + 18, 8)), 27.0f, 0.05f);
  const auto plot = lines_of("CU+2_X_scat_fact_versus_stl.pgf");
  // The 76 points run from 0 to 1.5 in steps of 0.02, both ends included, after the 16 heading
  // lines.
  ASSERT_EQ(plot.size(), 17u + 76);
  EXPECT_EQ(plot[16].substr(0, 10), "  0.000000");
  EXPECT_EQ(plot[16 + 75].substr(0, 10), "  1.500000");
  // The two kinds of data are missing independently: einsteinium lacks the anomalous terms, and
  // CU+3 below lacks the scattering factor of the ion.
  cs::mendel_elements = {lsu::fit_width("ES", 4)};
  sh::flag("MENDEL_PLOT") = false;
  EXPECT_NE(listing(ca::write_atomic_features).find("  . Values of Delta_Fp and Delta_Fpp not tabulated for: ES"),
            std::string::npos);
  cs::mendel_elements = {lsu::fit_width("CU+3", 4)};
  EXPECT_NE(listing(ca::write_atomic_features).find("  . X-ray scattering factors not tabulated for: CU+3"),
            std::string::npos);
}

}  // namespace

namespace {

// The keywords typed at the prompt reach their handlers with their arguments.
TEST(Prompt, KeywordsReachTheirHandlers) {
  suite_testing::in_scratch_dir here;
  sh::init_global_defaults();
  ca::register_atomdata_handlers();
  cg::register_geometry_handlers();
  std::istringstream typed(
      "MAGNETIC fe\nSHAN cu+2\nDATA_NEUTRONS Yb_174 Sm_nat\nCELL 5.431 5.431 5.431 90 90 90\nWAVE XCU\n"
      "CONT Si 8\nTRANSMISSION 0.1 0.5\nCALC_MU\nexit\n");
  cs::keyboard = &typed;
  cs::keyboard_input = true;
  const std::string out = listing([] { sh::interactive_mode("keyboard"); });
  // The stream is a local of this test, so the global pointer must be cleared before it goes out
  // of scope.
  cs::keyboard = nullptr;
  EXPECT_EQ(out.find("not available"), std::string::npos) << out;
  EXPECT_NE(out.find("Fe3+   3d5   6S5/2"), std::string::npos);
  EXPECT_EQ(count_of(out, "   CU+2   3d9"), 4);
  // The first isotope in table order is listed, not the first typed.
  EXPECT_NE(out.find("     Element : Sm_nat"), std::string::npos);
  EXPECT_EQ(out.find("Yb_174"), std::string::npos);
  // The content keyword ends with the absorption step, TRANSMISSION after it
  // lists it again with its table, and MU repeats it.
  EXPECT_EQ(count_of(out, "   > mu:    148."), 3) << out;
  // Two and not three: the listing that ends the content keyword comes before the distances have
  // been typed, so it has no transmission table.
  EXPECT_EQ(count_of(out, "      dimension (mm)             transmission coefficient"), 2);
}

}  // namespace
