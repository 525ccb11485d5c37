/*
 * Checks the login item kept as a desktop entry in an autostart folder, using real files in
 * temporary folders. Registering must write a complete entry, unregistering must remove it, and
 * the status must follow what the file says, even when something else wrote it. With GLib present,
 * entries are also read back and split as a launcher would, to prove that the escaping of odd
 * paths survives the round trip. The last test takes away write permission step by step and
 * compares the messages.
 */
#include "host/XdgAutostartLoginItems.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef QUARROW_HAS_GLIB
#include <glib.h>
#endif

#include "support/TempDir.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a missing entry shows up as a failed
// search for its lines.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The message of a change that failed; empty when it succeeded.
std::string failure(const std::optional<LoginItemError>& error)
{
    return error ? error->message : "";
}

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment final {
public:
    // Keeps the pointer to the name for the destructor, so the name must outlive the object; a
    // string literal does.
    ScopedEnvironment(const char* name, const std::string& value)
        : name(name)
    {
        // The old value is copied before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv(name))
            previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // A variable that was not set before is removed again rather than left empty, since
        // programs can tell the two apart.
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A copy would restore the old value a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(XdgAutostartLoginItemsTest, RegisteringWritesTheSessionsEntryAndUnregisteringRemovesIt)
{
    test::TempDir temp;
    // Must come before forSession(), whose entry is expected below this folder and not in the real
    // user's configuration.
    const ScopedEnvironment config("XDG_CONFIG_HOME", (temp.path() / "config").string());
    auto items = XdgAutostartLoginItems::forSession();
    const auto entry = temp.path() / "config" / "autostart" / "app.quarrow.Quarrow.desktop";
    EXPECT_EQ(items.entryPath(), entry.string());
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered) << "neither the file nor its folders exist";

    ASSERT_EQ(failure(items.registerApp()), "");
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    const auto text = readFile(entry);
    // The link names the running test program, which is therefore the program the entry has to
    // start.
    const auto program = fs::read_symlink("/proc/self/exe").string();
    // The line breaks around each key pin it to a whole line: "\nExec=" can't match inside
    // "TryExec=", and a path with something added after it fails too.
    for (const std::string& line :
        std::vector<std::string>{"[Desktop Entry]\n", "\nType=Application\n", "\nName=Quarrow\n",
            "\nExec=" + program + "\n", "\nTryExec=" + program + "\n", "\nX-GNOME-Autostart-enabled=true\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Exactly 0644: the owner may write, everyone may read, and nobody may execute.
    EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the entry";

    ASSERT_EQ(failure(items.unregisterApp()), "");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(failure(items.unregisterApp()), "") << "nothing to remove is no error";
}

TEST(XdgAutostartLoginItemsTest, AnEntrySwitchedOffByTheDesktopIsNotRegistered)
{
    test::TempDir temp;
    // The autostart folder is the temporary folder itself, which already exists, so the rows can
    // write the entry before anything is registered.
    XdgAutostartLoginItems items(temp.path().string(), "app.example", "/usr/bin/example", "/home/alex");
    struct Row {
        const char* shows;
        const char* entry;
        LoginItemStatus status;
    };
    // An entry counts as enabled unless its main group says otherwise: a missing key doesn't
    // switch it off, and "Hidden=true" below "[Desktop Action quit]" concerns that action alone.
    const Row rows[]{
        {"someone else's entry of the same name", "[Desktop Entry]\nType=Application\nExec=other\n",
            LoginItemStatus::enabled},
        {"hidden", "[Desktop Entry]\nExec=example\nHidden = true\n", LoginItemStatus::notRegistered},
        {"switched off in the desktop's settings", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n",
            LoginItemStatus::notRegistered},
        {"hidden only in another group", "[Desktop Entry]\nExec=example\n[Desktop Action quit]\nHidden=true\n",
            LoginItemStatus::enabled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shows);
        // Opening truncates the previous row's entry, and the temporary stream closes at the end
        // of the statement, so the text is on disk before status() reads it.
        std::ofstream(items.entryPath()) << row.entry;
        EXPECT_EQ(items.status(), row.status);
    }
    ASSERT_EQ(failure(items.registerApp()), "");
    EXPECT_EQ(items.status(), LoginItemStatus::enabled) << "registering replaces a switched-off entry";
}

#ifdef QUARROW_HAS_GLIB
/// The `key` of a desktop entry's main group as GLib's reader of key files takes it, escapes undone.
std::string entryValue(const std::string& entryPath, const char* key)
{
    // The value stays empty when the file can't be loaded or the key is missing. GLib hands over
    // ownership of the string, so it is copied and then freed.
    GKeyFile* file = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_file(file, entryPath.c_str(), G_KEY_FILE_NONE, nullptr))
        if (gchar* text = g_key_file_get_string(file, "Desktop Entry", key, nullptr)) {
            value = text;
            g_free(text);
        }
    g_key_file_free(file);
    return value;
}

/// The command an "Exec" value starts, as GLib's launcher makes it: each "%%" a "%", then split as a shell would.
std::vector<std::string> launchedCommand(const std::string& exec)
{
    std::string line;
    // Copies one "%" and skips its twin: "100%% sure %%u" becomes "100% sure %u". A single "%" is
    // kept, so a missed escape goes unnoticed here unless another "%" follows it.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        line += exec[i];
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
    }
    gchar** argv = nullptr;
    std::vector<std::string> command;
    // A line the shell rules reject, such as one with an unclosed quote, leaves the command empty
    // and so fails the comparison in the test.
    if (g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr)) {
        for (gchar** argument = argv; *argument; ++argument)
            command.emplace_back(*argument);
        g_strfreev(argv);
    }
    return command;
}

