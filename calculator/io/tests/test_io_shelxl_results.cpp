// Result files as SHELXL writes them today, read by the calculator and by
// iotbx's SHELX reader: the lines under TITL ("    created by SHELXL-2018/3
// at 10:10:49 on 05-Jan-2019") are no instruction and no atom, and the file
// is read as iotbx reads it: every atom at its place, with its occupancy
// (free variables, sites on symmetry elements), its U or its six U_ij, the
// riding U of its hydrogens, and no peak or lone pair of the lines after
// HKLF, nor anything after a "!" on a line. The results CIF of the run
// carries the tensors of the anisotropic atoms, as iotbx reads them from the
// file, in a loop that gemmi and iotbx's strict reader take.
// Fixtures data/shelxl: four result files written in SHELXL's layout (see
// SOURCES.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

const char* const result_files[] = {"mono_p21c.res", "cent_c2c.res", "acen_p212121.res", "lone_pairs_p21c.res"};

// The rows of the atom listing of a SHELX file: number, label, species, x,
// y, z, site occupation factor, Ueq, multiplicity, occupancy, U11 U22 U33
// U12 U13 U23; one line of words each, into the file.
int write_atom_rows(const std::string& screen, const std::string& file) {
  std::istringstream in(screen.substr(screen.find(" . FVAR:")));
  std::ofstream out(file);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.size() != 16) continue;
    for (const std::string& t : w) out << t << " ";
    out << "\n";
    ++rows;
  }
  return rows;
}

// The structure of the file as iotbx's SHELX reader gives it.
const char* const iotbx_structure = R"(import sys
from iotbx import shelx, builders
from cctbx import adptbx
def structure(name):
    b = builders.crystal_structure_builder()
    p = shelx.crystal_symmetry_parser(shelx.command_stream(file=open(name)), builder=b)
    p = shelx.atom_parser(p.filtered_commands(), builder=b, strictly_shelxl=False)
    p.parse()
    return b.structure
xs = structure(sys.argv[1])
cell = xs.unit_cell()
def u_cif(s):  # U11 U22 U33 U12 U13 U23
    return adptbx.u_star_as_u_cif(cell, s.u_star)
)";

// The calculator's atoms are iotbx's, within the five decimals of the listing.
const std::string listing_check = std::string(iotbx_structure) + R"(rows = [l.split() for l in open('atoms.txt')]
sites = xs.scatterers()
assert len(rows) == len(sites), (len(rows), [s.label for s in sites])
for r, s in zip(rows, sites):
    what = (sys.argv[1], s.label, r)
    assert r[1].upper() == s.label.upper() and r[2].upper() == s.scattering_type.upper(), what
    assert all(abs(float(r[3 + k]) - s.site[k]) < 1e-5 for k in range(3)), what
    assert abs(float(r[9]) - s.occupancy) < 2e-5, what
    assert abs(float(r[7]) - s.u_iso_or_equiv(cell)) < 2e-5, what
    u = [float(x) for x in r[10:16]]
    want = u_cif(s) if s.flags.use_u_aniso() else (0,) * 6
    assert all(abs(a - b) < 1e-5 for a, b in zip(u, want)), what
)";

TEST(ShelxlResults, ReadAsTheIndependentReaderReadsThem) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  for (const char* name : result_files) {
    suite_testing::in_scratch_dir here;
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/shelxl/" + name, name);
    std::ofstream("job.cfl") << "READ_INS " << name << "\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << name << "\n" << read_file("screen.txt");
    EXPECT_GT(write_atom_rows(read_file("screen.txt"), "atoms.txt"), 4) << name;
    EXPECT_EQ(python_check(listing_check, name), "") << name;
  }
}

// With Q_PEAKS the peaks after END come too, after the atoms, and the lines
// around them (the weights, the hydrogen-bond instructions, the remarks)
// are read over as they are without it; a keyword file read whole takes
// them whatever line follows READ_INS, where a line after it lost them.
TEST(ShelxlResults, PeaksAfterEndOnlyWhenAsked) {
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/shelxl/cent_c2c.res", "cent_c2c.res");
  for (const char* file : {"job.cfl", "job.txt"})
    for (const char* after : {"", "WRITE_CELL\n"})
      for (const bool peaks : {false, true}) {
        std::ofstream(file) << "READ_INS cent_c2c.res" << (peaks ? " Q_PEAKS" : "") << "\n" << after;
        ASSERT_EQ(run_tabulon({file}), 0) << read_file("screen.txt");
        EXPECT_EQ(write_atom_rows(read_file("screen.txt"), "atoms.txt"), peaks ? 12 : 9) << file << " " << after;
        EXPECT_EQ(tabulon_runs::count_of(read_file("atoms.txt"), " Q"), peaks ? 3 : 0) << file << " " << after;
      }
  EXPECT_NE(read_file("atoms.txt").find("12 Q3 C 0.41020 0.12340 0.60110 1.00000 0.05000 "), std::string::npos)
      << read_file("atoms.txt");
}

