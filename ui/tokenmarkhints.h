#pragma once

// Marks the tokens of the table's text and source columns and explains
// them: while the pointer rests on a marked token, the program's hint shows
// what the token does (its hint from the token list) or what is wrong with
// it. A source text cut at its cell's edge shows whole in the hint.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quillet::ui {

class ContentTable;
class HintManager;

class TokenMarkDelegate;

class TokenMarkHints : public QObject
{
    Q_OBJECT
public:
    // Puts a TokenMarkDelegate on table's text column and shows its hints
    // through hints. Both must outlive this object.
    TokenMarkHints(ContentTable *table, HintManager *hints, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHint(const QString &hint);

    ContentTable *m_table;
    QPointer<QWidget> m_viewport; // compared only: events may come while it goes
    HintManager *m_hints;
    TokenMarkDelegate *m_delegate;
};

} // namespace quillet::ui
