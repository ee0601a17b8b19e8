/*
 * Draws a replayer position onto the table's layers and into the side texts of extras_. start()
 * styles the layers, setSession() supplies the session and its seat layout, prepareMove() deals
 * cards and sets chips for a move, and displayall() then redraws names, plates, percentages,
 * action texts and pots. displayall keeps its input in state_ and equity_ with drawn_ set, so that
 * a change of theme or settings can redraw on its own. prepareMove belongs before displayall,
 * since it cancels step timers and displayall starts those of the new position. hand_winners_ is
 * indexed by display slot, action_texts_ by seat.
 */
#include "replayer/PlaybackTable.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "model/CashCurrency.h"
#include "platform/text/CForms.h"
#include "replayer/ReplayerTexts.h"

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Length of the UTF-8 character that starts at s[i] (1 for a stray byte).
size_t charLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xE2 >> 4 is 0xE, so three bytes. A continuation
  // byte or an invalid lead byte falls through to 1. The caller must pass i < s.size().
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A character cut off by the end of the text counts as a stray byte, which keeps the loop below
  // in range. As the result is at least 1, callers that step by it always move on.
  if (i + n > s.size()) n = 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// A name from a hand history, made safe to draw on one line: control
// characters (C0, DEL, C1) and the bidirectional overrides become spaces.
std::string displayName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t n = charLength(name, i);
    const unsigned char c = static_cast<unsigned char>(name[i]);
    bool blank = false;
    if (n == 1) {
      // Only ASCII controls are blanked in this branch; a stray byte of 0x80 or above is copied as
      // it is.
      blank = c < 0x20 || c == 0x7F;
    } else if (n == 2) {
      // Joins the payload bits of both bytes: C2 85 gives (2 << 6) | 5 = 0x85, a C1 control, which
      // becomes a space.
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3Fu);
      blank = cp >= 0x80 && cp <= 0x9F;
    } else if (n == 3) {
      // E2 80 AE gives (2 << 12) | (0 << 6) | 0x2E = 0x202E, the right-to-left override. The test
      // below also takes the isolates 2066-2069 and the line and paragraph separators 2028 and
      // 2029, which could break the single line.
      const unsigned cp = ((c & 0x0Fu) << 12) |
                          ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(name[i + 2]) & 0x3Fu);
      blank = (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
              cp == 0x2028 || cp == 0x2029;
    }
    if (blank)
      out += ' ';
    else
      out.append(name.substr(i, n));
    // The whole character is passed over, so a blanked one leaves a single space, not one for each
    // byte.
    i += n;
  }
  return out;
}

// Byte offsets of the character boundaries of `s` (0 first, size last).
std::vector<size_t> charBoundaries(std::string_view s) {
  std::vector<size_t> b;
  b.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); i += charLength(s, i)) b.push_back(i);
  // The end is added even for an empty text, so the list is never empty and b.size() - 1 is a
  // valid index for the caller. "a" followed by a two-byte letter gives 0, 1, 3.
  b.push_back(s.size());
  return b;
}

std::string percentText(float value, bool learning, bool approximateMark) {
  // Learning mode hides the number itself, so the value and the mark are not looked at. Otherwise
  // 45.27 gives " 45.3%", or " ~45.3%" with the mark.
  if (learning) return " xx.x%";
  char buf[32];
  snprintfC(buf, sizeof buf, " %s%3.1f%%", approximateMark ? "~" : "", static_cast<double>(value));
  return buf;
}

}  // namespace

PlaybackTable::PlaybackTable(Scheduler& scheduler, TextMeasure measure, TableHost host)
    : measure_(std::move(measure)),
      cards_(TablePart(scheduler, layers_, layout_, settings_, measure_), card_images_, session_),
      chips_(TablePart(scheduler, layers_, layout_, settings_, measure_), state_, hand_winners_,
             session_),
      made_hands_(TablePart(scheduler, layers_, layout_, settings_, measure_)),
      messages_(TablePart(scheduler, layers_, layout_, settings_, measure_), std::move(host),
                extras_, extras_revision_),
      highlights_(TablePart(scheduler, layers_, layout_, settings_, measure_), state_,
                  hand_winners_, session_) {
  // Without a caller's measure the width is estimated at 0.6 of the font size for each byte:
  // "Hero" at size 11 counts as 26.4. Multi-byte characters are therefore counted wider than one
  // letter.
  if (!measure_) measure_ = [](std::string_view t, double size, bool) { return t.size() * size * 0.6; };
}

// ---------------------------------------------------------------------------
// Start-up

void PlaybackTable::start(const TableSettings& settings) {
  settings_ = settings;
  layers_.setAnimated(settings.animate);
  card_images_.initCardDictionary(settings.theme, settings.fourColourSuits);
  card_images_.applyTheme(settings.theme);
  {
    L t(layers_, 0.01, true);
    // Text layers: font, size, alignment and colour.
    auto textFamily = [&](int first, TextAlign align, Rgba colour, double size, bool bold) {
      // A family is a run of kSeats consecutive layer numbers, so first + d is the layer of
      // display slot d. The same addressing is used wherever a layer constant is added to d.
      for (int d = 0; d < kSeats; ++d) {
        Layer& l = layers_.editStyle(first + d);
        l.align = align;
        l.fontSize = size;
        l.bold = bold;
        layers_.setForeground(first + d, colour);
        layers_.setString(first + d, "");
      }
    };
    textFamily(layer::kName, TextAlign::Centre, TableColours::white, 11, true);
    textFamily(layer::kBet, TextAlign::Centre, TableColours::white, 11, true);
    textFamily(layer::kWinPercent, TextAlign::Right, TableColours::medium, 11, true);
    textFamily(layer::kTiePercent, TextAlign::Right, TableColours::medium, 11, true);
    textFamily(layer::kWinLabel, TextAlign::Left, TableColours::medium, 11, true);
    textFamily(layer::kTieLabel, TextAlign::Left, TableColours::medium, 11, true);
    textFamily(layer::kChipText, TextAlign::Centre, TableColours::white, 11, true);
    textFamily(layer::kWinChipsText, TextAlign::Centre, TableColours::white, 11, true);
    // The made-hand texts and their boxes.
    textFamily(layer::kMadeHandText, TextAlign::Left, TableColours::medium, 10, false);
    for (int d = 0; d < kSeats; ++d) {
      // Text and box start invisible; made_hands_ brings them up from the flop on, called at the
      // end of displayall.
      layers_.setOpacity(layer::kMadeHandText + d, 0);
      const int box = layer::kMadeHandImage + d;
      Layer& l = layers_.editStyle(box);
      l.borderWidth = 1;
      l.cornerRadius = 3.5;
      l.shadowOpacity = 1;
      l.shadowRadius = 2;
      l.border = TableColours::white;
      l.background = TableColours::black;
      layers_.setContents(box, "");
      layers_.setOpacity(box, 0);
    }
    // The playback message, hidden off the table.
    {
      Layer& text = layers_.editStyle(layer::kMessageText);
      text.align = TextAlign::Left;
      text.fontSize = 10;
      text.bold = false;
      layers_.setForeground(layer::kMessageText, TableColours::medium);
      layers_.setPosition(layer::kMessageText, kMessageTextHidden);
      layers_.setOpacity(layer::kMessageText, 0);
      Layer& border = layers_.editStyle(layer::kMessageBorder);
      border.borderWidth = 1;
      border.border = TableColours::dark;
      border.background = TableColours::black.withAlpha(0.6f);
      layers_.setContents(layer::kMessageBorder, "");
      layers_.setPosition(layer::kMessageBorder, kMessageBorderHidden);
      layers_.setOpacity(layer::kMessageBorder, 0);
    }
    // The dealer button, the cards and the seats.
    layers_.setContents(layer::kDealerButton, dealerButtonName(settings_.theme));
    // A missing card is shown by the no-cards picture at full opacity, not by hiding its layer.
    // displayall also sets the card layers' opacity back to 1, so hiding a card through opacity
    // would not last.
    for (int c = 0; c < 5; ++c) {
      layers_.setContents(layer::kBoardCard + c, std::string(kNoCardsImage));
      layers_.setOpacity(layer::kBoardCard + c, 1);
    }
    cards_.resetBoardCards();
    for (int d = 0; d < kSeats; ++d) {
      layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
      layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
      layers_.setOpacity(layer::kHoleCard1 + d, 1);
      layers_.setOpacity(layer::kHoleCard2 + d, 1);
    }
    cards_.resetHoleCards();
    for (int d = 0; d < kSeats; ++d) {
      layers_.setContents(layer::kBackground + d, "");
      layers_.setOpacity(layer::kBackground + d, 1);
      layers_.setContents(layer::kChipImage + d, "");
      layers_.setOpacity(layer::kChipImage + d, 0);
    }
    for (int p = 0; p < 4; ++p) {
      layers_.setPosition(layer::kPotChips + p, kPotStackPlaces[static_cast<size_t>(p)]);
      layers_.setOpacity(layer::kPotChips + p, 1);
    }
  }
  chips_.resetPotChips();
  extras_.tablePicture = tableBackgroundName(settings_.theme);
  extras_.bannerColour = tableBannerColour(settings_.theme);
  // The banner's hue, at full strength: the pot's labels read against
  // their panel (the banner's colour is faint on purpose).
  extras_.potLabelColour = tableBannerColour(settings_.theme).withAlpha(1);
  setExtrasButtons();
  // Each group of changes to extras_ in this class ends with touchExtras(); a new writer of
  // extras_ has to do the same, or be reached from a method that does, as the steps of displayall
  // are.
  touchExtras();
  messages_.showWelcomeBannerLayer();
}

