// JniStrings.cpp: UTF-8 and UTF-16 conversions and Java string helpers.
#include "host/jni/JniStrings.h"

#include <cstdint>

namespace host {

namespace {

// The bytes a sequence starting with `lead` takes (0 for a byte that cannot start one), and
// the allowed range of its second byte, which excludes overlong forms, surrogates and values
// above U+10FFFF.
struct Lead {
    int length;
    // Meaningful only for lengths of two and more; readLead leaves both at zero otherwise.
    unsigned char secondLow, secondHigh;
};

// The tests run upwards, with exact values ahead of the range that contains them, so their order
// matters. 0xE2 passes the checks for 0xE0 and 0xED and gets the plain three-byte range.
Lead readLead(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    // Covers continuation bytes as well as 0xC0 and 0xC1, which could only start overlong forms.
    if (lead < 0xC2) return {0, 0, 0};
    if (lead < 0xE0) return {2, 0x80, 0xBF};
    // E0 A0 80 is U+0800, the first value that needs three bytes.
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    // ED 9F BF is U+D7FF, the last value before the surrogates.
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead < 0xF0) return {3, 0x80, 0xBF};
    // F0 90 80 80 is U+10000, the first value that needs four bytes.
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead < 0xF4) return {4, 0x80, 0xBF};
    // F4 8F BF BF is U+10FFFF.
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

void appendCodePoint(std::u16string& out, std::uint32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // The remaining 20 bits are split in halves: U+1F600 leaves 0xF600, whose upper ten bits
        // 0x3D give D83D and lower ten bits 0x200 give DE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

// Six bits go into each continuation byte and the rest into the lead byte: U+20AC becomes E2 82
// AC. Surrogates are not rejected here, so the caller must filter them.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[at]);
        Lead shape = readLead(lead);
        if (shape.length == 1) {
            out.push_back(lead);
            ++at;
            continue;
        }
        if (shape.length == 0) {
            out.push_back(replacementCharacter);
            ++at;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        std::uint32_t code = lead & (0xFF >> (shape.length + 1));
        std::size_t next = at + 1;
        bool complete = true;
        for (int i = 1; i < shape.length; ++i, ++next) {
            if (next >= utf8.size()) {
                complete = false;
                break;
            }
            auto byte = static_cast<unsigned char>(utf8[next]);
            bool fits = i == 1 ? byte >= shape.secondLow && byte <= shape.secondHigh : isContinuation(byte);
            if (!fits) {
                complete = false;
                break;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        // An ill-formed part is replaced as a whole; reading resumes at the byte that broke it.
        if (complete)
            appendCodePoint(out, code);
        else
            out.push_back(replacementCharacter);
        // E2 82 41 stops at 41, giving one replacement character and then A. Since next is at
        // least one past the lead, the loop moves on even when the second byte fails.
        at = next;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        std::uint32_t unit = utf16[at];
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
            utf16[at + 1] <= 0xDFFF) {
            // Steps over the low half so that the loop does not meet it again as a lone surrogate.
            std::uint32_t low = utf16[++at];
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, replacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Goes through UTF-16 because NewStringUTF expects modified UTF-8, which encodes NUL and
// characters above U+FFFF differently. The result is a local reference, or null with an exception
// pending when the JVM cannot create the string.
jstring toJavaString(JNIEnv* env, std::string_view utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Copies the units into our own buffer, so there is no pinned Java memory to release.
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

}  // namespace host
