// The name of a body (a variant of the chip family), as the chip's
// configuration passes it around: a NUL-terminated string in a 256-byte
// buffer, copied by value.
#pragma once

#include <cstring>

struct BodyName
{
    char text[256] = {};

    BodyName() = default;
    explicit BodyName(const char* name)
    {
        if (name)
            std::strncpy(text, name, sizeof(text) - 1);
    }

    // Exact, case-sensitive comparison; a buffer without a NUL ends at 256.
    bool Is(const char* name) const { return std::strncmp(text, name, sizeof(text)) == 0; }
};

// Family number of the bodies this chip family's instruction set runs on.
constexpr int kBodyFamilyKrt = 3;
// A family of 255 means "no body": configuration calls change nothing.
constexpr int kNoBodyFamily = 255;
// Sub-body index of an unrecognised body name.
constexpr int kUnknownSubBody = 255;

// Index of a body name within the family: 0 for the KRT2480, small indexes
// for the further recognised bodies, kUnknownSubBody otherwise.
inline int SubBodyOf(const BodyName& name)
{
    static const char* const kBodies[] = {"KRT2480", "KRT2260",  "KRT2370",
                                          "KRT2150", "KRTP2150", "KRT2193"};
    for (int i = 0; i < int(sizeof(kBodies) / sizeof(kBodies[0])); ++i)
        if (name.Is(kBodies[i]))
            return i;
    return kUnknownSubBody;
}