// ---------------------------------------------------------------------------
// Session, layout, theme

void PlaybackTable::setSession(std::shared_ptr<const ReplayerSession> session) {
  session_ = std::move(session);
  // state_ and equity_ still hold the old session's position. With drawn_ false, no change of
  // theme, suits or settings redraws them before displayall brings a new state.
  drawn_ = false;
  hand_winners_ = {};
  highlights_.forgetActionSeat();
  action_texts_ = {};
  // An equal seat count keeps the layout and what the layers show. A null session leaves the
  // layout alone too, and displayall then draws nothing.
  if (session_ && session_->seatCount != layout_.seatCount) setUpDisplayOffsets(session_->seatCount);
}

void PlaybackTable::sessionGrew(std::shared_ptr<const ReplayerSession> session) {
  // Only a session with the same seat count can replace the old one in place, because the drawn
  // position and the layout stay. Anything else, null included, goes through the full reset of
  // setSession.
  if (!session || !session_ || session->seatCount != session_->seatCount) {
    setSession(std::move(session));
    return;
  }
  session_ = std::move(session);
  const std::string count = handCountText(session_->handCount);
  if (extras_.handCount == count) return;
  extras_.handCount = count;
  touchExtras();
}

void PlaybackTable::setUpDisplayOffsets(int seatCount) {
  // The qualifier is needed: inside this method the plain name finds the method itself, which
  // would call itself without end.
  layout_ = replayer::setUpDisplayOffsets(seatCount);
  placeLayout();
}

void PlaybackTable::placeLayout() {
  // Clear every seat.
  for (int d = 0; d < kSeats; ++d) {
    layers_.setContents(layer::kBackground + d, seatImageName(SeatLook::Empty, settings_.theme));
    for (int family : {layer::kName, layer::kBet, layer::kWinPercent, layer::kTiePercent,
                       layer::kWinLabel, layer::kTieLabel, layer::kChipText})
      layers_.setOpacity(family + d, 0);
    for (int family : {layer::kChipImage, layer::kMoreChipsImage, layer::kWinChipsImage}) {
      layers_.setContents(family + d, "");
      layers_.setOpacity(family + d, 0);
    }
    layers_.setString(layer::kWinChipsText + d, "");
    layers_.setOpacity(layer::kWinChipsText + d, 0);
  }
  // With a seat count outside 2 to kSeats there are no places to use, so the table stays cleared
  // and the layers keep their positions.
  if (layout_.seatCount < 2 || layout_.seatCount > kSeats) return;
  L t(layers_, 0.01, true);
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kBackground + d, p.background);
    layers_.setPosition(layer::kName + d, {p.nameX, p.nameY(true)});
    // The offset of 12 from the name equals the -14 + 2 in drawSeatBackground, which moves both
    // texts again on every height change. The two have to agree, or the action text jumps on the
    // first redraw.
    layers_.setPosition(layer::kBet + d, {p.nameX, p.nameY(true) - 12});
    layers_.setPosition(layer::kWinPercent + d, p.winPercent);
    layers_.setPosition(layer::kTiePercent + d, p.tiePercent);
    layers_.setPosition(layer::kWinLabel + d, p.winLabel);
    layers_.setPosition(layer::kTieLabel + d, p.tieLabel);
    layers_.setPosition(layer::kChipText + d, p.chipText);
    layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
    layers_.setPosition(layer::kMoreChipsImage + d, p.chipsBet);
    // The winner's chips rest at the pot, not at the seat, with their amount 12 away from them.
    layers_.setPosition(layer::kWinChipsImage + d, kPotTarget);
    layers_.setPosition(layer::kWinChipsText + d, kPotTarget + TablePoint{0, 12});
    layers_.setPosition(layer::kMadeHandImage + d, p.madeHandAnchor);
    // Cards resting at the seat move with it.
    if (layers_[layer::kHoleCard1 + d].position != kMuck1)
      layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
    // A card lying exactly at its muck place counts as folded and is left there, so laying the
    // table out again in the middle of a hand does not bring it back to the seat.
    if (layers_[layer::kHoleCard2 + d].position != kMuck2)
      layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
  }
  // The pot stacks are gone after every new layout. A caller in the middle of a hand has to
  // restore them through afterReplay, as settheme does.
  chips_.resetPotChips();
}

std::string PlaybackTable::seatImage(SeatLook look, int slot) const {
  return seatImageAt(layout_, settings_.theme, look, slot);
}

