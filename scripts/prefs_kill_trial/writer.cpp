// The preference store's kill trial, one side of it (scripts/prefs_kill_trial/run.sh is the
// other). `writer STORE RUN` writes RUN.1, RUN.2, ... to the store as fast as it can and prints
// each key's number once its write has returned, until it is killed. `writer STORE --check`
// reads every "RUN N" line of standard input and prints the ones the store does not hold.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/prefs/preference_store.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: writer STORE RUN | writer STORE --check < reported\n");
        return 2;
    }
    eng::PreferenceStore store(argv[1]);
    if (std::string(argv[2]) == "--check") {
        std::string run;
        long n = 0, checked = 0, lost = 0;
        while (std::cin >> run >> n) {
            ++checked;
            if (store.getInt(run + "." + std::to_string(n), -1) != int(n)) {
                ++lost;
                std::printf("lost %s.%ld\n", run.c_str(), n);
            }
        }
        std::printf("checked %ld lost %ld\n", checked, lost);
        return lost == 0 ? 0 : 1;
    }
    const std::string run = argv[2];
    for (long n = 1;; ++n) {
        store.setInt(run + "." + std::to_string(n), int(n));
        std::printf("%s %ld\n", run.c_str(), n);
        std::fflush(stdout);
    }
}
