// The data store: directories from the environment and from callers, numor
// paths by instrument and reactor cycle, compressed numors unpacked by the
// archiver, and the names of the cycle folders. Each test builds a small store
// of its own in its scratch directory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "instrument_test_support.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace {

using namespace instrument_test;
namespace fs = std::filesystem;

// Sets (or, with no value, unsets) an environment variable for the test's duration.
class scoped_env {
 public:
  // getenv returns a pointer into the environment that setenv may invalidate, so the old value is
  // copied into old_ before anything changes. Only the pointer to the name is stored, so the name
  // must outlive the object; the tests here pass literals.
  scoped_env(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // A copy would restore the variable a second time from its own destructor.
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;
  // A variable that did not exist before is removed again, not left set to an empty text. Two
  // guards on one name must end in reverse order of creation, which block scope gives.
  ~scoped_env() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  // Without a value when the variable was not set, which differs from set but empty.
  std::optional<std::string> old_;
};

// Binary mode keeps each byte, so the result can be compared exactly with the text written. A file
// that cannot be opened gives an empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store: VESTRANDDATA and TEMP pointing into the scratch directory.
class NumorStore : public ::testing::Test {
 protected:
  // The variables have to be in place before Set_Default_Directories reads them. VESTRANDDATA is
  // given without a final separator and TEMP with one, so both forms are covered. The archiver
  // command is kept between tests, so it is put back here; after an empty command the unpack error
  // names "7z e -y -so".
  void SetUp() override {
    store = (suite_testing::scratch_path() / "store").string();
    work = (suite_testing::scratch_path() / "work").string();
    fs::create_directories(store);
    fs::create_directories(work);
    data_env.emplace("VESTRANDDATA", store);
    temp_env.emplace("TEMP", work + "/");
    lid::Set_Default_Directories();
    lid::Set_Archiver_Command("");
  }
  std::string store, work;
  // Optional because the guards can only be built in SetUp, once the paths are known. They end
  // with the fixture, which restores the environment after each test.
  std::optional<scoped_env> data_env, temp_env;
  const std::string numor_text = numor_writer().r(12345).a("J53 a numor in the store").text();
};

TEST_F(NumorStore, DirectoriesFromTheEnvironment) {
  EXPECT_EQ(trimmed(lid::data_directory), store + "/");
  EXPECT_TRUE(lid::data_dir_exists);
  EXPECT_EQ(trimmed(lid::working_directory), work + "/");  // a final separator is kept as it is
  // The directory is a text of fixed width filled up with blanks, which is why the other checks
  // trim it first.
  EXPECT_EQ(lid::data_directory.size(), 512u);
  {
    const scoped_env no_data("VESTRANDDATA", std::nullopt);
    // False tells the caller that the variable was missing; the directory is still set, to the
    // network default.
    EXPECT_FALSE(lid::Set_Default_Data_Directory());
    EXPECT_EQ(trimmed(lid::data_directory), lid::network_data_directory);
  }
  {
    const scoped_env no_temp("TEMP", std::nullopt);
    // TMP is consulted once TEMP is missing. The later no_tmp guard saves this value and puts it
    // back before this guard restores the original one.
    const scoped_env tmp("TMP", store);
    EXPECT_TRUE(lid::Set_Default_Working_Directory());
    EXPECT_EQ(trimmed(lid::working_directory), store + "/");
    const scoped_env no_tmp("TMP", std::nullopt);
    const scoped_env no_profile("USERPROFILE", std::nullopt);
    EXPECT_FALSE(lid::Set_Default_Working_Directory());
    EXPECT_EQ(trimmed(lid::working_directory), "");
  }
}

TEST_F(NumorStore, DirectoriesGivenByCallers) {
  // An empty name is accepted: the directory becomes blank and counts as existing.
  lid::Set_Data_Directory("");
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(trimmed(lid::data_directory), "");
  EXPECT_TRUE(lid::data_dir_exists);
  lid::Set_Data_Directory(store + "/none");
  // The separator is added before the directory is looked up, so the message shows the path with
  // it.
  EXPECT_EQ(message(), "The Vestrand directory: '" + store + "/none/' doesn't exist");
  EXPECT_FALSE(lid::data_dir_exists);
  // Needed for the steps below, which build the instrument directories from data_directory.
  lid::Set_Data_Directory(store);

  fs::create_directories(store + "/083/J5Q");
  fs::create_directories(store + "/data/J5Q");
  // Both forms of the year give the same folder: 2008 and 8 become "08", and cycle 3 makes it
  // "083".
  for (const int year : {2008, 8}) {
    lid::Set_Instrm_Directory({}, "J5Q", year, 3);
    EXPECT_FALSE(lid::Err_Instrm) << message();
    EXPECT_EQ(trimmed(lid::instrm_directory), store + "/083/J5Q/");
  }
  // Without a year and cycle the folder is "data".
  lid::Set_Instrm_Directory({}, "J5Q");
  EXPECT_EQ(trimmed(lid::instrm_directory), store + "/data/J5Q/");
  lid::Set_Instrm_Directory(store + "/083", "J5Q");  // the working directory alone counts
  EXPECT_EQ(trimmed(lid::instrm_directory), store + "/083/");
  // The year 12008 does not fit the two digits of the folder name, so they become asterisks and
  // the folder is "**3". The failure also blanks the directory set by the call before.
  lid::Set_Instrm_Directory({}, "J5Q", 12008, 3);
  EXPECT_EQ(message(), "The INSTRM directory: '" + store + "/**3/J5Q/' doesn't exist");
  EXPECT_EQ(trimmed(lid::instrm_directory), "");
  // A blank argument and an absent one are told apart: each has its own message.
  lid::Set_Instrm_Directory("  ");
  EXPECT_EQ(message(), "Provided working directory string is empty");
  lid::Set_Instrm_Directory();
  EXPECT_EQ(message(), "A working directory or an instrument name must be at least provided.");
  lid::Set_Instrm_Directory({}, " ");
  EXPECT_EQ(message(), "An instrument name must be at least provided");

  lid::Set_Instrm_Geometry_Directory(store + "/missing");
  EXPECT_EQ(message(), "The INSTRM Geometry directory doesn't exist, current directory assumed");
  EXPECT_EQ(trimmed(lid::instrm_geom_directory), "");
  lid::Set_Instrm_Geometry_Directory();  // keeps the previous message
  EXPECT_TRUE(lid::Err_Instrm);
  // The call without an argument marks the directory as existing but does not clear Err_Instrm;
  // the next successful call does.
  EXPECT_TRUE(lid::instrm_geom_dir_exists);
  lid::Set_Instrm_Geometry_Directory(store);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(trimmed(lid::instrm_geom_directory), store + "/");
}

TEST_F(NumorStore, PlainNumorsByCycleAndCurrentFolders) {
  // Numor paths use the instrument in lower case and the number padded to six digits. For J53
  // there is a further subfolder, j53_1 for numor 12345; the J5Q numor in "data" lies directly in
  // the instrument folder.
  write_file("store/153/j53/j53_1/012345", numor_text);
  write_file("store/data/j5q/012345", numor_text);
  std::string path, packed;
  lid::Locate_Numor_File(12345, "J53", path, 15, 3, &packed);
  EXPECT_EQ(path, store + "/153/j53/j53_1/012345");
  // For a plain numor both paths are the same file; they differ only when something was unpacked.
  EXPECT_EQ(packed, path);
  lid::Locate_Numor_File(12345, "J53", path, 2015, 3);
  EXPECT_EQ(path, store + "/153/j53/j53_1/012345");
  lid::Locate_Numor_File(12345, "J5Q", path);
  EXPECT_EQ(path, store + "/data/j5q/012345");

  // Without year and cycle the cycles are searched from the current one backwards.
  const int year = runtime_system::date_and_time().values[0] % 100;
  // Adding 99 modulo 100 steps one year back without going negative: 24 gives 23, and 0 gives 99.
  // With cycle 2, year 23 makes the folder "232".
  const int previous = (year + 99) % 100;
  const std::string folder = runtime_format::format_line("(i2.2,i1)", previous, 2);
  write_file("store/" + folder + "/j1/j1_0/000042", numor_text);
  lid::Locate_Numor_File(42, "j1", path);
  EXPECT_EQ(path, store + "/" + folder + "/j1/j1_0/000042");
  // The search leaves the cycle where it found the numor in these two globals.
  EXPECT_EQ(lid::Cycle_Year, previous);
  EXPECT_EQ(lid::Cycle_Number, 2);

  // A numor that is nowhere is not an error: Err_Instrm stays false, so a caller has to test for
  // an empty path. The year 72 is where the exhausted search stops.
  lid::Locate_Numor_File(777, "J5Q", path, {}, {}, &packed);
  EXPECT_EQ(path, "");
  EXPECT_EQ(packed, "");
  EXPECT_EQ(lid::Cycle_Year, 72);
  EXPECT_FALSE(lid::Err_Instrm);
}

TEST_F(NumorStore, CompressedNumorsAreUnpackedIntoTheWorkingDirectory) {
  write_file("store/153/j53/j53_1/012346.Z", compress_z(numor_text));
  std::string path, packed;
  lid::Locate_Numor_File(12346, "J53", path, 15, 3, &packed);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(packed, store + "/153/j53/j53_1/012346.Z");
  // The unpacked copy loses the ".Z" and lies directly in the working directory, without the cycle
  // folders.
  EXPECT_EQ(path, work + "/012346");
  EXPECT_EQ(read_all(path), numor_text);

  // A compressed numor in "data" is not looked for.
  write_file("store/data/j53/j53_1/012347.Z", compress_z(numor_text));
  lid::Locate_Numor_File(12347, "J53", path);
  EXPECT_EQ(path, "");
}

TEST_F(NumorStore, AFailedUnpackIsAnErrorAndLeavesNoFile) {
  write_file("store/153/j53/j53_1/012348.Z", "this is no compressed file");
  // Filled beforehand, so that the checks below show that a failure empties both.
  std::string path = "x", packed = "x";
  lid::Locate_Numor_File(12348, "J53", path, 15, 3, &packed);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " The compressed numor " + store + "/153/j53/j53_1/012348.Z could not be unpacked by: 7z e -y -so");
  EXPECT_EQ(path, "");
  EXPECT_EQ(packed, "");
  // Unpacked numors are written here, so an empty directory shows that no partial 012348 remains
  // to be taken for a numor.
  EXPECT_TRUE(fs::is_empty(work));
  // An archiver that cannot be started fails the same way.
  write_file("store/153/j53/j53_1/012349.Z", compress_z(numor_text));
  lid::Set_Archiver_Command("no_such_archiver_program -x");
  lid::Locate_Numor_File(12349, "J53", path, 15, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(path, "");
  EXPECT_TRUE(fs::is_empty(work));
}

// Get_Next_Cycle walks backwards through the cycles and keeps its place in Cycle_Year and
// Cycle_Number. True starts it at cycle 7 of the current year, and each call without the argument
// goes one cycle back.
TEST(NumorCycles, NamesOfCycleFolders) {
  std::string name;
  lid::Get_Next_Cycle(name, true);
  const int year = runtime_system::date_and_time().values[0] % 100;
  EXPECT_EQ(name, runtime_format::format_line("(i2.2,a)", year, "7"));
  lid::Get_Next_Cycle(name);
  EXPECT_EQ(name, runtime_format::format_line("(i2.2,a)", year, "6"));
  // An explicit false names the current cycle again and does not step, unlike leaving the argument
  // out.
  lid::Get_Next_Cycle(name, false);
  EXPECT_EQ(name, runtime_format::format_line("(i2.2,a)", year, "6"));
  // Below cycle 1 the walk goes to cycle 7 of the year before, and year 0 wraps to 99: hence
  // "997".
  lid::Cycle_Year = 0;
  lid::Cycle_Number = 1;
  lid::Get_Next_Cycle(name);
  EXPECT_EQ(name, "997");
  // The walk ends before year 72: the empty name is the signal to stop.
  lid::Cycle_Year = 73;
  lid::Cycle_Number = 1;
  lid::Get_Next_Cycle(name);
  EXPECT_EQ(name, "");
}

}  // namespace
