#include "replayer/PlaybackTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "odds/HandEvaluator.h"
#include "replayer/ReplayerTexts.h"

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Length of the UTF-8 character that starts at s[i] (1 for a stray byte).
size_t charLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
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
      blank = c < 0x20 || c == 0x7F;
    } else if (n == 2) {
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3Fu);
      blank = cp >= 0x80 && cp <= 0x9F;
    } else if (n == 3) {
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
    i += n;
  }
  return out;
}

// Byte offsets of the character boundaries of `s` (0 first, size last).
std::vector<size_t> charBoundaries(std::string_view s) {
  std::vector<size_t> b;
  b.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); i += charLength(s, i)) b.push_back(i);
  b.push_back(s.size());
  return b;
}

std::string percentText(float value, bool learning, bool approximateMark) {
  if (learning) return " xx.x%";
  char buf[32];
  std::snprintf(buf, sizeof buf, " %s%3.1f%%", approximateMark ? "~" : "", static_cast<double>(value));
  return buf;
}

const int kFiveStreetsOfBoard[4] = {0, 3, 4, 5};

}  // namespace

PlaybackTable::PlaybackTable(Scheduler& scheduler, TextMeasure measure, TableHost host)
    : scheduler_(scheduler), measure_(std::move(measure)), host_(std::move(host)) {
  if (!measure_) measure_ = [](std::string_view t, double size, bool) { return t.size() * size * 0.6; };
}

PlaybackTable::~PlaybackTable() {
  for (Scheduler::Handle* h :
       {&move_chips_to_pot_delay_timer_, &pot_chip_erase_timer_, &win_chip_prepare_timer_,
        &pot_chip_reset_timer_, &win_chip_award_timer_, &win_chip_hide_timer_,
        &win_chip_reset_timer_, &playback_generic_timer_, &welcome_banner_timer_,
        &message_erase_timer_, &banner_erase_timer_, &playback_message_timer_,
        &next_to_act_timer_, &flashing_winner_bg_timer_, &flashing_action_text_timer_,
        &queued_action_flash_, &queued_winner_flash_})
    cancelTimer(scheduler_, *h);
  for (auto& h : player_chip_reset_timers_) cancelTimer(scheduler_, h);
  for (auto& h : more_chip_reset_timers_) cancelTimer(scheduler_, h);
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
    for (int c = 0; c < 5; ++c) {
      layers_.setContents(layer::kBoardCard + c, std::string(kNoCardsImage));
      layers_.setOpacity(layer::kBoardCard + c, 1);
    }
    resetBoardCards();
    for (int d = 0; d < kSeats; ++d) {
      layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
      layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
      layers_.setOpacity(layer::kHoleCard1 + d, 1);
      layers_.setOpacity(layer::kHoleCard2 + d, 1);
    }
    resetHoleCards();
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
  resetPotChips();
  extras_.tablePicture = tableBackgroundName(settings_.theme);
  extras_.bannerColour = tableBannerColour(settings_.theme);
  extras_.potLabelColour = tableBannerColour(settings_.theme);
  setExtrasButtons();
  touchExtras();
  showWelcomeBannerLayer();
}

void PlaybackTable::showWelcomeBannerLayer() {
  layers_.setContents(layer::kWelcomeBanner, welcomeBannerName(settings_.theme));
  {
    L t(layers_, 1.0);
    layers_.setOpacity(layer::kWelcomeBanner, 1);
  }
  cancelTimer(scheduler_, welcome_banner_timer_);
  welcome_banner_timer_ = scheduler_.after(4.0, [this] { hideWelcomeBannerLayer(); });
}

void PlaybackTable::hideWelcomeBannerLayer() {
  cancelTimer(scheduler_, welcome_banner_timer_);
  if (!host_.sessionTotalCount || host_.sessionTotalCount() < 1) {
    welcome_banner_timer_ = scheduler_.after(2.0, [this] { hideWelcomeBannerLayer(); });
    return;
  }
  {
    L t(layers_, 1.0);
    layers_.setOpacity(layer::kWelcomeBanner, 0);
  }
  if (host_.unHideHUD) host_.unHideHUD();
}

// ---------------------------------------------------------------------------
// Session, layout, theme

void PlaybackTable::setSession(std::shared_ptr<const ReplayerSession> session) {
  session_ = std::move(session);
  drawn_ = false;
  hand_winners_ = {};
  prev_action_seat_index_ = kNoSeat;
  action_texts_ = {};
  if (session_ && session_->seatCount != layout_.seatCount) setUpDisplayOffsets(session_->seatCount);
}

void PlaybackTable::setUpDisplayOffsets(int seatCount) {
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
  if (layout_.seatCount < 2 || layout_.seatCount > kSeats) return;
  L t(layers_, 0.01, true);
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kBackground + d, p.background);
    layers_.setPosition(layer::kName + d, {p.nameX, p.nameY(true)});
    layers_.setPosition(layer::kBet + d, {p.nameX, p.nameY(true) - 12});
    layers_.setPosition(layer::kWinPercent + d, p.winPercent);
    layers_.setPosition(layer::kTiePercent + d, p.tiePercent);
    layers_.setPosition(layer::kWinLabel + d, p.winLabel);
    layers_.setPosition(layer::kTieLabel + d, p.tieLabel);
    layers_.setPosition(layer::kChipText + d, p.chipText);
    layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
    layers_.setPosition(layer::kMoreChipsImage + d, p.chipsBet);
    layers_.setPosition(layer::kWinChipsImage + d, kPotTarget);
    layers_.setPosition(layer::kWinChipsText + d, kPotTarget + TablePoint{0, 12});
    layers_.setPosition(layer::kMadeHandImage + d, p.madeHandAnchor);
    // Cards resting at the seat move with it.
    if (layers_[layer::kHoleCard1 + d].position != kMuck1)
      layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
    if (layers_[layer::kHoleCard2 + d].position != kMuck2)
      layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
  }
  resetPotChips();
}

std::string PlaybackTable::seatImage(SeatLook look, int slot) const {
  const int row = slot >= 0 && slot < kSeats ? layout_.places[static_cast<size_t>(slot)].row : 5;
  return seatImageName(look, settings_.theme, row);
}

void PlaybackTable::settheme(int theme) {
  if (theme == settings_.theme) return;
  settings_.theme = theme;
  card_images_.applyTheme(theme);
  extras_.tablePicture = tableBackgroundName(theme);
  extras_.bannerColour = tableBannerColour(theme);
  extras_.potLabelColour = tableBannerColour(theme);
  setExtrasButtons();
  touchExtras();
  layers_.setContents(layer::kWelcomeBanner, welcomeBannerName(theme));
  changeCardColors();
  changeChipColors();
  if (drawn_) {
    setButtonImage(state_);
    const int seats = layout_.seatCount;
    layout_.seatCount = -1;  // laid out again
    setUpDisplayOffsets(seats);
    afterReplay(state_, false);
    displayall(state_, equity_, false);
  } else {
    layers_.setContents(layer::kDealerButton, dealerButtonName(theme));
    if (layout_.seatCount >= 2) setUpDisplayOffsets(layout_.seatCount);
  }
}

void PlaybackTable::setFourColourSuits(bool on) {
  if (on == settings_.fourColourSuits) return;
  settings_.fourColourSuits = on;
  card_images_.initCardDictionary(settings_.theme, on);
  card_images_.applyTheme(settings_.theme);
  changeCardColors();
  if (drawn_) displayall(state_, equity_, false);
}

void PlaybackTable::setSettings(const TableSettings& settings) {
  const TableSettings was = settings_;
  if (settings.theme != was.theme) settheme(settings.theme);
  if (settings.fourColourSuits != was.fourColourSuits) setFourColourSuits(settings.fourColourSuits);
  settings_.learningMode = settings.learningMode;
  settings_.allWhite = settings.allWhite;
  settings_.hideNames = settings.hideNames;
  settings_.animate = settings.animate;
  layers_.setAnimated(settings.animate);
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
  extras_.buttons = {tableButtonName(extras_.playing ? TableButton::Pause : TableButton::Play, t),
                     tableButtonName(TableButton::Prev, t), tableButtonName(TableButton::Next, t),
                     tableButtonName(TableButton::Start, t), tableButtonName(TableButton::End, t)};
}

