// The floor of a headless print: what a bare libcups program does for the same job. It opens the
// PPD, marks its defaults, marks the ticket's entries (CUPS options, as pdehost --format cups
// writes them) and writes them out again. With --help it prints a usage text, the floor of a start.
#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("Usage: %s PPD TICKET\nMarks the ticket's CUPS options on the PPD (libcups %d.%d).\n", argv[0],
                CUPS_VERSION_MAJOR, CUPS_VERSION_MINOR);
    // A libcups program links libcups for something; the help asks it for nothing else.
    return cupsGetOption("help", 0, nullptr) ? 1 : 0;
  }
  if (argc != 3) return 2;
  std::ifstream in(argv[2], std::ios::binary);
  const std::string ticket((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ppd_file_t* ppd = ppdOpenFile(argv[1]);
  if (!ppd) return 2;
  ppdMarkDefaults(ppd);
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(ticket.c_str(), 0, &options);
  cupsMarkOptions(ppd, count, options);
  for (int i = 0; i < count; ++i) std::printf("%s=%s\n", options[i].name, options[i].value);
  cupsFreeOptions(count, options);
  ppdClose(ppd);
  return 0;
}
