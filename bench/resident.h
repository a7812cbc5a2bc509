// Resident memory of the benchmark process, read from /proc.
#pragma once

#include <cstdio>
#include <unistd.h>

// Resident set of this process now, in KiB (0 when /proc cannot be read).
inline long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
