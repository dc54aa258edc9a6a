// The control file of a series of jobs (the sequential mode of both builds):
// what a job starts from, and the file put back after a job that failed.
#ifndef RUN_SERIES_H
#define RUN_SERIES_H

#include <functional>
#include <optional>
#include <string>

namespace run_series {

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> File_Bytes(const std::string& name);

// The control file code.pcr after a job that failed: the one the last job
// that ran to its end left (start, or the starting one before any did) is put
// back when the failed job changed it, and the values the failed job wrote
// into it are kept under its data file's name with the extension ".new". A
// job whose cycles abort leaves the file as it was: then there is nothing to
// put back. Each outcome is said in one line through log; start_from names
// the job (or file) the next job starts from.
void Put_Back_Start(const std::string& code, const std::optional<std::string>& start, const std::string& data_name,
                    const std::string& start_from, const std::function<void(const std::string&)>& log);

}  // namespace run_series

#endif
