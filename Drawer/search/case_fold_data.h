// The simple case folding of the Unicode data, generated into case_fold_data.cpp by
// scripts/make_case_fold.py.
#pragma once
#include <cstddef>
#include <cstdint>

// A unit u of the Basic Multilingual Plane folds to u + kCaseFoldDelta[kCaseFoldBlock[u >> 8]][u & 255]
// (modulo 2^16).
extern const uint8_t kCaseFoldBlock[256];
extern const uint16_t kCaseFoldDelta[][256];
// Code points above it that fold, ascending, with what they fold to (in the same plane).
extern const uint32_t kCaseFoldAstral[][2];
extern const size_t kCaseFoldAstralCount;
