#pragma once
// A locale whose numbers are written with a decimal comma, as on many
// engineers' desktops. An installed one is used (tools/deps.sh generates
// de_DE.UTF-8); otherwise one is compiled from the system's locale sources
// into the test output folder and found through LOCPATH. Empty when neither
// works: the tests that need it then skip.

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testlocale {

inline bool HasDecimalComma(const char* name)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',';
    std::setlocale(LC_NUMERIC, before.c_str());
    return comma;
}

inline std::string DecimalCommaLocale()
{
    static const std::string found = [] {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
            if (HasDecimalComma(name))
                return std::string(name);
        const char* out = std::getenv("TIRO_TEST_OUTPUT");
        const std::string dir = std::string(out ? out : "/tmp") + "/locale";
        const char* name = "de_DE.UTF-8";
        // Built before LOCPATH points there: the C library remembers a
        // locale it once failed to find on a path.
        if (!std::ifstream(dir + "/" + name + "/LC_NUMERIC")) {
            const std::string build = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/" + name +
                                      "' >/dev/null 2>&1";
            [[maybe_unused]] const int rc = std::system(build.c_str());  // warnings give 1; the check below decides
        }
        setenv("LOCPATH", dir.c_str(), 1);
        if (HasDecimalComma(name))
            return std::string(name);
        unsetenv("LOCPATH");
        return std::string();
    }();
    return found;
}

} // namespace testlocale
