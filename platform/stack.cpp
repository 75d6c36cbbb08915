// The interpreter's thread with a large stack.
#include "platform/stack.h"

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <initializer_list>

namespace {

struct Start {
    int (*body)(int, char**);
    int argc;
    char** argv;
    int status;
    sigset_t mask;   // the signal mask the program was started with
};

void* run(void* p) {
    auto* s = static_cast<Start*>(p);
    pthread_sigmask(SIG_SETMASK, &s->mask, nullptr);
    s->status = s->body(s->argc, s->argv);
    return nullptr;
}

}  // namespace

// The first thread only waits, with the break keys' signals blocked: they reach the
// interpreter's thread, so that they interrupt a read it waits in.
int run_on_large_stack(int (*body)(int, char**), int argc, char** argv) {
    Start start{body, argc, argv, 0, {}};
    sigset_t keys;
    sigemptyset(&keys);
    sigaddset(&keys, SIGINT);
    sigaddset(&keys, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &keys, &start.mask);
    for (size_t size : {size_t(1) << 30, size_t(256) << 20, size_t(64) << 20}) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) break;
        pthread_t thread;
        bool made = pthread_attr_setstacksize(&attr, size) == 0 &&
                    pthread_create(&thread, &attr, run, &start) == 0;
        pthread_attr_destroy(&attr);
        if (made) {
            pthread_join(thread, nullptr);
            return start.status;
        }
    }
    pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
    return body(argc, argv);
}