void PlaybackTable::settheme(int theme) {
  if (theme == settings_.theme) return;
  settings_.theme = theme;
  card_images_.applyTheme(theme);
  extras_.tablePicture = tableBackgroundName(theme);
  extras_.bannerColour = tableBannerColour(theme);
  extras_.potLabelColour = tableBannerColour(theme).withAlpha(1);
  setExtrasButtons();
  touchExtras();
  layers_.setContents(layer::kWelcomeBanner, welcomeBannerName(theme));
  if (drawn_) {
    cards_.changeCardColors(state_);
    chips_.changeChipColors();
    cards_.setButtonImage(state_);
    // Saved first, because the field is overwritten on the next line.
    const int seats = layout_.seatCount;
    layout_.seatCount = -1;  // laid out again
    setUpDisplayOffsets(seats);
    // placeLayout has emptied the chip layers and the pot. afterReplay puts back the pot stacks
    // and the mucked cards of the position, and displayall then redraws plates, names and bets
    // over the cleared seats.
    afterReplay(state_, false);
    displayall(state_, equity_, false);
  } else {
    layers_.setContents(layer::kDealerButton, dealerButtonName(theme));
    // Nothing has been drawn yet, so there is no position to restore and only the empty seats take
    // the new theme. Before the first layout the seat count is below 2 and even that is left out.
    if (layout_.seatCount >= 2) setUpDisplayOffsets(layout_.seatCount);
  }
}

void PlaybackTable::setFourColourSuits(bool on) {
  if (on == settings_.fourColourSuits) return;
  settings_.fourColourSuits = on;
  card_images_.initCardDictionary(settings_.theme, on);
  // The theme is applied after the card dictionary is rebuilt, the same order as in start(). Cards
  // already on the table are changed separately below, and only when a position has been drawn.
  card_images_.applyTheme(settings_.theme);
  if (!drawn_) return;
  cards_.changeCardColors(state_);
  displayall(state_, equity_, false);
}

void PlaybackTable::setSettings(const TableSettings& settings) {
  // Copied before the setters run, since settheme and setFourColourSuits write into settings_ and
  // the last comparison needs the values from before the call.
  const TableSettings was = settings_;
  if (settings.theme != was.theme) settheme(settings.theme);
  if (settings.fourColourSuits != was.fourColourSuits) setFourColourSuits(settings.fourColourSuits);
  settings_.learningMode = settings.learningMode;
  settings_.allWhite = settings.allWhite;
  settings_.hideNames = settings.hideNames;
  settings_.animate = settings.animate;
  layers_.setAnimated(settings.animate);
  // The setters above may have redrawn while the other flags still had their old values. This
  // redraw comes once all of them are in place, and only if something really differs.
  if (drawn_ && !(settings_ == was)) displayall(state_, equity_, false);
}

void PlaybackTable::setPlaying(bool playing) {
  if (extras_.playing == playing) return;
  extras_.playing = playing;
  setExtrasButtons();
  touchExtras();
}

void PlaybackTable::setExtrasButtons() {
  const int t = settings_.theme;
  // The first button shows what a click will do, so it is Pause while playing. The order is fixed:
  // play or pause, previous, next, start, end.
  extras_.buttons = {tableButtonName(extras_.playing ? TableButton::Pause : TableButton::Play, t),
                     tableButtonName(TableButton::Prev, t), tableButtonName(TableButton::Next, t),
                     tableButtonName(TableButton::Start, t), tableButtonName(TableButton::End, t)};
}

// ---------------------------------------------------------------------------
// Texts

std::string PlaybackTable::money(int64_t amount) const {
  // The money format belongs to the session; without one the bare number is all that can be shown.
  if (!session_) return std::to_string(amount);
  return amountText(session_->money, amount);
}

NameAndStack PlaybackTable::generateTruncatedPlayerNameAndStack(int seat,
                                                                const ReplayerState& state) const {
  NameAndStack out;
  // An invalid seat or a missing session gives empty texts, which setNameLayer draws as an empty
  // name.
  if (!session_ || seat < 0 || seat >= kSeats) return out;
  const std::string name = displayName(seatName(*session_, state, seat));
  // Mode 0 shows every name and mode 1 replaces only the hero's. Any other mode replaces all of
  // them, so the seat with index 2 becomes "Seat 3", while "empty seat" stays as it is.
  switch (settings_.hideNames) {
    case 0: out.name = name; break;
    case 1: out.name = seat == state.heroSeat ? "Hero" : name; break;
    default:
      out.name = seat == state.heroSeat  ? std::string("Hero")
                 : name == "empty seat" ? name
                                        : "Seat " + std::to_string(seat + 1);
      break;
  }
  // A stack of 0 or less adds no amount, no currency sign and no gap after the name. The cutting
  // below relies on that link: the two spaces are there exactly when stack > 0.
  const int64_t stack = state.seats[static_cast<size_t>(seat)].stack;
  const MoneyFormat& m = session_->money;
  if (stack > 0) {
    // The amount is formatted with realMoney switched off in a copy, because the currency sign is
    // kept apart in out.currency and gets its own colour in setNameLayer.
    if (m.cash && m.realMoney && m.cents) {
      MoneyFormat plain = m;
      plain.realMoney = false;
      out.stack = amountText(plain, stack);
    } else if (m.cash) {
      // Cash amounts are counted in hundredths, and this form drops the fraction: 12345 is shown
      // as 123. Tournament chips, in the branch below, are shown undivided.
      out.stack = std::to_string(stack / 100);
    } else {
      out.stack = std::to_string(stack);
    }
    if (m.cash && m.realMoney && stack >= 1) out.currency = " " + std::string(currencySign(m.currency));
    out.name += "  ";
  }
  // Cut the name, never the stack, to the seat's width; a cut name ends
  // with an ellipsis (before the two spaces) whatever the stack's width.
  const double limit = settings_.theme == 1 ? 118 : 112;
  const std::string tail = out.currency + out.stack;
  // Size 11 and bold must match the style start() gives the name layers, or the measured width is
  // not the drawn one. A name that fits is returned unchanged, with fullName left empty.
  if (measure_(out.name + tail, 11, true) > limit) {
    const std::string gap = stack > 0 ? "  " : "";
    const std::string shown = out.name.substr(0, out.name.size() - gap.size());
    const std::string ellipsis = "\xE2\x80\xA6";
    auto width = [&](size_t bytes) {
      return measure_(shown.substr(0, bytes) + ellipsis + gap + tail, 11, true);
    };
    // Cuts are tried only at character boundaries, so a multi-byte letter is never split in half.
    const std::vector<size_t> b = charBoundaries(shown);
    // The longest prefix that fits (widths grow with the prefix).
    size_t lo = 0, hi = b.size() - 1;
    // lo is a prefix known to fit, or 0, and hi the longest still possible. With eight letters mid
    // is 4; if that fits, 6 is tried, and if that is too wide, 5, which leaves four or five
    // letters. mid is rounded up because with lo = 4 and hi = 5 rounding down would give 4 again
    // and never end.
    while (lo < hi) {
      const size_t mid = (lo + hi + 1) / 2;
      if (width(b[mid]) <= limit)
        lo = mid;
      else
        hi = mid - 1;
    }
    // Set only for a name that was cut; setNameLayer offers it as the tool tip.
    out.fullName = shown;
    // A stack too wide for any of the name leaves no name part.
    out.name = width(0) > limit ? std::string() : shown.substr(0, b[lo]) + ellipsis + gap;
  }
  return out;
}

