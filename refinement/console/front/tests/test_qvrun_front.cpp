// The console front end driven with a job that records what it was given.

#include "control_model.h"
#include "qvrun_front.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>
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
  // A job that notes its control code and data file and leaves a profile
  // file; a job on the data file named failing fails and leaves none.
  qvrun_front::Job_Routine Recorder(const std::string& failing = "") {
    return [this, failing] {
      const std::string data = trim(run_files::Data_File_Name(1));
      jobs_.push_back({trim(run_files::codfil), data, trim(run_files::Data_File_Ext(1))});
      std::ofstream(trim(run_files::codfil) + ".out") << "listing\n";
      run_control::Job_Chi2 = 1.5f;
      if (data == failing) return false;
      std::ofstream(trim(run_files::codfil) + ".prf") << "profile of " << data << "\n";
      return true;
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
  const auto job = [] {
    run_messages::Put_Message(" A message of the job");
    return true;
  };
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
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "t"}, Recorder()), 1);
  EXPECT_TRUE(jobs_.empty());
  EXPECT_FALSE(fs::exists("run.log")) << "the error comes before the log exists";
}

// A failed job of a single run, or of a series, makes the exit status 1; the
// job of the series that failed is marked on the screen line and in the log,
// and the profile its code holds, which the job before left, is not kept
// under its name.
TEST_F(QvrunFront, AFailedJobIsMarkedAndEndsWithAFailureStatus) {
  const suite_testing::in_scratch_dir here;
  EXPECT_EQ(qvrun_front::Qvrun_Main({"t2"}, Recorder("t2")), 1);
  for (const char* name : {"t1.dat", "t2.dat", "t3.dat"}) std::ofstream(name) << "1 2\n";
  jobs_.clear();
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "t.dat", "1", "3", "ynnnn", "n"}, Recorder("t2")), 1);
  ASSERT_EQ(jobs_.size(), 3u) << "the series goes on after a failed job";
  EXPECT_EQ(read_file("t1.prf"), "profile of t1\n");
  EXPECT_FALSE(fs::exists("t2.prf")) << "no profile of another job under the failed job's name";
  EXPECT_EQ(read_file("t3.prf"), "profile of t3\n");
  const std::string log = read_file("run.log");
  EXPECT_NE(log.find(" => The job of data file t2.dat FAILED"), std::string::npos) << log;
  EXPECT_EQ(log.find("data file t1.dat FAILED"), std::string::npos) << log;
}

// Each job of a series starts from the control file that the last job that
// ran its cycles to the end left, converged or not, or from the starting
// one: a job that failed passes nothing on, the values it wrote kept under
// its data file's name. The log says which control file the next job starts
// from. The exit status tells a series with a failed job (1) from one whose
// jobs all ran but not all converged (2).
TEST_F(QvrunFront, EachJobStartsFromTheLastJobThatRanToItsEnd) {
  const std::string put_back = " => run.pcr is put back: the next job starts from the values of ";
  const std::string unchanged = " => run.pcr is unchanged: the next job starts from the values of ";
  const struct {
    std::set<std::string> unconverged, failing;
    bool failed_job_writes;  // a failed job rewrites the control file before it fails
    int status;
    std::vector<std::string> starts;
    std::vector<std::string> kept;  // data files with a .new
    std::string log;                // the log's line after the failed job
  } cases[] = {
      {{}, {}, true, 0, {"start", "values of t1", "values of t2"}, {}, ""},
      {{"t2"}, {}, true, 2, {"start", "values of t1", "values of t2"}, {}, ""},
      {{}, {"t2"}, true, 1, {"start", "values of t1", "values of t1"}, {"t2"}, put_back + "the job of data file t1.dat"},
      {{"t1"}, {"t2"}, true, 1, {"start", "values of t1", "values of t1"}, {"t2"}, put_back + "the job of data file t1.dat"},
      {{}, {"t1"}, true, 1, {"start", "start", "values of t2"}, {"t1"}, put_back + "the starting control file run.pcr"},
      {{}, {"t2"}, false, 1, {"start", "values of t1", "values of t1"}, {}, unchanged + "the job of data file t1.dat"},
      {{}, {"t1"}, false, 1, {"start", "start", "values of t2"}, {}, unchanged + "the starting control file run.pcr"},
  };
  for (const auto& c : cases) {
    const suite_testing::in_scratch_dir here;
    for (const char* name : {"t1.dat", "t2.dat", "t3.dat"}) std::ofstream(name) << "1 2\n";
    for (const char* name : {"t1.new", "t2.new", "t3.new"}) fs::remove(name);
    std::ofstream("run.pcr") << "start";
    std::vector<std::string> starts;
    // every job rewrites the control file with its values, even one that
    // then fails
    const auto job = [&] {
      const std::string data = trim(run_files::Data_File_Name(1));
      starts.push_back(read_file("run.pcr"));
      if (c.failing.contains(data)) {
        if (c.failed_job_writes) std::ofstream("run.pcr") << "values of " << data;
        return false;
      }
      std::ofstream("run.pcr") << "values of " << data;
      run_control::Job_Converged = !c.unconverged.contains(data);
      return true;
    };
    EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "t.dat", "1", "3", "nnnnn", "n"}, job), c.status);
    EXPECT_EQ(starts, c.starts);
    for (const std::string data : {"t1", "t2", "t3"})
      EXPECT_EQ(fs::exists(data + ".new"), std::count(c.kept.begin(), c.kept.end(), data) == 1) << data;
    for (const std::string& data : c.kept) EXPECT_EQ(read_file(data + ".new"), "values of " + data);
    const std::string log = read_file("run.log");
    for (const std::string& data : c.unconverged)
      EXPECT_NE(log.find(" => The job of data file " + data + ".dat did NOT CONVERGE"), std::string::npos) << log;
    if (!c.log.empty()) { EXPECT_NE(log.find(c.log + "\n"), std::string::npos) << log; }
    EXPECT_EQ(log.find("could not"), std::string::npos) << log;
  }
}