void PlaybackTable::changeCardColors() {
  if (!drawn_) return;
  const ReplayerState& s = state_;
  for (int i = 0; i < s.seatCount && i < kSeats; ++i) {
    const int d = slotOf(s, i);
    if (d < 0) continue;
    const SeatState& seat = s.seats[static_cast<size_t>(i)];
    const int c1 = layer::kHoleCard1 + d, c2 = layer::kHoleCard2 + d;
    if (layers_[c1].position.x == kMuck1.x || layers_[c2].position.y == kMuck2.y) continue;
    if (layers_[c1].contents.empty() || layers_[c1].contents == kNoCardsImage) continue;
    const bool back = settings_.learningMode && i != s.heroSeat;
    layers_.setContents(c1, back ? card_images_["??"] : card_images_.imageOf(seat.dealt[0]));
    layers_.setContents(c2, back ? card_images_["??"] : card_images_.imageOf(seat.dealt[1]));
  }
  for (int c = 0; c < 5; ++c) {
    const bool dealt = c < kFiveStreetsOfBoard[std::clamp(s.position.street, 0, 3)];
    const bool reached = c < kFiveStreetsOfBoard[std::clamp(s.lastStreet, 0, 3)];
    if (dealt)
      layers_.setContents(layer::kBoardCard + c, card_images_.imageOf(s.handBoard[static_cast<size_t>(c)]));
    else if (reached)
      layers_.setContents(layer::kBoardCard + c, card_images_["nostreet"]);
  }
}

// ---------------------------------------------------------------------------
// Texts

int PlaybackTable::slotOf(const ReplayerState& state, int seat) const {
  if (seat < 0 || seat >= kSeats) return -1;
  const int d = state.seatSlots[static_cast<size_t>(seat)];
  return d >= 0 && d < kSeats ? d : -1;
}

std::string PlaybackTable::money(int64_t amount) const {
  if (!session_) return std::to_string(amount);
  return amountText(session_->money, amount);
}

std::string PlaybackTable::chipAmountText(int64_t amount) const {
  if (!session_ || !session_->money.cash) return std::to_string(amount);
  if (session_->money.cents) {
    MoneyFormat m = session_->money;
    m.realMoney = false;
    return amountText(m, amount);
  }
  return std::to_string(amount / 100);
}

std::string PlaybackTable::chipImage(int64_t amount) const {
  return chipImageForAmount(amount, settings_.theme);
}

NameAndStack PlaybackTable::generateTruncatedPlayerNameAndStack(int seat,
                                                                const ReplayerState& state) const {
  NameAndStack out;
  if (!session_ || seat < 0 || seat >= kSeats) return out;
  const std::string name = displayName(seatName(*session_, state, seat));
  switch (settings_.hideNames) {
    case 0: out.name = name; break;
    case 1: out.name = seat == state.heroSeat ? "Hero" : name; break;
    default:
      out.name = seat == state.heroSeat  ? std::string("Hero")
                 : name == "empty seat" ? name
                                        : "Seat " + std::to_string(seat + 1);
      break;
  }
  const int64_t stack = state.seats[static_cast<size_t>(seat)].stack;
  const MoneyFormat& m = session_->money;
  if (stack > 0) {
    if (m.cash && m.realMoney && m.cents) {
      MoneyFormat plain = m;
      plain.realMoney = false;
      out.stack = amountText(plain, stack);
    } else if (m.cash) {
      out.stack = std::to_string(stack / 100);
    } else {
      out.stack = std::to_string(stack);
    }
    if (m.cash && m.realMoney && stack >= 1) out.currency = m.euro ? " \xE2\x82\xAC" : " $";
    out.name += "  ";
  }
  // Cut the name, never the stack, to the seat's width; a cut name ends
  // with an ellipsis (before the two spaces) whatever the stack's width.
  const double limit = settings_.theme == 1 ? 118 : 112;
  const std::string tail = out.currency + out.stack;
  if (measure_(out.name + tail, 11, true) > limit) {
    const std::string gap = stack > 0 ? "  " : "";
    const std::string shown = out.name.substr(0, out.name.size() - gap.size());
    const std::string ellipsis = "\xE2\x80\xA6";
    auto width = [&](size_t bytes) {
      return measure_(shown.substr(0, bytes) + ellipsis + gap + tail, 11, true);
    };
    const std::vector<size_t> b = charBoundaries(shown);
    // The longest prefix that fits (widths grow with the prefix).
    size_t lo = 0, hi = b.size() - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi + 1) / 2;
      if (width(b[mid]) <= limit)
        lo = mid;
      else
        hi = mid - 1;
    }
    out.fullName = shown;
    // A stack too wide for any of the name leaves no name part.
    out.name = width(0) > limit ? std::string() : shown.substr(0, b[lo]) + ellipsis + gap;
  }
  return out;
}

void PlaybackTable::setNameLayer(int slot, const NameAndStack& t) {
  std::vector<TextSpan> spans;
  spans.push_back(TextSpan{t.name, TableColours::white});
  if (!t.currency.empty())
    spans.push_back(
        TextSpan{t.currency, settings_.allWhite ? TableColours::white : TableColours::lightGray});
  if (!t.stack.empty())
    spans.push_back(
        TextSpan{t.stack, settings_.allWhite ? TableColours::white : TableColours::lightGreenStack});
  layers_.setText(layer::kName + slot, std::move(spans));
  layers_.setToolTip(layer::kName + slot, t.fullName);
}

// ---------------------------------------------------------------------------
// Moves

void PlaybackTable::cancelStepTimers() {
  // Chips on their way finish it at once: a sweep still due happens now,
  // and swept or grown stacks go back to rest, so no bet of the step before
  // stays on the table.
  if (move_chips_to_pot_delay_timer_) {
    cancelTimer(scheduler_, move_chips_to_pot_delay_timer_);
    moveAllPlayerChipsToPotDelayed();
  }
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    auto& chips = player_chip_reset_timers_[static_cast<size_t>(d)];
    if (chips) {
      cancelTimer(scheduler_, chips);
      L t(layers_, 0.01, true);
      layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
      layers_.setContents(layer::kChipImage + d, "");
      layers_.setOpacity(layer::kChipImage + d, 0);
    }
    auto& more = more_chip_reset_timers_[static_cast<size_t>(d)];
    if (more) {
      cancelTimer(scheduler_, more);
      L t(layers_, 0.01, true);
      layers_.setPosition(layer::kMoreChipsImage + d, p.chipsNoBet);
      layers_.setOpacity(layer::kMoreChipsImage + d, 0);
    }
  }
  for (Scheduler::Handle* h :
       {&pot_chip_erase_timer_, &win_chip_prepare_timer_, &pot_chip_reset_timer_,
        &win_chip_award_timer_, &win_chip_hide_timer_, &win_chip_reset_timer_,
        &flashing_winner_bg_timer_, &flashing_action_text_timer_, &queued_action_flash_,
        &queued_winner_flash_})
    cancelTimer(scheduler_, *h);
  // A flash cut short leaves its text shown.
  if (flashing_action_text_layer_ >= 0) layers_.setOpacity(flashing_action_text_layer_, 1);
  flashing_action_text_layer_ = -1;
}

void PlaybackTable::prepareMove(const ReplayerState& s, bool newHand, Deal deal,
                                bool steppingBackward) {
  cancelStepTimers();
  if (newHand) {
    initHand(s);
    resetHoleCards();
    animatedealpreflop(s);
    deal = s.position.street > 0 ? Deal::EveryStreet : Deal::None;
  }
  const int street = s.position.street;
  switch (deal) {
    case Deal::None: break;
    case Deal::Preflop: animatedealpreflop(s); break;
    case Deal::Street:
      if (street == 0) animatedealpreflop(s);
      if (street == 1) animatedealflop(s);
      if (street == 2) animatedealturn(s);
      if (street == 3) animatedealriver(s);
      break;
    case Deal::EveryStreet:
      if (street > 0) animatedealflop(s);
      if (street > 1) animatedealturn(s);
      if (street > 2) animatedealriver(s);
      break;
  }
  afterReplay(s, steppingBackward);
}

void PlaybackTable::initHand(const ReplayerState& state) {
  cancelStepTimers();
  extras_.bannerText = state.finalTable ? std::string("Final Table") : banner_message_;
  touchExtras();
  resetAllPlayerChips();
  resetPotChips();
  resetWinChips();
  hidehandsmade();
}

