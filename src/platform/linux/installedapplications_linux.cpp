#include "platform/installedapplications.h"

#include "platform/linux/gio.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace InstalledApplications {

namespace {

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QList<Application> list()
{
    QList<Application> result;
    // GIO resolves the XDG data folders the way the desktop does: one entry per desktop-file
    // id, the user's own before the system's.
    GList *all = g_app_info_get_all();
    for (GList *node = all; node; node = node->next) {
        auto *info = static_cast<GAppInfo *>(node->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info))
            continue;
        auto *desktop = G_DESKTOP_APP_INFO(info);
        Application application;
        application.path = fromUtf8(g_desktop_app_info_get_filename(desktop));
        application.name = fromUtf8(g_app_info_get_name(info));
        if (application.path.isEmpty() || application.name.isEmpty())
            continue;
        const QString generic = fromUtf8(g_desktop_app_info_get_generic_name(desktop));
        if (!generic.isEmpty())
            application.aliases.append(generic);
        if (const char *const *keywords = g_desktop_app_info_get_keywords(desktop)) {
            for (; *keywords; ++keywords)
                application.aliases.append(fromUtf8(*keywords));
        }
        QString id = fromUtf8(g_app_info_get_id(info));
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (!id.isEmpty())
            application.aliases.append(id);
        result.append(application);
    }
    g_list_free_full(all, g_object_unref);

    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(result.begin(), result.end(), [&](const Application &a, const Application &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

} // namespace InstalledApplications
