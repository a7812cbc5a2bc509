// Restarting with the heap on transparent huge pages (see hugepages.h).

#include "app/hugepages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gnu/libc-version.h>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* kSetting = "glibc.malloc.hugetlb=1";

// The C library knows the setting from 2.35 on.
bool libcKnowsSetting(const char* version) {
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 2 || (major == 2 && minor >= 35);
}

bool sanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

THugePagesDecision DecideHugePages(const char* tunables, const char* optOut, const std::string& thpMode,
                                   const char* libcVersion, bool underTool) {
    THugePagesDecision d;
    if (optOut && *optOut && std::strcmp(optOut, "0") != 0)
        return d;
    // Whoever set the C library's heap settings has the last word, and a restarted program finds
    // its own setting here.
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return d;
    // "always": the heap gets huge pages anyway; "never": it must not.
    if (thpMode.find("[madvise]") == std::string::npos)
        return d;
    if (underTool || !libcKnowsSetting(libcVersion))
        return d;
    d.Restart = true;
    d.Tunables = tunables && *tunables ? std::string(tunables) + ':' + kSetting : std::string(kSetting);
    return d;
}

void RestartWithHeapOnHugePages(char** argv) {
    if (!argv || !argv[0])
        return;
    std::string mode;
    {
        std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
        std::ostringstream text;
        text << in.rdbuf();
        mode = text.str();
    }
    const char* preload = std::getenv("LD_PRELOAD");
    const bool underTool = sanitizedBuild() || (preload && (std::strstr(preload, "vgpreload") || std::strstr(preload, "valgrind")));
    const THugePagesDecision d = DecideHugePages(std::getenv("GLIBC_TUNABLES"), std::getenv("QUELLON_NO_HUGE_PAGES"), mode,
                                                 gnu_get_libc_version(), underTool);
    if (!d.Restart)
        return;
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::string previous = old ? old : "";
    if (::setenv("GLIBC_TUNABLES", d.Tunables.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not restarted (no /proc, the executable replaced meanwhile): go on as we are.
    if (old)
        ::setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
