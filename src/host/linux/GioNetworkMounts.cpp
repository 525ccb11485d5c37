#include "host/linux/GioNetworkMounts.h"

#include <utility>
#include <vector>

#include <gio/gio.h>

#include "platform/BuildSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Utf8.h"

namespace quarrow {
namespace {

/// How often a mount under way is looked at.
constexpr Duration pollInterval = seconds(0.01);

/// What the mount's callback reports; lives on the stack of the queue that waits for it.
struct Outcome {
    bool isDone = false;
    GError* error = nullptr;
};

/// Counts the backend's requests for credentials: the first may be answered with anonymous access.
struct Questions {
    // Goes up even when anonymous access was not on offer, so a later request is never taken for
    // the first.
    int passwordRequests = 0;
};

// If the first request carries the anonymous flag, the count goes from 0 to 1 and the mount
// carries on; if the backend asks again, the count is already 1 and the reply is an abort. Without
// the count, a refused anonymous login could be offered over and over.
void askPassword(GMountOperation* operation, gchar*, gchar*, gchar*, GAskPasswordFlags flags, gpointer data)
{
    auto* questions = static_cast<Questions*>(data);
    if (questions->passwordRequests++ == 0 && (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED)) {
        g_mount_operation_set_anonymous(operation, TRUE);
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
        return;
    }
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
}

// Refusing still takes a reply: the backend waits for one, and silence would hold the mount until
// its time limit.
void askQuestion(GMountOperation* operation, gchar*, GStrv, gpointer)
{
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
}

// Runs inside an iteration of the context in `mount`, on the same thread, so the plain fields of
// `Outcome` need no lock. The finish call sets `error` only on failure, and `mount` then owns it.
void mounted(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* outcome = static_cast<Outcome*>(data);
    g_file_mount_enclosing_volume_finish(G_FILE(source), result, &outcome->error);
    outcome->isDone = true;
}

int statusOf(const GError* error)
{
    if (!error)
        return mountStatus::success;
    // Codes have a meaning only within their domain; the same number from another domain would
    // match a wrong case below.
    if (error->domain != G_IO_ERROR)
        return mountStatus::hostUnreachable;
    switch (error->code) {
    // Treated much like a success later on: the mount points are still looked up, but no
    // notification is posted.
    case G_IO_ERROR_ALREADY_MOUNTED:
        return mountStatus::alreadyMounted;
    case G_IO_ERROR_NOT_SUPPORTED:
        return mountStatus::notSupported;
    case G_IO_ERROR_NOT_FOUND:
        return mountStatus::noSuchShare;
    case G_IO_ERROR_INVALID_ARGUMENT:
    case G_IO_ERROR_INVALID_FILENAME:
        return mountStatus::invalidRequest;
    case G_IO_ERROR_PERMISSION_DENIED:
    case G_IO_ERROR_FAILED_HANDLED:
        return mountStatus::authenticationFailed;
    default:
        // Unreachable hosts, refused connections, time-outs and the backends' own failures.
        return mountStatus::hostUnreachable;
    }
}

/// The local path of the mount that holds `file`, when GVFS gives it one.
std::vector<std::string> mountPointsOf(GFile* file)
{
    std::vector<std::string> points;
    // The mount and its root both come back as references owned here, so each is released below;
    // the path is a plain allocation and goes to `g_free`.
    GMount* mount = g_file_find_enclosing_mount(file, nullptr, nullptr);
    if (!mount)
        return points;
    GFile* root = g_mount_get_root(mount);
    // Null when the mount has no local path; the list then stays empty although the mount exists.
    if (char* path = g_file_get_path(root)) {
        points.emplace_back(path);
        g_free(path);
    }
    g_object_unref(root);
    g_object_unref(mount);
    return points;
}

struct Result {
    int status = mountStatus::success;
    std::string message;
    std::vector<std::string> mountPoints;
};

/** Mounts the location of `url` on a main context of the calling queue's own, polling it on `clock` until it is
    done or `limit` has passed; then it is cancelled, and the cancellation waited for. */
Result mount(const std::string& url, Clock& clock, Duration limit)
{
    GMainContext* context = g_main_context_new();
    // GIO delivers the callback to the context that is the thread's default when the operation
    // starts, so this has to come before the mount call. Otherwise the loop below would iterate a
    // context that never receives it.
    g_main_context_push_thread_default(context);
    GFile* file = g_file_new_for_uri(url.c_str());
    GMountOperation* operation = g_mount_operation_new();
    Questions questions;
    g_signal_connect(operation, "ask-password", G_CALLBACK(askPassword), &questions);
    g_signal_connect(operation, "ask-question", G_CALLBACK(askQuestion), nullptr);
    GCancellable* cancellable = g_cancellable_new();
    Outcome outcome;
    g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, operation, cancellable, mounted, &outcome);

