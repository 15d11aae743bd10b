#include "engine/cut_pipeline.h"

#include <algorithm>
#include <system_error>

namespace {

// What may wait to be written, so memory stays flat in the file size.
constexpr size_t HELD_BYTES_LIMIT = 8 << 20;
constexpr size_t HELD_BLOCKS_LIMIT = 64;

}  // namespace

unsigned defaultCutWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
}

CutPipeline::CutPipeline(CutContext& cutContext, TextOutput out, unsigned workerCount)
    : context(cutContext), output(std::move(out)) {
    // A thread the system refuses only means fewer workers; with none, blocks are cut here.
    try {
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

CutPipeline::~CutPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    workReady.notify_all();
    for (std::thread& worker : workers) worker.join();
}

void CutPipeline::work() {
    std::vector<std::string> lines;  // kept for their buffers
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            workReady.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) return;
            job = waiting.front();
            waiting.pop_front();
        }
        cut(*job, lines);
        {
            std::lock_guard<std::mutex> lock(mutex);
            job->done = true;
        }
        jobDone.notify_all();
    }
}

void CutPipeline::cut(Job& job, std::vector<std::string>& lines) const {
    try {
        blockLines(job.text, lines);
        job.changed = cutClaimedBlock(*job.geometry, lines, job.exclusions, context.takenRuns ? &job.runs : nullptr);
        if (!job.changed) return;
        job.text.clear();
        appendLines(lines, job.text);
    } catch (...) {
        job.failed = true;
    }
}

void CutPipeline::apply(Job& job) {
    anyFailed = anyFailed || job.failed;
    anyChanged = anyChanged || job.changed;
    if (!job.runs.empty()) (*context.takenRuns)[job.identifier] = std::move(job.runs);
    context.exclusions += job.exclusions;
    output(job.text);
}

void CutPipeline::text(std::string_view text) {
    if (order.empty()) {
        output(text);
        return;
    }
    if (order.back().job) order.emplace_back();
    order.back().text.append(text);
    heldBytes += text.size();
    handOut(false);
}

void CutPipeline::block(const std::string& identifier, std::string_view blockText) {
    auto found = context.fileAirports ? context.fileAirports->find(identifier) : FileAirports::const_iterator{};
    if (!context.fileAirports || found == context.fileAirports->end()) {
        text(blockText);
        return;
    }
    // Claimed even when nothing is taken: this file gives the airport up.
    context.claimed.push_back(identifier);
    auto job = std::make_unique<Job>();
    job->identifier = identifier;
    job->geometry = &found->second;
    job->text.assign(blockText);
    if (workers.empty()) {
        cut(*job, inlineLines);
        job->done = true;
    } else {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(job.get());
    }
    job->held = blockText.size();
    heldBytes += job->held;
    order.push_back(Item{{}, std::move(job)});
    workReady.notify_one();
    handOut(false);
}

void CutPipeline::handOut(bool waitForAll) {
    while (!order.empty()) {
        Item& front = order.front();
        if (front.job) {
            const bool full = heldBytes > HELD_BYTES_LIMIT || order.size() > HELD_BLOCKS_LIMIT;
            std::unique_lock<std::mutex> lock(mutex);
            if (!front.job->done) {
                if (!waitForAll && !full) return;
                jobDone.wait(lock, [&] { return front.job->done; });
            }
            lock.unlock();
            heldBytes -= front.job->held;
            apply(*front.job);
        } else {
            heldBytes -= front.text.size();
            output(front.text);
        }
        order.pop_front();
    }
}

bool CutPipeline::finish() {
    handOut(true);
    return !anyFailed;
}
