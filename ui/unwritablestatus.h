#pragma once

// The status bar's count of the characters the font map cannot write: a
// Save writes spaces for them. Shown only while there are any, and kept up
// to date with every change of the rows and of the map.

#include <QObject>

class QLabel;
class QStatusBar;

namespace quillet::document {
class RowEdits;
}

namespace quillet::ui {

class ContentModel;

class UnwritableStatus : public QObject
{
    Q_OBJECT
public:
    UnwritableStatus(QStatusBar *statusBar, ContentModel *model, document::RowEdits &edits);

public slots:
    // Shows the count as it stands (after a change the model does not
    // report, such as a new font map).
    void update();

private:
    QLabel *m_label;
    document::RowEdits &m_edits;
};

} // namespace quillet::ui
