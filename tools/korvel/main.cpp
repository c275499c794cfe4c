#include "commands.hpp"
#include "system.hpp"

int main(int argc, char** argv) { return korvel::run(korvel::kernel, argc, argv); }
