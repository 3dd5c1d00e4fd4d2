/*
 * Collects the warnings and errors that FluidSynth and ALSA log into a string chosen by the
 * calling thread. installer_journal_son points both libraries at the two hooks here; a
 * CaptureJournal then sets its thread's destination, and the hooks append to it through ajouter.
 * With no capture on the logging thread, the text is dropped.
 */
#include "sound/sortie_journal.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// Per thread, since the synthesizer loads its SoundFont on a thread of its own.
thread_local std::string* capture_courante = nullptr;
thread_local bool capture_alsa = false;

void ajouter(const char* texte) {
  if (capture_courante == nullptr || texte == nullptr) return;
  if (!capture_courante->empty()) capture_courante->append(" ; ");
  capture_courante->append(texte);
}

void journal_fluidsynth(int niveau, const char* texte, void*) {
  // Information and debug lines say which driver is tried: not a reason.
  if (niveau == FLUID_PANIC || niveau == FLUID_ERR || niveau == FLUID_WARN) ajouter(texte);
}

void journal_alsa(const char*, int, const char*, int code, const char* format, ...) {
  if (capture_courante == nullptr || !capture_alsa) return;
  // vsnprintf cuts a longer text at 255 characters and still ends it with a null.
  char tampon[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(tampon, sizeof tampon, format, arguments);
  va_end(arguments);
  std::string texte = tampon;
  if (code != 0) texte += std::string(": ") + snd_strerror(code);
  ajouter(texte.c_str());
}

}  // namespace

// Captures nest: the one in force is saved here and restored by the destructor, so they must end
// in reverse order.
CaptureJournal::CaptureJournal(std::string& destination, bool avec_alsa)
    : precedente_(capture_courante), precedente_alsa_(capture_alsa) {
  capture_courante = &destination;
  capture_alsa = avec_alsa;
}

CaptureJournal::~CaptureJournal() {
  capture_courante = precedente_;
  capture_alsa = precedente_alsa_;
}

void installer_journal_son() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    for (int niveau : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(niveau, journal_fluidsynth, nullptr);
    snd_lib_error_set_handler(journal_alsa);
  });
}
