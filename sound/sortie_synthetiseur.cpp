#include "sound/sorties.h"

namespace {
// Stands until the FluidSynth output is in: an output that cannot open.
class SortieIndisponible : public SortieMidi {
 public:
  int ouvrir() override { return 1; }
  int envoyer(std::uint32_t) override { return 1; }
  int fermer() override { return 0; }
  std::string erreur_texte(int) const override { return "Synthétiseur non disponible"; }
};
}  // namespace

std::unique_ptr<SortieMidi> creer_sortie_synthetiseur() { return std::make_unique<SortieIndisponible>(); }
std::unique_ptr<SortieMidi> creer_sortie_port_alsa(const std::string&) {
  return std::make_unique<SortieIndisponible>();
}
std::vector<std::string> lister_ports_midi(std::string& erreur) {
  erreur = "Aucun séquenceur ALSA";
  return {};
}
