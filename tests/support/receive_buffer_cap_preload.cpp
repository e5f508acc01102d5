// SPDX-License-Identifier: MIT
// Preloaded into a program a test or a benchmark starts (orvelctl): a receive
// buffer it asks for is capped at ORVEL_RCVBUF_CAP bytes, as a kernel whose
// net.core.rmem_max is that would do. net.core.rmem_max itself is global, so
// the machine's setting stays. With ORVEL_RCVBUF_IGNORE=1 the request is a
// no-op that reports success, as a request the kernel did not take. Without
// the variables nothing changes.
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The C library declares it with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t length)
{
    using Real = int (*)(int, int, int, const void*, socklen_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "setsockopt"));
    static const char* const cap = std::getenv("ORVEL_RCVBUF_CAP");
    static const char* const ignore = std::getenv("ORVEL_RCVBUF_IGNORE");
    const bool receiveBuffer = level == SOL_SOCKET && name == SO_RCVBUF && length == sizeof(int);
    if (receiveBuffer && ignore != nullptr && std::strcmp(ignore, "1") == 0)
        return 0;
    if (receiveBuffer && cap != nullptr) {
        int asked = 0;
        std::memcpy(&asked, value, sizeof asked);
        const int capped = std::min(asked, std::atoi(cap));
        return real(fd, level, name, &capped, sizeof capped);
    }
    return real(fd, level, name, value, length);
}
