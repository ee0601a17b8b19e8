#pragma once

// Every picture of the replayer table, drawn in code once at start-up for
// the four themes: the cards (two- and four-colour), the card backs and
// board placeholders, the seat backgrounds (normal, next to act, winner,
// loser, folded and busted by row), the bet chips and pot rows for every
// amount, the dealer buttons, the table felts, the pot panels, the welcome
// banners and the playback buttons. Pictures are looked up by the names the
// table logic uses (with or without ".png"); an unknown name gives an empty
// picture.

#include <QPixmap>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::replayer {

class TableArt {
 public:
  // Draws every picture at `scale` device pixels per point (2 keeps them
  // sharp when the table is shown at twice its size in points), on a few
  // threads.
  explicit TableArt(double scale = 2.0);
  // One set of pictures for the whole program, drawn on first use (main
  // thread) at the screen's scale.
  static std::shared_ptr<const TableArt> shared();
  // Device pixels per point for the program's pictures: one and a half
  // times the screen's pixel ratio, so a table shown somewhat larger than
  // its size stays sharp.
  static double screenScale();

  // The picture of a name; an empty pixmap for "" or an unknown name.
  const QPixmap& image(std::string_view name) const;
  bool has(std::string_view name) const;
  std::vector<std::string> names() const;
  size_t size() const { return images_.size(); }
  double scale() const { return scale_; }

  // Writes every picture as "<name>.png" into `folder`; false when one
  // could not be written.
  bool dump(const QString& folder) const;

 private:
  void add(std::string name, QPixmap pixmap);
  double scale_;
  std::unordered_map<std::string, QPixmap> images_;
};

}  // namespace tarnwick::replayer
