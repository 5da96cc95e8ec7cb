// JniStrings: text across the JNI boundary. The library's strings are UTF-8 and Java's are
// UTF-16; JNI's own "UTF" calls use a modified UTF-8 that differs for NUL and for characters
// beyond U+FFFF, so every string crosses as UTF-16. Malformed input is replaced, never trusted.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace host {

// U+FFFD, written in place of each maximal ill-formed part of the input.
constexpr char16_t replacementCharacter = 0xFFFD;

// Each maximal ill-formed subsequence (stray continuation bytes, truncated sequences,
// overlong forms, encoded surrogates, values above U+10FFFF) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD (encoded as EF BF BD).
std::string utf16ToUtf8(std::u16string_view utf16);

// A new local reference, or null with a Java exception pending when the JVM is out of memory.
jstring toJavaString(JNIEnv* env, std::string_view utf8);
// "" for a null reference.
std::string fromJavaString(JNIEnv* env, jstring text);

}  // namespace host