    const auto deadline = clock.now() + limit;
    bool timedOut = false;
    while (!outcome.isDone) {
        // After dispatching something the loop looks again at once; it checks the deadline and
        // sleeps only when nothing was ready. With a limit of 30 s and sleeps of 0.01 s, a silent
        // host is given up after at most about 3000 sleeps.
        if (g_main_context_iteration(context, FALSE))
            continue;
        if (clock.now() >= deadline) {
            timedOut = true;
            break;
        }
        clock.sleepFor(pollInterval);
    }
    if (timedOut) {
        g_cancellable_cancel(cancellable);
        // A cancelled operation still reports, and its callback refers to `outcome`.
        while (!outcome.isDone)
            g_main_context_iteration(context, TRUE);
    }

    Result result;
    // Once the limit has passed, the status is fixed, whatever the cancelled operation reported in
    // the end.
    if (timedOut) {
        result.status = mountStatus::hostUnreachable;
        result.message = "no answer in time";
    } else {
        result.status = statusOf(outcome.error);
        if (outcome.error)
            result.message = outcome.error->message;
    }
    if (result.status == mountStatus::success || result.status == mountStatus::alreadyMounted)
        result.mountPoints = mountPointsOf(file);
    // Safe to free only now, since the message was copied into the result above; the error of a
    // cancelled mount is released here too.
    if (outcome.error)
        g_error_free(outcome.error);
    g_object_unref(cancellable);
    g_object_unref(operation);
    g_object_unref(file);
    // Anything the cancelled operation left behind runs before the context goes.
    while (g_main_context_iteration(context, FALSE)) { }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

bool isSupported(const char* scheme)
{
    // The null-terminated list belongs to the VFS and is not freed. The comparison ignores ASCII
    // case, so "SMB" matches "smb".
    const gchar* const* schemes = g_vfs_get_supported_uri_schemes(g_vfs_get_default());
    for (; schemes && *schemes; ++schemes)
        if (g_ascii_strcasecmp(*schemes, scheme) == 0)
            return true;
    return false;
}

} // namespace

GioNetworkMounts::GioNetworkMounts(Runtime& runtime, NotificationCenter& notifications, LogHub& logs)
    : runtime(runtime)
    , notifications(notifications)
    , log(logs, build::bundleIdentifier, "Mounts")
    , work(runtime.makeQueue(std::string(build::bundleIdentifier) + ".mounts", QueuePriority::utility))
{
}

GioNetworkMounts::~GioNetworkMounts() = default;

int GioNetworkMounts::mountURLAsync(const std::string& url, const PlistDict&, Queue& queue, MountCompletion completion)
{
    // GIO hands the location to its mount daemons over the bus, which carries UTF-8 only.
    if (!isValidUtf8(url)) {
        log.error("A location that is not UTF-8 cannot be mounted; nothing mounted | %{private}s", url);
        return mountStatus::invalidRequest;
    }
    char* scheme = g_uri_parse_scheme(url.c_str());
    if (!scheme) {
        log.error("Not a URL; nothing mounted | %{private}s", url);
        return mountStatus::invalidRequest;
    }
    const bool supported = isSupported(scheme);
    g_free(scheme);
    if (!supported) {
        log.error("No way to mount that kind of location here | %{private}s", url);
        return mountStatus::notSupported;
    }
    work->async([&runtime = runtime, &notifications = notifications, log = log, url, &queue,
                    completion = std::move(completion)]() mutable {
        auto result = mount(url, runtime.clock(), mountLimit);
        if (result.status == mountStatus::success || result.status == mountStatus::alreadyMounted)
            log.info("Mounted (%{public}d) | %{private}s", result.status, url);
        else
            log.error("Mounting failed (%{public}d: %{public}s) | %{private}s", result.status, result.message, url);
        if (result.status == mountStatus::success && !result.mountPoints.empty()) {
            runtime.mainQueue().async([&notifications = notifications, point = result.mountPoints.front()] {
                notifications.post(Notification{didMountNotification, {{mountedPathKey, PlistValue(point)}}});
            });
        }
        queue.async([completion = std::move(completion), status = result.status,
                        points = std::move(result.mountPoints)]() mutable { completion(status, std::move(points)); });
    });
    return mountStatus::success;
}

} // namespace quarrow
