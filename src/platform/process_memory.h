#pragma once

#include <QtGlobal>

// The bytes of memory this process holds in RAM now; 0 where the system
// does not tell. Safe to call from any thread.
qint64 resident_memory_bytes();
