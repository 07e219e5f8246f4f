#pragma once
// The memory this benchmark process takes, as Linux reports it in /proc/self/status.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace tervalo::bench {

// A value in KiB from /proc/self/status: "VmRSS:" the resident memory now, "VmHWM:" the peak
// resident memory since the last ResetPeakMemory. 0 when the field is not there.
inline double MemoryKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1);
  }
  return 0;
}

// Starts VmHWM again from the resident memory now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace tervalo::bench
