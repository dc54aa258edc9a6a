// The console front end driven with a job that records what it was given.

#include "control_model.h"
#include "qvrun_front.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Job_Seen {
  std::string code, data, ext;
};

class QvrunFront : public ::testing::Test {
 protected:
  void SetUp() override {
    control_model::Shell_Switches = {};
    run_control::Save_Calc_Files = false;
    run_control::Temperature_File_Given = false;
  }
  // A job that notes its control code and data file and leaves a profile file.
  qvrun_front::Job_Routine Recorder() {
    return [this] {
      jobs_.push_back({trim(run_files::codfil), trim(run_files::Data_File_Name(1)), trim(run_files::Data_File_Ext(1))});
      std::ofstream(trim(run_files::codfil) + ".prf") << "profile of " << trim(run_files::Data_File_Name(1)) << "\n";
      std::ofstream(trim(run_files::codfil) + ".out") << "listing\n";
      run_control::Job_Chi2 = 1.5f;
    };
  }
  std::vector<Job_Seen> jobs_;
};

TEST_F(QvrunFront, NamesFromTheCommandLine) {
  const suite_testing::in_scratch_dir here;
  const struct {
    std::vector<std::string> arguments;
    std::string code, data, ext;
  } cases[] = {
      {{"pbso4"}, "pbso4", "pbso4", ""},
      {{"pbso4.pcr", "PBSO4.CWN"}, "pbso4", "PBSO4", ".CWN"},
      {{"abc", "scan.xrdml"}, "abc", "scan", ".xrdml"},
      {{"abc", "scan.longextension"}, "abc", "scan", ".longe"},
      {{"my run", "my data.dat"}, "my run", "my data", ".dat"},
      {{"dir.v2/abc"}, "dir", "dir", ""},
  };
  for (const auto& c : cases) {
    jobs_.clear();
    EXPECT_EQ(qvrun_front::Qvrun_Main(c.arguments, Recorder()), 0);
    ASSERT_EQ(jobs_.size(), 1u) << c.arguments[0] << ": one run from a command line";
    EXPECT_EQ(jobs_[0].code, c.code) << c.arguments[0];
    EXPECT_EQ(jobs_[0].data, c.data) << c.arguments[0];
    EXPECT_EQ(jobs_[0].ext, c.ext) << c.arguments[0];
  }
}

TEST_F(QvrunFront, AThirdWordSendsTheMessagesToItsLog) {
  const suite_testing::in_scratch_dir here;
  const auto job = [] { run_messages::Put_Message(" A message of the job"); };
  EXPECT_EQ(qvrun_front::Qvrun_Main({"abc", "abc", "w"}, job), 0);
  EXPECT_EQ(run_messages::Message_Unit, run_messages::Screen_Unit);
  const std::string log = read_file("w.log");
  EXPECT_NE(log.find("M U L T I -- P A T T E R N"), std::string::npos);
  EXPECT_NE(log.find("A message of the job"), std::string::npos);
  EXPECT_NE(log.find(" => END"), std::string::npos);
}

TEST_F(QvrunFront, SequentialSeriesFindsItsNumbersAndKeepsTheProfiles) {
  const suite_testing::in_scratch_dir here;
  for (const char* name : {"ab0010.xy", "ab0011.xy", "ab0012.xy"}) std::ofstream(name) << "1 2\n";
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "ab.xy", "12", "10", "y", "n", "n", "n", "n", "n"}, Recorder()), 0);
  ASSERT_EQ(jobs_.size(), 3u);
  EXPECT_EQ(jobs_[0].data, "ab0012");
  EXPECT_EQ(jobs_[1].data, "ab0011");
  EXPECT_EQ(jobs_[2].data, "ab0010");
  EXPECT_EQ(jobs_[0].ext, ".xy");
  EXPECT_EQ(run_control::Sequential_Run_Count, 3);
  EXPECT_EQ(read_file("ab0011.prf"), "profile of ab0011\n");
  EXPECT_FALSE(fs::exists("run.out")) << "the listing of each job is deleted";
  const std::string log = read_file("run.log");
  EXPECT_NE(log.find(" => Analysis of data files of code: ab"), std::string::npos);
  EXPECT_NE(log.find("    between  numbers   12 and   10"), std::string::npos);
}

TEST_F(QvrunFront, SequentialSeriesWithPlainNumbersSkipsMissingFiles) {
  const suite_testing::in_scratch_dir here;
  for (const char* name : {"t10.dat", "t12.dat"}) std::ofstream(name) << "1 2\n";
  EXPECT_EQ(qvrun_front::Qvrun_Main({"cyc", "run", "t", "10", "12", "nnnnn", "n", "100", "-temp", "temps.txt"},
                                    Recorder()),
            0);
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(jobs_[0].data, "t10");
  EXPECT_EQ(jobs_[1].data, "t12");
  EXPECT_EQ(jobs_[0].ext, ".dat");
  EXPECT_EQ(run_control::Sequential_Run_Count, 102);
  EXPECT_TRUE(run_control::Temperature_File_Given);
  EXPECT_EQ(run_control::Temperature_File, "temps.txt");
  EXPECT_FALSE(fs::exists("t10.prf")) << "profiles are kept only when asked";
}

TEST_F(QvrunFront, SequentialCommandLineWithoutNumbersRunsNothing) {
  const suite_testing::in_scratch_dir here;
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "t"}, Recorder()), 0);
  EXPECT_TRUE(jobs_.empty());
  EXPECT_FALSE(fs::exists("run.log")) << "the error comes before the log exists";
}

}  // namespace
