// A document may bring any word as a note's text or a code: the page escapes what
// would be markup, the text export writes it as it is.
#include <gtest/gtest.h>

#include "export/exports.h"
#include "export/outils_export.h"

namespace {

// As a file brings them: texts that are no fret stand on strings without pitch
// (7 to 12 here), in the packet's positions 1 to 6.
std::shared_ptr<Cpiste> piste_hostile() {
  auto piste = std::make_shared<Cpiste>(6);
  Cmesure* m = piste->ajouterMesure();
  CPaquet* p = m->ajouterPaquet("<i>N</i>");
  for (const char* t : {"<script>", "&amp;", "\"x\"", "", "", ""}) p->ajouterNote(p->Get_NbrNote() + 7, t);
  p = m->ajouterPaquet("C.");
  for (const char* t : {"12", "", "", "", "", "X"}) p->ajouterNote(p->Get_NbrNote() + 1, t);
  return piste;
}

TEST(ExportHostile, ThePageEscapesTheTextsOfTheDocument) {
  DossierTemporaire d;
  auto piste = piste_hostile();
  const std::string adresse = "https://example.org/?a=1&b=\"2\"";
  ecrire_xhtml(*piste, d.fichier("t.html"), adresse);
  ecrire_ascii(*piste, d.fichier("t.txt"), adresse);
  const auto page = lignes_crlf(lire_octets(d.fichier("t.html")));
  const auto texte = lignes_crlf(lire_octets(d.fichier("t.txt")));
  // first system: strings 1 to 3, then the durations line; the editor's own texts
  // (digits, "X", the codes) as they are
  EXPECT_EQ(page.at(23), "|--&lt;script&gt;-12--|<br />");
  EXPECT_EQ(page.at(24), "|--&amp;amp;----|<br />");
  EXPECT_EQ(page.at(25), "|--&quot;x&quot;----|<br />");
  EXPECT_EQ(page.at(28), "|----X--|<br />");
  EXPECT_EQ(page.at(29), "&nbsp;&nbsp;&nbsp;&lt;i&gt;N&lt;/i&gt;&nbsp;C.&nbsp;&nbsp;&nbsp;<br />");
  const std::string lien =
      "<a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">"
      "https://example.org/?a=1&amp;b=&quot;2&quot;</a>";
  EXPECT_NE(page.at(12).find(lien), std::string::npos) << page.at(12);
  for (const auto& l : page) {
    EXPECT_EQ(l.find("<script"), std::string::npos) << l;
    EXPECT_EQ(l.find("<i>N"), std::string::npos) << l;
  }
  EXPECT_EQ(texte.at(9), "|--<script>-12--|");
  EXPECT_EQ(texte.at(15), "   <i>N</i> C.   ");
}
}  // namespace
