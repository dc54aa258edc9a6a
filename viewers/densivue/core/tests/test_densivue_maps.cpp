// densivue's map input: the binary map of fourier read with its values,
// atoms and peaks; a file whose header does not match its size refused; the
// display map over a box; a MAP file converted; the ASCII export of a layer;
// damaged and garbage maps refused before their counts are allocated.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <vector>

#include "densivue_test_support.h"

namespace {

namespace ds = densivue_state;
namespace kt = gui::testing;
using densivue_test::Densivue;
using densivue_test::write_file;

// Three waves on the job's cell: rho = (2 cos 2 pi x + cos 2 pi y + 0.5 cos 2 pi z) / V.
double wave(double x, double y, double z) {
  // A reflection and its Friedel mate together add 2 F cos, so the amplitudes 1, 0.5 and 0.25 of
  // wave.fou give the factors 2, 1 and 0.5. At the origin of the 4 A cube that is 3.5 / 64 =
  // 0.0547. The volume is taken from ds::job, so a map must be loaded before this is called.
  const double t = 2 * std::numbers::pi;
  return (2 * std::cos(t * x) + std::cos(t * y) + 0.5 * std::cos(t * z)) / ds::job.cell_par.volume;
}

// Scan 2 asks for peaks, so the binary map ends with peak data behind the density, and the Atom
// line gives the atom list one entry. The cell can be exchanged for an oblique one, while the
// waves stay the same in cell fractions.
void write_wave_job(const std::string& cell = "4 4 4 90 90 90") {
  write_file("wave.fou", " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 0\n 0 0 1 0.25 0.25 0\n");
  write_file("wave.inp", "Title two waves\nCell " + cell + "\nSpgr P 1\nAtom C1 0.1 0.2 0.3\nFourier fobs\n"
                         "Grid 8 8 8\nFile fou wave.fou\nFile bin\nScan 2\nEnd\n");
}

TEST_F(Densivue, BinaryMapOfFourierLoadsWithItsValuesAtomsAndPeaks) {
  write_wave_job();
  ASSERT_EQ(densivue_test::run_fourier("wave"), 0);
  densivue_test::load_binary("wave.bin");
  ASSERT_FALSE(ds::flags.error_flag);
  EXPECT_EQ(ds::job.grid, (std::array<int, 3>{8, 8, 8}));
  EXPECT_EQ(latx_string_utilities::trim(ds::job.title), "two waves");
  EXPECT_EQ(latx_string_utilities::trim(ds::job.spg.HM_Symb), "P 1");
  EXPECT_EQ(latx_string_utilities::trim(ds::job.spg_symbol), "P 1") << "the symbol that the job is saved with";
  double worst = 0;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j)
      for (int k = 1; k <= 8; ++k)
        worst = std::max(worst, std::abs(ds::density_map.rho(i, j, k) - wave((i - 1) / 8.0, (j - 1) / 8.0, (k - 1) / 8.0)));
  EXPECT_LT(worst, 1e-6);
  // Point 9 lies at 8/8 = 1, the same place in the crystal as point 1, so the value is a repeat
  // and is compared exactly.
  EXPECT_EQ(ds::density_map.rho_ext(9, 3, 9), ds::density_map.rho(1, 3, 1)) << "the first layer repeated as the last";
  const auto& shown = ds::density_map.atoms;
  ASSERT_GE(shown.natoms, 2) << "the atoms and then the peaks";
  EXPECT_EQ(latx_string_utilities::trim(shown.atoms(1).label), "C1");
  EXPECT_EQ(latx_string_utilities::trim(shown.atoms(shown.natoms).label).substr(0, 3), "Pk_");
  ASSERT_EQ(ds::job.atoms.natoms, 1) << "the job's atoms, without the peaks";
  EXPECT_EQ(latx_string_utilities::trim(ds::job.atoms.atoms(1).label), "C1");
  EXPECT_EQ(kt::MenuState(0, 40022).enabled, true) << "Plot";
  EXPECT_EQ(kt::MenuState(0, 40005).enabled, false) << "no fourier run on a map opened as a map";
}

