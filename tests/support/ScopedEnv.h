#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace yoha::test {

// Sets (or, with nullptr, removes) an environment variable for the lifetime of the object
// and puts the previous state back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mPrevious = old;
        apply(value);
    }
    ~ScopedEnv() { apply(mPrevious ? mPrevious->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const char* value) {
        if (value) {
            setenv(mName.c_str(), value, 1);
        } else {
            unsetenv(mName.c_str());
        }
    }

    std::string mName;
    std::optional<std::string> mPrevious;
};

}  // namespace yoha::test
