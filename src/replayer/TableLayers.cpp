/*
 * Keeps the current value of each table layer in one array, together with a list of the changes
 * made since they were last taken. The constructor writes the starting look straight into the
 * array; afterwards the setters store a value and record a change only if it differs. Each change
 * gets its animation time when it is recorded, from the innermost live Transaction, so a
 * transaction must be open while the setters run. takeChanges() hands over the list in the order
 * the changes were made.
 */
#include "replayer/TableLayers.h"

namespace tarnwick::replayer {

std::string Layer::plainText() const {
  std::string s;
  for (const TextSpan& span : text) s += span.text;
  return s;
}

namespace {

Layer plain(double w, double h, double z, const char* picture, double opacity) {
  Layer l;
  l.kind = LayerKind::Plain;
  l.width = w;
  l.height = h;
  l.z = z;
  l.contents = picture;
  l.opacity = opacity;
  return l;
}

// Text layers are visible unless told otherwise; without spans they have nothing to show.
Layer text(double w, double h, double z, double opacity = 1) {
  Layer l;
  l.kind = LayerKind::Text;
  l.width = w;
  l.height = h;
  l.z = z;
  l.opacity = opacity;
  return l;
}

}  // namespace

// Nothing is recorded here, so takeChanges() does not report the starting look; it has to be read
// from the layers themselves.
TableLayers::TableLayers() {
  using namespace layer;
  // Copies one layer to kSeats consecutive indices, which is why a slot's layer is found as first
  // + slot.
  auto family = [&](int first, const Layer& l) {
    for (int d = 0; d < kSeats; ++d) layers_[static_cast<size_t>(first + d)] = l;
  };
  layers_[kDealerButton] = plain(kButtonSize, kButtonSize, -300, "button", 0);
  layers_[kDealerButton].position = kDealerButtonStart;
  for (int c = 0; c < 5; ++c)
    layers_[static_cast<size_t>(kBoardCard + c)] =
        plain(kCardWidth, kCardHeight, -300, "nostreet", 0);
  family(kHoleCard1, plain(kCardWidth, kCardHeight, 0, "nocards", 0));
  family(kHoleCard2, plain(kCardWidth, kCardHeight, 0, "nocards", 0));
  family(kBackground, plain(kSeatWidth, kSeatHeight, -200, "nocards", 0));
  family(kName, text(kSeatWidth, kNameHeight, 0, 0));
  family(kBet, text(kSeatWidth, kNameHeight, 0));
  family(kWinPercent, text(kPercentWidth, kPercentHeight, 0));
  family(kTiePercent, text(kPercentWidth, kPercentHeight, 0));
  family(kWinLabel, text(kLabelWidth, kPercentHeight, 0));
  family(kTieLabel, text(kLabelWidth, kPercentHeight, 0));
  layers_[kMessageText] = text(kMessageWidth, kMessageHeight, 1);
  layers_[kMessageBorder] = plain(kMessageWidth, kMessageHeight, 0, "", 1);
  layers_[kMessageBorder].cornerRadius = 3.5;
  layers_[kWelcomeBanner] = text(kBannerWidth, kBannerHeight, 201);
  layers_[kWelcomeBanner].position = kBannerPlace;
  family(kChipText, text(kChipTextWidth, kChipTextHeight, 30));
  family(kChipImage, plain(kChipSize, kChipSize, -220, "nochips", 0));
  family(kMoreChipsImage, plain(kChipSize, kChipSize, -220, "nochips", 0));
  family(kWinChipsImage, plain(kChipSize, kChipSize, -230, "nochips", 0));
  family(kWinChipsText, text(kChipTextWidth, kChipTextHeight, 230));
  // The stacks get z values of -310, -320, -330 and -340, so their order in depth is fixed where
  // they overlap.
  for (int p = 0; p < 4; ++p)
    layers_[static_cast<size_t>(kPotChips + p)] =
        plain(kPotStackWidth, kPotStackHeight, -310 - 10 * p, "nochips", 0);
  family(kMadeHandText, text(kMadeHandWidth, kMadeHandHeight, -250));
  family(kMadeHandImage, plain(kMadeHandWidth, kMadeHandHeight, -260, "", 1));
  // Set after family(), which replaces whole layers and would wipe out an earlier radius.
  for (int d = 0; d < kSeats; ++d) layers_[static_cast<size_t>(kMadeHandImage + d)].cornerRadius = 4;
}

// Disabled actions or animation switched off win over a duration given by a transaction; without a
// duration the implicit default applies.
double TableLayers::animationSeconds() const {
  if (!animated_ || disabled_) return 0;
  return seconds_ ? *seconds_ : kImplicitAnimationSeconds;
}

// The numbers travel with position, size, opacity and z changes only. For contents, text,
// foreground and style the entry just names the layer, so its reader finds the value the layer has
// by then, not the one at the time of the change.
void TableLayers::record(int index, LayerProperty property, bool animatable, double a, double b) {
  changes_.push_back(LayerChange{static_cast<int16_t>(index), property,
                                 animatable ? animationSeconds() : 0.0, a, b});
}

// Setting the value already held records nothing, so a redraw may set everything again at no cost.
// Moving away and back before the changes are taken still records both moves.
void TableLayers::setPosition(int index, TablePoint p) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.position == p) return;
  l.position = p;
  record(index, LayerProperty::Position, true, p.x, p.y);
}

