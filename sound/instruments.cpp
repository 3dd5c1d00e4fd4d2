/*
 * Expands the instrument list into the menu's constant tables and carries out a choice: the
 * program is stored, sent to the MIDI output, then shown by a repaint.
 */
#include "sound/instruments.h"

#include <cstdint>

#include "document/etat.h"
#include "platform/fenetre.h"
#include "sound/LittleMidi.h"

// Each list entry becomes one row, #nom turning the item name into text: X(56, N56Trumpet1, "56 -
// Trumpet") gives {56, "N56Trumpet1", "56 - Trumpet"}.
const std::array<ElementInstrument, 128> ELEMENTS_INSTRUMENT = {{
#define CORVANE_ELEMENT(programme, nom, legende) {programme, #nom, legende},
    CORVANE_INSTRUMENTS(CORVANE_ELEMENT)
#undef CORVANE_ELEMENT
}};

const std::array<FamilleInstrument, 16> FAMILLES_INSTRUMENT = {{
    {"Piano1", "Piano"},
    {"ChromaticPercussion1", "Chromatic Percussion"},
    {"Organ1", "Organ"},
    {"Guitar1", "Guitar"},
    {"Bass1", "Bass"},
    {"Strings1", "Strings"},
    {"Ensemble1", "Ensemble"},
    {"BrassCuivre1", "Brass (Cuivre)"},
    {"ReedRoseau1", "Reed (Roseau)"},
    {"Pipe1", "Pipe"},
    {"SynthLead1", "Synth Lead"},
    {"SynthPad1", "Synth Pad"},
    {"SynthFX1", "Synth F/X"},
    {"Ethnic1", "Ethnic"},
    {"Percussive1", "Percussive"},
    {"SoundEffects1", "Sound Effects"},
}};

void choisir_instrument(int programme) {
  // With piste_courante null, the output still changes program.
  if (piste_courante) piste_courante->instrument = programme;
  midi_changer_instrument(static_cast<std::uint8_t>(programme));
  repeindre_fenetre();
}
