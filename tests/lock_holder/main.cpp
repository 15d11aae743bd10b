// varonel-test-lock-holder LOCKFILE: another launcher, as far as the folder
// lock goes. Takes the lock the way the launcher does, says "held" (or why
// not), then keeps it until it is ended. The Windows tests need it (there is
// no flock(1) to hold a LockFileEx lock), and the Linux ones run it as
// another user.
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/platform.h"

using namespace varonel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varonel-test-lock-holder LOCKFILE\n");
        return 2;
    }
    FolderLock lock;
    if (!acquireFolderLock(argv[1], lock)) {
        std::printf("refused %d%s\n", lock.errorCode, lock.heldElsewhere ? " (held elsewhere)" : "");
        std::fflush(stdout);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