void PlaybackTable::setNameLayer(int slot, const NameAndStack& t) {
  std::vector<TextSpan> spans;
  spans.push_back(TextSpan{t.name, TableColours::white});
  // The three parts are separate spans so that each has its own colour within one line. An empty
  // currency or stack adds no span.
  if (!t.currency.empty())
    spans.push_back(
        TextSpan{t.currency, settings_.allWhite ? TableColours::white : TableColours::lightGray});
  if (!t.stack.empty())
    spans.push_back(
        TextSpan{t.stack, settings_.allWhite ? TableColours::white : TableColours::lightGreenStack});
  layers_.setText(layer::kName + slot, std::move(spans));
  // Written on every call, so a name that now fits replaces the tip of an earlier cut name with an
  // empty one.
  layers_.setToolTip(layer::kName + slot, t.fullName);
}

// ---------------------------------------------------------------------------
// Moves

void PlaybackTable::cancelStepTimers() {
  chips_.cancelStepTimers();
  highlights_.cancelStepTimers();
}

void PlaybackTable::prepareMove(const ReplayerState& s, bool newHand, Deal deal,
                                bool steppingBackward) {
  // Timers left from the previous step would otherwise still act on chips and highlights after the
  // table has moved on.
  cancelStepTimers();
  if (newHand) {
    initHand(s);
    cards_.resetHoleCards();
    animatedealpreflop(s);
    // The hole cards have just been dealt, so the caller's choice is replaced and only the board
    // is left to deal. A jump straight to street 2 of a new hand still needs its flop and turn; at
    // street 0 nothing remains.
    deal = s.position.street > 0 ? Deal::EveryStreet : Deal::None;
  }
  const int street = s.position.street;
  switch (deal) {
    case Deal::None: break;
    case Deal::Preflop: animatedealpreflop(s); break;
    case Deal::Street:
      if (street == 0) animatedealpreflop(s);
      if (street == 1) cards_.animatedealflop(s);
      if (street == 2) cards_.animatedealturn(s);
      if (street == 3) cards_.animatedealriver(s);
      break;
    // Street deals just the cards of the position's own street, while this case deals all streets
    // up to it: at street 2 the flop and the turn, but not the river.
    case Deal::EveryStreet:
      if (street > 0) cards_.animatedealflop(s);
      if (street > 1) cards_.animatedealturn(s);
      if (street > 2) cards_.animatedealriver(s);
      break;
  }
  // Comes last, because dealing puts hole cards at the seats and this moves those of folded
  // players to the muck.
  afterReplay(s, steppingBackward);
}

void PlaybackTable::initHand(const ReplayerState& state) {
  cancelStepTimers();
  // At a final table the fixed text takes the place of the usual banner message.
  extras_.bannerText = state.finalTable ? std::string("Final Table") : messages_.bannerMessage();
  touchExtras();
  chips_.resetAllPlayerChips();
  chips_.resetPotChips();
  chips_.resetWinChips();
  made_hands_.hidehandsmade();
}

void PlaybackTable::animatedealpreflop(const ReplayerState& state) {
  // Board and hole cards are cleared before the placeholders are laid, since a later reset would
  // take them away again. This method also serves a replayed preflop deal, not only a new hand.
  cards_.resetBoardCards();
  cards_.resetHoleCards();
  // Placeholders for the streets the hand reaches.
  cards_.showBoardPlaceholders(state);
  // These texts belong to the position left behind. They stay empty until displayall fills them
  // again through updateHistoryTexts and drawPotTexts.
  extras_.potLabels.clear();
  extras_.potAmounts.clear();
  extras_.historyText.clear();
  extras_.chatText.clear();
  touchExtras();
  cards_.setButtonImage(state);
  cards_.dealHoleCards(state);
}

void PlaybackTable::afterReplay(const ReplayerState& state, bool steppingBackward) {
  // Without animation the table ends where the animated one comes to rest:
  // folded cards in the muck, the chips and pots of the position.
  if (steppingBackward) {
    // Going back, chips moved by the undone action must not stay; displayall lays the bets of the
    // earlier position again through showBetChips. Going forward they are left for the parts to
    // move on.
    chips_.resetAllPlayerChips();
    chips_.resetWinChips();
  }
  for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    // The first card's kind stands for both, as a hand is folded whole. An unfolded hand needs
    // work only when stepping back, because its cards may then lie in the muck.
    const CardFace::Kind k = seat.hole[0].kind;
    if (k == CardFace::Kind::FoldedNow || k == CardFace::Kind::FoldedBefore)
      cards_.foldHoleCardsforDisplayIndex(d);
    else if (steppingBackward)
      cards_.unFoldHoleCardsForDisplayIndex(d, i, state);
  }
  // The pot stacks of the position, wherever the move came from: at a
  // street's end the pot; inside a later street the pot as the previous
  // street left it (the bets of this street still lie before the seats);
  // inside preflop none (the blinds lie before their seats).
  if (state.streetComplete()) {
    chips_.setPotChips(state.pot);
  } else if (state.position.street > 0) {
    int64_t bets = 0;
    for (int i = 0; i < state.seatCount && i < kSeats; ++i)
      bets += state.seats[static_cast<size_t>(i)].streetBet;
    // With a pot of 500 and bets of 120 and 80 on this street, the stacks show 300. The lower
    // bound of 0 keeps a negative amount from reaching setPotChips.
    chips_.setPotChips(std::max<int64_t>(0, state.pot - bets));
  } else {
    chips_.resetPotChips();
  }
}

// ---------------------------------------------------------------------------
// The redisplay

struct PlaybackTable::PercentTexts {
  // Indexed by seat, like the equities, and not by display slot; drawPercentages maps each seat to
  // its slot.
  std::array<std::string, kSeats> winText, tieText, winLabel, tieLabel;
};

// What the two decorate methods decide about one seat's action text. drawActionTextsAndBets
// applies it after them; with colourSet false the layer keeps its colour, and without shown it
// keeps the text from actionText.
struct PlaybackTable::ActionLook {
  Rgba colour;
  bool colourSet = false;
  std::optional<std::string> shown;  // a replaced text, not stored
  bool winnerFlash = false;          // a winner's plate to flash
  void setColour(Rgba c) {
    colour = c;
    colourSet = true;
  }
};

void PlaybackTable::setPercentVisible(int d, bool win, bool tie) {
  layers_.setOpacity(layer::kWinPercent + d, win ? 1 : 0);
  layers_.setOpacity(layer::kWinLabel + d, win ? 1 : 0);
  layers_.setOpacity(layer::kTiePercent + d, tie ? 1 : 0);
  layers_.setOpacity(layer::kTieLabel + d, tie ? 1 : 0);
}

void PlaybackTable::hidePercentages(int d) { setPercentVisible(d, false, false); }

Rgba PlaybackTable::whiteOr(Rgba colour) const {
  return settings_.allWhite ? TableColours::white : colour;
}

