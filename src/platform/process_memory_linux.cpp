#include "process_memory.h"

#include <cstdio>

#include <unistd.h>

qint64 resident_memory_bytes() {
    // Plain stdio: this runs on a watchdog thread, several times a second.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long long size_pages = 0;
    long long resident_pages = 0;
    const int read = std::fscanf(statm, "%lld %lld", &size_pages, &resident_pages);
    std::fclose(statm);
    if (read != 2 || resident_pages < 0)
        return 0;
    return resident_pages * sysconf(_SC_PAGESIZE);
}
