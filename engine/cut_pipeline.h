#pragma once
// Cuts the claimed airport blocks of one file on worker threads while the
// reader goes on, and hands the text out in the file's order. The context
// (claimed list, taken runs, exclusions) changes in block order on the
// calling thread, exactly as cutting one block after the other would: the
// output is the same whatever the number of workers.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/airport_blocks.h"
#include "engine/airport_cutter.h"
#include "engine/claim_table.h"
#include "engine/light_cut.h"

namespace varonel {

// Worker threads for cutting: one fewer than the cores, at least one.
unsigned defaultCutWorkers();

struct CutPipeline {
    // With 0 workers every block is cut on the calling thread.
    CutPipeline(CutContext& context, TextOutput output, unsigned workers);
    ~CutPipeline();
    CutPipeline(const CutPipeline&) = delete;
    CutPipeline& operator=(const CutPipeline&) = delete;

    // Whether the block with this identifier is one for block(): those in the context's table.
    bool claims(std::string_view identifier) const { return claimTable.contains(identifier); }
    // Text to write after everything handed in before it.
    void text(std::string_view text);
    // A block whose identifier is in the context's table, as AirportBlockSplitter hands it over.
    void block(const std::string& identifier, std::string_view blockText);
    // Waits for every block and hands out the rest. False when a block could not be cut.
    bool finish();
    // True once any block's lines changed (complete after finish).
    bool changed() const { return anyChanged; }

private:
    struct Job {
        std::string identifier;
        const AirportGeometry* geometry = nullptr;
        std::string text;  // the block, then what it became if it changed
        size_t held = 0;   // bytes counted in heldBytes
        std::vector<LightRun> runs;
        int exclusions = 0;
        bool changed = false;
        bool failed = false;
        bool done = false;  // under `mutex`
    };
    struct Item {
        std::string text;          // when there is no job
        std::unique_ptr<Job> job;  // a block, written once it is done
    };

    // What one thread keeps between blocks.
    struct Cutter {
        CutScratch scratch;
        std::string out;
    };

    void work();
    // Cuts `block`; when it changed, job.text becomes what the block became.
    void cut(Job& job, std::string_view block, Cutter& cutter) const;
    // Records the job in the context and writes it (`block` when unchanged).
    void apply(Job& job, std::string_view block);
    // Hands out the items at the front that are ready, waiting for blocks
    // while more than the bounds are held, or for all with `waitForAll`;
    // while it would wait, it cuts blocks itself.
    void handOut(bool waitForAll);
    // Jobs and held texts are used again once written: with one heap for
    // every thread, each allocation here would wait on the workers' own.
    std::unique_ptr<Job> newJob();
    std::string newText();
    void recycle(Item& item);

    CutContext& context;
    ClaimTable claimTable;
    TextOutput output;
    std::deque<Item> order;  // this thread only
    size_t heldBytes = 0;
    bool anyChanged = false;
    bool anyFailed = false;
    Cutter inlineCutter;  // for cutting on this thread, alone or while it would wait for the workers
    std::vector<std::unique_ptr<Job>> spareJobs;  // this thread only
    std::vector<std::string> spareTexts;          // this thread only
    size_t spareBytes = 0;                        // capacity kept in both

    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable jobDone;
    std::deque<Job*> waiting;  // under `mutex`
    bool stopping = false;     // under `mutex`
    std::vector<std::thread> workers;
};

}  // namespace varonel
