/*
 * Puts the simulated screen in a desktop window, with a dock of controls, a log console and a tray
 * icon around it. The controls write straight into the simulated Mac through their signals and are
 * not updated from it after they are built. The console and the tray work the other way: a timer
 * compares them with the Mac's state every 100 ms and changes them when they differ. When the
 * program quits, the view's callback stops that timer and closes the window.
 */
#include "gui/desktop/DesktopWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "gui/desktop/DesktopView.h"
#include "gui/desktop/SimulatedMac.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimPermissions.h"
#include "sim/World.h"

namespace quarrow::gui {

namespace {

// Automation consent is both read and written under this identifier, so the checkbox and its
// handler have to use the same one.
constexpr const char* finderBundle = "com.apple.finder";

/// The program's icon: a folder with a star, for the tray.
QIcon programIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 146, 222));
    p.drawRoundedRect(QRectF(4, 10, 26, 12), 3, 3);
    p.setBrush(QColor(92, 172, 238));
    p.drawRoundedRect(QRectF(4, 16, 56, 40), 5, 5);
    p.setBrush(Qt::white);
    QPolygonF star;
    // Ten corners alternate between an outer radius of 13 and an inner one of 5.5, a tenth of a
    // turn apart around (32, 37). The first angle points straight up, since y grows downwards:
    // corner 0 is at (32, 24), and corner 5, opposite it, at (32, 42.5).
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 13 : 5.5;
        const double angle = -1.5707963 + i * 0.6283185;
        star << QPointF(32 + radius * std::cos(angle), 37 + radius * std::sin(angle));
    }
    p.drawPolygon(star);
    return QIcon(pixmap);
}

// Gives a line of the form "12:30:05.250 subsystem[category] level: message", in local time. A
// record without a time starts at the subsystem.
QString consoleLine(const LogRecord& record)
{
    QString time;
    if (record.time) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(record.time->time_since_epoch()).count();
        time = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz "));
    }
    return time
        + QString::fromStdString(record.subsystem + "[" + record.category + "] " + std::string(levelName(record.level))
            + ": " + record.message);
}

} // namespace

// The timer starts and the quit callback is set before `tray` exists. That works because both run
// from the event loop, after the constructor has finished; the direct call to followTray() has to
// stay below the creation of the tray icon.
DesktopWindow::DesktopWindow(SimulatedMac& mac)
    : mac(mac)
    , screen(new DesktopView(mac))
    , console(new QPlainTextEdit)
{
    setWindowTitle(QStringLiteral("%1 \u2014 simulated Mac").arg(QString::fromUtf8(build::productName)));
    setWindowIcon(programIcon());

    // The screen takes whatever room the drawer and the console leave, scaled to fit it.
    setCentralWidget(screen);

    auto* drawer = new QDockWidget(QStringLiteral("Controls"));
    drawer->setObjectName(QStringLiteral("controls"));
    drawer->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    drawer->setWidget(makeDrawer());
    addDockWidget(Qt::RightDockWidgetArea, drawer);

    console->setReadOnly(true);
    // The widget drops its oldest lines beyond this limit. followConsole() uses the same number to
    // decide when appending is no longer enough, so the two must change together.
    console->setMaximumBlockCount(2000);
    console->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    console->setFont(mono);
    auto* consoleDock = new QDockWidget(QStringLiteral("Console"));
    consoleDock->setObjectName(QStringLiteral("console"));
    consoleDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    consoleDock->setWidget(console);
    addDockWidget(Qt::BottomDockWidgetArea, consoleDock);
    resizeDocks({consoleDock}, {150}, Qt::Vertical);

    consoleTimer.setInterval(100);
    QObject::connect(&consoleTimer, &QTimer::timeout, this, [this] {
        followConsole();
        followTray();
    });
    consoleTimer.start();

    // The executable ends with the program.
    screen->onProgramQuit = [this] {
        consoleTimer.stop();
        tray->hide();
        close();
    };

    // The tray offers the menu exactly while the simulated menu bar shows the extra; a desktop without a tray shows
    // nothing.
    tray = new QSystemTrayIcon(programIcon(), this);
    tray->setToolTip(QString::fromUtf8(build::productName));
    // This is the view's own menu, not a copy, so its `aboutToShow` handler fills it here as well.
    // The tray icon does not take ownership of it.
    tray->setContextMenu(&screen->statusMenu());
    followTray();

    // Room for the whole screen at one pixel a point where the display has it, else most of the display.
    if (const auto* display = QGuiApplication::primaryScreen()) {
        // Each dimension is limited on its own: with 1920 by 1080 available, the window gets at
        // most 1728 by 972.
        const QSize room = display->availableGeometry().size() * 0.9;
        resize(sizeHint().boundedTo(room));
    }
}