void PlaybackTable::afterReplay(const ReplayerState& state, bool steppingBackward) {
  // Without animation the table ends where the animated one comes to rest:
  // folded cards in the muck, the chips and pots of the position.
  if (steppingBackward) {
    resetAllPlayerChips();
    resetWinChips();
  }
  for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const CardFace::Kind k = seat.hole[0].kind;
    if (k == CardFace::Kind::FoldedNow || k == CardFace::Kind::FoldedBefore)
      foldHoleCardsforDisplayIndex(d);
    else if (steppingBackward)
      unFoldHoleCardsForDisplayIndex(d, i, state);
  }
  // The pot stacks of the position, wherever the move came from: at a
  // street's end the pot; inside a later street the pot as the previous
  // street left it (the bets of this street still lie before the seats);
  // inside preflop none (the blinds lie before their seats).
  if (state.streetComplete()) {
    setPotChips(state.pot);
  } else if (state.position.street > 0) {
    int64_t bets = 0;
    for (int i = 0; i < state.seatCount && i < kSeats; ++i)
      bets += state.seats[static_cast<size_t>(i)].streetBet;
    setPotChips(std::max<int64_t>(0, state.pot - bets));
  } else {
    resetPotChips();
  }
}

// ---------------------------------------------------------------------------
// The redisplay

void PlaybackTable::setPercentVisible(int d, bool win, bool tie) {
  layers_.setOpacity(layer::kWinPercent + d, win ? 1 : 0);
  layers_.setOpacity(layer::kWinLabel + d, win ? 1 : 0);
  layers_.setOpacity(layer::kTiePercent + d, tie ? 1 : 0);
  layers_.setOpacity(layer::kTieLabel + d, tie ? 1 : 0);
}

void PlaybackTable::hidePercentages(int d) { setPercentVisible(d, false, false); }

