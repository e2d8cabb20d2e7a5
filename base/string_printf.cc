/*
 * Formats printf-style text into narrow and wide std::strings. Every public entry point ends in
 * StringAppendV, which hands the argument list to the StringAppendVT template. That template first
 * formats into a 1024-unit stack buffer; when the text does not fit, it retries in heap buffers
 * sized from the formatter's reported length (narrow) or doubled each time (wide), up to
 * kMaxPrintfSize units. Each attempt formats from its own va_copy of the list, so the caller's
 * list is never advanced. Wide formatting goes through VswPrintf, which refuses formats that
 * IsWprintfFormatPortable turns down.
 */
#include "base/string_util.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include "base/logging.h"

// ---------------------------------------------------------------------------
// Printf-style formatting.
// ---------------------------------------------------------------------------

namespace base {

int VsnPrintf(char* buffer, size_t size, const char* format, va_list arguments) {
  return vsnprintf(buffer, size, format, arguments);
}

// Walks the format with two flags: outside a conversion only '%' matters, and it starts one with
// the l flag cleared; inside, each character is checked until a conversion letter ends it. For
// "%ls" the 'l' sets the flag so 's' passes; for "%5s" the '5' is neither rejected nor final, and
// 's' without the flag returns false.
bool IsWprintfFormatPortable(const wchar_t* format) {
  bool in_conversion = false;
  bool modifier_l = false;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (!in_conversion) {
      if (*p == L'%') {
        in_conversion = true;
        modifier_l = false;
      }
      continue;
    }
    if (*p == L'l') {
      modifier_l = true;
    } else if ((*p == L's' || *p == L'c') && !modifier_l) {
      return false;
    } else if (wcschr(L"SCFDOU", *p)) {
      return false;
    }
    // Any conversion letter, or a second '%' as in "%%", returns the scan to plain text; flags,
    // widths and other modifiers keep it inside the conversion.
    if (wcschr(L"diouxXeEfgGaAcspn%", *p)) in_conversion = false;
  }
  return true;
}

// The list is started and ended here around one formatting call, so VswPrintf's portability check
// applies to this form too.
int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  int result = VswPrintf(buffer, size, format, ap);
  va_end(ap);
  return result;
}

}  // namespace base

namespace {

// Lets StringAppendVT pick the formatter by character type.
inline int vsnprintfT(char* buffer, size_t buf_size, const char* format, va_list argptr) {
  return base::VsnPrintf(buffer, buf_size, format, argptr);
}

// The wide overload goes through VswPrintf, so wide formats are checked for portability before
// anything is formatted.
inline int vsnprintfT(wchar_t* buffer, size_t buf_size, const wchar_t* format,
                      va_list argptr) {
  return base::VswPrintf(buffer, buf_size, format, argptr);
}

// The longest buffer tried, in characters.
const size_t kMaxPrintfSize = 32 * 1024 * 1024;

// The text is appended only once it fits whole; on a formatter error or at the size limit *dst is
// left as it was.
template <class StringType>
void StringAppendVT(StringType* dst, const typename StringType::value_type* format,
                    va_list ap) {
  typedef typename StringType::value_type CharT;

  // Most results fit on the stack: one pass, one append.
  CharT stack_buf[1024];
  va_list ap_copy;
  // The formatter consumes the list it is given, so each attempt uses a fresh copy and ap stays
  // intact for the retries and for the caller.
  va_copy(ap_copy, ap);
  // Cleared so that a negative result can be classified below: errno still 0, or EOVERFLOW, means
  // only that the buffer was too small.
  errno = 0;
  int result = vsnprintfT(stack_buf, arraysize(stack_buf), format, ap_copy);
  va_end(ap_copy);
  // A result equal to the buffer size means the text was cut to make room for the NUL, so exactly
  // 1024 characters still go on to a larger buffer of 1025 units.
  if (result >= 0 && static_cast<size_t>(result) < arraysize(stack_buf)) {
    dst->append(stack_buf, static_cast<size_t>(result));
    return;
  }

  // The narrow formatter reports the length it needs; the wide one only says
  // that the buffer was too small, so its buffer doubles.
  size_t mem_length = arraysize(stack_buf);
  for (;;) {
    if (result < 0) {
      if (errno != 0 && errno != EOVERFLOW) {
        LOG(WARNING) << "Unable to printf the requested string due to error.";
        return;
      }
      // Wide retries go 2048, 4096 and so on, until a doubling exceeds kMaxPrintfSize.
      mem_length *= 2;
    } else {
      // The narrow result is the full length without the NUL, hence the + 1, so the next attempt
      // fits in one pass.
      mem_length = static_cast<size_t>(result) + 1;
    }
    // With 32 * 1024 * 1024 = 33554432 units, a narrow text of 33554431 characters still fits and
    // one more does not.
    if (mem_length > kMaxPrintfSize) {
      LOG(WARNING) << "Unable to printf the requested string due to size.";
      return;
    }

    // Value-initialised so the buffer is writable through &buffer[0]; only the formatted prefix is
    // appended afterwards.
    std::basic_string<CharT> buffer(mem_length, CharT());
    va_copy(ap_copy, ap);
    result = vsnprintfT(&buffer[0], mem_length, format, ap_copy);
    va_end(ap_copy);
    if (result >= 0 && static_cast<size_t>(result) < mem_length) {
      dst->append(buffer.data(), static_cast<size_t>(result));
      return;
    }
  }
}

}  // namespace

// The result starts empty, so StringPrintV returns just the formatted text.
std::string StringPrintV(const char* format, va_list ap) {
  std::string result;
  StringAppendV(&result, format, ap);
  return result;
}

const std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string result;
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

const std::wstring StringPrintf(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring result;
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

// Clearing first makes the formatted text replace *dst rather than extend it.
const std::string& SStringPrintf(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  dst->clear();
  StringAppendV(dst, format, ap);
  va_end(ap);
  return *dst;
}

const std::wstring& SStringPrintf(std::wstring* dst, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  dst->clear();
  StringAppendV(dst, format, ap);
  va_end(ap);
  return *dst;
}

void StringAppendF(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

void StringAppendF(std::wstring* dst, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

void StringAppendV(std::string* dst, const char* format, va_list ap) {
  StringAppendVT(dst, format, ap);
}

void StringAppendV(std::wstring* dst, const wchar_t* format, va_list ap) {
  StringAppendVT(dst, format, ap);
}
