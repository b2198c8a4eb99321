/*
 * Flushes all open stdio output streams, then leaves through _exit, skipping destructors.
 */
#include "process_end.h"

#include <cstdio>
#include <unistd.h>

void end_process_now(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}
