#pragma once
// What the sound libraries (FluidSynth, ALSA) would print on the console is
// caught here instead, so that an output can give the library's own reason for a
// failure. Nothing is ever printed.
#include <string>

// While alive, the libraries' error texts logged on this thread are appended to
// the given text (separated by " ; "); ALSA's own lines only when asked for, as
// FluidSynth already says in one line what ALSA says in eight. Texts logged
// outside a capture are dropped.
class CaptureJournal {
 public:
  explicit CaptureJournal(std::string& destination, bool avec_alsa = false);
  ~CaptureJournal();
  CaptureJournal(const CaptureJournal&) = delete;
  CaptureJournal& operator=(const CaptureJournal&) = delete;

 private:
  std::string* precedente_;
  bool precedente_alsa_;
};

// Installs the log hooks of FluidSynth and ALSA (once; safe to call again).
void installer_journal_son();