void PlaybackTable::displayall(const ReplayerState& state, const odds::EquityResults& equity,
                               bool steppingBackward) {
  if (!session_) return;
  const bool sameDrawing = drawn_ && state_.position == state.position;
  state_ = state;
  equity_ = equity;
  drawn_ = true;
  const ReplayerSession& session = *session_;
  const bool cash = session.cash();
  const bool white = settings_.allWhite;
  const bool animate = settings_.animate;
  auto whiteOr = [&](Rgba c) { return white ? TableColours::white : c; };
  const int seats = std::min(state.seatCount, kSeats);
  const int hand = state.position.hand;
  const int street = state.position.street;
  const bool endOfStreet = state.currentActionCode == ac::kEndOfStreet;
  const bool endOfHand = state.currentActionCode == ac::kEndOfHand;
  auto win = [&](int i) { return equity.win[static_cast<size_t>(i)]; };
  auto tie = [&](int i) { return equity.tie[static_cast<size_t>(i)]; };

  // A champion is drawn once; the same position drawn again shows a seat in
  // the hand.
  if (!sameDrawing) champion_drawn_ = {-1, -1, -1};
  const bool championShown = champion_drawn_ == state.position;
  bool championNow = false;

  // Step 1: names, backgrounds and name places.
  std::array<std::string, kSeats> background;  // by slot, "" unchanged
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    hand_winners_[static_cast<size_t>(d)] = false;
    std::string plainName = displayName(seatName(session, state, i));
    if (settings_.hideNames == 1 && i == state.heroSeat) plainName = "Hero";
    if (settings_.hideNames == 2 && plainName != "empty seat")
      plainName = i == state.heroSeat ? std::string("Hero") : "Seat " + std::to_string(i + 1);
    switch (seat.status) {
      case SeatStatus::InHand:
      case SeatStatus::SittingOut:
      case SeatStatus::JustSatDown:
      case SeatStatus::WaitsForButton:
        setNameLayer(d, generateTruncatedPlayerNameAndStack(i, state));
        break;
      default: {
        NameAndStack bare;
        bare.name = plainName;
        setNameLayer(d, bare);
        break;
      }
    }
    layers_.setOpacity(layer::kName + d, 1);
    std::optional<double> height;
    const std::string actionText = seatTextString(session.money, seat.text);
    const int64_t startStack = seat.startingStack;
    auto bustedLook = [&] {
      background[static_cast<size_t>(d)] = seatImage(SeatLook::Busted, d);
      layers_.setForeground(layer::kName + d, whiteOr(TableColours::dark));
      height = p.nameY(false);
      layers_.setText(layer::kName + d, {TextSpan{plainName, std::nullopt}});
    };
    layers_.setForeground(layer::kName + d, TableColours::white);
    const SeatStatus status = seat.status == SeatStatus::Champion && championShown
                                  ? SeatStatus::InHand
                                  : seat.status;
    switch (status) {
      case SeatStatus::Gone:
        if (cash || (seat.bustOutHand >= 0 && seat.bustOutHand < hand)) bustedLook();
        break;
      case SeatStatus::LeftDuringHand:
      case SeatStatus::Moved:
      case SeatStatus::NoPlayer:
        if (status == SeatStatus::LeftDuringHand &&
            ((cash && startStack != 0 && seat.stack == 0) || startsWith(actionText, "wins") ||
             startsWith(actionText, "ties")))
          break;
        bustedLook();
        break;
      case SeatStatus::Empty:
        background[static_cast<size_t>(d)] = seatImage(SeatLook::Busted, d);
        layers_.setForeground(layer::kName + d, TableColours::white);
        height = p.nameY(false);
        break;
      case SeatStatus::SittingOut:
        if (!cash) {
          background[static_cast<size_t>(d)] =
              seat.inHand ? seatImage(SeatLook::Normal, d) : seatImage(SeatLook::Folded, d);
          height = p.nameY(seat.inHand);
        } else if (!((startStack != 0 && seat.stack == 0) || startsWith(actionText, "win") ||
                     startsWith(actionText, "tie"))) {
          background[static_cast<size_t>(d)] = seatImage(SeatLook::Folded, d);
          height = p.nameY(false);
        }
        break;
      case SeatStatus::JustSatDown:
      case SeatStatus::WaitsForButton:
        background[static_cast<size_t>(d)] = seatImage(SeatLook::Folded, d);
        height = p.nameY(false);
        break;
      case SeatStatus::Champion:
        height = p.nameY(true);
        layers_.setForeground(layer::kBet + d, TableColours::yellow);
        championNow = true;
        break;
      default:
        background[static_cast<size_t>(d)] =
            seat.inHand ? seatImage(SeatLook::Normal, d) : seatImage(SeatLook::Folded, d);
        height = p.nameY(seat.inHand);
        break;
    }
    const std::string& bg = background[static_cast<size_t>(d)];
    if (!bg.empty()) {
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
  }
  if (championNow) champion_drawn_ = state.position;

  // Step 2: board and hole cards.
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const int c1 = layer::kHoleCard1 + d, c2 = layer::kHoleCard2 + d;
    layers_.setOpacity(c1, 1);
    layers_.setOpacity(c2, 1);
    const std::string actionText = seatTextString(session.money, seat.text);
    const bool learningBack = settings_.learningMode && i != state.heroSeat;
    const bool brokeNow = seat.startingStack != 0 && seat.stack == 0;
    const bool wonOrTied = startsWith(actionText, "win") || startsWith(actionText, "tie");
    enum { Nothing, Empty, FaceUp, InHand } rule = InHand;
    switch (seat.status) {
      case SeatStatus::LeftDuringHand:
        rule = cash && brokeNow ? FaceUp
               : (startsWith(actionText, "wins") || startsWith(actionText, "ties")) ? Nothing
                                                                                    : Empty;
        break;
      case SeatStatus::Empty: rule = Empty; break;
      case SeatStatus::Gone:
        rule = cash || (seat.bustOutHand >= 0 && seat.bustOutHand < hand) ? Nothing : InHand;
        break;
      case SeatStatus::Moved:
      case SeatStatus::NoPlayer: rule = Nothing; break;
      case SeatStatus::SittingOut:
      case SeatStatus::JustSatDown:
      case SeatStatus::WaitsForButton:
        if (seat.status == SeatStatus::SittingOut && !cash) break;  // as a seat in the hand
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
        if (seat.status == SeatStatus::LeftDuringHand) {
          const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
          layers_.setPosition(c1, p.hole[0]);
          layers_.setPosition(c2, p.hole[1]);
        }
        break;
      case InHand:
        if (steppingBackward) unFoldHoleCardsForDisplayIndex(d, i, state);
        break;
    }
  }
  for (int c = 0; c < 5; ++c) layers_.setOpacity(layer::kBoardCard + c, 1);

  // Step 3: percentage texts.
  std::array<std::string, kSeats> winText, tieText, winLabel, tieLabel;
  for (int i = 0; i < seats; ++i) {
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const SeatStatus s = seat.status;
    const bool broke = seat.startingStack != 0 && seat.stack == 0;
    const bool brokeSeat =
        (((s == SeatStatus::SittingOut || s == SeatStatus::LeftDuringHand) && cash) ||
         (s == SeatStatus::Gone && !cash)) &&
        broke;
    const bool byStatus =
        s == SeatStatus::InHand || (s == SeatStatus::SittingOut && !cash) || brokeSeat;
    const size_t k = static_cast<size_t>(i);
    if (byStatus && seat.foldStreet >= street && seat.inHand) {
      const bool mark = white && equity.approximate;
      winText[k] = percentText(win(i), settings_.learningMode, mark);
      tieText[k] = percentText(tie(i), settings_.learningMode, mark);
      winLabel[k] = "win";
      tieLabel[k] = "tie";
    } else {
      winText[k] = tieText[k] = winLabel[k] = tieLabel[k] = " ";
    }
  }

  // Step 4: the information texts.
  updateExtras(state);

  // Step 5: percentage colours.
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const bool inHandStatus = seat.status == SeatStatus::InHand;
    Rgba number = TableColours::medium, label = TableColours::medium;
    if (white) {
      number = label = TableColours::white;
    } else if (settings_.learningMode) {
      number = label = TableColours::dark;
    } else if (equity.approximate) {
      number = label = inHandStatus ? TableColours::medium : TableColours::dark;
    } else if (win(i) == 100.0f || tie(i) == 100.0f) {
      number = TableColours::green;
    } else if (win(i) == 0.0f && tie(i) == 0.0f) {
      number = TableColours::orange;
    } else {
      number = inHandStatus ? TableColours::white : TableColours::dark;
    }
    const size_t k = static_cast<size_t>(i);
    layers_.setForeground(layer::kWinPercent + d, number);
    layers_.setForeground(layer::kTiePercent + d, number);
    layers_.setForeground(layer::kWinLabel + d, label);
    layers_.setForeground(layer::kTieLabel + d, label);
    layers_.setString(layer::kWinPercent + d, winText[k]);
    layers_.setString(layer::kTiePercent + d, tieText[k]);
    layers_.setString(layer::kWinLabel + d, winLabel[k]);
    layers_.setString(layer::kTieLabel + d, tieLabel[k]);
    setPercentVisible(d, true, tie(i) > 0);
  }

  // Step 6: the hand-history and chat texts.
  extras_.historyText = streetHistoryText(session, state);
  extras_.chatText = streetChatText(session, state);

  // Step 7: action texts, bet chips and decorations.
  bool winnerFlash = false;
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) break;
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(i);
    std::string t = seatTextString(session.money, seat.text);
    // 7.1: replacements.
    if (seat.status == SeatStatus::LeftDuringHand && !startsWith(t, "wins") && !startsWith(t, "ties")) {
      if (!cash)
        t = "table change";
      else if (seat.stack < 1 && seat.startingStack > 0)
        t = "busted (-" + money(seat.startingStack - seat.stack) + ")";
      else
        t = "quit";
    } else if (seat.status == SeatStatus::WaitsForButton && cash) {
      t = "button must pass";
    } else if (seat.status == SeatStatus::JustSatDown &&
               !(!cash && state.currentActionCode == ac::kText && street == 0)) {
      t = "just sat down";
    }
    action_texts_[k] = t;
    const int bet = layer::kBet + d;
    layers_.setString(bet, t);
    layers_.setOpacity(bet, 1);

    // 7.3: bet chips: what each seat put in on the street lies before it
    // (a seat that folded keeps its bet there until the sweep). A seat with
    // nothing before it at this position (a jump to a later street, a bet
    // returned whole) has its stack put back at rest. Without animation the
    // street's end shows every bet in the pot at once, as the animated sweep
    // leaves it.
    if (!endOfStreet) {
      if (((i == state.smallBlindSeat || i == state.bigBlindSeat) && street == 0) ||
          seat.streetBet >= 1 || seat.postAmount >= 1)
        pushOutPlayerChips(i);
      else
        restPlayerChips(d);
    } else if (animate && state.streetClosingCode == ac::kCall && i == state.currentActionSeat) {
      pushOutPlayerChips(i);
    } else {
      movePlayerChipsToPot(d);
    }

    // 7.4: decorations.
    const SeatStatus status = seat.status;
    const bool statusInOrOut = status == SeatStatus::InHand || status == SeatStatus::SittingOut;
    Rgba colour = layers_[bet].foreground;
    bool colourSet = false;
    auto setColour = [&](Rgba c) {
      colour = c;
      colourSet = true;
    };
    std::optional<std::string> shown;  // a replaced text, not stored
    auto winLook = [&] {
      layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Win, d));
      hidePercentages(d);
      hand_winners_[static_cast<size_t>(d)] = true;
      winnerFlash = true;
    };
    auto loseLook = [&] {
      layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Lose, d));
      hidePercentages(d);
    };
    const std::string lossText = "(-" + money(seat.startingStack - seat.stack) + ")";
    auto showdownLoser = [&] {
      if (endOfStreet && street >= state.lastStreet) {
        loseLook();
        if (!endsWith(t, "place") && !startsWith(t, "busted")) shown = lossText;
        setColour(whiteOr(TableColours::orange));
      }
    };
    auto busted = [&] {
      if (seat.startingStack > 0 && seat.stack == 0) {
        loseLook();
        shown = !cash ? std::string("eliminated")
                      : "busted (-" + money(seat.startingStack - seat.stack) + ")";
        setColour(whiteOr(TableColours::orange));
      } else {
        setColour(whiteOr(TableColours::dark));
      }
    };
    if (t.empty()) {
      if (statusInOrOut) showdownLoser();
    } else if ((endsWith(t, "place") || startsWith(t, "busted")) && status == SeatStatus::InHand) {
      showdownLoser();
    } else if (contains(t, "table change") || contains(t, "quit")) {
      if (endOfStreet && status == SeatStatus::SittingOut) {
        if (win(i) == 100.0f || tie(i) == 100.0f) {
          winLook();
        } else if (win(i) == 0.0f &&
                   layers_[layer::kBackground + d].contents == seatImage(SeatLook::Normal, d)) {
          layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Lose, d));
          hidePercentages(d);
          winnerFlash = true;
        } else if (win(i) == 0.0f) {
          hidePercentages(d);
        }
      } else {
        setColour(whiteOr(TableColours::dark));
      }
    } else if (t[0] == 'w' || t[0] == 't') {
      setColour(whiteOr(TableColours::green));
      if (endOfStreet || win(i) == 100.0f || tie(i) == 100.0f) winLook();
    } else if (t[0] == 'e' || t[0] == 'q' || endsWith(t, "place")) {
      if (seat.bustOutHand == hand) {
        setColour(whiteOr(TableColours::orange));
        loseLook();
      } else {
        setColour(whiteOr(TableColours::dark));
      }
    } else if (t[0] == 'C') {
      setColour(TableColours::yellow);
      layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Win, d));
      if (endOfStreet) {
        hidePercentages(d);
        hand_winners_[static_cast<size_t>(d)] = true;
        winnerFlash = true;
      }
    } else if (t[0] == 'f') {
      setColour(whiteOr(seat.stack < seat.startingStack ? TableColours::orange : TableColours::dark));
    } else if ((endOfHand && seat.stack == 0) || startsWith(t, "busted")) {
      busted();
    } else if (status == SeatStatus::JustSatDown || status == SeatStatus::WaitsForButton ||
               status == SeatStatus::Moved) {
      setColour(whiteOr(TableColours::dark));
    } else if (startsWith(t, "sitting")) {
      setColour(whiteOr(endsWith(t, "out") ? TableColours::dark : TableColours::orange));
    } else if (endOfStreet && startsWith(t, "big blind")) {
      winLook();
      shown = "wins " + money(seat.startingStack - seat.stack);
      setColour(whiteOr(TableColours::green));
    } else if (endOfStreet && street >= state.lastStreet && status != SeatStatus::WaitsForButton &&
               !startsWith(t, "returned") && !startsWith(t, "busted")) {
      loseLook();
      shown = lossText;
      setColour(whiteOr(TableColours::orange));
    } else if (contains(t, "all-in")) {
      setColour(whiteOr(TableColours::orange));
    } else {
      setColour(TableColours::white);
    }
    if (colourSet) layers_.setForeground(bet, colour);
    if (shown) layers_.setString(bet, *shown);
  }

  // Step 8: pot texts.
  {
    extras_.potPanel = potPanelImage(state.sidePotCount, state.rake, settings_.theme);
    std::string labels, amounts;
    const int n = state.sidePotCount;
    const int64_t potTotal = state.pot;
    if (n == 0) {
      labels = "\n\nPot size:";
      amounts = "\n\n";
      amounts += money(potTotal);
    } else {
      const int lines = n + (state.rake > 0 ? 1 : 0);
      const std::string lead = lines < 2 ? "\n\n" : lines <= 3 ? "\n" : "";
      labels = lead + "Main pot:";
      amounts = lead + money(potTotal);
      if (n == 1) {
        labels += "\nSide pot:";
        amounts += "\n" + money(state.sidePots[0]);
      } else {
        for (int j = 1; j <= n && j <= 4; ++j) {
          labels += "\nSide pot " + std::to_string(j) + ":";
          amounts += "\n" + money(state.sidePots[static_cast<size_t>(j - 1)]);
        }
      }
    }
    if (state.rake > 0) {
      labels += "\nRake:";
      MoneyFormat m = session.money;
      m.cash = true;
      amounts += "\n" + amountText(m, state.rake);
    }
    extras_.potLabels = std::move(labels);
    extras_.potAmounts = std::move(amounts);
  }

  // Step 9: notices.
  if (state.partial)
    setTableMessage(
        "The history file contained only partial information for this hand.  Some of the "
        "information may be incorrect.");

  // Step 10: hidden names (the name texts are made with the names hidden).

  // Step 11: end-of-street timers; without animation the end of the hand
  // shows at once what its sequence leaves: the pot paid out, no chips.
  if (!animate && endOfStreet && street == state.lastStreet) {
    resetPotChips();
    resetWinChips();
  }
  if (animate && endOfStreet) {
    if (state.streetClosingCode == ac::kCall) {
      cancelTimer(scheduler_, move_chips_to_pot_delay_timer_);
      move_chips_to_pot_delay_timer_ = scheduler_.after(0.5, [this] {
        move_chips_to_pot_delay_timer_ = 0;
        moveAllPlayerChipsToPotDelayed();
      });
    }
    if (street == state.lastStreet) {
      cancelTimer(scheduler_, pot_chip_erase_timer_);
      pot_chip_erase_timer_ = scheduler_.after(0.3, [this] {
        pot_chip_erase_timer_ = 0;
        finishTheHand();
      });
    }
  }

  // Step 12: highlights and made hands.
  if (state.currentActionSeat != kNoSeat && state.currentActionSeat != prev_action_seat_index_) {
    cancelTimer(scheduler_, queued_action_flash_);
    queued_action_flash_ = scheduler_.after(0, [this] {
      queued_action_flash_ = 0;
      startFlashingActionTextTimer();
    });
  }
  if (winnerFlash) {
    cancelTimer(scheduler_, queued_winner_flash_);
    queued_winner_flash_ = scheduler_.after(0, [this] {
      queued_winner_flash_ = 0;
      startFlashingWinnerBackground();
    });
  }
  prev_action_seat_index_ = state.currentActionSeat;
  shownexttoact(state);
  // The made hands and the lit cards show with or without animation.
  if (street >= 1 && !settings_.learningMode) {
    showhandsmade(state);
    showwinningcards(state, equity);
  } else if (street == 0) {
    hidehandsmade();
  }
  touchExtras();
}