// A control file that cannot be put back after a failed job (the job left a
// folder in its place) is said to be so, with the reason, and what the next
// job starts from.
TEST_F(QvrunFront, AControlFileThatCannotBePutBackIsSaidSo) {
  const suite_testing::in_scratch_dir here;
  for (const char* name : {"t1.dat", "t2.dat"}) std::ofstream(name) << "1 2\n";
  std::ofstream("run.pcr") << "start";
  const auto job = [] {
    fs::remove("run.pcr");
    fs::create_directory("run.pcr");
    return false;
  };
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "t.dat", "1", "1", "nnnnn", "n"}, job), 1);
  const std::string log = read_file("run.log");
  const std::size_t at = log.find(" => run.pcr could not be put back (");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find("run.pcr"), line.rfind("run.pcr")) << "the reason names the file: " << line;
  EXPECT_TRUE(line.ends_with("): the next job starts from the file as it stands")) << line;
  EXPECT_FALSE(fs::exists("t1.new"));
}

// The data code and extension come from the file's own name, whatever
// folder it is in; a series whose first file is missing ends at once
// without waiting when told not to wait (a wait would read the closed input).
TEST_F(QvrunFront, SequentialDataNamesSplitAtTheFileName) {
  const suite_testing::in_scratch_dir here;
  fs::create_directory("sub.d");
  for (const char* name : {"pb1.dat", "sub.d/pb1.dat", "sub.d/pb2.dat"}) std::ofstream(name) << "1 2\n";
  const struct {
    std::string data_name, first_run, ext;
    std::size_t jobs;
  } cases[] = {
      {"./pb.dat", "./pb1", ".dat", 1},
      {"sub.d/pb.dat", "sub.d/pb1", ".dat", 2},
      {"sub.d/pb", "sub.d/pb1", ".dat", 2},
  };
  for (const auto& c : cases) {
    jobs_.clear();
    EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", c.data_name, "1", "2", "nnnnn", "n"}, Recorder()), 0)
        << c.data_name;
    ASSERT_EQ(jobs_.size(), c.jobs) << c.data_name;
    EXPECT_EQ(jobs_[0].data, c.first_run) << c.data_name;
    EXPECT_EQ(jobs_[0].ext, c.ext) << c.data_name;
  }
  jobs_.clear();
  EXPECT_EQ(qvrun_front::Qvrun_Main({"seq", "run", "absent.d/pb.dat", "1", "2", "nnnnn", "n"}, Recorder()), 1);
  EXPECT_TRUE(jobs_.empty());
}

}  // namespace
