/*
 * Blocks a few signals and collects them through a signalfd, so that no handler interrupts other
 * code.
 */
#include "os/signals.h"

#include <sys/signalfd.h>

#include <csignal>
#include <cstdio>

namespace em8::os {

SignalQueue::SignalQueue() {
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_.reset(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!fd_) std::perror("signalfd");
}

std::vector<int> SignalQueue::take() {
    std::vector<int> got;
    signalfd_siginfo info;
    // The descriptor is non-blocking, so the loop ends when a read finds nothing pending.
    while (::read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        got.push_back(static_cast<int>(info.ssi_signo));
    return got;
}

}  // namespace em8::os
