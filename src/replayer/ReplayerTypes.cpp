/*
 * Turns the card strings of a session file into card faces and writes card faces back as short
 * texts. Reading accepts deck cards and "es"; other strings become unknown cards, so a damaged
 * entry still gives a face to draw.
 */
#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

CardFace cardFaceOf(std::string_view text) {
  if (text == "es") return CardFace::of(CardFace::Kind::NoCards);
  const cards::Card c = cards::readCard(text);
  if (text.size() == 2 && cards::isDeckCard(c)) return CardFace{CardFace::Kind::Card, c};
  return CardFace::of(CardFace::Kind::Unknown);
}

// A card's text lives in the caller's `buffer`, so the view must not outlive it.
std::string_view cardFaceText(const CardFace& face, char (&buffer)[3]) {
  switch (face.kind) {
    case CardFace::Kind::Card: {
      const std::string s = cards::cardString(face.card);
      buffer[0] = s.size() > 0 ? s[0] : '?';
      buffer[1] = s.size() > 1 ? s[1] : '?';
      buffer[2] = 0;
      return std::string_view(buffer, 2);
    }
    case CardFace::Kind::Unknown: return "??";
    case CardFace::Kind::NoCards: return "es";
    case CardFace::Kind::FoldedBefore: return "fs";
    case CardFace::Kind::FoldedNow: return "fh";
    case CardFace::Kind::FutureStreet: return "futurestreet";
    case CardFace::Kind::NoStreet: return "nostreet";
  }
  return "??";
}

}  // namespace tarnwick::replayer