void PlaybackTable::displayall(const ReplayerState& state, const odds::EquityResults& equity,
                               bool steppingBackward) {
  // Names, money format and hand texts all come from the session, and the steps below use it
  // without testing it again.
  if (!session_) return;
  // Compared before state_ is overwritten on the next line; afterwards the positions would always
  // be equal and a champion would not be drawn at a new one.
  const bool sameDrawing = drawn_ && state_.position == state.position;
  state_ = state;
  equity_ = equity;
  drawn_ = true;
  // The order of the steps matters. This one clears hand_winners_ and sets the plain plates, and
  // the action texts later put win and lose plates over them. The percentages are made visible
  // before the action texts too, because winLook and loseLook hide them again for finished seats.
  drawNamesAndBackgrounds(state, sameDrawing);
  drawHoleAndBoardCards(state, steppingBackward);
  const PercentTexts percents = percentageTexts(state, equity);
  updateExtras(state);
  drawPercentages(state, equity, percents);
  updateHistoryTexts(state);
  const bool winnerFlash = drawActionTextsAndBets(state, equity);
  drawPotTexts(state);
  showNotices(state);
  // The names are hidden as the name texts are made.
  chips_.startEndOfStreetTimers(state);
  // Runs after the action texts, which decide hand_winners_ and whether a flash is due.
  drawHighlightsAndMadeHands(state, equity, winnerFlash);
  touchExtras();
}

// Step 1: names, backgrounds and name places.
void PlaybackTable::drawNamesAndBackgrounds(const ReplayerState& state, bool sameDrawing) {
  // A champion is drawn once; the same position drawn again shows a seat in
  // the hand.
  if (!sameDrawing) champion_drawn_ = {-1, -1, -1};
  const bool championShown = champion_drawn_ == state.position;
  bool championNow = false;
  const int seats = std::min(state.seatCount, kSeats);
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    // Cleared for each drawing and set again by winLook or the champion's look in the same
    // displayall, so a winner does not carry over to the next position.
    hand_winners_[static_cast<size_t>(d)] = false;
    const std::string plainName = drawSeatName(state, i, d);
    if (drawSeatBackground(state, i, d, plainName, championShown)) championNow = true;
  }
  // Stored after the loop, so that all seats of one drawing are judged by the same championShown.
  if (championNow) champion_drawn_ = state.position;
}

// A seat's name text, shown; returns the name as shown without the stack.
std::string PlaybackTable::drawSeatName(const ReplayerState& state, int i, int d) {
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  std::string plainName = displayName(seatName(*session_, state, i));
  if (settings_.hideNames == 1 && i == state.heroSeat) plainName = "Hero";
  if (settings_.hideNames == 2 && plainName != "empty seat")
    plainName = i == state.heroSeat ? std::string("Hero") : "Seat " + std::to_string(i + 1);
  // These statuses show the stack beside the name. A player who left is shown that way only while
  // chips remain at the seat; otherwise the case falls through to the bare name.
  switch (seat.status) {
    case SeatStatus::InHand:
    case SeatStatus::SittingOut:
    case SeatStatus::JustSatDown:
    case SeatStatus::WaitsForButton:
      setNameLayer(d, generateTruncatedPlayerNameAndStack(i, state));
      break;
    case SeatStatus::LeftDuringHand:
      // Gone with his chips: they are at the seat until the hand ends.
      if (seat.stack > 0) {
        setNameLayer(d, generateTruncatedPlayerNameAndStack(i, state));
        break;
      }
      [[fallthrough]];
    default: {
      // With no stack to make room for, the name is set whole, without a gap or a tool tip.
      NameAndStack bare;
      bare.name = plainName;
      setNameLayer(d, bare);
      break;
    }
  }
  layers_.setOpacity(layer::kName + d, 1);
  return plainName;
}

// A seat's plate and the height of its name; true when it shows a champion.
bool PlaybackTable::drawSeatBackground(const ReplayerState& state, int i, int d,
                                       const std::string& plainName, bool championShown) {
  const bool cash = session_->cash();
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  std::string bg;  // "" unchanged
  bool championNow = false;
  std::optional<double> height;
  const std::string actionText = seatTextString(session_->money, seat.text);
  const int64_t startStack = seat.startingStack;
  auto bustedLook = [&] {
    bg = seatImage(SeatLook::Busted, d);
    layers_.setForeground(layer::kName + d, whiteOr(TableColours::dark));
    height = p.nameY(false);
    // Replaces the name and stack that drawSeatName has just written. The span has no colour of
    // its own, unlike those of setNameLayer, so the dark colour set on the layer is not overridden
    // by a white span.
    layers_.setText(layer::kName + d, {TextSpan{plainName, std::nullopt}});
  };
  // Set back first, since a busted look in an earlier position may have left the layer dark.
  layers_.setForeground(layer::kName + d, TableColours::white);
  const SeatStatus status = seat.status == SeatStatus::Champion && championShown
                                ? SeatStatus::InHand
                                : seat.status;
  switch (status) {
    case SeatStatus::Gone:
      // In a tournament the busted plate waits for the hand after the bust-out. With bustOutHand
      // 12, hand 12 keeps its plate for the result decorations and hand 13 shows the seat as
      // busted. A negative bustOutHand does not match.
      if (cash || (seat.bustOutHand >= 0 && seat.bustOutHand < state.position.hand)) bustedLook();
      break;
    case SeatStatus::LeftDuringHand:
    case SeatStatus::Moved:
    case SeatStatus::NoPlayer:
      // A cash player who lost the whole stack in this hand, or one whose text tells of a win or
      // tie, still has a result to show. The plate is left alone for decorateFinishedSeat and
      // decorateActingSeat.
      if (status == SeatStatus::LeftDuringHand &&
          ((cash && startStack != 0 && seat.stack == 0) || startsWith(actionText, "wins") ||
           startsWith(actionText, "ties")))
        break;
      if (status == SeatStatus::LeftDuringHand && seat.stack > 0) {
        // Out of the hand, his chips still at the seat.
        bg = seatImage(SeatLook::Folded, d);
        height = p.nameY(false);
        break;
      }
      bustedLook();
      break;
    case SeatStatus::Empty:
      bg = seatImage(SeatLook::Busted, d);
      layers_.setForeground(layer::kName + d, TableColours::white);
      height = p.nameY(false);
      break;
    case SeatStatus::SittingOut:
      // In a tournament a player sitting out can still be in the hand, so inHand decides the
      // plate. In a cash game the seat looks folded, unless it went broke or has a win or tie to
      // show; then the plate is left unchanged.
      if (!cash) {
        bg = seat.inHand ? seatImage(SeatLook::Normal, d) : seatImage(SeatLook::Folded, d);
        height = p.nameY(seat.inHand);
      } else if (!((startStack != 0 && seat.stack == 0) || startsWith(actionText, "win") ||
                   startsWith(actionText, "tie"))) {
        bg = seatImage(SeatLook::Folded, d);
        height = p.nameY(false);
      }
      break;
    case SeatStatus::JustSatDown:
    case SeatStatus::WaitsForButton:
      bg = seatImage(SeatLook::Folded, d);
      height = p.nameY(false);
      break;
    // bg stays empty here: the win plate comes later from decorateFinishedSeat, once the action
    // text is known.
    case SeatStatus::Champion:
      height = p.nameY(true);
      layers_.setForeground(layer::kBet + d, TableColours::yellow);
      championNow = true;
      break;
    default:
      bg = seat.inHand ? seatImage(SeatLook::Normal, d) : seatImage(SeatLook::Folded, d);
      height = p.nameY(seat.inHand);
      break;
  }
  if (!bg.empty()) {
    // Only a plate that turns Folded now gets the 0.5 transaction. One that already shows the
    // folded picture is set directly, so drawing the position again does not repeat the change.
    const bool folding = bg == seatImage(SeatLook::Folded, d) &&
                         layers_[layer::kBackground + d].contents != bg;
    if (folding) {
      L t(layers_, 0.5);
      layers_.setContents(layer::kBackground + d, bg);
    } else {
      layers_.setContents(layer::kBackground + d, bg);
    }
  }
  if (height) {
    layers_.setPosition(layer::kName + d, {p.nameX, *height});
    layers_.setPosition(layer::kBet + d, {p.nameX, *height - 14 + 2});
  }
  return championNow;
}

