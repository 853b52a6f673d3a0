#pragma once
#include <cctype>
#include <string>

namespace yoha::test {

// Does text at pos have the shape of pattern? 'd' is a digit, 'D' a digit or space,
// 'A' a letter; any other character stands for itself.
inline bool hasShape(const std::string& text, size_t pos, const std::string& pattern) {
    if (pos + pattern.size() > text.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[pos + i]);
        const char p = pattern[i];
        const bool ok = p == 'd'   ? std::isdigit(c) != 0
                        : p == 'D' ? (std::isdigit(c) != 0 || c == ' ')
                        : p == 'A' ? std::isalpha(c) != 0
                                   : c == static_cast<unsigned char>(p);
        if (!ok) return false;
    }
    return true;
}

// Replaces every prefix + (text of the pattern's shape) by prefix + replacement.
inline std::string maskShapes(std::string text, const std::string& prefix, const std::string& pattern,
                              const std::string& replacement) {
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        if (hasShape(text, start, pattern)) text.replace(start, pattern.size(), replacement);
    }
    return text;
}

// Log text with its clock readings replaced, so whole logs compare byte for byte.
inline std::string maskLogTimes(std::string text) {
    text = maskShapes(text, "\nCompiled : ", "AAA Dd dddd dd:dd:dd\n", "<date> <time>\n");
    text = maskShapes(text, "\nExecute : ", "dddd/dd/dd dd:dd:dd\n", "<now>\n");
    return maskShapes(text, "](", "dd:dd:dd) ", "<time>) ");
}

inline const std::string kLogRule(57, '=');

inline std::string maskedBanner(const std::string& appName) {
    return kLogRule + "\n\t" + appName + "\nCompiled : <date> <time>\nExecute : <now>\n" + kLogRule + "\n";
}

}  // namespace yoha::test
