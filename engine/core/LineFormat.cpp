// LineFormat.cpp: literal runs copied whole, numbers through to_chars.
#include "engine/core/LineFormat.h"

#include <charconv>
#include <cstring>

namespace engine {

namespace {

// Builds the text in a single pass over the format. formatPlainly copies each literal run up to
// the next '%', has readLength take the modifier, then converts one argument by its letter, with
// writeInteger putting digits straight into the caller's buffer. One write position moves forward
// through all of this. Whatever cannot be handled or does not fit ends the pass with -1, before
// the closing NUL is written.
enum class Length { plain, longOne, longLong, size };

// The length modifier at `at` (just past a '%'), moving past it.
Length readLength(const char*& at) {
    // Tested before the single 'l': otherwise "%lld" would read as long and leave the second 'l'
    // as the conversion letter, which is refused.
    if (at[0] == 'l' && at[1] == 'l') {
        at += 2;
        return Length::longLong;
    }
    if (at[0] == 'l' || at[0] == 'z') return *at++ == 'l' ? Length::longOne : Length::size;
    return Length::plain;
}

// The digits of the integer argument a %d/%i (signed) or %u conversion of `length` reads.
std::to_chars_result writeInteger(char* to, char* end, bool isSigned, Length length, va_list args) {
    // The type given to va_arg has to match what the caller passed, or this argument and those
    // after it are misread.
    switch (length) {
        case Length::plain:
            return isSigned ? std::to_chars(to, end, va_arg(args, int))
                            : std::to_chars(to, end, va_arg(args, unsigned));
        case Length::longOne:
            return isSigned ? std::to_chars(to, end, va_arg(args, long))
                            : std::to_chars(to, end, va_arg(args, unsigned long));
        case Length::longLong:
            return isSigned ? std::to_chars(to, end, va_arg(args, long long))
                            : std::to_chars(to, end, va_arg(args, unsigned long long));
        case Length::size:
            // %zd reads the signed type of size_t's width.
            return isSigned ? std::to_chars(to, end, va_arg(args, long))
                            : std::to_chars(to, end, va_arg(args, std::size_t));
    }
    return {to, std::errc{}};
}

}  // namespace

int formatPlainly(char* out, std::size_t room, const char* format, va_list args) {
    if (room == 0) return -1;
    char* to = out;
    // With a room of 8, seven characters fit and the eighth byte stays free. A room of 0 would put
    // this before the buffer, hence the check above.
    char* const end = out + room - 1;  // the NUL's place
    auto put = [&](const char* text, std::size_t size) {
        if (static_cast<std::size_t>(end - to) < size) return false;
        std::memcpy(to, text, size);
        to += size;
        return true;
    };
    for (const char* at = format;;) {
        const char* percent = std::strchr(at, '%');
        if (!put(at, percent ? static_cast<std::size_t>(percent - at) : std::strlen(at))) return -1;
        if (!percent) break;
        at = percent + 1;
        const Length length = readLength(at);
        // When the format ends here the letter is its NUL and `at` now points beyond it; both
        // refusals below return before `at` is read again.
        const char letter = *at++;
        if (length != Length::plain && letter != 'd' && letter != 'i' && letter != 'u') return -1;
        switch (letter) {
            case '%':
                if (!put("%", 1)) return -1;
                break;
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                if (!put(&c, 1)) return -1;
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                if (!text) text = "(null)";
                if (!put(text, std::strlen(text))) return -1;
                break;
            }
            case 'd':
            case 'i':
            case 'u': {
                const std::to_chars_result written = writeInteger(to, end, letter != 'u', length, args);
                if (written.ec != std::errc{}) return -1;
                // to_chars adds no NUL and returns the position after the last digit, where the
                // next run goes: "a%db" with 42 gives "a42b" and 4.
                to = written.ptr;
                break;
            }
            default:  // a flag, a width, a precision, another conversion, or the format's end
                return -1;
        }
    }
    *to = '\0';
    return static_cast<int>(to - out);
}

}  // namespace engine
