#include "app/aboutview.h"

#include <QLabel>
#include <QVBoxLayout>

AboutView::AboutView(QWidget *parent)
    : QWidget(parent)
{
    // Holds the place of the about content until it exists.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    auto *placeholder = new QLabel(QStringLiteral("Zandrit"));
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
}
