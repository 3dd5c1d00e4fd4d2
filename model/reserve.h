#pragma once
// Cells of one size for the many small objects of a large document (notes, packets):
// blocks of cells without a heap header each; a cell given back goes on a free list,
// kept for the next object. Single-threaded, as the whole model. Under
// AddressSanitizer every object comes from the heap, so that the sanitizer sees each
// one.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/memoire.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_SANS_RESERVE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_SANS_RESERVE 1
#endif
#endif

template <std::size_t Taille, std::size_t Alignement>
class Reserve {
 public:
  // Never destroyed: objects of program-wide tracks are released after every static.
  static Reserve& instance() {
    static Reserve* r = new Reserve;
    return *r;
  }

  void* prendre(std::size_t taille) {
#ifndef CORVANE_SANS_RESERVE
    if (taille == Taille) {
      if (libres_) {
        Case* c = libres_;
        libres_ = c->suivante;
        return c;
      }
      if (neuve_ == fin_) remplir();
      return neuve_++;
    }
#endif
    return ::operator new(taille);
  }

  void rendre(void* p, [[maybe_unused]] std::size_t taille) noexcept {
    if (!p) return;
#ifndef CORVANE_SANS_RESERVE
    if (taille == Taille) {
      Case* c = static_cast<Case*>(p);
      c->suivante = libres_;
      libres_ = c;
      return;
    }
#endif
    ::operator delete(p);
  }

  // Bytes of the cells that are free (memory accounting).
  std::size_t octets_libres() const {
    std::size_t n = static_cast<std::size_t>(fin_ - neuve_);
    for (const Case* c = libres_; c; c = c->suivante) ++n;
    return n * Taille;
  }

 private:
  union Case {
    Case* suivante;
    alignas(Alignement) unsigned char octets[Taille];
  };

  // A new block's cells are handed out in order, as they are: neither cleared nor
  // linked beforehand, each is first written by the object made in it.
  [[gnu::noinline]] void remplir() {
    auto bloc = std::make_unique_for_overwrite<Case[]>(taille_bloc_);
    placer_en_memoire(bloc.get(), taille_bloc_ * sizeof(Case));  // written whole soon
    neuve_ = bloc.get();
    fin_ = neuve_ + taille_bloc_;
    blocs_.push_back(std::move(bloc));
    // up to blocks of 4 MB, which large pages can serve
    if (taille_bloc_ * Taille < (std::size_t{4} << 20)) taille_bloc_ *= 2;
  }

  Case* libres_ = nullptr;  // cells given back, the next one first
  Case* neuve_ = nullptr;   // the cells of the latest block never handed out yet
  Case* fin_ = nullptr;
  std::vector<std::unique_ptr<Case[]>> blocs_;
  std::size_t taille_bloc_ = 64;
};
