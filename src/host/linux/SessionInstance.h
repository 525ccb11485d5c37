#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quarrow {

class Queue;

/** The one running program of a desktop session: the program owns a well-known name on the session bus, and a later
    start finds it there, asks it to do what starting it again means and ends.

    The owner answers, at the object path made of the name ("app.quarrow.Quarrow" at "/app/quarrow/Quarrow"), the
    interface of that name: `Reopen()` (the user started the program again), `ShowSettings()` (it was started to
    show its settings) and `ShowPanel()` (it was started to open the panel, as its keyboard shortcut does). Each answers
   at once, with no arguments; what it asks for is done on the program's queue. The bus connection is the instance's
   own: the name goes when the instance does, or when the process ends. */
class SessionInstance final {
public:
    /// What a later start asks the running program for.
    enum class Request { reopen, showSettings, showPanel };

    /// How the attempt to be the session's program came out.
    struct Claim {
        enum class Outcome {
            /// This process owns the name: `instance` is set.
            owned,
            /// Another process owned it and took the request: this one is done.
            handedOver,
            /// There is no session bus to meet on: the program runs without knowing of any other.
            noBus,
            /// Another process owns the name but did not take the request.
            failed,
        };
        Outcome outcome = Outcome::noBus;
        std::unique_ptr<SessionInstance> instance;
        /// Why, for `noBus` and `failed`, in words.
        std::string reason;
    };

    /// How long a later start waits for the running program's answer.
    static constexpr int replyTimeoutMs = 5000;

    /** Tries to own `name` on the session bus; when another process owns it, asks that process for `request`. Blocks
        for at most a few bus round trips (each at most `replyTimeoutMs`). A request that reaches the new owner
        before `serve` is kept for it. */
    static Claim claim(const std::string& name, Request request);
    /// How asking the running program, without becoming it, came out.
    enum class Asked {
        /// The running program took the request.
        answered,
        /// No process owns the name: the session runs no program.
        notRunning,
        /// There is no session bus, or the owner did not take the request.
        failed,
    };
    /** Asks the process that owns `name` for `request`; never owns the name itself. Blocks for at most a bus round
        trip or two (each at most `replyTimeoutMs`). Why it failed, in words, in `reason`. */
    static Asked ask(const std::string& name, Request request, std::string& reason);
    /// The object path the program answers at: "/" and the name's dots made slashes.
    static std::string objectPath(const std::string& name);

    ~SessionInstance();
    SessionInstance(const SessionInstance&) = delete;
    SessionInstance& operator=(const SessionInstance&) = delete;

    /** From now on runs `handler` on `queue` for every request of a later start, first those that came already,
        until this object is destroyed (on `queue`, which must outlive it). */
    void serve(Queue& queue, std::function<void(Request)> handler);

    class Impl;

private:
    explicit SessionInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace quarrow
