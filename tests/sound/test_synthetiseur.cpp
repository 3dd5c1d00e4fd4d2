// The real outputs: the built-in synthesizer rendered offline, and the failures
// of both outputs on a machine without sound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sound/LittleMidi.h"
#include "sound/sortie_synthetiseur.h"
#include "sound/sorties.h"
#include "support/analyse_son.h"
#include "support/enregistreur_messages.h"

namespace {

using namespace std::chrono_literals;

// Makes the synthesizer the unit's output and returns it.
SortieSynthetiseur& installer_synthetiseur(OptionsSynthetiseur options) {
  auto sortie = std::make_unique<SortieSynthetiseur>(std::move(options));
  // The reference is taken before the pointer is handed over, since sortie can't be relied on
  // after the move. Callers may use it only while this output is the chosen one.
  SortieSynthetiseur& reference = *sortie;
  midi_choisir_sortie(std::move(sortie));
  // Cleared after the switch, so that the messages a test compares come from the new output alone.
  midi_erreur.clear();
  return reference;
}

OptionsSynthetiseur hors_ligne() {
  OptionsSynthetiseur options;
  options.hors_ligne = true;
  return options;
}

// Mono mix of the next seconds of sound.
std::vector<float> rendre(SortieSynthetiseur& synth, double secondes) {
  // The count is truncated to whole samples: 0.5 s at 44100 Hz would give 22050. Successive calls
  // continue the same sound, which lets a test render a note first and its decay next.
  const int nbr = static_cast<int>(secondes * synth.frequence_echantillonnage());
  std::vector<float> gauche(nbr), droite(nbr), mono(nbr);
  EXPECT_TRUE(synth.rendre(gauche.data(), droite.data(), nbr));
  for (int i = 0; i < nbr; ++i) mono[i] = 0.5f * (gauche[i] + droite[i]);
  return mono;
}

class SynthetiseurTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The output is dropped before the check, so a message box raised while it goes away is
    // counted too; boites is a member and still holds the handler at this point.
    midi_choisir_sortie(nullptr);
    EXPECT_TRUE(boites.messages.empty());
  }
  EnregistreurMessages boites;
};

TEST_F(SynthetiseurTest, LaNote69SonneA440HzPuisSeTaitApresLaCoupure) {
  SortieSynthetiseur& synth = installer_synthetiseur(hors_ligne());
  midi_ouvrir();
  ASSERT_TRUE(midi_ouvert) << midi_erreur;
  // sent while the SoundFont is still loading: kept and applied once it is
  midi_changer_instrument(27);
  ASSERT_TRUE(synth.attendre_pret(60s)) << midi_erreur;
  midi_jouer_cordes(69, PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE);
  const std::vector<float> note = rendre(synth, 0.5);
  const int f = synth.frequence_echantillonnage();
  // The first tenth of a second is left out, so that the attack doesn't disturb the pitch
  // measurement; 0.4 s of held sound remain.
  const std::vector<float> tenue(note.begin() + f / 10, note.end());
  EXPECT_NEAR(fondamentale(tenue, f), 440.0, 3.0);
  const double niveau = efficace(note, f / 10, note.size());
  EXPECT_GT(niveau, 0.005);

  midi_couper_notes();
  // A whole second is rendered to let the note die away, but only its last tenth is measured. It
  // must be under a thousandth of the held level, that is 60 dB below it.
  const std::vector<float> apres = rendre(synth, 1.0);
  EXPECT_LT(efficace(apres, apres.size() - f / 10, apres.size()), niveau / 1000);
  EXPECT_EQ(midi_erreur, "");
}

