#pragma once
// The start-up's document read ahead. The program starts reading the document of its
// command line on a thread of its own while Qt and the window start; the window's
// creation handler then takes the track read (through lire_document) if that reading
// went through without a single message, and otherwise reads the file again itself,
// as it always does, so that every message comes at its place.
//
// Until attendre_lecture_anticipee() has returned, that thread alone uses the score
// model (its cells, its notes, its measures): nothing else may make or touch a model
// object meanwhile. The window's creation handler waits for it before anything else
// (AttenteLectureAnticipee).
#include <optional>
#include <string>

// Starts reading nom on a thread of its own; nothing if a reading ahead is under way.
void anticiper_lecture(const std::string& nom);

// Waits for the reading ahead, when one was started: the model is the caller's again.
void attendre_lecture_anticipee();

// For the start-up: waits for the reading ahead as it is made, and forgets what is
// left of it as it goes, so that no later reading takes a track read long before.
class AttenteLectureAnticipee {
 public:
  AttenteLectureAnticipee() { attendre_lecture_anticipee(); }
  ~AttenteLectureAnticipee();
  AttenteLectureAnticipee(const AttenteLectureAnticipee&) = delete;
  AttenteLectureAnticipee& operator=(const AttenteLectureAnticipee&) = delete;
};

// For lire_document: the reading ahead of nom applied to the editing state as the
// reader applies its own (tempo, timer interval, track bar, then piste_1), and its
// result. Nothing when there was none for nom, or when it showed a message, failed,
// or the tempo is no longer the one it started from: the caller reads the file. The
// reading ahead is used up by the first call, whatever its name.
std::optional<bool> adopter_lecture_anticipee(const std::string& nom);

// What became of the latest reading ahead (tests): taken, read again by the reader
// (a message, another name), or left unused by the start-up.
enum class IssueAnticipation { aucune, adoptee, relue, oubliee };
IssueAnticipation issue_lecture_anticipee();
