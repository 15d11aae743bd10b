// The mark beside a cut apt.dat, whatever it holds.
#include "fuzz/fuzz_support.h"
#include "scenery/cut_mark.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string aptDat = scratchFolder() + "apt.dat";
    // Written once per process: each run rewrites only the mark, so every input is read beside the
    // same small apt.dat.
    static const bool made = [&] {
        putFile(aptDat, "I\n1000 Version\n");
        return true;
    }();
    (void)made;
    putFile(cutMarkPathOf(aptDat), std::string(reinterpret_cast<const char*>(data), size));
    const CutRecord record = readCutMark(aptDat);
    // Whatever the mark held, the record read from it is handed to cutRecordHolds with that
    // apt.dat.
    cutRecordHolds(record, aptDat);
    return 0;
}
