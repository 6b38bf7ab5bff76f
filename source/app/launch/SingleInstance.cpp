#include "app/launch/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvane::app
{
namespace
{
    // A connection's one request: the path's bytes and a closing NUL; its answer: this byte.
    constexpr char takenReply = 'Y';
    // How long the app listens to one connection before it turns to the next.
    constexpr int requestTimeoutMs = 1000;
    constexpr auto retryPause = std::chrono::milliseconds (50);

    /** A folder of this user's that no one else may enter, and not a link to one. */
    bool isPrivateFolder (const std::string& path)
    {
        struct stat status
        {
        };
        return lstat (path.c_str(), &status) == 0 && S_ISDIR (status.st_mode) && status.st_uid == geteuid() &&
               (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    }

    /** FNV-1a, 64 bits: a name made of what DISPLAY holds, without any of its characters. */
    uint64_t fnv1a (const std::string& text)
    {
        uint64_t hash = 14695981039346656037ull;
        for (const auto c : text)
        {
            hash ^= static_cast<unsigned char> (c);
            hash *= 1099511628211ull;
        }
        return hash;
    }

    bool allDigits (const std::string& text)
    {
        return ! text.empty() && text.find_first_not_of ("0123456789") == std::string::npos;
    }

    void closeFd (int& fd)
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    sockaddr_un addressOf (const std::string& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return address;
    }

    /** Whether the process at the other end of a connection is this user's. */
    bool peerIsThisUser (int connection)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);
        return getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
               credentials.uid == geteuid();
    }

    /** Waits for the descriptor to be readable (or writable) until the deadline. */
    bool waitFor (int fd, short events, std::chrono::steady_clock::time_point deadline)
    {
        for (;;)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            pollfd entry { fd, events, 0 };
            const auto ready = poll (&entry, 1, static_cast<int> (std::max<long long> (0, left.count())));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    }

    /** A request's path is read whole or not at all: up to its NUL, within the time. */
    std::optional<std::string> readRequest (int connection)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (requestTimeoutMs);
        std::string request;
        char buffer[512];
        while (request.size() <= SingleInstance::longestPath)
        {
            if (! waitFor (connection, POLLIN, deadline))
                return std::nullopt;
            const auto count = ::recv (connection, buffer, sizeof (buffer), 0);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return std::nullopt;
            request.append (buffer, static_cast<size_t> (count));
            if (const auto end = request.find ('\0'); end != std::string::npos)
            {
                const auto whole = end + 1 == request.size() && end <= SingleInstance::longestPath;
                return whole ? std::optional<std::string> (request.substr (0, end)) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    bool sendAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            data += sent;
            size -= static_cast<size_t> (sent);
        }
        return true;
    }
} // namespace

