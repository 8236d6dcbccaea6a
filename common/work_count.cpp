/*
 * Gives each thread its own step counter, starting at zero.
 */
#include "common/work_count.h"

thread_local uint64_t WorkSteps = 0;
