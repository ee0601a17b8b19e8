/*
 * Builds two small sessions in memory, a cash game and a tournament, from compact plans. Each
 * function first describes the session and its players, then fills one plan per hand, and passes
 * them to buildSession in the order of the hands. Seats name a player by position in the plan's
 * player list, so that list and the seats have to be changed together.
 */
#include "browser/support/SearchFixtures.h"

namespace tarnwick::testing {

// The constants have to keep the order of plan.players in cashFixture. They are not seat numbers:
// kWinston is 2 but sits at seat 1, and kBob is 1 but sits at seat 3.
enum { kAnn, kBob, kWinston, kCleo, kDave };

std::shared_ptr<SessionFile> cashFixture() {
  SessionPlan plan;
  plan.st = "Cash";
  plan.sc = 6;
  plan.hero = "Ann";
  plan.players = {"Ann", "Bob", "Winston", "Cleo", "Dave"};

  HandPlan h1;
  h1.hn = "1001";
  h1.bt = 0, h1.si = 1, h1.bi = 2, h1.sa = 5, h1.ba = 10;
  h1.seats = {{0, {kAnn, "AS", "KD", 99, 4000}},
              {1, {kWinston, "9C", "8C", 0, -5}},
              {2, {kCleo, "??", "??", 0, -10}},
              {3, {kBob, "QH", "QD", 99, -3985}}};
  // The first two entries repeat the values set above: {1, 1, 5} has si and sa, {2, 2, 10} has bi
  // and ba. This holds for each hand here, so change both places together. The empty lists keep
  // the last group in fourth place.
  h1.streets = {{{1, 1, 5}, {2, 2, 10}, {6, 3, 30}, {20, 0, 2000}, {19, 3, 1970}},
                {},
                {},
                {{83, 0}, {83, 3}, {10, 0, 4015}}};

  HandPlan h2;
  h2.hn = "1002";
  h2.bt = 1, h2.si = 2, h2.bi = 3, h2.sa = 5, h2.ba = 10;
  h2.seats = {{0, {kAnn, "7H", "2S", 0, 0}},
              {1, {kWinston, "??", "??", 1, -200}},
              {2, {kCleo, "??", "??", 0, -5}},
              {3, {kBob, "7D", "7S", 99, 600}}};
  h2.streets = {{{1, 2, 5}, {2, 3, 10}}, {{7, 3, 650}, {14, 3, 650}, {10, 3, 1250}, {83, 3}}};

  HandPlan h3;
  h3.hn = "12345";
  h3.bt = 2, h3.si = 3, h3.bi = 0, h3.sa = 5, h3.ba = 10;
  h3.seats = {{0, {kAnn, "AH", "AC", 99, 2000}},
              {1, {kWinston, "5D", "5S", 0, 0}},
              {2, {kCleo, "??", "??", 0, 0}},
              {3, {kBob, "KS", "KD", 99, -2000}}};
  h3.streets = {{{1, 3, 5}, {2, 0, 10}, {20, 3, 2000}, {19, 0, 1990}},
                {},
                {},
                {{83, 0}, {83, 3}, {10, 0, 4000}}};

  HandPlan h4;
  h4.hn = "1004";
  h4.bt = 1, h4.si = 2, h4.bi = 3, h4.sa = 5, h4.ba = 10;
  h4.seats = {{0, {kAnn, "AD", "KS", 0, 0}},
              {1, {kWinston, "AH", "KH", 0, 0}},
              {2, {kCleo, "??", "??", 0, -5}},
              {3, {kBob, "??", "??", 99, 5}}};
  // Dave has no seat in this hand, so the entry gives -1 and his name instead of a seat number.
  h4.streets = {{{1, 2, 5}, {2, 3, 10}, {89, -1, 0, "Dave"}, {21, 3, 15}}};

  HandPlan h5;
  h5.hn = "1005";
  h5.bt = 2, h5.si = 3, h5.bi = 0, h5.sa = 5, h5.ba = 10;
  h5.ph = true;
  h5.seats = {{0, {kAnn, "3C", "4C", 0, -10}},
              {1, {kWinston, "??", "??", 0, 0}},
              {2, {kCleo, "??", "??", 99, 15}},
              {3, {kBob, "??", "??", 99, -5}},
              {4, {kDave, "??", "??", 0, 0}}};
  h5.streets = {{{1, 3, 5}, {2, 0, 10}}, {}, {}, {{10, 2, 20}}};

  HandPlan h6;
  h6.hn = "1006";
  h6.bt = 3, h6.si = 0, h6.bi = 4, h6.sa = 5, h6.ba = 10;
  h6.seats = {{0, {kAnn, "QS", "QC", 99, -2000}},
              {1, {kWinston, "??", "??", 0, -500}},
              {2, {kCleo, "??", "??", 0, 0}},
              {3, {kBob, "??", "??", 0, -800}},
              {4, {kDave, "JC", "JD", 99, 3300}}};
  h6.streets = {{{1, 0, 5}, {2, 4, 10}, {88, 2}},
                {},
                {},
                {{83, 0}, {83, 4}, {17, 3}, {17, 1}, {10, 4, 4000}}};

  return buildSession(plan, {h1, h2, h3, h4, h5, h6});
}

// The table shrinks from four seats to three and then two: Dave is missing from the second hand
// and Cleo from the third. Seat numbers and player positions are the same here, so plain numbers
// serve for both.
std::shared_ptr<SessionFile> tournamentFixture() {
  SessionPlan plan;
  plan.st = "MTT";
  plan.sc = 4;
  plan.hero = "Ann";
  plan.rm = false;
  plan.sd = false;
  plan.ft = 3;
  plan.players = {"Ann", "Bob", "Cleo", "Dave"};
  plan.bustHand = {{2, 1}, {3, 1}};

  HandPlan h1;
  h1.hn = "2001";
  h1.bt = 0, h1.si = 1, h1.bi = 2, h1.sa = 10, h1.ba = 20;
  h1.seats = {{0, {0, "TS", "9S", 0, 0}},
              {1, {1, "??", "??", 99, 1000}},
              {2, {2, "??", "??", 99, -500}},
              {3, {3, "??", "??", 99, -500}}};
  h1.streets = {{{1, 1, 10}, {2, 2, 20}}, {}, {}, {{10, 1, 1500}, {16, 2}, {16, 3}}};

  HandPlan h2;
  h2.hn = "2002";
  h2.bt = 2, h2.si = 0, h2.bi = 1, h2.sa = 10, h2.ba = 20;
  h2.seats = {{0, {0, "2C", "2D", 99, 1500}}, {1, {1, "??", "??", 0, -1500}},
              {2, {2, "??", "??", 0, 0}}};
  h2.streets = {{{1, 0, 10}, {2, 1, 20}, {10, 0, 1530}}};

  HandPlan h3;
  h3.hn = "2003";
  h3.bt = 0, h3.si = 0, h3.bi = 1, h3.sa = 10, h3.ba = 20;
  h3.seats = {{0, {0, "KC", "QC", 0, -10}}, {1, {1, "??", "??", 99, 10}}};
  h3.streets = {{{1, 0, 10}, {2, 1, 20}}};

  return buildSession(plan, {h1, h2, h3});
}

}  // namespace tarnwick::testing
