#include "app/editor/groupchoices.h"

#include "app/editor/editorstyle.h"

#include <QComboBox>

namespace GroupChoices {

void add(QComboBox *picker, const QList<ItemGroup> &groups)
{
    for (const ItemGroup &group : groups) {
        picker->addItem(EditorStyle::symbol(group.symbol, EditorStyle::primary(), 16, picker),
                        group.name);
        picker->setItemData(picker->count() - 1, group.id, idRole);
    }
}

} // namespace GroupChoices
