// Times the pattern file reader on files of 100,000 points in several
// formats, written to a temporary directory first.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "runtime_format.h"

namespace dp = latx_diffraction_patterns;
using runtime_format::format_line;

namespace {

// The headers of free_file and xrdml_file hold the end angle as text, 5 + 0.001 * 99999 = 104.999,
// so a change of n needs those literals changed too. A multiple of 10 also lets the files with ten
// values per line end on a full line.
constexpr int n = 100000;

// Stays between 500 and 1500, so the square root taken as sigma is real and the widest value,
// "1500.", fits the narrowest field in use, f6.0.
float intensity(int i) { return 1000.0f + 500.0f * std::sin(0.01f * static_cast<float>(i)); }

// The temporary stream is closed at the end of the statement, so the text is flushed before the
// reader opens the path. Binary mode keeps "\n" as one byte on every platform.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string xysigma_file() {
  std::string text = "bench pattern\n";
  for (int i = 0; i < n; ++i)
    text += format_line("(3f14.5)", 5.0f + 0.001f * static_cast<float>(i), intensity(i), std::sqrt(intensity(i))) + "\n";
  return text;
}

std::string gsas_file() {
  std::string text = "bench\n" + format_line("(a,i7,i7,a)", "BANK 1", n, n / 10, " CONST 500 0.1 0 0 STD") + "\n";
  for (int i = 0; i < n; ++i) text += format_line("(i2,f6.0)", 1, intensity(i)) + (i % 10 == 9 ? "\n" : "");
  return text;
}

std::string free_file() {
  std::string text = "bench\n5.0 0.001 104.999\n";
  for (int i = 0; i < n; ++i) text += format_line("(f8.0)", intensity(i)) + (i % 10 == 9 ? "\n" : "");
  return text;
}

std::string uxd_file() {
  std::string text = "_START=5.0\n_STEPSIZE=0.001\n_STEPTIME=1.0\n_2THETACOUNTS\n";
  for (int i = 0; i < n; ++i) text += format_line("(f10.3,a,f8.0)", 5.0f + 0.001f * i, "\t", intensity(i)) + "\n";
  return text;
}

std::string csv_file() {
  std::string text = "[Measurement conditions]\nNo. of points," + std::to_string(n) + "\n[Scan points]\nAngle,Intensity\n";
  for (int i = 0; i < n; ++i) text += format_line("(f12.6,a,f8.1)", 5.0f + 0.001f * i, ",", intensity(i)) + "\n";
  return text;
}

// Intensities are cut to whole counts, and no step is written: it follows from the end positions
// and the number of counts, (104.999 - 5) / 99999 = 0.001.
std::string xrdml_file() {
  std::string counts;
  for (int i = 0; i < n; ++i) counts += std::to_string(static_cast<int>(intensity(i))) + " ";
  return "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.5444</kAlpha2>\n"
         "<kBeta unit=\"Angstrom\">1.3922</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5</startPosition>\n"
         "<endPosition>104.999</endPosition>\n<intensities unit=\"counts\">" +
         counts + "</intensities>\n</xrdMeasurement>\n";
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_pattern_readers";
  std::filesystem::create_directories(dir);
  struct format_case {
    const char* keyword;
    const char* file;
    std::string (*text)();
  };
  // PANALYTICAL stands for two layouts, so for these the reader has only the file itself to tell
  // them apart.
  const format_case cases[] = {{"XYSIGMA", "bench.xye", xysigma_file}, {"GSAS", "bench.gss", gsas_file},
                               {"FreeFormat", "bench.dat", free_file},  {"SOCABIM", "bench.uxd", uxd_file},
                               {"PANALYTICAL", "bench.csv", csv_file}, {"PANALYTICAL", "bench.xrdml", xrdml_file}};
  std::puts(format_line("(a,i0,a)", "Pattern file reader, files of ", n, " points (best of 3 reads)").c_str());
  int status = 0;
  for (const format_case& c : cases) {
    const std::string path = (dir / c.file).string();
    write(path, c.text());
    double best = 1.0e30;
    int points = 0;
    for (int run = 0; run < 3; ++run) {
      // A new pattern for each read, built before the clock starts, so no run inherits points from
      // the one before.
      dp::Diffraction_Pattern p;
      const auto start = std::chrono::steady_clock::now();
      dp::Read_Pattern_File(path, p, c.keyword);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      best = std::min(best, elapsed.count());
      // -1 can never equal n, so a failed read shows in the printed count and sets the exit status
      // to 1, while the remaining formats are still timed.
      points = dp::Err_Pattern ? -1 : p.npts;
    }
    if (points != n) status = 1;
    std::puts(format_line("(2x,a,t16,a,t29,i9,a,f9.1,a)", c.keyword, c.file, points, " points", 1000.0 * best, " ms")
                  .c_str());
  }
  std::filesystem::remove_all(dir);
  return status;
}
