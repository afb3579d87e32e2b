// Qt's own texts in the requesters speak German once the layer has started: the file requester of
// the first-start wizard shows its column titles and folder entries in German.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTreeView>

#include <string>

#include "platform/gui/gui.h"
#include "modal_steps.h"

TEST(QtGerman, FileRequesterShowsGermanColumnTitles) {
    QStringList titles;
    bool seen = false;
    WhenReady("the file dialog", [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; }, [&] {
        QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        if (QTreeView* tree = dialog->findChild<QTreeView*>("treeView"))
            for (int column = 0; column < tree->model()->columnCount(); ++column)
                titles << tree->model()->headerData(column, Qt::Horizontal).toString();
        dialog->reject();
    });
    gui::RequesterCall call;
    call.kind = gui::REQ_OPEN_FILE;
    call.title = "Datenbank auswählen";
    call.pattern = "Datenbank|*.db";
    EXPECT_EQ(gui::ShowRealRequester(call).button, gui::ID_CANCEL);
    ASSERT_TRUE(seen) << "the file requester did not open";
    EXPECT_TRUE(titles.contains("Größe")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Änderungsdatum")) << titles.join(", ").toStdString();
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Directories").toStdString(), "Verzeichnisse");
}
