#pragma once
// Transparent huge pages for the heap. Opening a large application touches hundreds of megabytes
// of fresh memory; with 4 KB pages the kernel's page faults cost a third of the processor time of
// opening it and expanding its views. Where the system leaves huge pages to each program ("madvise"
// mode), the C library puts its heap on them only when told so at start-up, so the program starts
// itself once more with that setting. QUELLON_NO_HUGE_PAGES=1 turns this off.

#include <string>

struct THugePagesDecision {
    bool Restart = false;
    std::string Tunables; // the GLIBC_TUNABLES value to restart with
};

// tunables: GLIBC_TUNABLES as set (null when unset); optOut: QUELLON_NO_HUGE_PAGES (null when
// unset); thpMode: the contents of /sys/kernel/mm/transparent_hugepage/enabled; libcVersion: the C
// library's version ("2.36"); underTool: running under valgrind, a sanitizer or the like.
THugePagesDecision DecideHugePages(const char* tunables, const char* optOut, const std::string& thpMode,
                                   const char* libcVersion, bool underTool);

// Starts the program again (same executable, arguments and environment, plus the C library's
// setting) when DecideHugePages says so. Returns when it does not, or when the restart fails.
// Call first thing in main, before any thread or window exists.
void RestartWithHeapOnHugePages(char** argv);