bool DesktopWindow::isTrayIconShown() const
{
    return tray->isVisible();
}

// Touches the icon just when its state differs, as the timer calls this ten times a second.
void DesktopWindow::followTray()
{
    const bool shows = screen->isStatusItemShown();
    if (tray->isVisible() != shows)
        tray->setVisible(shows);
}

DesktopWindow::~DesktopWindow() = default;

// Does the work of the timers first, so that the picture shows the latest log lines and deliveries
// without waiting for the event loop.
QImage DesktopWindow::snapshot()
{
    followConsole();
    screen->followDeliveries();
    return grab().toImage();
}

// Builds the controls and returns them without a parent; the dock that receives the widget takes
// ownership. Initial states are set before the signals are connected, so building the drawer
// writes nothing back to the simulated Mac.
QWidget* DesktopWindow::makeDrawer()
{
    auto& world = mac.world();
    auto* drawer = new QWidget;
    auto* layout = new QVBoxLayout(drawer);

    // Qt takes a single "&" in a title as the mark of a shortcut key, so it is doubled to show
    // one.
    auto* privacy = new QGroupBox(QStringLiteral("Privacy && Security"));
    auto* privacyLayout = new QVBoxLayout(privacy);
    privacyLayout->addWidget(new QLabel(QStringLiteral("<b>Accessibility</b>")));
    auto* accessibility = new QCheckBox(QString::fromUtf8(build::productName));
    accessibility->setChecked(world.permissions().isAccessibilityGranted());
    QObject::connect(accessibility, &QCheckBox::toggled, this,
        [this](bool on) { mac.world().permissions().setAccessibilityGranted(on); });
    privacyLayout->addWidget(accessibility);
    privacyLayout->addWidget(new QLabel(QStringLiteral("<b>Automation</b>")));
    privacyLayout->addWidget(new QLabel(QString::fromUtf8(build::productName)));
    auto* automation = new QCheckBox(QStringLiteral("Finder"));
    // Any consent other than granted shows as unticked. Unticking the box records a denial.
    automation->setChecked(world.permissions().automationConsent(finderBundle) == sim::AutomationConsent::granted);
    automation->setStyleSheet(QStringLiteral("margin-left: 16px"));
    QObject::connect(automation, &QCheckBox::toggled, this, [this](bool on) {
        mac.world().permissions().setAutomationConsent(
            finderBundle, on ? sim::AutomationConsent::granted : sim::AutomationConsent::denied);
    });
    privacyLayout->addWidget(automation);
    layout->addWidget(privacy);

    auto* servers = new QGroupBox(QStringLiteral("Servers"));
    auto* serverLayout = new QVBoxLayout(servers);
    for (const char* name : {SimulatedMac::openServer, SimulatedMac::lockedServer}) {
        auto* online = new QCheckBox(QStringLiteral("%1 online").arg(QString::fromUtf8(name)));
        // The box starts ticked without asking the network. The network's setting is the reverse
        // of the box, so ticking passes false for offline.
        online->setChecked(true);
        QObject::connect(online, &QCheckBox::toggled, this,
            [this, server = std::string(name)](bool on) { mac.world().network().setServerOffline(server, !on); });
        serverLayout->addWidget(online);
    }
    auto* connect = new QPushButton(QStringLiteral("Connect to smb://%1/Renders").arg(SimulatedMac::lockedServer));
    QObject::connect(connect, &QPushButton::clicked, this, [this] {
        auto& world = mac.world();
        // Mounting goes on after this handler returns, so the callback holds its own copy of the
        // log. It runs on the main queue and checks for an empty list before it reads the first
        // mount point.
        Log log(world.logs(), "desktop", "servers");
        world.networkMounts().mountURLAsync(std::string("smb://") + SimulatedMac::lockedServer + "/Renders", {},
            world.runtime().mainQueue(), [log](int status, std::vector<std::string> points) {
                log.notice("Mount ended with status %d at %{public}s", status, points.empty() ? "" : points.front());
            });
        // The click gave the focus to the button. The view needs it back for a password typed next
        // to reach its keyPressEvent().
        screen->setFocus();
    });
    serverLayout->addWidget(connect);
    layout->addWidget(servers);

    auto* machine = new QGroupBox(QStringLiteral("This Mac"));
    auto* form = new QFormLayout(machine);
    auto* latency = new QSpinBox;
    latency->setRange(0, 2000);
    latency->setSingleStep(50);
    latency->setSuffix(QStringLiteral(" ms"));
    QObject::connect(latency, &QSpinBox::valueChanged, this,
        [this](int ms) { mac.setAccessibilityLatency(std::chrono::milliseconds(ms)); });
    form->addRow(QStringLiteral("Accessibility latency"), latency);
    auto* realistic = new QCheckBox(QStringLiteral("Slow Mac (realistic)"));
    QObject::connect(realistic, &QCheckBox::toggled, this, [this](bool on) { mac.setRealistic(on); });
    form->addRow(realistic);
    auto* screenshot = new QCheckBox(QStringLiteral("Screenshot tool"));
    QObject::connect(screenshot, &QCheckBox::toggled, this, [this](bool on) { mac.screenshotTool().setOn(on); });
    form->addRow(screenshot);
    auto* dark = new QCheckBox(QStringLiteral("Dark appearance"));
    QObject::connect(dark, &QCheckBox::toggled, this, [this](bool on) { screen->setDark(on); });
    form->addRow(dark);
    layout->addWidget(machine);

    auto* dialogs = new QGroupBox(QStringLiteral("Open a dialog in\u2026"));
    auto* dialogLayout = new QVBoxLayout(dialogs);
    for (const auto& application : SimulatedMac::dialogApplications()) {
        auto* button = new QPushButton(QString::fromStdString(application));
        // The name is copied into the handler because the loop's variable is gone by the time the
        // button is clicked.
        QObject::connect(button, &QPushButton::clicked, this, [this, application] {
            mac.openDialogIn(application);
            screen->setFocus();
        });
        dialogLayout->addWidget(button);
    }
    layout->addWidget(dialogs);
    layout->addStretch(1);
    return drawer;
}

