#include "app/launch/SingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace corvane::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
/** A folder of the test's own, private as a runtime folder is, gone afterwards. */
class PrivateFolder
{
public:
    PrivateFolder()
    {
        auto pattern = (fs::temp_directory_path() / "corvane-single-XXXXXX").string();
        path = mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
    std::string path;
};

/** What an app that holds the place is handed, as it arrives on the listening thread. */
class Received
{
public:
    std::function<void (const std::string&)> receiver()
    {
        return [this] (const std::string& file)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            files.push_back (file);
            arrived.notify_all();
        };
    }

    /** The files received once there are `count`, or those there are after a few seconds. */
    std::vector<std::string> waitFor (size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        arrived.wait_for (lock, 5s, [&] { return files.size() >= count; });
        return files;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> files;
};

/** A client that speaks to the socket as it likes, not as a second app does. */
int connectTo (const std::string& socketPath)
{
    const auto fd = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", socketPath.c_str());
    if (connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        close (fd);
        return -1;
    }
    return fd;
}

/** A socket file left as a killed app leaves it: bound, then closed, never removed. */
void leaveStaleSocket (const std::string& socketPath)
{
    const auto fd = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", socketPath.c_str());
    ASSERT_EQ (bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (listen (fd, 1), 0);
    close (fd);
    ASSERT_TRUE (fs::is_socket (socketPath));
}
} // namespace

TEST (SingleInstance, OneDisplayIsOneKeyHoweverItIsWrittenAndTheKeyIsAlwaysASafeName)
{
    EXPECT_EQ (displayKey (":150"), "display-150");
    for (const auto* sameDisplay : { ":150.0", ":150.1", "unix:150", "unix:150.0" })
        EXPECT_EQ (displayKey (sameDisplay), displayKey (":150")) << sameDisplay;

    const char* displays[] = { ":150", ":151", ":15", "localhost:150", "otherhost:150", "localhost:10.0" };
    for (const auto* a : displays)
        for (const auto* b : displays)
            EXPECT_TRUE (std::string (a) == b || displayKey (a) != displayKey (b)) << a << " and " << b;

    // Whatever DISPLAY holds, the key names a file in the folder and nothing else.
    const char* odd[] = { nullptr, "", "../../etc/passwd:0", "/tmp/launch-x/org.xquartz:0", ":0/../x", "a b\n:1" };
    for (const auto* display : odd)
    {
        const auto key = displayKey (display);
        EXPECT_EQ (key.find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << key;
        EXPECT_FALSE (key.empty());
    }
    EXPECT_NE (displayKey ("../../etc/passwd:0"), displayKey (":0"));
}

TEST (SingleInstance, ThePlacesFolderIsTheUsersOwnOrNone)
{
    PrivateFolder runtime, temporary;
    ASSERT_FALSE (runtime.path.empty());
    ASSERT_EQ (chmod (runtime.path.c_str(), 0700), 0);
    const auto ownInTemporary = temporary.path + "/corvane-" + std::to_string (geteuid());

    EXPECT_EQ (rendezvousDirectory (runtime.path.c_str(), temporary.path), runtime.path);

    // A runtime folder that others may enter, a link, a relative path, or none: a folder of
    // the user's own in the temporary folder instead, made private.
    const auto link = runtime.path + "-link";
    fs::create_directory_symlink (runtime.path, link);
    const auto shared = runtime.path + "/shared";
    fs::create_directory (shared);
    ASSERT_EQ (chmod (shared.c_str(), 0755), 0);
    for (const auto* unsafe : { shared.c_str(), link.c_str(), "relative/folder", static_cast<const char*> (nullptr) })
    {
        EXPECT_EQ (rendezvousDirectory (unsafe, temporary.path), ownInTemporary) << (unsafe ? unsafe : "unset");
        struct stat status
        {
        };
        ASSERT_EQ (lstat (ownInTemporary.c_str(), &status), 0);
        EXPECT_EQ (status.st_mode & 0777, 0700u);
    }
    fs::remove (link);

    // A folder of that name that others may enter, or a link where it should be: no place.
    ASSERT_EQ (chmod (ownInTemporary.c_str(), 0777), 0);
    EXPECT_EQ (rendezvousDirectory (nullptr, temporary.path), std::nullopt);
    fs::remove (ownInTemporary);
    fs::create_directory_symlink (runtime.path, ownInTemporary);
    EXPECT_EQ (rendezvousDirectory (nullptr, temporary.path), std::nullopt);
}

TEST (SingleInstance, ASecondAppOnTheDisplayHandsItsFileToTheFirstOneOnAnotherDisplayRunsToo)
{
    PrivateFolder folder;
    const auto place = rendezvousFor (folder.path, ":150");
    ASSERT_TRUE (place.has_value());

    SingleInstance first (*place);
    ASSERT_EQ (first.claimOrHandOver ("/music/first.wav", 1s), SingleInstance::Outcome::claimed);
    Received received;
    first.deliverTo (received.receiver());

    // Any number of starts after it, with a file or none (the window only comes to the front).
    for (const auto* file : { "/music/take one.wav", "", "/music/take\ntwo.flac" })
    {
        SingleInstance second (*place);
        EXPECT_EQ (second.claimOrHandOver (file, 2s), SingleInstance::Outcome::handedOver) << file;
    }
    EXPECT_EQ (received.waitFor (3), (std::vector<std::string> { "/music/take one.wav", "", "/music/take\ntwo.flac" }));

    SingleInstance onAnotherDisplay (*rendezvousFor (folder.path, ":151"));
    EXPECT_EQ (onAnotherDisplay.claimOrHandOver ("/music/x.wav", 1s), SingleInstance::Outcome::claimed);
    SingleInstance onTheSameDisplayWrittenOtherwise (*rendezvousFor (folder.path, "unix:150.0"));
    EXPECT_EQ (onTheSameDisplayWrittenOtherwise.claimOrHandOver ("/music/y.wav", 2s),
               SingleInstance::Outcome::handedOver);
    EXPECT_EQ (received.waitFor (4).back(), "/music/y.wav");
}

TEST (SingleInstance, FilesHandedOverBeforeTheAppListensArriveInOrderOnceItDoes)
{
    PrivateFolder folder;
    const auto place = *rendezvousFor (folder.path, ":150");
    SingleInstance first (place);
    ASSERT_EQ (first.claimOrHandOver ("", 1s), SingleInstance::Outcome::claimed);
    for (const auto* file : { "/a.wav", "/b.wav" })
        EXPECT_EQ (SingleInstance (place).claimOrHandOver (file, 2s), SingleInstance::Outcome::handedOver);

    Received received;
    first.deliverTo (received.receiver());
    EXPECT_EQ (received.waitFor (2), (std::vector<std::string> { "/a.wav", "/b.wav" }));
}

TEST (SingleInstance, AnAppThatEndedOrWasKilledLeavesThePlaceFree)
{
    PrivateFolder folder;
    const auto place = *rendezvousFor (folder.path, ":150");
    {
        SingleInstance ended (place);
        ASSERT_EQ (ended.claimOrHandOver ("", 1s), SingleInstance::Outcome::claimed);
    }
    EXPECT_FALSE (fs::exists (place.socketPath)) << "the socket outlived its app";

    // A killed app leaves its socket and lock file (the kernel has let go of its lock); or
    // something else stands where the socket goes.
    const std::function<void()> leftovers[] = {
        [&] { leaveStaleSocket (place.socketPath); },
        [&] { std::ofstream (place.socketPath) << "not a socket"; },
    };
    for (const auto& leave : leftovers)
    {
        leave();
        SingleInstance next (place);
        ASSERT_EQ (next.claimOrHandOver ("", 1s), SingleInstance::Outcome::claimed);
        Received received;
        next.deliverTo (received.receiver());
        EXPECT_EQ (SingleInstance (place).claimOrHandOver ("/c.wav", 2s), SingleInstance::Outcome::handedOver);
        EXPECT_EQ (received.waitFor (1), std::vector<std::string> { "/c.wav" });
    }
}

namespace
{
/** The lock of the place held as an app holds it for a moment when it has taken the place but
    does not listen yet, or has stopped listening on its way out. */
class LockHeldWithoutListening
{
public:
    explicit LockHeldWithoutListening (const Rendezvous& place)
        : fd (open (place.lockPath.c_str(), O_RDWR | O_CREAT, 0600))
    {
        EXPECT_EQ (flock (fd, LOCK_EX | LOCK_NB), 0);
    }
    ~LockHeldWithoutListening() { letGo(); }
    void letGo()
    {
        if (fd >= 0)
            close (fd);
        fd = -1;
    }

private:
    int fd;
};
} // namespace

TEST (SingleInstance, AnAppStartingWhileThePlaceIsBetweenAppsWaitsForItAndGivesUpInTime)
{
    PrivateFolder folder;
    const auto place = *rendezvousFor (folder.path, ":150");

    // The lock is let go while the new app tries: it takes the place.
    LockHeldWithoutListening between (place);
    auto starting =
        std::async (std::launch::async, [&] { return SingleInstance (place).claimOrHandOver ("/d.wav", 5s); });
    std::this_thread::sleep_for (300ms);
    between.letGo();
    EXPECT_EQ (starting.get(), SingleInstance::Outcome::claimed);

    // Held throughout by an app that never listens: no answer, once the time is up.
    LockHeldWithoutListening stuck (place);
    EXPECT_EQ (SingleInstance (place).claimOrHandOver ("/d.wav", 300ms), SingleInstance::Outcome::noAnswer);
}

TEST (SingleInstance, OnlyAWholeRequestForAnAbsolutePathIsTakenAndAStalledClientHoldsNoOneUp)
{
    PrivateFolder folder;
    const auto place = *rendezvousFor (folder.path, ":150");
    SingleInstance first (place);
    ASSERT_EQ (first.claimOrHandOver ("", 1s), SingleInstance::Outcome::claimed);
    Received received;
    first.deliverTo (received.receiver());

    const std::string refused[] = {
        std::string ("relative/take.wav") + '\0',
        std::string ("/a.wav") + '\0' + "/b.wav" + '\0', // one request per connection
        std::string ("/no/end/to/it"),
        std::string (SingleInstance::longestPath + 1, '/') + '\0',
    };
    for (const auto& request : refused)
    {
        const auto fd = connectTo (place.socketPath);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (send (fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t> (request.size()));
        shutdown (fd, SHUT_WR);
        char reply = 0;
        EXPECT_LE (recv (fd, &reply, 1, 0), 0) << "taken: " << request.substr (0, 40);
        close (fd);
    }

    // A client that connects and says nothing: the next start is still answered.
    const auto silent = connectTo (place.socketPath);
    ASSERT_GE (silent, 0);
    EXPECT_EQ (SingleInstance (place).claimOrHandOver ("/e.wav", 3s), SingleInstance::Outcome::handedOver);
    close (silent);
    EXPECT_EQ (received.waitFor (1), std::vector<std::string> { "/e.wav" }) << "a refused request was taken";
}
