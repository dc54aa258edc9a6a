// Speed of the powder indexing: the orthorhombic search of the first 20
// lines of PbSO4 (P n m a, a = 8.48, b = 5.40, c = 6.96 A) and the monoclinic
// search of 20 lines of a P 21/c cell (a = 7.0, b = 5.5, c = 9.0 A,
// beta = 105 degrees), Cu K-alpha 1, the default limits of the input file
// (edges up to 25 A, volumes up to 2500 A^3, beta from 90 to 125 degrees).
// Each run reads its input, searches, refines and writes its listings in a
// directory of its own, under the output directory named on the command line
// or a fresh temporary one.
//
// Usage: bench_celfind [output directory]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "celfind_refine.h"
#include "celfind_run.h"
#include "celfind_shared.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "runtime_system.h"

#include <stdlib.h>

namespace {

namespace cm = latx_crystal_metrics;
namespace ru = latx_reflections_utilities;
namespace cs = latx_crystallographic_symmetry;

constexpr float lambda = 1.540598f;

// The first 20 distinct lines (2-theta) of the cell, each moved by +-0.01 degree in turn.
std::vector<float> lines_of(const char* group, float a, float b, float c, float beta, float alpha = 90.0f,
                            float gamma = 90.0f) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell);
  cs::Space_Group_Type spg;
  cs::Set_SpaceGroup(group, spg);
  latx::barray1<ru::Reflect_Type> list(latx::bounds{1, 5000});
  int num = 0;
  ru::hkl_uni_reflect(cell, spg, true, 0.0f, 1.0f / lambda, "s", num, list);
  std::vector<float> lines;
  for (int i = 1; i <= num && lines.size() < 20; ++i) {
    const float tth = static_cast<float>(2.0 * std::asin(lambda * list(i).s) * 180.0 / 3.14159265358979);
    if (!lines.empty() && tth - lines.back() < 0.03f) continue;
    lines.push_back(tth + (lines.size() % 2 == 0 ? 0.01f : -0.01f));
  }
  return lines;
}

double run_case(const std::filesystem::path& dir, const std::string& name, const std::vector<float>& lines,
                const char* systems, const char* options) {
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  {
    std::ofstream settings("celfind04.ini");
    settings << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
    std::ofstream input(name + ".cfd");
    input << "! DATA FILE: " << name << ".dat\n" << name << "\n20 2 " << systems << "\n0 0 0 0 0 0 0\n"
          << "1.540598 0 0 0\n" << options << "\n";
    for (float t : lines) input << t << "\n";
  }
  celfind_shared::job_settings = {};
  celfind_shared::observed_lines = {};
  celfind_shared::search_state = {};
  celfind_shared::run_files = {};
  celfind_shared::run_stopped = false;
  const std::string arg0 = "celfind06", arg1 = name + ".cfd";
  const char* argv[] = {arg0.c_str(), arg1.c_str()};
  runtime_system::set_command_line(2, argv);
  const auto start = std::chrono::steady_clock::now();
  celfind_run::indexing_main();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string fresh = (std::filesystem::temp_directory_path() / "bench_celfind.XXXXXX").string();
  if (argc <= 1 && ::mkdtemp(fresh.data()) == nullptr) {
    std::perror("bench_celfind: cannot make a temporary directory");
    return 1;
  }
  const std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(fresh);
  const std::filesystem::path home = std::filesystem::current_path();
  const std::vector<float> pbso4 = lines_of("P n m a", 8.48f, 5.40f, 6.96f, 90.0f);
  const std::vector<float> p21c = lines_of("P 1 21/c 1", 7.0f, 5.5f, 9.0f, 105.0f);
  const char* standard = "0.03 10";
  const char* extended = "0.03 10 0 0 0 1 0";
  const double ortho = run_case(dir / "ortho", "pbso4", pbso4, "0 0 0 1 0 0", standard);
  const double ortho_ext = run_case(dir / "ortho_ext", "pbso4", pbso4, "0 0 0 1 0 0", extended);
  const double mono = run_case(dir / "mono", "p21c", p21c, "0 0 0 0 1 0", standard);
  const double mono_ext = run_case(dir / "mono_ext", "p21c", p21c, "0 0 0 0 1 0", extended);
  // Lines of a triclinic cell: no orthorhombic or monoclinic cell indexes
  // them, so every domain of every volume shell is searched.
  const std::vector<float> p1 = lines_of("P -1", 6.1f, 7.3f, 8.2f, 98.0f, 84.0f, 107.0f);
  const double ortho_full = run_case(dir / "ortho_full", "p1", p1, "0 0 0 1 0 0", standard);
  const double mono_full = run_case(dir / "mono_full", "p1", p1, "0 0 0 0 1 0", standard);
  std::filesystem::current_path(home);
  std::printf("\n20 lines each, Cu K-alpha 1, volumes up to 2500 A^3, edges up to 25 A\n");
  std::printf("Orthorhombic search, PbSO4, standard (stops at the first volume shell with a solution): %8.2f s\n", ortho);
  std::printf("Orthorhombic search, PbSO4, extended option:                                          %8.2f s\n", ortho_ext);
  std::printf("Monoclinic search, P 21/c cell, beta 90-125 deg, standard:                           %8.2f s\n", mono);
  std::printf("Monoclinic search, P 21/c cell, beta 90-125 deg, extended:                           %8.2f s\n", mono_ext);
  std::printf("Orthorhombic search, lines of a triclinic cell, no solution (all shells):           %8.2f s\n", ortho_full);
  std::printf("Monoclinic search, lines of a triclinic cell, no solution (all shells and passes):  %8.2f s\n", mono_full);
  std::printf("Listings in %s\n", dir.string().c_str());
  return 0;
}
