#pragma once
// The outputs LittleMidi can play through on Linux.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sound/LittleMidi.h"

// The built-in synthesizer (FluidSynth with a General MIDI SoundFont through the
// desktop's audio): the default output, in place of the MIDI mapper.
std::unique_ptr<SortieMidi> creer_sortie_synthetiseur();

// An ALSA sequencer port, chosen by its name as lister_ports_midi shows it (the
// client:port numbers, which change, may be left out).
std::unique_ptr<SortieMidi> creer_sortie_port_alsa(const std::string& nom);

// The names of the ALSA sequencer ports we can send to, without their numbers.
// On failure returns nothing and erreur receives the reason.
std::vector<std::string> lister_ports_midi(std::string& erreur);

// The output for --midi-port NOM: that port when the sequencer has it; otherwise
// says so on erreurs with the ports it has, and gives nothing, so that the
// built-in synthesizer plays instead.
std::unique_ptr<SortieMidi> choisir_port_midi(const std::string& nom, std::ostream& erreurs);
