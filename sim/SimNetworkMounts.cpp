/*
 * Carries a mount request from its URL to the mount table as a chain of tasks on the caller's
 * queue. `mountURLAsync` takes the URL apart and schedules `reach`, which settles file-system
 * type, server, share and source, then ends the request, mounts, or goes by way of
 * `askForPassword` and `authenticate`. The tasks own the `Attempt` they pass along, or
 * `openDialogs` does while a dialog waits, and they hold the `State` weakly, so an instance
 * destroyed midway leaves its completions uncalled. One mutex guards the settings, the request
 * log, the dialogs and the prompt count; it is released before any hook, completion or scheduling.
 */
#include "sim/SimNetworkMounts.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "sim/ShareFolders.h"
#include "sim/SimNetwork.h"
#include "sim/SimVolumes.h"

namespace quarrow::sim {
namespace {

bool sameText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because `std::equal` with three iterators would read past the
    // end of a shorter `b`. The lambda takes `unsigned char` because `std::tolower` is undefined
    // for negative values, which a plain `char` of a non-ASCII name can hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

/// The file-system type a URL scheme mounts as; empty for a scheme that names none.
std::string fileSystemType(std::string_view scheme)
{
    if (sameText(scheme, "smb"))
        return "smbfs";
    if (sameText(scheme, "afp"))
        return "afpfs";
    if (sameText(scheme, "nfs"))
        return "nfs";
    if (sameText(scheme, "http") || sameText(scheme, "https"))
        return "webdav";
    return {};
}

/// What a request needs of its URL, taken apart once.
struct Target {
    std::string url;
    std::string scheme;
    /// The host to reach: a name or a numeric address without brackets.
    std::string host;
    /// "user@host:port" as the URL spells it, without the password.
    std::string authority;
    /// The decoded path without its leading and trailing "/".
    std::string path;
    std::optional<std::string> password;
};

std::optional<Target> targetOf(const std::string& text)
{
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed || parsed->host_address().empty())
        return std::nullopt;
    Target target;
    target.url = text;
    target.scheme = std::string(parsed->scheme());
    target.host = std::string(parsed->host_address());
    if (parsed->has_userinfo() && !parsed->encoded_user().empty())
        target.authority = std::string(parsed->encoded_user()) + "@";
    target.authority += std::string(parsed->encoded_host_and_port());
    // Decoded so that it compares with the plain share names of a server: "/My%20Files/" becomes
    // "My Files" once the slashes are trimmed. A URL with no path, or with slashes alone, leaves
    // it empty.
    target.path = std::string(parsed->path());
    while (!target.path.empty() && target.path.front() == '/')
        target.path.erase(target.path.begin());
    while (!target.path.empty() && target.path.back() == '/')
        target.path.pop_back();
    // "ann:@nas" has a password that is empty, while "ann@nas" has none; the optional keeps the
    // two apart.
    if (parsed->has_password())
        target.password = std::string(parsed->password());
    return target;
}

/// The longest share of `server` that is the path or begins it, as the server spells it.
std::optional<std::string> shareOf(const SimServer& server, const std::string& path)
{
    std::optional<std::string> best;
    for (const auto& share : server.shares) {
        // The "/" after the prefix keeps "MediaOld" from matching the share "Media", and the size
        // test before it keeps the index in range. With shares "Media" and "Media/Film", the path
        // "media/film/2020" matches both and the longer one wins.
        const bool matches = sameText(path, share)
            || (path.size() > share.size() && path[share.size()] == '/'
                && sameText(std::string_view(path).substr(0, share.size()), share));
        if (matches && (!best || share.size() > best->size()))
            best = share;
    }
    return best;
}

/// The mount table's source text of `share` reached through `target`.
std::string sourceOf(const Target& target, const std::string& type, const std::string& share)
{
    if (type == "nfs")
        return target.host + ":/" + share;
    // Setting the path on an empty URL does the percent-encoding, so the share "My Files" becomes
    // "/My%20Files" and the SMB source "//ann@nas/My%20Files".
    boost::urls::url encoder;
    encoder.set_path("/" + share);
    const std::string encodedShare(encoder.encoded_path());
    if (type == "webdav")
        return target.scheme + "://" + target.authority + encodedShare;
    return "//" + target.authority + encodedShare;
}

std::string lastComponent(const std::string& share)
{
    // "Media/Film" gives "Film"; a share without a slash is its own last component.
    const auto slash = share.rfind('/');
    return slash == std::string::npos ? share : share.substr(slash + 1);
}

} // namespace

// Shared ownership is what lets `later` hand out weak references, so a `State` has to be created
// through `std::make_shared`.
struct SimNetworkMounts::State : std::enable_shared_from_this<State> {
    State(Runtime& runtime, NotificationCenter& notifications, SimVolumes& volumes, SimNetwork& network,
        const ShareFolders* folders)
        : runtime(runtime)
        , notifications(notifications)
        , volumes(volumes)
        , network(network)
        , folders(folders)
    {
    }