// Step 2: board and hole cards.
void PlaybackTable::drawHoleAndBoardCards(const ReplayerState& state, bool steppingBackward) {
  const int seats = std::min(state.seatCount, kSeats);
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    drawSeatCards(state, i, d, steppingBackward);
  }
  for (int c = 0; c < 5; ++c) layers_.setOpacity(layer::kBoardCard + c, 1);
}

void PlaybackTable::drawSeatCards(const ReplayerState& state, int i, int d, bool steppingBackward) {
  const bool cash = session_->cash();
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  const int c1 = layer::kHoleCard1 + d, c2 = layer::kHoleCard2 + d;
  layers_.setOpacity(c1, 1);
  layers_.setOpacity(c2, 1);
  const std::string actionText = seatTextString(session_->money, seat.text);
  const bool learningBack = settings_.learningMode && i != state.heroSeat;
  const bool brokeNow = seat.startingStack != 0 && seat.stack == 0;
  const bool wonOrTied = startsWith(actionText, "win") || startsWith(actionText, "tie");
  // Nothing leaves the layers as they are, Empty takes the cards away and FaceUp shows the cards
  // dealt. InHand, the default, trusts what prepareMove has dealt and touches the cards only when
  // stepping back.
  enum { Nothing, Empty, FaceUp, InHand } rule = InHand;
  switch (seat.status) {
    case SeatStatus::LeftDuringHand:
      // The order decides: a cash player who went broke before leaving has his cards shown, even
      // if the text speaks of a win. Other winners keep what is on the table, and the rest lose
      // their cards.
      rule = cash && brokeNow ? FaceUp
             : (startsWith(actionText, "wins") || startsWith(actionText, "ties")) ? Nothing
                                                                                  : Empty;
      break;
    case SeatStatus::Empty: rule = Empty; break;
    case SeatStatus::Gone:
      rule = cash || (seat.bustOutHand >= 0 && seat.bustOutHand < state.position.hand) ? Nothing
                                                                                       : InHand;
      break;
    case SeatStatus::Moved:
    case SeatStatus::NoPlayer: rule = Nothing; break;
    case SeatStatus::SittingOut:
    case SeatStatus::JustSatDown:
    case SeatStatus::WaitsForButton:
      // Leaves rule at InHand: a tournament seat sitting out is treated as taking part, in line
      // with its plate in drawSeatBackground.
      if (seat.status == SeatStatus::SittingOut && !cash) break;  // as a seat in the hand
      // Going broke is tested before the win, so such a seat keeps its cards as they are. Only a
      // seat with chips left and a win or tie is turned face up.
      rule = brokeNow ? Nothing : wonOrTied ? FaceUp : Empty;
      break;
    default: break;
  }
  switch (rule) {
    case Nothing: break;
    case Empty:
      layers_.setContents(c1, std::string(kNoCardsImage));
      layers_.setContents(c2, std::string(kNoCardsImage));
      break;
    case FaceUp:
      layers_.setContents(c1, learningBack ? card_images_["??"] : card_images_.imageOf(seat.dealt[0]));
      layers_.setContents(c2, learningBack ? card_images_["??"] : card_images_.imageOf(seat.dealt[1]));
      // The cards of a player who left may be lying in the muck, so they are also put back at the
      // seat to be seen there.
      if (seat.status == SeatStatus::LeftDuringHand) {
        const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
        layers_.setPosition(c1, p.hole[0]);
        layers_.setPosition(c2, p.hole[1]);
      }
      break;
    case InHand:
      if (steppingBackward) cards_.unFoldHoleCardsForDisplayIndex(d, i, state);
      break;
  }
}

// Step 3: percentage texts.
PlaybackTable::PercentTexts PlaybackTable::percentageTexts(
    const ReplayerState& state, const odds::EquityResults& equity) const {
  const bool cash = session_->cash();
  const int seats = std::min(state.seatCount, kSeats);
  PercentTexts out;
  for (int i = 0; i < seats; ++i) {
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const SeatStatus s = seat.status;
    const bool broke = seat.startingStack != 0 && seat.stack == 0;
    // A player whose last chips are in the pot can already count as gone or sitting out while the
    // hand still runs. Such a seat keeps its percentages; the status differs between cash games
    // and tournaments.
    const bool brokeSeat =
        (((s == SeatStatus::SittingOut || s == SeatStatus::LeftDuringHand) && cash) ||
         (s == SeatStatus::Gone && !cash)) &&
        broke;
    const bool byStatus =
        s == SeatStatus::InHand || (s == SeatStatus::SittingOut && !cash) || brokeSeat;
    const size_t k = static_cast<size_t>(i);
    // The percentages stay through the street of the fold. With foldStreet 1 they are shown at
    // street 1 and blank from street 2 on. A seat not in the hand has none at all.
    if (byStatus && seat.foldStreet >= state.position.street && seat.inHand) {
      // The "~" is needed only when everything is white; otherwise drawPercentages marks
      // approximate values by their colour.
      const bool mark = settings_.allWhite && equity.approximate;
      out.winText[k] = percentText(equity.win[k], settings_.learningMode, mark);
      out.tieText[k] = percentText(equity.tie[k], settings_.learningMode, mark);
      out.winLabel[k] = "win";
      out.tieLabel[k] = "tie";
    } else {
      out.winText[k] = out.tieText[k] = out.winLabel[k] = out.tieLabel[k] = " ";
    }
  }
  return out;
}

// Step 4: the information texts.
void PlaybackTable::updateExtras(const ReplayerState& state) {
  const ReplayerSession& session = *session_;
  extras_.playerName = playingAsText(session, settings_.hideNames != 0);
  extras_.handName = handTitle(session, state);
  extras_.playerCount = playerCountText(state);
  extras_.handCount = handCountText(session.handCount);
  extras_.blindsAnte = blindsText(session, state);
  extras_.infoColour = settings_.allWhite ? TableColours::white : TableColours::lightGray;
}

