/*
 * Checks the effective user id, so setuid root counts too.
 */
#include "user_account.h"

#include <unistd.h>

bool running_as_root() {
    return ::geteuid() == 0;
}
