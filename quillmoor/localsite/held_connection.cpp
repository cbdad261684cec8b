/*
 * Finds the descriptor of an accepted connection by its pair of ports, then polls it for the
 * client's hang-up. The constructor searches once; later waits use the number it found, or report
 * the client gone if there was none. The descriptor is only borrowed: nothing here closes it.
 */
#include "held_connection.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>

namespace quillmoor::localsite {
namespace {

using NameOf = int (*)(int, sockaddr*, socklen_t*);

// The IPv4 port of one end of a socket (getsockname or getpeername), or -1.
int portOf(int fd, NameOf nameOf) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (nameOf(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return -1;
    return ntohs(address.sin_port);
}

int findSocket(int localPort, int remotePort) {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(descriptors)) {
        const std::string_view name = entry->d_name;
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{})
            continue;
        // A descriptor that is not a connected IPv4 socket gives -1 here, which matches no real
        // port.
        if (portOf(fd, getpeername) == remotePort && portOf(fd, getsockname) == localPort) {
            found = fd;
            break;
        }
    }
    closedir(descriptors);
    return found;
}

} // namespace

HeldConnection::HeldConnection(int localPort, int remotePort)
    : socket_(findSocket(localPort, remotePort)) {}

bool HeldConnection::clientStays(std::chrono::milliseconds interval) const {
    if (socket_ < 0)
        return false;
    // Only a hang-up wakes this; a request the client sends meanwhile stays unread.
    pollfd item{socket_, POLLRDHUP, 0};
    const int ready = poll(&item, 1, static_cast<int>(interval.count()));
    // 0 is a full interval without a hang-up. A signal's interruption also counts as staying, so a
    // wait may end early with true.
    return ready == 0 || (ready < 0 && errno == EINTR);
}

} // namespace quillmoor::localsite
