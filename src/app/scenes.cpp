#include "app/scenes.h"

#include "app/about/aboutview.h"
#include "app/editor/editorview.h"
#include "app/menucontent.h"
#include "core/store.h"
#include "platform/symbols.h"
#include "platform/systemlog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

const QString editorId = QStringLiteral("editor");
const QString aboutId = QStringLiteral("about");

} // namespace

Scenes::Scenes(Store &store, QObject *parent)
    : Scenes([&store]() -> Store & { return store; }, parent)
{
}

Scenes::Scenes(std::function<Store &()> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_trayIcon(std::make_unique<QSystemTrayIcon>())
{
    m_trayIcon->setIcon(Symbols::shared().icon(QStringLiteral("terminal")));
    m_trayIcon->setToolTip(QCoreApplication::translate("Zandrit", "Zandrit"));
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (!m_trayAvailable) {
        SystemLog::shared().write(QStringLiteral(
            "Zandrit: Kein Infobereich (System-Tray) verfügbar, Zandrit läuft ohne Menüsymbol "
            "weiter"));
    }
    // Also without a tray: the icon then shows as soon as one appears. Its menu is built in the
    // event loop's first turn, so that the tray host docks the icon meanwhile; a click that
    // comes earlier builds it at once.
    m_trayIcon->show();
    QMetaObject::invokeMethod(
        this, [this] { menuContent(); }, Qt::QueuedConnection);
    // A plain click opens the menu too, as the menu is the tray icon's only purpose.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const bool attached = m_menuContent != nullptr;
                QMenu *menu = menuContent().menu();
                // Without a menu yet, the tray had nothing to open on the context click either.
                if (reason == QSystemTrayIcon::Trigger
                    || (!attached && reason == QSystemTrayIcon::Context))
                    menu->popup(QCursor::pos());
            });
}

MenuContent &Scenes::menuContent()
{
    if (!m_menuContent) {
        m_menuContent =
            std::make_unique<MenuContent>(store(), [this](const QString &id) { openWindow(id); });
        m_menuContent->attachTo(*m_trayIcon);
    }
    return *m_menuContent;
}

Scenes::~Scenes()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

QWidget *Scenes::window(const QString &id) const
{
    return m_windows.value(id).data();
}

void Scenes::openWindow(const QString &id)
{
    QWidget *window = this->window(id);
    if (!window) {
        window = makeWindow(id);
        if (!window)
            return;
        m_windows.insert(id, window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget *Scenes::makeWindow(const QString &id) const
{
    QWidget *window = nullptr;
    if (id == editorId) {
        window = new EditorView(store());
        window->setWindowTitle(QCoreApplication::translate("Zandrit", "Aufrufe bearbeiten"));
        window->resize(760, 480);
    } else if (id == aboutId) {
        window = new AboutView;
        window->setWindowTitle(QCoreApplication::translate("Zandrit", "Über Zandrit"));
        // The window takes the size of its content.
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        return nullptr;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
