#pragma once
// Window messages a link sends to its owner, and the causes of WM_LINK_EVENT.

#include <cstdint>

namespace tiro::link {

// Posted per received byte by a bare engine; the main window ignores it.
inline constexpr uint32_t WM_LINK_BYTE = 0x54F;
// Sent synchronously with a complete frame. wParam: pointer to a
// `const std::vector<uint8_t>` valid during the call; lParam: milliseconds
// since the request it answers was written.
inline constexpr uint32_t WM_LINK_FRAME = 0x550;
// Posted on a link failure. wParam: the cause; lParam: see the causes.
inline constexpr uint32_t WM_LINK_EVENT = 0x551;
// A serial frame received while the port runs at another rate than 115200.
inline constexpr uint32_t WM_LINK_FRAME_ALT = 0x552;
// Posted once, as the last frame (SendLast or SendFinal) has been written:
// the one report of it, which reaches the owner even when the link is
// closed right after. wParam: the token the frame was handed over with;
// lParam 0.
inline constexpr uint32_t WM_LINK_LAST_WRITTEN = 0x553;
// Posted once, when the unit has answered everything written before the
// last frame (SendLast): it takes the last frame next. At once when
// nothing was owed as it was written, and with SendFinal, which waits for
// nothing. A link closed before this would leave a unit that is still
// answering copies of an earlier request to meet the closed link with the
// last frame unread. Also once the answers owed are an answer time-out
// overdue (nothing is resent after the last frame). wParam: the token;
// lParam 1 when it came so with no frame from the unit since the last
// frame was written (the unit may not have read it), else 0.
inline constexpr uint32_t WM_LINK_LAST_SETTLED = 0x554;

enum LinkEventCause : int {
    kCauseNoAnswer = 0,     // lParam: unit ID of the unanswered request
    kCausePortError = 1,    // serial only; lParam 0
    kCauseStopTimeout = 5,  // the I/O thread outlived the close wait; lParam 0
    kCauseWaitFailed = 6,   // serial only; lParam: unit ID of the pending request
};

} // namespace tiro::link