std::optional<std::string> rendezvousDirectory (const char* runtimeDirectory, const std::string& temporaryDirectory)
{
    if (runtimeDirectory != nullptr && runtimeDirectory[0] == '/' && isPrivateFolder (runtimeDirectory))
        return std::string (runtimeDirectory);

    const auto own = temporaryDirectory + "/corvane-" + std::to_string (geteuid());
    if (::mkdir (own.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return std::nullopt;
    return isPrivateFolder (own) ? std::optional<std::string> (own) : std::nullopt;
}

std::string displayKey (const char* display)
{
    // [host]:number[.screen]; the screen does not matter, nor whether the local host is named
    // "unix" or not at all.
    const std::string text = display != nullptr ? display : "";
    const auto colon = text.rfind (':');
    if (colon != std::string::npos)
    {
        auto host = text.substr (0, colon);
        auto number = text.substr (colon + 1);
        if (const auto dot = number.find ('.'); dot != std::string::npos && allDigits (number.substr (dot + 1)))
            number.resize (dot);
        if (host == "unix")
            host.clear();
        if (allDigits (number) && host.empty())
            return "display-" + number;
        if (allDigits (number))
            return "display-" + std::to_string (fnv1a (host + ":" + number));
    }
    return "display-" + std::to_string (fnv1a (text));
}

std::optional<Rendezvous> rendezvousFor (const std::string& directory, const char* display)
{
    const auto stem = directory + "/corvane-" + displayKey (display);
    Rendezvous place { stem + ".lock", stem + ".socket" };
    if (place.socketPath.size() >= sizeof (sockaddr_un::sun_path))
        return std::nullopt;
    return place;
}

//==============================================================================
SingleInstance::SingleInstance (Rendezvous placeToUse)
    : place (std::move (placeToUse))
{
}

SingleInstance::~SingleInstance()
{
    if (listener.joinable())
    {
        const char wake = 0;
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &wake, 1);
        listener.join();
    }
    if (listenFd >= 0)
        ::unlink (place.socketPath.c_str());
    closeFd (listenFd);
    closeFd (wakeFds[0]);
    closeFd (wakeFds[1]);
    // Last: until now, no other app could take the place and its socket.
    closeFd (lockFd);
}

SingleInstance::Outcome SingleInstance::claimOrHandOver (const std::string& file, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (lockFd < 0)
        {
            lockFd = ::open (place.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
            if (lockFd < 0)
                return Outcome::unavailable;
        }
        if (tryToClaim())
            return startListening() ? Outcome::claimed : Outcome::unavailable;

        switch (tryToHandOver (file, deadline))
        {
            case Attempt::taken:
                return Outcome::handedOver;
            case Attempt::noAnswer:
                return Outcome::noAnswer;
            case Attempt::nobodyListens:
                break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Outcome::noAnswer;
        std::this_thread::sleep_for (retryPause);
    }
}

bool SingleInstance::tryToClaim()
{
    return ::flock (lockFd, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::startListening()
{
    // Whatever is at the socket's path was left by an app that no longer holds the lock.
    ::unlink (place.socketPath.c_str());
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = addressOf (place.socketPath);
    if (listenFd < 0 || ::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listenFd, 8) != 0 || ::pipe2 (wakeFds, O_CLOEXEC) != 0)
    {
        closeFd (listenFd);
        return false;
    }
    listener = std::thread ([this] { listen(); });
    return true;
}

SingleInstance::Attempt SingleInstance::tryToHandOver (const std::string& file,
                                                       std::chrono::steady_clock::time_point deadline) const
{
    int connection = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = addressOf (place.socketPath);
    if (connection < 0 || ::connect (connection, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        closeFd (connection);
        return Attempt::nobodyListens;
    }

    char reply = 0;
    const auto taken = peerIsThisUser (connection) && sendAll (connection, file.c_str(), file.size() + 1) &&
                       waitFor (connection, POLLIN, deadline) && ::recv (connection, &reply, 1, 0) == 1 &&
                       reply == takenReply;
    closeFd (connection);
    return taken ? Attempt::taken : Attempt::noAnswer;
}

void SingleInstance::listen()
{
    for (;;)
    {
        pollfd entries[] = { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        if (::poll (entries, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entries[1].revents != 0)
            return;
        if ((entries[0].revents & POLLIN) == 0)
            continue;

        auto connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer (connection);
        closeFd (connection);
    }
}

void SingleInstance::answer (int connection)
{
    if (! peerIsThisUser (connection))
        return;
    const auto file = readRequest (connection);
    // A file is named by its absolute path, as the app that hands it over resolves it.
    if (! file.has_value() || (! file->empty() && file->front() != '/'))
        return;
    const auto reply = takenReply;
    if (sendAll (connection, &reply, 1))
        received (*file);
}

void SingleInstance::received (const std::string& file)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (receiver)
        receiver (file);
    else
        waiting.push_back (file);
}

void SingleInstance::deliverTo (std::function<void (const std::string& file)> receiverToUse)
{
    const std::lock_guard<std::mutex> guard (mutex);
    receiver = std::move (receiverToUse);
    for (const auto& file : waiting)
        receiver (file);
    waiting.clear();
}
} // namespace corvane::app