// Step 5: percentage colours.
void PlaybackTable::drawPercentages(const ReplayerState& state, const odds::EquityResults& equity,
                                    const PercentTexts& texts) {
  const int seats = std::min(state.seatCount, kSeats);
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const size_t k = static_cast<size_t>(i);
    const float win = equity.win[k], tie = equity.tie[k];
    const bool inHandStatus = state.seats[k].status == SeatStatus::InHand;
    Rgba number = TableColours::medium, label = TableColours::medium;
    // The first match wins: all-white beats learning mode, and both beat the approximate colours.
    // Only exact results are then judged by value, green for a certain 100 and orange when win and
    // tie are both 0. In those last cases the labels keep the medium colour.
    if (settings_.allWhite) {
      number = label = TableColours::white;
    } else if (settings_.learningMode) {
      number = label = TableColours::dark;
    } else if (equity.approximate) {
      number = label = inHandStatus ? TableColours::medium : TableColours::dark;
    } else if (win == 100.0f || tie == 100.0f) {
      number = TableColours::green;
    } else if (win == 0.0f && tie == 0.0f) {
      number = TableColours::orange;
    } else {
      number = inHandStatus ? TableColours::white : TableColours::dark;
    }
    layers_.setForeground(layer::kWinPercent + d, number);
    layers_.setForeground(layer::kTiePercent + d, number);
    layers_.setForeground(layer::kWinLabel + d, label);
    layers_.setForeground(layer::kTieLabel + d, label);
    layers_.setString(layer::kWinPercent + d, texts.winText[k]);
    layers_.setString(layer::kTiePercent + d, texts.tieText[k]);
    layers_.setString(layer::kWinLabel + d, texts.winLabel[k]);
    layers_.setString(layer::kTieLabel + d, texts.tieLabel[k]);
    // The win part is shown for every seat, since a seat without a chance to show has blank texts.
    // The tie part appears only above 0. Finished seats are hidden again afterwards by winLook and
    // loseLook.
    setPercentVisible(d, true, tie > 0);
  }
}

// Step 6: the hand-history and chat texts.
void PlaybackTable::updateHistoryTexts(const ReplayerState& state) {
  // With names hidden the lines name the players as the table does.
  const std::vector<HiddenName> hidden = hiddenNames(*session_, state, settings_.hideNames);
  extras_.historyText = withNamesHidden(streetHistoryText(*session_, state), hidden);
  extras_.chatText =
      withNamesHidden(streetChatText(*session_, state, settings_.hideNames), hidden);
}

// Step 7: action texts, bet chips and decorations; true when a winner's
// plate is to flash.
bool PlaybackTable::drawActionTextsAndBets(const ReplayerState& state,
                                           const odds::EquityResults& equity) {
  bool winnerFlash = false;
  const int seats = std::min(state.seatCount, kSeats);
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const std::string t = actionText(state, i);
    // Stored by seat and before decoration, so it keeps the original text even where look.shown
    // puts another one on the layer.
    action_texts_[static_cast<size_t>(i)] = t;
    const int bet = layer::kBet + d;
    layers_.setString(bet, t);
    layers_.setOpacity(bet, 1);
    chips_.showBetChips(state, i, d);
    ActionLook look;
    look.colour = layers_[bet].foreground;
    // One method handles each seat: the acting look is tried only when the finished look returns
    // false for a text it does not know.
    if (!decorateFinishedSeat(state, equity, i, d, t, look))
      decorateActingSeat(state, i, d, t, look);
    // An unset colour leaves the layer alone, which keeps, for example, the yellow
    // drawSeatBackground gave a champion.
    if (look.colourSet) layers_.setForeground(bet, look.colour);
    if (look.shown) layers_.setString(bet, *look.shown);
    if (look.winnerFlash) winnerFlash = true;
  }
  return winnerFlash;
}

// 7.1: the seat's action text, with the replacements for seats that left,
// wait or just sat down.
std::string PlaybackTable::actionText(const ReplayerState& state, int i) const {
  // The wording is part of the logic. Both decorate methods choose a look by testing whole words,
  // endings and even the first letter of this text, so a changed string needs its tests changed
  // too.
  const bool cash = session_->cash();
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  std::string t = seatTextString(session_->money, seat.text);
  // A win or tie stays readable even when the player has left. Otherwise the reason is worked out:
  // in a tournament a table change; in a cash game a bust when a starting stack above 0 has shrunk
  // below 1, else a quit. A start of 2500 and nothing left gives money(2500) as the loss.
  if (seat.status == SeatStatus::LeftDuringHand && !startsWith(t, "wins") && !startsWith(t, "ties")) {
    if (!cash)
      t = "table change";
    else if (seat.stack < 1 && seat.startingStack > 0)
      t = "busted (-" + money(seat.startingStack - seat.stack) + ")";
    else
      t = "quit";
  } else if (seat.status == SeatStatus::WaitsForButton && cash) {
    t = "button must pass";
  } else if (seat.status == SeatStatus::JustSatDown && seat.text.kind != SeatTextKind::SittingOut &&
             !(!cash && state.currentActionCode == ac::kText && state.position.street == 0)) {
    // Replaces the seat's own text, except where that says the player sits out, or in a tournament
    // while a text action is current before the flop.
    t = "just sat down";
  }
  return t;
}

// Besides the look, this marks the slot in hand_winners_, which chips_ and highlights_ were given
// at construction. loseLook has no such mark, so it changes only the picture and the percentages.
void PlaybackTable::winLook(int d, ActionLook& look) {
  layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Win, d));
  hidePercentages(d);
  hand_winners_[static_cast<size_t>(d)] = true;
  look.winnerFlash = true;
}

void PlaybackTable::loseLook(int d) {
  layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Lose, d));
  hidePercentages(d);
}

// 7.4: decorations of results, departures and folds.
bool PlaybackTable::decorateFinishedSeat(const ReplayerState& state,
                                         const odds::EquityResults& equity, int i, int d,
                                         const std::string& t, ActionLook& look) {
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  const SeatStatus status = seat.status;
  const bool endOfStreet = state.currentActionCode == ac::kEndOfStreet;
  const float win = equity.win[static_cast<size_t>(i)], tie = equity.tie[static_cast<size_t>(i)];
  // At the end of the last street a seat with no win in its text has lost. A start of 2000 with
  // 1500 left is shown as "(-" and money(500). A text about a finishing place or a bust says more
  // than the loss and is kept.
  auto showdownLoser = [&] {
    if (endOfStreet && state.position.street >= state.lastStreet) {
      loseLook(d);
      if (!endsWith(t, "place") && !startsWith(t, "busted"))
        look.shown = "(-" + money(seat.startingStack - seat.stack) + ")";
      look.setColour(whiteOr(TableColours::orange));
    }
  };
  // Tested first, because the branches below look at the first letter, which an empty text does
  // not have.
  if (t.empty()) {
    if (status == SeatStatus::InHand || status == SeatStatus::SittingOut) showdownLoser();
  } else if ((endsWith(t, "place") || startsWith(t, "busted")) && status == SeatStatus::InHand) {
    showdownLoser();
  } else if (contains(t, "table change") || contains(t, "quit")) {
    // These words must be caught before the first-letter tests: "table change" begins with the
    // same "t" as "ties" and would otherwise turn green as a result.
    if (endOfStreet && status == SeatStatus::SittingOut) {
      // The text says nothing of the outcome here, so the equity at the end of the street decides.
      // Only a plate still showing Normal turns to Lose; one already changed just has its
      // percentages hidden.
      if (win == 100.0f || tie == 100.0f) {
        winLook(d, look);
      } else if (win == 0.0f &&
                 layers_[layer::kBackground + d].contents == seatImage(SeatLook::Normal, d)) {
        layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Lose, d));
        hidePercentages(d);
        look.winnerFlash = true;
      } else if (win == 0.0f) {
        hidePercentages(d);
      }
    } else {
      look.setColour(whiteOr(TableColours::dark));
    }
  } else if (t[0] == 'w' || t[0] == 't') {
    look.setColour(whiteOr(TableColours::green));
    // Green alone is given as soon as the text reports a win or tie. The win plate and the flash
    // wait for the end of the street, or come at once when the result is certain.
    if (endOfStreet || win == 100.0f || tie == 100.0f) winLook(d, look);
  } else if (t[0] == 'e' || t[0] == 'q' || endsWith(t, "place")) {
    // The hand of the bust-out shows the loss in orange with the lose plate; in other hands the
    // text is only dimmed. With bustOutHand 12, that is hand 12 against hand 13.
    if (seat.bustOutHand == state.position.hand) {
      look.setColour(whiteOr(TableColours::orange));
      loseLook(d);
    } else {
      look.setColour(whiteOr(TableColours::dark));
    }
  } else if (t[0] == 'C') {
    // Set without whiteOr, so the champion stays yellow even when all texts are to be white. The
    // plate changes at once, but the seat counts as a winner only at the end of the street.
    look.setColour(TableColours::yellow);
    layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Win, d));
    if (endOfStreet) {
      hidePercentages(d);
      hand_winners_[static_cast<size_t>(d)] = true;
      look.winnerFlash = true;
    }
  } else if (t[0] == 'f') {
    // A fold is orange when chips were already put in during the hand and dark when it cost
    // nothing.
    look.setColour(
        whiteOr(seat.stack < seat.startingStack ? TableColours::orange : TableColours::dark));
  } else {
    return false;
  }
  return true;
}

