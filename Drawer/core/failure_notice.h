// The panel's short notice when an open, a reveal or a drop fails: what failed, and why.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class FailedAction { kOpen, kReveal, kDrop };

// Turns a Chinese interface text into the user's language.
using NoticeLocalize = std::function<std::wstring(const wchar_t* text)>;

struct NoticeText {
  std::wstring headline;  // what failed, ending with the name (cut at its end when too long)
  std::wstring reason;    // why
  bool empty() const { return headline.empty(); }
};

// Why an action failed, from its Win32 error (for opens: the shell's answer below 33 too) or one of
// action_errors.h.
std::wstring FailureReason(FailedAction action, uint32_t error, const NoticeLocalize& localize);

// An open or reveal of `name` that failed with `error`.
NoticeText ActionFailedNotice(FailedAction action, const std::wstring& name, uint32_t error,
                              const NoticeLocalize& localize);

struct DropOutcome {
  bool refused = false;  // the target lies in a dropped folder: nothing was copied
  struct Failure {
    std::wstring name;
    uint32_t error = 0;
  };
  std::vector<Failure> failures;  // the first of them
  int failedNames = 0;            // all of them
};

// Empty when the drop copied everything.
NoticeText DropFailedNotice(const DropOutcome& outcome, const NoticeLocalize& localize);
