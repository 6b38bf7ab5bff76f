#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/** One app per user and display: the first app to start holds a place, a lock file and a
    Unix-domain socket beside it in a folder only its user can enter; an app started after it
    on the same display hands its file (or nothing) to the first through the socket and ends.
    Pure POSIX, without the framework. [any thread, as each member says]

    The lock (flock on the lock file) is what says that an app holds the place: the kernel lets
    go of it however the app ends, so a socket left behind by an app that was killed never
    keeps a new app from starting; the new app takes the lock, removes the old socket and
    makes its own. Only processes of the same user are listened to, and what they send is a
    path and nothing else: no command is ever built from it. */
namespace corvane::app
{
/** Where the place of one user's app on one display is: the lock file and the socket. */
struct Rendezvous
{
    std::string lockPath;
    std::string socketPath;
};

/** The folder for the places of this user: XDG_RUNTIME_DIR (runtimeDirectory, nullptr when it
    is not set) when it is an absolute path to a folder of this user's that no one else may
    enter, else a folder of that kind made in temporaryDirectory ("corvane-UID"). Nothing when
    neither is safe (the folder belongs to another user, lets others in, or is a link). */
std::optional<std::string> rendezvousDirectory (const char* runtimeDirectory,
                                                const std::string& temporaryDirectory = "/tmp");

/** The part of the place's names that stands for the display (DISPLAY's value, nullptr when
    not set): the same for every way of writing one display (":0", ":0.1", "unix:0"), another
    for another display or host, and only letters, digits and '-', whatever DISPLAY holds. */
std::string displayKey (const char* display);

/** The place of this user's app on the display, in the folder; nothing when the folder's
    paths are too long for a socket. */
std::optional<Rendezvous> rendezvousFor (const std::string& directory, const char* display);

class SingleInstance final
{
public:
    explicit SingleInstance (Rendezvous place);

    /** Stops listening and gives up the place (the socket goes, then the lock). */
    ~SingleInstance();

    enum class Outcome
    {
        claimed,     // this is the first app: it holds the place and listens
        handedOver,  // another app holds the place and has taken the file
        noAnswer,    // another app holds the place but did not take the file in time
        unavailable, // the place cannot be used (a file that cannot be made); run alone
    };

    /** Takes the place when no app holds it, else hands the file (an absolute path, or empty:
        the app only comes to the front) to the app that does, trying until the timeout: an app
        may hold the lock a moment before its socket listens, or be on its way out.
        [the thread that made the object] */
    Outcome claimOrHandOver (const std::string& file, std::chrono::milliseconds timeout);

    /** Once claimed: passes each file handed over (empty when none was named) to the receiver,
        on the listening thread; those handed over before are passed at once, in order. */
    void deliverTo (std::function<void (const std::string& file)> receiver);

    /** The longest path a request may carry. */
    static constexpr size_t longestPath = 4096;

private:
    Rendezvous place;
    int lockFd = -1;
    int listenFd = -1;
    int wakeFds[2] { -1, -1 };
    std::thread listener;

    std::mutex mutex;
    std::function<void (const std::string&)> receiver; // guarded by mutex
    std::vector<std::string> waiting;                  // guarded by mutex; received before a receiver

    bool tryToClaim();
    bool startListening();
    enum class Attempt
    {
        taken,
        nobodyListens,
        noAnswer
    };
    Attempt tryToHandOver (const std::string& file, std::chrono::steady_clock::time_point deadline) const;
    void listen();
    void answer (int connection);
    void received (const std::string& file);

    SingleInstance (const SingleInstance&) = delete;
    SingleInstance& operator= (const SingleInstance&) = delete;
};
} // namespace corvane::app