// A result file that ends without END, its lone pairs after HKLF (L1 ...):
// the peaks of Q_PEAKS are the lines after HKLF that are peaks, and the lone
// pairs are no atoms, with it or without it, nor, in a file given as the
// input of the run, calculator keywords.
TEST(ShelxlResults, NothingAfterHklfIsAnAtom) {
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/shelxl/lone_pairs_p21c.res", "lone_pairs_p21c.res");
  for (const bool peaks : {false, true}) {
    std::ofstream("job.cfl") << "READ_INS lone_pairs_p21c.res" << (peaks ? " Q_PEAKS" : "") << "\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
    EXPECT_EQ(write_atom_rows(read_file("screen.txt"), "atoms.txt"), peaks ? 6 : 5) << read_file("screen.txt");
    EXPECT_EQ(tabulon_runs::count_of(read_file("atoms.txt"), " L"), 0) << read_file("atoms.txt");
  }
  EXPECT_NE(read_file("atoms.txt").find("6 Q1 C 0.42170 0.44050 0.28430 1.00000 0.05000 "), std::string::npos)
      << read_file("atoms.txt");
  ASSERT_EQ(run_tabulon({"lone_pairs_p21c.res"}), 0) << read_file("screen.txt");
  EXPECT_EQ(write_atom_rows(read_file("screen.txt"), "atoms.txt"), 5) << read_file("screen.txt");
  EXPECT_EQ(read_file("screen.txt").find("nknown"), std::string::npos) << read_file("screen.txt");
}

// A comment after the words of any instruction or atom line, one of numbers
// and of the continuation mark among them, leaves the structure read as it
// is without it.
TEST(ShelxlResults, WhatFollowsACommentMarkIsNotRead) {
  for (const char* name : result_files) {
    suite_testing::in_scratch_dir here;
    std::istringstream plain(read_file(std::string(SUITE_TEST_DATA) + "/shelxl/" + name));
    std::ofstream commented("commented.res");
    bool structure = true;
    for (std::string line; std::getline(plain, line);) {
      const std::string first = line.substr(0, line.find(' '));
      const bool text = first == "TITL" || first == "REM" || line.find('!') != std::string::npos ||
                        line.find_first_not_of(' ') == std::string::npos;
      structure = structure && first != "HKLF";
      commented << line << (structure && !text ? " ! 1.5 = 0.2 0.3 SYMM X,Y,Z" : "") << "\n";
    }
    commented.close();
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/shelxl/" + name, name);
    std::string rows[2];
    for (const std::string& file : {std::string(name), std::string("commented.res")}) {
      std::ofstream("job.cfl") << "READ_INS " << file << "\n";
      ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << file << "\n" << read_file("screen.txt");
      EXPECT_GT(write_atom_rows(read_file("screen.txt"), "atoms.txt"), 3) << file;
      rows[file != name] = read_file("atoms.txt");
    }
    EXPECT_EQ(rows[1], rows[0]) << name;
  }
}

// The results CIF: the atoms that its atom loop marks Uani, and those alone,
// have their row in the anisotropic loop, with iotbx's U_ij of the file.
const std::string acta_check = std::string(iotbx_structure) + R"(import gemmi, iotbx.cif
iotbx.cif.reader(file_path='tabulon.cif', strict=True)
b = gemmi.cif.read_file('tabulon.cif').sole_block()
kinds = {r[0]: r[1] for r in b.find('_atom_site_', ['label', 'adp_type'])}
tags = ['label', 'U_11', 'U_22', 'U_33', 'U_12', 'U_13', 'U_23']
rows = {r[0]: [float(r[k]) for k in range(1, 7)] for r in b.find('_atom_site_aniso_', tags)}
assert sorted(rows) == sorted(k for k, v in kinds.items() if v == 'Uani'), (sorted(rows), kinds)
aniso = [s for s in xs.scatterers() if s.flags.use_u_aniso()]
assert len(aniso) == len(rows) > 0, (len(aniso), sorted(rows))
for s in aniso:
    got = rows[s.label.upper()] if s.label.upper() in rows else rows[s.label]
    assert all(abs(a - w) < 1e-5 for a, w in zip(got, u_cif(s))), (s.label, got, u_cif(s))
)";

TEST(ShelxlResults, ResultsCifHoldsTheirTensors) {
  if (!suite_testing::have_python_module("iotbx.shelx") || !suite_testing::have_python_module("gemmi"))
    GTEST_SKIP() << "python3-cctbx or python3-gemmi absent";
  for (const char* name : result_files) {
    suite_testing::in_scratch_dir here;
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/shelxl/" + name, name);
    std::ofstream("job.cfl") << "ACTA\nREAD_INS " << name << "\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << name << "\n" << read_file("screen.txt");
    EXPECT_EQ(python_check(acta_check, name), "") << name << "\n" << read_file("tabulon.cif");
  }
}

}  // namespace