    /// A request on its way; it lives in the tasks that carry it on.
    struct Attempt {
        Target target;
        bool allowsUI = true;
        // Not owned. Each step is scheduled through it, so it has to live until the request has
        // ended, which for a waiting dialog means until it is answered.
        Queue* queue = nullptr;
        MountCompletion completion;
        /// Known once the server answered.
        std::string type;
        std::string share;
        std::string source;
        // The server's password, not the one in the URL. It is filled in just before the dialog
        // and is what typed text is compared with.
        std::string password;
    };

    Runtime& runtime;
    NotificationCenter& notifications;
    SimVolumes& volumes;
    SimNetwork& network;
    const ShareFolders* folders;

    // Guards the fields below it. It is not recursive, so no callback may run while it is held.
    mutable std::mutex mutex;
    Duration latency = seconds(0.25);
    AuthenticationAnswer answer;
    std::vector<Request> requests;
    // Oldest first. An attempt in here has no task scheduled, so this entry is what keeps it
    // alive.
    std::deque<std::shared_ptr<Attempt>> openDialogs;
    int prompts = 0;
    std::function<void(const Mount&)> onMount;

    /// Runs `step` with this state on the attempt's queue after `delay`, unless the state is gone by then.
    void later(const std::shared_ptr<Attempt>& attempt, Duration delay,
        std::function<void(State&, const std::shared_ptr<Attempt>&)> step)
    {
        // The step runs with a strong reference from `lock`, so the state cannot vanish halfway
        // through it.
        std::weak_ptr<State> weak = shared_from_this();
        attempt->queue->asyncAfter(delay, [weak, attempt, step = std::move(step)] {
            if (auto state = weak.lock())
                step(*state, attempt);
        });
    }

    static void finish(const std::shared_ptr<Attempt>& attempt, int status, std::vector<std::string> mountPoints = {})
    {
        // An empty completion is allowed; the request then ends silently.
        if (attempt->completion)
            attempt->completion(status, std::move(mountPoints));
    }

    /// The server answers: everything but the password is decided here.
    void reach(const std::shared_ptr<Attempt>& attempt)
    {
        // The order of the checks decides which status wins: an unknown scheme ends with
        // `notSupported` even if the host is unknown too, and a share mounted already is reported
        // before a password is asked for.
        attempt->type = fileSystemType(attempt->target.scheme);
        if (attempt->type.empty())
            return finish(attempt, mountStatus::notSupported);
        const auto server = network.serverFor(attempt->target.host);
        if (!server || server->isOffline)
            return finish(attempt, mountStatus::hostUnreachable);
        const auto share = shareOf(*server, attempt->target.path);
        if (!share)
            return finish(attempt, mountStatus::noSuchShare);
        attempt->share = *share;
        attempt->source = sourceOf(attempt->target, attempt->type, *share);
        for (const auto& mount : volumes.mountTable())
            if (!mount.isLocal && mount.type == attempt->type && sameText(mount.device, attempt->source))
                return finish(attempt, mountStatus::alreadyMounted);
        // A share without a password ignores one given in the URL. A wrong password in the URL is
        // not final: with UI allowed, the dialog still follows.
        if (!server->password || attempt->target.password == server->password)
            return mount(attempt);
        if (!attempt->allowsUI)
            return finish(attempt, mountStatus::authenticationFailed);
        // Has to be set before the dialog, since `enterServerPassword` types it and `authenticate`
        // checks against it.
        attempt->password = *server->password;
        askForPassword(attempt);
    }

    void askForPassword(const std::shared_ptr<Attempt>& attempt)
    {
        AuthenticationAnswer given;
        {
            // The answer is copied under the lock, so a later change of the setting does not
            // affect a dialog already shown.
            std::lock_guard lock(mutex);
            ++prompts;
            given = answer;
            if (given.kind == AuthenticationAnswer::Kind::waitForUser) {
                // The chain pauses here; `answerAuthentication` takes the attempt out again and
                // resumes it.
                openDialogs.push_back(attempt);
                return;
            }
        }
        // Stays empty for `cancel`, which `authenticate` reads as a click on Cancel; an empty
        // string would be a typed password.
        std::optional<std::string> typed;
        if (given.kind == AuthenticationAnswer::Kind::enterServerPassword)
            typed = attempt->password;
        else if (given.kind == AuthenticationAnswer::Kind::enterPassword)
            typed = given.password;
        later(attempt, given.after,
            [typed](State& state, const std::shared_ptr<Attempt>& a) { state.authenticate(a, typed); });
    }

    void authenticate(const std::shared_ptr<Attempt>& attempt, const std::optional<std::string>& typed)
    {
        if (!typed)
            return finish(attempt, mountStatus::userCancelled);
        if (*typed != attempt->password)
            return finish(attempt, mountStatus::authenticationFailed);
        mount(attempt);
    }

