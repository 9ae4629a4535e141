// Which picture files a show will load: the ones its registered effects name in their Init.
#pragma once

#include "RuntimeState.h"

#include <string>
#include <vector>

// The pictures that `effects` load, as they name them, each once, in the host's order. An
// effect the host lists no pictures for loads none.
std::vector<std::string> PicturesToLoad(const std::vector<SRegistration>& effects);
