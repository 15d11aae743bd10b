// The taken-lights record written from whatever runs a cut may produce
// (any identifier bytes, any coordinates): it must always be valid JSON the
// plugin can read.
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "fuzz/fuzz_support.h"
#include "scenery/taken_record.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The revision and each identifier are any bytes, quotes and invalid UTF-8 included, up to 32
    // and 12 bytes long.
    const std::string revision = input.ConsumeRandomLengthString(32);
    TakenRuns runs;
    // At most 16 identifiers; a repeated identifier appends its run to the list already there.
    while (input.remaining_bytes() > 0 && runs.size() < 16) {
        std::vector<LightRun>& list = runs[input.ConsumeRandomLengthString(12)];
        LightRun run;
        // Only these four light codes and 2 to 6 points per run, as a cut leaves them; the
        // coordinates span the whole double range.
        run.lightCode = input.PickValueInArray({101, 103, 104, 105});
        run.networkOnly = input.ConsumeBool();
        const size_t points = input.ConsumeIntegralInRange<size_t>(2, 6);
        for (size_t i = 0; i < points; ++i)
            run.points.push_back({input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>()});
        list.push_back(run);
    }
    const std::string folder = scratchFolder() + "plugin";
    createFolders(folder);
    // A write that fails ends the run quietly; only a record that was written must read back as
    // JSON.
    if (!writeTakenRecord(folder, revision, runs)) return 0;
    std::string text;
    if (!readWholeFile(folder + "/" + TAKEN_RECORD_FILE_NAME, text)) fail("the written record cannot be read");
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) fail("the written record is not JSON");
    return 0;
}
