/*
 * Builds reproducible session rows in one pass, drawing from a single generator seeded with 7, so
 * a smaller count yields the first rows of a larger one.
 */
#include "support/SyntheticIndex.h"

#include <random>
#include <string>

namespace tarnwick::bench {

std::vector<SessionRow> syntheticIndexSessions(int count) {
  std::mt19937 rng(7);
  const char* sites[] = {"PS", "FT"};
  const char* types[] = {"Cash", "SNG", "MTT"};
  const char* games[] = {"NLH", "LHE", "PLH"};
  const int seats[] = {2, 6, 9, 10};
  const char* blinds[] = {"0.25/0.50", "1/2", "0.05/0.10", "2/4"};
  const std::int64_t date = 1230768000;  // 2009/01/01
  std::vector<SessionRow> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    SessionRow s;
    s.sessionid = "Session " + std::to_string(i);
    // Widened before multiplying: a 32-bit product would overflow from i = 536,871 on.
    s.sessiondate = date + static_cast<std::int64_t>(i) * 4000;
    s.site = sites[rng() % 2];
    s.type = types[rng() % 3];
    s.game = games[rng() % 3];
    s.seats = seats[rng() % 4];
    // Buy-ins run from 1 to 50; cash rows skip this draw, which shifts the values drawn after it.
    if (s.type != "Cash") s.buyin = 1 + rng() % 50;
    if (s.game == "LHE")
      s.limitlimits = blinds[rng() % 4];
    else
      s.nolimitblinds = blinds[rng() % 4];
    for (int p = 0; p < 6; ++p) {
      PlayerRow pl;
      // Draws are independent, so a name can repeat within one session.
      pl.name = p == 0 ? std::string("Hero") : "player" + std::to_string(rng() % 3000);
      s.players.push_back(pl);
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace tarnwick::bench