void PlaybackTable::updateExtras(const ReplayerState& state) {
  const ReplayerSession& session = *session_;
  extras_.playerName = playingAsText(session, settings_.hideNames != 0);
  extras_.handName = handTitle(session, state);
  extras_.playerCount = playerCountText(state);
  extras_.handCount = handCountText(session.handCount);
  extras_.blindsAnte = blindsText(session, state);
  extras_.infoColour = settings_.allWhite ? TableColours::white : TableColours::lightGray;
}

// ---------------------------------------------------------------------------
// Dealing

void PlaybackTable::resetHoleCards() {
  L t(layers_, 0.01, true);
  for (int d = 0; d < kSeats; ++d) {
    layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
    layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
    layers_.setPosition(layer::kHoleCard1 + d, kMuck1);
    layers_.setPosition(layer::kHoleCard2 + d, kMuck2);
  }
}

void PlaybackTable::resetBoardCards() {
  for (int c = 0; c < 5; ++c)
    layers_.setContents(layer::kBoardCard + c, std::string(kNoCardsImage));
  layers_.setPosition(layer::kBoardCard + 0, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 1, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 2, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 3, kBoardPlaces[2]);
  layers_.setPosition(layer::kBoardCard + 4, kBoardPlaces[3]);
}

void PlaybackTable::animatedealpreflop(const ReplayerState& state) {
  resetBoardCards();
  resetHoleCards();
  // Placeholders for the streets the hand reaches.
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, false);
  extras_.potLabels.clear();
  extras_.potAmounts.clear();
  extras_.historyText.clear();
  extras_.chatText.clear();
  touchExtras();
  setButtonImage(state);
  if (!settings_.animate) {
    for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
      const int d = slotOf(state, i);
      if (d >= 0) dealHoleCardsForDisplayIndex(d, i, state);
    }
    return;
  }
  // From the seat after the big blind, once round the table.
  const int n = state.seatCount;
  if (n <= 0) return;
  const int first = state.bigBlindSeat >= 0 ? (state.bigBlindSeat + 1) % n : 0;
  for (int k = 0; k < n && k < kSeats; ++k) {
    const int i = (first + k) % n;
    const int d = slotOf(state, i);
    if (d >= 0) dealHoleCardsForDisplayIndex(d, i, state);
  }
}

namespace {

bool dealtIn(const SeatState& seat, bool cash) {
  switch (seat.status) {
    case SeatStatus::InHand:
    case SeatStatus::Champion: return true;
    case SeatStatus::SittingOut: return !cash;
    default: return false;
  }
}

}  // namespace

void PlaybackTable::dealHoleCardsForDisplayIndex(int d, int seat, const ReplayerState& state) {
  if (!session_ || d < 0 || seat < 0 || seat >= kSeats) return;
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  if (!dealtIn(s, session_->cash())) return;
  const bool back = settings_.learningMode && seat != state.heroSeat;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  layers_.setContents(layer::kHoleCard1 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[0]));
  layers_.setContents(layer::kHoleCard2 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[1]));
  layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
  layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
}

void PlaybackTable::foldHoleCardsforDisplayIndex(int d) {
  if (d < 0 || d >= kSeats) return;
  layers_.setPosition(layer::kHoleCard1 + d, kMuck1);
  layers_.setPosition(layer::kHoleCard2 + d, kMuck2);
  layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
  layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
}

void PlaybackTable::unFoldHoleCardsForDisplayIndex(int d, int seat, const ReplayerState& state) {
  if (!session_ || d < 0 || seat < 0 || seat >= kSeats) return;
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  if (!dealtIn(s, session_->cash())) return;
  // A seat folded at the position shown keeps its cards in the muck.
  const CardFace::Kind k = s.hole[0].kind;
  if (k == CardFace::Kind::FoldedNow || k == CardFace::Kind::FoldedBefore) return;
  if (layers_[layer::kHoleCard1 + d].position != kMuck1 ||
      layers_[layer::kHoleCard2 + d].position != kMuck2)
    return;
  const bool back = settings_.learningMode;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  layers_.setContents(layer::kHoleCard1 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[0]));
  layers_.setContents(layer::kHoleCard2 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[1]));
  layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
  layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
}

namespace {

// Where a board card slides in from: the flop from the first flop place,
// the turn from the third, the river from the turn's.
constexpr std::array<TablePoint, 5> kBoardStart = {kBoardPlaces[0], kBoardPlaces[0], kBoardPlaces[0],
                                                   kBoardPlaces[2], kBoardPlaces[3]};

}  // namespace

void PlaybackTable::showBoardCard(int c, const ReplayerState& state, bool dealt) {
  const int l = layer::kBoardCard + c;
  const TablePoint place = kBoardPlaces[static_cast<size_t>(c)];
  if (dealt) {
    const std::string& image = card_images_.imageOf(state.handBoard[static_cast<size_t>(c)]);
    if (layers_[l].contents != image) {
      {
        L t(layers_, 0, true);
        layers_.setPosition(l, kBoardStart[static_cast<size_t>(c)]);
      }
      layers_.setContents(l, image);
    }
    layers_.setPosition(l, place);
    return;
  }
  // A street still to come shows its place when the hand reaches it.
  const bool reached = c < kFiveStreetsOfBoard[std::clamp(state.lastStreet, 0, 3)];
  L t(layers_, 0, true);
  layers_.setPosition(l, place);
  layers_.setContents(l, reached ? card_images_["nostreet"] : std::string(kNoCardsImage));
}

