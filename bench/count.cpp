// Counts what one listing of the benchmark's card costs, on the model of the control
// device: the element requests against 2 + 2N + E (N elements, E enumerated value
// slots) and the write calls against one per message (the header and one per row).
//
//   bench_count N     prints the figures; exit status 1 when either target is missed
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../e2e/helpers/card.hpp"
#include "filler.hpp"
#include "model.hpp"

using namespace korvel;
using namespace korvel::test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_count N\n");
    return 2;
  }
  const int total = std::atoi(argv[1]);
  Model model;
  ModelCard& card = model.card(0);
  std::vector<std::string> items;
  for (const char* item = bench::kItems; *item; item += std::strlen(item) + 1)
    items.emplace_back(item);
  int enumSlots = 0;
  for (int device = 0; device < e2e::kLoopbackDevices; ++device)
    for (int sub = 0; sub < e2e::kLoopbackSubstreams[0]; ++sub)
      for (const e2e::LoopbackControl& c : e2e::kLoopbackControls) card.add(c.type, c.name, 1);
  for (int k = 0; static_cast<int>(card.elements.size()) < total; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, bench::kNameFormat, k);
    switch (k % bench::kKinds) {
      case 0:
        card.boolean(name, {0});
        break;
      case 1:
        card.integer(name, {0, 0});
        break;
      case 2:
        card.enumerated(name, items, {0});
        ++enumSlots;
        break;
    }
  }
  const int n = static_cast<int>(card.elements.size());
  Outcome run = runKorvel(model, {});
  const int requests = model.requests.total(), expected = 2 + 2 * n + enumSlots;
  const int writes = model.outWrites + model.errWrites, messages = 1 + n;
  std::printf("one listing of %d controls (%d enumerated slots), status %d:\n", n, enumSlots,
              run.status);
  std::printf("  element requests: %d (target 2 + 2N + E = %d) %s\n", requests, expected,
              requests == expected ? "ok" : "MISSED");
  std::printf("  write calls: %d for %d messages %s\n", writes, messages,
              writes == messages ? "ok" : "MISSED");
  return run.status == 0 && requests == expected && writes == messages ? 0 : 1;
}
