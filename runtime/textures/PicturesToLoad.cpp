/*
 * Walks the host's picture table and keeps a row's file when a registered effect bears the row's
 * effect name, so the order of `effects` has no influence.
 */
#include "PicturesToLoad.h"

#include "EffectPictures.h"

#include <algorithm>

std::vector<std::string> PicturesToLoad(const std::vector<SRegistration>& effects) {
    std::vector<std::string> files;
    for (int i = 0; i < g_effectPictureCount; ++i) {
        const SEffectPicture& picture = g_effectPictures[i];
        const bool registered =
            std::any_of(effects.begin(), effects.end(),
                        [&picture](const SRegistration& r) { return r.name == picture.effect; });
        // Effects may share a file; its first row fixes its place.
        if (registered && std::find(files.begin(), files.end(), picture.file) == files.end()) {
            files.push_back(picture.file);
        }
    }
    return files;
}