void PlaybackTable::animatedealflop(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, c < 3);
}

void PlaybackTable::animatedealturn(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, c < 4);
}

void PlaybackTable::animatedealriver(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, true);
}

void PlaybackTable::setButtonImage(const ReplayerState& state) {
  layers_.setContents(layer::kDealerButton, dealerButtonName(settings_.theme));
  const int b = slotOf(state, state.buttonSeat);
  if (b < 0) return;
  moveDealerButtonTo(layout_.places[static_cast<size_t>(b)].dealerButton, b);
}

void PlaybackTable::moveDealerButtonTo(TablePoint place, int slot) {
  button_slot_ = slot;
  if (!settings_.animate) {
    L t(layers_, 0, true);
    layers_.setOpacity(layer::kDealerButton, 1);
    layers_.setPosition(layer::kDealerButton, place);
    return;
  }
  layers_.setOpacity(layer::kDealerButton, 1);
  {
    L t(layers_, 0.5);
    layers_.setPosition(layer::kDealerButton, place);
  }
}

// ---------------------------------------------------------------------------
// Chips and pots

void PlaybackTable::pushOutPlayerChips(int seat) {
  const ReplayerState& s = state_;
  const int d = slotOf(s, seat);
  if (d < 0) return;
  const SeatState& st = s.seats[static_cast<size_t>(seat)];
  const int64_t amount = (st.streetBet != 0 ? st.streetBet : st.postAmount) + s.ante;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  const int text = layer::kChipText + d, image = layer::kChipImage + d,
            more = layer::kMoreChipsImage + d;
  layers_.setText(text, {TextSpan{"", settings_.allWhite ? TableColours::white : TableColours::lightGray},
                         TextSpan{chipAmountText(amount), chipTextColour(settings_.theme)}});
  layers_.setOpacity(text, 1);
  layers_.setPosition(text, p.chipsBet + TablePoint{0, 12});
  const std::string picture = chipImage(amount);
  const bool grew = settings_.animate && layers_[more].contents != picture;
  layers_.setContents(image, picture);
  layers_.setOpacity(image, 1);
  layers_.setPosition(image, p.chipsBet);
  if (grew) {
    layers_.setContents(more, picture);
    layers_.setOpacity(more, 1);
    layers_.setPosition(more, p.chipsBet);
    cancelTimer(scheduler_, more_chip_reset_timers_[static_cast<size_t>(d)]);
    more_chip_reset_timers_[static_cast<size_t>(d)] = scheduler_.after(0.5, [this, d] {
      more_chip_reset_timers_[static_cast<size_t>(d)] = 0;
      L t(layers_, 0.01);
      layers_.setPosition(layer::kMoreChipsImage + d, layout_.places[static_cast<size_t>(d)].chipsNoBet);
      layers_.setOpacity(layer::kMoreChipsImage + d, 0);
    });
  }
  layers_.setOpacity(layer::kWinChipsImage + d, 0);
  layers_.setOpacity(layer::kWinChipsText + d, 0);
}

void PlaybackTable::sweep(int d) {
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  {
    L t(layers_, 0.01);
    layers_.setString(layer::kChipText + d, "");
    layers_.setOpacity(layer::kChipText + d, 0);
    layers_.setPosition(layer::kChipText + d, p.chipsNoBet + TablePoint{0, 12});
  }
  cancelTimer(scheduler_, player_chip_reset_timers_[static_cast<size_t>(d)]);
  if (!settings_.animate) {
    restPlayerChips(d);
    setPotChips(state_.pot);
    return;
  }
  layers_.setPosition(layer::kChipImage + d, kPotTarget);
  player_chip_reset_timers_[static_cast<size_t>(d)] = scheduler_.after(0.2, [this, d] {
    player_chip_reset_timers_[static_cast<size_t>(d)] = 0;
    L t(layers_, 0.01);
    layers_.setPosition(layer::kChipImage + d, layout_.places[static_cast<size_t>(d)].chipsNoBet);
    layers_.setContents(layer::kChipImage + d, "");
    layers_.setOpacity(layer::kChipImage + d, 0);
  });
  setPotChips(state_.pot);
}

void PlaybackTable::restPlayerChips(int d) {
  if (d < 0 || d >= kSeats) return;
  const int image = layer::kChipImage + d, text = layer::kChipText + d;
  if (layers_[image].opacity <= 0 && layers_[text].opacity <= 0) return;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  L t(layers_, 0.01, true);
  layers_.setPosition(image, p.chipsNoBet);
  layers_.setContents(image, "");
  layers_.setOpacity(image, 0);
  layers_.setPosition(text, p.chipsNoBet + TablePoint{0, 12});
  layers_.setString(text, "");
  layers_.setOpacity(text, 0);
}

void PlaybackTable::movePlayerChipsToPot(int d) {
  if (d < 0 || d >= kSeats) return;
  if (layers_[layer::kChipImage + d].position != layout_.places[static_cast<size_t>(d)].chipsBet)
    return;
  sweep(d);
}

void PlaybackTable::moveAllPlayerChipsToPotDelayed() {
  for (int d = 0; d < kSeats; ++d)
    if (layers_[layer::kChipImage + d].position == layout_.places[static_cast<size_t>(d)].chipsBet)
      sweep(d);
}

void PlaybackTable::resetAllPlayerChips() {
  for (int d = 0; d < kSeats; ++d) {
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kChipImage + d, p.chipsNoBet);
    layers_.setContents(layer::kChipImage + d, "");
    layers_.setOpacity(layer::kChipImage + d, 0);
    layers_.setPosition(layer::kChipText + d, p.chipsNoBet);
    layers_.setString(layer::kChipText + d, "");
    layers_.setOpacity(layer::kChipText + d, 0);
  }
}

void PlaybackTable::setPotChips(int64_t total) {
  const PotStacks stacks = potStacksForTotal(total, settings_.theme);
  for (int k = 0; k < 4; ++k) {
    const int l = layer::kPotChips + k;
    layers_.setContents(l, stacks.image[static_cast<size_t>(k)]);
    layers_.setPosition(l, kPotStackPlaces[static_cast<size_t>(stacks.place[static_cast<size_t>(k)])]);
  }
}

void PlaybackTable::resetPotChips() {
  cancelTimer(scheduler_, pot_chip_reset_timer_);
  L t(layers_, 0.3);
  for (int k = 0; k < 4; ++k) {
    layers_.setContents(layer::kPotChips + k, "");
    layers_.setPosition(layer::kPotChips + k, kPotStackPlaces[static_cast<size_t>(k)]);
  }
}

void PlaybackTable::resetWinChips() {
  L t(layers_, 0.01);
  for (int d = 0; d < kSeats; ++d) {
    layers_.setPosition(layer::kWinChipsImage + d, kPotTarget);
    layers_.setContents(layer::kWinChipsImage + d, "");
    layers_.setOpacity(layer::kWinChipsImage + d, 0);
    layers_.setZ(layer::kWinChipsImage + d, -230);
    layers_.setPosition(layer::kWinChipsText + d, kPotTarget + TablePoint{0, 12});
    layers_.setString(layer::kWinChipsText + d, "");
    layers_.setOpacity(layer::kWinChipsText + d, 0);
    layers_.setZ(layer::kWinChipsText + d, 230);
  }
}

void PlaybackTable::finishTheHand() {
  const ReplayerState& s = state_;
  {
    L t(layers_, 0.6);
    for (int d = 0; d < kSeats; ++d) {
      if (!hand_winners_[static_cast<size_t>(d)]) continue;
      layers_.setOpacity(layer::kWinChipsImage + d, 1);
      const int textSlot = s.mainPotWinnerSlot >= 0 ? s.mainPotWinnerSlot : s.tiePotWinnerSlot;
      if (d == textSlot) layers_.setOpacity(layer::kWinChipsText + d, 1);
    }
    for (int k = 0; k < 4; ++k) layers_.setContents(layer::kPotChips + k, "");
  }
  win_chip_prepare_timer_ = scheduler_.after(0.1, [this] {
    win_chip_prepare_timer_ = 0;
    prepareWinChips();
  });
  pot_chip_reset_timer_ = scheduler_.after(0.1, [this] {
    pot_chip_reset_timer_ = 0;
    resetPotChips();
  });
  win_chip_award_timer_ = scheduler_.after(0.5, [this] {
    win_chip_award_timer_ = 0;
    awardWinChips();
  });
  win_chip_hide_timer_ = scheduler_.after(2.0, [this] {
    win_chip_hide_timer_ = 0;
    hideWinChips();
  });
  win_chip_reset_timer_ = scheduler_.after(2.5, [this] {
    win_chip_reset_timer_ = 0;
    resetWinChips();
  });
}

