/*
 * Carries output reports into the simulated unit and brings its answers back as input reports. The
 * writing thread lets the unit handle the frame at once and queues the resulting plan; the reading
 * thread takes plans in order, waits out their delays and calls the callbacks. One mutex guards
 * the queue and the flags, and it is released around calls into the unit and the callbacks.
 */
#include "tests/sim/SimHidDevice.h"

#include <algorithm>

namespace tiro::sim {

SimHidDevice::SimHidDevice(SimUnit& unit, SimHidConfig config) : unit_(unit), config_(config) {}

SimHidDevice::~SimHidDevice()
{
    Stop();
}

bool SimHidDevice::WriteOutputReport(std::span<const uint8_t> report)
{
    {
        std::lock_guard l(mutex_);
        if (unplugged_)
            return false;
        if (report.size() != config_.outputReportLength || report.empty()) {
            ++malformed_;
            return false;
        }
    }
    // One frame from the first data byte; the padding after it is not read.
    const auto data = report.subspan(1);
    if (data.size() < 5 || data[0] != kFrameStart0 || data[1] != kFrameStart1)
        return true;  // the unit ignores what is not a frame, as on the wire
    // With the default 64 data bytes a frame fits up to LEN 56; a longer one is dropped, yet the
    // write still counts as done.
    const size_t total = size_t{data[4]} + 8;
    if (total > data.size())
        return true;
    AnswerPlan plan = unit_.HandleFrame(data.first(total), Transport::Hid);
    std::lock_guard l(mutex_);
    queue_.push_back({std::move(plan), false});
    changed_.notify_all();
    return true;
}

bool SimHidDevice::Start(io::HidCallbacks callbacks)
{
    std::lock_guard l(mutex_);
    if (started_ || unplugged_)
        return false;
    callbacks_ = std::move(callbacks);
    started_ = true;
    stopping_ = false;
    reader_ = std::thread([this] { Run(); });
    return true;
}

void SimHidDevice::Stop()
{
    {
        std::lock_guard l(mutex_);
        if (!started_)
            return;
        stopping_ = true;
        changed_.notify_all();
    }
    // Joined without the mutex, because Run needs it to wake up and see stopping_.
    if (reader_.joinable())
        reader_.join();
    std::lock_guard l(mutex_);
    started_ = false;
}

void SimHidDevice::Unplug()
{
    std::lock_guard l(mutex_);
    if (unplugged_)
        return;
    unplugged_ = true;
    // Answers queued ahead of this item are still taken out first, but Run delivers none of their
    // chunks once unplugged_ is set.
    queue_.push_back({{}, true});
    changed_.notify_all();
}

bool SimHidDevice::Unplugged() const
{
    std::lock_guard l(mutex_);
    return unplugged_;
}

size_t SimHidDevice::MalformedReports() const
{
    std::lock_guard l(mutex_);
    return malformed_;
}

void SimHidDevice::Run()
{
    std::unique_lock l(mutex_);
    for (;;) {
        changed_.wait(l, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.unplug || item.plan.disconnect) {
            // A disconnect switch over USB is the cable being pulled.
            unplugged_ = true;
            // Also drops an unplug item that is still waiting, which would notify a second time.
            queue_.clear();
            l.unlock();
            if (callbacks_.onUnplug)
                callbacks_.onUnplug();
            l.lock();
            continue;
        }
        for (size_t i = 0; i < item.plan.chunks.size(); ++i) {
            const auto& chunk = item.plan.chunks[i];
            // The wait ends early only for a stop; an unplug during the delay is noticed by the
            // check after it.
            if (chunk.delayBefore.count() > 0 &&
                changed_.wait_for(l, chunk.delayBefore, [&] { return stopping_; }))
                return;
            if (unplugged_)
                break;
            std::vector<uint8_t> data(chunk.bytes);
            // Short chunks are filled with zeros to the full report length; longer ones go out as
            // they are.
            if (data.size() < config_.inputReportLength)
                data.resize(config_.inputReportLength, 0);
            l.unlock();
            // Taken before the callback runs, so the time it spends there is not part of the noted
            // moment.
            const auto at = std::chrono::steady_clock::now();
            if (callbacks_.onInputReport)
                callbacks_.onInputReport(0, data);
            // Answered once its last report is delivered, as the TCP server
            // notes it once its last write has gone through.
            if (i + 1 == item.plan.answerChunks)
                unit_.NoteAnswered(item.plan.request, at);
            l.lock();
            if (stopping_)
                return;
        }
    }
}

} // namespace tiro::sim
