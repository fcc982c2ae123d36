#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Runs job(0) ... job(count - 1) in up to `workers` processes of their own and returns what each
// gave, in order; nullopt for a job whose process died. Processes, not threads: the reader keeps
// its reports in globals. With one worker, or one job, everything runs here.
std::vector<std::optional<std::string>>
VokRunInWorkers(size_t count, unsigned workers, const std::function<std::string(size_t)>& job);

// Every *.vok file below dir, sorted by path. A folder that cannot be read is named on err and
// clears complete.
std::vector<std::string> VokTablesBelow(const std::string& dir, bool& complete, std::ostream& err);