void PlaybackTable::prepareWinChips() {
  const ReplayerState& s = state_;
  L t(layers_, 0.4);
  int top = 0;
  int64_t largest = 0;
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const int64_t amount = s.totalWon[static_cast<size_t>(d)];
    layers_.setContents(layer::kWinChipsImage + d, chipImage(amount));
    layers_.setText(layer::kWinChipsText + d,
                    {TextSpan{"", settings_.allWhite ? TableColours::white : TableColours::lightGray},
                     TextSpan{chipAmountText(amount), chipTextColour(settings_.theme)}});
    layers_.setOpacity(layer::kWinChipsText + d, 1);
    if (amount > largest) {
      largest = amount;
      top = d;
    }
  }
  layers_.setZ(layer::kWinChipsImage + top, 299);
  layers_.setZ(layer::kWinChipsText + top, 300);
}

void PlaybackTable::awardWinChips() {
  L t(layers_, 0.6);
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kWinChipsImage + d, p.chipsBet);
    layers_.setPosition(layer::kWinChipsText + d, p.chipsBet + TablePoint{0, 12});
  }
}

void PlaybackTable::hideWinChips() {
  L t(layers_, 0.4);
  for (int d = 0; d < kSeats; ++d) {
    if (!hand_winners_[static_cast<size_t>(d)]) continue;
    const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
    layers_.setPosition(layer::kWinChipsImage + d, p.chipsNoBet);
    layers_.setPosition(layer::kWinChipsText + d, p.chipsNoBet + TablePoint{0, 12});
    layers_.setOpacity(layer::kWinChipsImage + d, 0);
    layers_.setOpacity(layer::kWinChipsText + d, 0);
  }
}

void PlaybackTable::changeChipColors() {
  if (!drawn_) return;
  const ReplayerState& s = state_;
  for (int i = 0; i < s.seatCount && i < kSeats; ++i) {
    const int d = slotOf(s, i);
    if (d < 0) continue;
    if (layers_[layer::kChipImage + d].opacity > 0)
      layers_.setContents(layer::kChipImage + d, chipImage(s.seats[static_cast<size_t>(i)].streetBet));
  }
  // The pot stacks as they stand.
  bool anyPot = false;
  for (int k = 0; k < 4; ++k) anyPot = anyPot || !layers_[layer::kPotChips + k].contents.empty();
  if (anyPot) setPotChips(s.pot);
}

// ---------------------------------------------------------------------------
// Made hands

std::string PlaybackTable::madeHandText(const odds::MadeHandLayout& h,
                                        const std::array<odds::Card, 2>& hole) {
  auto name = [](int rank) { return std::string(getcardname(rank == 1 ? 14 : rank)); };
  const int r1 = h.ranks[0];
  switch (h.category) {
    case odds::kHighCard: return "high card: " + name(r1);
    case odds::kOnePair: return "one pair: " + name(r1) + "s";
    case odds::kTwoPair:
      return (r1 == 14 ? "aces up: " : "two pair: ") + name(r1) + "s " + name(h.ranks[2]) + "s";
    case odds::kThreeOfAKind: {
      const bool pocket = hole[0].rank == hole[1].rank && hole[0].rank == r1;
      const bool one = hole[0].rank == r1 || hole[1].rank == r1;
      return (pocket ? "set of " : one ? "trip " : "three ") + name(r1) + "s";
    }
    case odds::kStraight:
      if (r1 == 14) return "broadway";
      if (r1 == 5) return "wheel";
      return name(r1) + " high straight";
    case odds::kFlush: return r1 == 14 ? "nut flush" : name(r1) + " high flush";
    case odds::kFullHouse: return name(r1) + "s full of " + name(h.ranks[3]) + "s";
    case odds::kFourOfAKind: return "quad " + name(r1) + "s";
    case odds::kStraightFlush: return name(r1) + " high straight flush";
    case odds::kRoyalFlush: return "royal flush";
    default: return {};
  }
}

void PlaybackTable::hidehandsmade() {
  for (int d = 0; d < kSeats; ++d) {
    layers_.setOpacity(layer::kMadeHandText + d, 0);
    layers_.setString(layer::kMadeHandText + d, "");
    layers_.setOpacity(layer::kMadeHandImage + d, 0);
    made_hand_texts_[static_cast<size_t>(d)].clear();
  }
}

void PlaybackTable::showhandsmade(const ReplayerState& state) {
  for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    layers_.setOpacity(layer::kMadeHandText + d, 0);
    layers_.setString(layer::kMadeHandText + d, "");
    layers_.setOpacity(layer::kMadeHandImage + d, 0);
    made_hand_texts_[static_cast<size_t>(d)].clear();
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    if (!seat.inHand || seat.dealt[0].kind != CardFace::Kind::Card) continue;
    std::array<odds::Card, 5> board;
    for (size_t c = 0; c < 5; ++c)
      board[c] = state.board[c].kind == CardFace::Kind::Card ? state.board[c].card : odds::Card{};
    const std::array<odds::Card, 2> hole = {seat.dealt[0].card, seat.dealt[1].kind == CardFace::Kind::Card
                                                                    ? seat.dealt[1].card
                                                                    : odds::Card{}};
    const odds::MadeHandLayout made =
        odds::evaluateSeatMadeHand(state.position.street, hole, board);
    winning_hand_cards_[static_cast<size_t>(i)] = made;
    const std::string text = madeHandText(made, hole);
    if (text.empty()) continue;
    made_hand_texts_[static_cast<size_t>(d)] = text;
    drawhandmade(d);
  }
}

void PlaybackTable::drawhandmade(int d) {
  const std::string& text = made_hand_texts_[static_cast<size_t>(d)];
  const double w = text.empty() ? 0 : std::floor(measure_(text, 10, false));
  const double boxWidth = w + 14;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  const double x = p.madeHandAnchor.x, y = p.madeHandAnchor.y;
  double boxX, textX;
  if (p.madeHandPlacement == kMadeHandCentred) {
    boxX = x + 57.5 - boxWidth / 2;
    textX = x + 57.5 - w / 2;
  } else {
    boxX = x;
    textX = x + boxWidth / 2 - w / 2 - 2.0;
    if (p.madeHandPlacement == kMadeHandEnds) {
      boxX -= boxWidth;
      textX -= boxWidth;
    }
  }
  const int tl = layer::kMadeHandText + d, bl = layer::kMadeHandImage + d;
  layers_.setString(tl, text);
  layers_.setOpacity(tl, 1);
  layers_.setForeground(tl, TableColours::medium);
  layers_.setPosition(tl, {textX, y - 2.0});
  layers_.setSize(bl, boxWidth, layers_[bl].height);
  layers_.setPosition(bl, {boxX, y});
  layers_.setOpacity(bl, 0.5);
  const Rgba border = settings_.theme == 2 ? TableColours::white : TableColours::yellow;
  if (!(layers_[bl].border == std::optional<Rgba>(border))) layers_.editStyle(bl).border = border;
}

void PlaybackTable::showwinningcards(const ReplayerState& state,
                                     const odds::EquityResults& equity) {
  const int seats = std::min(state.seatCount, kSeats);
  auto certain = [&](int i) {
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    return (equity.win[static_cast<size_t>(i)] == 100.0f ||
            equity.tie[static_cast<size_t>(i)] == 100.0f) &&
           seat.dealt[0].kind == CardFace::Kind::Card;
  };
  bool any = false;
  for (int i = 0; i < seats; ++i) any = any || certain(i);
  if (!any) return;
  const int street = state.position.street;
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    layers_.setOpacity(layer::kHoleCard1 + d, 0.5);
    layers_.setOpacity(layer::kHoleCard2 + d, 0.5);
  }
  for (int c = 0; c < 3; ++c) layers_.setOpacity(layer::kBoardCard + c, 0.5);
  if (street >= 2) layers_.setOpacity(layer::kBoardCard + 3, 0.5);
  if (street >= 3) layers_.setOpacity(layer::kBoardCard + 4, 0.5);
  std::array<bool, 5> boardLit{};
  std::array<std::array<bool, 2>, kSeats> holeLit{};
  for (int i = 0; i < seats; ++i)
    if (certain(i)) highlightCardsForPlayerIndex(i, state, boardLit, holeLit);
}