TEST(XdgAutostartLoginItemsTest, TheEntryStartsAProgramWhoseLocationHasReservedCharacters)
{
    const char* names[]{
        "plain",
        "with spaces",
        "double \"quote\" and 'single'",
        "back\\slash and \\\\ two",
        "$HOME `date` ~tilde; a|b&c>d<e*?#(x)",
        "100% sure %u",
        "new\nline\tand tab",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        test::TempDir temp;
        // Nothing is created at this path: registering has to succeed without the program being
        // there.
        const auto program = temp.path() / name / "quarrow";
        XdgAutostartLoginItems items(
            (temp.path() / "autostart").string(), "app.quarrow.Quarrow", program.string(), "/home/alex");
        ASSERT_EQ(failure(items.registerApp()), "");
        // The whole path must come back as a single argument; a blank that was not quoted would
        // split it into several.
        EXPECT_EQ(launchedCommand(entryValue(items.entryPath(), "Exec")), std::vector<std::string>{program.string()})
            << readFile(items.entryPath());
        EXPECT_EQ(entryValue(items.entryPath(), "TryExec"), program.string());
    }
}
#endif

TEST(XdgAutostartLoginItemsTest, AFolderThatCannotBeWrittenGivesTheSystemsReason)
{
    test::TempDir temp;
    // A file where the folder belongs stops even the superuser.
    std::ofstream(temp.path() / "autostart") << "not a folder";
    // The temporary folder doubles as the home folder, which is why the messages below start their
    // paths with "~".
    XdgAutostartLoginItems items(
        (temp.path() / "autostart").string(), "app.quarrow.Quarrow", "/usr/bin/quarrow", temp.path().string());
    const auto error = items.registerApp();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message.starts_with("The folder “~/autostart” can’t be written: ")) << error->message;
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

    // The rest relies on permission bits, which don't hold the superuser back. The checks above
    // have already run by then.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder";
    const auto folder = temp.path() / "autostart";
    fs::remove(folder);
    fs::create_directories(folder);
    // Reading and entering stay allowed, but no file can be added or removed. That is why status()
    // can still find the entry after the failed removal.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(folder, readOnly);
    EXPECT_EQ(failure(items.registerApp()), "The folder “~/autostart” can’t be written: Permission denied");
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(failure(items.registerApp()), "");
    fs::permissions(folder, readOnly);
    EXPECT_EQ(failure(items.unregisterApp()),
        "The file “~/autostart/app.quarrow.Quarrow.desktop” can’t be removed: Permission denied");
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    // The folder must be writable again before its contents can be deleted with the temporary
    // folder.
    fs::permissions(folder, fs::perms::owner_all);
}

} // namespace
} // namespace quarrow
