// An ALSA sequencer port through RtMidi, always with the ALSA backend: the JACK
// one crashes when no server runs, and a port is only used when the user named it.
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sound/sortie_journal.h"
#include "sound/sorties.h"

namespace {

enum Code : int { OK = 0, SEQUENCEUR = 1, PORT_INTROUVABLE = 2, ENVOI = 3, FERMEE = 4 };

// "Client:Port 128:0" -> "Client:Port": the numbers change from one run to the next.
std::string sans_numeros(std::string nom) {
  const std::size_t espace = nom.find_last_of(' ');
  if (espace != std::string::npos) {
    const std::string fin = nom.substr(espace + 1);
    const std::size_t deux_points = fin.find(':');
    const auto chiffres = [](const std::string& s) {
      return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only a last word made of digits, a colon and digits is cut: "Synth:Port 128:0" becomes
    // "Synth:Port", while "Synth 12" stays whole.
    if (deux_points != std::string::npos && chiffres(fin.substr(0, deux_points)) &&
        chiffres(fin.substr(deux_points + 1)))
      nom.resize(espace);
  }
  return nom;
}

// RtMidi writes to std::cerr before it throws from a constructor; the text is
// kept as the reason instead.
class CaptureCerr {
 public:
  CaptureCerr() : precedent_(std::cerr.rdbuf(flux_.rdbuf())) {}
  ~CaptureCerr() { std::cerr.rdbuf(precedent_); }
  std::string texte() const { return flux_.str(); }

 private:
  // Must stay declared before precedent_: members are built in this order, and precedent_'s
  // initializer already hands this stream's buffer to std::cerr.
  std::ostringstream flux_;
  std::streambuf* precedent_;
};

// Newlines become spaces before the ends are trimmed, so the result fits on one line; a blank text
// gives an empty one.
std::string nettoyer(std::string texte) {
  std::replace(texte.begin(), texte.end(), '\n', ' ');
  const auto debut = texte.find_first_not_of(' ');
  const auto fin = texte.find_last_not_of(' ');
  return debut == std::string::npos ? std::string() : texte.substr(debut, fin - debut + 1);
}

// Once set as the callback, this receives RtMidi's errors instead of their being thrown.
// destination is the std::string given to setErrorCallback. Warnings are kept too, since the type
// is ignored.
void noter_erreur_rtmidi(RtMidiError::Type, const std::string& texte, void* destination) {
  auto* raison = static_cast<std::string*>(destination);
  if (!raison->empty()) raison->append(" ; ");
  raison->append(nettoyer(texte));
}

// An RtMidi output on the ALSA sequencer, or nothing with the reason.
std::unique_ptr<RtMidiOut> creer_rtmidi(std::string& raison) {
  std::vector<RtMidi::Api> compilees;
  RtMidi::getCompiledApi(compilees);
  // Asked for a backend it was not built with, RtMidi falls back on another one, so ALSA's
  // presence is checked before anything is constructed.
  if (std::find(compilees.begin(), compilees.end(), RtMidi::LINUX_ALSA) == compilees.end()) {
    raison = "RtMidi sans ALSA";
    return nullptr;
  }
  installer_journal_son();
  std::string journal;
  CaptureJournal capture(journal, true);
  CaptureCerr cerr;
  try {
    auto sortie = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Corvane");
    if (sortie->getCurrentApi() != RtMidi::LINUX_ALSA) {
      raison = "RtMidi sans ALSA";
      return nullptr;
    }
    return sortie;
  } catch (const RtMidiError& e) {
    raison = nettoyer(e.getMessage());
    // RtMidi's own message comes first, then the lines ALSA logged while the constructor ran.
    if (!journal.empty()) raison += " ; " + journal;
    return nullptr;
  }
}

class SortiePortAlsa : public SortieMidi {
 public:
  explicit SortiePortAlsa(std::string nom) : nom_(std::move(nom)) {}

  int ouvrir() override {
    if (sortie_) return OK;
    raison_.clear();
    // Held in a local until the port is open: each failure below destroys it and leaves sortie_
    // null, which the other methods read as closed.
    std::unique_ptr<RtMidiOut> sortie = creer_rtmidi(raison_);
    if (!sortie) return SEQUENCEUR;
    std::string journal;
    CaptureJournal capture(journal, true);
    // The callback stays in place after ouvrir, so errors from later sends also land in raison_;
    // envoyer depends on that.
    sortie->setErrorCallback(noter_erreur_rtmidi, &raison_);
    // Both sides are compared without numbers, so a port named as "Synth:Port 128:0" is still
    // found when it has become "Synth:Port 130:0".
    const std::string voulu = sans_numeros(nom_);
    const unsigned int nbr = sortie->getPortCount();
    // The count itself stands for "not found", which also covers an empty list. Among ports with
    // the same stripped name, the first wins.
    unsigned int trouve = nbr;
    for (unsigned int i = 0; i < nbr && trouve == nbr; ++i) {
      if (sans_numeros(sortie->getPortName(i)) == voulu) trouve = i;
    }
    if (trouve == nbr) {
      // Replaces whatever was noted during the search, so that erreur_texte names the port that
      // was asked for.
      raison_ = nom_;
      return PORT_INTROUVABLE;
    }
    sortie->openPort(trouve, "Corvane");
    // With the callback set, openPort reports a failure without throwing; the port's state has to
    // be asked for.
    if (!sortie->isPortOpen()) {
      if (raison_.empty()) raison_ = journal;
      return SEQUENCEUR;
    }
    ouvert_ = sortie->getPortName(trouve);
    sortie_ = std::move(sortie);
    return OK;
  }

  int envoyer(std::uint32_t message) override {
    if (!sortie_) {
      raison_.clear();
      return FERMEE;
    }
    // The status is the lowest byte: 0x643C90 goes out as 90 3C 64, a note-on for key 60 at
    // velocity 100.
    const unsigned char octets[3] = {static_cast<unsigned char>(message & 0xFFu),
                                     static_cast<unsigned char>((message >> 8) & 0xFFu),
                                     static_cast<unsigned char>((message >> 16) & 0xFFu)};
    // Program change and channel pressure carry one data byte.
    const unsigned char type = octets[0] & 0xF0u;
    const std::size_t longueur = (type == 0xC0 || type == 0xD0) ? 2 : 3;
    // sendMessage returns nothing, so a text in raison_ afterwards is the sign of failure; one
    // left from an earlier call would fail this send.
    raison_.clear();
    std::string journal;
    CaptureJournal capture(journal, true);
    sortie_->sendMessage(octets, longueur);
    if (!raison_.empty()) return ENVOI;
    return OK;
  }

  // Closing a closed port succeeds too. Afterwards envoyer gives FERMEE, and ouvrir searches for
  // the port anew.
  int fermer() override {
    if (sortie_) {
      std::string journal;
      CaptureJournal capture(journal, true);
      sortie_.reset();
    }
    return OK;
  }

  std::string description() const override { return sortie_ ? "Port MIDI ALSA « " + ouvert_ + " »" : std::string(); }

  std::string erreur_texte(int code) const override {
    std::string texte;
    switch (code) {
      case SEQUENCEUR:
        texte = "Séquenceur ALSA indisponible";
        break;
      case PORT_INTROUVABLE:
        texte = "Port MIDI introuvable";
        break;
      case ENVOI:
        texte = "Message MIDI non envoyé";
        break;
      case FERMEE:
        texte = "Port MIDI fermé";
        break;
      default:
        texte = "Erreur du port MIDI " + std::to_string(code);
        break;
    }
    // The reason belongs to the latest ouvrir or envoyer, not to the code passed in, so ask for
    // the text before calling either again.
    if (!raison_.empty()) texte += " : " + raison_;
    return texte;
  }

 private:
  std::string nom_;
  std::string ouvert_;  // the full name of the port opened
  std::unique_ptr<RtMidiOut> sortie_;
  std::string raison_;
};

}  // namespace

// Nothing is opened or checked here; the port is looked up when ouvrir is called.
std::unique_ptr<SortieMidi> creer_sortie_port_alsa(const std::string& nom) {
  return std::make_unique<SortiePortAlsa>(nom);
}

// Gives the port names without their numbers. erreur is written only when something went wrong, so
// an empty list with erreur untouched means that there are no ports.
std::vector<std::string> lister_ports_midi(std::string& erreur) {
  std::vector<std::string> noms;
  std::string raison;
  std::unique_ptr<RtMidiOut> sortie = creer_rtmidi(raison);
  if (!sortie) {
    erreur = "Séquenceur ALSA indisponible : " + raison;
    return noms;
  }
  std::string journal;
  CaptureJournal capture(journal, true);
  // raison is declared before sortie and so outlives it, as the callback's destination must.
  sortie->setErrorCallback(noter_erreur_rtmidi, &raison);
  const unsigned int nbr = sortie->getPortCount();
  for (unsigned int i = 0; i < nbr; ++i) {
    std::string nom = sans_numeros(sortie->getPortName(i));
    if (!nom.empty()) noms.push_back(std::move(nom));
  }
  // The names gathered so far are still returned along with the error.
  if (!raison.empty()) erreur = raison;
  return noms;
}

std::unique_ptr<SortieMidi> choisir_port_midi(const std::string& nom, std::ostream& erreurs) {
  std::string erreur;
  const std::vector<std::string> ports = lister_ports_midi(erreur);
  // The name goes on as the user gave it, since ouvrir strips the numbers itself.
  if (std::find(ports.begin(), ports.end(), sans_numeros(nom)) != ports.end()) return creer_sortie_port_alsa(nom);
  erreurs << "Port MIDI introuvable : " << nom << "\n";
  if (ports.empty()) {
    erreurs << "Aucun port MIDI disponible" << (erreur.empty() ? "" : " (" + erreur + ")") << ".\n";
  } else {
    erreurs << "Ports MIDI disponibles :\n";
    for (const std::string& port : ports) erreurs << "  " << port << "\n";
  }
  erreurs << "Le son passe par le synthétiseur intégré.\n";
  // Null tells the caller that no port was chosen; the explanation is already in erreurs.
  return nullptr;
}