void PlaybackTable::highlightCardsForPlayerIndex(int seat, const ReplayerState& state,
                                                 std::array<bool, 5>& boardLit,
                                                 std::array<std::array<bool, 2>, kSeats>& holeLit) {
  const int d = slotOf(state, seat);
  const odds::MadeHandLayout& h = winning_hand_cards_[static_cast<size_t>(seat)];
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  const int dealtBoard = kFiveStreetsOfBoard[std::clamp(state.position.street, 0, 3)];
  auto matches = [&](const CardFace& f, int rank) {
    return f.kind == CardFace::Kind::Card && f.card.rank == rank &&
           (h.suit == -1 || f.card.suit == h.suit);
  };
  for (int r : h.ranks) {
    if (r < 0) continue;
    const int rank = r == 1 ? 14 : r;
    bool lit = false;
    for (int c = 0; c < dealtBoard && !lit; ++c) {
      if (boardLit[static_cast<size_t>(c)] || !matches(state.board[static_cast<size_t>(c)], rank))
        continue;
      boardLit[static_cast<size_t>(c)] = true;
      layers_.setOpacity(layer::kBoardCard + c, 1.0);
      lit = true;
    }
    for (int c = 0; c < 2 && !lit && d >= 0; ++c) {
      if (holeLit[static_cast<size_t>(d)][static_cast<size_t>(c)] ||
          !matches(s.dealt[static_cast<size_t>(c)], rank))
        continue;
      holeLit[static_cast<size_t>(d)][static_cast<size_t>(c)] = true;
      layers_.setOpacity((c == 0 ? layer::kHoleCard1 : layer::kHoleCard2) + d, 1.0);
      lit = true;
    }
  }
}

// ---------------------------------------------------------------------------
// Messages

void PlaybackTable::setTableMessage(const std::string& text) {
  if (extras_.statusText != text) {
    extras_.statusText = text;
    touchExtras();
  }
  if (host_.sessionTotalCount && host_.sessionTotalCount() >= 1) {
    cancelTimer(scheduler_, message_erase_timer_);
    message_erase_timer_ = scheduler_.after(6.0, [this] {
      message_erase_timer_ = 0;
      eraseTableMessage();
    });
  }
}

void PlaybackTable::eraseTableMessage() {
  cancelTimer(scheduler_, message_erase_timer_);
  extras_.statusText.clear();
  touchExtras();
  if (host_.paneMessages) host_.paneMessages({}, {});
}

void PlaybackTable::setTableBannerMessage(const std::string& text) {
  banner_message_ = text;
  extras_.bannerText = text;
  touchExtras();
  if (text.empty()) cancelTimer(scheduler_, banner_erase_timer_);
}

void PlaybackTable::startEraseBannerTimer() {
  cancelTimer(scheduler_, banner_erase_timer_);
  banner_erase_timer_ = scheduler_.after(15.0, [this] {
    banner_erase_timer_ = 0;
    eraseBannerMessage();
  });
}

void PlaybackTable::eraseBannerMessage() {
  cancelTimer(scheduler_, banner_erase_timer_);
  banner_message_.clear();
  extras_.bannerText.clear();
  touchExtras();
}

void PlaybackTable::showPlaybackMessage(const std::string& text) {
  const double w = std::floor(measure_(text, 10, false));
  layers_.setSize(layer::kMessageBorder, w + 14, layers_[layer::kMessageBorder].height);
  layers_.setString(layer::kMessageText, text);
  layers_.setOpacity(layer::kMessageText, 1);
  layers_.setOpacity(layer::kMessageBorder, 1);
  layers_.setPosition(layer::kMessageText, {kMessageTextX, layers_[layer::kMessageText].position.y});
  layers_.setPosition(layer::kMessageBorder,
                      {kMessageBorderX, layers_[layer::kMessageBorder].position.y});
  cancelTimer(scheduler_, playback_message_timer_);
  playback_message_timer_ = scheduler_.after(2.0, [this] {
    playback_message_timer_ = 0;
    hidePlaybackMessage();
  });
}

void PlaybackTable::hidePlaybackMessage() {
  layers_.setString(layer::kMessageText, "");
  layers_.setOpacity(layer::kMessageText, 0);
  layers_.setOpacity(layer::kMessageBorder, 0);
  layers_.setPosition(layer::kMessageText, {-100, layers_[layer::kMessageText].position.y});
  layers_.setPosition(layer::kMessageBorder, {-100, layers_[layer::kMessageBorder].position.y});
}

// ---------------------------------------------------------------------------
// Highlights

void PlaybackTable::stopNextToActTimer() { cancelTimer(scheduler_, next_to_act_timer_); }

void PlaybackTable::shownexttoact(const ReplayerState& state) {
  stopNextToActTimer();
  const int was = slotOf(state, next_to_act_index_);
  if (was >= 0 && layers_[layer::kBackground + was].contents == seatImage(SeatLook::Next, was))
    layers_.setContents(layer::kBackground + was, seatImage(SeatLook::Normal, was));
  next_to_act_index_ = kNoSeat;
  if (!session_) return;
  const int seat = nextToAct(*session_, state);
  const int d = slotOf(state, seat);
  if (d < 0) return;
  layers_.setContents(layer::kBackground + d, seatImage(SeatLook::Next, d));
  next_to_act_index_ = seat;
  next_to_act_lit_ = true;
  next_to_act_timer_ = scheduler_.every(0.5, [this] { changebackground(); });
}

void PlaybackTable::changebackground() {
  const int d = slotOf(state_, next_to_act_index_);
  if (d < 0) return;
  layers_.setContents(layer::kBackground + d,
                      seatImage(next_to_act_lit_ ? SeatLook::Normal : SeatLook::Next, d));
  next_to_act_lit_ = !next_to_act_lit_;
}

void PlaybackTable::startFlashingWinnerBackground() {
  cancelTimer(scheduler_, flashing_winner_bg_timer_);
  flashing_winner_bg_count_ = 0;
  flashing_winner_bg_on_ = true;
  flashing_winner_bg_timer_ = scheduler_.every(0.2, [this] { toggleWinnerBackground(); });
}

void PlaybackTable::toggleWinnerBackground() {
  flashing_winner_bg_on_ = !flashing_winner_bg_on_;
  for (int i = 0; i < kSeats; ++i) {
    const int d = slotOf(state_, i);
    if (d < 0 || !hand_winners_[static_cast<size_t>(d)]) continue;
    layers_.setContents(layer::kBackground + d,
                        seatImage(flashing_winner_bg_on_ ? SeatLook::Win : SeatLook::Normal, d));
  }
  if (flashing_winner_bg_on_ && ++flashing_winner_bg_count_ >= 2)
    cancelTimer(scheduler_, flashing_winner_bg_timer_);
}

void PlaybackTable::startFlashingActionTextTimer() {
  if (flashing_action_text_timer_) {
    cancelTimer(scheduler_, flashing_action_text_timer_);
    if (flashing_action_text_layer_ >= 0) layers_.setOpacity(flashing_action_text_layer_, 1);
  }
  const int d = slotOf(state_, state_.currentActionSeat);
  if (d < 0) return;
  flashing_action_text_layer_ = layer::kBet + d;
  flashing_action_text_count_ = 0;
  flashing_action_text_visible_ = true;
  flashing_action_text_timer_ = scheduler_.every(0.2, [this] { toggleActionTextVisibility(); });
}

void PlaybackTable::toggleActionTextVisibility() {
  flashing_action_text_visible_ = !flashing_action_text_visible_;
  if (flashing_action_text_layer_ >= 0) {
    L t(layers_, 0.2);
    layers_.setOpacity(flashing_action_text_layer_, flashing_action_text_visible_ ? 1 : 0);
  }
  if (flashing_action_text_visible_ && ++flashing_action_text_count_ >= 2) {
    cancelTimer(scheduler_, flashing_action_text_timer_);
    flashing_action_text_layer_ = -1;
  }
}

}  // namespace tarnwick::replayer
