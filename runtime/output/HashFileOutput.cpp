#include "HashFileOutput.h"

#include "FrameCheck.h"

#include <cstdio>

std::unique_ptr<CHashFileOutput> CHashFileOutput::Open(const std::string& file,
                                                       std::string& error) {
    std::unique_ptr<CHashFileOutput> output(new CHashFileOutput(file));
    return output->Ready(error) ? std::move(output) : nullptr;
}

bool CHashFileOutput::Take(CFrame& frame, std::string&) {
    char line[48];
    std::snprintf(line, sizeof line, "%d %016llx", frame.Time(),
                  static_cast<unsigned long long>(CFrameCheck::Hash(frame.Pixels())));
    AddLine(line);
    return true;
}
