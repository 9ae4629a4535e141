// What the page's address asks of the show in the browser:
//   size=WxH      the drawing area (default 1280x720), 16 to 4096 pixels a side
//   start=MS      where playing starts, milliseconds (default 0)
//   shots=T1,...  show times in milliseconds, ascending: the shots run (see WebShow.cpp)
//   fps=N         the shots run's frame grid, 1 to 1000 frames a second (default 60, as
//                 --fps)
#pragma once

#include <functional>
#include <string>
#include <vector>

struct SWebShowOptions {
    int width = 1280;
    int height = 720;
    int startTime = 0;
    std::vector<int> shots;
    int fps = 60;
};

// `parameter` gives a parameter's value, "" when the address has none. False with `error`
// naming the parameter and what is wrong with it.
using FPageParameter = std::function<std::string(const std::string& name)>;
bool ParseWebShowOptions(const FPageParameter& parameter, SWebShowOptions& options,
                         std::string& error);
