/*
 * Builds the text of the about box from the state at the moment of the call and shows it in a
 * modal message box. Library versions are asked of the libraries themselves at run time. The
 * SoundFont and sound output parts read the shared midi_sortie, midi_ouvert and midi_erreur, so
 * the text changes once an output opens or fails. The SoundFont's path then goes through
 * licence_police, which picks a licence by file name.
 */
#include "editor/a_propos.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <rtmidi/RtMidi.h>

#include <QMessageBox>
#include <QtGlobal>
#include <filesystem>
#include <system_error>

#include "editor/version.h"
#include "sound/LittleMidi.h"
#include "sound/sortie_synthetiseur.h"

namespace {

// The SoundFont the synthesizer plays, else the one it would load.
std::string police_en_service() {
  // The cast gives null for a missing output as well as for one of another kind, so both fall
  // through to the checks below.
  if (const auto* synth = dynamic_cast<const SortieSynthetiseur*>(midi_sortie); synth && midi_ouvert)
    return synth->police();
  if (midi_ouvert) return {};  // another output: no SoundFont of ours
  for (const std::string& chemin : OptionsSynthetiseur{}.polices) {
    // With an error_code, a path that cannot be examined counts as no file instead of throwing,
    // and the search moves on to the next one.
    std::error_code erreur;
    if (std::filesystem::is_regular_file(chemin, erreur)) return chemin;
  }
  return {};
}

}  // namespace

std::string licence_police(const std::string& chemin) {
  std::error_code erreur;
  // Links are followed first, so a generic name such as default.sf2 that links to TimGM6mb.sf2 is
  // recognised by its target. If the path cannot be resolved, its own last component is used.
  const std::filesystem::path reel = std::filesystem::canonical(chemin, erreur);
  const std::string nom = (erreur ? std::filesystem::path(chemin) : reel).filename().string();
  if (nom.find("FluidR3") != std::string::npos) return "MIT (Frank Wen, paquet fluid-soundfont-gm)";
  if (nom.find("TimGM6mb") != std::string::npos) return "GPL-2.0 (Tim Brechbill, paquet timgm6mb-soundfont)";
  if (nom.find("MuseScore_General") != std::string::npos) return "MIT (paquet musescore-general-soundfont)";
  return "voir le fichier copyright du paquet qui l'installe";
}

std::string texte_a_propos() {
  std::string t = ligne_version() + "\n";
  t += "Éditeur de tablatures pour guitare.\n";
  t += std::string("Licence : ") + licence_corvane() + "\n\n";

  t += "Bibliothèques :\n";
  t += std::string("  Qt ") + qVersion() + " : LGPL-3.0\n";
  t += std::string("  FluidSynth ") + fluid_version_str() + " : LGPL-2.1 ou ultérieure\n";
  t += "  RtMidi " + RtMidi::getVersion() + " : licence MIT de RtMidi\n";
  t += std::string("  ALSA (libasound) ") + snd_asoundlib_version() + " : LGPL-2.1 ou ultérieure\n";
  t += "Polices de caractères :\n";
  t += "  DejaVu Sans : licence des polices Bitstream Vera et DejaVu\n";
  t += "  FreeSerif (GNU FreeFont) : GPL-3.0 ou ultérieure, avec l'exception des polices\n";
  const std::string police = police_en_service();
  // The SoundFont lines are left out when another output is open or no candidate file exists.
  if (!police.empty()) t += "Police General MIDI : " + police + "\n  licence " + licence_police(police) + "\n";
  t += "\n";

  t += "Sortie du son : ";
  if (midi_ouvert && midi_sortie) {
    const std::string description = midi_sortie->description();
    t += (description.empty() ? std::string("sortie MIDI ouverte") : description) + "\n";
    // An open output can still have an error to report, so it is shown here too.
    if (!midi_erreur.empty()) t += "Dernière erreur MIDI : " + midi_erreur + "\n";
  } else {
    t += "aucune sortie MIDI n'a pu s'ouvrir, le son est coupé.\n";
    t += "Raison : " + (midi_erreur.empty() ? std::string("inconnue") : midi_erreur) + "\n";
  }
  return t;
}

void montrer_a_propos(QWidget* parent) {
  QMessageBox boite(QMessageBox::Information, "A propos de Corvane", QString::fromStdString(texte_a_propos()),
                    QMessageBox::Ok, parent);
  boite.setObjectName("APropos");
  // Plain text keeps paths and error messages from being interpreted as rich text.
  boite.setTextFormat(Qt::PlainText);
  // The reason for the missing sound can be copied into a question or a bug report.
  boite.setTextInteractionFlags(Qt::TextSelectableByMouse);
  boite.exec();
}
