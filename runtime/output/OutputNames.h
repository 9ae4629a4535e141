// Every name an offscreen run will write to, checked before the first frame is drawn: a name
// that can never be written (a folder, a folder that does not exist or takes no new files, a
// link planted under it) stops the program at once with exit code 2, not after the whole
// stretch has been rendered.
#pragma once

#include <string>

struct SSettings;

// False with "option --NAME: cannot write 'PATH': reason" for the first output that cannot be
// written.
bool CheckOutputNames(const SSettings& settings, std::string& error);