    void mount(const std::shared_ptr<Attempt>& attempt)
    {
        // Local volumes count too when looking for a free name, so the table is not filtered as it
        // is in `reach`.
        const auto table = volumes.mountTable();
        // The startup disk ignores case, so "/Volumes/media" is taken by "/Volumes/Media".
        const auto isTaken = [&](const std::string& point) {
            return std::any_of(
                table.begin(), table.end(), [&](const Mount& m) { return sameText(m.mountPoint, point); });
        };
        const std::string name = lastComponent(attempt->share);
        std::string point = "/Volumes/" + name;
        // With "/Volumes/Media" and "/Volumes/Media-1" taken, n = 1 is tried and found taken, and
        // n = 2 gives "/Volumes/Media-2".
        for (int n = 1; isTaken(point); ++n)
            point = "/Volumes/" + name + "-" + std::to_string(n);

        Mount mounted{point, attempt->source, false, attempt->type};
        // The mount is added, and its folders shown, before the hook, the notification and the
        // completion, so whoever they call can already look at the new mount.
        volumes.addMount(mounted);
        if (folders)
            folders->show(mounted);
        std::function<void(const Mount&)> hook;
        {
            // The hook is copied and called unlocked because it may call back into the control
            // surface, which takes the same mutex.
            std::lock_guard lock(mutex);
            hook = onMount;
        }
        if (hook)
            hook(mounted);
        // Captures the center itself rather than the state, so the notification is still posted if
        // the instance is destroyed in the meantime.
        NotificationCenter& center = notifications;
        runtime.mainQueue().async([&center, point] {
            center.post(Notification{didMountNotification, PlistDict{{mountedPathKey, point}}});
        });
        finish(attempt, mountStatus::success, {point});
    }
};

SimNetworkMounts::SimNetworkMounts(Runtime& runtime, NotificationCenter& notifications, SimVolumes& volumes,
    SimNetwork& network, const ShareFolders* folders)
    : state(std::make_shared<State>(runtime, notifications, volumes, network, folders))
{
}

SimNetworkMounts::~SimNetworkMounts() = default;

// The return value tells only whether the request started. A URL that cannot be used is neither
// logged nor completed; every later outcome reaches the caller through `completion`.
int SimNetworkMounts::mountURLAsync(
    const std::string& url, const PlistDict& openOptions, Queue& queue, MountCompletion completion)
{
    auto target = targetOf(url);
    if (!target)
        return mountStatus::invalidRequest;
    auto attempt = std::make_shared<State::Attempt>();
    attempt->target = std::move(*target);
    const auto option = openOptions.find(mountOption::ui);
    const std::string* ui = option == openOptions.end() ? nullptr : option->second.asString();
    // UI is refused only by the exact `noUI` value; a missing option or one that is not a string
    // leaves it allowed.
    attempt->allowsUI = !(ui && *ui == mountOption::noUI);
    attempt->queue = &queue;
    attempt->completion = std::move(completion);

    Duration latency{};
    {
        std::lock_guard lock(state->mutex);
        state->requests.push_back({url, attempt->allowsUI});
        // Read once at the start, so `setMountLatency` affects later requests and not those on
        // their way.
        latency = state->latency;
    }
    state->later(attempt, latency, [](State& s, const std::shared_ptr<State::Attempt>& a) { s.reach(a); });
    return 0;
}

void SimNetworkMounts::setMountLatency(Duration latency)
{
    std::lock_guard lock(state->mutex);
    state->latency = latency;
}

void SimNetworkMounts::setAuthenticationAnswer(AuthenticationAnswer answer)
{
    std::lock_guard lock(state->mutex);
    // Read when a dialog appears, so this also reaches requests that have not got that far yet,
    // but leaves open dialogs alone.
    state->answer = std::move(answer);
}

bool SimNetworkMounts::isAuthenticationShowing() const
{
    std::lock_guard lock(state->mutex);
    return !state->openDialogs.empty();
}

bool SimNetworkMounts::answerAuthentication(std::optional<std::string> password)
{
    std::shared_ptr<State::Attempt> attempt;
    {
        std::lock_guard lock(state->mutex);
        if (state->openDialogs.empty())
            return false;
        // Taken out under the lock, so two callers cannot answer the same dialog.
        attempt = state->openDialogs.front();
        state->openDialogs.pop_front();
    }
    // Even without a delay this goes through the queue, so the completion never runs inside the
    // caller's call.
    state->later(attempt, Duration::zero(),
        [password = std::move(password)](
            State& s, const std::shared_ptr<State::Attempt>& a) { s.authenticate(a, password); });
    return true;
}

int SimNetworkMounts::authenticationPromptCount() const
{
    std::lock_guard lock(state->mutex);
    return state->prompts;
}

std::vector<SimNetworkMounts::Request> SimNetworkMounts::requests() const
{
    std::lock_guard lock(state->mutex);
    return state->requests;
}

void SimNetworkMounts::setOnMount(std::function<void(const Mount&)> onMount)
{
    std::lock_guard lock(state->mutex);
    // Looked up at each mount, so it applies to requests already on their way; an empty function
    // removes the hook.
    state->onMount = std::move(onMount);
}

} // namespace quarrow::sim
