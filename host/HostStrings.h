// pdehost's own texts (the dialog's buttons, its window titles, its messages shown in a window),
// localized by the same tables as the panes' texts: the Host.strings table of the bundle pdehost
// plays, in the language the bundle chose (--lang or the environment). English stands in, as the
// key itself, wherever a translation or the bundle is missing.
#pragma once

#include <initializer_list>
#include <string>

// The bundle whose Host.strings tables give the texts; called once the language is chosen.
void UseHostStrings(const std::string& bundlePath);

// The text for key, with %1, %2, ... replaced by the arguments in order.
std::string HostText(const char* key, std::initializer_list<std::string> arguments = {});

// "Print “document” on QUEUE" with both, "Print “document”" or "Print on QUEUE" with one of them,
// "Print" with neither: the one title of every window pdehost opens for a print.
std::string PrintWindowTitle(const std::string& document, const std::string& queue);
