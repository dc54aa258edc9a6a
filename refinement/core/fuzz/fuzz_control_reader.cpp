// libFuzzer harness of the control-file reader: any bytes are read as a
// control file; a file that reads without error is decoded, encoded, written
// as CODE.new and read back. Nothing may crash, whatever the file holds.
//
// Built with the SUITE_FUZZ option (clang only); run from a scratch
// directory, for example:
//   mkdir -p /tmp/fuzzdir && cd /tmp/fuzzdir &&
//   <build>/refinement/core/fuzz_control_reader -max_len=4096 <source>/refinement/core/fuzz/corpus
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "codewords.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_units.h"

namespace {

namespace lsu = latx_string_utilities;

// Small dimension limits keep every run fast; messages go nowhere.
bool prepare() {
  std::ofstream("quarvel.dim") << "MaxPOINT = 2000 !\nMaxREFLX = 500 !\nMaxPARAM = 100 !\nMaxOVERL = 50 !\n";
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
  control_reader::Ask_Data_File = false;
  lsu::assign_text(run_files::codfil, "fuzz");
  return true;
}

int read(const std::string& name) {
  runtime_units::open(1, name, {.status = "old", .action = "read"});
  control_reader::Read_Control_File();
  runtime_units::close(1);
  return lsu::findfmt_error != 0 || run_files::Run_Error_Flag != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = prepare();
  if (!ready) return 0;
  std::ofstream("fuzz.pcr", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  lsu::assign_text(run_files::Data_File_Name(1), "fuzz");
  if (read("fuzz.pcr") != 0) return 0;
  codewords::Codes_To_Parameters();
  if (lsu::findfmt_error == 0) codewords::Parameters_To_Codes();
  lsu::findfmt_error = 0;
  control_model::Job_Options.Pcr = 2;
  control_writer::Write_Control_File();
  if (lsu::findfmt_error == 0) read("fuzz.new");
  runtime_units::close_all_units();
  return 0;
}
