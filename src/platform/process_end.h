#pragma once

// Ends the process at once with the exit code: no destructors, no handlers
// registered with atexit. Only for when every file is written; what the
// process holds (windows, sockets, the display connection) goes with it.
[[noreturn]] void end_process_now(int code);
