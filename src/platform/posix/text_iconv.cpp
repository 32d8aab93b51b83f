// Code page 932 conversions with iconv. "CP932" is Microsoft's table (the NEC
// and IBM extensions, "～" as U+FF5E); iconv's "SHIFT_JIS" maps differently.
#include "base/text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace scankeys {
namespace {

// Converts text, replacing what cannot be converted: on invalid input one
// byte (from CP932) or one UTF-8 sequence is skipped and `replacement` written.
std::string Convert(const char* to, const char* from, std::string_view text, std::string_view replacement,
                    bool skipUtf8Sequence) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert CP932");
    std::string out;
    out.reserve(text.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): skip and mark.
        std::size_t skip = 1;
        if (skipUtf8Sequence)
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        inLeft -= skip;
        out += replacement;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", true); }

std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert CP932");
    std::string out;
    out.reserve(utf8.size());
    char buffer[4096];
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    bool exact = true;
    while (exact && inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        // Anything but a full buffer is a character without a form, or not UTF-8.
        exact = r != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    iconv_close(cd);
    if (!exact) return std::nullopt;
    return out;
}

}  // namespace scankeys
