/*
 * Cuts the claimed airport blocks of one file on worker threads and writes everything out in file
 * order. block() copies a claimed block into a Job and queues it for the workers, or cuts it at
 * once when there are none. text() writes straight out when nothing is pending, else it queues
 * behind the pending blocks. handOut writes items from the front of `order` once their job is
 * done, and cuts queued blocks itself rather than idle. finish drains the rest; the destructor
 * only stops and joins the workers.
 */
#include "engine/cut_pipeline.h"

#include <algorithm>
#include <system_error>

namespace varonel {

namespace {

// What may wait to be written, so memory stays flat in the file size.
constexpr size_t HELD_BYTES_LIMIT = 8 << 20;
constexpr size_t HELD_BLOCKS_LIMIT = 64;

}  // namespace

unsigned defaultCutWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    // With 4 cores this gives 3 workers and with 16 it gives 8; a count of 0 (unknown) or 1 gives
    // 1.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
}

namespace {

std::vector<std::string_view> identifiersOf(const FileAirports* airports) {
    std::vector<std::string_view> identifiers;
    if (airports)
        for (const auto& entry : *airports) identifiers.push_back(entry.first);
    return identifiers;
}

}  // namespace

CutPipeline::CutPipeline(CutContext& cutContext, TextOutput out, unsigned workerCount)
    : context(cutContext), claimTable(identifiersOf(cutContext.fileAirports)), output(std::move(out)) {
    // A thread the system refuses only means fewer workers; with none, blocks are cut here.
    try {
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

CutPipeline::~CutPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so that no worker can miss the wake-up between its check and its
        // wait. Workers return as soon as they see it, leaving queued jobs uncut, so finish must
        // come first.
        stopping = true;
    }
    workReady.notify_all();
    for (std::thread& worker : workers) worker.join();
}

void CutPipeline::work() {
    Cutter cutter;  // kept for its buffers
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate also covers spurious wake-ups.
            workReady.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) return;
            job = waiting.front();
            waiting.pop_front();
        }
        // Cuts outside the lock; the calling thread reads a job's fields only after it sees `done`
        // under the mutex.
        cut(*job, job->text, cutter);
        {
            std::lock_guard<std::mutex> lock(mutex);
            job->done = true;
        }
        jobDone.notify_all();
    }
}

void CutPipeline::cut(Job& job, std::string_view block, Cutter& cutter) const {
    try {
        job.changed = cutClaimedText(*job.geometry, block, cutter.out, job.exclusions,
                                     context.takenRuns ? &job.runs : nullptr, cutter.scratch);
        // The swap puts the result in the job and leaves the block's buffer in cutter.out for
        // reuse.
        if (job.changed) job.text.swap(cutter.out);
    } catch (...) {
        // If the cut throws before `changed` is set, apply writes the original block.
        job.failed = true;
    }
}

void CutPipeline::apply(Job& job, std::string_view block) {
    anyFailed = anyFailed || job.failed;
    anyChanged = anyChanged || job.changed;
    // Empty runs leave any earlier entry for the identifier untouched.
    if (!job.runs.empty()) (*context.takenRuns)[job.identifier] = std::move(job.runs);
    context.exclusions += job.exclusions;
    output(job.changed ? std::string_view(job.text) : block);
}

std::unique_ptr<CutPipeline::Job> CutPipeline::newJob() {
    if (spareJobs.empty()) return std::make_unique<Job>();
    std::unique_ptr<Job> job = std::move(spareJobs.back());
    spareJobs.pop_back();
    spareBytes -= job->text.capacity();
    return job;
}

std::string CutPipeline::newText() {
    if (spareTexts.empty()) return {};
    std::string text = std::move(spareTexts.back());
    spareTexts.pop_back();
    spareBytes -= text.capacity();
    return text;
}

void CutPipeline::recycle(Item& item) {
    // What is kept stays within what may be held anyway, so memory stays flat.
    if (item.job) {
        Job& job = *item.job;
        if (spareBytes + job.text.capacity() > HELD_BYTES_LIMIT || spareJobs.size() > HELD_BLOCKS_LIMIT) return;
        spareBytes += job.text.capacity();
        job.text.clear();
        job.runs.clear();
        job.exclusions = 0;
        job.changed = job.failed = job.done = false;
        spareJobs.push_back(std::move(item.job));
    } else if (spareBytes + item.text.capacity() <= HELD_BYTES_LIMIT && spareTexts.size() <= HELD_BLOCKS_LIMIT) {
        spareBytes += item.text.capacity();
        item.text.clear();
        spareTexts.push_back(std::move(item.text));
    }
}

void CutPipeline::text(std::string_view text) {
    if (order.empty()) {
        output(text);
        return;
    }
    // Consecutive texts go into one item; text after a pending block starts a new item, taking a
    // spare buffer if there is one.
    if (order.back().job) order.push_back(Item{newText(), nullptr});
    order.back().text.append(text);
    heldBytes += text.size();
    handOut(false);
}

void CutPipeline::block(const std::string& identifier, std::string_view blockText) {
    // With no table, `found` is never used.
    auto found = context.fileAirports ? context.fileAirports->find(identifier) : FileAirports::const_iterator{};
    if (!context.fileAirports || found == context.fileAirports->end()) {
        text(blockText);
        return;
    }
    // Claimed even when nothing is taken: this file gives the airport up.
    context.claimed.push_back(identifier);
    std::unique_ptr<Job> job = newJob();
    job->identifier = identifier;
    job->geometry = &found->second;
    if (workers.empty()) {
        // Nothing ever waits here without workers: cut and write at once, with no copy of the block.
        cut(*job, blockText, inlineCutter);
        apply(*job, blockText);
        return;
    }
    // Workers read this copy, since blockText is only a view.
    job->text.assign(blockText);
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(job.get());
    }
    // Records the bytes added so that exactly these are removed later, even after the text is
    // swapped for the cut result.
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
            // For example, a 65th held item, or more than 8 MiB held, makes the front block be
            // waited for.
            const bool full = heldBytes > HELD_BYTES_LIMIT || order.size() > HELD_BLOCKS_LIMIT;
            std::unique_lock<std::mutex> lock(mutex);
            if (!front.job->done && !waitForAll && !full) return;
            while (!front.job->done) {
                // Every job still pending is already with a worker, so only waiting is left.
                if (waiting.empty()) {
                    jobDone.wait(lock);
                    continue;
                }
                // Rather than wait, this thread cuts the oldest block no worker has taken yet.
                Job* job = waiting.front();
                waiting.pop_front();
                lock.unlock();
                // Cuts the oldest queued block, not necessarily the front one; the loop checks the
                // front again afterwards.
                cut(*job, job->text, inlineCutter);
                lock.lock();
                job->done = true;
            }
            lock.unlock();
            heldBytes -= front.job->held;
            // apply runs on this thread in file order, so the context changes exactly as with
            // sequential cutting.
            apply(*front.job, front.job->text);
        } else {
            heldBytes -= front.text.size();
            output(front.text);
        }
        // Recycled before the pop, because `front` refers into the deque.
        recycle(front);
        order.pop_front();
    }
}

bool CutPipeline::finish() {
    handOut(true);
    return !anyFailed;
}

}  // namespace varonel
