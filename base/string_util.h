// String functions of the foundation layer: printf-style formatting,
// whitespace, case and comparison, split/join/replace, pattern matching and
// other helpers, and conversions between strings and numbers.
#ifndef BASE_STRING_UTIL_H_
#define BASE_STRING_UTIL_H_

#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#include <string>

#include "base/basictypes.h"
#include "base/logging.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

// Each function formats with the C library's printf rules into a string that
// grows until the whole text fits. A formatter error other than overflow logs
// the WARNING "Unable to printf the requested string due to error." and a text
// longer than 33554431 characters the WARNING "Unable to printf the requested
// string due to size."; either way nothing is appended. errno is set to 0
// before formatting and then left as the formatter left it. Wide formats
// must be portable (see base::IsWprintfFormatPortable). Safe from any thread.

namespace base {

// vsnprintf of the C library; its result unchanged.
int VsnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// True unless `format` writes a string or character without the l modifier
// ("%s", "%c") or uses one of the conversions S, C, F, D, O, U, whose meaning
// differs between C libraries. A format ending inside a conversion is
// portable.
bool IsWprintfFormatPortable(const wchar_t* format);

// vswprintf of the C library; its result unchanged. A non-portable format is
// a failed check; if that returns, the result is -1 with errno EINVAL and
// nothing is formatted.
inline int VswPrintf(wchar_t* buffer, size_t size, const wchar_t* format,
                     va_list arguments) {
  if (!IsWprintfFormatPortable(format)) {
    CHECK(IsWprintfFormatPortable(format));
    errno = EINVAL;
    return -1;
  }
  return vswprintf(buffer, size, format, arguments);
}

// Variadic form of VswPrintf.
int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, ...);

}  // namespace base

// A new string holding the formatted text.
const std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
const std::wstring StringPrintf(const wchar_t* format, ...);

// StringPrintf with an argument list, which is not consumed.
std::string StringPrintV(const char* format, va_list ap)
    __attribute__((format(printf, 1, 0)));

// Empties *dst, appends the formatted text and returns *dst.
const std::string& SStringPrintf(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
const std::wstring& SStringPrintf(std::wstring* dst, const wchar_t* format, ...);

// Appends the formatted text to *dst.
void StringAppendF(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendF(std::wstring* dst, const wchar_t* format, ...);

// StringAppendF with an argument list, which is not consumed.
void StringAppendV(std::string* dst, const char* format, va_list ap)
    __attribute__((format(printf, 2, 0)));
void StringAppendV(std::wstring* dst, const wchar_t* format, va_list ap);


// ---------------------------------------------------------------------------
// Whitespace, case and comparison.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Split, tokenize, join and replace.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Pattern matching, eliding and other helpers.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// String to number.
// ---------------------------------------------------------------------------


// ---------------------------------------------------------------------------
// Number to string and byte formatting.
// ---------------------------------------------------------------------------

// The 4 (8) bytes of `value`, most significant first.
std::string IntToBytes(int32 value);
std::string Int64ToBytes(int64 value);
// Reads 4 (8) big-endian bytes at *buffer and advances *buffer past them.
// The caller guarantees that the bytes are readable.
int32 BytesToInt(const char** buffer);
int64 BytesToInt64(const char** buffer);


#endif  // BASE_STRING_UTIL_H_
