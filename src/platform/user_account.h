#pragma once

// Whether the program runs with the rights of the system's administrator.
bool running_as_root();
