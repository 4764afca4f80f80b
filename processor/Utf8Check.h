#pragma once

#include <cstdint>

// JUCE's XML parser steps over multi-byte characters by their first byte
// alone, so text that is not strictly valid UTF-8 makes it read past the end.
// Outside text is checked with this before it is parsed.
inline bool isValidUtf8 (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    int i = 0;
    while (i < sizeInBytes)
    {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t codePoint = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1, codePoint = lead & 0x1fu;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2, codePoint = lead & 0x0fu;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3, codePoint = lead & 0x07u;
        else
            return false;

        if (i + extra >= sizeInBytes)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const std::uint8_t next = bytes[i + k];
            if ((next & 0xc0u) != 0x80u)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        const bool overlong = (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        if (overlong || surrogate || codePoint > 0x10ffff)
            return false;
        i += extra + 1;
    }
    return sizeInBytes > 0;
}
