#include "ui/contentdelegate.h"

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/cp1251validator.h"
#include "ui/typingkeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quillet::ui {

namespace {

// The text the editor showed after its last accepted change, so a refused
// keystroke can be taken back.
const char *const kLastText = "quilletLastText";

} // namespace

ContentDelegate::ContentDelegate(ContentTable *table)
    : QStyledItemDelegate(table)
    , m_table(table)
{}

void ContentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    m_texts.paint(painter, opt);
}

QWidget *ContentDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setValidator(new Cp1251Validator(editor, index.column() == ContentModel::NameColumn));
    QString value = index.data(Qt::EditRole).toString();
    editor->setText(value);
    editor->setProperty(kLastText, value);
    QPersistentModelIndex cell(index);
    connect(editor, &QLineEdit::textEdited, this,
            [this, editor, cell] { storeFromEditor(editor, cell); });
    m_table->editorOpened(editor, index);
    return editor;
}

void ContentDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (m_storing)
        return;
    auto *line = static_cast<QLineEdit *>(editor);
    QString value = index.data(Qt::EditRole).toString();
    if (line->text() != value) {
        line->setText(value);
        line->setProperty(kLastText, value);
    }
}

void ContentDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    if (index.column() != ContentModel::NameColumn)
        return;
    auto *line = static_cast<QLineEdit *>(editor);
    QString typed = line->text();
    QString stored = index.data(Qt::EditRole).toString();
    if (typed == stored)
        return;
    // Put the editor back first, so a commit while the report is shown finds
    // nothing left to report.
    line->setText(stored);
    line->setProperty(kLastText, stored);
    m_table->reportRefusal(QString::fromStdString(
        document::DuplicateNameMessage(encoding::ToCp1251(typed).value_or(std::string()))));
}

void ContentDelegate::storeFromEditor(QLineEdit *editor, const QPersistentModelIndex &index) const
{
    if (!index.isValid())
        return;
    m_storing = true;
    ContentModel::Store result = m_table->contentModel()->storeCell(m_table->documentRow(index.row()), index.column(), editor->text());
    m_storing = false;
    if (result == ContentModel::Store::Stored || result == ContentModel::Store::Duplicate) {
        editor->setProperty(kLastText, editor->text());
        return;
    }
    // Refused: nothing stored, and the editor shows what it showed before.
    const QString typed = editor->text();
    int cursor = editor->cursorPosition();
    QString previous = editor->property(kLastText).toString();
    editor->setText(previous);
    editor->setCursorPosition(std::min<int>(std::max(cursor - 1, 0), static_cast<int>(previous.size())));
    if (result == ContentModel::Store::ContainsEquals)
        m_table->reportRefusal(QString::fromStdString(document::EqualsSignMessage()));
    else if (result == ContentModel::Store::Unreadable)
        m_table->reportRefusal(QString::fromStdString(
            document::UnreadableNameMessage(encoding::ToCp1251(typed).value_or(std::string()))));
}

bool ContentDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Alt+E and the like never replace the cell's text.
            if (PassWithoutCharacter(editor, static_cast<QKeyEvent *>(event))
                || m_table->editorKeyPress(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::ShortcutOverride: {
            auto *key = static_cast<QKeyEvent *>(event);
            // The menu's shortcuts take these keys before the editor does.
            if (ContentTable::isMenuKey(key)) {
                event->ignore();
                return true;
            }
            // Undo and redo go to the editor while it has typing of its own
            // to take back, and to the document's history after that.
            if (LeavesUndoToDocument(editor, key)) {
                event->ignore();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            m_table->noteClick();
            break;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace quillet::ui
