#pragma once
// The command line of a benchmark: options "--name VALUE" and switches "--name", read in order, each
// handed to the caller's function for it. One parser for every benchmark that takes options, so that
// they all refuse the same way: an unknown name, a missing value or a value the function refuses.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace selvara::bench {

struct Option {
    const char* name;
    // Given the option's value (nullptr for a switch); false refuses it.
    std::function<bool(const char* value)> take;
    bool isSwitch = false;
};

// A switch: an option without a value.
inline Option flag(const char* name, std::function<void()> set) {
    return {name, [set = std::move(set)](const char*) { return set(), true; }, true};
}

// False at the first argument that is not one of the options, lacks its value or is refused.
inline bool parseArguments(int argc, char** argv, std::initializer_list<Option> options) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = nullptr;
        for (const Option& candidate : options)
            if (std::strcmp(argv[i], candidate.name) == 0) option = &candidate;
        if (!option) return false;
        if (option->isSwitch) {
            option->take(nullptr);
            continue;
        }
        if (i + 1 >= argc || !option->take(argv[i + 1])) return false;
        ++i;
    }
    return true;
}

// "WxH" with both sides in [least, most].
inline bool parseSize(const char* text, int32_t& width, int32_t& height, int32_t least = 1, int32_t most = 8192) {
    int32_t w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w < least || h < least || w > most || h > most) return false;
    width = w, height = h;
    return true;
}

// Numbers separated by commas ("30.5,92,153"); empty items are skipped.
inline std::vector<double> parseList(const char* text) {
    std::vector<double> values;
    const std::string list(text);
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) values.push_back(std::atof(list.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return values;
}

}  // namespace selvara::bench
