/*
 * Reads one document on a worker thread and hands each result over at most once. anticiper_lecture
 * starts the thread, which fills an Anticipation held in a static EnCours;
 * adopter_lecture_anticipee joins it and, if the reading went through silently, moves its track
 * into piste_1. No lock guards the shared fields: the join is what lets the other thread read
 * them.
 */
#include "document/lecture_anticipee.h"

#include <memory>
#include <thread>
#include <utility>

#include "document/etat.h"
#include "document/lecture.h"
#include "platform/fenetre.h"
#include "platform/message.h"

namespace {

// The tempo that lire_document meets at start-up: the new document's.
constexpr int TEMPO_AU_DEPART = 120;

struct Anticipation {
  std::string nom;
  std::thread fil;
  int tempo = TEMPO_AU_DEPART;
  std::shared_ptr<Cpiste> piste;
  bool complete = false;
  bool sans_message = false;

  void lire() {
    bool message = false;
    CaptureMessages capture([&message](const std::string&) { message = true; });
    try {
      complete = lire_document_hors_etat(nom, tempo, piste);
      sans_message = !message;
    } catch (...) {
      // An exception leaving a thread's function would end the program; caught here, it only makes
      // adopter_lecture_anticipee refuse the result.
      sans_message = false;
    }
    // not used: released here, while the window is still being made
    if (!sans_message) piste.reset();
  }
};

// Joined at the latest when the program ends.
struct EnCours {
  std::unique_ptr<Anticipation> a;
  IssueAnticipation issue = IssueAnticipation::aucune;
  ~EnCours() {
    if (a && a->fil.joinable()) a->fil.join();
  }
};

EnCours& en_cours() {
  static EnCours e;
  return e;
}

}  // namespace

void anticiper_lecture(const std::string& nom) {
  EnCours& e = en_cours();
  if (e.a) return;
  e.a = std::make_unique<Anticipation>();
  e.a->nom = nom;
  // The thread gets the address of the heap object, which stays the same when
  // adopter_lecture_anticipee moves the unique_ptr out.
  Anticipation* a = e.a.get();
  try {
    a->fil = std::thread([a] { a->lire(); });
  } catch (const std::system_error&) {
    e.a.reset();  // no thread: the creation handler reads the file itself
  }
}

void attendre_lecture_anticipee() {
  EnCours& e = en_cours();
  if (e.a && e.a->fil.joinable()) e.a->fil.join();
}

AttenteLectureAnticipee::~AttenteLectureAnticipee() {
  EnCours& e = en_cours();
  if (!e.a) return;
  e.a.reset();  // joined already
  e.issue = IssueAnticipation::oubliee;
}

std::optional<bool> adopter_lecture_anticipee(const std::string& nom) {
  EnCours& e = en_cours();
  if (!e.a) return std::nullopt;
  attendre_lecture_anticipee();
  std::unique_ptr<Anticipation> a = std::move(e.a);
  // complete is not tested: a silent reading that stopped early is adopted too, and the caller
  // gets its false.
  if (a->nom != nom || !a->sans_message || tempo != TEMPO_AU_DEPART) {
    e.issue = IssueAnticipation::relue;
    return std::nullopt;
  }
  e.issue = IssueAnticipation::adoptee;
  tempo = a->tempo;
  appliquer_intervalle_timer();
  if (Form1) Form1->set_position_tempo(tempo);
  piste_1 = std::move(a->piste);
  return a->complete;
}

IssueAnticipation issue_lecture_anticipee() { return en_cours().issue; }
