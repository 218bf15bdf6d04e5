#pragma once

#include <exception>

namespace norva::ui {

// Ends a handler without any message: the routing point swallows it. Used for refused
// actions whose reason the user already sees (a second click, an empty selection...).
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void silentAbort()
{
    throw SilentAbort();
}

} // namespace norva::ui
