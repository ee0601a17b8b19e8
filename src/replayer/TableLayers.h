#pragma once

// The replayer table as a tree of layers: one root with 173 layers in a
// fixed order (dealer button, board cards, hole cards, seat backgrounds and
// texts, playback message, welcome banner, chips, pots, made hands), each
// with a place, size, depth, opacity, picture or text, as the table's logic
// last set them. The view draws this tree and mirrors every change.
//
// A change is made in a transaction: without one, a place, size or opacity
// moves over the default time (implicit animation); inside one it moves
// over the transaction's time, or at once when its actions are disabled.
// Pictures, texts and depths always switch at once. Every change is also
// written to a list, in order, which the view takes and plays back, so two
// changes of one property in one turn (a reset to the muck, then a deal from
// it) both reach the screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replayer/ReplayerTypes.h"
#include "replayer/TableLayout.h"
#include "settings/Theme.h"

namespace tarnwick::replayer {

// The default time of an implicit animation.
inline constexpr double kImplicitAnimationSeconds = 0.25;

enum class LayerKind : uint8_t { Plain, Text };
enum class TextAlign : uint8_t { Left, Centre, Right };

// A run of text in one colour; a span without a colour takes the layer's.
struct TextSpan {
  std::string text;
  std::optional<Rgba> colour;
  bool operator==(const TextSpan&) const = default;
};

struct Layer {
  LayerKind kind = LayerKind::Plain;
  TablePoint position;          // lower left corner
  double width = 0, height = 0;
  double z = 0;
  double opacity = 1;
  std::string contents;         // a picture name; "" shows none
  // Plain layers.
  std::optional<Rgba> background, border;
  double borderWidth = 0, cornerRadius = 0;
  double shadowOpacity = 0, shadowRadius = 0;
  // Text layers.
  std::vector<TextSpan> text;
  Rgba foreground = TableColours::white;
  double fontSize = 11;
  bool bold = true;
  TextAlign align = TextAlign::Left;
  std::string toolTip;          // shown on hover (a seat's whole name when cut)

  std::string plainText() const;
};

// The layers by role; per-seat families hold ten layers, display slot 0
// first. The numbers are the layers' indices in the tree.
namespace layer {
inline constexpr int kDealerButton = 0;
inline constexpr int kBoardCard = 1;       // 1-5: flop 1-3, turn, river
inline constexpr int kHoleCard1 = 6;       // 6-15
inline constexpr int kHoleCard2 = 16;      // 16-25
inline constexpr int kBackground = 26;
inline constexpr int kName = 36;
inline constexpr int kBet = 46;            // the action text under the name
inline constexpr int kWinPercent = 56;
inline constexpr int kTiePercent = 66;
inline constexpr int kWinLabel = 76;
inline constexpr int kTieLabel = 86;
inline constexpr int kMessageText = 96;
inline constexpr int kMessageBorder = 97;
inline constexpr int kWelcomeBanner = 98;
inline constexpr int kChipText = 99;
inline constexpr int kChipImage = 109;
inline constexpr int kMoreChipsImage = 119;
inline constexpr int kWinChipsImage = 129;
inline constexpr int kWinChipsText = 139;
inline constexpr int kPotChips = 149;      // 149-152: pots 1-4
inline constexpr int kMadeHandText = 153;
inline constexpr int kMadeHandImage = 163;
inline constexpr int kCount = 173;
}  // namespace layer

// Which property a change sets.
enum class LayerProperty : uint8_t {
  Position,
  Size,
  Opacity,
  Contents,
  Text,
  Z,
  Foreground,
  Style,  // background, border, corner radius, shadow, font, alignment
};

struct LayerChange {
  int16_t layer = 0;
  LayerProperty property = LayerProperty::Position;
  // How long the view takes to reach the new value; 0 at once.
  double seconds = 0;
  // The new value (for Position and Size the pair, for Opacity and Z the
  // first number; pictures, texts and styles are read from the layer).
  double a = 0, b = 0;
};

class TableLayers {
 public:
  // Builds the tree in its starting state (nothing shown).
  TableLayers();

  const Layer& operator[](int index) const { return layers_[static_cast<size_t>(index)]; }
  static constexpr int size() { return layer::kCount; }

  // -- changes ------------------------------------------------------------
  void setPosition(int index, TablePoint p);
  void setSize(int index, double width, double height);
  void setOpacity(int index, double opacity);
  void setContents(int index, const std::string& picture);
  void setText(int index, std::vector<TextSpan> spans);
  void setString(int index, const std::string& text);
  void setZ(int index, double z);
  void setForeground(int index, Rgba colour);
  void setToolTip(int index, const std::string& tip);
  // A change of the background, border, corner, shadow, font or alignment.
  Layer& editStyle(int index);

  // -- transactions -------------------------------------------------------
  // An RAII scope: changes inside take `seconds` (animated) or, with
  // actions disabled, happen at once. Scopes nest; the innermost holds.
  class Transaction {
   public:
    Transaction(TableLayers& layers, std::optional<double> seconds, bool disableActions = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    TableLayers& layers_;
    std::optional<double> saved_seconds_;
    bool saved_disabled_;
  };
  // Without animation every change happens at once.
  void setAnimated(bool animated) { animated_ = animated; }
  bool animated() const { return animated_; }

  // -- the change list ----------------------------------------------------
  const std::vector<LayerChange>& changes() const { return changes_; }
  // Hands the changes to the view and starts a new list.
  std::vector<LayerChange> takeChanges();
  void clearChanges() { changes_.clear(); }

 private:
  double animationSeconds() const;
  void record(int index, LayerProperty property, bool animatable, double a = 0, double b = 0);

  std::array<Layer, layer::kCount> layers_;
  std::vector<LayerChange> changes_;
  std::optional<double> seconds_;  // the open transaction's time, none: implicit
  bool disabled_ = false;
  bool animated_ = true;
};

// The index of a per-seat family's layer for a display slot.
inline int seatLayer(int family, int slot) { return family + slot; }

}  // namespace tarnwick::replayer
