#pragma once

#include <string>

// What the benchmarks that load the generated table share.

// The generated table of 1,000 parts x 200 rows, written once per process to a file under /tmp
// whose name carries the tag; the path stays the same for the process.
const std::string& VokGeneratedTableFile(const char* tag);
void VokRemoveGeneratedTableFile(const char* tag);

// Resident memory of this process in KiB.
long VokResidentKb();
// The peak resident memory of this process image in KiB. Not getrusage's: its peak outlives
// exec, so a child would report the parent's peak at the fork wherever its own is smaller.
long VokPeakResidentKb();

// Runs this executable again as `self --peak path` and waits for it: peak memory is measured in
// a fresh process, where nothing of the benchmark's own work is resident yet.
void VokRunPeakChild(const char* self, const std::string& path);
