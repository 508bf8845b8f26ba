#pragma once
// Orientations as turns of the picture: combined one after another, and named by their EXIF
// number (1-8).
namespace vantorel::pictures {

// Whether the orientation `exif` (1-8) makes the picture's width its height.
constexpr bool swaps_sides(int exif) {
  return exif >= 5 && exif <= 8;
}

// Every turn and mirror of a rectangle is a number of clockwise quarter turns followed, or
// not, by a mirror left-right.
class Turn {
 public:
  static constexpr Turn anticlockwise(int quarters) { return Turn((4 - quarters % 4) % 4, false); }
  static constexpr Turn mirror_left_right() { return Turn(0, true); }
  static constexpr Turn mirror_top_bottom() { return Turn(2, true); }

  constexpr Turn() = default;
  // This turn, then `next`.
  constexpr Turn then(Turn next) const {
    // A quarter turn after a mirror goes the other way round.
    const int quarters = mirrored_ ? quarters_ - next.quarters_ : quarters_ + next.quarters_;
    return Turn(((quarters % 4) + 4) % 4, mirrored_ != next.mirrored_);
  }
  constexpr int orientation() const {
    constexpr int kPlain[] = {1, 6, 3, 8};
    constexpr int kMirrored[] = {2, 5, 4, 7};
    return mirrored_ ? kMirrored[quarters_] : kPlain[quarters_];
  }

 private:
  constexpr Turn(int quarters, bool mirrored) : quarters_(quarters), mirrored_(mirrored) {}
  int quarters_ = 0;
  bool mirrored_ = false;
};

}  // namespace vantorel::pictures