// Brings the console up to date with the Mac's log. `consoleShown` and `consoleLast` remember how
// many records were shown and the last message among them.
void DesktopWindow::followConsole()
{
    const auto records = mac.console().records();
    const std::string last = records.empty() ? std::string() : records.back().message;
    // The count alone would not do: in a full buffer it stays the same while new records push out
    // old ones, so the last message is compared too.
    if (records.size() == consoleShown && last == consoleLast)
        return;
    auto* bar = console->verticalScrollBar();
    // Read before the text changes, because new lines raise the maximum. Someone who has scrolled
    // up to read is not pulled back to the end.
    const bool atEnd = bar->value() == bar->maximum();
    // The buffer only grows until it is full; after that, show it again whole.
    if (records.size() > consoleShown && consoleShown > 0 && records.size() < 2000) {
        // With 10 lines shown and 13 records now, this appends records 10, 11 and 12. The first
        // fill, a buffer that has shrunk and a full one go through the other branch, where
        // positions may no longer match what is shown.
        for (std::size_t i = consoleShown; i < records.size(); ++i)
            console->appendPlainText(consoleLine(records[i]));
    } else {
        QStringList lines;
        for (const auto& record : records)
            lines << consoleLine(record);
        console->setPlainText(lines.join('\n'));
    }
    consoleShown = records.size();
    consoleLast = last;
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace quarrow::gui
