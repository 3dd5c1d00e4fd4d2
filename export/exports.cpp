// Placeholder bodies until the exports are built; replaced by the real ones.
#include "export/exports.h"

std::string adresse_produit() { return {}; }
void ecrire_ascii(const Cpiste&, const std::string&, const std::string&) {}
void ecrire_xhtml(const Cpiste&, const std::string&, const std::string&) {}
void exporter_ascii() {}
void exporter_xhtml() {}