TEST_F(SynthetiseurTest, UnProgrammeEnvoyeAvantLeChargementPrendEffet) {
  // The same note after program 27 sent before and after the loading, and after
  // program 0: the first two sound the same, the third differs.
  auto jouer = [](int programme, bool avant) {
    // Each call installs a new synthesizer, so no program or ringing note carries over from one
    // rendering to the next.
    SortieSynthetiseur& synth = installer_synthetiseur(hors_ligne());
    midi_ouvrir();
    if (avant) midi_changer_instrument(static_cast<std::uint8_t>(programme));
    EXPECT_TRUE(synth.attendre_pret(60s));
    if (!avant) midi_changer_instrument(static_cast<std::uint8_t>(programme));
    midi_jouer_cordes(PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE, 50, PAS_DE_NOTE, PAS_DE_NOTE);
    return rendre(synth, 0.3);
  };
  const std::vector<float> avant = jouer(27, true);
  const std::vector<float> apres = jouer(27, false);
  const std::vector<float> piano = jouer(0, false);
  // Largest absolute difference between samples at the same index. The three renderings use the
  // same options and duration, so avant.size() bounds them all.
  double ecart_meme = 0, ecart_piano = 0;
  for (std::size_t i = 0; i < avant.size(); ++i) {
    ecart_meme = std::max(ecart_meme, double(std::fabs(avant[i] - apres[i])));
    ecart_piano = std::max(ecart_piano, double(std::fabs(avant[i] - piano[i])));
  }
  // The two limits lie a factor of 100 apart: tiny numeric differences pass as the same sound,
  // while another instrument must differ clearly.
  EXPECT_LT(ecart_meme, 1e-4);
  EXPECT_GT(ecart_piano, 1e-2);
}

// Every operation after a failed opening does nothing and says nothing more.
void verifier_sans_effet() {
  // Copied first and compared at the end, which shows that none of the calls below replaced,
  // extended or cleared the message of the failed opening.
  const std::string erreur = midi_erreur;
  midi_changer_instrument(27);
  // 200 lies outside the MIDI program range 0 to 127; even that must not produce a message here.
  midi_changer_instrument(200);
  midi_jouer_cordes(64, 59, 55, 50, 45, 40);
  midi_couper_notes();
  midi_fermer();
  EXPECT_FALSE(midi_ouvert);
  EXPECT_EQ(midi_erreur, erreur);
}

TEST_F(SynthetiseurTest, SansPeripheriqueAudioLOuvertureEchoueSansBruit) {
  OptionsSynthetiseur options;
  // Both ways out are pointed at things that don't exist, and hors_ligne is not set, so the
  // opening has to look for a real device and fail on each one.
  options.serveur_pulseaudio = "unix:/nonexistent/corvane-essai";
  options.peripherique_alsa = "hw:CARD=CorvaneAbsente";
  installer_synthetiseur(options);
  testing::internal::CaptureStderr();
  midi_ouvrir();
  midi_ouvrir();  // the window tries again each time it becomes active
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(console, "");
  EXPECT_FALSE(midi_ouvert);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // text depends on the system's libraries and is checked only for the name PulseAudio.
  EXPECT_EQ(midi_erreur.rfind("Aucune sortie audio (pulseaudio, alsa) : ", 0), 0u) << midi_erreur;
  EXPECT_NE(midi_erreur.find("PulseAudio"), std::string::npos) << midi_erreur;
  EXPECT_LE(midi_erreur.size(), 255u);
  verifier_sans_effet();
}

TEST_F(SynthetiseurTest, SansPoliceLOuvertureEchoue) {
  OptionsSynthetiseur options = hors_ligne();
  options.polices = {"/nonexistent/corvane.sf2", "/nonexistent/corvane.sf3"};
  installer_synthetiseur(options);
  midi_ouvrir();
  EXPECT_FALSE(midi_ouvert);
  EXPECT_EQ(midi_erreur, "Aucune police General MIDI trouvée : /nonexistent/corvane.sf2, /nonexistent/corvane.sf3");
  verifier_sans_effet();
}

