// Reads at an offset of an open file handle, for readers that take a read-at function.
#pragma once
#include <cstddef>
#include <cstdint>

// `context` is the HANDLE; true when all `n` bytes at `offset` were read into `out`.
bool ReadHandleAt(const void* context, uint64_t offset, void* out, size_t n);
