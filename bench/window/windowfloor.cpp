// The floor of the editor's empty start: the least a Qt Widgets program
// does to show a two-column table in a window of the editor's size. The
// window benchmark times it from its start to its window captioned
// "window_floor".

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Text")});
    QTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setStretchLastSection(true);
    table.setWindowTitle(QStringLiteral("window_floor"));
    table.resize(522, 399);
    table.move(294, 119);
    table.show();
    return app.exec();
}