void TableLayers::setSize(int index, double width, double height) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.width == width && l.height == height) return;
  l.width = width;
  l.height = height;
  record(index, LayerProperty::Size, true, width, height);
}

void TableLayers::setOpacity(int index, double opacity) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.opacity == opacity) return;
  l.opacity = opacity;
  record(index, LayerProperty::Opacity, true, opacity);
}

// A picture change is animatable and would cross-fade by default; callers that want an instant
// switch open a transaction of 0 seconds.
void TableLayers::setContents(int index, const std::string& picture) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.contents == picture) return;
  l.contents = picture;
  record(index, LayerProperty::Contents, true);
}

void TableLayers::setText(int index, std::vector<TextSpan> spans) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.text == spans) return;
  l.text = std::move(spans);
  record(index, LayerProperty::Text, false);
}

// A tip has no property of its own and is reported as a style change, as editStyle() does.
void TableLayers::setToolTip(int index, const std::string& tip) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.toolTip == tip) return;
  l.toolTip = tip;
  record(index, LayerProperty::Style, false);
}

void TableLayers::setString(int index, const std::string& s) {
  std::vector<TextSpan> spans;
  // An empty string becomes no spans at all, so it compares equal to a text that was never set and
  // records no change.
  if (!s.empty()) spans.push_back(TextSpan{s, std::nullopt});
  setText(index, std::move(spans));
}

void TableLayers::setZ(int index, double z) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.z == z) return;
  l.z = z;
  record(index, LayerProperty::Z, false, z);
}

void TableLayers::setForeground(int index, Rgba colour) {
  Layer& l = layers_[static_cast<size_t>(index)];
  if (l.foreground == colour) return;
  l.foreground = colour;
  record(index, LayerProperty::Foreground, false);
}

// The change is recorded without a comparison and before the caller writes through the reference,
// so each call counts as a change even if nothing is altered. The edit must be finished before the
// changes are applied.
Layer& TableLayers::editStyle(int index) {
  record(index, LayerProperty::Style, false);
  return layers_[static_cast<size_t>(index)];
}

std::vector<LayerChange> TableLayers::takeChanges() {
  std::vector<LayerChange> out;
  // The swap leaves the member list empty, so each change is handed out once.
  out.swap(changes_);
  return out;
}

// The outer settings are saved before the body replaces them. They are replaced, not merged: an
// inner transaction without a duration inside one of 0 seconds goes back to the implicit time.
TableLayers::Transaction::Transaction(TableLayers& layers, std::optional<double> seconds,
                                      bool disableActions)
    : layers_(layers), saved_seconds_(layers.seconds_), saved_disabled_(layers.disabled_) {
  layers_.seconds_ = seconds;
  layers_.disabled_ = disableActions;
}

// Restores what was in force at construction, so nested transactions must end in reverse order, as
// scoped locals do. Changes already recorded keep their times.
TableLayers::Transaction::~Transaction() {
  layers_.seconds_ = saved_seconds_;
  layers_.disabled_ = saved_disabled_;
}

}  // namespace tarnwick::replayer
