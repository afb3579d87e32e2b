// Switches the C library's locale for a part of a test and back. The GUI layer puts the numbers of
// the C locale back at start-up; these tests set the users' German locale again to show that no
// number the program writes or reads depends on it.
#pragma once

#include <clocale>
#include <string>

// Both locales the program has to behave the same in; the German one with "," as decimal separator.
inline const char* const kTestLocales[] = {"C", "de_DE.UTF-8"};

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // false when the locale is not generated on this machine (tools/install-deps generates it).
    bool Active() const { return active_; }
    // The C library's decimal separator now: "," under the German locale.
    static std::string DecimalPoint() { return std::localeconv()->decimal_point; }

private:
    std::string previous_;
    bool active_ = false;
};
