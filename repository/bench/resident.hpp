// The process's resident memory, for the repository's figures.
#ifndef REPOSITORY_BENCH_RESIDENT_HPP
#define REPOSITORY_BENCH_RESIDENT_HPP

#include <unistd.h>

#include <cstdio>

// Reads the second field of /proc/self/statm, the resident size in pages, and multiplies it by the
// page size; a failed read gives 0.
inline long residentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

inline double residentMiB() { return double(residentBytes()) / (1 << 20); }

#endif
