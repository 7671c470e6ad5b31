#pragma once
// Which request a frame from the unit answers.
//
// The unit answers every copy of a request that reaches it, in the order the
// copies came. A request the link resent after its time-out may therefore be
// answered twice or more, and the answers to every copy written before the
// next request come ahead of that request's own answer. The link counts the
// copies it writes, so that such an answer is dropped rather than handed over
// as the answer to the request written after it (which would move the
// owner's chain on before the unit answered, and leave the link idle with a
// request on the wire).
//
// The answers still owed by the request before are told by the look of that
// request's first answer: the answering unit, the code, and for the answers
// that name the block or slot asked for (0x24, 0x25, 0x28, 0x29) that first
// payload byte. An answer of another look ends what is owed: the unit
// answers in order, so the copies not answered by then never reached it. An
// answer that looks the same is taken as the request before's: right
// whenever that copy reached the unit; when it did not, the next request's
// own answer is dropped and the link resends it after its time-out. That
// costs a time-out and never pairs an answer with the wrong request. The
// count then stays one too high, so each request that follows and is
// answered alike may cost a time-out the same way, until an answer of
// another look (a level reading, a block) settles what was owed.
//
// Not thread-safe: the link's lock guards it.

#include <cstdint>
#include <optional>
#include <span>

namespace tiro::link {

class OwedAnswers {
public:
    enum class Sort {
        Answer, // the first answer to the request on the wire
        Resent, // answers a copy of a request whose answer has come already
        Other,  // owed by nothing written: the unit spoke unasked
        Earlier, // left from a link before this one, ahead of the opening answer
    };

    // The first request of a link is answered only with `code` (a connect
    // with a connect): a frame of another code that comes before it answers
    // a request of a link before this one on the same device (a slow unit
    // still answering the last command of a link closed since), and is no
    // answer of this link's.
    void ExpectOpeningAnswer(uint8_t code) { FOpening = code; }

    // A copy was written: the first of a new request, or a resend of the
    // request on the wire. Counted before the bytes go out, so that an
    // answer to them is never sorted before they count.
    void NewRequestWritten();
    void ResendWritten();

    // Sorts a complete frame from the unit, and counts it.
    Sort Take(std::span<const uint8_t> frame);

    // Answers still owed by copies of the request written before the one on
    // the wire: the unit answers them before it takes the one on the wire.
    int OwedBefore() const { return FBeforeOwed; }

private:
    // How the answers to one request look: copies of one answer.
    struct Look {
        uint8_t unit = 0;
        uint8_t code = 0;
        std::optional<uint8_t> names; // the block or slot the answer names
        static Look Of(std::span<const uint8_t> frame);
        bool Fits(std::span<const uint8_t> frame) const;
    };

    // The code the link's opening answer comes with, until it came.
    std::optional<uint8_t> FOpening;
    // The request written before the one on the wire.
    Look FBefore;
    int FBeforeOwed = 0;
    // The request on the wire: copies written and not answered yet.
    bool FWritten = false;
    bool FAnswered = false;
    int FOwed = 0;
    Look FLook;
};

} // namespace tiro::link