TEST_F(Densivue, BinaryMapWhoseHeaderDoesNotMatchItsSizeIsRefused) {
  write_wave_job();
  ASSERT_EQ(densivue_test::run_fourier("wave"), 0);
  const auto size = std::filesystem::file_size("wave.bin");
  // keep is the number of bytes left of the file: 50 ends inside the title, 300 inside the cell
  // record, which covers bytes 85 to 381, and 100 bytes off the end reach into the peaks. The box
  // names the record that could not be read.
  struct Case {
    std::uintmax_t keep;
    std::string message;
  } cases[] = {{size - 100, "Error reading the binary file...( Peaks data...)"},
               {300, "Error reading the binary file...(Cell...)"},
               {50, "Error reading the binary file...(Title)"}};
  for (const Case& c : cases) {
    std::filesystem::copy_file("wave.bin", "cut.bin", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file("cut.bin", c.keep);
    const kt::Responder responder({kt::Response{.kind = kt::RespondBox, .button = 1}});
    densivue_test::load_binary("cut.bin");
    EXPECT_TRUE(ds::flags.error_flag);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Error Message");
    EXPECT_EQ(responder.seen()[0].text, c.message);
  }
  // A map without peaks whose density is cut short: the header's grid does not fit.
  write_file("wave.inp", "Title t\nCell 4 4 4 90 90 90\nSpgr P 1\nFourier fobs\nGrid 8 8 8\nFile fou wave.fou\nFile bin\nEnd\n");
  ASSERT_EQ(densivue_test::run_fourier("wave"), 0);
  // This map was written without Scan, so the density is its last record and 4 bytes less means
  // one value missing. The text is compared at its beginning, where find gives 0, because the box
  // may go on after it.
  std::filesystem::resize_file("wave.bin", std::filesystem::file_size("wave.bin") - 4);
  const kt::Responder responder({kt::Response{.kind = kt::RespondBox, .button = 1}});
  densivue_test::load_binary("wave.bin");
  EXPECT_TRUE(ds::flags.error_flag);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text.find("Error reading the binary file...(Density Map...): the grid of its header, 8 x "
                                          "8 x 8 points, does not match the size of wave.bin"),
            0u)
      << responder.seen()[0].text;
}

