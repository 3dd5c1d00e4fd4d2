#pragma once
// The score model notes here every change it undergoes, so that what is worked out
// from the model and kept between repaints (the drawing's layout of each measure)
// knows what to work out again.
//
// Every operation of Cnote, CPaquet, Cmesure and Cpiste that changes what the object
// holds notes that object, and every new object notes itself as it is made (an
// object made where another was freed is then never taken for the old one). Code
// that changes a model object without one of those operations must note it too.
#include <array>
#include <cstddef>
#include <cstdint>

class JournalModifications {
 public:
  // How many of the latest changes are kept; a reader further behind redoes everything.
  static constexpr std::size_t TAILLE = 64;

  void noter(const void* objet) {
    ++version_;
    objets_[static_cast<std::size_t>(version_ % TAILLE)] = objet;
  }

  // Grows by one at every noted change.
  std::uint64_t version() const { return version_; }

  // Calls f(objet) for each object noted after version depuis, oldest first (an
  // object may come more than once; it may have been destroyed since: compare it,
  // never follow it). False, with nothing called, when some of those changes are no
  // longer kept.
  template <typename F>
  bool depuis(std::uint64_t depuis, F&& f) const {
    if (version_ - depuis > TAILLE) return false;
    for (std::uint64_t v = depuis + 1; v <= version_; ++v) f(objets_[static_cast<std::size_t>(v % TAILLE)]);
    return true;
  }

 private:
  std::uint64_t version_ = 0;
  std::array<const void*, TAILLE> objets_{};
};

// The one journal of the program's model (single-threaded, as the whole model).
inline JournalModifications journal_modifications;

inline void noter_modification(const void* objet) { journal_modifications.noter(objet); }