// A temporary folder, removed with everything in it.
class DossierTemporaire {
 public:
  // The process id keeps test programs running at the same time apart. Within one process the name
  // is the same each time, so only one such folder may exist at once.
  DossierTemporaire()
      : chemin_(std::filesystem::temp_directory_path() / ("corvane-son-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(chemin_);
  }
  ~DossierTemporaire() { std::filesystem::remove_all(chemin_); }
  std::string fichier(const std::string& nom, const std::string& contenu) const {
    const std::filesystem::path chemin = chemin_ / nom;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its name is given to the synthesizer.
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin.string();
  }

 private:
  std::filesystem::path chemin_;
};

// Builds the 12 bytes that open a SoundFont: RIFF, the size as four bytes with the lowest first,
// then sfbk. For 100000 (0x186A0) the size bytes are A0 86 01 00.
std::string entete_riff(std::uint32_t taille) {
  std::string t = "RIFF";
  for (int i = 0; i < 4; ++i) t.push_back(static_cast<char>((taille >> (8 * i)) & 0xFF));
  return t + "sfbk";
}

TEST_F(SynthetiseurTest, PoliceAbimeeRefuseeALOuverture) {
  DossierTemporaire dossier;
  struct Cas {
    std::string nom, contenu, raison;
  };
  // Each content fails for a different reason: 22 bytes of text without the RIFF mark, a file of
  // only 4 bytes, and a header announcing 100000 bytes in a file that holds 16.
  const Cas cas[] = {
      {"texte.sf2", "pas du tout une police", "pas une police SoundFont"},
      {"court.sf2", "RIFF", "fichier trop court"},
      {"tronquee.sf2", entete_riff(100000) + "LIST", "fichier tronqué"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string chemin = dossier.fichier(c.nom, c.contenu);
    OptionsSynthetiseur options = hors_ligne();
    // This replaces the default list, so there is no other font to fall back on and the opening
    // must fail.
    options.polices = {chemin};
    installer_synthetiseur(options);
    testing::internal::CaptureStderr();
    midi_ouvrir();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(midi_ouvert);
    EXPECT_EQ(midi_erreur, "Police General MIDI illisible : " + chemin + " : " + c.raison);
    verifier_sans_effet();
  }
}

TEST_F(SynthetiseurTest, UnePoliceAbimeeCedeLaPlaceALaSuivante) {
  DossierTemporaire dossier;
  OptionsSynthetiseur options = hors_ligne();
  // The damaged file comes first and the first default font second, so this test needs that
  // default font on the machine.
  options.polices = {dossier.fichier("abimee.sf2", "abimée"), OptionsSynthetiseur{}.polices[0]};
  SortieSynthetiseur& synth = installer_synthetiseur(options);
  midi_ouvrir();
  EXPECT_TRUE(midi_ouvert);
  EXPECT_EQ(synth.police(), options.polices[1]);
  EXPECT_TRUE(synth.attendre_pret(60s));
}

TEST_F(SynthetiseurTest, EchecDuChargementSignaleUneFoisPuisSilence) {
  // Passes the header check, fails inside FluidSynth on the loading thread.
  DossierTemporaire dossier;
  // The body is 4 + 4 + 24 = 32 bytes. The RIFF size also counts the 4 bytes of sfbk, hence 36,
  // which agrees with the real length of the file; only the content of the list is nonsense.
  const std::string corps = "LIST" + std::string(4, '\0') + std::string(24, 'x');
  const std::string chemin = dossier.fichier("interieur.sf2", entete_riff(4 + corps.size()) + corps);
  OptionsSynthetiseur options = hors_ligne();
  options.polices = {chemin};
  SortieSynthetiseur& synth = installer_synthetiseur(options);
  testing::internal::CaptureStderr();  // the DLS loader FluidSynth tries next writes a GLib warning
  midi_ouvrir();
  // The opening succeeds because the fault is met only later, during loading; attendre_pret is
  // what reveals it.
  EXPECT_TRUE(midi_ouvert);
  EXPECT_FALSE(synth.attendre_pret(60s));
  testing::internal::GetCapturedStderr();
  // Sent before the message is checked, so the error may be reported by this call as well as by
  // the wait above.
  midi_changer_instrument(27);
  EXPECT_EQ(midi_erreur.rfind("Police General MIDI illisible : " + chemin + " : ", 0), 0u) << midi_erreur;
  // Once the message has been seen and cleared, further calls must leave it empty: the failure is
  // told once, not at each note.
  midi_erreur.clear();
  midi_jouer_cordes(64, 59, 55, 50, 45, 40);
  midi_changer_instrument(27);
  EXPECT_EQ(midi_erreur, "");
  midi_fermer();
  EXPECT_FALSE(midi_ouvert);
}

// Without /dev/snd/seq, as in CI. On a machine that has one, ALSA is pointed at an
// empty configuration, which leaves it without any sequencer.
class SansSequenceur {
 public:
  SansSequenceur() {
    // Nothing to change on such a machine: fichier_ stays empty, and the destructor takes that as
    // the sign that the environment was left alone.
    if (!std::filesystem::exists("/dev/snd/seq")) return;
    const char* ancien = std::getenv("ALSA_CONFIG_PATH");
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    if (ancien != nullptr) ancien_ = ancien;
    fichier_ = std::filesystem::temp_directory_path() / ("corvane-alsa-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(fichier_) << "\n";
    ::setenv("ALSA_CONFIG_PATH", fichier_.c_str(), 1);
  }
  ~SansSequenceur() {
    if (fichier_.empty()) return;
    // A variable that was set, even to an empty text, gets its value back; one that was absent is
    // removed again.
    if (ancien_)
      ::setenv("ALSA_CONFIG_PATH", ancien_->c_str(), 1);
    else
      ::unsetenv("ALSA_CONFIG_PATH");
    std::filesystem::remove(fichier_);
  }

 private:
  std::filesystem::path fichier_;
  std::optional<std::string> ancien_;
};

TEST_F(SynthetiseurTest, SansSequenceurLePortAlsaEchoueSansBruit) {
  // Declared first so that the changed environment covers both the opening and the listing of
  // ports, and is restored only when the test ends.
  SansSequenceur sans;
  midi_choisir_sortie(creer_sortie_port_alsa("Corvane essai:port absent 128:0"));
  midi_erreur.clear();
  testing::internal::CaptureStderr();
  midi_ouvrir();
  std::string erreur_liste;
  const std::vector<std::string> ports = lister_ports_midi(erreur_liste);
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(console, "");
  EXPECT_FALSE(midi_ouvert);
  EXPECT_EQ(midi_erreur.rfind("Séquenceur ALSA indisponible : ", 0), 0u) << midi_erreur;
  EXPECT_GT(midi_erreur.size(), std::string("Séquenceur ALSA indisponible : ").size());
  EXPECT_LE(midi_erreur.size(), 255u);
  EXPECT_TRUE(ports.empty());
  EXPECT_EQ(erreur_liste.rfind("Séquenceur ALSA indisponible : ", 0), 0u) << erreur_liste;
  verifier_sans_effet();
}

}  // namespace

// ---- what is struck while the SoundFont loads ----

namespace {

struct CasAttente {
  const char* nom;
  std::vector<std::vector<int>> frappes;  // each a strike of string 1 (a note) or a stop ({})
  double hauteur;                         // what is heard once loaded, 0 for silence
};

TEST_F(SynthetiseurTest, CeQuiEstFrappePendantLeChargementSonneEnsuite) {
  // Notes are MIDI numbers: 69 is 440 Hz, and 64, five semitones lower, is 440 / 2^(5/12) = 329.63
  // Hz.
  const CasAttente cas[] = {
      {"une frappe sonne une fois chargée", {{69}}, 440.0},
      {"la dernière frappe remplace les précédentes", {{69}, {64}}, 329.63},
      {"un arrêt efface la frappe", {{69}, {}}, 0},
      {"une frappe après l'arrêt sonne", {{64}, {}, {69}}, 440.0},
  };
  for (const CasAttente& c : cas) {
    SCOPED_TRACE(c.nom);
    SortieSynthetiseur& synth = installer_synthetiseur(hors_ligne());
    midi_ouvrir();
    ASSERT_TRUE(midi_ouvert) << midi_erreur;
    // A wait of zero only asks for the state. If the font were already loaded, the strikes below
    // would not be tested as waiting ones.
    ASSERT_FALSE(synth.attendre_pret(0ms));  // the SoundFont takes far longer than this
    midi_changer_instrument(27);
    for (const std::vector<int>& f : c.frappes) {
      if (f.empty()) {
        midi_couper_notes();
      } else {
        midi_jouer_cordes(static_cast<std::uint8_t>(f[0]), PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE,
                          PAS_DE_NOTE);
      }
    }
    ASSERT_TRUE(synth.attendre_pret(60s)) << midi_erreur;
    const std::vector<float> son = rendre(synth, 0.5);
    const int f = synth.frequence_echantillonnage();
    const double niveau = efficace(son, f / 10, son.size());
    // Silence has no pitch to measure, so only the level is checked in that case.
    if (c.hauteur == 0) {
      EXPECT_LT(niveau, 1e-4);
    } else {
      EXPECT_GT(niveau, 0.005);
      EXPECT_NEAR(fondamentale(std::vector<float>(son.begin() + f / 10, son.end()), f), c.hauteur, 3.0);
    }
    EXPECT_EQ(midi_erreur, "");
  }
}

// ---- opening the audio: a server that does not answer, none at all ----

// A socket in place of a sound server: it takes connections and never answers, as
// a stopped server does; or, when the test closes them (fermer_connexions), it
// turns every client away.
class ServeurFactice {
 public:
  ServeurFactice() : chemin_(std::filesystem::temp_directory_path() / ("corvane-muet-" + std::to_string(::getpid()))) {
    // Non-blocking, so that accept returns at once when no client is waiting; the loop in
    // fermer_connexions relies on this to end.
    prise_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::snprintf(adresse.sun_path, sizeof adresse.sun_path, "%s", chemin_.c_str());
    // A socket file left by an earlier run would make bind fail.
    std::filesystem::remove(chemin_);
    // Once listen has succeeded, the system completes connections by itself, so a client gets
    // connected and then waits for an answer that nobody sends.
    if (::bind(prise_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(prise_, 8) != 0) {
      ::close(prise_);
      prise_ = -1;
    }
  }
  ~ServeurFactice() {
    if (prise_ >= 0) ::close(prise_);
    // Closing a Unix socket leaves its file in place, so it is removed separately.
    std::filesystem::remove(chemin_);
  }
  bool pret() const { return prise_ >= 0; }
  std::string adresse() const { return "unix:" + chemin_.string(); }
  // Closes the connections that came; how many came so far.
  int fermer_connexions() {
    for (int client; (client = ::accept(prise_, nullptr, nullptr)) >= 0;) {
      ::close(client);
      ++connexions_;
    }
    // The total since construction, not the number closed by this call.
    return connexions_;
  }

 private:
  std::filesystem::path chemin_;
  int prise_ = -1;
  int connexions_ = 0;
};

// Waits (at most 20 s) until the output's opening has a verdict, doing pendant
// meanwhile.
EtatSon attendre_verdict(const std::function<void()>& pendant = {}) {
  // The steady clock is not affected by changes of the system time. When the 20 s run out,
  // en_attente is returned and the caller's comparison fails instead of the test hanging.
  const auto fin = std::chrono::steady_clock::now() + 20s;
  EtatSon etat = midi_etat_son();
  while (etat == EtatSon::en_attente && std::chrono::steady_clock::now() < fin) {
    if (pendant) pendant();
    std::this_thread::sleep_for(5ms);
    etat = midi_etat_son();
  }
  return etat;
}

TEST_F(SynthetiseurTest, UnServeurQuiNeRepondPasNeRetientPersonne) {
  ServeurFactice serveur;
  ASSERT_TRUE(serveur.pret());
  for (bool differee : {true, false}) {
    SCOPED_TRACE(differee ? "on a thread of its own" : "waiting for it");
    OptionsSynthetiseur options;
    options.serveur_pulseaudio = serveur.adresse();
    options.peripherique_alsa = "hw:CARD=CorvaneAbsente";
    options.differee = differee;
    // A short limit keeps the test quick; the server never answers, so each of the two passes has
    // to run into it.
    options.audio.delai = 300ms;
    installer_synthetiseur(options);
    midi_ouvrir();
    if (differee) {
      // Open at once; what is sent meanwhile is taken without a word.
      EXPECT_TRUE(midi_ouvert);
      midi_changer_instrument(27);
      midi_jouer_cordes(64, 59, 55, 50, 45, 40);
      EXPECT_EQ(midi_erreur, "");
      EXPECT_EQ(attendre_verdict(), EtatSon::muet);
    } else {
      // Without differee, midi_ouvrir itself waits for the verdict, so the failure is already
      // visible when it returns.
      EXPECT_FALSE(midi_ouvert);
    }
    // ALSA is not tried: on a desktop it goes to the same server.
    EXPECT_EQ(midi_erreur, "Le serveur de son ne répond pas : PulseAudio");
    midi_fermer();
    EXPECT_FALSE(midi_ouvert);
  }
}

TEST_F(SynthetiseurTest, UnServeurQuiRefuseEchoueEnDifereEtLActivationSuivanteRessaie) {
  ServeurFactice serveur;
  ASSERT_TRUE(serveur.pret());
  OptionsSynthetiseur options;
  options.serveur_pulseaudio = serveur.adresse();
  options.peripherique_alsa = "hw:CARD=CorvaneAbsente";
  options.differee = true;
  installer_synthetiseur(options);
  testing::internal::CaptureStderr();
  midi_ouvrir();
  EXPECT_TRUE(midi_ouvert);
  // The server only turns clients away when asked to, so its connections are closed again and
  // again during the wait.
  EXPECT_EQ(attendre_verdict([&] { serveur.fermer_connexions(); }), EtatSon::muet);
  // This also collects a connection that came after the last round of the wait. A total of 1 means
  // one attempt per opening, and 2 is expected after the second.
  EXPECT_EQ(serveur.fermer_connexions(), 1);
  const std::string premiere = midi_erreur;
  EXPECT_EQ(premiere.rfind("Aucune sortie audio (pulseaudio, alsa) : PulseAudio : ", 0), 0u) << premiere;
  midi_ouvrir();  // the window becomes active again: a new opening
  EXPECT_EQ(attendre_verdict([&] { serveur.fermer_connexions(); }), EtatSon::muet);
  EXPECT_EQ(serveur.fermer_connexions(), 2);
  EXPECT_EQ(midi_erreur, premiere);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  midi_fermer();
}

TEST_F(SynthetiseurTest, UnPortInconnuLaissePlaceAuSynthetiseur) {
  SansSequenceur sans;
  std::ostringstream erreurs;
  // The null result leaves the caller without a port output, and the text written to erreurs says
  // that the synthesizer is used instead.
  EXPECT_EQ(choisir_port_midi("Corvane absent", erreurs), nullptr);
  const std::string texte = erreurs.str();
  EXPECT_EQ(texte.rfind("Port MIDI introuvable : Corvane absent\nAucun port MIDI disponible (Séquenceur ALSA "
                        "indisponible : ",
                        0),
            0u)
      << texte;
  // The reason given by ALSA varies between systems, so the text is checked in two pieces, before
  // and after it.
  EXPECT_NE(texte.find(").\nLe son passe par le synthétiseur intégré.\n"), std::string::npos) << texte;
}

}  // namespace
