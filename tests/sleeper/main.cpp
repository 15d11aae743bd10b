// varonel-test-sleep SECONDS: waits that long, then ends with code 0. The
// Windows tests copy it where a program must run "from inside" a folder.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    return 0;
}
