// Crash lines for the deaths the unhandled-exception filter alone misses: a stack overflow leaves the
// faulting thread too little stack to run the filter, and a failed allocation or a call of
// std::terminate ends the process without an exception reaching it.
#pragma once

// Installs CrashLogFilter, a stack guarantee for the calling thread, a first-chance handler that
// writes an overflow's crash lines on a thread of its own, and a terminate handler that raises
// STATUS_NO_MEMORY (an uncaught std::bad_alloc) or STATUS_FATAL_APP_EXIT for the filter. Once, first
// thing in the process.
void InstallCrashRecords();
