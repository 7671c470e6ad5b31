#pragma once
// What every fuzz target shares: a check that stops the run with the broken
// rule (libFuzzer then keeps the input), and a reader that takes the input
// apart front to back without ever reading past it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#define FUZZ_CHECK(cond)                                                            \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    bool Empty() const { return FPos >= FSize; }
    std::size_t Left() const { return FSize - FPos; }
    // 0 once the input is used up.
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // Up to n bytes, fewer at the end of the input.
    std::span<const std::uint8_t> Bytes(std::size_t n)
    {
        const std::size_t take = n < Left() ? n : Left();
        std::span<const std::uint8_t> out(FData + FPos, take);
        FPos += take;
        return out;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(Left()); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

} // namespace fuzz