// 7.4: decorations of the other texts.
void PlaybackTable::decorateActingSeat(const ReplayerState& state, int i, int d,
                                       const std::string& t, ActionLook& look) {
  const SeatState& seat = state.seats[static_cast<size_t>(i)];
  const SeatStatus status = seat.status;
  const bool endOfStreet = state.currentActionCode == ac::kEndOfStreet;
  const bool endOfHand = state.currentActionCode == ac::kEndOfHand;
  if ((endOfHand && seat.stack == 0) || startsWith(t, "busted")) {
    // Only a player who began the hand with chips and has none left has lost here. One who started
    // with 0 was out before, so the text is just dimmed and no lose plate is set.
    if (seat.startingStack > 0 && seat.stack == 0) {
      loseLook(d);
      look.shown = !session_->cash() ? std::string("eliminated")
                                     : "busted (-" + money(seat.startingStack - seat.stack) + ")";
      look.setColour(whiteOr(TableColours::orange));
    } else {
      look.setColour(whiteOr(TableColours::dark));
    }
  } else if (status == SeatStatus::JustSatDown || status == SeatStatus::WaitsForButton ||
             status == SeatStatus::Moved) {
    look.setColour(whiteOr(TableColours::dark));
  } else if (startsWith(t, "sitting")) {
    // "sitting out" is dimmed, while any other text beginning with "sitting" is orange.
    look.setColour(whiteOr(endsWith(t, "out") ? TableColours::dark : TableColours::orange));
  } else if (endOfStreet && startsWith(t, "big blind")) {
    // A big blind's text still standing at the end of the street is taken as a win. It has to be
    // tested before the next branch, which would treat the same seat as a loser on the last
    // street.
    winLook(d, look);
    look.shown = "wins " + money(seat.startingStack - seat.stack);
    look.setColour(whiteOr(TableColours::green));
  } else if (endOfStreet && state.position.street >= state.lastStreet &&
             status != SeatStatus::WaitsForButton && !startsWith(t, "returned") &&
             !startsWith(t, "busted")) {
    // When the last street ends, a seat still showing an ordinary action has not won, so the
    // action gives way to the chips lost. A returned bet is left out by the condition, as it is no
    // loss.
    loseLook(d);
    look.shown = "(-" + money(seat.startingStack - seat.stack) + ")";
    look.setColour(whiteOr(TableColours::orange));
  } else if (contains(t, "all-in")) {
    // Tested after the end-of-street cases, so a player who was all-in and lost gets the lose
    // look, not just the orange text.
    look.setColour(whiteOr(TableColours::orange));
  } else {
    look.setColour(TableColours::white);
  }
}

// Step 8: pot texts.
void PlaybackTable::drawPotTexts(const ReplayerState& state) {
  extras_.potPanel = potPanelImage(state.sidePotCount, state.rake, settings_.theme);
  std::string labels, amounts;
  const int n = state.sidePotCount;
  const int64_t potTotal = state.pot;
  if (n == 0) {
    labels = "\n\nPot size:";
    amounts = "\n\n";
    amounts += money(potTotal);
  } else {
    // Counts the lines below "Main pot:", with the rake taking one of its own. Two side pots and a
    // rake make 3.
    const int lines = n + (state.rake > 0 ? 1 : 0);
    // Fewer lines get more blank ones above them: two for a single line, one for 2 or 3, none from
    // 4 on. Labels and amounts take the same lead and the same line breaks, which keeps every
    // amount beside its label.
    const std::string lead = lines < 2 ? "\n\n" : lines <= 3 ? "\n" : "";
    labels = lead + "Main pot:";
    amounts = lead + money(potTotal);
    if (n == 1) {
      labels += "\nSide pot:";
      amounts += "\n" + money(state.sidePots[0]);
    } else {
      // At most four side pots are listed, each read from index j - 1; a single one is written
      // above without a number.
      for (int j = 1; j <= n && j <= 4; ++j) {
        labels += "\nSide pot " + std::to_string(j) + ":";
        amounts += "\n" + money(state.sidePots[static_cast<size_t>(j - 1)]);
      }
    }
  }
  if (state.rake > 0) {
    labels += "\nRake:";
    MoneyFormat m = session_->money;
    // Set in a copy, so the rake is written as a cash amount whatever the session's own format
    // says.
    m.cash = true;
    amounts += "\n" + amountText(m, state.rake);
  }
  extras_.potLabels = std::move(labels);
  extras_.potAmounts = std::move(amounts);
}

// Step 9: notices.
void PlaybackTable::showNotices(const ReplayerState& state) {
  if (state.partial)
    messages_.setTableMessage(
        "The history file contained only partial information for this hand.  Some of the "
        "information may be incorrect.");
}

// Step 12: highlights and made hands.
void PlaybackTable::drawHighlightsAndMadeHands(const ReplayerState& state,
                                               const odds::EquityResults& equity,
                                               bool winnerFlash) {
  // Needs the winners marked by drawActionTextsAndBets; winnerFlash is true when at least one seat
  // asked for a flash there.
  highlights_.queueFlashes(state, winnerFlash);
  highlights_.shownexttoact(state);
  // The made hands and the lit cards show with or without animation.
  const int street = state.position.street;
  if (street >= 1 && !settings_.learningMode) {
    made_hands_.showhandsmade(state);
    made_hands_.showwinningcards(state, equity);
  } else if (street == 0) {
    // Before the flop there is no board to make a hand with, so texts and boxes left from a later
    // street are taken away when the replay returns to street 0.
    made_hands_.hidehandsmade();
  }
}

}  // namespace tarnwick::replayer
