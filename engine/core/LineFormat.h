// LineFormat: the printf conversions log lines use most (%d, %i, %u with l, ll or z, %s, %c
// and %%, none with flags, width or precision), written straight into a buffer, several times
// faster than vsnprintf, which is left the formats that ask for anything more.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace engine {

// Writes `format` with `args` into `out` as vsnprintf would, and a NUL after; the length, or -1
// when the format asks for a conversion beyond those above or the text does not fit in `room`
// bytes with its NUL (`args` is then partly read, and the caller formats from a copy of its own).
int formatPlainly(char* out, std::size_t room, const char* format, va_list args);

}  // namespace engine
