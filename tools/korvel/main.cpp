#include "commands.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
  korvel::RealSystem system;
  return korvel::run(system, argc, argv);
}