// Bytes of a binary map read and written in place.
std::vector<char> bytes_of(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void put_bytes(const std::string& file, const std::vector<char>& bytes) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before the file is loaded.
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The counts of a damaged or garbage map are believed only as far as the file holds their items,
// and values that are not finite numbers are refused: each is said in a message box.
TEST_F(Densivue, DamagedBinaryMapsAreRefusedBeforeTheirCountsAreAllocated) {
  write_file("wave.fou", " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 0\n 0 0 1 0.25 0.25 0\n");
  write_file("wave.inp", "Title t\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom C1 0.1 0.2 0.3\nFourier fobs\nGrid 8 8 8\n"
                         "File fou wave.fou\nFile bin\nEnd\n");
  ASSERT_EQ(densivue_test::run_fourier("wave"), 0);
  const std::vector<char> good = bytes_of("wave.bin");
  // Title and version, the cell record, then the space group of P 1 (465 bytes) and the atom count.
  constexpr std::size_t centrings_at = 85 + 297 + 164, atoms_at = 85 + 297 + 465;
  std::int32_t count = 0;
  std::memcpy(&count, &good[atoms_at], 4);
  // The job has one atom, so a 1 here shows that the offset hits the atom count. After a change of
  // the record layout the test stops at this point instead of damaging some other bytes.
  ASSERT_EQ(count, 1);
  const auto with_int = [&](std::size_t at, std::int32_t v) {
    std::vector<char> b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  std::vector<char> duplicated = good;
  // Bytes 300 to 399 are put in a second time behind themselves, which shifts the rest of the file
  // by 100 bytes. They are taken from good because insert may not read from the vector it changes.
  // Which record notices the shift is left open, so the expected message ends at its bracket.
  duplicated.insert(duplicated.begin() + 400, good.begin() + 300, good.begin() + 400);
  const float nan = std::nanf("");
  std::vector<char> not_finite = good;
  // Without Scan the last 4 bytes are the last density value, here replaced by NaN.
  std::memcpy(&not_finite[good.size() - 4], &nan, 4);
  struct Case {
    const char* what;
    std::vector<char> bytes;
    std::string message;
  } cases[] = {{"an atom count of 2^30", with_int(atoms_at, 1 << 30), "Error reading the binary file...(Number of Atoms ...)"},
               {"a count of centring vectors of 0x7f7f7f7f", with_int(centrings_at, 0x7f7f7f7f),
                "Error reading the binary file...(Symmetry...)"},
               {"a stretch of the cell written twice", duplicated, "Error reading the binary file...("},
               {"a density that is not a number", not_finite,
                "Error reading the binary file...(Density Map...): the map holds values that are not finite numbers"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_bytes("bad.bin", c.bytes);
    const kt::Responder responder({kt::Response{.kind = kt::RespondBox, .button = 1}});
    densivue_test::load_binary("bad.bin");
    EXPECT_TRUE(ds::flags.error_flag);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Error Message");
    EXPECT_EQ(responder.seen()[0].text.find(c.message), 0u) << responder.seen()[0].text;
  }
}

TEST_F(Densivue, DisplayMapOverABoxFoldsTheCellEdgeAndKeepsTheMapsStatistics) {
  write_wave_job("4 4 4 90 95 90");
  ASSERT_EQ(densivue_test::run_fourier("wave"), 0);
  densivue_test::load_binary("wave.bin");
  ASSERT_FALSE(ds::flags.error_flag);
  EXPECT_EQ(ds::density_map.oblique, (std::array<bool, 3>{false, false, true})) << "beta only";
  const float mean = ds::density_map.rho_mean, sigma = ds::density_map.rho_sigma;
  // The box starts at x = -0.25, outside the cell, so its first points are folded in from 0.75 on.
  // Limits and steps must agree: 1 / 8 = 0.125 along x and z and 0.5 / 8 = 0.0625 along y, which
  // gives 9 points on each edge.
  ds::density_map.map_limits = {-0.25f, 0.75f, 0.0f, 0.5f, 0.0f, 1.0f};
  ds::density_map.map_step = {0.125f, 0.0625f, 0.125f};
  densivue_maps::build_display_map();
  double worst = 0;
  float high = -1e30f;
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j)
      for (int k = 1; k <= 9; ++k) {
        const double x = -0.25 + (i - 1) * 0.125, y = (j - 1) * 0.0625, z = (k - 1) * 0.125;
        // Points between the nodes along y are linear between their neighbours.
        const double yl = std::floor(y * 8) / 8, yh = yl + 0.125, t = (y - yl) * 8;
        // For j = 2, y is 0.0625, halfway between the nodes 0 and 0.125, so t = 0.5 and the mean
        // of both is expected; on a node t is 0. The cosines repeat with the cell, so x needs no
        // folding here.
        const double expected = (1 - t) * wave(x, yl, z) + t * wave(x, yh, z);
        worst = std::max(worst, std::abs(ds::density_map.rho_ext(i, j, k) - expected));
        high = std::max(high, ds::density_map.rho_ext(i, j, k));
      }
  EXPECT_LT(worst, 1e-6);
  // The maximum is that of the box shown, while mean and sigma stay those of the whole map, so a
  // level given in sigma units keeps its density when the box changes.
  EXPECT_FLOAT_EQ(ds::density_map.rho_max, high);
  EXPECT_EQ(ds::density_map.rho_mean, mean);
  EXPECT_EQ(ds::density_map.rho_sigma, sigma);
}

TEST_F(Densivue, MapFileIsConvertedIntoABinaryMapAndLoaded) {
  std::ostringstream map;
  map << "! density of a MAP file\nTitle of the map\nCell 5 5 5 90 90 90\nSpgr P 1\nAtom Fe Fe 0 0 0\n"
         "GRID 2 3 4 0 0 0 0 0 0\nDENSITY_MAP\n";
  // The 24 values run from 0.5 to 12 in steps of 0.5, with commas and line ends mixed as
  // separators. x runs fastest: (1, 2, 1) is the third value, 1.5, and (2, 3, 4) the last, 12. The
  // mean is 0.5 * 12.5 = 6.25.
  for (int v = 1; v <= 24; ++v) map << v * 0.5 << (v % 5 == 0 ? "\n" : ", ");
  write_file("iron.map", map.str() + "\n");
  ds::job.input_kind = ds::Input_Map;
  ds::job.ascii_file = latx_string_utilities::fit_width("iron.map", 150);
  densivue_maps::load_fourier_map();
  ASSERT_FALSE(ds::flags.error_flag);
  EXPECT_TRUE(std::filesystem::exists("iron.bin"));
  EXPECT_EQ(ds::job.grid, (std::array<int, 3>{2, 3, 4}));
  EXPECT_EQ(latx_string_utilities::trim(ds::job.title), "Title of the map");
  EXPECT_FLOAT_EQ(ds::density_map.rho(2, 3, 4), 12.0f);
  EXPECT_FLOAT_EQ(ds::density_map.rho(1, 2, 1), 1.5f);
  EXPECT_EQ(ds::density_map.map_limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_NEAR(ds::density_map.rho_mean, 6.25f, 1e-5);
  EXPECT_EQ(ds::job.atoms.natoms, 1);

  // A missing value gives the message with the grid's size, a word that is no finite number the
  // plain one. A blank line between GRID and DENSITY_MAP is enough for the keyword to count as not
  // provided. The largest grid asks for 10^13 values and must be refused for the shortness of the
  // file.
  struct Case {
    std::string grid_and_after, message;
  } cases[] = {{"GRID 2 0 4 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
               {"GRID 1 1 2 0 0 0 0 0 0\n\nDENSITY_MAP\n1 2\n", "Keyword DENSITY_MAP not provided!"},
               {"GRID 1 1 3 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n",
                "Error reading the Ascii File in MAP format (data): the file is too short for 1 x 1 x 3 values"},
               {"GRID 1 1 3 0 0 0 0 0 0\nDENSITY_MAP\n1 2 x\n", "Error reading the Ascii File in MAP format (data)"},
               {"GRID 1 1 2 0 0 0 0 0 0\nDENSITY_MAP\n1 Inf\n", "Error reading the Ascii File in MAP format (data)"},
               {"GRID 100000 100000 1000 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n",
                "Error reading the Ascii File in MAP format (data): the file is too short for 100000 x 100000 x 1000 "
                "values"},
               {"no grid line\n", "Opening the Ascii File in MAP format (Grid Dimensions)"}};
  for (const Case& c : cases) {
    write_file("bad.map", "!\nBad\nCell 5 5 5 90 90 90\nSpgr P 1\n" + c.grid_and_after);
    ds::job.ascii_file = latx_string_utilities::fit_width("bad.map", 150);
    // The flag is lowered by hand, so that the check after the loading speaks for this case and
    // not for the one before.
    ds::flags.error_flag = false;
    const kt::Responder responder({kt::Response{.kind = kt::RespondBox, .button = 1}});
    densivue_maps::load_fourier_map();
    EXPECT_TRUE(ds::flags.error_flag);
    ASSERT_EQ(responder.seen().size(), 1u) << c.message;
    EXPECT_EQ(responder.seen()[0].text, c.message);
  }
}

}  // namespace
