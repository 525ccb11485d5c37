#include "host/linux/X11Workspace.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "DesktopSession.h"
#include "host/linux/DBusFileManager.h"
#include "host/linux/X11WindowList.h"

namespace quarrow::test {
namespace {

/// What /proc says of a process: its state letter and its parent; absent once it is gone.
struct ProcessStat {
    char state = '?';
    std::int32_t parent = 0;
};

std::optional<ProcessStat> processStat(std::int32_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    // The command name in parentheses may hold spaces: the fields after it are read from its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    ProcessStat stat;
    fields >> stat.state >> stat.parent;
    return stat;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/** The session's default application for "https" and "mailto" URLs: a script of the test's own, which appends a
    line of its parent's process id (the opener's) and the URL it was given to `record()`. Set up in the session's
    own XDG folders through a desktop file and mimeapps.list, and removed with the value. */
class RecordingURLHandler final {
public:
    RecordingURLHandler()
        : desktopFile(environment("XDG_DATA_HOME") + "/applications/quarrow-test-opener.desktop")
        , defaults(environment("XDG_CONFIG_HOME") + "/mimeapps.list")
    {
        // The desktop file's Exec line splits at spaces: the script's path has none.
        const std::string script = folder.path() + "/opener";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s %s\\n' \"$PPID\" \"$1\" >> '" << recordFile << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(std::filesystem::path(desktopFile).parent_path());
        std::ofstream(desktopFile) << "[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\n"
                                   << "Exec=" << script << " %u\n"
                                   << "MimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n";
        std::ofstream(defaults) << "[Default Applications]\n"
                                << "x-scheme-handler/https=quarrow-test-opener.desktop\n"
                                << "x-scheme-handler/mailto=quarrow-test-opener.desktop\n";
    }
    ~RecordingURLHandler()
    {
        std::error_code ignored;
        std::filesystem::remove(desktopFile, ignored);
        std::filesystem::remove(defaults, ignored);
    }
    RecordingURLHandler(const RecordingURLHandler&) = delete;
    RecordingURLHandler& operator=(const RecordingURLHandler&) = delete;

    /// Each URL the handler was given, with the process that started it, in the order they came.
    std::vector<std::pair<std::int32_t, std::string>> record() const
    {
        std::vector<std::pair<std::int32_t, std::string>> lines;
        std::ifstream file(recordFile);
        std::string line;
        while (std::getline(file, line)) {
            const auto space = line.find(' ');
            if (space != std::string::npos)
                lines.emplace_back(std::atoi(line.substr(0, space).c_str()), line.substr(space + 1));
        }
        return lines;
    }

private:
    ScratchFolder folder{"handler"};
    std::string recordFile = folder.path() + "/record";
    std::string desktopFile;
    std::string defaults;
};

/** Another connection of the test's to the session bus that owns `org.freedesktop.FileManager1` and serves no
    object, so the bus delivers the file manager's calls to it and each is answered with an error. */
class RefusingFileManager final {
public:
    RefusingFileManager()
    {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address)
            connection = g_dbus_connection_new_for_address_sync(address,
                GDBusConnectionFlags(
                    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        g_free(address);
        if (!connection)
            return;
        constexpr guint32 doNotQueue = 4;
        GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", doNotQueue),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            ownsName = result == 1;
            g_variant_unref(reply);
        }
    }
    ~RefusingFileManager()
    {
        if (!connection)
            return;
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    RefusingFileManager(const RefusingFileManager&) = delete;
    RefusingFileManager& operator=(const RefusingFileManager&) = delete;

    bool ownsName = false;

private:
    GDBusConnection* connection = nullptr;
};

/// Opening URLs and showing files through the desktop's services, as the program's menus and windows ask for them.
class X11WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fileManager);
        session.logs.addSink(log);
        session.logs.setShowsPrivate(true);
    }

    DesktopSession session;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::unique_ptr<DBusFileManager> fileManager = DBusFileManager::open(session.logs);
    X11Workspace workspace{*session.x11, fileManager.get(), &session.logs};
};

TEST_F(X11WorkspaceTest, AURLReachesTheDefaultApplicationExactlyAndTheOpenerIsNotLeftAsAZombie)
{
    RecordingURLHandler handler;
    const std::vector<std::string> refused{"", "--help", "-https://example.org/", "example.org/help", "/etc/passwd"};
    for (const auto& url : refused)
        EXPECT_FALSE(workspace.openURL(url)) << url;
    // Characters a shell or a command line would act on, and percent-escapes that must arrive undecoded.
    const std::vector<std::string> urls{
        "https://example.org/help/a%20b?x='1'&y=$(touch%20pwned);z=$HOME#top",
        "mailto:feedback@quarrow.app?subject=Quarrow%200.1%20%E2%80%94%20%23feedback&body=%25s%20%22quoted%22",
    };
    for (const auto& url : urls)
        ASSERT_TRUE(workspace.openURL(url)) << testing::PrintToString(log->messages());

    std::vector<std::pair<std::int32_t, std::string>> record;
    ASSERT_TRUE(session.waitUntil([&] {
        record = handler.record();
        return record.size() >= urls.size();
    })) << testing::PrintToString(log->messages());
    std::vector<std::string> received;
    for (const auto& [opener, url] : record)
        received.push_back(url);
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, urls);

    // Each opener ends once its application has; none may stay behind as a child of this process.
    for (const auto& [opener, url] : record) {
        std::optional<ProcessStat> stat;
        EXPECT_TRUE(session.waitUntil([&] {
            stat = processStat(opener);
            return !stat || stat->state == 'Z';
        })) << url;
        EXPECT_FALSE(stat && stat->parent == ::getpid()) << "the opener of " << url << " is a zombie of ours";
    }
}

TEST_F(X11WorkspaceTest, FilesAreNotShownWhenNoneExistsOrNoFileManagerTakesThem)
{
    ScratchFolder folder("Not shown");
    const std::string file = folder.path() + "/notes.txt";
    std::ofstream(file) << "x";

    EXPECT_FALSE(workspace.selectInFileViewer({folder.path() + "/missing.txt", "notes.txt"}));
    EXPECT_FALSE(X11Workspace(*session.x11).selectInFileViewer({file}));

    RefusingFileManager refusing;
    ASSERT_TRUE(refusing.ownsName);
    log->clear();
    EXPECT_FALSE(workspace.selectInFileViewer({file}));
    EXPECT_TRUE(log->contains("The file manager did not show the files", "Desktop"))
        << testing::PrintToString(log->messages());
}

TEST_F(X11WorkspaceTest, AFileWithAHostileNameIsShownInAThunarWindowAtItsFolder)
{
    const std::string folderName = "Shown #1 100% ünï cødé";
    ScratchFolder folder(folderName);
    const std::string file = folder.path() + "/my notes #2 50%25 ü?.txt";
    std::ofstream(file) << "x";
    auto thunar = session.startThunarService();

    // A path that does not exist is left out; the file is still shown.
    ASSERT_TRUE(workspace.selectInFileViewer({folder.path() + "/missing.txt", file}))
        << testing::PrintToString(log->messages());
    X11WindowList windows(*session.x11);
    std::vector<std::string> titles;
    EXPECT_TRUE(session.waitUntil([&] {
        titles.clear();
        for (const auto& shown : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (shown.ownerPid == thunar->pid() && shown.name)
                titles.push_back(*shown.name);
        return std::any_of(
            titles.begin(), titles.end(), [&](const std::string& title) { return title.starts_with(folderName); });
    })) << testing::PrintToString(titles);
}

} // namespace
} // namespace quarrow::test
