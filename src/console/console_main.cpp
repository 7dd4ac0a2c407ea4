// karvelt-console [--seed N] [--threads N] [SCRIPT]
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "console/console_interrupt.h"
#include "console/console_script.h"

int main(int argc, char** argv) {
  karvelt::ConsoleOptions options;
  std::string error;
  if (!karvelt::ParseConsoleArguments(argc, argv, options, error)) {
    std::cerr << "karvelt-console: " << error << "\n"
              << "usage: karvelt-console [--seed N] [--threads N] [SCRIPT]\n";
    return 2;
  }
  karvelt::InstallInterruptHandler();
  // The live progress line only on a terminal, so that nothing of it lands in a file.
  std::ostream* progress = isatty(STDERR_FILENO) ? &std::cerr : nullptr;
  if (options.script.empty() || options.script == "-") {
    return karvelt::RunConsole(std::cin, std::cout, options, progress);
  }
  std::ifstream script(options.script, std::ios::binary);
  if (!script) {
    std::cerr << "karvelt-console: cannot open the script " << options.script << "\n";
    return 2;
  }
  return karvelt::RunConsole(script, std::cout, options, progress);
}
